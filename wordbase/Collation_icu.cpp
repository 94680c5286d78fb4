/*
 * Compares words with an ICU collator, either directly or through sort keys that give the same
 * order bytewise. The constructor picks the locale, replaces a C or POSIX one by ICU's root and
 * sets the strength and punctuation handling that both ways share. Each call then converts its
 * texts to UTF-16 first.
 */
#include "wordbase/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdint>
#include <stdexcept>

#include "wordbase/SameLetters.h"
#include "wordbase/Utf16Text.h"

namespace mirtal {

struct Collation::Impl {
  struct Closer {
    void operator()(UCollator* c) const { ucol_close(c); }
  };
  std::unique_ptr<UCollator, Closer> coll;
};

namespace {

// ICU turns the C and POSIX locales into en_US_POSIX, whose collation orders
// by code point, so that "Test" and "test" would be two words.
bool isPosixLocale(const std::string& name) {
  char part[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  // en_US_POSIX carries POSIX as its variant, while a bare "c" or "posix" is read as a language,
  // hence the second look below.
  uloc_getVariant(name.c_str(), part, sizeof part, &status);
  if (U_SUCCESS(status) && sameLetters(part, "posix")) return true;
  // ICU functions do nothing when handed a failed status, so an error from the first call must be
  // cleared.
  status = U_ZERO_ERROR;
  uloc_getLanguage(name.c_str(), part, sizeof part, &status);
  return U_SUCCESS(status) && (sameLetters(part, "c") || sameLetters(part, "posix"));
}

}  // namespace

Collation::Collation(const std::string& locale) : m_impl(std::make_unique<Impl>()) {
  std::string name = locale.empty() ? std::string(uloc_getDefault()) : locale;
  if (isPosixLocale(name)) name = "root";
  UErrorCode status = U_ZERO_ERROR;
  m_impl->coll.reset(ucol_open(name.c_str(), &status));
  // Falling back to another locale's rules is only a warning to ICU, which U_FAILURE does not
  // count, so it does not throw.
  if (U_FAILURE(status))
    throw std::runtime_error("Не удаётся открыть правила сравнения слов для языка " + name + ". " +
                             u_errorName(status));
  // Secondary strength: case (a tertiary difference) is ignored, letters and
  // their accents are not. Punctuation stays significant (non-ignorable).
  ucol_setStrength(m_impl->coll.get(), UCOL_SECONDARY);
  ucol_setAttribute(m_impl->coll.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  if (U_FAILURE(status))
    throw std::runtime_error("Не удаётся настроить сравнение слов для языка " + name + ". " + u_errorName(status));
}

// Defaulted here, where Impl is complete, as unique_ptr must see the whole type to delete it.
Collation::~Collation() = default;
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

namespace {}  // namespace

void Collation::appendSortKey(std::string_view text, std::string& out) const {
  const Utf16Text<UChar> units(text);
  const std::size_t start = out.size();
  // A guess, 28 bytes for 3 units; when the key needs more, ICU returns the full size and the next
  // pass uses it.
  int32_t room = units.length() * 4 + 16;
  for (;;) {
    out.resize(start + static_cast<std::size_t>(room));
    const int32_t need = ucol_getSortKey(m_impl->coll.get(), units.units(), units.length(),
                                         reinterpret_cast<uint8_t*>(out.data() + start), room);
    if (need <= 0) throw std::runtime_error("Не удаётся сравнить слово с другими.");
    if (need <= room) {
      out.resize(start + static_cast<std::size_t>(need) - 1);  // drop the terminating zero
      return;
    }
    room = need;
  }
}

int Collation::compare(std::string_view a, std::string_view b) const {
  const Utf16Text<UChar> ua(a), ub(b);
  return static_cast<int>(ucol_strcoll(m_impl->coll.get(), ua.units(), ua.length(), ub.units(), ub.length()));
}

}  // namespace mirtal
