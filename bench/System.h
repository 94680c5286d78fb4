#pragma once
// What the benchmark asks of the system, one System_*.cpp a system: a copy
// of this program as a child process, the memory of this process, the
// machine's description, and the default locale of the word comparison.

#include <string>
#include <vector>

namespace mirtal::bench {

/// Starts a copy of this program with `args`, waits for the first line it
/// prints and for its end; gives the line's words and, in `seconds`, the
/// time from the start to the line. Throws std::runtime_error when the
/// child cannot start or says nothing.
std::vector<std::string> runChild(const std::vector<std::string>& args, double* seconds);

/// Memory of this process in kB: what it holds now, and the most it has held
/// since the last startPeak() (on Windows, since it started: the system
/// keeps no peak that can be reset).
struct MemoryKb {
  long resident = -1;
  long peak = -1;
};
void startPeak();
MemoryKb memoryKb();

/// The machine and how busy it is, in a line: the figures mean little
/// without it.
std::string machineDescription();

/// Makes `locale` the default of the word comparison in this process, as the
/// user's locale is the window's.
void setDefaultLocale(const char* locale);

}  // namespace mirtal::bench
