/*
 * Spawns a copy of the running executable with its stdout tied to a pipe, times how long the first
 * line takes to arrive, then reaps the child and splits what was read into words.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "bench/Datasets.h"
#include "bench/Spawner.h"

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
  // The pointers lead into the strings of `all`, which must not change or go before the spawn;
  // argv has to end in a null pointer.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // The parent's write end is closed by now: while it stayed open, read() would never report the
  // end of a child that quits without a newline.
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

}  // namespace mirtal::bench
