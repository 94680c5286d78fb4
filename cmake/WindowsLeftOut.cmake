# The tests the Windows build leaves out, each with its reason: the one place
# they are listed. Their programs are not built there and ctest shows them as
# not run (Disabled); the configure step prints this list.
set(MIRTAL_WINDOWS_LEFT_OUT
  window_x11_test "drives the window through an X server and XTest; under Wine the window is driven by the Wine test with Windows key events"
  program_test "runs the program on an X server of its own and checks the Linux file size limit; the Wine test runs the Windows program"
  screen_reader_test "Orca over AT-SPI is the Linux screen reader; UI Automation readers cannot run here"
  consumer_add_subdirectory_test "builds an outer project with the host's compiler; the Windows build itself is the cross-built consumer"
  code_format "the sources are the same on every platform; checked in the Linux build"
  desktop_file_valid "the desktop entry is for Linux desktops")
