/*
 * Runs a scripted HTTP server on threads of its own. The accept thread hands each connection to a
 * new thread in serve(), which reads one request head, looks up a copy of the answer for its
 * target, records the request, plays the answer and finally notes how it went. One mutex guards
 * the answers, the records and the count of active connections; it is not held while a socket is
 * waited on. stop() makes the wake socket readable, which ends the waits in all these threads so
 * that they can be joined.
 */
#include "tests/LocalHttpServer.h"

#include <stdexcept>

#include "tests/LoopbackSocket.h"

namespace mirtal::test {
namespace {

// A request head bigger than this is not from any client under test.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

// Small, so an endless body fills the pipe soon and bodyBytesSent tells a
// client that reads the body from one that does not.
constexpr int kEndlessSendBuffer = 8 * 1024;

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string reasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::string cannedBytes(const HttpAnswer& answer) {
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) + ' ' +
                    (answer.reason.empty() ? reasonFor(answer.status) : answer.reason) + "\r\n";
  // A Content-Length among the answer's own headers wins, which lets a test announce a length that
  // differs from the body. Otherwise the body is measured: "not here\n" gives 9.
  bool hasLength = false;
  for (const auto& [name, value] : answer.headers) {
    out += name + ": " + value + "\r\n";
    hasLength = hasLength || equalNoCase(name, "Content-Length");
  }
  if (!hasLength) out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  // One request per connection keeps the server simple and every client
  // honest about reconnecting.
  out += "Connection: close\r\n\r\n";
  return out;
}

// Outcome of sending: all out, the client gone, or the server stopping.
enum class Sent { All, ClientLeft, Stop };

Sent sendAll(Socket fd, Socket wakeFd, std::string_view bytes, std::size_t* counted = nullptr) {
  while (!bytes.empty()) {
    if (waitFor(fd, true, wakeFd, -1) == Wake::Stop) return Sent::Stop;
    const Moved m = sendSome(fd, bytes.data(), bytes.size());
    // Nothing could be sent now, so go back to waiting instead of treating it as an end. A partial
    // send likewise loops with the rest of the bytes.
    if (m.again) continue;
    if (m.ended) return Sent::ClientLeft;
    bytes.remove_prefix(m.bytes);
    if (counted) *counted += m.bytes;
  }
  return Sent::All;
}

// Reads and drops what the client sends while waiting up to `timeoutMs`
// (-1: no limit) for it to close.
enum class Watch { ClientLeft, Stop, Timeout };

Watch watchClient(Socket fd, Socket wakeFd, int timeoutMs) {
  char buffer[4096];
  for (;;) {
    // The time-out starts afresh after each piece of data the client sends, so it measures
    // silence, not the total time spent here.
    const Wake w = waitFor(fd, false, wakeFd, timeoutMs);
    if (w == Wake::Stop) return Watch::Stop;
    if (w == Wake::Timeout) return Watch::Timeout;
    if (receiveSome(fd, buffer, sizeof buffer).ended) return Watch::ClientLeft;
  }
}

bool parseHead(std::string_view head, RecordedRequest& request) {
  auto nextLine = [&head]() {
    const std::size_t end = head.find("\r\n");
    std::string_view line = head.substr(0, end);
    // The last line may lack its line end; it then takes all that is left. Once the head is used
    // up the next call gives an empty line, which ends the header loop below.
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
    return line;
  };
  std::string_view line = nextLine();
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives "GET", "/a" and "HTTP/1.1". With
  // fewer than two spaces the request keeps its empty fields.
  const std::size_t a = line.find(' ');
  const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
  if (b == std::string_view::npos) return false;
  request.method = line.substr(0, a);
  request.target = line.substr(a + 1, b - a - 1);
  request.version = line.substr(b + 1);
  while (!(line = nextLine()).empty()) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  request.userAgent = request.header("User-Agent");
  return true;
}

}  // namespace

HttpAnswer HttpAnswer::canned(int status, std::string body, Headers headers) {
  HttpAnswer a;
  a.status = status;
  a.body = std::move(body);
  a.headers = std::move(headers);
  return a;
}

HttpAnswer HttpAnswer::redirectTo(std::string location, int status) {
  // A body, as real servers send one, so a client that follows must skip it.
  return canned(status, "Moved to " + location + "\n", {{"Location", location}});
}

HttpAnswer HttpAnswer::closeWithoutAnswer() {
  HttpAnswer a;
  a.kind = Kind::CloseWithoutAnswer;
  return a;
}

HttpAnswer HttpAnswer::neverAnswer() {
  HttpAnswer a;
  a.kind = Kind::NeverAnswer;
  return a;
}

