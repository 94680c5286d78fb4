#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/Launcher.h"
#include "app/WindowsCommandLine.h"

namespace mirtal {

// The shell knows the user's default browser for an address.
void Launcher::openAddress(const QString& address) {
  ::ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(address.utf16()), nullptr, nullptr, SW_SHOWNORMAL);
}

void Launcher::startProgram(const QString& program, const QStringList& arguments) {
  std::vector<std::wstring> wide;
  for (const QString& argument : arguments) wide.push_back(argument.toStdWString());
  const std::wstring parameters = windowsCommandLine(wide);
  ::ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(program.utf16()), parameters.c_str(), nullptr,
                  SW_SHOWNORMAL);
}

}  // namespace mirtal
