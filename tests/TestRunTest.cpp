// The exit code of a test program is what ctest reads to tell a pass, a
// skip and a failure apart. Each row runs this program again with a few
// cases of a kind and checks how it ends.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/Platform.h"
#include "tests/TestRun.h"

namespace {

// The cases the rows run, only in a second copy of the program.
TEST(Scenario, Passes) { SUCCEED(); }
TEST(Scenario, Skips) { GTEST_SKIP() << "something this case needs is missing"; }
TEST(Scenario, Fails) { ADD_FAILURE() << "broken on purpose"; }
// Named to run after Skips: a crash once a case has skipped. Raised as a
// signal, which on Windows ends the program at once too, where abort()
// would ask for an error report.
TEST(Scenario, SkipsThenCrashes) { std::raise(SIGSEGV); }

TEST(TestRunExitCode, TellsPassSkipFailureAndCrashApart) {
  struct Case {
    const char* name;
    const char* filter;
    bool (*expected)(int code);
  };
  const Case cases[] = {
      {"every case passes", "Scenario.Passes", [](int code) { return code == 0; }},
      {"one skips, the others pass", "Scenario.Passes:Scenario.Skips",
       [](int code) { return code == mirtal::test::kSkippedExitCode; }},
      {"one skips, one fails", "Scenario.Skips:Scenario.Fails", [](int code) { return code == 1; }},
      {"one skips, then the program crashes", "Scenario.Skips:Scenario.SkipsThenCrashes",
       [](int code) { return code != 0 && code != mirtal::test::kSkippedExitCode; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int code = mirtal::test::platform::runThisProgram(std::string("--gtest_filter=") + c.filter);
    EXPECT_TRUE(c.expected(code)) << "exit code " << code;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Run by hand or by ctest, the program runs the table only; the rows
  // name the Scenario cases they run.
  bool filtered = false;
  for (int i = 1; i < argc; ++i) filtered = filtered || std::string(argv[i]).rfind("--gtest_filter=", 0) == 0;
  if (!filtered) ::testing::GTEST_FLAG(filter) = "TestRunExitCode.*";
  ::testing::InitGoogleTest(&argc, argv);
  return mirtal::test::runAllTests();
}
