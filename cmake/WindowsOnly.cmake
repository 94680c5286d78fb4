# The tests that run on Windows only, each with its reason: the one place
# they are listed (the tests left out of Windows are in WindowsLeftOut.cmake).
# A listed test is still registered in the other builds and shows in ctest
# as not run (Disabled); its program is not built there. The configure step
# prints the list. A reason holds no semicolon: it would split the list.
set(MIRTAL_WINDOWS_ONLY
  wordbase_windows_file_test "kills Win32 saves, locks a folder between Windows processes and checks the system's reasons through the Win32 API (wordbase_save_kill_test and wordbase_save_fault_test do the same with POSIX processes)"
  wordbase_windows_collation_test "checks the Windows collation, CompareStringEx (the ICU collation is checked by wordbase_test and wordbase_plain_order_test)"
  wordbase_windows_user_locale_test "orders words under a user's locale with rules of its own, which the Wine runner sets for it (wordbase_test orders them under ICU's locales)"
  window_windows_command_line_test "checks the command lines the Windows launcher writes against the system's own splitter, CommandLineToArgvW"
  window_windows_launcher_test "opens an address and starts a program through the Windows shell, whose command line the Windows launcher quotes (on Linux Qt passes the arguments as a list and the desktop opens addresses)"
  windows_qt_toolchain_test "checks the Qt toolchain file of the cache the Windows build is made with"
  wine_session_start "opens the Wine session the Windows test programs share"
  wine_session_end "ends the Wine session the Windows test programs share"
  wine_window_test "runs the packed Windows program under Wine"
  wine_installer_test "runs the Windows installer under Wine")
