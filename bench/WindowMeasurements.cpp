#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/MemoBox.h"
#include "app/Unit1.h"
#include "bench/BenchData.h"
#include "bench/Datasets.h"
#include "bench/Measurements.h"
#include "bench/System.h"
#include "completion/Completion.h"
#include "t9/T9.h"
#include "tests/QuietSettings.h"
#include "tests/Reference.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/Cp1251.h"
#include "wordbase/FileIo.h"
#include "wordbase/Learning.h"
#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {
namespace {

using test::lettersOf;
using test::quietSiteSettings;

// A window open on a copy of a bd.txt (a dataset's unless given), in its own
// folder; or, given a folder and no bd.txt, on a folder without one.
class OpenWindow {
 public:
  explicit OpenWindow(const Dataset& d, const std::filesystem::path& bd = {})
      : OpenWindow(d.folder / "window", bd.empty() ? d.sortedFile : bd) {}
  OpenWindow(const std::filesystem::path& folder, const std::filesystem::path& bd) : m_folder(folder) {
    std::filesystem::create_directories(m_folder);
    // Removed first rather than overwritten: MinGW's copy_file takes any two
    // files for the same one (no inode numbers) and refuses to overwrite.
    std::filesystem::remove(m_folder / "bd.txt");
    if (!bd.empty()) std::filesystem::copy_file(bd, m_folder / "bd.txt");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    const auto start = Clock::now();
    m_form = std::make_unique<TForm1>(quietSiteSettings());
    std::filesystem::current_path(previous);
    m_form->show();
    (void)QTest::qWaitForWindowExposed(m_form.get());
    QCoreApplication::processEvents();
    m_openSeconds = secondsSince(start);
  }
  TForm1& form() { return *m_form; }
  const std::filesystem::path& folder() const { return m_folder; }
  /// From the window's making up to it shown, bd.txt copied before.
  double openSeconds() const { return m_openSeconds; }

 private:
  std::filesystem::path m_folder;
  std::unique_ptr<TForm1> m_form;
  double m_openSeconds = 0;
};

// The bases the kept window may hold.
enum class BaseKind { Dataset, WithLongWord };

std::map<std::pair<std::size_t, BaseKind>, std::unique_ptr<OpenWindow>>& windows() {
  static std::map<std::pair<std::size_t, BaseKind>, std::unique_ptr<OpenWindow>> all;
  return all;
}

// A word of 1 MB that the late probe's prefix finds: the prefix, then а.
std::string longWordFor(const Probe& probe) { return probe.word + std::string(std::size_t{1} << 20, '\xE0'); }

// The dataset's bd.txt with the long word added at its end, made once.
std::filesystem::path withLongWord(const Dataset& d) {
  const auto file = d.folder / "with-long-word.txt";
  if (!std::filesystem::exists(file))
    test::writeFile(file, test::fileBytes(d.sortedFile) + longWordFor(probeFor(*d.base, "late")) + "\r\n");
  return file;
}

// One window at a time: the one before goes with its base.
OpenWindow& window(std::size_t size, BaseKind kind = BaseKind::Dataset) {
  auto& all = windows();
  const auto key = std::make_pair(size, kind);
  std::erase_if(all, [&](const auto& item) { return item.first != key; });
  auto& slot = all[key];
  if (!slot) {
    Dataset& d = dataset(size);
    slot = std::make_unique<OpenWindow>(d, kind == BaseKind::WithLongWord ? withLongWord(d) : std::filesystem::path());
  }
  return *slot;
}

void sendKey(QWidget* target, char16_t c) {
  const QString text{QChar(c)};
  const auto key = static_cast<Qt::Key>(QChar(c).toUpper().unicode());
  QTest::sendKeyEvent(QTest::Press, target, key, text, Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, target, key, text, Qt::NoModifier);
}

void sendBackspace(QWidget* target) {
  QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Backspace, QString(), Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Backspace, QString(), Qt::NoModifier);
}

