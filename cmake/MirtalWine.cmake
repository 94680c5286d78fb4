# Cross-built for Windows on Linux: ctest runs each test program through a
# small wrapper that starts it under Wine with Qt's and MinGW's DLLs found.
#
# MIRTAL_WINEPREFIX: the Wine prefix the tests run in, made on first use.
# Kept apart from the user's own ~/.wine, and owned by whoever runs the tests.
set(MIRTAL_WINEPREFIX "${PROJECT_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the cross-built tests run in")

find_program(MIRTAL_WINE wine REQUIRED)
find_program(MIRTAL_WINEBOOT wineboot REQUIRED)
find_program(MIRTAL_WINESERVER wineserver REQUIRED)

# The folders of the DLLs the programs load: Qt's, and MinGW's C++ runtime.
function(mirtal_wine_path_of file result)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file} OUTPUT_VARIABLE found
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "MinGW's ${file} not found (${CMAKE_CXX_COMPILER} -print-file-name)")
  endif()
  get_filename_component(folder "${found}" DIRECTORY)
  file(REAL_PATH "${folder}" folder)
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()
mirtal_wine_path_of(libstdc++-6.dll stdcxx_folder)
mirtal_wine_path_of(libwinpthread-1.dll pthread_folder)
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
  get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(qt_bin_folder "${qt_core_dll}" DIRECTORY)
set(MIRTAL_RUNTIME_DLL_FOLDERS "${qt_bin_folder};${stdcxx_folder};${pthread_folder}" CACHE INTERNAL "")

# Wine sees the Linux root as drive Z:.
set(wine_path "")
foreach(folder ${MIRTAL_RUNTIME_DLL_FOLDERS})
  string(REPLACE "/" "\\" folder "Z:${folder}")
  list(APPEND wine_path "${folder}")
endforeach()
list(JOIN wine_path ";" MIRTAL_WINEPATH)
# Qt's offscreen platform on Windows reads fonts from one folder only, and
# finds none there by default. The window tests get the faces the Linux build
# draws them with (the window's substitutes for its two fonts, and DejaVu Sans
# for any other character), so that their layouts and pixels are the same.
set(fonts_folder "${PROJECT_BINARY_DIR}/test-fonts")
foreach(font liberation/LiberationSans-Regular.ttf liberation/LiberationSans-Bold.ttf
             liberation/LiberationSerif-Regular.ttf liberation/LiberationSerif-Bold.ttf dejavu/DejaVuSans.ttf)
  if(NOT EXISTS /usr/share/fonts/truetype/${font})
    message(FATAL_ERROR "/usr/share/fonts/truetype/${font} is missing (fonts-liberation, fonts-dejavu-core)")
  endif()
  file(COPY /usr/share/fonts/truetype/${font} DESTINATION "${fonts_folder}")
endforeach()
set(MIRTAL_WINE_FONT_FOLDER "Z:${fonts_folder}" CACHE INTERNAL "")

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)
endif()
# The session the test programs share: opened before the first and ended
# after the last (the wine_session fixture, tests/wine/CMakeLists.txt).
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-session.sh.in ${PROJECT_BINARY_DIR}/wine-session.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(MIRTAL_WINE_SESSION ${PROJECT_BINARY_DIR}/wine-session.sh)
