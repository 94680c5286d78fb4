#pragma once
// The text box: plain text that holds only what the code page can hold, so
// what is seen is what is learned and saved.

#include <QPlainTextEdit>
#include <functional>
#include <string>

class QMenu;

namespace mirtal {

class MemoBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MemoBox(QWidget* parent = nullptr);

  /// The whole text in Windows-1251, lines joined by CR LF.
  std::string wholeText() const;
  /// The text of the last line only, in Windows-1251: all the current word needs.
  std::string lastLine() const;
  /// Replaces the selection (or inserts at the caret) with text that the text
  /// box's undo cannot take back; the caret ends behind it.
  void insertAtCaret(const std::string& cp1251Text);
  /// Empties the text without a change notification; undo brings it back.
  void clearSilently();

  /// A character outside the code page becomes '?'.
  static QString representable(const QString& text);

  /// Called with the text box's own context menu before it is shown, so the
  /// window can add its entries after Qt's.
  void setMenuExtender(std::function<void(QMenu&)> extend) { m_extendMenu = std::move(extend); }
  /// Shows the context menu at a point of the screen; one at a time.
  void showContextMenu(const QPoint& globalPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  /// Ctrl+wheel is left to the window, which sizes the text.
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::function<void(QMenu&)> m_extendMenu;
  bool m_menuOpen = false;
};

}  // namespace mirtal
