// bd.txt on Windows: a folder with a Cyrillic name, the error texts with the
// system's reasons, the save killed at any moment by another process, the
// lock and the merge between copies of the program running at once, one of
// them removing a word.
//
// The test program starts copies of itself as the second program: with
// "--child <role> <folder>" it plays that role instead of running the tests.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/FileErrorCheck.h"
#include "tests/ImportHook_win32.h"
#include "tests/TempDir.h"
#include "tests/TestRun.h"
#include "wordbase/Cp1251.h"
#include "wordbase/FileError.h"
#include "wordbase/FileIo.h"
#include "wordbase/SystemError.h"
#include "wordbase/WordBase.h"

namespace fs = std::filesystem;

namespace mirtal {
namespace {

std::string cp(const char16_t* text) { return cp1251::fromUtf16(text); }

// A folder of the given name (Cyrillic names among them) in a TempDir of its own.
class Folder {
 public:
  explicit Folder(const std::wstring& leaf = L"") : m_path(leaf.empty() ? m_root.path() : m_root.path() / leaf) {
    fs::create_directories(m_path);
  }
  const fs::path& path() const { return m_path; }
  // Names in the folder other than `keep` and the record of removals that
  // every save of it writes beside it.
  std::vector<std::wstring> othersThan(const std::wstring& keep) const {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(m_path)) {
      const std::wstring name = entry.path().filename().wstring();
      if (name != keep && name != L"." + keep + L".removed") names.push_back(name);
    }
    return names;
  }

