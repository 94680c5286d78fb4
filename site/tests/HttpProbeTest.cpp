// UrlAnswers200 against a real HTTP server on 127.0.0.1, well-behaved and not.

#include "site/HttpProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/HostileServers.h"
#include "tests/LocalHttpServer.h"
#include "tests/ScopedEnv.h"

namespace mirtal {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswer;
using test::LocalHttpServer;
using test::ScopedEnv;
using test::ScopedNoProxy;
using Clock = std::chrono::steady_clock;

// The window waits for a probe at every click until the site has answered,
// so a dead or stalling site may hold it this long at most.
constexpr auto kLongestProbe = 3500ms;

// The probe uses the environment's proxy; a developer's proxy must not
// stand between these tests and their local server.
class LocalProbeTest : public ::testing::Test {
 protected:
  ScopedNoProxy m_noProxy;
};

std::chrono::milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

struct ProbeRun {
  bool answer = false;
  std::chrono::milliseconds took{0};
};

ProbeRun timedProbe(const std::string& address) {
  const auto start = Clock::now();
  ProbeRun run;
  run.answer = UrlAnswers200(address);
  run.took = since(start);
  return run;
}

TEST_F(LocalProbeTest, AnswersByTheFinalStatusCode) {
  LocalHttpServer server;
  server.on("/ok", HttpAnswer::canned(200, "hello\n"));
  server.on("/ok-empty", HttpAnswer::canned(200));
  server.on("/created", HttpAnswer::canned(201, "made\n"));
  server.on("/missing", HttpAnswer::canned(404, "no\n"));
  server.on("/down", HttpAnswer::canned(503, "later\n"));
  server.on("/error", HttpAnswer::canned(500));
  server.on("/not-modified", HttpAnswer::canned(304));
  server.on("/to-ok", HttpAnswer::redirectTo("/ok"));
  server.on("/to-ok-301", HttpAnswer::redirectTo("/ok", 301));
  server.on("/to-ok-307", HttpAnswer::redirectTo("/ok", 307));
  server.on("/twice", HttpAnswer::redirectTo("/to-ok"));
  server.on("/to-ok-absolute", HttpAnswer::redirectTo(server.url("/ok")));
  server.on("/to-missing", HttpAnswer::redirectTo("/missing"));
  server.on("/redirect-without-location", HttpAnswer::canned(302, "nowhere\n"));
  server.on("/to-file", HttpAnswer::redirectTo("file:///etc/hostname"));
  server.on("/closed", HttpAnswer::closeWithoutAnswer());

  struct Case {
    const char* path;
    bool expected;
  };
  const Case cases[] = {
      {"/ok", true},
      {"/ok-empty", true},
      {"/created", false},
      {"/missing", false},
      {"/down", false},
      {"/error", false},
      {"/not-modified", false},
      {"/to-ok", true},
      {"/to-ok-301", true},
      {"/to-ok-307", true},
      {"/twice", true},
      {"/to-ok-absolute", true},
      {"/to-missing", false},
      {"/redirect-without-location", false},
      {"/to-file", false},
      {"/closed", false},
      {"/no-answer-set", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ProbeRun run = timedProbe(server.url(c.path));
    EXPECT_EQ(run.answer, c.expected);
    EXPECT_LT(run.took, kProbeRequestTimeout);
  }
}

TEST_F(LocalProbeTest, StatusLineIsComparedAsText) {
  LocalHttpServer server;
  struct Case {
    const char* name;
    std::string bytes;
    bool expected;
  };
  const Case cases[] = {
      {"well formed", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
      {"no reason phrase", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", true},
      {"HTTP/1.0, body to the close", "HTTP/1.0 200 OK\r\n\r\nbody", true},
      {"leading zero", "HTTP/1.1 0200 OK\r\nContent-Length: 0\r\n\r\n", false},
      {"letter in the code", "HTTP/1.1 20O OK\r\nContent-Length: 0\r\n\r\n", false},
      {"code glued to the phrase", "HTTP/1.1 200OK\r\nContent-Length: 0\r\n\r\n", false},
      {"wrong protocol", "HTTX/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false},
      {"not HTTP at all", "garbage\r\n\r\n", false},
      {"binary noise", std::string("\x01\x02\xff\xfe\r\n\r\n", 8), false},
      {"headers cut off", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", false},
      {"status line cut off", "HTTP/1.1 20", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/raw" + std::to_string(n++);
    server.on(path, HttpAnswer::rawBytes(c.bytes));
    const ProbeRun run = timedProbe(server.url(path));
    EXPECT_EQ(run.answer, c.expected);
    EXPECT_LT(run.took, kProbeRequestTimeout);
  }
}

TEST_F(LocalProbeTest, SendsOnePlainGetAskingForTheOriginServer) {
  LocalHttpServer server;
  server.on("/start", HttpAnswer::redirectTo("/ok"));
  server.on("/ok", HttpAnswer::canned(200, "hello\n"));

  ASSERT_TRUE(UrlAnswers200(server.url("/start")));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/start");
  EXPECT_EQ(requests[1].target, "/ok");
  // The redirected request is made the same way as the first.
  for (const auto& r : requests) {
    SCOPED_TRACE(r.target);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.userAgent, "InetURL:/1.0");
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    EXPECT_EQ(r.header("Pragma"), "no-cache");
    EXPECT_FALSE(r.hasHeader("Content-Length"));
    EXPECT_FALSE(r.hasHeader("Transfer-Encoding"));
    EXPECT_FALSE(r.hasHeader("Range"));
  }
}

TEST_F(LocalProbeTest, RedirectLoopEndsAfterTheRedirectLimit) {
  LocalHttpServer server;
  server.on("/a", HttpAnswer::redirectTo("/b"));
  server.on("/b", HttpAnswer::redirectTo("/a"));
  server.on("/self", HttpAnswer::redirectTo("/self"));

  for (const char* path : {"/a", "/self"}) {
    SCOPED_TRACE(path);
    const std::size_t before = server.requestCount();
    const ProbeRun run = timedProbe(server.url(path));
    EXPECT_FALSE(run.answer);
    EXPECT_LT(run.took, kProbeRequestTimeout);
    // The first request and every redirect followed, and not one more.
    EXPECT_EQ(server.requestCount() - before, static_cast<std::size_t>(kProbeMaxRedirects) + 1);
  }
}

TEST_F(LocalProbeTest, RefusedConnectionGivesFalse) {
  test::RefusingPort port;
  const ProbeRun run = timedProbe(port.address() + "/");
  EXPECT_FALSE(run.answer);
  EXPECT_LT(run.took, kProbeConnectTimeout);
}

TEST_F(LocalProbeTest, AddressesItCannotUseGiveFalse) {
  LocalHttpServer server;
  server.on("/ok", HttpAnswer::canned(200));
  const std::string hostPort = server.address().substr(std::string("http://").size());
  const std::vector<std::string> addresses = {"", "not an address", "ftp://" + hostPort + "/ok", "file:///etc/hostname",
                                              "http://127.0.0.1:99999/ok"};
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(UrlAnswers200(address));
  }
  // None of them reached the server as a request for /ok.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(LocalProbeTest, EndlessBodyIsNotRead) {
  LocalHttpServer server;
  server.on("/endless", HttpAnswer::endlessBody());

  const ProbeRun run = timedProbe(server.url("/endless"));
  EXPECT_TRUE(run.answer);
  // Reading the body would go on until the request time-out.
  EXPECT_LT(run.took, kProbeRequestTimeout / 2);

  // The server stops sending by itself only because the client hung up.
  ASSERT_TRUE(server.waitUntilIdle(5s));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].clientLeft);
  // What the socket buffers take in (tens of KiB), far below what a client
  // that reads the body pulls through loopback within a second.
  EXPECT_LT(requests[0].bodyBytesSent, 1024u * 1024);
}

// Every hostile server of the shared table, each on a server of its own and
// all side by side, so that the stalling ones share one request time-out: a
// stalling one gives false within seconds, any other ends within the
// time-out, and each decides by the status it sent.
TEST_F(LocalProbeTest, HostileServersEndInTimeAndAnswerByTheirStatus) {
  const auto rows = test::hostileServers("/");
  std::vector<std::unique_ptr<LocalHttpServer>> servers;
  std::vector<std::future<ProbeRun>> runs;
  for (const test::HostileServer& row : rows) {
    servers.push_back(std::make_unique<LocalHttpServer>());
    servers.back()->on("/", row.answer);
    runs.push_back(std::async(std::launch::async, timedProbe, servers.back()->url("/")));
  }

  const auto deadline = Clock::now() + kLongestProbe + 5s;
  bool allEnded = true;
  for (auto& run : runs) allEnded = run.wait_until(deadline) == std::future_status::ready && allEnded;
  // Dropping the connections frees a probe that ignored its time-out, so
  // the test ends either way.
  if (!allEnded)
    for (auto& server : servers) server->stop();
  EXPECT_TRUE(allEnded);

  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const ProbeRun run = runs[i].get();
    EXPECT_EQ(run.answer, rows[i].counts);
    EXPECT_LT(run.took, rows[i].stalls ? kLongestProbe : kProbeRequestTimeout);
    // One request, and for the redirect loop every redirect it follows.
    EXPECT_GE(servers[i]->requestCount(), 1u);
  }
}

TEST(HttpProbeProxyTest, GoesThroughTheProxyTheEnvironmentNames) {
  LocalHttpServer proxy;
  // A proxy is asked with the whole address as the request target.
  proxy.on("http://mirtal.example/", HttpAnswer::canned(200, "via proxy\n"));
  ScopedEnv httpProxy("http_proxy", proxy.address());
  ScopedEnv noProxy("no_proxy", std::nullopt);
  ScopedEnv noProxyUpper("NO_PROXY", std::nullopt);

  EXPECT_TRUE(UrlAnswers200("http://mirtal.example/"));
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "http://mirtal.example/");
  EXPECT_EQ(requests[0].userAgent, "InetURL:/1.0");
}

}  // namespace
}  // namespace mirtal