HttpAnswer HttpAnswer::rawBytes(std::string bytes) {
  HttpAnswer a;
  a.kind = Kind::Raw;
  a.raw = std::move(bytes);
  return a;
}

HttpAnswer HttpAnswer::hugeHeaders(std::size_t totalBytes, std::size_t lineBytes) {
  HttpAnswer a = canned(200, "ok\n");
  const std::string name = "X-Filler-";
  std::size_t made = 0;
  // With lines of 100 bytes, "X-Filler-0" takes 10 and the separators 4, leaving 86 for the value;
  // 90 * 1024 bytes then need 922 lines. The value has at least one character, so a very small
  // lineBytes gives longer lines than asked. The status line and the added headers are not
  // counted.
  for (std::size_t i = 0; made < totalBytes; ++i) {
    std::string n = name + std::to_string(i);
    const std::size_t fixed = n.size() + 4;  // ": " and CR LF
    std::string value(lineBytes > fixed ? lineBytes - fixed : 1, 'v');
    made += n.size() + value.size() + 4;
    a.headers.emplace_back(std::move(n), std::move(value));
  }
  return a;
}

HttpAnswer HttpAnswer::endlessBody() {
  HttpAnswer a;
  a.kind = Kind::EndlessBody;
  return a;
}

HttpAnswer HttpAnswer::trickle(std::string bytes) {
  HttpAnswer a;
  a.kind = Kind::Trickle;
  // Empty input selects the default, a whole answer of 60 bytes, which takes about a minute at the
  // default interval.
  a.raw = bytes.empty() ? std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nok\n")
                        : std::move(bytes);
  return a;
}

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (equalNoCase(n, name)) return v;
  return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
  for (const auto& h : headers)
    if (equalNoCase(h.first, name)) return true;
  return false;
}

LocalHttpServer::LocalHttpServer() {
  m_listenFd = boundLoopbackSocket(m_port);
  // The destructor does not run when a constructor throws, so the bound socket has to be closed
  // here.
  try {
    listenOn(m_listenFd);
    wakePair(m_wakeRead, m_wakeWrite);
  } catch (...) {
    closeSocket(m_listenFd);
    throw;
  }
  // Started last, because the loop uses the listening and the wake socket at once.
  m_acceptThread = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() { stop(); }

void LocalHttpServer::on(std::string path, HttpAnswer answer) {
  std::lock_guard lock(m_mutex);
  // A request already being answered keeps the copy it took; a new answer counts from the next
  // lookup.
  m_answers.insert_or_assign(std::move(path), std::move(answer));
}

std::string LocalHttpServer::address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::string LocalHttpServer::url(std::string_view path) const { return address() + std::string(path); }

std::vector<RecordedRequest> LocalHttpServer::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

std::size_t LocalHttpServer::requestCount() const {
  std::lock_guard lock(m_mutex);
  return m_requests.size();
}

bool LocalHttpServer::waitUntilIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  // Only accepted connections are counted. Before the first one is accepted this is true at once,
  // so it tells nothing about a client that is still connecting.
  return m_changed.wait_for(lock, timeout, [&] { return m_active == 0; });
}

void LocalHttpServer::stop() {
  {
    // The lock covers the flag only. Holding it through the joins would deadlock, as serve() needs
    // the same mutex to finish.
    std::lock_guard lock(m_mutex);
    if (m_stopped) return;
    m_stopped = true;
  }
  // Never read, so every poll that watches it wakes from now on.
  signalWake(m_wakeWrite);
  if (m_acceptThread.joinable()) m_acceptThread.join();
  // The accept thread is gone, so the list no longer grows.
  for (std::thread& t : m_connections)
    if (t.joinable()) t.join();
  // Closed only after the joins, since the threads wait on these sockets until they return.
  closeSocket(m_listenFd);
  closeSocket(m_wakeRead);
  closeSocket(m_wakeWrite);
}

void LocalHttpServer::acceptLoop() {
  for (;;) {
    if (waitFor(m_listenFd, false, m_wakeRead, -1) == Wake::Stop) return;
    const Socket fd = acceptConnection(m_listenFd);
    if (fd == kNoSocket) continue;  // the client gave up before we took it
    // The count goes up before the thread starts, so waitUntilIdle() cannot miss a connection
    // between the two steps. Finished threads stay in the list until stop() joins them.
    std::lock_guard lock(m_mutex);
    ++m_active;
    m_connections.emplace_back([this, fd] { serve(fd); });
  }
}

std::size_t LocalHttpServer::record(RecordedRequest request) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back(std::move(request));
  m_changed.notify_all();
  // An index, not a reference: the vector may move its elements as it grows, but it never drops or
  // reorders them.
  return m_requests.size() - 1;
}