 private:
  test::TempDir m_root;
  fs::path m_path;
};

std::string baseBytes(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += w + "\r\n";
  return out;
}

// The running copy of the test program started again in a role.
class Child {
 public:
  Child(const std::string& role, const fs::path& folder) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --child " + std::wstring(role.begin(), role.end()) +
                           L" \"" + folder.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info))
      throw std::runtime_error("Cannot start a child: " + systemReason(lastSystemError()));
    ::CloseHandle(m_info.hThread);
  }
  ~Child() {
    if (m_info.hProcess) {
      ::TerminateProcess(m_info.hProcess, 9);
      ::WaitForSingleObject(m_info.hProcess, INFINITE);
      ::CloseHandle(m_info.hProcess);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void kill() { ::TerminateProcess(m_info.hProcess, 9), ::WaitForSingleObject(m_info.hProcess, INFINITE); }
  // The exit code, or -1 when it has not ended within `timeout`.
  int wait(std::chrono::milliseconds timeout) {
    if (::WaitForSingleObject(m_info.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(m_info.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  PROCESS_INFORMATION m_info{};
};

// A named event the test and its children share, by a name built from the folder.
HANDLE event(const fs::path& folder, const wchar_t* what) {
  std::wstring name = L"Local\\mirtal-test-" + std::to_wstring(std::hash<std::wstring>()(folder.wstring())) + what;
  return ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
}

bool waitFor(HANDLE e, std::chrono::milliseconds timeout) {
  return ::WaitForSingleObject(e, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

// Two bases of many words each, so that a save takes long enough to be hit:
// a kill must leave one or the other whole.
std::vector<std::string> manyWords(char tag) {
  std::vector<std::string> words;
  for (int i = 0; i < 100000; ++i) words.push_back(std::string(1, tag) + std::to_string(1000000 + i));
  return words;
}

int childMain(const std::string& role, const fs::path& folder) {
  const fs::path file = folder / "bd.txt";
  if (role == "save-forever") {
    const std::string a = baseBytes(manyWords('a')), b = baseBytes(manyWords('b'));
    HANDLE started = event(folder, L"started");
    for (unsigned i = 0;; ++i) {
      writeWholeFile(file, i % 2 ? b : a);
      ::SetEvent(started);
    }
  }
  if (role == "hold-lock") {
    const FolderLock lock(file, std::chrono::milliseconds(0));
    if (!lock.held()) return 2;
    ::SetEvent(event(folder, L"held"));
    waitFor(event(folder, L"release"), std::chrono::seconds(60));
    return 0;
  }
  if (role == "add-word" || role == "remove-word") {
    // One copy of the program that learns «кот», or removes «превет», and
    // saves when the test says: the test chooses which saves first.
    const std::wstring name(role.begin(), role.end());
    WordBase base("ru-RU");
    base.load(file);
    ::SetEvent(event(folder, (L"loaded-" + name).c_str()));
    if (!waitFor(event(folder, (L"go-" + name).c_str()), std::chrono::seconds(60))) return 5;
    if (role == "add-word")
      base.add(cp(u"кот"));
    else if (!base.remove(cp(u"превет")))
      return 4;
    base.save(file);
    return 0;
  }
  if (role.rfind("two-saves-", 0) == 0) {
    // A copy that learns a word and saves when told, then saves again (its
    // close) when told once more.
    const std::string word = role.substr(10);
    const std::wstring name(role.begin(), role.end());
    WordBase base("ru-RU");
    base.load(file);
    ::SetEvent(event(folder, (L"loaded-" + name).c_str()));
    if (!waitFor(event(folder, (L"learn-" + name).c_str()), std::chrono::seconds(60))) return 5;
    base.add(word);
    base.save(file);
    ::SetEvent(event(folder, (L"learned-" + name).c_str()));
    if (!waitFor(event(folder, (L"close-" + name).c_str()), std::chrono::seconds(60))) return 5;
    base.save(file);
    return 0;
  }
  if (role.rfind("learn-", 0) == 0) {
    // One copy of the program learning a word of its own now and then, as
    // two windows open on the same folder do.
    WordBase base("ru-RU");
    base.load(file);
    ::SetEvent(event(folder, std::wstring(L"loaded-" + std::wstring(role.begin(), role.end())).c_str()));
    waitFor(event(folder, L"go"), std::chrono::seconds(60));
    for (int i = 0; i < 20; ++i) {
      base.add(role.substr(6) + std::to_string(i));
      base.save(file);
    }
    return 0;
  }
  if (role == "save-other") {
    // Saves a word of its own as soon as the test reads bd.txt.
    ::SetEvent(event(folder, L"save-ready"));
    if (!waitFor(event(folder, L"reading"), std::chrono::seconds(60))) return 5;
    WordBase base("ru-RU");
    base.add(cp(u"другое"));
    try {
      base.save(file);
    } catch (const FileError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 4;
    }
    return 0;
  }
  if (role == "die-writing") {
    // Killed as the first bytes of the new file go out: what a crash, a
    // power cut of the process or the task manager does in mid-save.
    static test::ImportHook* hook = nullptr;
    struct Die {
      static BOOL WINAPI writeFile(HANDLE h, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
        if (::GetFileType(h) == FILE_TYPE_DISK) ::TerminateProcess(::GetCurrentProcess(), 7);
        return hook->original<decltype(&writeFile)>()(h, data, size, done, overlapped);
      }
    };
    test::ImportHook writes("kernel32.dll", "WriteFile", reinterpret_cast<void*>(&Die::writeFile));
    hook = &writes;
    writeWholeFile(file, "new\r\n");
    return 0;
  }
  return 3;
}

TEST(WindowsFile, CyrillicFolderRoundTrip) {
  const Folder dir(L"Мои документы");
  const fs::path file = dir.path() / "bd.txt";
  test::writeFile(file, cp(u"ёж\r\nПривет\nабв\r"));
  WordBase base("ru-RU");
  base.load(file);
  base.add(cp(u"яблоко"));
  base.save(file);
  EXPECT_EQ(test::fileBytes(file), baseBytes({cp(u"абв"), cp(u"ёж"), cp(u"Привет"), cp(u"яблоко")}));
  EXPECT_EQ(dir.othersThan(L"bd.txt"), std::vector<std::wstring>{});
}

TEST(WindowsFile, ASaveKeepsTheAttributesTheUserSet) {
  // A user who hid bd.txt, or kept it out of the search index, finds it so
  // after every save, though a save puts a new file in its place.
  const Folder dir(L"Скрытая база");
  const fs::path file = dir.path() / "bd.txt";
  test::writeFile(file, cp(u"старое\r\n"));
  const DWORD set = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), set));
  // What the file system keeps of them (Wine keeps no "not indexed"); hidden, every one does.
  const DWORD kept = ::GetFileAttributesW(file.c_str()) & set;
  ASSERT_TRUE(kept & FILE_ATTRIBUTE_HIDDEN);
  WordBase base("ru-RU");
  base.load(file);
  base.add(cp(u"новое"));
  base.save(file);
  ASSERT_EQ(test::fileBytes(file), cp(u"новое\r\nстарое\r\n"));
  const DWORD now = ::GetFileAttributesW(file.c_str());
  ASSERT_NE(now, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(now & set, kept) << std::hex << now;
}

TEST(WindowsFile, RelativeNameInACyrillicWorkingFolder) {
  const Folder dir(L"Мои тексты");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  WordBase base("ru-RU");
  base.add(cp(u"слово"));
  base.save("bd.txt");
  WordBase again("ru-RU");
  again.load("bd.txt");
  fs::current_path(before);
  EXPECT_EQ(test::fileBytes(dir.path() / "bd.txt"), cp(u"слово") + "\r\n");
  EXPECT_EQ(again.count(), 1u);
}

TEST(WindowsFile, ErrorTextsNameTheFullPathAndTheSystemsReason) {
  const Folder dir(L"Папка");
  const fs::path file = dir.path() / "bd.txt";
  test::writeFile(file, "old\r\n");
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  WordBase base("ru-RU");
  base.add("new");
  EXPECT_FILE_ERROR(base.save(file), FileError::Kind::Create, ERROR_ACCESS_DENIED, file);
  // The path in UTF-8, whatever the code page.
  EXPECT_NE(test::fileErrorText(FileError::Kind::Create, ERROR_ACCESS_DENIED, file)
                .find(reinterpret_cast<const char*>(u8"Папка\\bd.txt")),
            std::string::npos);
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test::fileBytes(file), "old\r\n");
  EXPECT_EQ(dir.othersThan(L"bd.txt"), std::vector<std::wstring>{});
}

TEST(WindowsFile, SystemReasonsAreTheSystemsOwnWords) {
  // The reasons come in the user's language: a user of a Russian Windows
  // reads them in Russian (the Wine runner makes the user Russian).
  if (PRIMARYLANGID(::GetUserDefaultUILanguage()) != LANG_RUSSIAN) GTEST_SKIP() << "the user's language is not Russian";
  const auto hasCyrillic = [](const std::string& utf8) {
    // Cyrillic letters are D0 or D1 followed by a byte of 80..BF in UTF-8.
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i)
      if ((utf8[i] == '\xD0' || utf8[i] == '\xD1') && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
        return true;
    return false;
  };
  // (A folder has words of the program's own: AFolderInPlaceOfTheFileIsRefused.)
  for (const int code : {int{ERROR_ACCESS_DENIED}, int{ERROR_FILE_NOT_FOUND}, int{ERROR_SHARING_VIOLATION}}) {
    SCOPED_TRACE(code);
    wchar_t buffer[512] = {};
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                     static_cast<DWORD>(code), 0, buffer, 512, nullptr);
    ASSERT_GT(n, 0u) << "the system has no words for it";
    const std::string reason = systemReason(code);
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason.back(), '\n');
    EXPECT_EQ(reason.find("System error"), std::string::npos);
    EXPECT_TRUE(hasCyrillic(reason)) << reason;
  }
}

TEST(WindowsFile, AFolderInPlaceOfTheFileIsRefused) {
  const Folder dir(L"Папка");
  const fs::path file = dir.path() / "bd.txt";
  fs::create_directory(file);
  WordBase base("ru-RU");
  // Said in words, not "access denied", which is what the system says of it.
  const auto reportOf = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const FileError& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_TRUE(
      test::showsFileError(reportOf([&] { base.load(file); }), FileError::Kind::Open, test::folderReason(), file));
  base.add("word");
  EXPECT_TRUE(
      test::showsFileError(reportOf([&] { base.save(file); }), FileError::Kind::Create, test::folderReason(), file));
  EXPECT_TRUE(fs::is_directory(file));
}

TEST(WindowsFile, ADeviceIsNotReadAsAFile) {
  try {
    readWholeFile("NUL");
    ADD_FAILURE() << "the NUL device was read as a file";
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileError::Kind::Open);
  }
}

TEST(WindowsFile, MissingFileReportsTheSystemsReason) {
  const Folder dir;
  const fs::path file = dir.path() / "bd.txt";
  EXPECT_FILE_ERROR(readWholeFile(file), FileError::Kind::Open, ERROR_FILE_NOT_FOUND, file);
}

TEST(WindowsFile, AFileHeldOpenByAnotherProgramKeepsItsBytes) {
  const Folder dir;
  const fs::path file = dir.path() / "bd.txt";
  test::writeFile(file, "old\r\n");
  // Held as an editor that shares reading only holds it.
  HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(writeWholeFile(file, "new\r\n"), FileError);
  ::CloseHandle(held);
  EXPECT_EQ(test::fileBytes(file), "old\r\n");
  EXPECT_EQ(dir.othersThan(L"bd.txt"), std::vector<std::wstring>{});
  writeWholeFile(file, "new\r\n");
  EXPECT_EQ(test::fileBytes(file), "new\r\n");
}

TEST(WindowsFile, IdentityIsTheFileWrittenAndChangesWithAnotherWriter) {
  const Folder dir;
  const fs::path file = dir.path() / "bd.txt";
  FileIdentity written, now;
  writeWholeFile(file, "one\r\n", &written);
  ASSERT_TRUE(identityOf(file, now));
  EXPECT_EQ(written, now);
  EXPECT_NE(written.ino, 0u);
  EXPECT_EQ(written.size, 5u);
  FileIdentity read;
  readWholeFile(file, &read);
  EXPECT_EQ(read, written);
  FileIdentity other;
  writeWholeFile(file, "two\r\n", &other);
  ASSERT_TRUE(identityOf(file, now));
  EXPECT_NE(now, written);
  EXPECT_EQ(now, other);
  EXPECT_FALSE(identityOf(dir.path() / "none.txt", now));
}

TEST(WindowsFile, ASaveMergesTheWordsAnotherCopyWroteMeanwhile) {
  const Folder dir;
  const fs::path file = dir.path() / "bd.txt";
  test::writeFile(file, "common\r\n");
  WordBase first("ru-RU"), second("ru-RU");
  first.load(file);
  second.load(file);
  second.add("second");
  second.save(file);
  first.add("first");
  first.save(file);
  EXPECT_EQ(test::fileBytes(file), "common\r\nfirst\r\nsecond\r\n");
}

TEST(WindowsFile, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  const Folder dir(L"Сохранение");
  const fs::path file = dir.path() / "bd.txt";
  const std::string a = baseBytes(manyWords('a')), b = baseBytes(manyWords('b'));
  std::mt19937 random(20);
  int strays = 0;
  constexpr int kKills = 20;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    HANDLE started = event(dir.path(), L"started");
    ::ResetEvent(started);
    {
      Child child("save-forever", dir.path());
      ASSERT_TRUE(waitFor(started, std::chrono::seconds(60))) << "the child never saved";
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
      child.kill();
    }
    ::CloseHandle(started);
    const std::string now = test::fileBytes(file);
    EXPECT_TRUE(now == a || now == b) << "bd.txt holds " << now.size() << " bytes";
    // A kill between the temporary file's unmarking and its rename leaves it.
    for (const auto& name : dir.othersThan(L"bd.txt")) {
      ++strays;
      fs::remove(dir.path() / name);
    }
  }
  RecordProperty("stray_temporary_files", strays);
  // What this test guards is bd.txt, checked whole after every kill. A
  // stray is a finished hidden copy, left only by a kill in the short step
  // between clearing its delete mark and the rename; the loop above does
  // nothing but save, so under Wine, where that step waits on the Wine
  // server, a random kill lands there now and then. That a kill in mid-write
  // leaves nothing is pinned without chance by the test below; here up to
  // nine in twenty are let pass, while one in two would mean the mark no
  // longer removes the file at all.
  EXPECT_LT(strays, kKills / 2) << "the delete-pending temporary file should go with a killed process";
}

