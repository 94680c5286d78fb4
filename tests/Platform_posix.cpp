/*
 * Answers questions about the system and starts child processes through POSIX calls and Linux's
 * /proc.
 */
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "tests/Platform.h"

namespace mirtal::test::platform {

std::filesystem::path memoryFolder() {
  const std::filesystem::path shm = "/dev/shm";
  std::error_code ec;
  // The error_code overload turns a missing folder into false instead of an exception.
  if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
  return {};
}

// MemAvailable of /proc/meminfo.
std::size_t availableMemoryMb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::size_t kb = 0;
  std::string unit;
  // Reads key, number and unit in threes; 2097152 kB gives 2048.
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

int runThisProgram(const std::string& argument) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // execv returns only on failure. _exit then ends the child without running the parent's exit
  // handlers or flushing its copied buffers, and the parent sees 127.
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait; stopping there would leave the child unreaped.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string savedTextBytes(std::string_view utf8) { return std::string(utf8); }

}  // namespace mirtal::test::platform