// A typed key to filled slots: the text ends in the first two letters of a
// prefix that matches late in the base; the third is typed and taken back.
// `kind` WithLongWord: the base holds a word of 1 MB that the prefix brings
// into the slots.
void typedKey(benchmark::State& state, std::size_t size, bool plain, std::size_t textBytes, BaseKind kind) {
  Dataset& d = dataset(size);
  TForm1& form = window(size, kind).form();
  const WordBase& base = *form.WordBase;
  const Probe probe = probeFor(*d.base, "late");
  std::string text(textBytes, ' ');
  if (textBytes > 64) text = MakeText({}, textBytes) + ' ';
  text += probe.word.substr(0, probe.word.size() - 1);
  form.Memo1->setPlainText(QString::fromStdU16String(cp1251::toUtf16(text)));
  form.Memo1->moveCursor(QTextCursor::End);
  const char16_t last = cp1251::table()[static_cast<unsigned char>(probe.word.back())];
  const SuggestionSlots found = reference::Lookup(base, probe.word);
  const std::string expected(found[0]);
  if (kind == BaseKind::WithLongWord && std::find(found.begin(), found.end(), longWordFor(probe)) == found.end())
    state.SkipWithError("the long word is not in the slots");
  // A slot may show a long word cut: then only its beginning is compared.
  const auto shows = [&](const QString& slot) {
    const std::string shown = cp1251::fromUtf16(slot.toStdU16String());
    return kind == BaseKind::WithLongWord ? shown.starts_with(probe.word) : shown == expected;
  };
  for (auto _ : state) {
    auto start = Clock::now();
    sendKey(form.Memo1, last);
    QCoreApplication::processEvents();
    double seconds = secondsSince(start);
    if (!shows(form.SuggestionSlots()[0]->text())) state.SkipWithError("slot 1 is not the first match");
    if (plain) {
      // The same window doing the plain scan: its own cost less its lookup's,
      // plus the scan's, each timed now.
      start = Clock::now();
      benchmark::DoNotOptimize(LookupSuggestions(base, probe.word));
      seconds -= secondsSince(start);
      start = Clock::now();
      benchmark::DoNotOptimize(reference::Lookup(base, probe.word));
      seconds += secondsSince(start);
    }
    state.SetIterationTime(std::max(seconds, 0.0));
    sendBackspace(form.Memo1);
    QCoreApplication::processEvents();
  }
  form.Memo1->clear();
  QCoreApplication::processEvents();
  if (kind == BaseKind::WithLongWord)
    state.SetLabel("a word of 1 MB in the slots");
  else
    state.SetLabel(textBytes > 64 ? "text of 1 MB" : "short text");
}

}  // namespace

void windowTypedKey(benchmark::State& state, std::size_t size, bool plain, std::size_t textBytes) {
  typedKey(state, size, plain, textBytes, BaseKind::Dataset);
}

void windowTypedKeyLongWord(benchmark::State& state, std::size_t size, bool plain) {
  typedKey(state, size, plain, 16, BaseKind::WithLongWord);
}

namespace {

// Closing a window just opened on `bd`, up to the close handled; with
// `learned`, after a word was learned that bd.txt does not hold yet. Each
// iteration opens a window of its own (untimed): a closed one has saved its
// base. The plain side is closing as it was before a close could leave an
// unchanged bd.txt alone: when the close wrote nothing, the rewrite it
// skipped is timed and added.
void closeWindow(benchmark::State& state, const std::filesystem::path& bd, const std::filesystem::path& folder,
                 bool plain, bool learned) {
  // The kept window of the other measurements goes: one window at a time.
  windows().clear();
  bool wrote = false;
  for (auto _ : state) {
    OpenWindow open(folder, bd);
    TForm1& form = open.form();
    // As the learning button learns, short of its save.
    if (learned) LearnWords(*form.WordBase, cp1251::fromUtf16(u"яяямиртал"));
    const auto file = open.folder() / "bd.txt";
    FileIdentity before, after;
    identityOf(file, before);
    // The window saves bd.txt in the current folder, as the program does.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(open.folder());
    auto start = Clock::now();
    form.close();
    QCoreApplication::processEvents();
    double seconds = secondsSince(start);
    std::filesystem::current_path(previous);
    if (form.isVisible()) state.SkipWithError("the window did not close");
    identityOf(file, after);
    wrote = before != after;
    if (plain && !wrote) {
      std::string bytes;
      for (std::size_t i = 0; i < form.WordBase->count(); ++i) (bytes += form.WordBase->at(i)) += "\r\n";
      start = Clock::now();
      writeWholeFile(file, bytes);
      seconds += secondsSince(start);
    }
    state.SetIterationTime(seconds);
  }
  if (plain)
    state.SetLabel("bd.txt rewritten");
  else
    state.SetLabel(wrote ? "bd.txt written" : "bd.txt left alone");
}

}  // namespace

