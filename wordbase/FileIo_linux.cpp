#include "wordbase/FileIo.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "wordbase/FileError.h"

namespace mirtal {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  int release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

FileIdentity identityFrom(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

}  // namespace

bool identityOf(const std::filesystem::path& file, FileIdentity& identity) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  identity = identityFrom(st);
  return true;
}

std::string readWholeFile(const std::filesystem::path& file, FileIdentity* identity) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer forever.
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) throw FileError(FileError::Kind::Open, file, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw FileError(FileError::Kind::Open, file, errno);
  if (S_ISDIR(st.st_mode)) throw FileError(FileError::Kind::Open, file, EISDIR);
  // A pipe, a socket or a device (a link to /dev/zero, say) has no end to
  // read to; only plain files hold words.
  if (!S_ISREG(st.st_mode)) throw FileError(FileError::Kind::Open, file, EINVAL);
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw FileError(FileError::Kind::Open, file, errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (identity) *identity = identityFrom(st);
  return bytes;
}

namespace {

// A name beside `file` that nothing has yet, as mkstemp would make it.
std::string tempNameBeside(const std::filesystem::path& file) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::string name = "." + file.filename().string() + ".";
  for (int i = 0; i < 6; ++i) name.push_back(letters[random() % 62]);
  return (file.parent_path() / name).string();
}

// Gives a name to a file opened with O_TMPFILE, beside `file`; false when the
// system will not (no /proc, and no right to link by descriptor).
bool nameAnonymous(int fd, const std::filesystem::path& file, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    name = tempNameBeside(file);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) continue;
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) continue;
    return false;
  }
  return false;
}

// Gives `bytes` the mode, writes them all, flushes them to disk and reads
// the file's identity; 0, or the system's reason.
int fillAndFlush(int fd, std::string_view bytes, mode_t mode, FileIdentity& identity, bool durable = true) {
  if (::fchmod(fd, mode) != 0) return errno;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(put);
  }
  if (durable && ::fsync(fd) != 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  identity = identityFrom(st);
  return 0;
}

// Removes a temporary file unless it was renamed into place.
struct RemoveUnlessKept {
  std::string path;
  ~RemoveUnlessKept() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

namespace {

// Writes `bytes` with `mode` into a new file beside `file`, flushed to disk;
// gives its name and identity through `temp` and `written`, or the system's
// reason. The name is what the caller renames or links into place.
int writeBeside(const std::filesystem::path& dir, const std::filesystem::path& file, std::string_view bytes,
                mode_t mode, RemoveUnlessKept& temp, FileIdentity& written, bool durable = true) {
#ifdef O_TMPFILE
  // A file with no name until it is complete: a save killed halfway leaves
  // nothing behind. Only the moment between naming and renaming it can.
  {
    Fd fd(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.get() >= 0) {
      if (const int err = fillAndFlush(fd.get(), bytes, mode, written, durable)) return err;
      std::string named;
      if (nameAnonymous(fd.get(), dir / file.filename(), named)) {
        temp.path = named;
        if (::close(fd.release()) != 0) return errno;
        return 0;
      }
    }
  }
#endif
  // Where the system has no nameless files, or cannot name one, a named
  // temporary file does the same, short of cleaning up after a kill.
  std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  Fd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (fd.get() < 0) return errno;
  temp.path = tmpl;
  if (const int err = fillAndFlush(fd.get(), bytes, mode, written, durable)) return err;
  if (::close(fd.release()) != 0) return errno;
  return 0;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

// Makes a rename or a link in `dir` durable.
void syncFolder(const std::filesystem::path& dir) {
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());
}

mode_t defaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void writeWholeFile(const std::filesystem::path& file, std::string_view bytes, FileIdentity* identity, bool durable) {
  const auto fail = [&](int err) { throw FileError(FileError::Kind::Create, file, err); };

  mode_t mode = 0666;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    // A read-only file stays read-only for us too, even when we run as root.
    if ((st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0) fail(EACCES);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    fail(errno);
  } else {
    mode = defaultMode();
  }

  const std::filesystem::path dir = folderOf(file);
  RemoveUnlessKept temp;
  FileIdentity written;
  if (const int err = writeBeside(dir, file, bytes, mode, temp, written, durable)) fail(err);
  if (::rename(temp.path.c_str(), file.c_str()) != 0) fail(errno);
  temp.path.clear();
  if (durable) syncFolder(dir);
  // Taken from the file we wrote, not from the path: another copy of the
  // program may have put its own file there since.
  if (identity) *identity = written;
}

bool createNewFile(const std::filesystem::path& file, std::string_view bytes) {
  const auto fail = [&](int err) { throw FileError(FileError::Kind::Create, file, err); };
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) return false;
  if (errno != ENOENT) fail(errno);
  const std::filesystem::path dir = folderOf(file);
  RemoveUnlessKept temp;
  FileIdentity written;
  if (const int err = writeBeside(dir, file, bytes, defaultMode(), temp, written)) fail(err);
  // A rename that refuses to replace, or where the file system cannot, a
  // link: both fail when the name is taken, even by a dangling link.
  if (::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) {
    temp.path.clear();
  } else if (errno == EEXIST) {
    return false;
  } else if (::link(temp.path.c_str(), file.c_str()) != 0) {
    if (errno == EEXIST) return false;
    fail(errno);
  }
  syncFolder(dir);
  return true;
}

FolderLock::FolderLock(const std::filesystem::path& file, std::chrono::milliseconds patience) {
  const std::filesystem::path dir = folderOf(file);
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      m_lock = fd.release();
      return;
    }
    // A copy that hangs must not hang us: past the patience, go on unguarded.
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
    ::usleep(2000);
  }
}

FolderLock::~FolderLock() {
  if (m_lock < 0) return;
  // Let go explicitly: a child forked meanwhile shares the open folder, and
  // closing our descriptor alone would leave the lock with it.
  const int fd = static_cast<int>(m_lock);
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace mirtal
