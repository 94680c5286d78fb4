// Mirtal started as the menu starts it, from an installation that `cmake
// --install` made under a prefix with spaces, quotes and Cyrillic letters: the
// command of the installed desktop entry's Exec line runs the launcher,
// which picks the user's Documents folder and starts the real program there,
// on an X server of the test's own; the program gives the folder a copy of
// the starter word base when it has no bd.txt.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XDisplay.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"

using namespace mirtal::test;
namespace fs = std::filesystem;

namespace {

const char* const kTitle = "Mirtal ver 1.3";

struct Finished {
  int status = -1;
  std::string output;
};

// Runs a program to its end, its output and errors gathered.
Finished run(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Finished result;
  char chunk[4096];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) result.output.append(chunk, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, &result.status, 0);
  return result;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string u8s(const fs::path& p) {
  const auto s = p.u8string();
  return {s.begin(), s.end()};
}

// The command of the entry's Exec key, split into its arguments as a desktop
// does, read by the script the Debian package's test reads it with. Empty,
// with a failure, when the key is missing or holds another field code.
std::vector<std::string> menuCommand(const fs::path& entryFile) {
  const Finished read = run({MIRTAL_SYSTEM_PYTHON, MIRTAL_DESKTOP_ENTRY_SCRIPT, u8s(entryFile)});
  if (read.status != 0) {
    ADD_FAILURE() << "the Exec key of " << entryFile << " cannot be read: " << read.output;
    return {};
  }
  std::vector<std::string> args;
  for (std::size_t start = 0, end; (end = read.output.find('\0', start)) != std::string::npos; start = end + 1)
    args.push_back(read.output.substr(start, end - start));
  return args;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(u8s(e.path().filename()));
  return names;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return "{" + out + "}";
}

// Bytes of a bd.txt for a failure message: the starter base is named, not printed.
std::string describe(const std::string& bytes) {
  static const std::string starter = fileBytes(MIRTAL_STARTER_BASE);
  if (bytes == starter) return "the starter base";
  if (bytes.size() > 200) return std::to_string(bytes.size()) + " bytes of something else";
  return u8(bytes);
}

constexpr fs::perms kReadWriteForOwner =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

class Installed : public ::testing::Test {
 protected:
  // One installation for all the cases, under a prefix with Cyrillic
  // letters, spaces and the characters the Exec key must escape.
  static void SetUpTestSuite() {
    s_root = std::make_unique<TempDir>("mirtal-installed");
    s_prefix = s_root->path() / utf8Path("Мои \"программы\" на 100% $HOME");
    const Finished install = run({MIRTAL_CMAKE, "--install", MIRTAL_BUILD_DIR, "--prefix", u8s(s_prefix)});
    s_installLog = install.output;
    s_installed = WIFEXITED(install.status) && WEXITSTATUS(install.status) == 0;
  }
  static void TearDownTestSuite() { s_root.reset(); }

  void SetUp() override {
    ASSERT_TRUE(s_installed) << "cmake --install failed:\n" << s_installLog;
    m_home = m_dir.path() / "home";
    fs::create_directories(m_home);
    fs::create_directories(m_dir.path() / "runtime");
    fs::permissions(m_dir.path() / "runtime", fs::perms::owner_all);
    fs::create_directories(m_dir.path() / "elsewhere");
  }

  void TearDown() override { endProgram(); }

  static fs::path installed(const char* dir, const char* rest) { return s_prefix / dir / rest; }

  static fs::path entryFile() { return installed(MIRTAL_INSTALL_DATADIR, "applications/mirtal.desktop"); }
  static std::string entry() { return fileBytes(entryFile()); }

  // Writes user-dirs.dirs where the desktop keeps it: under XDG_CONFIG_HOME
  // when that is set, in ~/.config otherwise.
  void writeUserDirs(const std::string& text, bool configHomeElsewhere) {
    if (configHomeElsewhere) m_configHome = m_dir.path() / "config elsewhere";
    const fs::path config = m_configHome ? *m_configHome : m_home / ".config";
    fs::create_directories(config);
    writeFile(config / "user-dirs.dirs", text);
  }

