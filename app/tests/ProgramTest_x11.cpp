// The program itself, `mirtal`, started as a person starts it: in a folder,
// on an X server of its own, its window driven by real keys and clicks and
// closed by the request a window manager sends for the close box.

#include <X11/keysym.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "XDisplay.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"

using namespace mirtal::test;

namespace {

const char* const kInfoLine = "Mirtal програма для тех кто медленно печатает, адресс сайта http://mirtal.example\r\n";

// Places in the window, from the layout: the window cuts away the two
// pixels above the site link, the topmost control.
constexpr int kTextX = 297, kTextY = 277;    // the middle of the text box
constexpr int kLearnX = 225, kLearnY = 447;  // "Запомнить новые слова из текста"
constexpr int kCopyX = 420, kCopyY = 449;    // "скопировать весь текст в память"

std::string describe(int status) {
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return "status " + std::to_string(status);
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override { x.addCyrillicKeys(); }

  void TearDown() override {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }

  // Starts the program in the test's folder; with a limit on the size of the
  // files it may write when given, and another copy of the program when given.
  void start(std::optional<rlim_t> fileSizeLimit = std::nullopt, const std::string& program = MIRTAL_PROGRAM) {
    const std::string home = (dir.path() / "home").string();
    const std::string runtime = home + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid != 0) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    if (fileSizeLimit) {
      // The hard limit stays, so that the test may lift the limit later.
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = *fileSizeLimit;
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::setenv("DISPLAY", (m_display ? m_display : &display)->name().c_str(), 1);
    for (const auto& [name, value] : m_extraEnv) ::setenv(name.c_str(), value.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // The update check goes to a proxy that refuses at once: no network needed.
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    ::execl(program.c_str(), "mirtal", static_cast<char*>(nullptr));
    ::_exit(127);
  }

  // Fails the test when the program has ended.
  bool stillRunning() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == 0) return true;
    m_pid = -1;
    ADD_FAILURE() << "the program " << describe(status);
    return false;
  }

  // The program's window with this title, once it is shown; 0 when it does not come.
  XInput::WindowId waitForWindow(const std::string& title, int ms = 30000) {
    XInput::WindowId found = 0;
    (void)waitUntil(
        [&] {
          if (!stillRunning()) return true;
          for (const auto& w : x.windowsOf(m_pid))
            if (w.title == title) found = w.id;
          return found != 0;
        },
        ms);
    if (!found && m_pid > 0) ADD_FAILURE() << "no window \"" << title << "\"";
    return found;
  }

  // The exit status, once the program has ended by itself.
  std::optional<int> waitForExit(int ms = 30000) {
    int status = 0;
    if (!waitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, ms)) return std::nullopt;
    m_pid = -1;
    return status;
  }

  // Asks one of the program's windows to close, as its close box does; true
  // once it is gone.
  bool closeAndWait(XInput::WindowId window) {
    x.requestClose(window);
    return waitUntil(
        [&] {
          for (const auto& w : x.windowsOf(m_pid))
            if (w.id == window) return false;
          return true;
        },
        10000);
  }

  void clickAt(XInput::WindowId window, int left, int top) {
    int x0 = 0, y0 = 0;
    x.origin(window, x0, y0);
    x.click(x0 + left, y0 + top);
  }

  TempCwd dir;
  VirtualDisplay display;
  XInput x{display.name()};
  pid_t m_pid = -1;
  const VirtualDisplay* m_display = nullptr;                    // another display to start the program on
  std::vector<std::pair<std::string, std::string>> m_extraEnv;  // set for the program
};

}  // namespace

TEST_F(Program, AnEmptyFolderGetsTheStarterBaseAndTheCloseLeavesIt) {
  const std::string starter = fileBytes(MIRTAL_STARTER_BASE);
  if (starter == "<missing>") GTEST_SKIP() << "this build makes no starter base";
  ASSERT_GT(starter.size(), 100000u);
  start();
  const auto window = waitForWindow("Mirtal ver 1.3");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(fileBytes("info.txt"), w(kInfoLine));
  EXPECT_TRUE(fileBytes("bd.txt") == starter) << "bd.txt is not the starter base";
  const auto before = std::filesystem::last_write_time("bd.txt");
  x.requestClose(window);
  const auto status = waitForExit();
  ASSERT_TRUE(status) << "the window did not close";
  EXPECT_EQ(describe(*status), "exited with 0");
  EXPECT_TRUE(fileBytes("bd.txt") == starter) << "the close changed the starter base";
  EXPECT_EQ(std::filesystem::last_write_time("bd.txt"), before);
}

TEST_F(Program, WithoutAStarterBaseAnEmptyFolderGetsNoBdTxt) {
  // The same program where no starter base is installed beside it.
  std::filesystem::create_directory("bin");
  std::filesystem::copy_file(MIRTAL_PROGRAM, "bin/mirtal");
  start(std::nullopt, (dir.path() / "bin" / "mirtal").string());
  const auto window = waitForWindow("Mirtal ver 1.3");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(fileBytes("bd.txt"), "<missing>");
  x.requestClose(window);
  const auto status = waitForExit();
  ASSERT_TRUE(status) << "the window did not close";
  EXPECT_EQ(describe(*status), "exited with 0");
  EXPECT_EQ(fileBytes("bd.txt"), "<missing>");
}

