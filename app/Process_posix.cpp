#include <fcntl.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <csignal>

#include "app/Process.h"

namespace mirtal {
namespace {

// The signal handler may only write to a pipe; the window's thread reads it.
int g_termination[2] = {-1, -1};

extern "C" void noteTermination(int) {
  const char byte = 1;
  [[maybe_unused]] const auto ignored = ::write(g_termination[1], &byte, 1);
}

}  // namespace

void prepareProcess() {
  // A file size limit must fail the write, not kill the program with unsaved words.
  std::signal(SIGXFSZ, SIG_IGN);
}

void onTermination(QObject* context, std::function<void()> handler) {
  if (g_termination[0] != -1 || ::pipe(g_termination) != 0) return;
  for (const int fd : g_termination) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  auto* notifier = new QSocketNotifier(g_termination[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, handler = std::move(handler)] {
    char bytes[16];
    while (::read(g_termination[0], bytes, sizeof bytes) > 0) {
    }
    // Once: a second signal while the first is handled changes nothing.
    notifier->setEnabled(false);
    handler();
  });
  struct sigaction action {};
  action.sa_handler = noteTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // The session's end, a kill without -9, a terminal closed under the program.
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace mirtal
