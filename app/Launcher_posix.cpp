/*
 * Both starts go to Qt: the desktop picks the address's handler, and a detached program outlives
 * this one.
 */
#include "app/Launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace mirtal {

void Launcher::openAddress(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

void Launcher::startProgram(const QString& program, const QStringList& arguments) {
  QProcess::startDetached(program, arguments);
}

}  // namespace mirtal
