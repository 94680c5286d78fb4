#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mirtal {

/// What tells one file from another and one version of it from the next: the
/// device (volume) and file number, the size and the last write time.
struct FileIdentity {
  std::uint64_t dev = 0, ino = 0, size = 0;
  std::int64_t mtimeSec = 0, mtimeNsec = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// Reads a whole file. Throws FileError (Open) naming the path and the
/// system's reason; a folder is refused with errorIsFolder(), and anything
/// else but a plain file (a named pipe, a device) with errorNotPlainFile(),
/// without waiting on it (wordbase/SystemError.h).
/// `identity`, when given, receives the identity of the file that was read.
std::string readWholeFile(const std::filesystem::path& file, FileIdentity* identity = nullptr);

/// The identity of the file at `file` now, or false when there is none.
bool identityOf(const std::filesystem::path& file, FileIdentity& identity);

/// Writes `bytes` as the whole new content of `file`: a new file beside it is
/// written, flushed to disk and renamed over it, so a crash leaves the old or
/// the new file, never a mix. Where the system allows, the new file has no
/// name until it is complete, so a crash leaves no stray file either. An
/// existing file keeps its permissions (on Windows its hidden and indexing
/// attributes; its access rules come from the folder, as for any new file);
/// one that is read-only, or a folder in its place, is refused. Throws
/// FileError (Create) naming the path and the system's reason; the old file
/// is then untouched. `identity`, when given, receives the identity of the
/// file written, even when another process has put its own file at the path
/// since.
/// `durable` false leaves the flushes to the system: a crash may then leave
/// the old file, or the new one empty, for files whose loss costs nothing.
void writeWholeFile(const std::filesystem::path& file, std::string_view bytes, FileIdentity* identity = nullptr,
                    bool durable = true);

/// Writes `bytes` as a new file at `file` unless something is there already:
/// the new file is written and flushed beside it and then given the name in
/// one step that never replaces, so two processes doing this at once, or a
/// file that appears meanwhile, cannot be overwritten, and nobody reads a
/// half-written file. It gets the user's default permissions. Gives false,
/// writing nothing, when the name is taken (a link too, even a dangling
/// one). Throws FileError (Create) naming the path and the system's reason
/// for any other failure, leaving nothing behind.
bool createNewFile(const std::filesystem::path& file, std::string_view bytes);

/// An exclusive lock on the folder of `file` for as long as it lives, so
/// that copies of the program that read, merge and write the same file take
/// turns. Waits up to `patience` for a copy that holds it; after that, or
/// where the file system has no such locks, goes on without it. Where a
/// folder cannot be locked (Windows), a hidden lock file beside `file` stands
/// for it.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& file, std::chrono::milliseconds patience = std::chrono::seconds(10));
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return m_lock != -1; }

 private:
  std::intptr_t m_lock = -1;  // a descriptor, or a handle
};

}  // namespace mirtal
