// The update check: the order of its steps, and the whole check against a
// real HTTP server on 127.0.0.1.

#include "site/UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/LocalHttpServer.h"
#include "tests/ScopedEnv.h"

namespace mirtal {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswer;
using test::LocalHttpServer;
using Clock = std::chrono::steady_clock;

TEST(VersionFileAddressTest, PutsTheVersionIntoTheMarkerPath) {
  struct Case {
    const char* site;
    const char* version;
    const char* expected;
  };
  const Case cases[] = {
      {"http://mirtal.example", "1.3", "http://mirtal.example/new/soft/kelvra/1.3.txt"},
      {"http://mirtal.example", "1.2.0.0", "http://mirtal.example/new/soft/kelvra/1.2.0.0.txt"},
      {"https://127.0.0.1:8080", "2", "https://127.0.0.1:8080/new/soft/kelvra/2.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " " + c.version);
    EXPECT_EQ(VersionFileAddress(c.site, c.version), c.expected);
  }
}

// A probe that answers from a table and notes each address it was asked.
struct FakeNetwork {
  bool site = false;
  bool marker = false;
  // Kept in the order asked, so one comparison pins both the number of probes and their sequence.
  std::vector<std::string> calls;

  bool probe(const std::string& address) {
    calls.push_back(address);
    return address == "http://s" ? site : marker;
  }
};

TEST(RunUpdateCheckTest, StepsInOrder) {
  const std::string site = "http://s";
  const std::string marker = "http://s/new/soft/kelvra/1.3.txt";
  struct Case {
    const char* name;
    bool site, marker;
    std::vector<std::string> calls;
    bool done, showNotice;
  };
  // With the site down the marker would still answer true, so a check that asked it anyway would
  // show up in `calls`. The notice belongs to a missing marker: a marker that answers means no
  // notice.
  const Case cases[] = {
      {"site down", false, true, {site}, false, false},
      {"marker there", true, true, {site, marker}, true, false},
      {"marker gone", true, false, {site, marker}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNetwork net{c.site, c.marker, {}};
    // The lambda holds `net` by reference, so the addresses noted during the check can be read
    // from it afterwards.
    const UpdateCheckResult r = RunUpdateCheck("http://s", "1.3", [&](const std::string& a) { return net.probe(a); });
    EXPECT_EQ(net.calls, c.calls);
    EXPECT_EQ(r.done, c.done);
    EXPECT_EQ(r.showNotice, c.showNotice);
  }
}

class UpdateCheckServerTest : public ::testing::Test {
 protected:
  // Lasts as long as the fixture, so it covers each request of a test. The probe follows the
  // environment's proxy, which could otherwise stand in front of the local server.
  test::ScopedNoProxy m_noProxy;
};

TEST_F(UpdateCheckServerTest, UnreachableSiteIsNotChecked) {
  test::RefusingPort port;
  // Counted in the lambda, since a refused connection leaves no request to look up. One probe
  // means the check gave up at the site and did not go on to the marker.
  int probes = 0;
  const UpdateCheckResult r = RunUpdateCheck(port.address(), "1.3", [&](const std::string& a) {
    ++probes;
    return UrlAnswers200(a);
  });
  EXPECT_FALSE(r.done);
  EXPECT_FALSE(r.showNotice);
  EXPECT_EQ(probes, 1);
}

TEST_F(UpdateCheckServerTest, OutcomeFollowsTheSiteAndTheMarker) {
  const char* markerPath = "/new/soft/kelvra/1.3.txt";
  struct Case {
    const char* name;
    HttpAnswer site;
    std::optional<HttpAnswer> marker;  // none: the server's 404
    bool done, showNotice;
    std::size_t requests;
  };
  // In the two rows where the site fails, the marker would answer 200, so asking for it would
  // raise the count from 1 to 2. In the last row a dropped marker connection has the same outcome
  // as the 404 above it: done, with the notice.
  const Case cases[] = {
      {"site 503", HttpAnswer::canned(503), HttpAnswer::canned(200), false, false, 1},
      {"site drops the connection", HttpAnswer::closeWithoutAnswer(), HttpAnswer::canned(200), false, false, 1},
      {"marker there", HttpAnswer::canned(200, "site\n"), HttpAnswer::canned(200, "1.3\n"), true, false, 2},
      {"marker missing", HttpAnswer::canned(200, "site\n"), std::nullopt, true, true, 2},
      {"marker connection fails", HttpAnswer::canned(200, "site\n"), HttpAnswer::closeWithoutAnswer(), true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each row, so that no answer or logged request carries over from the row
    // before.
    LocalHttpServer server;
    server.on("/", c.site);
    if (c.marker) server.on(markerPath, *c.marker);

    // Nothing but the defaults: the real probe and the real pause.
    const UpdateCheckResult r = RunUpdateCheck(server.address(), "1.3");
    EXPECT_EQ(r.done, c.done);
    EXPECT_EQ(r.showNotice, c.showNotice);

    const auto requests = server.requests();
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(requests.size(), c.requests);
    EXPECT_EQ(requests[0].target, "/");
    if (c.requests > 1) {
      EXPECT_EQ(requests[1].target, markerPath);
    }
    for (const auto& req : requests) EXPECT_EQ(req.method, "GET");
  }
}

TEST_F(UpdateCheckServerTest, MarkerRequestComesAPauseAfterTheSiteAnswered) {
  LocalHttpServer server;
  server.on("/", HttpAnswer::canned(200, "site\n"));
  server.on("/new/soft/kelvra/1.3.txt", HttpAnswer::canned(200, "1.3\n"));

  std::vector<Clock::time_point> returned;
  const UpdateCheckResult r = RunUpdateCheck(server.address(), "1.3", [&](const std::string& a) {
    const bool answer = UrlAnswers200(a);
    // Taken after the probe has returned. Taken before, the time spent on the site's own request
    // would count towards the pause and could hide one that is too short.
    returned.push_back(Clock::now());
    return answer;
  });
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.showNotice);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_EQ(returned.size(), 2u);
  // Runs from the end of the first probe to the arrival of the second request. Only the lower
  // bound is checked, so a slow machine lengthens the gap without failing the test.
  EXPECT_GE(requests[1].arrived - returned[0], kUpdateCheckPause);
}

}  // namespace
}  // namespace mirtal
