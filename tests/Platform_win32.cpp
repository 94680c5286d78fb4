#include <stdlib.h>
#include <windows.h>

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

std::string savedTextBytes(std::string_view utf8) { return w(utf8); }

}  // namespace mirtal::test::platform
