#pragma once
// A forked copy of the test process, for what must not happen to the test
// itself: being killed, a file size limit, being a second copy of the
// program. Parent and child talk in lines over two pipes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace mirtal::test {

/// One end of the conversation, as each side sees it. Owns its two pipe
/// ends and closes them when it goes.
class LineChannel {
 public:
  LineChannel() = default;
  LineChannel(int readFd, int writeFd) : m_in(readFd), m_out(writeFd) {}
  ~LineChannel() { close(); }
  LineChannel(LineChannel&& other) noexcept
      : m_in(std::exchange(other.m_in, -1)),
        m_out(std::exchange(other.m_out, -1)),
        m_buffer(std::move(other.m_buffer)) {}
  LineChannel& operator=(LineChannel&& other) noexcept {
    if (this != &other) {
      close();
      m_in = std::exchange(other.m_in, -1);
      m_out = std::exchange(other.m_out, -1);
      m_buffer = std::move(other.m_buffer);
    }
    return *this;
  }

  /// Sends one line (without '\n'); false when the other side is gone.
  bool send(std::string_view line) {
    std::string data(line);
    data.push_back('\n');
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(m_out, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  /// The next line; false at the end of the pipe or after `timeout`.
  bool receive(std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
      }
      // A time-out of zero still looks once at what has arrived.
      const auto left = std::max<std::chrono::milliseconds::rep>(
          0,
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      pollfd p{m_in, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char chunk[4096];
      const ssize_t n = ::read(m_in, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

  /// Every complete line that has arrived, without waiting; the last one
  /// read, or `none` when there was none.
  std::string drainLast(std::string none = {}) {
    std::string line, last = std::move(none);
    while (receive(line, std::chrono::milliseconds(0))) last = line;
    return last;
  }

 private:
  void close() {
    if (m_in >= 0) ::close(m_in);
    if (m_out >= 0) ::close(m_out);
    m_in = m_out = -1;
  }

  int m_in = -1, m_out = -1;
  std::string m_buffer;
};

class ChildProcess {
  // A pipe whose ends no program started later inherits; pipe and fcntl, as
  // every POSIX system has them (the test starts no program meanwhile).
  static bool closedOnExec(int ends[2]) {
    return ::pipe(ends) == 0 && ::fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
           ::fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
  }

 public:
  /// Forks. The child runs `body` with its end of the channel and ends with
  /// the code it returns; an exception ends it with code 99 after printing
  /// what it said. The child never returns into the test framework.
  explicit ChildProcess(const std::function<int(LineChannel&)>& body) {
    int down[2], up[2];
    if (!closedOnExec(down) || !closedOnExec(up)) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
      ::close(down[1]);
      ::close(up[0]);
      LineChannel channel(down[0], up[1]);
      int code = 99;
      try {
        code = body(channel);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "child failed\n");
      }
      std::fflush(nullptr);
      ::_exit(code);
    }
    ::close(down[0]);
    ::close(up[1]);
    m_channel = LineChannel(up[0], down[1]);
  }

  ~ChildProcess() {
    if (m_pid > 0 && !m_reaped) kill();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  LineChannel& channel() { return m_channel; }

  /// Kills the child with SIGKILL and reaps it; gives its wait status.
  int kill() {
    ::kill(m_pid, SIGKILL);
    return wait();
  }

  /// Waits for the child to end; gives its wait status.
  int wait() {
    if (!m_reaped) {
      while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
      }
      m_reaped = true;
    }
    return m_status;
  }

  /// The code the child ended with, or -1 when a signal ended it.
  int exitCode() {
    const int status = wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_reaped = false;
  LineChannel m_channel;
};

}  // namespace mirtal::test
