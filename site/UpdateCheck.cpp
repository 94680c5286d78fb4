#include "site/UpdateCheck.h"

#include <thread>

namespace mirtal {

std::string VersionFileAddress(const std::string& siteAddress, const std::string& appVersion) {
  return siteAddress + "/new/soft/kelvra/" + appVersion + ".txt";
}

UpdateCheckResult RunUpdateCheck(const std::string& siteAddress, const std::string& appVersion,
                                 const std::function<bool(const std::string&)>& probe) {
  // A site that is down (or no network) says nothing about new versions.
  if (!probe(siteAddress)) return {};
  std::this_thread::sleep_for(kUpdateCheckPause);
  // The site removes a version's marker once a newer version is out.
  return {.done = true, .showNotice = !probe(VersionFileAddress(siteAddress, appVersion))};
}

}  // namespace mirtal
