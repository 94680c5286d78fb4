/*
 * Builds a fresh settings value on every call, with the browser list chosen at compile time for
 * Windows or for other platforms, so a caller may change its copy freely.
 */
#include "site/SiteSettings.h"

SiteSettings DefaultSiteSettings() {
  SiteSettings s;
  // Reserved .example names never resolve; the maker puts the real ones here.
  s.siteAddress = "http://mirtal.example";
  s.bannerTargetAddress = "https://ads.mirtal.example/click";
#ifdef _WIN32
  // Order is preference: the "(x86)" folders come before the plain ones, and Internet Explorer is
  // the last resort.
  s.bannerBrowserPaths = {
      "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe",
      "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe",
      "C:\\Program files (x86)\\Opera\\opera.exe",
      "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
      "C:\\Program Files\\Mozilla Firefox\\firefox.exe",
      "C:\\Program Files\\Opera\\launcher.exe",
      "C:\\Program Files\\Internet Explorer\\iexplore.exe",
  };
#else
  s.bannerBrowserPaths = {
      "/usr/bin/google-chrome", "/usr/bin/firefox",        "/usr/bin/opera",         "/usr/bin/chromium",
      "/usr/bin/firefox-esr",   "/usr/bin/microsoft-edge", "/usr/bin/x-www-browser",
  };
#endif
  return s;
}
