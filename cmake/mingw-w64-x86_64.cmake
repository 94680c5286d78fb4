# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which std::thread and std::mutex need).
#
# MIRTAL_WINDOWS_PREFIX (a cache variable or the environment variable of that
# name) is the folder the Windows builds of Qt, libcurl and GoogleTest were
# installed into; packages are searched there and in MinGW's own root only, so
# the Linux Qt in /usr can never be picked up by mistake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MIRTAL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MIRTAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIRTAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MIRTAL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MIRTAL_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MIRTAL_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

if(NOT MIRTAL_WINDOWS_PREFIX AND DEFINED ENV{MIRTAL_WINDOWS_PREFIX})
  set(MIRTAL_WINDOWS_PREFIX "$ENV{MIRTAL_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MIRTAL_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${MIRTAL_MINGW_TRIPLE})
if(MIRTAL_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${MIRTAL_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt for Windows built here runs its code generators (moc, rcc, uic) from the
# Linux Qt of the same version.
if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr)
endif()
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
