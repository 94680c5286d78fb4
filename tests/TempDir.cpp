/*
 * Makes uniquely named folders for tests, cleans them up, and reads and writes files in them.
 * TempCwd builds on TempDir and depends on member order: the folder exists before the process
 * enters it, and the process leaves before it is removed. Destructors use error_code overloads for
 * file system calls, so a failed cleanup does not throw through them.
 */
#include "tests/TempDir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "tests/Platform.h"

namespace mirtal::test {

TempDir::TempDir(std::string_view prefix, Place place) {
  std::filesystem::path root;
  if (place == Place::MemoryIfAny) root = platform::memoryFolder();
  if (root.empty()) root = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  // A name someone else took is passed over: creating a folder is the test.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = root / (std::string(prefix) + "-" + std::to_string(random() % 1000000000));
    std::error_code ec;
    // A taken name returns false without an error and a real failure returns false with one; both
    // lead to another attempt, and the throw comes after 100.
    if (std::filesystem::create_directory(candidate, ec)) {
      // Replaces the default permissions, so on POSIX only the owner can enter.
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, ec);
      m_dir = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder in " + root.string());
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only files or folders behind; make them removable.
  for (auto it = std::filesystem::recursive_directory_iterator(m_dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_dir, ec);
}

TempCwd::TempCwd() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(m_dir.path()); }

TempCwd::~TempCwd() {
  std::error_code ec;
  // Runs before m_dir is destroyed; Windows does not remove a folder that is a process's current
  // one.
  std::filesystem::current_path(m_previous, ec);
}

std::filesystem::path utf8Path(std::string_view utf8) {
  // The char8_t type tells path that the bytes are UTF-8.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string fileBytes(const std::filesystem::path& file) {
  std::error_code ec;
  // Also turns away folders, which some systems let a stream open.
  if (!std::filesystem::is_regular_file(file, ec)) return "<missing>";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes, so a late write error shows in the check below; the stream's destructor would
  // hide it. A failed open is caught there too.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void setReadOnly(const std::filesystem::path& file, bool readOnly) {
  using std::filesystem::perms;
  // Windows keeps one bit of these: the owner's write permission is its
  // read-only attribute.
  const perms write = perms::owner_write | perms::group_write | perms::others_write;
  // Read-only removes all three write bits, while writable gives back only the owner's.
  std::filesystem::permissions(file, readOnly ? write : perms::owner_write,
                               readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

}  // namespace mirtal::test
