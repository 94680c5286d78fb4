#include <csignal>

#include "app/Process.h"

namespace mirtal {

void prepareProcess() {
  // A file size limit must fail the write, not kill the program with unsaved words.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace mirtal
