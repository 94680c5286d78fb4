# Small helpers shared by the folders' CMakeLists.

# With MIRTAL_SANITIZE (and always in a fuzzing build) a target is built
# with AddressSanitizer and UndefinedBehaviorSanitizer; any finding ends the
# program. A fuzzing build also instruments the code for libFuzzer's coverage.
function(mirtal_apply_sanitizers target)
  if(MIRTAL_SANITIZE OR MIRTAL_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(MIRTAL_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# mirtal_add_test(name SOURCES ...) : a GoogleTest program over the core.
function(mirtal_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirtal_core mirtal_test_support GTest::gtest GTest::gtest_main ${ARG_LIBS})
  mirtal_apply_sanitizers(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# mirtal_add_ui_test(name SOURCES ...) : a GoogleTest program that drives the
# real window on Qt's offscreen platform.
function(mirtal_add_ui_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/app/tests/ui_test_main.cpp)
  target_link_libraries(${name} PRIVATE mirtal_ui mirtal_test_support Qt6::Test GTest::gtest ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/app/tests)
  mirtal_apply_sanitizers(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# mirtal_add_x11_test(name SOURCES ...) : a GoogleTest program that starts an
# X server of its own (app/tests/XDisplay.h) and goes through it with real
# key and click events. LABELS names ctest labels (timing: a second try on a
# loaded machine).
function(mirtal_add_x11_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirtal_x11_test_support GTest::gtest ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/app/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "LC_ALL=C.UTF-8")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
