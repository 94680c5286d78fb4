/*
 * Orders Windows-1251 words by an ICU collator that is configured once, in the constructor, or
 * copied with its settings by clone(). A text is widened to UTF-16 and turned into a binary sort
 * key, and compare() only compares two such keys. Stored keys and a direct comparison therefore
 * give the same order.
 */
#include "wordbase/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <stdexcept>
#include <vector>

#include "wordbase/Cp1251.h"

namespace mirtal {

void Collation::Closer::operator()(UCollator* c) const { ucol_close(c); }

Collation::Collation(const std::string& locale) {
  m_locale = locale.empty() ? std::string(uloc_getDefault()) : locale;
  UErrorCode status = U_ZERO_ERROR;
  m_coll.reset(ucol_open(m_locale.c_str(), &status));
  if (U_FAILURE(status)) throw std::runtime_error("Cannot open the collation for " + m_locale);
  // Secondary strength: case (a tertiary difference) is ignored, letters and
  // their accents are not. Punctuation stays significant (non-ignorable).
  ucol_setStrength(m_coll.get(), UCOL_SECONDARY);
  ucol_setAttribute(m_coll.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  if (U_FAILURE(status)) throw std::runtime_error("Cannot set up the collation for " + m_locale);
}

// Takes over a collator that is already configured, so strength and punctuation handling are not
// set again.
Collation::Collation(std::unique_ptr<UCollator, Closer> c, std::string locale)
    : m_coll(std::move(c)), m_locale(std::move(locale)) {}

Collation::~Collation() = default;
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

Collation Collation::clone() const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, Closer> c(ucol_clone(m_coll.get(), &status));
  if (U_FAILURE(status)) throw std::runtime_error("Cannot copy the collation for " + m_locale);
  return Collation(std::move(c), m_locale);
}

void Collation::appendSortKey(std::string_view text, std::string& out) const {
  const auto& codes = cp1251::table();
  char16_t small[64];
  std::u16string big;
  const char16_t* units = small;
  // One byte gives one unit, so text.size() is the length on both paths; up to 64 characters need
  // no heap buffer.
  if (text.size() <= std::size(small)) {
    for (std::size_t i = 0; i < text.size(); ++i) small[i] = codes[static_cast<unsigned char>(text[i])];
  } else {
    big = cp1251::toUtf16(text);
    units = big.data();
  }
  const auto len = static_cast<int32_t>(text.size());
  const std::size_t start = out.size();
  // A first guess: 10 characters get 56 bytes. If ICU then asks for 70, the next pass has exactly
  // 70 and builds the key anew, since one that did not fit is unusable.
  std::size_t room = text.size() * 4 + 16;
  for (;;) {
    out.resize(start + room);
    const int32_t need = ucol_getSortKey(m_coll.get(), reinterpret_cast<const UChar*>(units), len,
                                         reinterpret_cast<uint8_t*>(out.data() + start),
                                         static_cast<int32_t>(room));
    if (need <= 0) throw std::runtime_error("Cannot build a sort key");
    if (static_cast<std::size_t>(need) <= room) {
      out.resize(start + static_cast<std::size_t>(need) - 1);  // drop the terminating zero
      return;
    }
    room = static_cast<std::size_t>(need);
  }
}

std::string Collation::sortKey(std::string_view text) const {
  std::string key;
  appendSortKey(text, key);
  return key;
}

int Collation::compare(std::string_view a, std::string_view b) const {
  // std::string compares chars as unsigned bytes, which is the order sort keys are made for.
  return sortKey(a).compare(sortKey(b));
}

}  // namespace mirtal
