/*
 * Answers the benchmark's questions to Windows through the Win32 API. A child process writes into
 * an anonymous pipe whose read end stays here; the clock runs from just before its creation to its
 * first newline, or to the end of its output, and the wait for its exit comes after. Memory and
 * machine figures come from structures that must carry their own size before the call.
 */
#include <windows.h>
// psapi.h needs windows.h before it.
#include <psapi.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "app/WindowsCommandLine.h"
#include "bench/Datasets.h"
#include "bench/System.h"
#include "tests/TempDir.h"

namespace mirtal::bench {
namespace {

// Closes its handle on leaving scope, so the throws in runChild need no cleanup of their own.
// Copying one would close the same handle twice.
struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    if (h) ::CloseHandle(h);
  }
};

}  // namespace

std::vector<std::string> runChild(const std::vector<std::string>& args, double* seconds) {
  wchar_t self[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
  // A path too long for the buffer is cut and the length returned equals the buffer's size, hence
  // the second test beside the one for 0.
  if (length == 0 || length >= std::size(self)) throw std::runtime_error("cannot find this program");
  std::vector<std::wstring> all{self};
  for (const std::string& a : args) all.push_back(test::utf8Path(a).wstring());
  std::wstring commandLine = windowsCommandLine(all);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle readEnd, writeEnd;
  // Both ends are created inheritable; the read end is then taken out, so that of the two the
  // child gets only the write end.
  if (!::CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // This flag makes all three standard handles count, so error and input have to be filled in too.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd.h;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION child{};
  const auto start = Clock::now();
  // CreateProcessW may write into the command line, so it needs a buffer that can be changed.
  if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
    throw std::runtime_error("cannot start a child");
  Handle process{child.hProcess}, thread{child.hThread};
  ::CloseHandle(writeEnd.h);
  // Cleared so that the destructor does not close it again. The close itself lets ReadFile end
  // once the child has gone; with a write end still open here it would go on waiting.
  writeEnd.h = nullptr;

  std::string answer;
  char buffer[256];
  DWORD got = 0;
  while (answer.find('\n') == std::string::npos && ::ReadFile(readEnd.h, buffer, sizeof buffer, &got, nullptr) &&
         got > 0)
    answer.append(buffer, got);
  if (seconds) *seconds = secondsSince(start);
  ::WaitForSingleObject(process.h, INFINITE);
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = answer.find_first_not_of(" \r\n", at)) != std::string::npos) {
    const std::size_t end = answer.find_first_of(" \r\n", at);
    // For a last word with nothing after it `end` is npos: substr then runs to the end of the
    // text, and the next search, from npos, finds nothing.
    words.push_back(answer.substr(at, end - at));
    at = end;
  }
  if (words.empty()) throw std::runtime_error("the child gave no answer");
  return words;
}

// Windows keeps the peak working set from the process's start; there is no
// resetting it. The children measure at once after starting, so little lies
// before.
void startPeak() {}

MemoryKb memoryKb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  // On failure both figures keep their default of -1.
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return {};
  return {static_cast<long>(counters.WorkingSetSize / 1024), static_cast<long>(counters.PeakWorkingSetSize / 1024)};
}

std::string machineDescription() {
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  ::GlobalMemoryStatusEx(&memory);
  return std::to_string(std::thread::hardware_concurrency()) + " logical CPUs, " +
         std::to_string(memory.ullTotalPhys >> 20) + " MB of memory, " + std::to_string(memory.dwMemoryLoad) +
         " % of it in use (Windows has no load average)";
}

// The window's comparison follows the user's default locale, which the
// environment sets (Wine takes it from the Linux locale); nothing to do here.
void setDefaultLocale(const char*) {}

}  // namespace mirtal::bench
