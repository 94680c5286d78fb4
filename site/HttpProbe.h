#pragma once
// A yes/no look at an HTTP address: does its server answer "200" right now?
// The site services use it to see whether the site is up and whether a file
// exists there; they never need the body.

#include <chrono>
#include <string>

namespace mirtal {

/// Longest wait for the server to accept the connection.
inline constexpr std::chrono::milliseconds kProbeConnectTimeout{2000};

/// Longest time the whole probe may take, redirects included. The window
/// waits for it, and a failed check costs nothing (it is made again at the
/// next click), so a dead or stalling site freezes it briefly, once a click.
inline constexpr std::chrono::milliseconds kProbeRequestTimeout{2500};

/// Redirects followed at most; a loop of redirects ends there with false.
inline constexpr long kProbeMaxRedirects = 10;

/// The User-Agent the probe sends.
inline constexpr const char* kProbeUserAgent = "InetURL:/1.0";

/// Sends one plain GET to `address` (http or https), following redirects,
/// asking caches to pass it to the origin server, and gives true when the
/// final answer's status code is exactly the text "200". The body is never
/// read: the transfer stops once the final answer's headers are in.
/// Gives false for any other code, a malformed status line, a refused or
/// dropped connection, too many redirects, an answer whose headers are not
/// complete within kProbeRequestTimeout, or a bad address. Uses the proxy
/// that the environment names, as libcurl does by default. Blocks the
/// calling thread; safe to call from several threads at once. Never throws
/// and never prints.
bool UrlAnswers200(const std::string& address);

}  // namespace mirtal
