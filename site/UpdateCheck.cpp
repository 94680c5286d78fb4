#include "site/UpdateCheck.h"

#include <thread>

namespace mirtal {
namespace {

bool answers200(const std::function<bool(const std::string&)>& probe, const std::string& address) {
  try {
    return probe && probe(address);
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string VersionFileAddress(const std::string& siteAddress, const std::string& appVersion) {
  return siteAddress + "/new/soft/kelvra/" + appVersion + ".txt";
}

void SleepThisThread(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

UpdateCheckResult RunUpdateCheck(const std::string& siteAddress, const std::string& appVersion,
                                 const std::function<bool(const std::string&)>& probe,
                                 const std::function<void(std::chrono::milliseconds)>& pause) {
  UpdateCheckResult result;
  // A site that is down (or no network) says nothing about new versions.
  if (!answers200(probe, siteAddress)) return result;
  try {
    if (pause) pause(kUpdateCheckPause);
  } catch (...) {
    // The pause only spaces the requests out; the check still stands.
  }
  try {
    const std::string markerAddress = VersionFileAddress(siteAddress, appVersion);
    result.done = true;
    // The site removes a version's marker once a newer version is out.
    result.showNotice = !answers200(probe, markerAddress);
  } catch (...) {
    result = {};  // no memory for the address: no check this time
  }
  return result;
}

}  // namespace mirtal
