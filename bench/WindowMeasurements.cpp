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
#include "tests/TestText.h"
#include "wordbase/Cp1251.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {
namespace {

using test::lettersOf;
using test::quietSiteSettings;

// A window open on a copy of a dataset's bd.txt, in its own folder.
class OpenWindow {
 public:
  explicit OpenWindow(const Dataset& d) {
    m_folder = d.folder / "window";
    std::filesystem::create_directories(m_folder);
    std::filesystem::copy_file(d.sortedFile, m_folder / "bd.txt", std::filesystem::copy_options::overwrite_existing);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    m_form = std::make_unique<TForm1>(quietSiteSettings());
    std::filesystem::current_path(previous);
    m_form->show();
    (void)QTest::qWaitForWindowExposed(m_form.get());
    QCoreApplication::processEvents();
  }
  TForm1& form() { return *m_form; }

 private:
  std::filesystem::path m_folder;
  std::unique_ptr<TForm1> m_form;
};

std::map<std::size_t, std::unique_ptr<OpenWindow>>& windows() {
  static std::map<std::size_t, std::unique_ptr<OpenWindow>> all;
  return all;
}

// One window at a time: the one before goes with its base.
OpenWindow& window(std::size_t size) {
  auto& all = windows();
  std::erase_if(all, [&](const auto& item) { return item.first != size; });
  auto& slot = all[size];
  if (!slot) slot = std::make_unique<OpenWindow>(dataset(size));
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

}  // namespace

// A typed key to filled slots: the text ends in the first two letters of a
// prefix that matches late in the base; the third is typed and taken back.
void windowTypedKey(benchmark::State& state, std::size_t size, bool plain, std::size_t textBytes) {
  Dataset& d = dataset(size);
  TForm1& form = window(size).form();
  const Probe probe = probeFor(*d.base, "late");
  std::string text(textBytes, ' ');
  if (textBytes > 64) text = MakeText({}, textBytes) + ' ';
  text += probe.word.substr(0, probe.word.size() - 1);
  form.Memo1->setPlainText(QString::fromStdU16String(cp1251::toUtf16(text)));
  form.Memo1->moveCursor(QTextCursor::End);
  const char16_t last = cp1251::table()[static_cast<unsigned char>(probe.word.back())];
  const std::string expected(reference::Lookup(*d.base, probe.word)[0]);
  for (auto _ : state) {
    auto start = Clock::now();
    sendKey(form.Memo1, last);
    QCoreApplication::processEvents();
    double seconds = secondsSince(start);
    if (cp1251::fromUtf16(form.SuggestionSlots()[0]->text().toStdU16String()) != expected)
      state.SkipWithError("slot 1 is not the first match");
    if (plain) {
      // The same window doing the plain scan: its own cost less its lookup's,
      // plus the scan's, each timed now.
      start = Clock::now();
      benchmark::DoNotOptimize(LookupSuggestions(*d.base, probe.word));
      seconds -= secondsSince(start);
      start = Clock::now();
      benchmark::DoNotOptimize(reference::Lookup(*d.base, probe.word));
      seconds += secondsSince(start);
    }
    state.SetIterationTime(std::max(seconds, 0.0));
    sendBackspace(form.Memo1);
    QCoreApplication::processEvents();
  }
  form.Memo1->clear();
  QCoreApplication::processEvents();
  state.SetLabel(textBytes > 64 ? "text of 1 MB" : "short text");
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
  Dataset& d = dataset(size);
  for (auto _ : state) {
    double seconds = 0;
    runChild({"--mirtal_child=startup", d.sortedFile.string(), plain ? "plain" : "mirtal"}, &seconds);
    state.SetIterationTime(seconds);
  }
  state.SetLabel("a new process, up to the window shown");
}

void closeWindows() { windows().clear(); }

}  // namespace mirtal::bench
