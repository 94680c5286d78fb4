#include <windows.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "wordbase/FileError.h"
#include "wordbase/FileIo.h"
#include "wordbase/SystemError.h"

namespace mirtal {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : m_h(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(m_h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return m_h; }
  bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
  void reset(HANDLE h) {
    if (valid()) ::CloseHandle(m_h);
    m_h = h;
  }
  HANDLE release() {
    HANDLE h = m_h;
    m_h = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE m_h;
};

std::int64_t fileTimeTicks(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FileIdentity identityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  // The last write time counts 100 ns ticks since 1601.
  const std::int64_t ticks = fileTimeTicks(info.ftLastWriteTime);
  return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow, ticks / 10'000'000,
          (ticks % 10'000'000) * 100};
}

// Opens for reading what is at `file`, folders too, sharing it with anyone
// who writes, renames or deletes it meanwhile, as a reader should.
HANDLE openForReading(const std::filesystem::path& file) {
  return ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool identityOf(const std::filesystem::path& file, FileIdentity& identity) {
  Handle h(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info)) return false;
  identity = identityFrom(info);
  return true;
}

std::string readWholeFile(const std::filesystem::path& file, FileIdentity* identity) {
  const auto fail = [&](int err) { throw FileError(FileError::Kind::Open, file, err); };
  Handle h(openForReading(file));
  if (!h.valid()) fail(lastSystemError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info)) fail(lastSystemError());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) fail(errorIsFolder());
  // A device (CON, NUL, a port) has no end to read to; only files on a disk
  // hold words.
  if (::GetFileType(h.get()) != FILE_TYPE_DISK) fail(errorNotPlainFile());
  // Read straight into the text, in as few calls as the file allows: a
  // million words are 11 MB.
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(h.get(), bytes.data() + done, chunk, &got, nullptr)) fail(lastSystemError());
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  // A file that grew since it was measured is read to its end.
  std::vector<char> more(1 << 16);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(h.get(), more.data(), static_cast<DWORD>(more.size()), &got, nullptr)) fail(lastSystemError());
    if (got == 0) break;
    bytes.append(more.data(), got);
  }
  if (identity) *identity = identityFrom(info);
  return bytes;
}

namespace {

// A name beside `file` that nothing has yet, with luck: the creation that
// follows refuses a name that is taken.
std::filesystem::path tempNameBeside(const std::filesystem::path& file) {
  static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::wstring name = L"." + file.filename().native() + L".";
  for (int i = 0; i < 6; ++i) name.push_back(letters[random() % 62]);
  return file.parent_path() / name;
}

bool setDeletePending(HANDLE h, bool pending) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = pending ? TRUE : FALSE;
  return ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Renames the open file to `target`, replacing what is there when `replace`
// says so; otherwise a name that is taken refuses it.
bool renameByHandle(HANDLE h, const std::filesystem::path& target, bool replace) {
  const std::wstring& name = target.native();
  // FILE_RENAME_INFO ends in the name, of any length.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (name.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  return ::SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != 0;
}

enum class Placing { Replace, CreateNew };

// The crash-safe write of both public functions; false when `placing` is
// CreateNew and the name is taken.
bool writeFile(const std::filesystem::path& file, std::string_view bytes, FileIdentity* identity, Placing placing,
               bool durable) {
  const auto fail = [&](int err) { throw FileError(FileError::Kind::Create, file, err); };
  const std::filesystem::path full = fullPath(file);

  DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (placing == Placing::CreateNew) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail(errorIsFolder());
    // Renaming over a read-only file would succeed; the user meant it to stay.
    if (attributes & FILE_ATTRIBUTE_READONLY) fail(errorAccessDenied());
  } else {
    const int err = lastSystemError();
    if (err != ERROR_FILE_NOT_FOUND) fail(err);
    attributes = FILE_ATTRIBUTE_NORMAL;
  }

  // The new file keeps what the user set on the old one (hidden, not indexed).
  const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE);

  // The temporary file is marked for deletion while it is written: a process
  // killed halfway leaves nothing behind, as the system deletes it when the
  // handle closes. Unmarked once flushed, it is renamed over the target by
  // its handle, which replaces the old file in one step; ReplaceFileW lost the
  // target on kills.
  Handle temp(INVALID_HANDLE_VALUE);
  for (unsigned attempt = 0; attempt < 100 && !temp.valid(); ++attempt) {
    temp.reset(::CreateFileW(tempNameBeside(full).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                             CREATE_NEW, kept ? kept : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (temp.valid()) break;
    const int err = lastSystemError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) fail(err);
  }
  if (!temp.valid()) fail(ERROR_FILE_EXISTS);
  // From here on the temporary file goes with its handle, whatever fails.
  if (!setDeletePending(temp.get(), true)) fail(lastSystemError());

  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    if (!::WriteFile(temp.get(), bytes.data() + done, chunk, &put, nullptr)) fail(lastSystemError());
    done += put;
  }
  if (durable && !::FlushFileBuffers(temp.get())) fail(lastSystemError());
  if (!setDeletePending(temp.get(), false)) fail(lastSystemError());
  if (!renameByHandle(temp.get(), full, placing == Placing::Replace)) {
    int err = lastSystemError();
    if (placing == Placing::CreateNew && (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)) {
      setDeletePending(temp.get(), true);
      return false;
    }
    // A folder made at the name meanwhile refuses the rename as "access
    // denied"; say what it is, as the check above does.
    const DWORD now = ::GetFileAttributesW(full.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) err = errorIsFolder();
    setDeletePending(temp.get(), true);
    fail(err);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // Taken from the file we wrote, not from the path: another copy of the
  // program may have put its own file there since.
  const bool known = ::GetFileInformationByHandle(temp.get(), &info) != 0;
  if (identity && known) *identity = identityFrom(info);
  return true;
}

}  // namespace

void writeWholeFile(const std::filesystem::path& file, std::string_view bytes, FileIdentity* identity, bool durable) {
  writeFile(file, bytes, identity, Placing::Replace, durable);
}

bool createNewFile(const std::filesystem::path& file, std::string_view bytes) {
  // A new file takes the folder's access rules, which are the user's defaults.
  return writeFile(file, bytes, nullptr, Placing::CreateNew, true);
}

FolderLock::FolderLock(const std::filesystem::path& file, std::chrono::milliseconds patience) {
  const std::filesystem::path full = fullPath(file);
  const std::filesystem::path lockFile = full.parent_path() / (L"." + full.filename().native() + L".lock");
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int refusals = 0;
  for (;;) {
    // Everyone opens the lock file sharing it fully and asking for it to go
    // with the last handle, so no lock file stays behind; a copy that finds
    // it being deleted tries again.
    Handle h(::CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (h.valid()) {
      OVERLAPPED whole{};
      if (::LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        m_lock = reinterpret_cast<std::intptr_t>(h.release());
        return;
      }
      const DWORD err = ::GetLastError();
      if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING) return;
    } else {
      const DWORD err = ::GetLastError();
      // A lock file being deleted refuses access for a moment; a folder where
      // no file can be made refuses it for good, and has nothing to guard.
      if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION) return;
      if (++refusals > 50) return;
    }
    // A copy that hangs must not hang us: past the patience, go on unguarded.
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

FolderLock::~FolderLock() {
  if (m_lock == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(m_lock);
  OVERLAPPED whole{};
  ::UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  ::CloseHandle(h);
}

}  // namespace mirtal