// The session ends with SIGTERM, which waits for no question: the text goes
// into the draft, and the next start offers it back.
TEST_F(Program, ATextEndedBySigtermIsOfferedBackAtTheNextStart) {
  writeFile("bd.txt", w("кот\r\n"));
  start();
  auto window = waitForWindow("Mirtal ver 1.3");
  ASSERT_NE(window, 0u);
  clickAt(window, kTextX, kTextY);
  x.type("полчаса текста");
  EXPECT_TRUE(waitUntil([&] { return fileBytes(".mirtal-draft.txt") == w("полчаса текста"); }, 15000))
      << u8(fileBytes(".mirtal-draft.txt"));
  ASSERT_EQ(::kill(m_pid, SIGTERM), 0);
  auto status = waitForExit();
  ASSERT_TRUE(status) << "SIGTERM did not end the program";
  EXPECT_EQ(describe(*status), "exited with 0");
  EXPECT_EQ(fileBytes(".mirtal-draft.txt"), w("полчаса текста"));
  EXPECT_EQ(fileBytes("bd.txt"), w("кот\r\n"));

  start();
  window = waitForWindow("Mirtal ver 1.3");
  ASSERT_NE(window, 0u);
  const auto question = waitForWindow("Mirtal");
  ASSERT_NE(question, 0u) << "the start did not offer the draft back";
  // Its default button, Да, takes the text back.
  clickAt(question, 5, 5);
  x.key(XK_Return);
  // The text is back: learning finds its words.
  EXPECT_TRUE(waitUntil(
      [&] {
        clickAt(window, kLearnX, kLearnY);
        return fileBytes("bd.txt") == w("кот\r\nполчаса\r\nтекста\r\n");
      },
      20000))
      << u8(fileBytes("bd.txt"));
  // Copied, the text is safe: the close asks nothing and the draft goes.
  clickAt(window, kCopyX, kCopyY);
  x.requestClose(window);
  status = waitForExit();
  ASSERT_TRUE(status) << "the window did not close";
  EXPECT_EQ(describe(*status), "exited with 0");
  EXPECT_EQ(fileBytes(".mirtal-draft.txt"), "<missing>");
}

TEST_F(Program, TheWindowCarriesTheProgramsIcon) {
  // The icon the desktop shows for the window, as the X server holds it:
  // the program's picture at its own size, not an empty or a stock one.
  const auto png = readFile(MIRTAL_ICON_PNG);
  ASSERT_GE(png.size(), 24u);
  // The PNG's header holds its width and height, big-endian, at bytes 16 and 20.
  const auto be32 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  const unsigned width = be32(16), height = be32(20);
  start();
  const auto window = waitForWindow("Mirtal ver 1.3");
  ASSERT_NE(window, 0u);
  const auto icons = x.iconsOf(window);
  ASSERT_FALSE(icons.empty()) << "the window has no icon";
  bool found = false;
  for (const auto& icon : icons) {
    if (icon.width != width || icon.height != height) continue;
    found = true;
    std::set<std::uint32_t> colours(icon.pixels.begin(), icon.pixels.end());
    EXPECT_GT(colours.size(), 10u) << "a blank icon";
  }
  EXPECT_TRUE(found) << "no icon of " << width << "x" << height << " among " << icons.size();
}

TEST_F(Program, LearnsTypedWordsAndKeepsThemAfterTheClose) {
  writeFile("bd.txt", w("кот\r\nдом\r\n"));
  start();
  const auto window = waitForWindow("Mirtal ver 1.3");
  ASSERT_NE(window, 0u);
  clickAt(window, kTextX, kTextY);
  x.type("Слово привет");
  clickAt(window, kLearnX, kLearnY);
  const std::string learned = w("дом\r\nкот\r\nпривет\r\nслово\r\n");
  EXPECT_TRUE(waitUntil([&] { return fileBytes("bd.txt") == learned; }, 20000)) << u8(fileBytes("bd.txt"));

  // The typed text was neither saved nor copied: the close asks about it, and
  // closing the question is its Отмена.
  x.requestClose(window);
  const auto question = waitForWindow("Mirtal");
  ASSERT_NE(question, 0u) << "the close did not ask about the text";
  EXPECT_TRUE(stillRunning());
  EXPECT_TRUE(closeAndWait(question));
  EXPECT_TRUE(stillRunning());
  // Copied, the text is somewhere: the close goes ahead without a question.
  clickAt(window, kCopyX, kCopyY);
  x.requestClose(window);
  const auto status = waitForExit();
  ASSERT_TRUE(status) << "the window did not close";
  EXPECT_EQ(describe(*status), "exited with 0");
  EXPECT_EQ(fileBytes("bd.txt"), learned);
}

