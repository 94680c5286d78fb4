#pragma once
// What assistive technology is told about the window: the suggestion slots
// are "Вариант 1" to "Вариант 6" with their word as the value.

#include <functional>

class QAccessibleEvent;
class QLabel;
class QString;

namespace mirtal {

/// Makes a label a suggestion slot for assistive technology.
void markSuggestionSlot(QLabel* label, int number);

/// Tells assistive technology that a slot's word changed; other labels are left alone.
void announceCaptionChange(QLabel* label, const QString& text);

/// Where announcements go: Qt's accessibility bridge, unless a test listens
/// in its place (the bridge is inactive where no assistive technology runs).
/// An empty function restores the bridge.
void setAccessibilityEventSink(std::function<void(QAccessibleEvent*)> sink);

}  // namespace mirtal
