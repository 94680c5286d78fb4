#include "wordbase/ProgramFiles.h"

#include <system_error>

#include "wordbase/Cp1251.h"
#include "wordbase/FileError.h"
#include "wordbase/FileIo.h"
#include "wordbase/SameLetters.h"
#include "wordbase/SavePolicy.h"

namespace mirtal {
namespace {

const std::string& infoPrefix() {
  static const std::string prefix = cp1251::fromUtf16(u"Mirtal програма для тех кто медленно печатает, адресс сайта ");
  return prefix;
}

}  // namespace

std::string InfoFileText(const std::string& siteAddress) { return infoPrefix() + siteAddress + "\r\n"; }

bool IsProgramsInfoText(std::string_view bytes) {
  if (!bytes.starts_with(infoPrefix())) return false;
  // One line, its end optional.
  if (bytes.ends_with("\r\n"))
    bytes.remove_suffix(2);
  else if (bytes.ends_with('\n') || bytes.ends_with('\r'))
    bytes.remove_suffix(1);
  return bytes.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool WriteInfoFile(const std::filesystem::path& file, const std::string& siteAddress) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    const std::string bytes = readWholeFile(file);
    if (!IsProgramsInfoText(bytes)) return false;
    const std::string text = InfoFileText(siteAddress);
    if (bytes == text) return false;
    writeWholeFile(file, text);
    return true;
  }
  writeWholeFile(file, InfoFileText(siteAddress));
  return true;
}

bool IsProgramFile(const std::filesystem::path& file, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string record = RemovalRecordPath(kWordBaseFile).filename().string();
  for (const std::string_view name : {std::string_view(kWordBaseFile), std::string_view(kInfoFile),
                                      std::string_view(kDraftFile), std::string_view(record)}) {
    const fs::path own = folder / name;
    std::error_code ec;
    if (fs::exists(own, ec)) {
      if (fs::equivalent(file, own, ec) && !ec) return true;
    } else if (fs::is_symlink(fs::symlink_status(own, ec)) || !fs::exists(file, ec)) {
      // Nothing there yet (or a link to nowhere): a file of its name would become it.
      if (fs::equivalent(dir, folder, ec) && !ec && sameLetters(file.filename().string(), name)) return true;
    }
  }
  return false;
}

std::optional<std::filesystem::path> FindStarterBase(const std::filesystem::path& programFolder) {
  for (const std::filesystem::path& place :
       {programFolder / kStarterBaseFile, programFolder / "starter" / kStarterBaseFile,
        programFolder / ".." / "share" / "mirtal" / kStarterBaseFile}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(place, ec)) return place.lexically_normal();
  }
  return std::nullopt;
}

bool PlaceStarterBase(const std::filesystem::path& starter, const std::filesystem::path& target) {
  // Copies that start at once take turns, as their loads and saves do: on
  // Windows the new file stays closed to others until its writer lets go.
  const FolderLock lock(fullPath(target));
  std::error_code ec;
  // A bd.txt that is there, or a link, even one to nowhere, is the user's.
  if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return false;
  return createNewFile(target, readWholeFile(starter));
}

}  // namespace mirtal
