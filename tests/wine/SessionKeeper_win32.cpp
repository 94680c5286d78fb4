// Holds the test prefix's Wine session open while ctest runs the Windows
// tests. Started first, with its output going to a file, it brings up Wine's
// own background processes (the server, services, the desktop), so that
// none of them inherits a test's output pipe: ctest waits for a test's
// output to end, and a test that happened to start them used to last until
// the whole session ended, often past its time-out. Its window (message
// only: the tests have no display) keeps the desktop process from ending
// between two window tests (it ends a few seconds after the last window, and
// the next window test would start it again). The session's cleanup ends
// the keeper; the cap only keeps one orphaned by a killed ctest from
// lingering.
#include <windows.h>

#include <cstdio>

int main() {
  constexpr UINT kTwoHours = 2 * 60 * 60 * 1000;
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return 1;
  SetTimer(window, 1, kTwoHours, nullptr);
  std::puts("ready");
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    DispatchMessageW(&message);
  }
  return 0;
}
