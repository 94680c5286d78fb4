#pragma once
// WordBase: the known words, sorted by the case-insensitive collation, no two
// equal under it, each in its own case; and its file bd.txt.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wordbase/Collation.h"
#include "wordbase/FileIo.h"
#include "wordbase/SavePolicy.h"

namespace mirtal {

/// Cuts the bytes of a bd.txt into lines: CR LF, a lone CR and a lone LF each
/// end a line; a NUL byte ends a line as LF does (reading goes on after it, so
/// no word behind it is lost). Bytes after the last line end form a last line.
/// The lines point into `bytes`.
std::vector<std::string_view> SplitBdLines(std::string_view bytes);

/// What a save found in the file it merged with.
struct SaveReport {
  /// Words the file lacked that nobody removed through the program, kept
  /// because the file was changed outside the program in a way that shows no
  /// wish to lose them (a text, another encoding, a file cut short or
  /// emptied, an older copy put back, more than a few lines gone).
  std::size_t keptWords = 0;
  /// Words taken out because a few lines were deleted from the file by hand.
  std::vector<std::string> handRemoved;
};

/// The sorted list of words, with a second order of the same words by their
/// bytes so that the first entry beginning with given bytes is found in log
/// time. Not thread-safe: one thread at a time.
class WordBase {
 public:
  static constexpr std::ptrdiff_t npos = -1;

  /// An empty base comparing with the collation of a locale name ("ru",
  /// "ru_RU"); an empty name takes the user's default locale. Throws
  /// std::runtime_error when the system has no collation for it.
  explicit WordBase(const std::string& locale = {});
  ~WordBase();
  WordBase(const WordBase&) = delete;
  WordBase& operator=(const WordBase&) = delete;

  /// The number of entries.
  std::size_t count() const { return m_entries.size(); }

  /// The entry at a 0-based index; valid until the base changes. Throws
  /// std::out_of_range for an index not below count().
  std::string_view at(std::size_t index) const;

  /// The index of the entry equal to `text` under the collation, or npos.
  std::ptrdiff_t find(std::string_view text) const;

  /// Adds `text` unless an equal entry exists; gives the index of the entry
  /// for it (the new one, or the one present, which keeps its own case).
  /// Throws std::length_error past 2^32 - 1 entries, the base unchanged.
  std::size_t add(std::string_view text);

  /// Adds the words in their order in one merge, with exactly the result of
  /// add() called for each in turn. Gives the number of entries added;
  /// `added`, when given, receives the words added in their order among
  /// `words`, each once. Throws std::length_error past 2^32 - 1 entries, the
  /// base unchanged.
  std::size_t addMany(std::span<const std::string> words, std::vector<std::string>* added = nullptr);
  std::size_t addMany(std::span<const std::string_view> words, std::vector<std::string>* added = nullptr);

  /// Removes the entry equal to `text` under the collation; gives whether there
  /// was one. Later saves keep it removed, even when the file still holds it.
  bool remove(std::string_view text);

  /// How many words were removed since the last load or save: removals a
  /// save has still to take into the file.
  std::size_t unsavedRemovals() const { return m_removed.size(); }

  /// Replaces the content by the lines of a file read by SplitBdLines, as if
  /// each line were added in file order. Throws FileError (Open) with the
  /// path and the system's reason when the file cannot be read; the base is
  /// then left as it was. Additions and removals made before are forgotten:
  /// later saves merge against this file.
  void load(const std::filesystem::path& file);

  /// Writes the base to a file, each entry followed by CR LF, by
  /// ChooseSavePolicy's rule (wordbase/SavePolicy.h). The words the file
  /// holds at this moment are merged in first (entries in memory keep their
  /// spelling), unless it is unchanged since this base last read or wrote
  /// it; words removed from this base since its last load or save stay out.
  /// A word the file lacks leaves the base only when the user removed it:
  /// through the program in another copy (the record beside the file, which
  /// every save updates, names it) or by deleting a few lines by hand from a
  /// file in the form the program writes. Anything else that lost words (a
  /// text, another encoding, a file cut short or emptied, an older copy put
  /// back) takes none away; the report counts the words kept so. A word this
  /// base added since stays in any case. The base becomes what is written.
  /// The file is replaced whole by a rename, never half written. A file that
  /// is a symbolic link is written through it: the file it names is replaced
  /// in its own folder, and the link stays.
  /// Nothing is read or written at all, and nothing can fail, when the file
  /// is still the one this base last read or wrote (the same FileIdentity:
  /// file number, size, write time) and no entry was added or removed since,
  /// provided that file held exactly these bytes: a file read in another form
  /// (out of order, equal words, other line ends, no CR LF after the last
  /// word, NUL bytes, an empty line not first) is written in this form all
  /// the same. Nor when there is no file (or a dangling link) and the base is
  /// empty with nothing removed: no empty file is created.
  /// Throws FileError: Open when an existing file cannot be read for the
  /// merge, Create when it cannot be written (a read-only file, a folder, no
  /// room, a dangling link). Nothing is written then and the file stays as
  /// it was; the words read for the merge stay in the base, and so do the
  /// additions and removals still to be merged, so that the next save merges
  /// them again.
  SaveReport save(const std::filesystem::path& file);