  // Becomes `command`, run with the test's home and display from a folder
  // of no interest, as a desktop runs an entry. The process is the program
  // once the launcher has handed over to it.
  [[noreturn]] void becomeCommand(const std::vector<std::string>& command, const std::vector<std::string>& env = {}) {
    if (::chdir((m_dir.path() / "elsewhere").c_str()) != 0) ::_exit(127);
    ::setenv("HOME", m_home.c_str(), 1);
    if (m_configHome)
      ::setenv("XDG_CONFIG_HOME", m_configHome->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_RUNTIME_DIR", (m_dir.path() / "runtime").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (m_dir.path() / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_dir.path() / "data").c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::setenv("DISPLAY", m_display.name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // The update check goes to a proxy that refuses at once: no network needed.
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  pid_t startCommand(const std::vector<std::string>& command) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    becomeCommand(command);
  }

  // Starts Mirtal from the menu entry and waits for its window; false, with
  // a failure, when the window does not come.
  bool startFromMenu() {
    const auto command = menuCommand(entryFile());
    if (command.empty()) return false;
    m_pid = startCommand(command);
    bool shown = false;
    int status = 0;
    (void)waitUntil(
        [&] {
          if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return true;
          }
          for (const auto& w : m_x.windowsOf(m_pid)) shown = shown || w.title == kTitle;
          return shown;
        },
        30000);
    if (!shown) ADD_FAILURE() << "no window \"" << kTitle << "\"" << (m_pid < 0 ? ": the program ended" : "");
    return shown;
  }

  // The folder the running program works in.
  fs::path programFolder() const { return fs::read_symlink("/proc/" + std::to_string(m_pid) + "/cwd"); }

  void endProgram() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

  static inline std::unique_ptr<TempDir> s_root;
  static inline fs::path s_prefix;
  static inline std::string s_installLog;
  static inline bool s_installed = false;

  TempDir m_dir{"mirtal-menu-start"};
  fs::path m_home;
  std::optional<fs::path> m_configHome;
  pid_t m_pid = -1;
  VirtualDisplay m_display;
  XInput m_x{m_display.name()};
};

}  // namespace

TEST_F(Installed, PutsTheStarterBaseReadOnlyBesideTheProgram) {
  const std::string starter = fileBytes(MIRTAL_STARTER_BASE);
  const std::string notices = fileBytes(MIRTAL_STARTER_NOTICES);
  ASSERT_GT(starter.size(), 100000u);
  ASSERT_NE(notices, "<missing>");
  const fs::path base = installed(MIRTAL_INSTALL_DATADIR, "mirtal/starter-base.txt");
  EXPECT_FALSE(fs::exists(installed(MIRTAL_INSTALL_DATADIR, "mirtal/bd.txt")));
  EXPECT_EQ(describe(fileBytes(base)), "the starter base");
  EXPECT_EQ(fs::status(base).permissions(), kReadWriteForOwner);
  EXPECT_EQ(fileBytes(installed(MIRTAL_INSTALL_DATADIR, "mirtal/starter-base-notices.txt")), notices);
  EXPECT_EQ(fileBytes(installed(MIRTAL_INSTALL_DATADIR, "doc/mirtal/starter-base-notices.txt")), notices);
}

TEST_F(Installed, TheMenuEntryIsValidAndNamesTheLauncher) {
  if (std::string(MIRTAL_DESKTOP_FILE_VALIDATE).empty()) GTEST_SKIP() << "desktop-file-validate is missing";
  const auto validated =
      run({MIRTAL_DESKTOP_FILE_VALIDATE, u8s(installed(MIRTAL_INSTALL_DATADIR, "applications/mirtal.desktop"))});
  EXPECT_EQ(validated.status, 0) << validated.output;
  EXPECT_EQ(validated.output, "");
  const fs::path launcher = installed(MIRTAL_INSTALL_LIBEXECDIR, "mirtal/start-in-documents");
  EXPECT_EQ(menuCommand(entryFile()), std::vector<std::string>{u8s(launcher)}) << entry();
  EXPECT_EQ(::access(launcher.c_str(), X_OK), 0) << launcher;
}

