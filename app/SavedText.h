#pragma once
// What "Сохранить текст" writes: the text in the code page the system's
// other programs read texts in. One SavedText_*.cpp a system.

#include <string>

namespace mirtal {

/// The bytes of a saved text, from the window's Windows-1251 text: UTF-8 on
/// Linux and the other POSIX systems, where that is the code page of texts;
/// the bytes unchanged on Windows, whose ANSI code page a Russian system
/// reads them in.
std::string SavedTextBytes(const std::string& cp1251Text);

}  // namespace mirtal
