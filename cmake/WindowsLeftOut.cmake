# The tests that do not run on Windows, each with its reason: the one place
# they are listed (the tests that run on Windows only are in WindowsOnly.cmake).
# A listed test is still registered in the Windows build and shows in ctest
# as not run (Disabled); its program is not built there. The configure step
# prints the list. A reason holds no semicolon: it would split the list.
set(MIRTAL_WINDOWS_LEFT_OUT
  window_x11_test "drives the window through an X server and XTest (under Wine the Wine test drives it with Windows key events)"
  program_test "runs the program on an X server of its own and checks the Linux file size limit (the Wine test runs the Windows program)"
  screen_reader_test "Orca over AT-SPI is the Linux screen reader (UI Automation readers cannot run here)"
  consumer_add_subdirectory_test "builds an outer project with the host's compiler (the Windows build itself is built the same way)"
  wordbase_save_kill_test "forks children and kills them with SIGKILL: wordbase_windows_file_test kills Win32 saves"
  wordbase_save_fault_test "fork, SIGXFSZ and RLIMIT_FSIZE, permission bits and a forked second copy: wordbase_windows_file_test covers a read-only file, a held file, a folder in its place and two copies saving at once"
  window_posix_file_test "file modes that forbid reading and named pipes are POSIX's (window_odd_base_file_test and window_start_test cover a folder in bd.txt's place and a read-only bd.txt on Windows too)"
  cp1251_test "checks the code page table against ICU, which the Windows build does without (the table is the same source on every platform)"
  code_format "the sources are the same on every platform (checked in the Linux build)"
  desktop_file_valid "the desktop entry is for Linux desktops"
  start_in_documents_test "the menu's shell launcher and the XDG Documents folder are Linux's, and it runs the program on an X server (the Wine test checks the installer's Documents shortcut and starter base)"
  keystroke_count_test "the counter's file includes Google Benchmark, which the Windows build has only with MIRTAL_WINDOWS_BENCH=1 (the counter is the same source on every platform)"
  debian_package_test "builds and unpacks the Debian package with dpkg-deb and reads the window over AT-SPI (the Wine test checks the Windows installer and zip)")
