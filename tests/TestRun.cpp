/*
 * Runs the registered cases, letting a failure outrank a skip in the result.
 */
#include "TestRun.h"

#include <gtest/gtest.h>

namespace mirtal::test {

int runAllTests() {
  const int result = RUN_ALL_TESTS();
  if (result != 0) return result;
  return ::testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedExitCode : 0;
}

}  // namespace mirtal::test
