/*
 * Answers the benchmark's questions to the system through /proc, posix_spawn and ICU. A child's
 * run is timed up to its first line of output; memory and machine figures are picked out of text
 * files by the beginning of a line, with -1 or "?" when no line fits. For a peak that belongs to
 * one piece of work, startPeak() comes before it and memoryKb() after it.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unicode/uloc.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bench/Datasets.h"
#include "bench/System.h"

extern char** environ;

namespace mirtal::bench {

std::vector<std::string> runChild(const std::vector<std::string>& args, double* seconds) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> all{"/proc/self/exe"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // With the parent's copy of the write end closed, the child's exit ends the stream, so the loop
  // below stops even when no newline came.
  if (rc != 0) {
    ::close(pipeFds[0]);
    throw std::runtime_error("cannot start a child");
  }
  std::string answer;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
    if (answer.find('\n') != std::string::npos) break;
  }
  // Taken before the wait, so the child's own shutdown is not counted. The read end is closed
  // before the wait too: a child that prints more then fails to write instead of blocking on a
  // full pipe.
  if (seconds) *seconds = secondsSince(start);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::istringstream in(answer);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) throw std::runtime_error("the child gave no answer");
  return words;
}

namespace {

// stol skips the blanks after the field's name and stops at the unit: "VmRSS:   5120 kB" gives
// 5120. `field` must include the colon, or stol would meet it and throw.
long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// The first line of a file that begins with `prefix`, after the prefix.
std::string lineOf(const char* file, const std::string& prefix) {
  // An empty prefix fits the first line whatever it holds, which is how the load average is read.
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  return "?";
}

}  // namespace

// Writing 5 to clear_refs resets the peak (VmHWM) to what is resident now.
void startPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

MemoryKb memoryKb() { return {statusKb("VmRSS:"), statusKb("VmHWM:")}; }

std::string machineDescription() {
  std::string model = lineOf("/proc/cpuinfo", "model name");
  // Strips the tab, colon and space between name and value: "\t: X" becomes "X", while the "?" of
  // a failed search stays.
  model.erase(0, model.find_first_not_of(" \t:"));
  std::string memory = lineOf("/proc/meminfo", "MemTotal:");
  memory.erase(0, memory.find_first_not_of(' '));
  // Fourteen characters hold three averages below 10: "0.52 0.58 0.59 1/467 12345" is cut to "0.52
  // 0.58 0.59".
  return std::to_string(std::thread::hardware_concurrency()) + " logical CPUs (" + model + "), " + memory +
         " of memory; load average " + lineOf("/proc/loadavg", "").substr(0, 14);
}

void setDefaultLocale(const char* locale) {
  // ICU functions return at once when handed a failure code, so it has to start as success.
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault(locale, &status);
}

}  // namespace mirtal::bench
