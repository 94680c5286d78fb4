#pragma once
// The built-in settings of the site services: where other programs keep a
// settings file, Mirtal keeps these values.

#include <string>
#include <vector>

struct SiteSettings {
  std::string siteAddress;                      // the maker's site root, no path
  std::string bannerTargetAddress;              // the advertiser's address
  std::vector<std::string> bannerBrowserPaths;  // tried in order by the banner
};

/// The values this build ships with.
SiteSettings DefaultSiteSettings();
