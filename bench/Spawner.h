#pragma once
// Runs this very program again as a child process, for what must be measured
// in a process of its own: a start, the memory of a load.

#include <string>
#include <vector>

namespace mirtal::bench {

/// Starts a copy of this program with `args`, waits for the first line it
/// prints and for its end; gives the line's words and, in `seconds`, the
/// time from the start to the line. Throws std::runtime_error when the
/// child cannot start or says nothing.
std::vector<std::string> runChild(const std::vector<std::string>& args, double* seconds);

}  // namespace mirtal::bench
