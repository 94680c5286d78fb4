#pragma once
// Sets an environment variable (or removes it, for nullopt) for one scope.

#include <optional>
#include <string>

namespace mirtal::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

/// The probe uses the environment's proxy; a developer's proxy must not
/// stand between a test and its local server.
struct ScopedNoProxy {
  ScopedEnv lower{"no_proxy", "127.0.0.1,localhost"};
  ScopedEnv upper{"NO_PROXY", "127.0.0.1,localhost"};
};

}  // namespace mirtal::test
