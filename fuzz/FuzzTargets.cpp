/*
 * Runs fuzzer bytes through the word base, learning, current word, lookup and T9 code, compares
 * the results with plain counterparts, and throws Mismatch through fail() at the first difference.
 * Most checks read the input as a little program: Input hands out lengths, texts and operation
 * codes, and each operation is applied to the tested code and to its counterpart before the two
 * are compared. checkCopies instead drives two bases sharing one file against a model of word sets
 * and file versions kept in this code. The collation and the reader's scratch folder live as long
 * as the process, so the reader check has to clear or overwrite files an earlier input left.
 * targets() gives each check the name by which it is found.
 */
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "completion/Completion.h"
#include "t9/T9.h"
#include "tests/Reference.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/Learning.h"
#include "wordbase/SavePolicy.h"
#include "wordbase/WordBase.h"

namespace mirtal::fuzz {
namespace {

using reference::PlainBase;
using test::entriesOf;
using test::fileBytes;
using test::TempDir;
using test::writeFile;

// One locale for every run, so that a stored input means the same everywhere.
constexpr const char* kLocale = "ru";

// The model helpers and the bases must sort by the same locale, or their lists would differ in
// order where no fault exists.
const Collation& collation() {
  static const Collation c(kLocale);
  return c;
}

// Reads a fuzzer's bytes as a little program: lengths, then the bytes they
// count. Running out is no error: everything after reads as empty.
class Input {
 public:
  // Holds a view, not a copy, so the fuzzer's bytes must outlive the Input.
  explicit Input(Bytes bytes) : m_text(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}
  bool empty() const { return m_at >= m_text.size(); }
  // A 0 at the end looks like a real zero byte, which is why the loops ask empty() rather than
  // test the value.
  unsigned byte() { return empty() ? 0 : static_cast<unsigned char>(m_text[m_at++]); }
  std::string_view take(std::size_t n) {
    // substr cuts a length that is too long: with 3 bytes left, take(10) returns those 3 and moves
    // to the end. It throws for a start past the end, which the min rules out.
    const std::string_view part = m_text.substr(std::min(m_at, m_text.size()), n);
    m_at += part.size();
    return part;
  }
  std::string_view rest() { return take(std::string_view::npos); }

