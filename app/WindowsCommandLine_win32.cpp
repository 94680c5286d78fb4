#include "app/WindowsCommandLine.h"

namespace mirtal {
namespace {

// Every argument is quoted, so spaces and the empty argument need no care.
// Backslashes are plain text except before a quote: there 2n of them give n,
// and 2n+1 give n and a quote that does not end the argument.
void appendQuoted(std::wstring_view argument, std::wstring& out) {
  out.push_back(L'"');
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
}

}  // namespace

std::wstring windowsCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    if (!line.empty()) line.push_back(L' ');
    appendQuoted(argument, line);
  }
  return line;
}

}  // namespace mirtal
