#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "wordbase/Collation.h"
#include "wordbase/PlainOrder.h"
#include "wordbase/SameLetters.h"
#include "wordbase/SystemError.h"
#include "wordbase/Utf16Text.h"

namespace mirtal {

struct Collation::Impl {
  std::wstring locale;  // a locale name as the system spells it; empty: the neutral one
  // A call into the system costs a microsecond or two; reading a million
  // words makes a million comparisons.
  PlainOrder plain;
};

namespace {

// "ru_RU.UTF-8@euro" as the system names it: "ru-RU". The C and POSIX locales
// (en_US_POSIX, as ICU names the latter) have no Windows name; they take the
// neutral collation, as ICU's root.
std::wstring systemLocaleName(const std::string& name) {
  std::string base = name.substr(0, name.find_first_of(".@"));
  const std::string_view variant = std::string_view(base).substr(base.find_last_of('_') + 1);
  if (base.empty() || sameLetters(base, "c") || sameLetters(variant, "posix") || sameLetters(base, "root")) return {};
  std::wstring wide;
  for (const char c : base) wide.push_back(c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

// Case is ignored, everything else counts: the flags of the word comparison.
constexpr DWORD kFlags = NORM_IGNORECASE;

}  // namespace

namespace {

int systemCompare(const std::wstring& locale, std::string_view a, std::string_view b) {
  // The empty text sorts before every other, even one the system would weigh
  // as nothing at all, as its empty key does.
  if (a.empty() || b.empty()) return a.empty() ? (b.empty() ? 0 : -1) : 1;
  const Utf16Text<wchar_t> ua(a), ub(b);
  const int result =
      ::CompareStringEx(locale.c_str(), kFlags, ua.units(), ua.length(), ub.units(), ub.length(), nullptr, nullptr, 0);
  if (result == 0) throw std::runtime_error("Не удаётся сравнить слово с другими. " + systemReason(lastSystemError()));
  return result - CSTR_EQUAL;
}

}  // namespace

Collation::Collation(const std::string& locale) : m_impl(std::make_unique<Impl>()) {
  if (locale.empty()) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0)
      throw std::runtime_error("Не удаётся узнать язык пользователя. " + systemReason(lastSystemError()));
    m_impl->locale = name;
  } else {
    m_impl->locale = systemLocaleName(locale);
    if (!m_impl->locale.empty() && !::IsValidLocaleName(m_impl->locale.c_str()))
      throw std::runtime_error("Не удаётся открыть правила сравнения слов для языка " + locale + ". " +
                               systemReason(ERROR_INVALID_PARAMETER));
  }
  const std::wstring& name = m_impl->locale;
  m_impl->plain = PlainOrder([&name](std::string_view a, std::string_view b) { return systemCompare(name, a, b); });
}

Collation::~Collation() = default;
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

void Collation::appendSortKey(std::string_view text, std::string& out) const {
  // The system makes no key of an empty text; an empty key sorts before all
  // others, as the empty text does.
  if (text.empty()) return;
  const Utf16Text<wchar_t> units(text);
  const std::size_t start = out.size();
  int room = units.length() * 6 + 16;
  for (;;) {
    out.resize(start + static_cast<std::size_t>(room));
    const int need = ::LCMapStringEx(m_impl->locale.c_str(), LCMAP_SORTKEY | kFlags, units.units(), units.length(),
                                     reinterpret_cast<wchar_t*>(out.data() + start), room, nullptr, nullptr, 0);
    if (need > 0) {
      out.resize(start + static_cast<std::size_t>(need) - 1);  // drop the terminating zero
      return;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
      throw std::runtime_error("Не удаётся сравнить слово с другими. " + systemReason(lastSystemError()));
    // Asked with no room, the system says how much the key takes.
    room = ::LCMapStringEx(m_impl->locale.c_str(), LCMAP_SORTKEY | kFlags, units.units(), units.length(), nullptr, 0,
                           nullptr, nullptr, 0);
    if (room <= 0) throw std::runtime_error("Не удаётся сравнить слово с другими. " + systemReason(lastSystemError()));
  }
}

int Collation::compare(std::string_view a, std::string_view b) const {
  const int quick = m_impl->plain.compare(a, b);
  return quick != PlainOrder::kUndecided ? quick : systemCompare(m_impl->locale, a, b);
}

}  // namespace mirtal
