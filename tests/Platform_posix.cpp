#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "tests/Platform.h"

namespace mirtal::test::platform {

std::filesystem::path memoryFolder() {
  const std::filesystem::path shm = "/dev/shm";
  std::error_code ec;
  if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
  return {};
}

// MemAvailable of /proc/meminfo.
std::size_t availableMemoryMb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::size_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit)
    if (key == "MemAvailable:") return kb / 1024;
  return 0;
}

int missingFolderError() { return ENOENT; }

void setEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

std::string savedTextBytes(std::string_view utf8) { return std::string(utf8); }

}  // namespace mirtal::test::platform
