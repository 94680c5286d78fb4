// Runs the window's tests inside a QApplication on the platform the
// environment names, offscreen when it names none, so that a test program
// run by hand behaves as under ctest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window's update check talks to servers on 127.0.0.1 in these tests;
  // a developer's proxy must not stand in between.
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mirtal"));
  return RUN_ALL_TESTS();
}