TEST(WindowsFile, AKillWhileTheNewFileIsWrittenLeavesNothingBehind) {
  const Folder dir(L"Прерванное сохранение");
  const fs::path file = dir.path() / "bd.txt";
  test::writeFile(file, "old\r\n");
  Child child("die-writing", dir.path());
  ASSERT_EQ(child.wait(std::chrono::seconds(60)), 7) << "the child was not killed while writing";
  EXPECT_EQ(test::fileBytes(file), "old\r\n");
  // The temporary file was marked to go with the process's handles.
  EXPECT_EQ(dir.othersThan(L"bd.txt"), std::vector<std::wstring>{});
}

TEST(WindowsFile, AnotherCopySavesWhileThisOneReads) {
  // Another copy of the program saves bd.txt at the moment this one is
  // reading it: its save waits for the read to end, and neither fails.
  const Folder dir(L"Чтение");
  const fs::path file = dir.path() / "bd.txt";
  test::writeFile(file, cp(u"старое\r\n"));
  static test::ImportHook* hook = nullptr;
  static HANDLE reading = nullptr, ready = nullptr;
  struct Meanwhile {
    static BOOL WINAPI readFile(HANDLE h, LPVOID data, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
      if (HANDLE once = std::exchange(reading, nullptr)) {
        // The other copy is waiting to save; it is let go and given time
        // to try while this one holds the file open.
        waitFor(ready, std::chrono::seconds(60));
        ::SetEvent(once);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      return hook->original<decltype(&readFile)>()(h, data, size, done, overlapped);
    }
  };
  ready = event(dir.path(), L"save-ready");
  HANDLE go = event(dir.path(), L"reading");
  Child other("save-other", dir.path());
  {
    test::ImportHook reads("kernel32.dll", "ReadFile", reinterpret_cast<void*>(&Meanwhile::readFile));
    hook = &reads;
    reading = go;
    WordBase base("ru-RU");
    EXPECT_NO_THROW(base.load(file));
    reading = nullptr;
    // This copy read the file as it was.
    EXPECT_EQ(base.count(), 1u);
    EXPECT_NE(base.find(cp(u"старое")), WordBase::npos);
  }
  EXPECT_EQ(other.wait(std::chrono::seconds(60)), 0) << "the other copy's save failed";
  EXPECT_EQ(test::fileBytes(file), cp(u"другое\r\nстарое\r\n"));
  ::CloseHandle(go);
  ::CloseHandle(ready);
  EXPECT_EQ(dir.othersThan(L"bd.txt"), std::vector<std::wstring>{});
}

TEST(WindowsFile, TheLockMakesASecondProcessWaitAndGoesWithItsHolder) {
  const Folder dir(L"Замок");
  const fs::path file = dir.path() / "bd.txt";
  HANDLE held = event(dir.path(), L"held");
  HANDLE release = event(dir.path(), L"release");
  {
    Child child("hold-lock", dir.path());
    ASSERT_TRUE(waitFor(held, std::chrono::seconds(60)));
    {
      const FolderLock blocked(file, std::chrono::milliseconds(300));
      EXPECT_FALSE(blocked.held());
    }
    ::SetEvent(release);
    EXPECT_EQ(child.wait(std::chrono::seconds(60)), 0);
    const FolderLock mine(file, std::chrono::seconds(10));
    EXPECT_TRUE(mine.held());
  }
  ::ResetEvent(held);
  ::ResetEvent(release);
  {
    // A holder that is killed lets go with its handles.
    Child child("hold-lock", dir.path());
    ASSERT_TRUE(waitFor(held, std::chrono::seconds(60)));
    child.kill();
    const FolderLock mine(file, std::chrono::seconds(10));
    EXPECT_TRUE(mine.held());
  }
  ::CloseHandle(held);
  ::CloseHandle(release);
  // No lock file stays behind.
  EXPECT_EQ(dir.othersThan(L"bd.txt"), std::vector<std::wstring>{});
}

TEST(WindowsFile, CopiesSavingAtOnceKeepEachOthersWords) {
  const Folder dir(L"Две копии");
  const fs::path file = dir.path() / "bd.txt";
  test::writeFile(file, "common\r\n");
  HANDLE go = event(dir.path(), L"go");
  HANDLE loadedX = event(dir.path(), L"loaded-learn-x"), loadedY = event(dir.path(), L"loaded-learn-y");
  {
    Child first("learn-x", dir.path()), second("learn-y", dir.path());
    // Both have read the file before either writes.
    ASSERT_TRUE(waitFor(loadedX, std::chrono::seconds(60)));
    ASSERT_TRUE(waitFor(loadedY, std::chrono::seconds(60)));
    ::SetEvent(go);
    EXPECT_EQ(first.wait(std::chrono::seconds(120)), 0);
    EXPECT_EQ(second.wait(std::chrono::seconds(120)), 0);
  }
  ::CloseHandle(go);
  ::CloseHandle(loadedX);
  ::CloseHandle(loadedY);
  WordBase result("ru-RU");
  result.load(file);
  EXPECT_EQ(result.count(), 41u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(result.find("x" + std::to_string(i)), WordBase::npos) << i;
    EXPECT_NE(result.find("y" + std::to_string(i)), WordBase::npos) << i;
  }
  EXPECT_EQ(dir.othersThan(L"bd.txt"), std::vector<std::wstring>{});
}

TEST(WindowsFile, ACopysRemovalAndAnothersLearningBothStayInEitherOrder) {
  for (const bool learnerFirst : {true, false}) {
    SCOPED_TRACE(learnerFirst ? "the learning copy saves first" : "the removing copy saves first");
    const Folder dir(L"Две копии");
    const fs::path file = dir.path() / "bd.txt";
    test::writeFile(file, cp(u"превет\r\nпривет\r\n"));
    HANDLE loadedAdd = event(dir.path(), L"loaded-add-word"), loadedRemove = event(dir.path(), L"loaded-remove-word");
    HANDLE goAdd = event(dir.path(), L"go-add-word"), goRemove = event(dir.path(), L"go-remove-word");
    {
      Child adding("add-word", dir.path()), removing("remove-word", dir.path());
      // Both have read the file before either writes.
      ASSERT_TRUE(waitFor(loadedAdd, std::chrono::seconds(60)));
      ASSERT_TRUE(waitFor(loadedRemove, std::chrono::seconds(60)));
      Child& first = learnerFirst ? adding : removing;
      Child& second = learnerFirst ? removing : adding;
      ::SetEvent(learnerFirst ? goAdd : goRemove);
      EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0);
      ::SetEvent(learnerFirst ? goRemove : goAdd);
      EXPECT_EQ(second.wait(std::chrono::seconds(60)), 0);
    }
    for (HANDLE h : {loadedAdd, loadedRemove, goAdd, goRemove}) ::CloseHandle(h);
    EXPECT_EQ(test::fileBytes(file), cp(u"кот\r\nпривет\r\n"));
    EXPECT_EQ(dir.othersThan(L"bd.txt"), std::vector<std::wstring>{});
  }
}