void LocalHttpServer::serve(Socket fd) {
  // The largest value means that no request was recorded, as when the client leaves or the server
  // stops before the head is complete.
  std::size_t index = static_cast<std::size_t>(-1);
  std::size_t bodySent = 0;
  bool clientLeft = false;

  // The lambda lets each early return still reach the closing and the bookkeeping below it.
  [&] {
    // The head: up to the blank line. GET requests carry no body to read.
    std::string head;
    char buffer[4096];
    std::size_t end;
    while ((end = head.find("\r\n\r\n")) == std::string::npos) {
      // Checked before each read, so the head may pass the limit by up to one buffer before the
      // connection is dropped.
      if (head.size() > kMaxHeadBytes) return;
      if (waitFor(fd, false, m_wakeRead, -1) == Wake::Stop) return;
      const Moved m = receiveSome(fd, buffer, sizeof buffer);
      if (m.again) continue;
      if (m.ended) return;
      head.append(buffer, m.bytes);
    }
    RecordedRequest request;
    request.arrived = std::chrono::steady_clock::now();
    // The two extra characters keep the line end of the last header line. A request line that does
    // not parse is still recorded, and its empty target is looked up like any other.
    parseHead(std::string_view(head).substr(0, end + 2), request);
    HttpAnswer answer;
    {
      std::lock_guard lock(m_mutex);
      auto it = m_answers.find(request.target);
      // Copied, so that on() may replace the answer while this one is being sent without the lock.
      // The lookup has to come before record(), which moves the request away.
      answer = it != m_answers.end() ? it->second : HttpAnswer::canned(404, "not here\n");
    }
    // Recorded before the first byte of the answer goes out, so a client that has its answer finds
    // its request in requests().
    index = record(std::move(request));

    switch (answer.kind) {
      case HttpAnswer::Kind::Canned: {
        if (sendAll(fd, m_wakeRead, cannedBytes(answer)) != Sent::All) {
          clientLeft = true;
          return;
        }
        clientLeft = sendAll(fd, m_wakeRead, answer.body, &bodySent) == Sent::ClientLeft;
        return;
      }
      case HttpAnswer::Kind::CloseWithoutAnswer:
        return;
      case HttpAnswer::Kind::NeverAnswer:
        clientLeft = watchClient(fd, m_wakeRead, -1) == Watch::ClientLeft;
        return;
      case HttpAnswer::Kind::Raw:
        clientLeft = sendAll(fd, m_wakeRead, answer.raw) == Sent::ClientLeft;
        return;
      case HttpAnswer::Kind::EndlessBody: {
        // Has to come before the body, or a larger buffer could swallow many bytes and raise
        // bodyBytesSent though the client reads nothing.
        setSendBuffer(fd, kEndlessSendBuffer);
        const Sent s =
            sendAll(fd, m_wakeRead, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
        if (s != Sent::All) {
          clientLeft = s == Sent::ClientLeft;
          return;
        }
        const std::string chunk(4096, 'x');
        // Ends only when the client leaves or the server stops; bodySent grows with each piece
        // sent.
        for (;;) {
          const Sent c = sendAll(fd, m_wakeRead, chunk, &bodySent);
          if (c != Sent::All) {
            clientLeft = c == Sent::ClientLeft;
            return;
          }
        }
      }
      case HttpAnswer::Kind::Trickle: {
        const int interval = static_cast<int>(answer.trickleInterval.count());
        // The wait comes before each byte, the first included, so the client sees nothing at all
        // for one interval.
        for (char c : answer.raw) {
          // Wait out the interval, but notice a client that leaves.
          const Watch w = watchClient(fd, m_wakeRead, interval);
          if (w != Watch::Timeout) {
            clientLeft = w == Watch::ClientLeft;
            return;
          }
          const Sent sent = sendAll(fd, m_wakeRead, std::string_view(&c, 1));
          if (sent != Sent::All) {
            clientLeft = sent == Sent::ClientLeft;
            return;
          }
        }
        return;
      }
    }
  }();

  // Closing with the request read leaves a clean FIN, not a reset.
  closeSocket(fd);
  // The outcome and the lower count are written under one lock, so once waitUntilIdle() returns
  // true the records of the served connections are final.
  std::lock_guard lock(m_mutex);
  if (index != static_cast<std::size_t>(-1)) {
    m_requests[index].bodyBytesSent = bodySent;
    m_requests[index].clientLeft = clientLeft;
    m_requests[index].finished = true;
  }
  --m_active;
  m_changed.notify_all();
}

RefusingPort::RefusingPort() { m_fd = boundLoopbackSocket(m_port); }

RefusingPort::~RefusingPort() { closeSocket(m_fd); }

std::string RefusingPort::address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

}  // namespace mirtal::test