 private:
  std::string_view m_text;
  std::size_t m_at = 0;
};

std::string_view asText(Bytes bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// Failure messages show bytes as escapes: the words are Windows-1251.
std::string shown(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // A plain char may be negative from 0x80 up, which would spoil both the range test and the hex
    // index below.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(ch);
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      // High half first: byte 0xE4 comes out as \xe4. Quotes and backslashes take this path too,
      // so the output cannot be misread.
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out + "\"";
}

template <class List>
std::string shownList(const List& list) {
  std::string out = "[";
  std::size_t n = 0;
  for (const auto& item : list) {
    if (n++) out += ", ";
    // Twelve items are shown in full; a thirteenth is replaced by the total, which keeps messages
    // about large bases readable.
    if (n > 12) {
      out += "... " + std::to_string(std::size(list)) + " in all";
      break;
    }
    out += shown(item);
  }
  return out + "]";
}

[[noreturn]] void fail(const std::string& what) { throw Mismatch(what); }

// Sorted, no two equal, find() gives each entry its own place.
void checkInvariants(const WordBase& base, const char* step) {
  // Comparing neighbours is enough to prove the whole order, and a result of 0 is refused too,
  // which rules out equal words. Starting at 1 leaves nothing to compare in a base of no or one
  // entry.
  for (std::size_t i = 1; i < base.count(); ++i)
    if (collation().compare(base.at(i - 1), base.at(i)) >= 0)
      fail(std::string(step) + ": entries " + std::to_string(i - 1) + " and " + std::to_string(i) +
           " out of order or equal: " + shown(base.at(i - 1)) + ", " + shown(base.at(i)));
  for (std::size_t i = 0; i < base.count(); ++i)
    if (base.find(base.at(i)) != static_cast<std::ptrdiff_t>(i))
      fail(std::string(step) + ": find(" + shown(base.at(i)) + ") is not " + std::to_string(i));
}

void expectSameBase(const WordBase& base, const PlainBase& ref, const char* step) {
  // Compares bytes, so the two sides must also agree on which spelling was kept of words that sort
  // as equal.
  const auto got = entriesOf(base);
  if (got != ref.words())
    fail(std::string(step) + ": base " + shownList(got) + ", reference " + shownList(ref.words()));
  checkInvariants(base, step);
}

std::string joinedWithCrLf(const std::vector<std::string>& words) {
  std::string out;
  // The last word gets its CR LF too, and an empty list gives no bytes at all; both matter where
  // the result is compared with a saved file.
  for (const auto& word : words) out += word + "\r\n";
  return out;
}

// A folder of this process for the reader's files; in memory where the
// system allows, since every save is flushed to disk.
const TempDir& scratch() {
  static const TempDir s("mirtal-fuzz", TempDir::Place::MemoryIfAny);
  return s;
}

}  // namespace

// Takes one input through three rounds: split and load, save and load again, and a save over a
// foreign file. The splitter is compared on its own first, so that its faults are reported as such
// and not as a wrong base.
void checkBdReader(Bytes input) {
  const std::string_view bytes = asText(input);
  const auto in = scratch().path() / "in.txt";
  const auto out = scratch().path() / "out.txt";

  const std::vector<std::string> lines = reference::BdLines(bytes);
  std::vector<std::string> split;
  for (std::string_view line : SplitBdLines(bytes)) split.emplace_back(line);
  if (split != lines) fail("SplitBdLines " + shownList(split) + ", reference " + shownList(lines));

  writeFile(in, bytes);
  WordBase base(kLocale);
  base.load(in);
  PlainBase ref(collation());
  for (const auto& line : lines) ref.add(line);
  expectSameBase(base, ref, "load");
  // The search set is given with its length, 3, because it contains a NUL, at which a plain
  // literal would end.
  for (std::size_t i = 0; i < base.count(); ++i)
    if (base.at(i).find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      fail("load: entry " + shown(base.at(i)) + " holds a line end");

  // Saving then reading gives the same base; an empty one makes no file.
  std::filesystem::remove(out);
  // The file had to be removed first: out.txt may be left from an earlier input, and save() merges
  // what it finds in place.
  base.save(out);
  const std::string saved = fileBytes(out);
  if (ref.words().empty()) {
    if (saved != "<missing>") fail("save of an empty base wrote " + shown(saved));
  } else {
    if (saved != joinedWithCrLf(ref.words())) fail("save wrote " + shown(saved));
    WordBase again(kLocale);
    again.load(out);
    expectSameBase(again, ref, "load of the saved file");
  }

  // Saving over a file someone else wrote keeps its words too, ours first.
  const std::string_view mine = bytes.substr(0, bytes.size() / 2);
  // The cut may fall inside a word or between CR and LF. That does no harm, since core and
  // reference both read the two halves as separate files.
  const std::string_view theirs = bytes.substr(bytes.size() / 2);
  writeFile(in, mine);
  WordBase merging(kLocale);
  merging.load(in);
  writeFile(out, theirs);
  // merging has read in.txt but not out.txt, so the words in out.txt are new to it and have to be
  // joined with its own.
  merging.save(out);
  PlainBase merged(collation());
  for (const auto& line : reference::BdLines(mine)) merged.add(line);
  for (const auto& line : reference::BdLines(theirs)) merged.add(line);
  expectSameBase(merging, merged, "save with merge");
  if (fileBytes(out) != joinedWithCrLf(merged.words())) fail("save with merge wrote " + shown(fileBytes(out)));
}

void checkLearning(Bytes input) {
  Input in(input);
  // One byte gives the length, so the starting list takes at most 255 bytes; the operations follow
  // it.
  const std::vector<std::string> start = reference::BdLines(in.take(in.byte()));
  WordBase base(kLocale);
  PlainBase ref(collation());
  const std::size_t added = base.addMany(start);
  std::size_t refAdded = 0;
  // Looks before adding, so a word repeated within the list counts once, as addMany's result must.
  for (const auto& word : start) refAdded += ref.find(word) == -1 ? (ref.add(word), 1) : 0;
  if (added != refAdded) fail("addMany added " + std::to_string(added) + ", reference " + std::to_string(refAdded));
  expectSameBase(base, ref, "addMany");

  while (!in.empty()) {
    // The top two bits choose the operation and the low six give the length of its text: 0x85 is
    // operation 2 with 5 bytes.
    const unsigned op = in.byte();
    const std::string_view text = in.take(op & 0x3F);
    switch (op >> 6) {
      case 0:
      case 1: {
        const std::size_t learned = LearnWords(base, text);
        const std::size_t expected = reference::Learn(ref, text);
        if (learned != expected)
          fail("LearnWords(" + shown(text) + ") added " + std::to_string(learned) + ", reference " +
               std::to_string(expected));
        expectSameBase(base, ref, "LearnWords");
        break;
      }
      case 2: {
        for (const auto& word : reference::BdLines(text)) {
          // find is compared before the add, while the word may still be missing from both sides.
          const std::ptrdiff_t found = base.find(word);
          if (found != ref.find(word)) fail("find(" + shown(word) + ") gave " + std::to_string(found));
          const std::size_t at = base.add(word);
          // The call in the condition also puts the word into the reference; without it the two
          // sides would drift apart.
          if (at != ref.add(word)) fail("add(" + shown(word) + ") gave " + std::to_string(at));
        }
        expectSameBase(base, ref, "add");
        break;
      }
      default: {
        // The indexes the lookup and the keypad use, after the base grew.
        for (std::size_t from = 0; from <= text.size(); ++from) {
          // Takes up to three bytes from each position: "abcd" gives abc, bcd, cd, d and, at from
          // == size, the empty prefix.
          const std::string_view prefix = text.substr(from, 3);
          const std::ptrdiff_t expected = reference::FirstWithPrefix(ref.words(), prefix);
          if (base.firstWithPrefix(prefix) != expected)
            fail("firstWithPrefix(" + shown(prefix) + ") gave " + std::to_string(base.firstWithPrefix(prefix)) +
                 ", reference " + std::to_string(expected));
        }
        std::vector<std::string> starting;
        base.appendStartingWithAnyOf(text, starting);
        const std::vector<std::string> refStarting = reference::StartingWithAnyOf(ref.words(), text);
        if (starting != refStarting)
          fail("appendStartingWithAnyOf(" + shown(text) + ") gave " + shownList(starting) + ", reference " +
               shownList(refStarting));
        break;
      }
    }
  }
}

void checkCurrentWord(Bytes input) {
  const std::string_view text = asText(input);
  const std::string_view got = CurrentWordOf(text);
  const std::string_view expected = reference::CurrentWord(text);
  if (got != expected) fail("CurrentWordOf(" + shown(text) + ") gave " + shown(got) + ", reference " + shown(expected));
  // This test and the next hold without the reference, so a mistake it shared with the core would
  // still show. A lone LF may be part of a word and is therefore not in the set searched below.
  if (!text.ends_with(got)) fail("CurrentWordOf(" + shown(text) + ") is not the end of the text");
  if (got.find_first_of(" \r") != std::string_view::npos) fail("CurrentWordOf(" + shown(text) + ") holds a separator");
}

// The core's base and the reference's, both filled with the same words.
struct TwinBases {
  // The comparison at the end throws, so a TwinBases that has been built holds two equal bases,
  // and later differences come from the operation under test.
  explicit TwinBases(const std::vector<std::string>& words) : ref(collation()) {
    base.addMany(words);
    for (const auto& word : words) ref.add(word);
    expectSameBase(base, ref, "addMany");
  }
  WordBase base{kLocale};
  PlainBase ref;
};

void checkLookup(Bytes input) {
  Input in(input);
  // The factor 4 lets one length byte cover up to 1020 bytes of words.
  const TwinBases twins(reference::BdLines(in.take(in.byte() * 4)));

  std::string_view queries = in.rest();
  // Queries are separated by NUL, and the loop leaves only after the piece without one. So empty
  // input still makes one empty query, and a trailing NUL adds another.
  for (;;) {
    const std::size_t end = queries.find('\0');
    const std::string_view query = queries.substr(0, end);
    const SuggestionSlots got = LookupSuggestions(twins.base, query);
    const SuggestionSlots expected = reference::Lookup(twins.ref.words(), query);
    if (got != expected)
      fail("LookupSuggestions(" + shown(query) + ") gave " + shownList(got) + ", reference " + shownList(expected));
    if (end == std::string_view::npos) break;
    queries.remove_prefix(end + 1);
  }
}

void checkT9(Bytes input) {
  Input in(input);
  TwinBases twins(reference::BdLines(in.take(in.byte() * 4)));
  WordBase& base = twins.base;
  PlainBase& ref = twins.ref;

  T9State state;
  T9State expected;
  std::string steps;
  while (!in.empty()) {
    // Values 0 to 7 press the key of that letter group, 8 resets, 9 empties the list and 10 learns
    // a word.
    const unsigned op = in.byte() % 11;
    if (op < 8) {
      const T9LetterGroup& group = T9LetterGroups()[op];
      ApplyT9Key(state, group.digit, group.letters, base);
      // Works from the reference's current words, so a word learned between two keys can appear at
      // the next key on both sides.
      reference::T9Key(expected, group.digit, group.letters, ref.words());
      steps.push_back(group.digit);
    } else if (op == 8) {
      ResetT9Entry(state);
      expected = T9State{};
      steps += " reset ";
    } else if (op == 9) {
      // A key released in the text box after a space empties the list alone.
      state.candidates.clear();
      expected.candidates.clear();
      steps += " emptied ";
    } else {
      // A word learned in the middle of an entry.
      const std::string_view word = in.take(in.byte() % 8);
      base.add(word);
      ref.add(word);
      steps += " learned " + shown(word) + " ";
    }
    // Compared after every step, not at the end, so the steps in the message stop at the first one
    // that went wrong.
    if (state.digits != expected.digits || state.candidates != expected.candidates || state.choice != expected.choice)
      fail("after keys " + steps + ": digits " + shown(state.digits) + " candidates " + shownList(state.candidates) +
           " choice " + shown(state.choice) + "; reference digits " + shown(expected.digits) + " candidates " +
           shownList(expected.candidates) + " choice " + shown(expected.choice));
    if (state.digits.empty() && !state.candidates.empty()) fail("after keys " + steps + ": candidates without digits");
  }
  expectSameBase(base, ref, "add during an entry");
}

namespace {

// A plain model of two copies of the program on one bd.txt, and of the rule
// that a word leaves a base only when the user removed it: sets of words and
// the file's versions, nothing of the base's arrays or merges.
struct ModelCopy {
  // added and removed hold what changed since the last load or save. A word in added is also in
  // words, and a word in removed is not; the next save relies on this to tell the user's changes
  // from the file's.
  std::vector<std::string> words, added, removed;  // in collation order, none equal
  // Empty until the first load or written save, which means that nothing is known yet about what
  // the file used to hold.
  std::optional<FileIdentity> synced;              // the file as last read or written
};

bool less(const std::string& a, const std::string& b) { return collation().compare(a, b) < 0; }

bool has(const std::vector<std::string>& set, const std::string& word) {
  // Needs the set in collation order, which put() and drop() keep.
  return std::binary_search(set.begin(), set.end(), word, less);
}

void put(std::vector<std::string>& set, const std::string& word) {
  const auto at = std::lower_bound(set.begin(), set.end(), word, less);
  // lower_bound stops at the first element not before the word, so the word is present exactly
  // when that element compares equal. An equal word is left as it stands, which keeps the first
  // spelling.
  if (at == set.end() || collation().compare(*at, word) != 0) set.insert(at, word);
}

void drop(std::vector<std::string>& set, const std::string& word) {
  const auto at = std::lower_bound(set.begin(), set.end(), word, less);
  if (at != set.end() && collation().compare(*at, word) == 0) set.erase(at);
}

// The lines of a file as a set, the first spelling kept.
std::vector<std::string> setOf(std::string_view bytes) {
  std::vector<std::string> set;
  for (const std::string& line : reference::BdLines(bytes)) put(set, line);
  return set;
}

// The program's form, checked plainly: CR LF after each line, no empty line,
// no blank or NUL inside one, strictly ascending, and not a UTF-8 text.
bool plainInForm(std::string_view bytes) {
  if (bytes.empty() || !bytes.ends_with("\r\n")) return false;
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Only a CR with an LF right after it ends a line; a CR or LF alone falls into the branch
    // below and spoils the form.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      if (line.empty()) return false;
      // At least 0 also catches a repeated word, not just one out of order.
      if (!lines.empty() && collation().compare(lines.back(), line) >= 0) return false;
      lines.push_back(line);
      line.clear();
      ++i;
    } else if (c == '\r' || c == '\n' || c == '\0' || c == ' ' || c == '\t') {
      return false;
    } else {
      line.push_back(c);
    }
  }
  // Not a UTF-8 text: some byte sequence is not UTF-8, or all is ASCII.
  bool beyond = false;
  // Each lead byte says how many continuation bytes must follow. The Windows-1251 word кот is EA
  // EE F2: EA asks for two, EE is not one, so the text is not UTF-8 and the form holds.
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t more = 0;
    if (c >= 0xF0 && c <= 0xF4)
      more = 3;
    else if (c >= 0xE0 && c <= 0xEF)
      more = 2;
    else if (c >= 0xC2 && c <= 0xDF)
      more = 1;
    else if (c >= 0x80)
      return true;
    // A sequence cut off by the end of the text is not valid UTF-8 either; the test also keeps the
    // loop below inside the text.
    if (i + more >= bytes.size() && more > 0) return true;
    for (std::size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return true;
    beyond = beyond || more > 0;
    i += more + 1;
  }
  // Reached when the whole text is valid UTF-8: plain ASCII is accepted, any longer sequence means
  // a UTF-8 file and is refused.
  return !beyond;
}

// So few words make the two copies add, remove and restore the same ones again and again, which is
// where merging can go wrong.
const std::vector<std::string>& fuzzWords() {
  static const std::vector<std::string> words = test::ws(
      {"а", "б", "в", "кот", "дом", "мир", "ёж", "лес", "сад", "чай", "ключ", "нос", "Москва", "вот-вот", "x", "y"});
  return words;
}

std::optional<FileIdentity> identityNow(const std::filesystem::path& file) {
  FileIdentity id;
  // A missing file becomes nullopt, which equals another missing file and differs from every real
  // version.
  if (!identityOf(file, id)) return std::nullopt;
  return id;
}

bool olderThan(const FileIdentity& a, const FileIdentity& b) {
  return a.mtimeSec != b.mtimeSec ? a.mtimeSec < b.mtimeSec : a.mtimeNsec < b.mtimeNsec;
}

// What a save of `copy` must leave, by the rule; gives the words it must
// report kept.
std::size_t modelSave(ModelCopy& copy, const std::filesystem::path& file, std::vector<std::string>& recordWords,
                      std::optional<FileIdentity>& recordVersion) {
  // Has to run before the real save, because it reads the file that the save will replace.
  const std::optional<FileIdentity> now = identityNow(file);
  if (!now && copy.words.empty() && copy.removed.empty()) return 0;
  std::size_t kept = 0;
  std::vector<std::string> hand;
  // When the file is still the version this copy last saw, there is nothing to merge and only the
  // record below changes.
  if (now && !(copy.synced && *copy.synced == *now)) {
    const std::string bytes = fileBytes(file);
    const std::vector<std::string> listed = setOf(bytes);
    std::vector<std::string> fresh = listed;
    // Words the user removed here stay out even though the file still lists them.
    for (const std::string& r : copy.removed) drop(fresh, r);
    std::vector<std::string> recorded, unrecorded;
    // A word this copy holds, did not add since the last sync and no longer finds in the file was
    // dropped by someone else. Without an earlier sync its absence says nothing, so nothing is
    // collected.
    if (copy.synced) {
      for (const std::string& word : copy.words)
        if (!has(listed, word) && !has(copy.added, word))
          (has(recordWords, word) ? recorded : unrecorded).push_back(word);
    }
    // The file is exactly what the last recorded save wrote. The record then tells every removal,
    // so unrecorded words stay and are not reported as kept.
    const bool another = copy.synced && recordVersion && *recordVersion == *now;
    std::vector<std::string> leaving = recorded;
    if (copy.synced && !another) {
      // Missing words count as deleted by hand only in a file in the program's form, not older
      // than the one last seen, and lacking no more than kMostHandRemovals of them. With two words
      // missing, such a file removes both; a file failing any condition makes kept 2 instead.
      const bool byHand =
          plainInForm(bytes) && unrecorded.size() <= kMostHandRemovals && !olderThan(*now, *copy.synced);
      if (byHand) {
        hand = unrecorded;
        leaving.insert(leaving.end(), unrecorded.begin(), unrecorded.end());
      } else {
        kept = unrecorded.size();
      }
    }
    for (const std::string& word : leaving) drop(copy.words, word);
    for (const std::string& word : fresh) put(copy.words, word);
  }
  std::vector<std::string> record = recordWords;
  for (const std::string& word : copy.removed) put(record, word);
  for (const std::string& word : hand) put(record, word);
  recordWords.clear();
  // A word that is in the base again leaves the record; otherwise the next merge would treat it as
  // removed.
  for (const std::string& word : record)
    if (!has(copy.words, word)) recordWords.push_back(word);
  // The changes are now part of the file. The caller sets the new version afterwards, since it
  // exists only once the real save has written.
  copy.added.clear();
  copy.removed.clear();
  return kept;
}

void expectSameWords(const WordBase& base, const std::vector<std::string>& model, const std::string& step) {
  const std::vector<std::string> got = entriesOf(base);
  bool same = got.size() == model.size();
  // Compares by collation, not by bytes, because the model does not follow which of two equal
  // spellings a merge keeps. The size test comes first so that the index stays valid in both
  // lists.
  for (std::size_t i = 0; same && i < got.size(); ++i) same = collation().compare(got[i], model[i]) == 0;
  if (!same) fail(step + ": base " + shownList(got) + ", model " + shownList(model));
  checkInvariants(base, step.c_str());
}

}  // namespace

void checkCopies(Bytes input) {
  Input in(input);
  const test::TempDir dir("mirtal-fuzz-copies", test::TempDir::Place::MemoryIfAny);
  const auto file = dir.path() / "bd.txt";
  // The copies start on a small base, as a user's is.
  writeFile(file, joinedWithCrLf({fuzzWords()[0], fuzzWords()[3], fuzzWords()[4]}));
  // Neither base has read the file yet, so a save before any load has to merge the file's three
  // words in.
  WordBase bases[2] = {WordBase(kLocale), WordBase(kLocale)};
  ModelCopy models[2];
  // One record serves both models, since it belongs to the file and not to a copy.
  std::vector<std::string> recordWords;
  std::optional<FileIdentity> recordVersion;
  std::string backup;
  std::filesystem::file_time_type backupTime{};
  // Another program puts a new file in the old one's place.
  const auto replace = [&](std::string_view bytes) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    writeFile(file, bytes);
  };
  // Sixty-four steps at most, since each one compares both bases in full and may touch the file.
  for (int step = 0; !in.empty() && step < 64; ++step) {
    // The lowest bit picks the copy and the next four the action: 0x0B is copy B with action 5, a
    // save. arg picks the word or tunes the action.
    const unsigned op = in.byte();
    const unsigned arg = in.byte();
    const int who = static_cast<int>(op & 1);
    WordBase& base = bases[who];
    ModelCopy& model = models[who];
    const std::string& word = fuzzWords()[arg % fuzzWords().size()];
    const std::string name = std::string(who ? "B " : "A ") + std::to_string(op >> 1 & 15) + " " + shown(word);
    switch ((op >> 1) & 15) {
      case 0:
      case 1:
        // Loading is skipped without a file, so the model needs no rule for that case.
        if (identityNow(file)) {
          base.load(file);
          model.words = setOf(fileBytes(file));
          model.added.clear();
          model.removed.clear();
          model.synced = identityNow(file);
        }
        break;
      case 2:
      case 3:
        base.add(word);
        if (!has(model.words, word)) {
          put(model.words, word);
          put(model.added, word);
        }
        // Adding a word takes back a removal not yet saved.
        drop(model.removed, word);
        break;
      case 4:
        if (base.remove(word) != has(model.words, word)) fail(name + ": remove disagrees with the model");
        if (has(model.words, word)) {
          drop(model.words, word);
          drop(model.added, word);
          put(model.removed, word);
        }
        break;
      case 5:
      case 6: {
        // The version before the save is the only sign of whether save() wrote anything. The old
        // record is kept as well, because modelSave changes it as if a write had happened.
        const std::optional<FileIdentity> before = identityNow(file);
        const std::vector<std::string> recordBefore = recordWords;
        const std::size_t expectedKept = modelSave(model, file, recordWords, recordVersion);
        const SaveReport report = base.save(file);
        if (report.keptWords != expectedKept)
          fail(name + ": save reported " + std::to_string(report.keptWords) + " kept, model " +
               std::to_string(expectedKept));
        const std::optional<FileIdentity> after = identityNow(file);
        if (after != before) {
          // Written: the file is the base, and the record names it.
          model.synced = recordVersion = after;
          if (fileBytes(file) != joinedWithCrLf(entriesOf(base))) fail(name + ": the file is not the base");
        } else {
          // Nothing to write (an unchanged base, or none and no file): the record stays.
          recordWords = recordBefore;
          // Not writing is right only if this copy had already seen the file in its present
          // version.
          if (after && !(model.synced && *model.synced == *after)) fail(name + ": a changed file was not merged");
        }
        break;
      }
      case 7:
        replace("");
        break;
      case 8: {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        break;
      }
      case 9: {
        const std::string bytes = fileBytes(file);
        // Cuts the file anywhere from 0 bytes to its full length, even inside a word or between CR
        // and LF.
        if (bytes != "<missing>") replace(bytes.substr(0, arg % (bytes.size() + 1)));
        break;
      }
      case 10: {
        // A few lines deleted by hand, the rest as it was.
        std::string bytes = fileBytes(file);
        if (bytes == "<missing>") break;
        for (unsigned k = 0; k < (arg & 15); ++k) {
          // Starts the search at a place that depends on arg and k, so the deleted lines are
          // scattered over the file.
          const std::size_t at = bytes.find("\r\n", (arg * 7u + k * 13u) % (bytes.size() + 1));
          if (at == std::string::npos) break;
          // Finds the break before the line, so that exactly one line goes with its own CR LF. In
          // "а\r\nб\r\n" a hit at 4 finds the break at 1 and erases bytes 3 to 5, leaving "а\r\n";
          // without an earlier break the erasing starts at 0.
          const std::size_t start = bytes.rfind("\r\n", at == 0 ? 0 : at - 1);
          const std::size_t from = (start == std::string::npos || at == 0) ? 0 : start + 2;
          bytes.erase(from, at + 2 - from);
        }
        replace(bytes);
        break;
      }
      case 11:
        backup = fileBytes(file);
        if (backup != "<missing>") backupTime = std::filesystem::last_write_time(file);
        break;
      case 12:
        if (!backup.empty() && backup != "<missing>") {
          replace(backup);
          // replace() gives the file a fresh time, which looks like an edit. An odd arg dates it
          // an hour before the time saved with the backup, so that the rule for older files is
          // exercised as well.
          if (arg & 1) std::filesystem::last_write_time(file, backupTime - std::chrono::hours(1));
        }
        break;
      case 13: {
        // Each round can double the file; a user's editor does it once.
        const std::string bytes = fileBytes(file);
        // Once it holds Cyrillic letters, a file turned into UTF-8 fails plainInForm, so words
        // missing from it are not taken for deletions by hand.
        if (bytes != "<missing>" && bytes.size() < 4096) replace(test::u8(bytes));
        break;
      }
      case 14: {
        // A line added by hand at the end, as an editor leaves it.
        const std::string bytes = fileBytes(file);
        // With an even arg the file ends without a line break, and a word added by a later step
        // joins the last line: кот and then дом make котдом.
        replace((bytes == "<missing>" ? std::string() : bytes) + word + (arg & 1 ? "\r\n" : ""));
        break;
      }
      default:
        replace(in.take(arg & 31));
        break;
    }
    // Both copies are compared though only one acted, because a step by one must leave the other's
    // base as it was.
    for (int k = 0; k < 2; ++k) expectSameWords(bases[k], models[k].words, name + (k ? " (B)" : " (A)"));
  }
}

const std::vector<Target>& targets() {
  // The names are also those of the corpus folders the replay test opens, so renaming a target
  // means renaming its folder.
  static const std::vector<Target> all = {
      {"bd_reader", &checkBdReader},
      {"learning", &checkLearning},
      {"current_word", &checkCurrentWord},
      {"lookup", &checkLookup},
      {"t9", &checkT9},
      {"copies", &checkCopies},
  };
  return all;
}

// The name must match exactly, and an unknown one throws instead of falling back to some target.
// The returned reference stays valid, as the list is static.
const Target& targetNamed(std::string_view name) {
  for (const Target& t : targets())
    if (t.name == name) return t;
  throw std::out_of_range("no fuzz target named " + std::string(name));
}

}  // namespace mirtal::fuzz
