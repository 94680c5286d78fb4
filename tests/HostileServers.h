#pragma once
// The misbehaving servers every network test of the program runs against,
// one table for the probe's tests and the update check's.

#include <string>
#include <vector>

#include "tests/LocalHttpServer.h"

namespace mirtal::test {

struct HostileServer {
  const char* name;
  HttpAnswer answer;
  bool counts;  // whether a probe counts its answer as a 200
  bool stalls;  // whether it holds a probe until the request time-out
};

/// The table's rows, each answering a request for `path`; the redirect loop
/// sends `path` back to itself.
std::vector<HostileServer> hostileServers(const std::string& path);

}  // namespace mirtal::test
