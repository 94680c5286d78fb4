#include "tests/Platform.h"

#include <cstdlib>

namespace mirtal::test::platform {

// Reading is the same everywhere; setting is not (Platform_*.cpp).
std::optional<std::string> environmentValue(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

}  // namespace mirtal::test::platform
