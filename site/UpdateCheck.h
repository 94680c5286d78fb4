#pragma once
// The start-up update check: if the site is up but has no marker file for
// this version, a newer version is out and the user is told so.

#include <chrono>
#include <functional>
#include <string>

#include "site/HttpProbe.h"

namespace mirtal {

/// Wait between the site probe and the marker probe, so the two requests
/// never come as one burst.
inline constexpr std::chrono::milliseconds kUpdateCheckPause{1000};

/// The address of the marker file the site keeps for a version that is
/// still current: siteAddress + "/new/soft/kelvra/" + appVersion + ".txt".
/// `siteAddress` is the site root without a trailing slash.
std::string VersionFileAddress(const std::string& siteAddress, const std::string& appVersion);

struct UpdateCheckResult {
  bool done = false;        // the site answered, so the check could be made
  bool showNotice = false;  // the marker is missing: a newer version is out
};

/// Probes `siteAddress`; if it does not answer 200 the check is not done and
/// nothing is shown. Otherwise sleeps kUpdateCheckPause, then probes
/// VersionFileAddress(siteAddress, appVersion): any answer but 200 (a failed
/// connection too) asks for the notice. Runs on the caller's thread and
/// blocks it for the pause and both probes. Throws only what `probe`
/// throws; UrlAnswers200 never does.
UpdateCheckResult RunUpdateCheck(const std::string& siteAddress, const std::string& appVersion,
                                 const std::function<bool(const std::string&)>& probe = UrlAnswers200);

}  // namespace mirtal
