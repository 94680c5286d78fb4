#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include "app/Launcher.h"

namespace mirtal {
namespace {

// One argument as the started program's C runtime will split it back out:
// quoted, with quotes and the backslashes before them escaped.
std::wstring quotedArgument(const std::wstring& argument) {
  std::wstring out = L"\"";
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
  return out;
}

}  // namespace

// The shell knows the user's default browser for an address.
void Launcher::openAddress(const QString& address) {
  ::ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(address.utf16()), nullptr, nullptr, SW_SHOWNORMAL);
}

void Launcher::startProgram(const QString& program, const QStringList& arguments) {
  std::wstring parameters;
  for (const QString& argument : arguments) {
    if (!parameters.empty()) parameters.push_back(L' ');
    parameters += quotedArgument(argument.toStdWString());
  }
  ::ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(program.utf16()), parameters.c_str(), nullptr,
                  SW_SHOWNORMAL);
}

}  // namespace mirtal
