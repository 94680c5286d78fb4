#pragma once
// A small HTTP server on 127.0.0.1 for tests: canned answers per path, and
// the misbehaving servers a network client must survive (dropped
// connections, silence, garbage, endless or trickling answers). Every
// request is recorded for the test to inspect.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/LoopbackSocket.h"

namespace mirtal::test {

/// What the server does with a request for one path. Build it with the
/// factories; the fields may be adjusted afterwards.
struct HttpAnswer {
  enum class Kind {
    Canned,              // status line, headers, body, then close
    CloseWithoutAnswer,  // read the request, close without a byte
    NeverAnswer,         // read the request, hold the connection until stop
    Raw,                 // send `raw` as it is, then close
    EndlessBody,         // a 200 head, then body bytes until the client leaves
    Trickle,             // send `raw` one byte per `trickleInterval`
  };
  using Headers = std::vector<std::pair<std::string, std::string>>;

  Kind kind = Kind::Canned;
  int status = 200;
  std::string reason;  // empty: the usual phrase for `status`
  Headers headers;     // Content-Length and Connection: close are added
  std::string body;
  std::string raw;
  std::chrono::milliseconds trickleInterval{1000};

  /// A plain answer with this status, body and extra headers.
  static HttpAnswer canned(int status, std::string body = {}, Headers headers = {});
  /// A redirect (302 unless told) to `location`, with a short body.
  static HttpAnswer redirectTo(std::string location, int status = 302);
  static HttpAnswer closeWithoutAnswer();
  static HttpAnswer neverAnswer();
  /// Bytes sent instead of a well-formed answer, e.g. a garbage status line.
  static HttpAnswer rawBytes(std::string bytes);
  /// A 200 whose headers take about `totalBytes`, in lines of `lineBytes`.
  static HttpAnswer hugeHeaders(std::size_t totalBytes, std::size_t lineBytes = 100);
  static HttpAnswer endlessBody();
  /// `bytes` (by default a whole 200 answer) sent one byte per second.
  static HttpAnswer trickle(std::string bytes = {});
};

/// One request as the server saw it.
struct RecordedRequest {
  std::string method, target, version;            // from the request line
  std::string userAgent;                          // the User-Agent value, "" if none
  HttpAnswer::Headers headers;                    // in order, as sent
  std::chrono::steady_clock::time_point arrived;  // when the head was all in
  std::size_t bodyBytesSent = 0;                  // body bytes the server got out to the client
  bool clientLeft = false;                        // the client closed before the server was done
  bool finished = false;                          // the server is done with this connection

  /// The first value of header `name` (any case), or "" when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
};

/// Listens on 127.0.0.1 on a free port from construction (throws
/// std::runtime_error when it cannot) until stop() or destruction. Each
/// connection is served by its own thread and carries one request; a path
/// with no answer set gets a 404. Thread-safe.
class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  /// Sets the answer for requests whose target is exactly `path`.
  void on(std::string path, HttpAnswer answer);

  std::uint16_t port() const { return m_port; }
  /// "http://127.0.0.1:PORT", no trailing slash.
  std::string address() const;
  /// address() + path; `path` starts with '/'.
  std::string url(std::string_view path) const;

  /// A copy of the requests so far, in arrival order.
  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount() const;
  /// Waits until no connection is being served; false on time-out.
  bool waitUntilIdle(std::chrono::milliseconds timeout) const;

  /// Stops listening, drops every connection (held or trickling ones too)
  /// and joins all threads. The recorded requests stay. Idempotent.
  void stop();

 private:
  void acceptLoop();
  void serve(Socket fd);
  std::size_t record(RecordedRequest request);

  Socket m_listenFd = kNoSocket;
  Socket m_wakeRead = kNoSocket, m_wakeWrite = kNoSocket;  // readable once stop() begins
  std::uint16_t m_port = 0;
  std::thread m_acceptThread;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::map<std::string, HttpAnswer, std::less<>> m_answers;
  std::vector<RecordedRequest> m_requests;
  std::vector<std::thread> m_connections;
  std::size_t m_active = 0;
  bool m_stopped = false;
};

/// A port on 127.0.0.1 that is bound but not listening, so every connection
/// to it is refused at once, and no one else can take it while this lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  /// "http://127.0.0.1:PORT".
  std::string address() const;

 private:
  Socket m_fd = kNoSocket;
  std::uint16_t m_port = 0;
};

}  // namespace mirtal::test
