/*
 * Starts a private Xvfb process, feeds it synthetic input through XTest and reads back the state
 * of its windows. VirtualDisplay owns the server process and yields the display name that XInput
 * connects to, so it has to outlive that connection: Xlib ends the program when its server goes
 * away. The public input methods queue fake events on the one connection and end in a sync, while
 * the lookups ask the server and return copies. Keys are found by keysym in the server's current
 * map, so Cyrillic letters absent from it need addCyrillicKeys before type can use them.
 */
#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace mirtal::test {

namespace {

// A window may vanish between listing and asking about it; that is no reason
// to end the test process, which is what Xlib's own handler does.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Asks with SIGTERM, then polls every 10 ms for up to five seconds before SIGKILL. Both paths
// collect the child with waitpid, so no zombie remains.
void endProcess(pid_t pid) {
  // kill gives zero and negative ids a wider meaning: 0 signals the caller's whole process group
  // and -1 every process it may signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Zero means the child is still running; its pid, or -1 on an error, ends the loop.
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<char32_t> codePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many continuation bytes follow, and the shifted mask strips its
    // length bits. For а, bytes D0 B0: extra is 1, D0 & 1F gives 10, and (10 << 6) | 30 gives
    // U+0430.
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

// Latin-1 characters are their own keysyms; the others have Unicode keysyms.
KeySym keysymOf(char32_t c) {
  // A line feed would otherwise pass as the Latin-1 value 0x0A, which is not the keysym of the
  // Return key.
  if (c == U'\n') return XK_Return;
  // For example é stays 0xE9, while а, U+0430, becomes 0x01000430.
  if (c < 0x100) return c;
  return 0x01000000 | c;
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& screen) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the server; only the copy made for it as descriptor
  // 3 survives the exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid < 0) throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    // The server must not outlive a test process that crashes.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl took effect, and then no signal would ever come. A
    // changed parent id reveals that.
    if (::getppid() != parent) ::_exit(127);
    // dup2 onto the same descriptor does nothing and would leave close-on-exec set, so in that
    // case the flag is cleared by hand. Otherwise the copy made by dup2 starts without it.
    if (fds[1] == 3)
      ::fcntl(3, F_SETFD, 0);
    else
      ::dup2(fds[1], 3);
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // Xvfb writes the display number it took once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (number.empty() || number.back() != '\n') {
    // The limit of 20 seconds applies to each wait, not to the whole start.
    if (::poll(&p, 1, 20000) <= 0) break;
    char buf[16];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    // End of file means the server exited without reporting a number. It can be seen because the
    // parent has closed its own write end; an open one would keep the read waiting.
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // The newline marks a complete number, since a read may deliver only part of it. Without one the
  // child is stopped here, because the destructor does not run for an object whose constructor
  // throws.
  if (number.empty() || number.back() != '\n') {
    endProcess(m_pid);
    m_pid = -1;
    throw std::runtime_error("Xvfb did not start");
  }
  // "3\n" becomes ":3".
  number.pop_back();
  m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { endProcess(m_pid); }

XInput::XInput(const std::string& display) {
  // The handler applies to the whole process, not just this connection, and replaces any set
  // before it.
  XSetErrorHandler(ignoreXError);
  m_dpy = XOpenDisplay(display.c_str());
  if (!m_dpy) throw std::runtime_error("cannot open display " + display);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(m_dpy, &event, &error, &major, &minor)) {
    // The destructor will not run after this throw, so the connection is closed here.
    XCloseDisplay(m_dpy);
    throw std::runtime_error("no XTest extension on " + display);
  }
}

XInput::~XInput() { XCloseDisplay(m_dpy); }

void XInput::addCyrillicKeys() {
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(m_dpy, &minCode, &maxCode);
  int perCode = 0;
  // The map is one flat array with perCode keysyms for each key, starting at minCode. The caller
  // owns it and frees it with XFree.
  KeySym* map = XGetKeyboardMapping(m_dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  // Keys without symbols, then the media and vendor keys (XF86 keysyms),
  // which no test presses.
  std::vector<int> unused, vendor;
  for (int code = minCode; code <= maxCode; ++code) {
    // Both flags start true and a single counterexample clears them. A key without symbols
    // satisfies both, which is why empty is tested first below.
    bool empty = true, special = true;
    for (int k = 0; k < perCode; ++k) {
      const KeySym sym = map[(code - minCode) * perCode + k];
      empty = empty && sym == NoSymbol;
      special = special && (sym == NoSymbol || (sym >= 0x10080000 && sym <= 0x1008FFFF));
    }
    if (empty)
      unused.push_back(code);
    else if (special)
      vendor.push_back(code);
  }
  // Keys without symbols are used up first; media keys lose their meaning only when those run out.
  unused.insert(unused.end(), vendor.begin(), vendor.end());
  XFree(map);
  std::vector<std::pair<char32_t, char32_t>> letters;
  // Capitals lie 0x20 below the small letters: а U+0430, А U+0410. The pair ё U+0451 and Ё U+0401
  // breaks that pattern and is added separately, making 33 letters.
  for (char32_t c = U'а'; c <= U'я'; ++c) letters.emplace_back(c, c - 0x20);
  letters.emplace_back(U'ё', U'Ё');
  // Checked before the first change, so a failure leaves the keyboard map as it was.
  if (unused.size() < letters.size()) throw std::runtime_error("too few free keys for the Cyrillic letters");
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // The first keysym is the plain level and the second the Shift level, the same order keyFor
    // searches.
    KeySym syms[2] = {keysymOf(letters[i].first), keysymOf(letters[i].second)};
    XChangeKeyboardMapping(m_dpy, unused[i], 2, syms, 1);
  }
  // Once this returns the server holds the new map, so a program that connects afterwards reads
  // it.
  XSync(m_dpy, False);
}

bool XInput::keyFor(KeySym sym, unsigned& keycode, bool& shifted) {
  // Asked of the server each time: Xlib's copy of the map lags behind a change.
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(m_dpy, &minCode, &maxCode);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(m_dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  bool found = false;
  // The level is the outer loop, so a key giving the symbol without Shift wins over one that needs
  // it, whatever their keycodes. When nothing matches, the outputs keep the caller's values.
  for (int level = 0; level < 2 && level < perCode && !found; ++level)
    for (int code = minCode; code <= maxCode && !found; ++code)
      if (map[(code - minCode) * perCode + level] == sym) {
        keycode = static_cast<unsigned>(code);
        shifted = level == 1;
        found = true;
      }
  XFree(map);
  return found;
}

void XInput::fakeKey(unsigned keycode, bool down) {
  XTestFakeKeyEvent(m_dpy, keycode, down ? True : False, CurrentTime);
}

// Only the key itself moves, even if the keysym sits on the Shift level; a caller that wants Shift
// holds it with press and release. Throws when no key carries the keysym.
void XInput::fakeKeySym(KeySym sym, bool down) {
  unsigned code = 0;
  bool shifted = false;
  if (!keyFor(sym, code, shifted)) throw std::runtime_error("no key for keysym " + std::to_string(sym));
  fakeKey(code, down);
  sync();
}

void XInput::press(KeySym sym) { fakeKeySym(sym, true); }

void XInput::release(KeySym sym) { fakeKeySym(sym, false); }

void XInput::key(KeySym sym) {
  press(sym);
  release(sym);
}

// Looks each character up in the map and brackets it with Shift where needed. Я is found on the
// second level of its key, giving Shift down, key down, key up, Shift up. A character without a
// key throws, after the ones before it were already sent.
void XInput::type(std::string_view utf8) {
  unsigned shift = 0;
  bool unused = false;
  keyFor(XK_Shift_L, shift, unused);
  for (char32_t c : codePoints(utf8)) {
    unsigned code = 0;
    bool shifted = false;
    if (!keyFor(keysymOf(c), code, shifted))
      throw std::runtime_error("no key types U+" + std::to_string(static_cast<unsigned long>(c)));
    if (shifted) fakeKey(shift, true);
    fakeKey(code, true);
    fakeKey(code, false);
    if (shifted) fakeKey(shift, false);
  }
  sync();
}

void XInput::click(int x, int y) {
  // The pointer moves first because the server delivers a button to the window under it. Screen -1
  // means the screen the pointer is already on.
  XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
  sync();
}

void XInput::wheel(int x, int y, int notches) {
  XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
  // X gives the wheel buttons of their own: 4 turns it up, 5 down.
  const unsigned button = notches > 0 ? 4 : 5;
  // One press and release make one notch, so -3 clicks button 5 three times. Zero only moves the
  // pointer.
  for (int i = 0; i < std::abs(notches); ++i) {
    XTestFakeButtonEvent(m_dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(m_dpy, button, False, CurrentTime);
  }
  sync();
}

void XInput::sync() { XSync(m_dpy, False); }

std::vector<XInput::Window> XInput::windowsOf(pid_t pid) {
  std::vector<Window> out;
  const Atom pidAtom = XInternAtom(m_dpy, "_NET_WM_PID", False);
  const Atom nameAtom = XInternAtom(m_dpy, "_NET_WM_NAME", False);
  const Atom utf8Atom = XInternAtom(m_dpy, "UTF8_STRING", False);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // Only direct children of the root are listed. Under a window manager that reparents, those
  // would be its frames instead of the program's windows.
  if (!XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // The call fails for a window that has vanished since the listing; such windows are skipped
    // like unmapped ones.
    if (!XGetWindowAttributes(m_dpy, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool ours = false;
    if (XGetWindowProperty(m_dpy, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      // Format 32 data arrives as an array of longs, hence the cast. The count matters: a property
      // of another type returns a buffer with zero items.
      ours = items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
      XFree(data);
    }
    if (!ours) continue;
    std::string title;
    // Cleared because the old buffer is already freed and a failed call may leave the pointer
    // untouched.
    data = nullptr;
    // The length counts 32-bit units, so a title is read up to 4096 bytes. A window without this
    // property is still listed, with an empty title.
    if (XGetWindowProperty(m_dpy, children[i], nameAtom, 0, 1024, False, utf8Atom, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      title.assign(reinterpret_cast<const char*>(data), items);
      XFree(data);
    }
    out.push_back({children[i], title});
  }
  if (children) XFree(children);
  return out;
}

void XInput::origin(WindowId window, int& x, int& y) {
  ::Window child = 0;
  // Zeros are what the caller sees if the window is gone.
  x = y = 0;
  XTranslateCoordinates(m_dpy, window, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
}

void XInput::size(WindowId window, int& width, int& height) {
  XWindowAttributes attributes{};
  width = height = 0;
  if (!XGetWindowAttributes(m_dpy, window, &attributes)) return;
  width = attributes.width;
  height = attributes.height;
}

void XInput::screenSize(int& width, int& height) {
  // Xlib answers from what it learned when connecting, without asking the server.
  width = DisplayWidth(m_dpy, DefaultScreen(m_dpy));
  height = DisplayHeight(m_dpy, DefaultScreen(m_dpy));
}

void XInput::requestClose(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. That program
  // decides what to do, so the window may still be open on return; waitUntil can watch for the
  // end.
  XSendEvent(m_dpy, window, False, NoEventMask, &event);
  sync();
}

std::vector<XInput::Icon> XInput::iconsOf(WindowId window) {
  std::vector<Icon> icons;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom iconAtom = XInternAtom(m_dpy, "_NET_WM_ICON", False);
  if (XGetWindowProperty(m_dpy, window, iconAtom, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) != Success ||
      !data)
    return icons;
  // Format 32 comes as longs, whatever their size: width, height, then the pixels, icon after icon.
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  // Each icon takes two longs plus its pixels: a 16 by 16 icon at 0 fills 258 values, so the next
  // starts at 258.
  for (unsigned long i = 0; format == 32 && i + 2 <= items;) {
    Icon icon;
    icon.width = static_cast<unsigned>(values[i]);
    icon.height = static_cast<unsigned>(values[i + 1]);
    const unsigned long count = static_cast<unsigned long>(icon.width) * icon.height;
    // An empty icon or one running past the data ends the list; the icons already read are kept.
    if (count == 0 || i + 2 + count > items) break;
    for (unsigned long p = 0; p < count; ++p) icon.pixels.push_back(static_cast<std::uint32_t>(values[i + 2 + p]));
    icons.push_back(std::move(icon));
    i += 2 + count;
  }
  XFree(data);
  return icons;
}

// The condition is tested before the clock, so it is asked at least once even with ms at 0, and
// once more after the last sleep. The steady clock keeps the limit independent of changes to the
// system time.
bool waitUntil(const std::function<bool()>& done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace mirtal::test
