/*
 * Runs loopback TCP and a wake signal on Winsock. Winsock is started inside boundLoopbackSocket,
 * which wakePair also goes through, so one of these two must come before the other socket calls.
 * Accepted connections are made non-blocking, and a caller then waits with waitFor and moves bytes
 * with sendSome or receiveSome until the returned Moved reports an end or an error in its first
 * flag.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "tests/LoopbackSocket.h"

namespace mirtal::test {
namespace {

[[noreturn]] void fail(const char* what, int err) {
  throw std::runtime_error(std::string("LocalHttpServer: ") + what + ": Winsock error " + std::to_string(err));
}

SOCKET sock(Socket s) { return static_cast<SOCKET>(s); }

void startWinsock() {
  static std::once_flag once;
  // If the lambda throws, the flag stays unset and the next call tries again; after one success
  // later calls do nothing.
  std::call_once(once, [] {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) fail("WSAStartup", ::WSAGetLastError());
  });
}

void setNonBlocking(SOCKET s) {
  u_long on = 1;
  ::ioctlsocket(s, FIONBIO, &on);
}

}  // namespace

Socket boundLoopbackSocket(std::uint16_t& port) {
  startWinsock();
  // A child process that inherited the handle would keep the port in use after this process closed
  // it, hence the no-inherit flag.
  const SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) fail("socket", ::WSAGetLastError());
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int len = sizeof addr;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // closesocket may replace the last error, so it is kept first.
    const int saved = ::WSAGetLastError();
    ::closesocket(s);
    fail("bind", saved);
  }
  port = ntohs(addr.sin_port);
  return static_cast<Socket>(s);
}

void listenOn(Socket s) {
  if (::listen(sock(s), 64) != 0) fail("listen", ::WSAGetLastError());
}

Socket acceptConnection(Socket listening) {
  const SOCKET s = ::accept(sock(listening), nullptr, nullptr);
  if (s == INVALID_SOCKET) return kNoSocket;
  // sendSome and receiveSome pass no per-call "don't wait" flag, so without this they could block
  // instead of reporting "try again".
  setNonBlocking(s);
  return static_cast<Socket>(s);
}

// Winsock polls sockets only: the wake end is a loopback connection.
void wakePair(Socket& read, Socket& write) {
  std::uint16_t port = 0;
  const Socket listening = boundLoopbackSocket(port);
  listenOn(listening);
  const SOCKET writer = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // One thread can connect and then accept: the listener's backlog completes the connection before
  // accept is called.
  if (writer == INVALID_SOCKET || ::connect(writer, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int saved = ::WSAGetLastError();
    closeSocket(listening);
    fail("wake connection", saved);
  }
  const SOCKET reader = ::accept(sock(listening), nullptr, nullptr);
  // The listener served for this one connection; closing it does not affect the accepted socket.
  closeSocket(listening);
  if (reader == INVALID_SOCKET) fail("wake connection", ::WSAGetLastError());
  read = static_cast<Socket>(reader);
  write = static_cast<Socket>(writer);
}

// One byte is enough: waitFor does not read it, so the wake end stays readable and later waits
// return Stop too.
void signalWake(Socket write) {
  const char byte = 's';
  ::send(sock(write), &byte, 1, 0);
}

void closeSocket(Socket s) {
  if (s != kNoSocket) ::closesocket(sock(s));
}

Wake waitFor(Socket s, bool forWriting, Socket wake, int timeoutMs) {
  WSAPOLLFD fds[2] = {{sock(s), static_cast<SHORT>(forWriting ? POLLWRNORM : POLLRDNORM), 0},
                      {sock(wake), POLLRDNORM, 0}};
  const int n = ::WSAPoll(fds, 2, timeoutMs);
  if (n < 0) return Wake::Stop;
  if (n == 0) return Wake::Timeout;
  // The wake end is checked before the socket, so Stop wins when both are ready.
  if (fds[1].revents != 0) return Wake::Stop;
  return Wake::Ready;
}

Moved sendSome(Socket s, const char* data, std::size_t size) {
  // Winsock takes an int length, so a larger size is cut to 1048576 bytes. A request for 3 MiB
  // moves 1 MiB at most, and the caller must go on from the returned count.
  const int n = ::send(sock(s), data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
  if (n >= 0) return {static_cast<std::size_t>(n), false, false};
  if (::WSAGetLastError() == WSAEWOULDBLOCK) return {0, false, true};
  return {0, true, false};
}

Moved receiveSome(Socket s, char* data, std::size_t size) {
  const int n = ::recv(sock(s), data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
  if (n > 0) return {static_cast<std::size_t>(n), false, false};
  // Zero means the peer closed its sending side in order; with a size of zero it would say nothing
  // about the peer.
  if (n == 0) return {0, true, false};
  if (::WSAGetLastError() == WSAEWOULDBLOCK) return {0, false, true};
  return {0, true, false};
}

void setSendBuffer(Socket s, int bytes) {
  ::setsockopt(sock(s), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

}  // namespace mirtal::test