// A click on a button does its work and leaves the keyboard in the text:
// the words typed after it reach the text, and its space does not press
// the button again.
TEST_F(Program, AClickOnTheLearnButtonLeavesTheKeyboardInTheText) {
  writeFile("bd.txt", w("кот\r\n"));
  start();
  const auto window = waitForWindow("Mirtal ver 1.3");
  ASSERT_NE(window, 0u);
  clickAt(window, kTextX, kTextY);
  x.type("зюзюка");
  clickAt(window, kLearnX, kLearnY);
  ASSERT_TRUE(waitUntil([&] { return fileBytes("bd.txt") == w("зюзюка\r\nкот\r\n"); }, 20000))
      << u8(fileBytes("bd.txt"));
  x.type(" и ещё");
  clickAt(window, kLearnX, kLearnY);
  EXPECT_TRUE(waitUntil([&] { return fileBytes("bd.txt") == w("ещё\r\nзюзюка\r\nи\r\nкот\r\n"); }, 20000))
      << u8(fileBytes("bd.txt"));
  clickAt(window, kCopyX, kCopyY);
  x.requestClose(window);
  const auto status = waitForExit();
  ASSERT_TRUE(status) << "the window did not close";
  EXPECT_EQ(describe(*status), "exited with 0");
}

TEST_F(Program, AFileSizeLimitFailsTheSaveWithoutEndingTheProgram) {
  // A base bigger than the limit: reading it is not limited, writing it is.
  std::string old;
  for (const char* first : {"а", "б", "в", "г", "д"})
    for (const char* second : {"а", "б", "в", "г", "д", "е", "ж", "з"})
      old += w(std::string(first) + second + "ст\r\n");
  ASSERT_GT(old.size(), 200u);
  writeFile("bd.txt", old);
  start(200);
  const auto window = waitForWindow("Mirtal ver 1.3");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(fileBytes("info.txt"), w(kInfoLine));
  clickAt(window, kTextX, kTextY);
  x.type("яблоко");
  clickAt(window, kLearnX, kLearnY);

  // The error report comes up, the program goes on and the old base is whole.
  const auto report = waitForWindow("Mirtal");
  ASSERT_NE(report, 0u);
  EXPECT_TRUE(stillRunning());
  EXPECT_EQ(fileBytes("bd.txt"), old);

  // Once the limit is lifted, the close saves the word that was kept in memory.
  rlimit lifted{};
  ASSERT_EQ(::prlimit(m_pid, RLIMIT_FSIZE, nullptr, &lifted), 0) << strerror(errno);
  lifted.rlim_cur = lifted.rlim_max;
  ASSERT_EQ(::prlimit(m_pid, RLIMIT_FSIZE, &lifted, nullptr), 0) << strerror(errno);
  EXPECT_TRUE(closeAndWait(report));
  clickAt(window, kCopyX, kCopyY);  // the text kept: no question at the close
  x.requestClose(window);
  const auto status = waitForExit();
  ASSERT_TRUE(status) << "the window did not close";
  EXPECT_EQ(describe(*status), "exited with 0");
  EXPECT_EQ(fileBytes("bd.txt"), old + w("яблоко\r\n"));
}

TEST_F(Program, AtAnyScaleTheWindowStandsOnItsScreen) {
  // A small screen: at twice the scale the window is taller than it, and its
  // title bar, its top-left corner and the text box must stay on it.
  const VirtualDisplay small("1600x900x24");
  XInput onSmall(small.name());
  m_display = &small;
  int screenWidth = 0, screenHeight = 0;
  onSmall.screenSize(screenWidth, screenHeight);
  ASSERT_EQ(screenHeight, 900);
  int widthAtOne = 0, heightAtOne = 0;
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    m_extraEnv = {{"QT_SCALE_FACTOR", std::to_string(scale)}};
    start();
    XInput::WindowId window = 0;
    (void)waitUntil(
        [&] {
          for (const auto& w : onSmall.windowsOf(m_pid))
            if (w.title == "Mirtal ver 1.3") window = w.id;
          return window != 0;
        },
        30000);
    ASSERT_NE(window, 0u);
    // The window takes its size and place as it shows; let that settle.
    ::usleep(1000 * 1000);
    onSmall.sync();
    int left = 0, top = 0, width = 0, height = 0;
    onSmall.origin(window, left, top);
    onSmall.size(window, width, height);
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(left + width, screenWidth);
    if (scale == 1) {
      widthAtOne = width;
      heightAtOne = height;
      EXPECT_LE(top + height, screenHeight);
    } else {
      // Twice the size, every control drawn at twice its size.
      EXPECT_NEAR(width, 2 * widthAtOne, 2);
      EXPECT_NEAR(height, 2 * heightAtOne, 2);
      ASSERT_GT(height, screenHeight);
      EXPECT_EQ(top, 0);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
}
