#pragma once
// The few things the test helpers do differently on each system; one
// Platform_*.cpp a system defines them.

#include <filesystem>
#include <optional>
#include <string>

namespace mirtal::test::platform {

/// A folder on a file system in memory that this process may write in, or
/// an empty path when there is none.
std::filesystem::path memoryFolder();

/// The value of an environment variable, nullopt when it is not set.
std::optional<std::string> environmentValue(const char* name);

/// Sets an environment variable, or removes it for nullopt.
void setEnvironmentValue(const char* name, const std::optional<std::string>& value);

}  // namespace mirtal::test::platform
