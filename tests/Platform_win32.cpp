#include <stdlib.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/Platform.h"
#include "tests/TestText.h"

namespace mirtal::test::platform {

// Windows has no file system in memory for a process to write in.
std::filesystem::path memoryFolder() { return {}; }

std::size_t availableMemoryMb() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return 0;
  return static_cast<std::size_t>(status.ullAvailPhys >> 20);
}

int missingFolderError() { return ERROR_PATH_NOT_FOUND; }

// _putenv_s sets both the C library's copy of the environment and the
// process's own, which libcurl and child processes read; an empty value
// removes the variable.
void setEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  ::_putenv_s(name, value ? value->c_str() : "");
}

int runThisProgram(const std::string& argument) {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length == MAX_PATH) throw std::runtime_error("GetModuleFileNameW failed");
  // The argument is plain ASCII without spaces or quotes in every caller.
  std::wstring command = L"\"" + std::wstring(self, length) + L"\" " + std::wstring(argument.begin(), argument.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    throw std::runtime_error("CreateProcessW failed");
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return static_cast<int>(code);
}

std::string savedTextBytes(std::string_view utf8) { return w(utf8); }

}  // namespace mirtal::test::platform
