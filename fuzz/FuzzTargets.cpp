#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "completion/Completion.h"
#include "t9/T9.h"
#include "tests/Reference.h"
#include "wordbase/Learning.h"
#include "wordbase/WordBase.h"

namespace mirtal::fuzz {
namespace {

using reference::PlainBase;
using test::entriesOf;
using test::writeFile;

// One locale for every run, so that a stored input means the same everywhere.
constexpr const char* kLocale = "ru";

const Collation& collation() {
  static const Collation c(kLocale);
  return c;
}

// Reads a fuzzer's bytes as a little program: lengths, then the bytes they
// count. Running out is no error: everything after reads as empty.
class Input {
 public:
  explicit Input(Bytes bytes) : m_text(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}
  bool empty() const { return m_at >= m_text.size(); }
  unsigned byte() { return empty() ? 0 : static_cast<unsigned char>(m_text[m_at++]); }
  std::string_view take(std::size_t n) {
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
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(ch);
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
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
  for (std::size_t i = 1; i < base.count(); ++i)
    if (collation().compare(base.at(i - 1), base.at(i)) >= 0)
      fail(std::string(step) + ": entries " + std::to_string(i - 1) + " and " + std::to_string(i) +
           " out of order or equal: " + shown(base.at(i - 1)) + ", " + shown(base.at(i)));
  for (std::size_t i = 0; i < base.count(); ++i)
    if (base.find(base.at(i)) != static_cast<std::ptrdiff_t>(i))
      fail(std::string(step) + ": find(" + shown(base.at(i)) + ") is not " + std::to_string(i));
}

void expectSameBase(const WordBase& base, const PlainBase& ref, const char* step) {
  const auto got = entriesOf(base);
  if (got != ref.words())
    fail(std::string(step) + ": base " + shownList(got) + ", reference " + shownList(ref.words()));
  checkInvariants(base, step);
}

std::string joinedWithCrLf(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& word : words) out += word + "\r\n";
  return out;
}

// A folder of this process for the reader's files; on tmpfs where there is
// one, since every save is flushed to disk.
class Scratch {
 public:
  Scratch() {
    const std::string leaf = "mirtal-fuzz-" + std::to_string(std::random_device()());
    std::error_code ec;
    m_dir = std::filesystem::path("/dev/shm") / leaf;
    // No tmpfs there, or not ours to write in: the system's temporary folder.
    if (!std::filesystem::create_directory(m_dir, ec) || ec) {
      m_dir = std::filesystem::temp_directory_path() / leaf;
      std::filesystem::create_directories(m_dir);
    }
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::filesystem::path file(const char* name) const { return m_dir / name; }

 private:
  std::filesystem::path m_dir;
};

const Scratch& scratch() {
  static const Scratch s;
  return s;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void checkBdReader(Bytes input) {
  const std::string_view bytes = asText(input);
  const auto in = scratch().file("in.txt");
  const auto out = scratch().file("out.txt");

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
  for (std::size_t i = 0; i < base.count(); ++i)
    if (base.at(i).find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      fail("load: entry " + shown(base.at(i)) + " holds a line end");

  // Saving then reading gives the same base.
  std::filesystem::remove(out);
  base.save(out);
  const std::string saved = readFile(out);
  if (saved != joinedWithCrLf(ref.words())) fail("save wrote " + shown(saved));
  WordBase again(kLocale);
  again.load(out);
  expectSameBase(again, ref, "load of the saved file");

  // Saving over a file someone else wrote keeps its words too, ours first.
  const std::string_view mine = bytes.substr(0, bytes.size() / 2);
  const std::string_view theirs = bytes.substr(bytes.size() / 2);
  writeFile(in, mine);
  WordBase merging(kLocale);
  merging.load(in);
  writeFile(out, theirs);
  merging.save(out);
  PlainBase merged(collation());
  for (const auto& line : reference::BdLines(mine)) merged.add(line);
  for (const auto& line : reference::BdLines(theirs)) merged.add(line);
  expectSameBase(merging, merged, "save with merge");
  if (readFile(out) != joinedWithCrLf(merged.words())) fail("save with merge wrote " + shown(readFile(out)));
}

void checkLearning(Bytes input) {
  Input in(input);
  const std::vector<std::string> start = reference::BdLines(in.take(in.byte()));
  WordBase base(kLocale);
  PlainBase ref(collation());
  const std::size_t added = base.addMany(start);
  std::size_t refAdded = 0;
  for (const auto& word : start) refAdded += ref.find(word) == -1 ? (ref.add(word), 1) : 0;
  if (added != refAdded) fail("addMany added " + std::to_string(added) + ", reference " + std::to_string(refAdded));
  expectSameBase(base, ref, "addMany");

  while (!in.empty()) {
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
          const std::ptrdiff_t found = base.find(word);
          if (found != ref.find(word)) fail("find(" + shown(word) + ") gave " + std::to_string(found));
          const std::size_t at = base.add(word);
          if (at != ref.add(word)) fail("add(" + shown(word) + ") gave " + std::to_string(at));
        }
        expectSameBase(base, ref, "add");
        break;
      }
      default: {
        // The indexes the lookup and the keypad use, after the base grew.
        for (std::size_t from = 0; from <= text.size(); ++from) {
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
  if (!text.ends_with(got)) fail("CurrentWordOf(" + shown(text) + ") is not the end of the text");
  if (got.find_first_of(" \r") != std::string_view::npos) fail("CurrentWordOf(" + shown(text) + ") holds a separator");
}

// The core's base and the reference's, both filled with the same words.
struct TwinBases {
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
  const TwinBases twins(reference::BdLines(in.take(in.byte() * 4)));

  std::string_view queries = in.rest();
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
    const unsigned op = in.byte() % 11;
    if (op < 8) {
      const T9LetterGroup& group = T9LetterGroups()[op];
      ApplyT9Key(state, group.digit, group.letters, base);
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
    if (state.digits != expected.digits || state.candidates != expected.candidates || state.choice != expected.choice)
      fail("after keys " + steps + ": digits " + shown(state.digits) + " candidates " + shownList(state.candidates) +
           " choice " + shown(state.choice) + "; reference digits " + shown(expected.digits) + " candidates " +
           shownList(expected.candidates) + " choice " + shown(expected.choice));
    if (state.digits.empty() && !state.candidates.empty()) fail("after keys " + steps + ": candidates without digits");
  }
  expectSameBase(base, ref, "add during an entry");
}

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {
      {"bd_reader", &checkBdReader},
      {"learning", &checkLearning},
      {"current_word", &checkCurrentWord},
      {"lookup", &checkLookup},
      {"t9", &checkT9},
  };
  return all;
}

const Target& targetNamed(std::string_view name) {
  for (const Target& t : targets())
    if (t.name == name) return t;
  throw std::out_of_range("no fuzz target named " + std::string(name));
}

}  // namespace mirtal::fuzz
