/*
 * Lists servers that break or strain HTTP, each with what a probe should make of it, so that
 * network tests can loop over the same cases.
 */
#include "tests/HostileServers.h"

namespace mirtal::test {

std::vector<HostileServer> hostileServers(const std::string& path) {
  // The noise states its length, 16, since a string made from the bare literal would end at the
  // leading zero byte. The megabyte row passes its total as the line length too, so one header
  // fills it.
  return {
      {"garbage status line", HttpAnswer::rawBytes("HTTP/1.1 2OO OK\r\nContent-Length: 0\r\n\r\n"), false, false},
      {"binary noise", HttpAnswer::rawBytes(std::string("\0\x01\xFF\xFE garbage\r\n\r\n", 16)), false, false},
      {"huge headers", HttpAnswer::hugeHeaders(90 * 1024), true, false},
      {"one header line of a megabyte", HttpAnswer::hugeHeaders(1 << 20, 1 << 20), false, false},
      {"endless body", HttpAnswer::endlessBody(), true, false},
      {"200 with a 50 MB body", HttpAnswer::canned(200, std::string(50 << 20, 'x')), true, false},
      {"a byte a second", HttpAnswer::trickle(), false, true},
      {"redirect loop", HttpAnswer::redirectTo(path), false, false},
      {"never answers", HttpAnswer::neverAnswer(), false, true},
  };
}

}  // namespace mirtal::test
