/*
 * Reads files whole through a descriptor, and replaces them by way of a temporary file in the same
 * folder. A write keeps a fixed order: check the target, create the temporary file, set its mode,
 * fill, flush, close, rename. Until the rename the old content stays in place, and a failure up to
 * then throws and removes the temporary file. Fd closes its descriptor on leaving scope, also when
 * an exception is thrown.
 */
#include "wordbase/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  // Hands the descriptor over and leaves -1, so that the destructor does not close the same number
  // a second time.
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
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw FileError(FileError::Kind::Open, file, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw FileError(FileError::Kind::Open, file, errno);
  // Opening a folder read-only succeeds, so it has to be refused here.
  if (S_ISDIR(st.st_mode)) throw FileError(FileError::Kind::Open, file, EISDIR);
  std::string bytes;
  // Only a hint: the loop below reads until read gives 0, whatever size was reported.
  if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileError::Kind::Open, file, errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (identity) *identity = identityFrom(st);
  return bytes;
}

void writeWholeFile(const std::filesystem::path& file, std::string_view bytes, FileIdentity* identity) {
  const auto fail = [&](int err) { throw FileError(FileError::Kind::Create, file, err); };

  mode_t mode = 0666;
  bool existed = false;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    existed = true;
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    // A read-only file stays read-only for us too, even when we run as root.
    if ((st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0) fail(EACCES);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    fail(errno);
  }

  std::filesystem::path dir = file.parent_path();
  // The same folder keeps the rename within one file system; "data/a.txt" gives
  // "data/.a.txt.XXXXXX".
  std::string tmpl = (dir.empty() ? std::string(".") : dir.string()) + "/." +
                     file.filename().string() + ".XXXXXX";
  Fd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (fd.get() < 0) fail(errno);
  const std::string tmpPath = tmpl;
  struct Cleanup {
    const std::string& path;
    bool armed = true;
    ~Cleanup() {
      if (armed) ::unlink(path.c_str());
    }
  } cleanup{tmpPath};

  // mkostemp creates the file for its owner alone, so the mode is set in both cases; with a umask
  // of 022 a new file gets 0644.
  if (existed) {
    if (::fchmod(fd.get(), mode) != 0) fail(errno);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd.get(), 0666 & ~mask) != 0) fail(errno);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(put);
  }
  // Flushed before the rename, or a crash could leave the name on a file whose data never reached
  // the disk.
  if (::fsync(fd.get()) != 0) fail(errno);
  if (::close(fd.release()) != 0) fail(errno);
  if (::rename(tmpPath.c_str(), file.c_str()) != 0) fail(errno);
  // The rename took the temporary name away, so nothing is left to unlink.
  cleanup.armed = false;

  // Make the rename itself durable.
  Fd dirFd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());
  if (identity && !identityOf(file, *identity)) *identity = {};
}

}  // namespace mirtal
