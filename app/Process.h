#pragma once
// What the process sets up about itself before the window opens, one file per
// platform.

#include <functional>

class QObject;

namespace mirtal {

/// Makes the system report failures to the program instead of ending it or
/// asking the user in its own dialogs.
void prepareProcess();

/// Calls `handler` on the window's thread when the system asks the program
/// to end without a question it could wait for (SIGTERM, SIGHUP on POSIX;
/// nothing on Windows, where the session's end comes as window messages).
void onTermination(QObject* context, std::function<void()> handler);

}  // namespace mirtal
