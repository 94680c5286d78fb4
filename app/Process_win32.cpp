#include <windows.h>

#include "app/Process.h"

namespace mirtal {

void prepareProcess() {
  // A drive with no disk in it must fail the file call, not stop the program
  // on the system's own "insert a disk" dialog.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
}

void onTermination(QObject*, std::function<void()>) {
  // A Windows program with windows learns of the session's end from
  // WM_QUERYENDSESSION and WM_ENDSESSION, which Qt turns into its commit-data
  // request and aboutToQuit; nothing else can be caught.
}

}  // namespace mirtal
