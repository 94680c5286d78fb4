#pragma once
// Everything that starts something outside the program goes through here, so
// that tests can put a recorder in its place.

#include <QString>
#include <QStringList>

namespace mirtal {

class Launcher {
 public:
  virtual ~Launcher() = default;
  /// Opens an address in the user's default browser.
  virtual void openAddress(const QString& address);
  /// Starts a program with these arguments, without a shell, not waiting for it.
  virtual void startProgram(const QString& program, const QStringList& arguments);
};

}  // namespace mirtal
