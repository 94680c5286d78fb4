#include "app/TextSaveDialog.h"

namespace mirtal {

TextSaveDialog::TextSaveDialog(QWidget* parent) : QFileDialog(parent) {}

int TextSaveDialog::exec() {
  m_refusedLast = false;
  return QFileDialog::exec();
}

void TextSaveDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (!chosen.isEmpty() && m_refuses && m_refuses(chosen.front())) {
    // Qt's own dialog has its widgets; a native one has none and is gone.
    if (findChild<QWidget*>(QStringLiteral("fileNameEdit"))) return;
    m_refusedLast = true;
    QDialog::reject();
    return;
  }
  QFileDialog::accept();
}

}  // namespace mirtal
