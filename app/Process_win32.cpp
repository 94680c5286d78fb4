#include <windows.h>

#include "app/Process.h"

namespace mirtal {

void prepareProcess() {
  // A drive with no disk in it must fail the file call, not stop the program
  // on the system's own "insert a disk" dialog.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
}

}  // namespace mirtal
