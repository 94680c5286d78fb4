#include <QString>

#include "app/SavedText.h"
#include "wordbase/Cp1251.h"

namespace mirtal {

std::string SavedTextBytes(const std::string& cp1251Text) {
  // Other programs here read UTF-8: Windows-1251 bytes came out as «Ñåãîäíÿ».
  return QString::fromStdU16String(cp1251::toUtf16(cp1251Text)).toUtf8().toStdString();
}

}  // namespace mirtal
