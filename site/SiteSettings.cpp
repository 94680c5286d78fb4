#include "site/SiteSettings.h"

SiteSettings DefaultSiteSettings() {
  SiteSettings s;
  // Reserved .example names never resolve; the maker puts the real ones here.
  s.siteAddress = "http://mirtal.example";
  s.bannerTargetAddress = "https://ads.mirtal.example/click";
  return s;
}
