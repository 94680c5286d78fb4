// Runs the window's tests on a private X server: the window is a real X
// window, and keys and clicks come from the server as a person's do.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "XDisplay.h"
#include "tests/ScopedEnv.h"
#include "tests/TestRun.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const mirtal::test::ScopedNoProxy noProxy;
  std::unique_ptr<mirtal::test::VirtualDisplay> display;
  try {
    display = std::make_unique<mirtal::test::VirtualDisplay>();
    // The keyboard map is read when Qt connects: the letters go in first.
    mirtal::test::XInput(display->name()).addCyrillicKeys();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  ::setenv("DISPLAY", display->name().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirtal"));
    result = mirtal::test::runAllTests();
  }
  return result;
}
