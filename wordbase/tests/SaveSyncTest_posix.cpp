// A save of bd.txt reaches the disk: the new file is flushed before it is
// renamed over the old one, and the folder after the rename. This program
// puts its own fsync and fdatasync in front of the system's, records what
// each call was given and what the path held at that moment, and goes on to
// the system's call.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/FileIo.h"
#include "wordbase/WordBase.h"

namespace {

struct Flush {
  dev_t dev;
  ino_t ino;
  bool folder;
  ino_t atPath;  // the file at the watched path when the flush was made; 0 when none
};

std::vector<Flush>* g_flushes = nullptr;
std::string g_watched;

int recorded(int fd, const char* name) {
  using Call = int (*)(int);
  auto* real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
  if (g_flushes) {
    struct stat st {
    }, at{};
    if (::fstat(fd, &st) == 0)
      g_flushes->push_back(
          {st.st_dev, st.st_ino, S_ISDIR(st.st_mode), ::stat(g_watched.c_str(), &at) == 0 ? at.st_ino : 0});
  }
  return real ? real(fd) : -1;
}

}  // namespace

extern "C" int fsync(int fd) { return recorded(fd, "fsync"); }
extern "C" int fdatasync(int fd) { return recorded(fd, "fdatasync"); }

using namespace mirtal;
using namespace mirtal::test;

TEST(SaveSync, TheNewFileIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
  struct Case {
    const char* name;
    std::optional<std::string> old;
  } cases[] = {{"no bd.txt before", std::nullopt}, {"over an old bd.txt", w("старое\r\n")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempCwd dir;
    g_watched = (dir.path() / "bd.txt").string();
    if (c.old) writeWholeFile("bd.txt", *c.old);
    WordBase base;
    base.add(w("новое"));

    std::vector<Flush> flushes;
    g_flushes = &flushes;
    base.save("bd.txt");
    g_flushes = nullptr;

    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat("bd.txt", &file), 0);
    ASSERT_EQ(::stat(".", &folder), 0);
    std::optional<std::size_t> fileFlush, folderFlush;
    for (std::size_t i = 0; i < flushes.size(); ++i) {
      const Flush& f = flushes[i];
      if (!f.folder && f.dev == file.st_dev && f.ino == file.st_ino && !fileFlush) fileFlush = i;
      if (f.folder && f.dev == folder.st_dev && f.ino == folder.st_ino) folderFlush = i;
    }
    ASSERT_TRUE(fileFlush) << "the new file was never flushed";
    EXPECT_NE(flushes[*fileFlush].atPath, file.st_ino) << "flushed only after it took the name";
    ASSERT_TRUE(folderFlush) << "the folder was never flushed";
    EXPECT_GT(*folderFlush, *fileFlush);
    EXPECT_EQ(flushes[*folderFlush].atPath, file.st_ino) << "the folder was flushed before the rename";
  }
}
