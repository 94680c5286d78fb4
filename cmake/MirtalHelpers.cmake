# Small helpers shared by the folders' CMakeLists.

# mirtal_flags: what every target of Mirtal is built with. mirtal_core links
# it PUBLIC, so the whole tree gets it through the core.
# With MIRTAL_SANITIZE (and always in a fuzzing build): AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding ends the program. A fuzzing build
# also instruments the code for libFuzzer's coverage.
add_library(mirtal_flags INTERFACE)
if(MIRTAL_SANITIZE OR MIRTAL_FUZZ)
  target_compile_options(mirtal_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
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

include(WindowsLeftOut)
if(WIN32)
  list(LENGTH MIRTAL_WINDOWS_LEFT_OUT left_out_length)
  math(EXPR left_out_last "${left_out_length} - 1")
  foreach(i RANGE 0 ${left_out_last} 2)
    math(EXPR j "${i} + 1")
    list(GET MIRTAL_WINDOWS_LEFT_OUT ${i} left_out_name)
    list(GET MIRTAL_WINDOWS_LEFT_OUT ${j} left_out_reason)
    message(STATUS "Left out of the Windows build: ${left_out_name}: ${left_out_reason}")
  endforeach()
endif()

# mirtal_left_out(name result): sets result to the reason test `name` does not
# run on this platform, or to an empty string when it does.
function(mirtal_left_out name result)
  set(reason "")
  if(WIN32)
    list(FIND MIRTAL_WINDOWS_LEFT_OUT ${name} i)
    if(i GREATER_EQUAL 0)
      math(EXPR i "${i} + 1")
      list(GET MIRTAL_WINDOWS_LEFT_OUT ${i} reason)
    endif()
  endif()
  set(${result} "${reason}" PARENT_SCOPE)
endfunction()

# mirtal_apply_left_out(name): a test this platform leaves out stays listed by
# ctest as not run (Disabled), and its program, if it has one, is not built.
# Call it in the folder that added the test.
function(mirtal_apply_left_out name)
  mirtal_left_out(${name} reason)
  if(reason)
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    if(TARGET ${name})
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  endif()
endfunction()

# Registers test program `name` with ctest: a time-out (300 s unless given)
# and its labels ("timing": a second try on a loaded machine).
function(mirtal_register_test name timeout labels)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT timeout)
    set(timeout 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}")
  mirtal_apply_left_out(${name})
endfunction()

# mirtal_add_test(name SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...]) : a
# GoogleTest program over the core.
function(mirtal_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirtal_core mirtal_test_support GTest::gtest GTest::gtest_main ${ARG_LIBS})
  mirtal_register_test(${name} "${ARG_TIMEOUT}" "${ARG_LABELS}")
endfunction()

# mirtal_add_ui_test(name SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...]) : a
# GoogleTest program that drives the real window on Qt's offscreen platform,
# with the window tests' fixture (app/tests/WindowTest.h).
function(mirtal_add_ui_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/app/tests/ui_test_main.cpp)
  target_link_libraries(${name} PRIVATE mirtal_window_test_support ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/app/tests)
  mirtal_register_test(${name} "${ARG_TIMEOUT}" "${ARG_LABELS}")
  set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  if(MIRTAL_WINE_FONT_FOLDER)
    list(APPEND environment "MIRTAL_TEST_FONTDIR=${MIRTAL_WINE_FONT_FOLDER}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# mirtal_add_x11_test(name SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...]) :
# a GoogleTest program that starts an X server of its own and drives the
# window, or the real program, through it with a person's keys and clicks.
function(mirtal_add_x11_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirtal_x11_test_support GTest::gtest ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/app/tests)
  mirtal_register_test(${name} "${ARG_TIMEOUT}" "${ARG_LABELS}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8")
endfunction()
