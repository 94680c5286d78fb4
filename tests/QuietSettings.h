#pragma once
// Site settings for a window that must reach nothing outside the machine.

#include "site/SiteSettings.h"

namespace mirtal::test {

/// The program's settings with the site on a loopback port where nothing
/// listens (a check ends at once) and no browser for the banner.
SiteSettings quietSiteSettings();

}  // namespace mirtal::test
