#pragma once
// What a save of the word base does with the bd.txt it finds, and the record
// beside bd.txt that lets copies of the program tell each other's saves from
// changes made outside the program.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wordbase/Collation.h"
#include "wordbase/FileIo.h"

namespace mirtal {

/// Where the file at the save's path comes from, as far as this base knows.
enum class FileSource {
  Absent,       // nothing there
  Ours,         // the file this base last read or wrote, unchanged since
  AnotherCopy,  // written since by another copy of the program (the record says so)
  Outside,      // this base's file, changed since by something else
  Unknown,      // a file this base never read or wrote
};

/// What the save does.
enum class SavePolicy {
  Skip,              // nothing is read or written
  Write,             // the base is written as it is
  AddOnly,           // the file's words join the base; none leaves it
  ThreeWay,          // as AddOnly, and words the program removed in another copy leave
  TakeHandRemovals,  // as ThreeWay, and the few words deleted from the file by hand leave too
};

/// The most words a change made outside the program may take away: a few
/// lines deleted by hand. More are a file cut short or an older copy put back.
constexpr std::size_t kMostHandRemovals = 10;

struct SaveSituation {
  FileSource source = FileSource::Absent;
  bool fileHoldsBase = false;  // Ours, and its bytes are exactly what a save writes
  bool nothingToKeep = false;  // the base is empty and has no removal to keep
  // For Outside only:
  bool inBaseForm = false;  // the file is a word list in the form a save writes
  std::size_t gone = 0;     // words the file lacks that no copy removed through the program
  bool older = false;       // its write time is before the one this base saw last
};

/// The rule every save follows. A word leaves the base only when the user
/// removed it: through the program in some copy, or by deleting at most
/// kMostHandRemovals lines from a file still in the form the program writes
/// (and not older than it was). Anything else keeps every word.
SavePolicy ChooseSavePolicy(const SaveSituation& situation);

/// Whether `bytes` are a word list in the form a save writes: Windows-1251
/// words (not a UTF-8 text), one to a line, each line ended by CR LF, none
/// empty or holding a space, a tab or a NUL, in strictly ascending order
/// under `collation`. An empty file is not one.
bool IsInBaseForm(std::string_view bytes, const Collation& collation);

/// The record beside a bd.txt: which file a copy of the program wrote last
/// (its identity), and which words copies removed through the program.
struct RemovalRecord {
  std::optional<FileIdentity> written;
  std::vector<std::string> removed;  // in collation order, none equal

  /// Whether `word` is among the removed words, by the collation.
  bool holds(std::string_view word, const Collation& collation) const;
};

/// Where the record of `file` lives: beside it, hidden ".<name>.removed".
std::filesystem::path RemovalRecordPath(const std::filesystem::path& file);

/// Reads a record; a missing, unreadable or malformed one reads as empty,
/// which makes every change of the file count as one made outside: the safe
/// side, where no word is lost.
RemovalRecord ReadRemovalRecord(const std::filesystem::path& recordFile, const Collation& collation);

/// The bytes of a record (Windows-1251, CR LF).
std::string RemovalRecordBytes(const RemovalRecord& record);

}  // namespace mirtal
