#pragma once
// The files the program keeps in its working folder beside the user's own,
// and the rules that keep it from writing over what is not its own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mirtal {

/// The word base.
inline constexpr char kWordBaseFile[] = "bd.txt";
/// The one-line about file written at start.
inline constexpr char kInfoFile[] = "info.txt";
/// The text typed and not yet saved or copied, kept for a crash or a logout.
inline constexpr char kDraftFile[] = ".mirtal-draft.txt";
/// The starter word base as installed beside the program, read-only.
inline constexpr char kStarterBaseFile[] = "starter-base.txt";

/// The line of info.txt: Windows-1251, ended by CR LF.
std::string InfoFileText(const std::string& siteAddress);

/// Whether `bytes` are a line this program (any version, any site) wrote to info.txt.
bool IsProgramsInfoText(std::string_view bytes);

/// Writes info.txt at `file` when nothing is there or it holds the program's
/// own line; a file of that name that is the user's own is left as it is.
/// Gives whether it wrote. Throws FileError when the file cannot be read or written.
bool WriteInfoFile(const std::filesystem::path& file, const std::string& siteAddress);

/// Whether writing to `file` would write over one of the program's own
/// files in `folder` (bd.txt, info.txt, the record of removals, the draft):
/// the same file under any name the file system takes for it (a link, a
/// short name, another case), or, where that file does not exist yet, its
/// name in that folder, case ignored.
bool IsProgramFile(const std::filesystem::path& file, const std::filesystem::path& folder);

/// The installed starter word base for a program in `programFolder`: in the
/// program's own folder (Windows), in the share folder of its prefix
/// (bin/../share/mirtal), or where the build tree makes it (starter/).
std::optional<std::filesystem::path> FindStarterBase(const std::filesystem::path& programFolder);

/// Copies `starter` to `target` when nothing is at `target` (not even a
/// link), never replacing anything, also when two copies of the program do
/// it at once; the copy gets the user's default permissions. Gives whether
/// it copied. Throws FileError when the starter cannot be read or the copy
/// cannot be written.
bool PlaceStarterBase(const std::filesystem::path& starter, const std::filesystem::path& target);

}  // namespace mirtal
