#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mirtal {

struct FileIdentity {
  std::uint64_t dev = 0, ino = 0, size = 0;
  std::int64_t mtimeSec = 0, mtimeNsec = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// Reads a whole file. Throws FileError (Open) naming the path and the
/// system's reason; a folder is refused with EISDIR. `identity`, when given,
/// receives the identity of the file that was read.
std::string readWholeFile(const std::filesystem::path& file, FileIdentity* identity = nullptr);

/// The identity of the file at `file` now, or false when there is none.
bool identityOf(const std::filesystem::path& file, FileIdentity& identity);

/// Writes `bytes` as the whole new content of `file`: a new file beside it is
/// written, flushed to disk and renamed over it, so a crash leaves the old or
/// the new file, never a mix. An existing file keeps its permissions; one
/// that is read-only, or a folder in its place, is refused. Throws FileError
/// (Create) naming the path and the system's reason; the old file is then
/// untouched. `identity`, when given, receives the new file's identity.
void writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                    FileIdentity* identity = nullptr);

}  // namespace mirtal
