// wine_input: a person's keys and clicks for a window, sent as Windows input
// events (SendInput) from inside Wine. X tools cannot type Cyrillic into a
// Wine window; Unicode key events from a Windows program arrive as typed.
//
//   wine_input.exe window <title> [command...]
//
// finds the visible top-level window with that title (waiting up to 30 s;
// hex:<hex>,<hex>... gives it as code points, and a title ending in * is
// matched as a beginning), brings it to the front, then runs the commands
// in order:
//   type <hex>,<hex>...   types these code points (non-ASCII arguments do
//                         not survive Wine's command line)
//   chord <vk>,<vk>...    presses these virtual keys (hex) in order and
//                         releases them in reverse: 11,31 is Ctrl+1
//   click <x> <y>         a left click at this point of the window's client area
//   pause <ms>            waits, as a person does between keys
//   gone                  waits up to 30 s for the window to go away
//   endsession yes|no     ends the session as Windows does: WM_QUERYENDSESSION
//                         (a log-off), and WM_ENDSESSION when the window agrees;
//                         fails unless its answer is the one given
//   text <hex>,<hex>...   waits up to 30 s for a control of the window to
//                         hold this text (code points), as a person reads it
// Exit status 0 when every command was carried out; 1 with a message otherwise.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Failure {
  std::string what;
};

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

HWND findWindow(const std::wstring& title) {
  struct Search {
    std::wstring title;
    HWND found = nullptr;
  } search{title};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t text[256] = {};
        GetWindowTextW(hwnd, text, 256);
        const std::wstring shown = text;
        const bool matches = !s->title.empty() && s->title.back() == L'*'
                                 ? shown.rfind(s->title.substr(0, s->title.size() - 1), 0) == 0
                                 : shown == s->title;
        if (IsWindowVisible(hwnd) && matches) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls for a state that comes when the program gets to it: a deadline, not a
// measured time.
template <typename Done>
bool waitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void send(std::vector<INPUT> inputs) {
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent != inputs.size())
    throw Failure{"SendInput sent " + std::to_string(sent) + " of " + std::to_string(inputs.size())};
}

INPUT keyInput(WORD vk, WORD scan, DWORD flags) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = scan;
  in.ki.dwFlags = flags;
  return in;
}

std::vector<unsigned> hexList(const std::string& list) {
  std::vector<unsigned> values;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    char* stop = nullptr;
    const std::string item = list.substr(at, end - at);
    values.push_back(static_cast<unsigned>(std::strtoul(item.c_str(), &stop, 16)));
    if (item.empty() || *stop != '\0') throw Failure{"not a hex number: '" + item + "'"};
    at = end + 1;
  }
  return values;
}

// Code points of the Basic Multilingual Plane as UTF-16.
std::wstring wideText(const std::string& codePoints) {
  std::wstring text;
  for (unsigned cp : hexList(codePoints)) text.push_back(static_cast<wchar_t>(cp));
  return text;
}

// Whether a control of the window, at any depth, holds `text`. Asked with
// WM_GETTEXT, which reaches into another process's controls.
bool showsText(HWND hwnd, const std::wstring& text) {
  struct Search {
    std::wstring text;
    bool found = false;
  } search{text};
  EnumChildWindows(
      hwnd,
      [](HWND child, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(child, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) return TRUE;
        std::wstring content(length + 1, L'\0');
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(child, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(content.data()),
                                 SMTO_ABORTIFHUNG, 1000, &got))
          return TRUE;
        content.resize(got);
        s->found = content.find(s->text) != std::wstring::npos;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void typeText(const std::string& codePoints) {
  for (unsigned cp : hexList(codePoints)) {
    std::vector<WORD> units;
    if (cp >= 0x10000) {
      units = {static_cast<WORD>(0xD800 + ((cp - 0x10000) >> 10)),
               static_cast<WORD>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    } else {
      units = {static_cast<WORD>(cp)};
    }
    for (WORD unit : units) {
      send({keyInput(0, unit, KEYEVENTF_UNICODE), keyInput(0, unit, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)});
    }
  }
}

void chord(const std::string& keys) {
  std::vector<INPUT> inputs;
  const std::vector<unsigned> vks = hexList(keys);
  for (unsigned vk : vks) inputs.push_back(keyInput(static_cast<WORD>(vk), 0, 0));
  for (auto it = vks.rbegin(); it != vks.rend(); ++it) {
    inputs.push_back(keyInput(static_cast<WORD>(*it), 0, KEYEVENTF_KEYUP));
  }
  send(inputs);
}

void click(HWND hwnd, int x, int y) {
  POINT at{x, y};
  if (!ClientToScreen(hwnd, &at) || !SetCursorPos(at.x, at.y)) throw Failure{"cannot move the pointer"};
  INPUT down{}, up{};
  down.type = up.type = INPUT_MOUSE;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  send({down, up});
}

void run(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "window") throw Failure{"usage: wine_input window <title> [command...]"};
  const std::string titleArgument = argv[2];
  const std::wstring title =
      titleArgument.rfind("hex:", 0) == 0 ? wideText(titleArgument.substr(4)) : widen(titleArgument);
  HWND hwnd = nullptr;
  if (!waitFor([&] { return (hwnd = findWindow(title)) != nullptr; })) {
    throw Failure{std::string("no window titled '") + argv[2] + "'"};
  }
  SetForegroundWindow(hwnd);
  if (!waitFor([&] { return GetForegroundWindow() == hwnd; })) throw Failure{"the window does not come to the front"};
  for (int i = 3; i < argc; ++i) {
    const std::string command = argv[i];
    auto argument = [&] {
      if (i + 1 >= argc) throw Failure{command + " needs an argument"};
      return std::string(argv[++i]);
    };
    if (command == "type") {
      typeText(argument());
    } else if (command == "chord") {
      chord(argument());
    } else if (command == "click") {
      const int x = std::atoi(argument().c_str());
      const int y = std::atoi(argument().c_str());
      click(hwnd, x, y);
    } else if (command == "pause") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argument().c_str())));
    } else if (command == "endsession") {
      const std::string expected = argument();
      // A person may take a while over the program's question: a minute.
      DWORD_PTR agreed = 0;
      if (!SendMessageTimeoutW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000, &agreed))
        throw Failure{"WM_QUERYENDSESSION got no answer"};
      if (agreed) SendMessageTimeoutW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000, nullptr);
      if ((agreed ? "yes" : "no") != expected)
        throw Failure{std::string("the window answered ") + (agreed ? "yes" : "no") + " to the session's end"};
    } else if (command == "gone") {
      if (!waitFor([&] { return !IsWindow(hwnd) || !IsWindowVisible(hwnd); })) throw Failure{"the window stays"};
    } else if (command == "text") {
      const std::string codePoints = argument();
      if (!waitFor([&] { return showsText(hwnd, wideText(codePoints)); }))
        throw Failure{"no control of the window shows the text " + codePoints};
    } else {
      throw Failure{"unknown command '" + command + "'"};
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    run(argc, argv);
    return 0;
  } catch (const Failure& f) {
    std::fprintf(stderr, "wine_input: %s\n", f.what.c_str());
    return 1;
  }
}
