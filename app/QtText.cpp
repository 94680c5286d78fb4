/*
 * Converts one code page byte to one QChar by table, and back through cp1251.
 */
#include "app/QtText.h"

#include "wordbase/Cp1251.h"

namespace mirtal {

QString toQ(std::string_view cp1251Text) {
  const auto& table = cp1251::table();
  QString out(static_cast<qsizetype>(cp1251Text.size()), Qt::Uninitialized);
  QChar* p = out.data();
  // Without the cast a signed char from 0x80 up would index before the table.
  for (char c : cp1251Text) *p++ = QChar(table[static_cast<unsigned char>(c)]);
  return out;
}

std::string fromQ(const QString& text) {
  return cp1251::fromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

}  // namespace mirtal