// B learns and saves; the file is emptied or deleted (a sync client, a disk
// tool); A learns and saves; B closes: B's word stays in the file.
TEST(WindowsFile, AFileEmptiedOrDeletedBetweenTwoCopiesSavesLosesNoWord) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "emptied");
    const Folder dir(L"Две копии");
    const fs::path file = dir.path() / "bd.txt";
    test::writeFile(file, "a\r\n");
    const auto ev = [&](const wchar_t* what, const char* who) {
      return event(dir.path(), (std::wstring(what) + L"two-saves-" + std::wstring(who, who + 1)).c_str());
    };
    {
      Child a("two-saves-c", dir.path()), b("two-saves-b", dir.path());
      ASSERT_TRUE(waitFor(ev(L"loaded-", "c"), std::chrono::seconds(60)));
      ASSERT_TRUE(waitFor(ev(L"loaded-", "b"), std::chrono::seconds(60)));
      ::SetEvent(ev(L"learn-", "b"));
      ASSERT_TRUE(waitFor(ev(L"learned-", "b"), std::chrono::seconds(60)));
      if (deleted)
        fs::remove(file);
      else
        test::writeFile(file, "");
      ::SetEvent(ev(L"learn-", "c"));
      ASSERT_TRUE(waitFor(ev(L"learned-", "c"), std::chrono::seconds(60)));
      ::SetEvent(ev(L"close-", "b"));
      EXPECT_EQ(b.wait(std::chrono::seconds(60)), 0);
      ::SetEvent(ev(L"close-", "c"));
      EXPECT_EQ(a.wait(std::chrono::seconds(60)), 0);
    }
    EXPECT_EQ(test::fileBytes(file), "a\r\nb\r\nc\r\n");
  }
}

}  // namespace
}  // namespace mirtal

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") {
    // The folder comes as UTF-16 from the command line, not through the code page.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const int code = mirtal::childMain(argv[2], fs::path(wide[3]));
    ::LocalFree(wide);
    return code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return mirtal::test::runAllTests();
}
