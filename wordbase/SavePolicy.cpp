#include "wordbase/SavePolicy.h"

#include <algorithm>
#include <charconv>

#include "wordbase/WordBase.h"

namespace mirtal {

SavePolicy ChooseSavePolicy(const SaveSituation& s) {
  switch (s.source) {
    case FileSource::Absent:
      // An empty base where no file was creates none.
      return s.nothingToKeep ? SavePolicy::Skip : SavePolicy::Write;
    case FileSource::Ours:
      return s.fileHoldsBase ? SavePolicy::Skip : SavePolicy::Write;
    case FileSource::AnotherCopy:
      return SavePolicy::ThreeWay;
    case FileSource::Outside:
      // A few lines deleted by hand from a file still in the program's form;
      // anything else (a text, another encoding, a file cut short, an older
      // copy put back) is no sign that the user meant to lose the words.
      if (s.inBaseForm && s.gone <= kMostHandRemovals && !s.older) return SavePolicy::TakeHandRemovals;
      return SavePolicy::ThreeWay;
    case FileSource::Unknown:
      break;
  }
  return SavePolicy::AddOnly;
}

namespace {

// Whether the bytes hold a character beyond ASCII and are valid UTF-8 as a
// whole: a Windows-1251 word list almost never is (its small letters are
// UTF-8 lead bytes without continuation bytes after them).
bool isUtf8Text(std::string_view bytes) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t more = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF)
      more = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      more = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      more = 3;
    else
      return false;
    if (i + more >= bytes.size()) return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    beyondAscii = true;
    i += more + 1;
  }
  return beyondAscii;
}

}  // namespace

bool IsInBaseForm(std::string_view bytes, const Collation& collation) {
  if (bytes.size() < 3 || !bytes.ends_with("\r\n")) return false;
  if (isUtf8Text(bytes)) return false;
  std::string_view previous;
  bool first = true;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t cr = bytes.find('\r', start);
    if (cr == std::string_view::npos || cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') return false;
    const std::string_view line = bytes.substr(start, cr - start);
    if (line.empty() || line.find_first_of(std::string_view(" \t\n\0", 4)) != std::string_view::npos) return false;
    if (!first && collation.compare(previous, line) >= 0) return false;
    previous = line;
    first = false;
    start = cr + 2;
  }
  return true;
}

bool RemovalRecord::holds(std::string_view word, const Collation& collation) const {
  const auto it = std::lower_bound(removed.begin(), removed.end(), word, [&](const std::string& a, std::string_view b) {
    return collation.compare(a, b) < 0;
  });
  return it != removed.end() && collation.compare(*it, word) == 0;
}

std::filesystem::path RemovalRecordPath(const std::filesystem::path& file) {
  return file.parent_path() / ("." + file.filename().string() + ".removed");
}

namespace {

constexpr std::string_view kRecordHeader = "Mirtal removals 1";

bool parseIdentity(std::string_view line, FileIdentity& id) {
  std::uint64_t u[3]{};
  std::int64_t t[2]{};
  const char* p = line.data();
  const char* const end = p + line.size();
  for (auto& v : u) {
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') return false;
    p = r.ptr + 1;
  }
  for (int k = 0; k < 2; ++k) {
    const auto r = std::from_chars(p, end, t[k]);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    if (k == 0) {
      if (p == end || *p != ' ') return false;
      ++p;
    }
  }
  if (p != end) return false;
  id = FileIdentity{u[0], u[1], u[2], t[0], t[1]};
  return true;
}

}  // namespace

RemovalRecord ReadRemovalRecord(const std::filesystem::path& recordFile, const Collation& collation) {
  RemovalRecord record;
  std::string bytes;
  try {
    bytes = readWholeFile(recordFile);
  } catch (const std::exception&) {
    return record;
  }
  const std::vector<std::string_view> lines = SplitBdLines(bytes);
  FileIdentity id;
  if (lines.size() < 2 || lines[0] != kRecordHeader || !parseIdentity(lines[1], id)) return record;
  record.written = id;
  // An empty line is the empty word, which a base may hold too (a blank line of bd.txt).
  for (std::size_t i = 2; i < lines.size(); ++i) record.removed.emplace_back(lines[i]);
  const auto before = [&](const std::string& a, const std::string& b) { return collation.compare(a, b) < 0; };
  const auto same = [&](const std::string& a, const std::string& b) { return collation.compare(a, b) == 0; };
  std::stable_sort(record.removed.begin(), record.removed.end(), before);
  record.removed.erase(std::unique(record.removed.begin(), record.removed.end(), same), record.removed.end());
  return record;
}

std::string RemovalRecordBytes(const RemovalRecord& record) {
  std::string out(kRecordHeader);
  out += "\r\n";
  const FileIdentity id = record.written.value_or(FileIdentity{});
  out += std::to_string(id.dev) + ' ' + std::to_string(id.ino) + ' ' + std::to_string(id.size) + ' ' +
         std::to_string(id.mtimeSec) + ' ' + std::to_string(id.mtimeNsec) + "\r\n";
  for (const std::string& word : record.removed) out += word + "\r\n";
  return out;
}

}  // namespace mirtal
