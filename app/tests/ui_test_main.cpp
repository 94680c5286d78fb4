// Runs the window's tests inside a QApplication on the platform the
// environment names, offscreen when it names none, so that a test program
// run by hand behaves as under ctest.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/ScopedEnv.h"
#include "tests/TestRun.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's font folder on Windows. Passed under a name of
  // our own: Wine hands no variable beginning with QT_ to Windows programs.
  if (!qEnvironmentVariableIsEmpty("MIRTAL_TEST_FONTDIR")) qputenv("QT_QPA_FONTDIR", qgetenv("MIRTAL_TEST_FONTDIR"));
  // The window's update check talks to servers on 127.0.0.1 in these tests.
  const mirtal::test::ScopedNoProxy noProxy;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mirtal"));
  return mirtal::test::runAllTests();
}
