/*
 * Runs loopback TCP and a wake signal on POSIX calls. A listener takes two steps,
 * boundLoopbackSocket to get a port and then listenOn; accepted connections are non-blocking, so a
 * caller pairs waitFor with sendSome or receiveSome. Setup failures throw, while transfers report
 * their outcome in the returned Moved: bytes moved, then a flag for an ended or failed connection,
 * then a flag for "try again".
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/LoopbackSocket.h"

namespace mirtal::test {
namespace {

[[noreturn]] void fail(const char* what, int err) {
  throw std::runtime_error(std::string("LocalHttpServer: ") + what + ": " + std::strerror(err));
}

int fd(Socket s) { return static_cast<int>(s); }

}  // namespace

Socket boundLoopbackSocket(std::uint16_t& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) fail("socket", errno);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel choose a free port; getsockname below writes the chosen one back into
  // addr.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // close may overwrite errno, so it is kept first.
    const int saved = errno;
    ::close(s);
    fail("bind", saved);
  }
  port = ntohs(addr.sin_port);
  return s;
}

void listenOn(Socket s) {
  if (::listen(fd(s), 64) != 0) fail("listen", errno);
}

Socket acceptConnection(Socket listening) {
  const int s = ::accept4(fd(listening), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  return s < 0 ? kNoSocket : s;
}

void wakePair(Socket& read, Socket& write) {
  int fds[2];
  // Non-blocking ends mean a full pipe cannot hang signalWake; the bytes already in it keep the
  // read end readable anyway.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) fail("pipe", errno);
  read = fds[0];
  write = fds[1];
}

void signalWake(Socket write) {
  const char byte = 's';
  while (::write(fd(write), &byte, 1) < 0 && errno == EINTR) {
  }
}

void closeSocket(Socket s) {
  if (s != kNoSocket) ::close(fd(s));
}

Wake waitFor(Socket s, bool forWriting, Socket wake, int timeoutMs) {
  pollfd fds[2] = {{fd(s), static_cast<short>(forWriting ? POLLOUT : POLLIN), 0}, {fd(wake), POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wake::Stop;
    if (n == 0) return Wake::Timeout;
    // The wake end is checked first, so Stop wins when both are ready. Its byte is not read here,
    // so later waits return Stop as well.
    if (fds[1].revents != 0) return Wake::Stop;
    return Wake::Ready;
  }
}

Moved sendSome(Socket s, const char* data, std::size_t size) {
  // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE and by default end the
  // process.
  const ssize_t n = ::send(fd(s), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) return {static_cast<std::size_t>(n), false, false};
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {0, false, true};
  return {0, true, false};
}

Moved receiveSome(Socket s, char* data, std::size_t size) {
  const ssize_t n = ::recv(fd(s), data, size, MSG_DONTWAIT);
  if (n > 0) return {static_cast<std::size_t>(n), false, false};
  // Zero means the peer has finished sending, provided size is not zero.
  if (n == 0) return {0, true, false};
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {0, false, true};
  return {0, true, false};
}

void setSendBuffer(Socket s, int bytes) { ::setsockopt(fd(s), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes); }

}  // namespace mirtal::test
