#pragma once
// How a test program ends, for ctest: a program some of whose cases were
// skipped, none failing, says so by its exit code, so that a crash or a
// failure after a skip can never pass for a skip.

namespace mirtal::test {

/// The exit code ctest counts as "skipped" (SKIP_RETURN_CODE of every test).
inline constexpr int kSkippedExitCode = 77;

/// RUN_ALL_TESTS(), its result turned into the program's exit code: 0 when
/// every case ran and passed, kSkippedExitCode when some skipped and none
/// failed, 1 when any failed. InitGoogleTest must have been called.
int runAllTests();

}  // namespace mirtal::test
