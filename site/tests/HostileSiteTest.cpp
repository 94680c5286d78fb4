// The whole update check, as the window runs it, against a site that
// misbehaves, first as the site itself and then as the version marker: it
// comes back within its time-outs, reads no body and decides as for any
// other answer.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "site/HttpProbe.h"
#include "site/UpdateCheck.h"
#include "tests/HostileServers.h"
#include "tests/LocalHttpServer.h"
#include "tests/ScopedEnv.h"

namespace mirtal {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswer;
using test::LocalHttpServer;
using Clock = std::chrono::steady_clock;

const char* const kMarker = "/new/soft/kelvra/1.3.txt";

struct CheckRun {
  UpdateCheckResult result;
  Clock::duration took;
  std::vector<test::RecordedRequest> requests;
};

// One check against a server of its own, with the hostile answer at `path`
// and a plain 200 at the site root otherwise.
CheckRun checkAgainst(const HttpAnswer& hostile, const std::string& path) {
  LocalHttpServer server;
  server.on("/", HttpAnswer::canned(200, "site\n"));
  server.on(path, hostile);
  CheckRun run;
  const auto start = Clock::now();
  run.result = RunUpdateCheck(server.address(), "1.3");
  run.took = Clock::now() - start;
  server.waitUntilIdle(5s);
  server.stop();
  run.requests = server.requests();
  return run;
}

class HostileSite : public ::testing::Test {
 protected:
  test::ScopedNoProxy m_noProxy;
};

TEST_F(HostileSite, TheCheckEndsInTimeReadsNoBodyAndDecidesByTheStatus) {
  // Served at the site root and at the marker, a redirect loop looping on
  // either; otherwise the same rows.
  const auto servers = test::hostileServers("/");
  const auto markers = test::hostileServers(kMarker);
  // All rows side by side, so that the slow ones share their time-outs.
  std::vector<std::future<CheckRun>> atSite, atMarker;
  for (std::size_t i = 0; i < servers.size(); ++i) {
    atSite.push_back(std::async(std::launch::async, checkAgainst, servers[i].answer, "/"));
    atMarker.push_back(std::async(std::launch::async, checkAgainst, markers[i].answer, kMarker));
  }
  // The longest the window may wait for a check: the pause and two probes of
  // a few seconds each, the hostile one cut off by its time-out.
  const auto bound = kUpdateCheckPause + 2 * 3500ms;
  for (std::size_t i = 0; i < servers.size(); ++i) {
    SCOPED_TRACE(servers[i].name);
    for (bool marker : {false, true}) {
      SCOPED_TRACE(marker ? "as the marker" : "as the site");
      auto& future = marker ? atMarker[i] : atSite[i];
      ASSERT_EQ(future.wait_for(bound + 10s), std::future_status::ready);
      const CheckRun run = future.get();
      EXPECT_LT(run.took, bound);
      if (marker) {
        // The site answered, so the check is done; a marker that does not
        // answer 200 means an update is out.
        EXPECT_TRUE(run.result.done);
        EXPECT_EQ(run.result.showNotice, !servers[i].counts);
      } else {
        EXPECT_EQ(run.result.done, servers[i].counts);
        EXPECT_EQ(run.result.showNotice, servers[i].counts);  // the marker is missing then
      }
      // At most one probe for the site, the redirects it follows, and one more.
      EXPECT_LE(run.requests.size(), static_cast<std::size_t>(kProbeMaxRedirects) + 2);
      for (const auto& request : run.requests) {
        EXPECT_EQ(request.method, "GET");
        // What the socket buffers take in before the client hangs up, far
        // below a body that is read.
        EXPECT_LT(request.bodyBytesSent, 4u << 20) << request.target;
      }
    }
  }
}

}  // namespace
}  // namespace mirtal
