// A save of bd.txt reaches the disk: the new file is flushed before it is
// renamed over the old one. This program puts its own FlushFileBuffers in
// place of the system's for the core's calls, records which file each call
// was given and which file stood at the watched path at that moment, and
// goes on to the system's call. (NTFS journals the rename itself: a folder
// needs no flush of its own.)

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/ImportHook_win32.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/WordBase.h"

namespace fs = std::filesystem;
using namespace mirtal;
using namespace mirtal::test;

namespace {

struct FileId {
  DWORD volume = 0;
  ULONGLONG index = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> idOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileId> idAt(const fs::path& file) {
  const HANDLE h =
      ::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto id = idOf(h);
  ::CloseHandle(h);
  return id;
}

struct Flush {
  std::optional<FileId> file;
  std::optional<FileId> atPath;  // the file at the watched path when the flush was made
};

std::vector<Flush>* g_flushes = nullptr;
fs::path g_watched;
ImportHook* g_hook = nullptr;

BOOL WINAPI recordedFlush(HANDLE h) {
  if (g_flushes) g_flushes->push_back({idOf(h), idAt(g_watched)});
  return g_hook->original<BOOL(WINAPI*)(HANDLE)>()(h);
}

TEST(SaveSync, TheNewFileIsFlushedBeforeTheRename) {
  ImportHook hook("kernel32.dll", "FlushFileBuffers", reinterpret_cast<void*>(&recordedFlush));
  g_hook = &hook;
  struct Case {
    const char* name;
    std::optional<std::string> old;
  } cases[] = {{"no bd.txt before", std::nullopt}, {"over an old bd.txt", w("старое\r\n")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "bd.txt";
    g_watched = file;
    if (c.old) writeFile(file, *c.old);
    WordBase base;
    base.add(w("новое"));

    std::vector<Flush> flushes;
    g_flushes = &flushes;
    base.save(file);
    g_flushes = nullptr;

    const auto saved = idAt(file);
    ASSERT_TRUE(saved);
    const Flush* flush = nullptr;
    for (const Flush& f : flushes)
      if (f.file == saved) flush = &f;
    ASSERT_NE(flush, nullptr) << "the new file was never flushed";
    EXPECT_NE(flush->atPath, saved) << "flushed only after it took the name";
  }
  g_hook = nullptr;
}

}  // namespace
