#include "tests/QuietSettings.h"

namespace mirtal::test {

SiteSettings quietSiteSettings() {
  SiteSettings s = DefaultSiteSettings();
  // Nothing listens on port 9 of the loopback.
  s.siteAddress = "http://127.0.0.1:9";
  s.bannerBrowserPaths.clear();
  return s;
}

}  // namespace mirtal::test
