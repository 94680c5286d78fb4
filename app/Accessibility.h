#pragma once
// What assistive technology is told about the window. Qt 6.4's bridge and
// Orca 43 decide what works: a change of a label's name or value, or of the
// focused box's description, is not spoken; a notification object that
// appears carrying a text is, politely and wherever the focus is.

#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>

class QLabel;
class QListView;
class QString;

namespace mirtal {

/// Says a text through a screen reader without moving the focus: a
/// notification object of no size, shown again with each new text.
class Announcer : public QWidget {
  Q_OBJECT
 public:
  explicit Announcer(QWidget* window);
  /// Has the text spoken; an empty text says nothing.
  void say(const QString& text);
  /// The last text said (what a screen reader reads on the object too).
  QString lastSaid() const { return m_text; }

 signals:
  void spoken(const QString& text);

 private:
  QString m_text;
};

/// The window as assistive technology sees it: a frame named by its caption.
void markMainWindow(QWidget* window);

/// Keeps a control out of what assistive technology sees (the hidden
/// labels that only hold state).
void hideFromAssistiveTechnology(QWidget* widget);

/// Makes a label a suggestion slot: a button that reads "Вариант n" and its
/// word, whose press action runs `take` while it holds a word.
void markSuggestionSlot(QLabel* label, int number, std::function<void()> take);

/// Tells assistive technology that a label's text, which is its name, changed.
void announceCaptionChange(QLabel* label);

/// Offers a control's click as its accessible action (a link or a picture
/// that otherwise reacts only to the mouse). A label so marked is a link.
void offerClickAction(QWidget* widget, std::function<void()> click);

/// Makes the list answer a screen reader at once whatever its size. It
/// reports its rows only as far as they have been on screen (a screen reader
/// that counts a list's children otherwise asks for every one of hundreds of
/// thousands, one by one), and the focus entering the list lands on its
/// current item, so that the item is spoken.
void makeCandidateListAccessible(QListView* view);

/// What is said for the six slots after a key: their words in slot order;
/// empty when every slot is empty.
QString suggestionsSpeech(const std::array<QLabel*, 6>& labels);

/// What is said after a T9 key: the proposal and how many candidates.
QString t9Speech(const QString& proposal, std::size_t candidates);

}  // namespace mirtal
