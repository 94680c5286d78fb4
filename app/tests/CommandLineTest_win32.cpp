// The command line that starts a program on Windows: the system's own
// splitter (CommandLineToArgvW, the rules of the C runtime) gives back every
// argument whole, whatever spaces, quotes and backslashes it holds.

#include <gtest/gtest.h>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/WindowsCommandLine.h"

namespace mirtal {
namespace {

// The arguments the system finds in a command line, the program's name first.
std::vector<std::wstring> splitBySystem(const std::wstring& line) {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(line.c_str(), &count);
  if (!args) return {};
  std::vector<std::wstring> out(args, args + count);
  ::LocalFree(args);
  return out;
}

struct Case {
  const char* name;
  std::vector<std::wstring> arguments;
};

const Case kCases[] = {
    {"a plain word", {L"word"}},
    {"Cyrillic", {L"слово"}},
    {"spaces and a tab", {L"two words", L" lead and trail ", L"a\tb"}},
    {"an address", {L"https://ads.mirtal.example/click?a=1&b=2"}},
    {"inner quotes", {L"say \"hi\"", L"\"", L"\"\""}},
    {"a backslash before a quote", {L"a\\\"b"}},
    {"two backslashes before a quote", {L"a\\\\\"b"}},
    {"backslashes before no quote", {L"C:\\Users\\a\\b", L"\\\\server\\share"}},
    {"one trailing backslash", {L"C:\\folder\\"}},
    {"two trailing backslashes", {L"C:\\folder\\\\"}},
    {"only backslashes", {L"\\", L"\\\\\\"}},
    {"the empty argument", {L""}},
    {"empty arguments among others", {L"", L"a", L"", L"b c", L""}},
    {"all together", {L"a\\\"b", L"", L"C:\\folder\\", L"say \"hi\"", L"two words", L"\\"}},
};

TEST(WindowsCommandLine, SystemSplitsOutEachArgumentWhole) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> expected{L"program.exe"};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(splitBySystem(L"program.exe " + windowsCommandLine(c.arguments)), expected);
  }
}

// The benchmark's line begins with the program's own path, which the system
// reads by simpler rules than the arguments after it.
TEST(WindowsCommandLine, ProgramPathWithSpacesComesBackFirst) {
  const std::vector<std::wstring> line = {L"C:\\Program Files\\Миртал\\mirtal_bench.exe", L"--child", L"a b"};
  EXPECT_EQ(splitBySystem(windowsCommandLine(line)), line);
}

TEST(WindowsCommandLine, NoArgumentsGiveAnEmptyLine) { EXPECT_EQ(windowsCommandLine({}), L""); }

}  // namespace
}  // namespace mirtal
