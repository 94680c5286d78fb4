#pragma once
// Temporary folders of the tests, the benchmark and the fuzzers, and the
// bytes of the files in them. The interface is std::filesystem only: what
// differs between systems lies in Platform_*.cpp.

#include <filesystem>
#include <string>
#include <string_view>

namespace mirtal::test {

/// A new, empty folder of its own, removed with everything in it (read-only
/// files and folders too) when it goes.
class TempDir {
 public:
  enum class Place {
    Temporary,    // the system's temporary folder
    MemoryIfAny,  // a file system in memory where the system has one, for work that flushes every file to disk
  };
  /// Makes the folder, named `prefix` and a random part; throws
  /// std::runtime_error when it cannot.
  explicit TempDir(std::string_view prefix = "mirtal-test", Place place = Place::Temporary);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_dir; }

 private:
  std::filesystem::path m_dir;
};

/// A TempDir made the current folder for the life of a test; the folder
/// before is current again afterwards.
class TempCwd {
 public:
  TempCwd();
  ~TempCwd();
  TempCwd(const TempCwd&) = delete;
  TempCwd& operator=(const TempCwd&) = delete;
  const std::filesystem::path& path() const { return m_dir.path(); }

 private:
  TempDir m_dir;
  std::filesystem::path m_previous;
};

/// A path from UTF-8 text on every system (Windows reads a narrow path in its
/// ANSI code page).
std::filesystem::path utf8Path(std::string_view utf8);

/// Bytes of a file, or "<missing>" when it cannot be read.
std::string fileBytes(const std::filesystem::path& file);

/// Writes `bytes` to `file`, created anew; throws std::runtime_error when
/// it cannot.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

/// Makes a file read-only, or writable again: the owner's write permission
/// on POSIX, the read-only attribute on Windows.
void setReadOnly(const std::filesystem::path& file, bool readOnly);

}  // namespace mirtal::test