  /// The lowest index whose entry begins with exactly these bytes, or npos.
  /// The empty prefix matches nothing.
  std::ptrdiff_t firstWithPrefix(std::string_view prefix) const;

  /// Appends to `out`, in base order, every entry whose first byte is one of
  /// `firstBytes`.
  void appendStartingWithAnyOf(std::string_view firstBytes, std::vector<std::string>& out) const;

  /// The comparison that orders the base.
  const Collation& collation() const { return m_collation; }

  /// A number that changes whenever the entries do (an addition, a removal,
  /// a load, a save that merged a file): what was worked out from the
  /// entries is still true while it stays the same.
  std::uint64_t generation() const { return m_generation; }

 private:
  struct Entry {
    const char* data;
    std::uint32_t size;
    // Added since the last load or save: such an entry stays when a file
    // another copy saved lacks it. It sits in the padding after `size`, so
    // the additions to merge cost no memory of their own.
    bool added = false;
    std::string_view word() const { return {data, size}; }
  };
  struct Synced {
    std::filesystem::path path;  // absolute
    FileIdentity identity;
    bool holdsEntries;  // the file's bytes are what save would write now
  };

  class Arena;

  Entry store(std::string_view word);
  std::size_t lowerBound(std::string_view text) const;
  std::pair<std::size_t, std::size_t> byteRange(std::string_view prefix) const;
  std::size_t minPosition(std::size_t from, std::size_t to) const;

  void sortByBytes(std::vector<std::uint32_t>& positions) const;
  void rebuildByteIndex();
  void mergeIntoByteIndex(std::vector<std::uint32_t> freshPositions, const std::vector<std::uint32_t>& oldToNew);
  void rebuildMinTree();

  bool ascending(std::span<const std::string_view> words) const;
  std::vector<std::string_view> sortedUnique(std::vector<std::string_view> words) const;
  std::vector<std::string_view> sortedByKeys(std::vector<std::string_view> words) const;
  std::vector<std::string_view> distinctSorted(std::span<const std::string_view> words) const;
  std::vector<std::uint32_t> dropPresent(std::vector<std::string_view>& sorted,
                                         std::vector<std::uint32_t>* present = nullptr) const;
  std::size_t mergeNew(std::span<const std::string_view> fresh, const std::vector<std::uint32_t>& places, bool added);
  void dropEntries(const std::vector<std::uint32_t>& positions);
  void dropRemoved(std::vector<std::string_view>& sorted) const;
  void forgetRemoved(std::span<const std::string_view> sorted);
  SaveReport mergeFile(std::string_view bytes, SaveSituation situation, const RemovalRecord& record);
  void updateRecord(const std::filesystem::path& recordFile, RemovalRecord record, const SaveReport& report,
                    const FileIdentity& written) const;

  Collation m_collation;
  std::unique_ptr<Arena> m_arena;        // the words' bytes
  std::vector<Entry> m_entries;          // the list, in collation order
  std::vector<std::uint32_t> m_byBytes;  // positions in m_entries, words in byte order
  std::vector<std::uint32_t> m_minTree;  // least position over ranges of m_byBytes
  std::optional<Synced> m_synced;        // the file as this base last read or wrote it
  // The words removed since the last load or save, in collation order, none
  // equal to an entry: 16 bytes each, their bytes staying in m_arena.
  std::vector<Entry> m_removed;
  std::uint64_t m_generation = 0;
};

/// "колличество слов в базе " followed by the count, in Windows-1251.
std::string WordCountText(const WordBase& base);

}  // namespace mirtal
