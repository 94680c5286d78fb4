# Small helpers shared by the folders' CMakeLists.

# mirtal_flags: what every target of Mirtal is built with. mirtal_core links
# it PUBLIC, so the whole tree gets it through the core.
# With MIRTAL_SANITIZE (and always in a fuzzing build): AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding ends the program. A fuzzing build
# also instruments the code for libFuzzer's coverage. The sanitized code is
# built at -O1, as AddressSanitizer's own advice has it: it compiles in about
# two thirds of the time -O2 takes (the test run builds it on 2 cores) and
# still runs fast; the plain build tests the -O2 code.
add_library(mirtal_flags INTERFACE)
if(MIRTAL_SANITIZE OR MIRTAL_FUZZ)
  target_compile_options(mirtal_flags INTERFACE -O1 -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
  target_link_options(mirtal_flags INTERFACE -fsanitize=address,undefined)
endif()
if(MIRTAL_FUZZ)
  target_compile_options(mirtal_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
# Strict warnings for Mirtal's own code only: a project that adds Mirtal
# with add_subdirectory() keeps its own.
if(PROJECT_IS_TOP_LEVEL)
  target_compile_options(mirtal_flags INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                                                -Wcast-align -Wformat=2 -Wimplicit-fallthrough
                                                $<$<BOOL:${MIRTAL_WERROR}>:-Werror>)
endif()

# Every test is registered on every platform. Where it cannot run it is
# listed by ctest as not run (Disabled), nothing of it is built, and the
# configure step prints why: one list per direction, each test with its reason.
include(WindowsLeftOut)
include(WindowsOnly)
# A name on both lists would run nowhere.
list(LENGTH MIRTAL_WINDOWS_ONLY windows_only_length)
if(windows_only_length GREATER 0)
  math(EXPR windows_only_last "${windows_only_length} - 1")
  foreach(i RANGE 0 ${windows_only_last} 2)
    list(GET MIRTAL_WINDOWS_ONLY ${i} windows_only_name)
    if(windows_only_name IN_LIST MIRTAL_WINDOWS_LEFT_OUT)
      message(FATAL_ERROR "${windows_only_name} is listed as Windows-only and as left out of Windows")
    endif()
  endforeach()
endif()
if(WIN32)
  set(MIRTAL_LEFT_OUT ${MIRTAL_WINDOWS_LEFT_OUT})
else()
  set(MIRTAL_LEFT_OUT ${MIRTAL_WINDOWS_ONLY})
endif()
list(LENGTH MIRTAL_LEFT_OUT left_out_length)
if(left_out_length GREATER 0)
  math(EXPR left_out_last "${left_out_length} - 1")
  foreach(i RANGE 0 ${left_out_last} 2)
    math(EXPR j "${i} + 1")
    list(GET MIRTAL_LEFT_OUT ${i} left_out_name)
    list(GET MIRTAL_LEFT_OUT ${j} left_out_reason)
    message(STATUS "Not run on ${CMAKE_SYSTEM_NAME}: ${left_out_name}: ${left_out_reason}")
  endforeach()
endif()

# mirtal_left_out(name result): sets result to the reason test `name` does not
# run on this platform, or to an empty string when it does.
function(mirtal_left_out name result)
  set(reason "")
  list(FIND MIRTAL_LEFT_OUT ${name} i)
  if(i GREATER_EQUAL 0)
    math(EXPR i "${i} + 1")
    list(GET MIRTAL_LEFT_OUT ${i} reason)
  endif()
  set(${result} "${reason}" PARENT_SCOPE)
endfunction()

# mirtal_apply_left_out(name): for a test added with add_test() elsewhere; a
# test this platform leaves out stays listed by ctest as not run (Disabled).
# Call it in the folder that added the test.
function(mirtal_apply_left_out name)
  mirtal_left_out(${name} reason)
  if(reason)
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
  endif()
endfunction()

# mirtal_register_test(name [TIMEOUT s] [LABELS ...] [COMMAND ...]): registers
# test `name` with ctest, with a time-out (300 s unless given) and its labels
# ("timing": a second try on a loaded machine). Without COMMAND it runs the
# GoogleTest program `name`, whose exit code 77 (tests/TestRun.h) says that
# cases were skipped and none failed; under Wine such a program runs in the
# session the test programs share (the wine_session fixture). Where the
# platform leaves the test out it is registered as not run, with a command
# that only says why.
function(mirtal_register_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;COMMAND" ${ARGN})
  mirtal_left_out(${name} reason)
  if(reason)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "${name} does not run on ${CMAKE_SYSTEM_NAME}: ${reason}")
    set_tests_properties(${name} PROPERTIES DISABLED TRUE LABELS "${ARG_LABELS}")
    return()
  endif()
  if(ARG_COMMAND)
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    if(MIRTAL_WINE_SESSION)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_session)
    endif()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()

# mirtal_add_gtest_program(name SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...]
# [ENVIRONMENT ...]): what the three kinds of test program below share: the
# test registered everywhere, the program built only where it runs, linked
# with LIBS, run with ENVIRONMENT.
function(mirtal_add_gtest_program name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  mirtal_register_test(${name} TIMEOUT "${ARG_TIMEOUT}" LABELS ${ARG_LABELS})
  mirtal_left_out(${name} reason)
  if(reason)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/app/tests)
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()

# The main() a test program gets unless its sources bring their own
# (OWN_MAIN): it ends with the exit code that tells a skip from a pass.
macro(mirtal_test_main_of libs)
  if(NOT ARG_OWN_MAIN)
    list(APPEND ${libs} mirtal_test_main)
  endif()
endmacro()

# mirtal_add_test(name SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...]
# [OWN_MAIN]) : a GoogleTest program over the core; OWN_MAIN when its sources
# bring their own main(). Built only where it runs.
function(mirtal_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(libs mirtal_core mirtal_test_support GTest::gtest ${ARG_LIBS})
  mirtal_test_main_of(libs)
  mirtal_add_gtest_program(${name} SOURCES ${ARG_SOURCES} LIBS ${libs} TIMEOUT "${ARG_TIMEOUT}" LABELS ${ARG_LABELS})
endfunction()

# mirtal_add_ui_test(name SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...]) : a
# GoogleTest program that drives the real window on Qt's offscreen platform,
# with the window tests' fixture (app/tests/WindowTest.h). Built only where it runs.
function(mirtal_add_ui_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  if(MIRTAL_WINE_FONT_FOLDER)
    list(APPEND environment "MIRTAL_TEST_FONTDIR=${MIRTAL_WINE_FONT_FOLDER}")
  endif()
  mirtal_add_gtest_program(${name} SOURCES ${ARG_SOURCES}
                           LIBS mirtal_ui_test_main mirtal_window_test_support ${ARG_LIBS} TIMEOUT "${ARG_TIMEOUT}" LABELS ${ARG_LABELS}
                           ENVIRONMENT ${environment})
endfunction()

# mirtal_add_x11_test(name SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...]
# [OWN_MAIN]) : a GoogleTest program that starts an X server of its own and
# drives the window, or the real program, through it with a person's keys and
# clicks; OWN_MAIN when its sources bring their own main(). Built only where
# it runs.
function(mirtal_add_x11_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(libs mirtal_x11_test_support GTest::gtest ${ARG_LIBS})
  mirtal_test_main_of(libs)
  mirtal_add_gtest_program(${name} SOURCES ${ARG_SOURCES} LIBS ${libs} TIMEOUT "${ARG_TIMEOUT}" LABELS ${ARG_LABELS}
                           ENVIRONMENT "LC_ALL=C.UTF-8")
endfunction()

# mirtal_program_path(result path): a path of the build machine as the test
# programs see it: under Wine the Linux root is drive Z:.
function(mirtal_program_path result path)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(path "Z:${path}")
  endif()
  set(${result} "${path}" PARENT_SCOPE)
endfunction()

# mirtal_needs_starter_base(name): the test's program is built after the
# starter base; in a build without it (MIRTAL_STARTER off) the test is listed
# as not run (Disabled).
function(mirtal_needs_starter_base name)
  if(TARGET mirtal_starter_base)
    add_dependencies(${name} mirtal_starter_base)
  else()
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
  endif()
endfunction()
