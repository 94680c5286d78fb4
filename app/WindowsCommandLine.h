#pragma once
// A Windows command line, which a started program's C runtime splits back
// into its arguments. Built on Windows only.

#include <string>
#include <string_view>
#include <vector>

namespace mirtal {

/// The arguments quoted and joined by spaces, so that the started program
/// (and CommandLineToArgvW) splits them back out whole, whatever spaces,
/// quotes and backslashes they hold; an empty argument stays one. Never
/// fails.
std::wstring windowsCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace mirtal
