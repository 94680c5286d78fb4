#pragma once
// The few things the test helpers do differently on each system; one
// Platform_*.cpp a system defines them, Platform.cpp what is the same on all.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mirtal::test::platform {

/// A folder on a file system in memory that this process may write in, or
/// an empty path when there is none.
std::filesystem::path memoryFolder();

/// The memory the system could give this process now, in MB, or 0 when it
/// cannot say.
std::size_t availableMemoryMb();

/// The system's error code for a file in a folder that does not exist.
int missingFolderError();

/// The value of an environment variable, nullopt when it is not set.
std::optional<std::string> environmentValue(const char* name);

/// Sets an environment variable, or removes it for nullopt.
void setEnvironmentValue(const char* name, const std::optional<std::string>& value);

/// Runs this very program once more with one argument and waits for it:
/// its exit code, or -1 when it was ended by a signal. Throws
/// std::runtime_error when it cannot be started.
int runThisProgram(const std::string& argument);

/// The bytes "Сохранить текст" writes for a text given in UTF-8: UTF-8 on
/// Linux, where other programs read that; Windows-1251 on Windows.
std::string savedTextBytes(std::string_view utf8);

}  // namespace mirtal::test::platform
