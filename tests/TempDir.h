#pragma once
// A temporary folder made the current directory for the life of a test.

#include <filesystem>
#include <string>

namespace mirtal::test {

class TempCwd {
 public:
  TempCwd();
  ~TempCwd();
  TempCwd(const TempCwd&) = delete;
  TempCwd& operator=(const TempCwd&) = delete;
  const std::filesystem::path& path() const { return m_dir; }

 private:
  std::filesystem::path m_dir;
  std::filesystem::path m_previous;
};

/// Bytes of a file, or "<missing>" when it cannot be read.
std::string fileBytes(const std::filesystem::path& file);

}  // namespace mirtal::test
