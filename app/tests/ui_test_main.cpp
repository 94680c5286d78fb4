// Runs the window's tests inside a QApplication on the platform the
// environment names (offscreen under ctest).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mirtal"));
  return RUN_ALL_TESTS();
}