void windowClose(benchmark::State& state, std::size_t size, bool plain, bool learned) {
  Dataset& d = dataset(size);
  closeWindow(state, d.sortedFile, d.folder / "window", plain, learned);
}

void windowCloseOn(benchmark::State& state, const std::filesystem::path& bd, const std::filesystem::path& folder,
                   bool plain, bool learned) {
  closeWindow(state, bd, folder / "window", plain, learned);
}

void windowOpenBaseShare(benchmark::State& state, const std::filesystem::path& bd, const std::filesystem::path& folder,
                         bool plain) {
  windows().clear();
  for (auto _ : state) {
    if (plain) {
      reference::PlainBase base(kLocale);
      const auto start = Clock::now();
      base.load(bd);
      state.SetIterationTime(secondsSince(start));
      continue;
    }
    // The same window on a folder without bd.txt, opened right after: what
    // is left of the difference is the base's.
    const double withBase = OpenWindow(folder / "with-base", bd).openSeconds();
    const double without = OpenWindow(folder / "without-base", {}).openSeconds();
    state.SetIterationTime(std::max(withBase - without, 0.0));
  }
  state.SetLabel(plain ? "the plain procedure's load of bd.txt" : "window opened with bd.txt less without");
}

void windowLearningClick(benchmark::State& state, const std::filesystem::path& bd, const std::filesystem::path& folder,
                         const std::string& page) {
  windows().clear();
  OpenWindow open(folder / "learning", bd);
  TForm1& form = open.form();
  // A word the base lacks for each click, or the save would write nothing.
  std::vector<std::string> fresh;
  for (const std::string& made : MakeWords(200, 9)) {
    std::string word = lowercase(made);
    if (form.WordBase->find(word) == WordBase::npos) fresh.push_back(std::move(word));
  }
  std::string shown = page;
  for (std::size_t at = 0; (at = shown.find("\r\n", at)) != std::string::npos;) shown.erase(at, 1);
  const auto file = open.folder() / "bd.txt";
  // The button saves bd.txt in the current folder, as the program does.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(open.folder());
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == fresh.size()) {
      state.SkipWithError("no new word left for a click");
      break;
    }
    form.Memo1->setPlainText(QString::fromStdU16String(cp1251::toUtf16(shown + ' ' + fresh[next++])));
    QCoreApplication::processEvents();
    const std::size_t before = form.WordBase->count();
    FileIdentity saved, written;
    identityOf(file, saved);
    const auto start = Clock::now();
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    QCoreApplication::processEvents();
    state.SetIterationTime(secondsSince(start));
    identityOf(file, written);
    if (form.WordBase->count() == before || saved == written) state.SkipWithError("the click learned or saved nothing");
  }
  std::filesystem::current_path(previous);
  form.Memo1->clear();
  state.SetLabel("a text of " + std::to_string(page.size() / 1024) + " KB with a new word; bd.txt written");
}

void windowT9First(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  TForm1& form = window(size).form();
  if (!form.CheckBox2->isChecked()) QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
  QCoreApplication::processEvents();
  int shown = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    QCoreApplication::processEvents();
    double seconds = secondsSince(start);
    shown = form.ListBox1->model()->rowCount();
    if (plain) {
      T9State ours, scanned;
      start = Clock::now();
      ApplyT9Key(ours, '5', lettersOf('5'), *d.base);
      seconds -= secondsSince(start);
      start = Clock::now();
      reference::T9Key(scanned, '5', lettersOf('5'), *d.base);
      seconds += secondsSince(start);
    }
    state.SetIterationTime(std::max(seconds, 0.0));
    QTest::mouseClick(form.Button15, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  state.SetLabel(std::to_string(shown) + " candidates listed");
}

void windowStartup(benchmark::State& state, std::size_t size, bool plain) {
  windowStartupOn(state, dataset(size).sortedFile, plain);
}

void windowStartupOn(benchmark::State& state, const std::filesystem::path& bd, bool plain) {
  for (auto _ : state) {
    double seconds = 0;
    runChild({"--mirtal_child=startup", bd.string(), plain ? "plain" : "mirtal"}, &seconds);
    state.SetIterationTime(seconds);
  }
  state.SetLabel("a new process, up to the window shown");
}

void closeWindows() { windows().clear(); }

}  // namespace mirtal::bench
