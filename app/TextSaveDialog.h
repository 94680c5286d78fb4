#pragma once
// The dialog of "Сохранить текст": Qt's file dialog that will not take a name
// under which the text would write over one of the program's own files.

#include <QFileDialog>
#include <functional>

namespace mirtal {

class TextSaveDialog : public QFileDialog {
  Q_OBJECT
 public:
  explicit TextSaveDialog(QWidget* parent = nullptr);

  /// Called with the chosen name before the dialog takes it; true refuses
  /// it (the callback says why). Qt's own dialog then stays open for another
  /// name; a native one has closed already, so it ends as rejected and
  /// refusedLast() tells the caller to open it again.
  void setRefusal(std::function<bool(const QString&)> refuses) { m_refuses = std::move(refuses); }
  bool refusedLast() const { return m_refusedLast; }

  int exec() override;

 protected:
  void accept() override;

 private:
  std::function<bool(const QString&)> m_refuses;
  bool m_refusedLast = false;
};

}  // namespace mirtal
