# The Windows cache is used by checkouts other than the one that built it,
# and outlives it: Qt's own toolchain file in the cache must load nothing
# from that checkout, and a project configured with it alone must get the
# MinGW compiler and the cache's Qt.
#
#   cmake -DPREFIX=<cache prefix> -DCHECKOUT=<this checkout> -DWORK=<folder> -P QtToolchainTest.cmake
set(toolchain "${PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
if(NOT EXISTS "${toolchain}")
  message(FATAL_ERROR "no Qt toolchain file at ${toolchain}")
endif()
file(READ "${toolchain}" text)
string(FIND "${text}" "${CHECKOUT}" at)
if(at GREATER_EQUAL 0)
  message(FATAL_ERROR "${toolchain} names the checkout ${CHECKOUT}")
endif()
# The file Qt chain-loads: inside the cache, and there.
string(REGEX MATCH "set\\(__qt_chainload_toolchain_file \"([^\"]*)\"\\)" chain "${text}")
if(NOT chain)
  message(FATAL_ERROR "${toolchain} chain-loads no toolchain file")
endif()
string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${PREFIX}/lib/cmake/Qt6" loaded "${CMAKE_MATCH_1}")
cmake_path(IS_PREFIX PREFIX "${loaded}" NORMALIZE inside)
if(NOT inside OR NOT EXISTS "${loaded}")
  message(FATAL_ERROR "${toolchain} chain-loads ${CMAKE_MATCH_1}, not a file of the cache ${PREFIX}")
endif()

# A project that knows nothing of Mirtal, configured with Qt's file alone.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/source")
file(WRITE "${WORK}/source/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(outside CXX)
find_package(Qt6 REQUIRED COMPONENTS Core)
message(STATUS "compiler=${CMAKE_CXX_COMPILER}")
get_target_property(core Qt6::Core IMPORTED_LOCATION_RELEASE)
message(STATUS "qtcore=${core}")
]=])
set(ENV{MIRTAL_WINDOWS_PREFIX} "")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/source" -B "${WORK}/build" -DCMAKE_BUILD_TYPE=Release
                        "-DCMAKE_TOOLCHAIN_FILE=${toolchain}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a project configured with ${toolchain} failed:\n${output}")
endif()
if(NOT output MATCHES "compiler=[^\n]*x86_64-w64-mingw32-g\\+\\+")
  message(FATAL_ERROR "a project configured with ${toolchain} did not get MinGW's compiler:\n${output}")
endif()
string(REGEX MATCH "qtcore=([^\n]*)" found "${output}")
set(core "${CMAKE_MATCH_1}")
cmake_path(IS_PREFIX PREFIX "${core}" NORMALIZE inside)
if(NOT found OR NOT inside)
  message(FATAL_ERROR "a project configured with ${toolchain} did not find the cache's Qt:\n${output}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "${toolchain}: self-contained")
