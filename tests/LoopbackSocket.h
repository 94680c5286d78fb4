#pragma once
// The few socket calls the local HTTP server makes, one implementation per
// platform: BSD sockets on POSIX, Winsock on Windows.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mirtal::test {

/// A socket: a descriptor, or a Winsock handle.
using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

/// A TCP socket bound to 127.0.0.1 on a port the system picks, not yet
/// listening; gives the port. Throws std::runtime_error with the reason.
Socket boundLoopbackSocket(std::uint16_t& port);

/// Starts listening. Throws std::runtime_error with the reason.
void listenOn(Socket s);

/// The next connection, non-blocking; kNoSocket when the client gave up.
Socket acceptConnection(Socket listening);

/// Two connected ends: what is written to `write` makes `read` readable.
/// Throws std::runtime_error with the reason.
void wakePair(Socket& read, Socket& write);

/// Writes one byte to a wake pair's writing end.
void signalWake(Socket write);

void closeSocket(Socket s);

/// How a wait on a socket ended.
enum class Wake { Ready, Stop, Timeout };

/// Waits until `s` can be read (or written, with `forWriting`), `wake` is
/// readable (Stop), or `timeoutMs` passed (-1: no limit).
Wake waitFor(Socket s, bool forWriting, Socket wake, int timeoutMs);

/// What a send or receive did: bytes moved, the other end gone (closed or
/// reset), or nothing now (try again after waitFor).
struct Moved {
  std::size_t bytes = 0;
  bool ended = false;
  bool again = false;
};
Moved sendSome(Socket s, const char* data, std::size_t size);
Moved receiveSome(Socket s, char* data, std::size_t size);

/// Makes the system's send buffer of `s` this small.
void setSendBuffer(Socket s, int bytes);

}  // namespace mirtal::test
