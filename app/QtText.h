#pragma once
// The window's edge: Windows-1251 text of the core to and from Qt's strings.

#include <QString>
#include <string>
#include <string_view>

namespace mirtal {

QString toQ(std::string_view cp1251Text);
/// Characters the code page cannot hold become '?'.
std::string fromQ(const QString& text);
/// A UTF-8 literal of the program's own (captions, messages) as a QString.
inline QString ru(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace mirtal
