#pragma once
// The program's message boxes: Russian buttons whatever Qt's translation
// says, and the answer a slip of the hand gives chosen per question.

#include <QMessageBox>
#include <QString>

namespace mirtal {

/// Qt's Russian texts keep "OK" in Latin letters; a Russian system says "ОК".
void SayOkInRussian(QMessageBox& box);

/// Tells something and waits for ОК.
void Tell(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text);

/// Asks Да or Нет and waits; Escape and closing the box say Нет. `yesByDefault`
/// makes Да what Enter says, for a question whose Нет loses something.
bool AskYesNo(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text, bool yesByDefault);

}  // namespace mirtal
