#pragma once
// A private X server for the tests that go through the real window system,
// and a person's input on it through the XTest extension: the server hands
// each key to the window that has the focus and each click to the window
// under the pointer, as it does for keys and clicks from real devices.
//
// Xlib stays out of this header: its macros (None, KeyPress, Status) clash
// with Qt's names.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace mirtal::test {

/// Xvfb on a display number it finds free itself. The server ends with this
/// object, and also when the process that started it dies.
class VirtualDisplay {
 public:
  /// A screen of this size ("WIDTHxHEIGHTxDEPTH"). Throws std::runtime_error
  /// when the server does not come up.
  explicit VirtualDisplay(const std::string& screen = "1280x1024x24");
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  /// The display's name for DISPLAY, such as ":3".
  const std::string& name() const { return m_name; }

 private:
  pid_t m_pid = -1;
  std::string m_name;
};

/// A connection to an X server that types, clicks and looks at windows.
class XInput {
 public:
  using WindowId = unsigned long;
  using KeySym = unsigned long;

  /// Throws std::runtime_error when the display cannot be opened or lacks XTest.
  explicit XInput(const std::string& display);
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  /// Gives each Cyrillic letter a key of its own, small letter plain and
  /// capital with Shift, as a Russian keyboard has them. A program reads the
  /// keyboard map when it connects, so call this before starting it.
  void addCyrillicKeys();

  /// Types UTF-8 text key by key, with Shift for capitals.
  void type(std::string_view utf8);
  /// Presses and releases a key given by its keysym (XK_Tab, XK_space ...).
  void key(KeySym sym);
  void press(KeySym sym);
  void release(KeySym sym);
  /// Moves the pointer to a point of the screen and clicks the left button there.
  void click(int x, int y);
  /// Turns the wheel there by whole notches: away from the user (up) when
  /// positive, towards when negative.
  void wheel(int x, int y, int notches);
  /// Waits until the server has carried out everything sent so far.
  void sync();

  /// Mapped top-level windows of a process (by _NET_WM_PID) with their titles.
  struct Window {
    WindowId id;
    std::string title;
  };
  std::vector<Window> windowsOf(pid_t pid);
  /// Where a window's top-left corner is on the screen.
  void origin(WindowId window, int& x, int& y);
  /// A window's width and height, and the screen's.
  void size(WindowId window, int& width, int& height);
  void screenSize(int& width, int& height);
  /// Asks a window to close, as a window manager does for its close box.
  void requestClose(WindowId window);
  /// The icons a window offers the desktop (_NET_WM_ICON), each with its
  /// size and its pixels as ARGB; none when it offers none.
  struct Icon {
    unsigned width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
  };
  std::vector<Icon> iconsOf(WindowId window);

 private:
  /// The key that produces `sym` and whether Shift is needed for it.
  bool keyFor(KeySym sym, unsigned& keycode, bool& shifted);
  void fakeKey(unsigned keycode, bool down);
  void fakeKeySym(KeySym sym, bool down);

  _XDisplay* m_dpy = nullptr;
};

/// Asks `done` every 20 ms until it holds; false when `ms` milliseconds pass
/// first. For what the real program does in its own time.
bool waitUntil(const std::function<bool()>& done, int ms);

}  // namespace mirtal::test
