// The window started on a bd.txt that only POSIX systems make: a file its
// user may not read, a named pipe. It starts without waiting and never
// writes over what it could not read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLabel>
#include <cerrno>

#include "WindowTest.h"
#include "tests/FileErrorCheck.h"
#include "tests/TestText.h"

using mirtal::FileError;
using namespace mirtal::test;

namespace {

// Runs a block with the effective user of "nobody", where file modes bind.
class AsNobody {
 public:
  AsNobody() {
    if (::geteuid() == 0) m_switched = ::seteuid(65534) == 0;
  }
  ~AsNobody() {
    if (m_switched) (void)::seteuid(0);
  }

 private:
  bool m_switched = false;
};

}  // namespace

TEST_F(WindowTest, ABaseThatCannotBeReadAtStartIsNeverWrittenOver) {
  writeFile("bd.txt", w("старое\r\n"));
  ::chmod("bd.txt", 0200);
  ::chmod(dir.path().c_str(), 0777);
  {
    AsNobody nobody;
    if (::faccessat(AT_FDCWD, "bd.txt", R_OK, AT_EACCESS) == 0) GTEST_SKIP() << "cannot make a file unreadable here";
    open();
    const std::string report = takeErrorReport();
    EXPECT_TRUE(showsFileError(report, FileError::Kind::Open, EACCES, dir.path() / "bd.txt"));
    EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе");
    EXPECT_FALSE(close());
    EXPECT_TRUE(showsFileError(takeErrorReport(), FileError::Kind::Open, EACCES, dir.path() / "bd.txt"));
    form->hide();
  }
  ::chmod("bd.txt", 0600);
  EXPECT_EQ(fileBytes("bd.txt"), w("старое\r\n"));
}

TEST_F(WindowTest, ANamedPipeIsNeitherWaitedOnNorReplaced) {
  ASSERT_EQ(::mkfifo("bd.txt", 0644), 0);
  QElapsedTimer took;
  took.start();
  open();
  EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе");
  // Reading a pipe would wait for a writer for ever; saving over it would
  // throw away what some other program means to feed it.
  EXPECT_TRUE(showsFileError(refusedCloseReport(), FileError::Kind::Open, EINVAL, "bd.txt"));
  EXPECT_LT(took.elapsed(), 10000);
  struct stat st {};
  ASSERT_EQ(::lstat("bd.txt", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