TEST_F(Installed, StartsInTheDocumentsFolderWithTheStarterBaseUnlessOneIsThere) {
  const std::string starter = fileBytes(MIRTAL_STARTER_BASE);
  // A base of the user's own, in the form the program writes, so that the
  // program leaves it as it is too.
  const std::string users = w("дом\r\nкот\r\nмой\r\n");
  // @HOME@ is the home folder, @ROOT@ a folder outside it.
  struct Case {
    const char* name;
    const char* userDirs;  // user-dirs.dirs; none when null
    bool configHomeElsewhere;
    std::vector<const char*> folders;  // made before the start
    const char* expected;              // where the program must work
    const std::string* existing;       // the bd.txt there before the start
  };
  const std::string empty;
  const Case cases[] = {
      {"Documents with a Cyrillic name and a space",
       "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\nXDG_DOCUMENTS_DIR=\"$HOME/Мои документы\"\n",
       false,
       {"@HOME@/Рабочий стол", "@HOME@/Мои документы"},
       "@HOME@/Мои документы",
       nullptr},
      {"no user-dirs.dirs: the home folder", nullptr, false, {}, "@HOME@", nullptr},
      {"no Documents line (one commented out): the home folder",
       "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n# XDG_DOCUMENTS_DIR=\"$HOME/Загрузки\"\n",
       false,
       {"@HOME@/Загрузки"},
       "@HOME@",
       nullptr},
      {"Documents set to the home folder", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", false, {}, "@HOME@", nullptr},
      {"a Documents folder that is missing: the home folder, nothing made",
       "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n",
       false,
       {},
       "@HOME@",
       nullptr},
      {"an absolute path",
       "XDG_DOCUMENTS_DIR=\"@ROOT@/Общие тексты\"\n",
       false,
       {"@ROOT@/Общие тексты"},
       "@ROOT@/Общие тексты",
       nullptr},
      {"quotes, a dollar, a backslash and a backquote in the name",
       "XDG_DOCUMENTS_DIR=\"$HOME/Мои \\\"тексты\\\" \\$HOME \\\\ \\`\"\n",
       false,
       {"@HOME@/Мои \"тексты\" $HOME \\ `"},
       "@HOME@/Мои \"тексты\" $HOME \\ `",
       nullptr},
      {"the last line wins",
       "XDG_DOCUMENTS_DIR=\"$HOME/Старые\"\nXDG_DOCUMENTS_DIR=\"$HOME/Новые\"\n",
       false,
       {"@HOME@/Старые", "@HOME@/Новые"},
       "@HOME@/Новые",
       nullptr},
      {"user-dirs.dirs under XDG_CONFIG_HOME",
       "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n",
       true,
       {"@HOME@/Документы"},
       "@HOME@/Документы",
       nullptr},
      {"the user's own bd.txt is left as it is",
       "XDG_DOCUMENTS_DIR=\"$HOME/Мои документы\"\n",
       false,
       {"@HOME@/Мои документы"},
       "@HOME@/Мои документы",
       &users},
      {"an empty bd.txt stays empty",
       "XDG_DOCUMENTS_DIR=\"$HOME/Мои документы\"\n",
       false,
       {"@HOME@/Мои документы"},
       "@HOME@/Мои документы",
       &empty},
      {"the user's bd.txt in the home folder", nullptr, false, {}, "@HOME@", &users},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    endProgram();
    fs::remove_all(m_home);
    fs::remove_all(m_dir.path() / "outside");
    fs::create_directories(m_home);
    fs::create_directories(m_dir.path() / "outside");
    m_configHome.reset();
    const auto place = [&](const std::string& text) {
      return replaced(replaced(text, "@HOME@", u8s(m_home)), "@ROOT@", u8s(m_dir.path() / "outside"));
    };
    if (c.userDirs) writeUserDirs(place(c.userDirs), c.configHomeElsewhere);
    for (const char* f : c.folders) fs::create_directories(utf8Path(place(f)));
    const fs::path folder = utf8Path(place(c.expected));
    if (c.existing) writeFile(folder / "bd.txt", *c.existing);
    const auto before = namesIn(folder);

    if (!startFromMenu()) continue;
    EXPECT_EQ(u8s(programFolder()), u8s(fs::canonical(folder)));
    EXPECT_TRUE(waitUntil([&] { return fs::exists(folder / "info.txt"); }, 10000)) << "the program wrote no info.txt";
    const std::string bytes = fileBytes(folder / "bd.txt");
    EXPECT_EQ(describe(bytes), describe(c.existing ? *c.existing : starter));
    if (!c.existing) {
      struct stat st {};
      ASSERT_EQ(::stat((folder / "bd.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0644u);
      EXPECT_EQ(st.st_uid, ::getuid());
      EXPECT_EQ(st.st_nlink, 1u) << "the copy still has a second name";
      EXPECT_EQ(::access((folder / "bd.txt").c_str(), W_OK), 0);
    }
    // Nothing else is left in the folder: no half copy, no folder made.
    std::set<std::string> added;
    for (const auto& n : namesIn(folder))
      if (!before.count(n)) added.insert(n);
    EXPECT_EQ(joined(added), c.existing ? "{info.txt}" : "{bd.txt, info.txt}");
    endProgram();
  }
}

TEST_F(Installed, ASecondStartLeavesTheCopyAsItIs) {
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Мои документы\"\n", false);
  const fs::path folder = m_home / utf8Path("Мои документы");
  fs::create_directories(folder);
  ASSERT_TRUE(startFromMenu());
  endProgram();
  struct stat first {};
  ASSERT_EQ(::stat((folder / "bd.txt").c_str(), &first), 0);
  const std::string bytes = fileBytes(folder / "bd.txt");
  // The mtime would show a copy written over it; the inode, one put in its place.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(startFromMenu());
  EXPECT_EQ(u8s(programFolder()), u8s(fs::canonical(folder)));
  struct stat second {};
  ASSERT_EQ(::stat((folder / "bd.txt").c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino);
  EXPECT_EQ(second.st_mtim.tv_sec, first.st_mtim.tv_sec);
  EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
  EXPECT_EQ(describe(fileBytes(folder / "bd.txt")), describe(bytes));
}

TEST_F(Installed, ALinkNamedBdTxtIsLeftAlone) {
  // A link to a base elsewhere that is not there now (a folder not
  // mounted): writing through it would put a file where the user did not.
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Мои документы\"\n", false);
  const fs::path folder = m_home / utf8Path("Мои документы");
  fs::create_directories(folder);
  const fs::path target = m_dir.path() / "unmounted" / "bd.txt";
  fs::create_symlink(target, folder / "bd.txt");
  ASSERT_TRUE(startFromMenu());
  EXPECT_EQ(u8s(programFolder()), u8s(fs::canonical(folder)));
  // The start says the base cannot be read; the close, with nothing learned,
  // makes nothing and ends the program.
  std::vector<XInput::WindowId> report, window;
  ASSERT_TRUE(waitUntil(
      [&] {
        report.clear();
        window.clear();
        for (const auto& w : m_x.windowsOf(m_pid)) (w.title == kTitle ? window : report).push_back(w.id);
        return !report.empty() && !window.empty();
      },
      20000))
      << "no error report about the link";
  m_x.requestClose(report.front());
  m_x.requestClose(window.front());
  int status = 0;
  ASSERT_TRUE(waitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, 20000)) << "no close";
  m_pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_symlink(folder / "bd.txt"));
  EXPECT_EQ(fs::read_symlink(folder / "bd.txt"), target);
  EXPECT_FALSE(fs::exists(m_dir.path() / "unmounted"));
  EXPECT_EQ(joined(namesIn(folder)), "{bd.txt, info.txt}");
}

// The launcher only chooses the folder; the starter base is the program's
// to place (wordbase/tests/ProgramFilesTest.cpp starts copies at once).
TEST_F(Installed, TheLauncherCopiesNothing) {
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Мои документы\"\n", false);
  const fs::path folder = m_home / utf8Path("Мои документы");
  fs::create_directories(folder);
  const fs::path stub = m_dir.path() / utf8Path("другая установка");
  const fs::path launcher = stub / MIRTAL_INSTALL_LIBEXECDIR / "mirtal" / "start-in-documents";
  fs::create_directories(launcher.parent_path());
  fs::copy_file(installed(MIRTAL_INSTALL_LIBEXECDIR, "mirtal/start-in-documents"), launcher);
  fs::create_directories(stub / MIRTAL_INSTALL_DATADIR / "mirtal");
  fs::copy_file(MIRTAL_STARTER_BASE, stub / MIRTAL_INSTALL_DATADIR / "mirtal" / "starter-base.txt");
  // A stand-in for the program that says where it runs and what it finds.
  const fs::path program = stub / MIRTAL_INSTALL_BINDIR / "mirtal";
  fs::create_directories(program.parent_path());
  const fs::path log = m_dir.path() / "seen.txt";
  writeFile(program, "#!/bin/sh\nls -A >'" + log.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all);
  const pid_t pid = startCommand({launcher.string()});
  int status = 0;
  ASSERT_TRUE(waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20000));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(fileBytes(log), "");
  EXPECT_EQ(joined(namesIn(folder)), "{}");
}
