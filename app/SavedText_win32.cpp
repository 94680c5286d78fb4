/*
 * Returns a copy of the bytes, line breaks included.
 */
#include "app/SavedText.h"

namespace mirtal {

std::string SavedTextBytes(const std::string& cp1251Text) { return cp1251Text; }

}  // namespace mirtal
