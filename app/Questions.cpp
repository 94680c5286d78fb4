/*
 * Builds each message box on the stack and blocks in exec() until it is answered. Captions are
 * replaced after construction, because the standard buttons exist only then.
 */
#include "app/Questions.h"

#include <QAbstractButton>
#include <QPushButton>

#include "app/QtText.h"

namespace mirtal {

void SayOkInRussian(QMessageBox& box) {
  // A box without an OK button is left as it is.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(ru("ОК"));
}

void Tell(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QStringLiteral("Mirtal"), text, QMessageBox::Ok, parent);
  box.setObjectName(QLatin1String(objectName));
  SayOkInRussian(box);
  box.exec();
}

bool AskYesNo(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text, bool yesByDefault) {
  QMessageBox box(icon, QStringLiteral("Mirtal"), text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QLatin1String(objectName));
  box.button(QMessageBox::Yes)->setText(ru("Да"));
  box.button(QMessageBox::No)->setText(ru("Нет"));
  box.setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
  // Independent of the default: with yesByDefault, Enter gives true and Escape false.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace mirtal
