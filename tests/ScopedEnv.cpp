/*
 * Overrides an environment variable and puts its former state back on destruction, removing it if
 * it was unset.
 */
#include "tests/ScopedEnv.h"

#include "tests/Platform.h"

namespace mirtal::test {

// The old value is read before the body overwrites it. Only the name's pointer is kept, so the
// string must outlive this object.
ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value)
    : m_name(name), m_old(platform::environmentValue(name)) {
  platform::setEnvironmentValue(name, value);
}

ScopedEnv::~ScopedEnv() { platform::setEnvironmentValue(m_name, m_old); }

}  // namespace mirtal::test
