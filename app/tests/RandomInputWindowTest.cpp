// Thousands of random steps on the real window: keys (Cyrillic letters in
// both cases, space, Enter, Backspace, arrows, Ctrl+1..6 and other Ctrl
// combinations), clicks on every button, the T9 keys, the check boxes and
// learning. After every step the window's state must still make sense, and
// what a step put into the text, showed in the slots or proposed on the
// keypad must be what the plain reference procedures give.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>
#include <random>

#include "WindowTest.h"
#include "app/CandidateList.h"
#include "app/MemoBox.h"
#include "app/QtText.h"
#include "completion/Completion.h"
#include "t9/T9.h"
#include "tests/Platform.h"
#include "tests/Reference.h"
#include "tests/TestText.h"
#include "wordbase/Cp1251.h"
#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using namespace mirtal::test;

namespace {

constexpr unsigned kSeed = 20240611;
constexpr int kMaxSteps = 30000;
constexpr qint64 kMaxMs = 45000;

class RandomInput : public WindowTest {
 protected:
  std::mt19937 rng{kSeed};
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool chance(int percent) { return pick(100) < percent; }

  // A base with many shared beginnings, capitals, ё and marks, so that
  // lookups and the keypad have plenty to offer.
  static std::string startingBase() {
    const char* stems[] = {"дом", "дор", "до", "кот", "Кот", "ёж", "еж", "мир", "мос", "при", "про", "вас", "ваз"};
    const char* ends[] = {"", "а", "ик", "ога", "ёк", ",", "-то", "ный", "ова", "ец"};
    std::string bd;
    for (const char* s : stems)
      for (const char* e : ends) bd += std::string(s) + e + "\r\n";
    return bd;
  }

  QString randomCharacter() {
    static const QString letters =
        QString::fromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    static const QString others = QString::fromUtf8("aZ09,.!?-()\t«»€");
    if (chance(85)) return QString(letters[pick(static_cast<int>(letters.size()))]);
    return QString(others[pick(static_cast<int>(others.size()))]);
  }

  QWidget* keyTarget() {
    // Mostly the text box; sometimes whatever else could have the keyboard.
    if (chance(85)) return form->Memo1;
    QWidget* others[] = {form->Edit4, form->ListBox1, form->Button2, form->CheckBox1};
    QWidget* w = others[pick(4)];
    return w->isVisible() ? w : form->Memo1;
  }

  void typeCharacter() {
    const QString c = randomCharacter();
    const auto k = static_cast<Qt::Key>(c[0].toUpper().unicode());
    QWidget* target = keyTarget();
    key(k, c[0].isUpper() ? Qt::ShiftModifier : Qt::NoModifier, target, c);
    if (target != form->Memo1) return;
    // With the option on, a space bar pressed since it was last asked about
    // takes slot 1 before the character.
    const QString typed = MemoBox::representable(c);
    m_allowed = {withInsertion(typed)};
    if (form->CheckBox1->isChecked()) m_allowed.push_back(withInsertion(rest(1) + typed));
    // A mark typed right after the space of a word taken goes before it.
    if (const QString moved = withMarkBeforeSpace(typed); !moved.isNull()) m_allowed.push_back(moved);
    m_lookupDue = true;
  }

  void editingKey() {
    struct Key {
      Qt::Key key;
      Qt::KeyboardModifiers mods;
      const char* text;
    };
    static const Key keys[] = {
        {Qt::Key_Space, Qt::NoModifier, " "},      {Qt::Key_Space, Qt::NoModifier, " "},
        {Qt::Key_Return, Qt::NoModifier, "\r"},    {Qt::Key_Return, Qt::ShiftModifier, "\r"},
        {Qt::Key_Backspace, Qt::NoModifier, "\b"}, {Qt::Key_Backspace, Qt::NoModifier, "\b"},
        {Qt::Key_Delete, Qt::NoModifier, ""},      {Qt::Key_Left, Qt::NoModifier, ""},
        {Qt::Key_Right, Qt::NoModifier, ""},       {Qt::Key_Home, Qt::NoModifier, ""},
        {Qt::Key_End, Qt::NoModifier, ""},         {Qt::Key_Left, Qt::ShiftModifier, ""},
        {Qt::Key_Up, Qt::NoModifier, ""},          {Qt::Key_Shift, Qt::ShiftModifier, ""},
        {Qt::Key_A, Qt::ControlModifier, ""},      {Qt::Key_Z, Qt::ControlModifier, ""},
        {Qt::Key_X, Qt::ControlModifier, ""},      {Qt::Key_V, Qt::ControlModifier, ""},
        {Qt::Key_C, Qt::ControlModifier, ""},      {Qt::Key_Y, Qt::ControlModifier, ""},
        {Qt::Key_Tab, Qt::NoModifier, "\t"},
    };
    const Key& k = keys[pick(static_cast<int>(std::size(keys)))];
    QWidget* target = keyTarget();
    key(k.key, k.mods, target, QString::fromLatin1(k.text));
    if (target != form->Memo1) return;
    if (k.key == Qt::Key_Space)
      m_allowed = {withInsertion((form->CheckBox1->isChecked() ? rest(1) : QString()) + u' ')};
    m_lookupDue = true;
  }

  // Ctrl and one or two digits held across a tick of Timer4, which ticks at
  // once in this test.
  void ctrlDigits() {
    QWidget* target = keyTarget();
    press(Qt::Key_Control, Qt::ControlModifier, target);
    const int first = 1 + pick(6);
    const int second = chance(20) ? 1 + pick(6) : 0;
    for (int d : {first, second})
      if (d) press(static_cast<Qt::Key>(Qt::Key_0 + d), Qt::ControlModifier, target);
    const int ticks = m_ticks;
    (void)QTest::qWaitFor([&] { return m_ticks > ticks; }, 2000);
    for (int d : {first, second})
      if (d) release(static_cast<Qt::Key>(Qt::Key_0 + d), Qt::ControlModifier, target);
    release(Qt::Key_Control, Qt::NoModifier, target);
    // Each digit is taken as it goes down, the first with the rest of its
    // slot and a space, a second with a space alone, as the first emptied
    // the slots; the ticks of the hold take them no more.
    const int digits = second && second != first ? 2 : 1;
    m_allowed = {withInsertion(rest(first) + QString(digits, u' '))};
    if (target == form->Memo1) m_lookupDue = true;
  }

  void clickButton() {
    static const char* always[] = {"Button2", "Button2", "Button3", "Button17", "CheckBox1", "CheckBox2"};
    static const char* panel[] = {"Button7", "Button10", "Button5", "Button8",  "Button11", "Button6",
                                  "Button9", "Button12", "Button4", "Button13", "Button14", "Button15"};
    const bool onPanel = form->CheckBox2->isChecked() && chance(70);
    const char* name =
        onPanel ? panel[pick(static_cast<int>(std::size(panel)))] : always[pick(static_cast<int>(std::size(always)))];
    const std::string clicked = name;
    if (clicked == "Button3") m_clearedSilently = true;
    if (clicked == "Button2") ++m_learnClicks;
    QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
    if (clicked == "Button3") m_allowed = {QString()};
    for (const auto& [button, mark] : {std::pair{"Button4", "."}, std::pair{"Button13", ","}}) {
      if (clicked != button) continue;
      m_allowed = {withInsertion(QString::fromLatin1(mark) + u' ')};
      if (const QString moved = withMarkBeforeSpace(QString::fromLatin1(mark)); !moved.isNull())
        m_allowed.push_back(moved);
    }
    if (clicked == "Button14") m_allowed = {withInsertion(toQ(m_before.t9.choice) + u' ')};
    if (const char digit = digitOf(clicked)) {
      m_t9Expected = m_before.t9;
      reference::T9Key(*m_t9Expected, digit, lettersOf(digit), *form->WordBase);
    }
  }

  // The digit of a letter key of the keypad, 0 for other buttons.
  static char digitOf(const std::string& button) {
    static const std::pair<const char*, char> keys[] = {{"Button7", '2'}, {"Button10", '3'}, {"Button5", '4'},
                                                        {"Button8", '5'}, {"Button11", '6'}, {"Button6", '7'},
                                                        {"Button9", '8'}, {"Button12", '9'}};
    for (const auto& [name, digit] : keys)
      if (button == name) return digit;
    return 0;
  }

  void saveText() {
    const bool accept = chance(50);
    const QString name =
        QString::fromStdWString(dir.path().wstring()) + QStringLiteral("/text") + QString::number(m_saves);
    // The save dialog runs a loop of its own; it is answered from inside it.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QFileDialog* dialog = form->SaveDialog1;
      if (!dialog->isVisible()) return;
      answer.stop();
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (accept && edit) {
        // As a user does: type the name and press Enter. Without the
        // completer, whose list of the folder may come up late and take Enter.
        edit->setCompleter(nullptr);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
      } else {
        dialog->reject();
      }
    });
    answer.start();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    answer.stop();
    // The text is written as it stands when the dialog closes: a Ctrl+n
    // pressed before may still have acted while the dialog was open.
    if (accept) {
      const std::string whole = form->Memo1->wholeText();
      EXPECT_EQ(fileBytes((name + ".txt").toStdString()),
                platform::savedTextBytes(utf8(QString::fromStdU16String(mirtal::cp1251::toUtf16(whole)))));
      ++m_saves;
    }
  }

  void clickInText() {
    QWidget* viewport = form->Memo1->viewport();
    const QPoint at(pick(viewport->width()), pick(viewport->height()));
    QTest::mouseClick(viewport, Qt::LeftButton, chance(20) ? Qt::ShiftModifier : Qt::NoModifier, at);
    m_allowed = {m_before.text};
  }

  void candidateList() {
    const int rows = form->candidates()->rowCount();
    if (!form->ListBox1->isVisible() || rows == 0) {
      QTest::mouseDClick(form->ListBox1->viewport(), Qt::LeftButton);  // nothing selected: nothing happens
      return;
    }
    const QModelIndex index = form->candidates()->index(pick(std::min(rows, 8)));
    const QPoint at = form->ListBox1->visualRect(index).center();
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, at);
    if (chance(60)) {
      QTest::mouseDClick(form->ListBox1->viewport(), Qt::LeftButton, {}, at);
      m_allowed = {withInsertion(toQ(m_before.t9.candidates.at(static_cast<std::size_t>(index.row()))) + u' ')};
    }
  }

  // What the window showed before a step: the base of the expectations.
  struct Before {
    QString text;
    int selectionStart = 0, selectionEnd = 0;
    std::array<std::string, 6> suggestions;  // Windows-1251, as shown
    std::size_t typed = 0;                   // the length of the current word
    T9State t9;
  };

  void takeBefore() {
    const QTextCursor cursor = form->Memo1->textCursor();
    m_before.text = form->Memo1->toPlainText();
    m_before.selectionStart = cursor.selectionStart();
    m_before.selectionEnd = cursor.selectionEnd();
    const auto labels = form->SuggestionSlots();
    for (std::size_t k = 0; k < labels.size(); ++k) m_before.suggestions[k] = fromQ(labels[k]->text());
    m_before.typed = form->CurrentWord().size();
    m_before.t9 = T9State{fromQ(form->Label7->text()), form->candidates()->items(), fromQ(form->Edit4->text())};
    m_allowed.clear();
    m_lookupDue = false;
    m_t9Expected.reset();
  }

  // The text before the step with its selection replaced by `inserted`.
  QString withInsertion(const QString& inserted) const {
    return m_before.text.left(m_before.selectionStart) + inserted + m_before.text.mid(m_before.selectionEnd);
  }

  // The text before the step with a mark put in before the space that ends
  // it at the caret; null when no space stands there.
  QString withMarkBeforeSpace(const QString& mark) const {
    static const QString marks = QString::fromUtf8(",.!?:;…)»”");
    const qsizetype at = m_before.selectionStart;
    if (mark.size() != 1 || !marks.contains(mark) || at != m_before.selectionEnd || at == 0 ||
        m_before.text[at - 1] != u' ')
      return {};
    return m_before.text.left(at - 1) + mark + u' ' + m_before.text.mid(at);
  }

  // What taking slot n inserts: the slot's word without as many characters
  // as the current word has.
  QString rest(int slot) const {
    const std::string& word = m_before.suggestions[static_cast<std::size_t>(slot - 1)];
    return toQ(word.size() > m_before.typed ? word.substr(m_before.typed) : std::string());
  }

  void step() {
    takeBefore();
    const int r = pick(100);
    if (r < 45)
      typeCharacter();
    else if (r < 65)
      editingKey();
    else if (r < 73)
      ctrlDigits();
    else if (r < 90)
      clickButton();
    else if (r < 94)
      clickInText();
    else if (r < 98)
      candidateList();
    else if (r < 99)
      saveText();
    else {
      form->Memo1->setPlainText(QString());  // an edit the user makes with the mouse
      m_allowed = {QString()};
    }
  }

  // What must hold after every step; false when something does not.
  bool invariantsHold(int stepNumber) {
    SCOPED_TRACE("after step " + std::to_string(stepNumber));
    const auto shown = slotTexts();
    // All empty when slot 1 is; otherwise each filled slot a word of the
    // base that begins with the whole word of the last lookup, case ignored:
    // the slots stay as that lookup left them (or emptied) until the next,
    // whatever the text does meanwhile. Empty slots may lie between filled
    // ones.
    if (shown[0].empty()) {
      EXPECT_EQ(shown, std::vector<std::string>(6, "")) << "slots after an empty slot 1";
    }
    // New words in the slots: a lookup ran in this step, for the word the
    // text ends in now (taking a word empties them instead).
    if (shown != m_shownBefore && !shown[0].empty()) m_lookedUp = lowercase(form->CurrentWord());
    m_shownBefore = shown;
    for (const std::string& word : shown) {
      if (word.empty() || shown[0].empty()) continue;
      EXPECT_NE(form->WordBase->find(w(word)), WordBase::npos) << "slot word not in the base: " << word;
      EXPECT_EQ(lowercase(w(word)).substr(0, m_lookedUp.size()), m_lookedUp)
          << "slots " << ::testing::PrintToString(shown) << " for the word of the last lookup "
          << ::testing::PrintToString(u8(m_lookedUp));
    }
    // The keypad: no candidates without digits, and only the digits 2 to 9.
    const QString digits = form->Label7->text();
    EXPECT_FALSE(digits.isEmpty() && form->candidates()->rowCount() > 0) << "candidates without digits";
    for (QChar d : digits) EXPECT_TRUE(d >= u'2' && d <= u'9') << utf8(digits);
    // The current word follows the text, unless the text was cleared
    // without a notice since the last change.
    if (!m_clearedSilently) {
      EXPECT_EQ(form->CurrentWord(), std::string(CurrentWordOf(form->Memo1->wholeText())))
          << "text " << ::testing::PrintToString(u8(form->Memo1->wholeText()));
    }
    // The text is what the step's keys and clicks make of it.
    if (!m_allowed.empty()) {
      ++m_textsChecked;
      const QString now = form->Memo1->toPlainText();
      std::vector<std::string> allowed;
      for (const QString& text : m_allowed) allowed.push_back(utf8(text));
      EXPECT_TRUE(std::find(m_allowed.begin(), m_allowed.end(), now) != m_allowed.end())
          << "text " << ::testing::PrintToString(utf8(now)) << ", expected one of " << ::testing::PrintToString(allowed)
          << "; before " << ::testing::PrintToString(utf8(m_before.text)) << ", slots "
          << ::testing::PrintToString(m_before.suggestions);
    }
    // A key released in the text box shows what the plain lookup finds.
    if (m_lookupDue) {
      ++m_lookupsChecked;
      std::vector<std::string> found;
      for (const std::string& word : reference::Lookup(*form->WordBase, form->CurrentWord())) found.push_back(u8(word));
      EXPECT_EQ(shown, found) << "current word " << ::testing::PrintToString(currentWord());
    }
    // A letter key narrows the keypad's entry as the plain filter does.
    if (m_t9Expected) {
      EXPECT_EQ(u8(fromQ(form->Label7->text())), u8(m_t9Expected->digits));
      EXPECT_EQ(form->candidates()->items(), m_t9Expected->candidates);
      EXPECT_EQ(u8(fromQ(form->Edit4->text())), u8(m_t9Expected->choice));
    }
    // The base stays sorted, without duplicates.
    const WordBase& base = *form->WordBase;
    for (std::size_t i = 1; i < base.count(); ++i)
      EXPECT_LT(base.collation().compare(base.at(i - 1), base.at(i)), 0)
          << "entries " << i - 1 << " and " << i << ": " << u8(base.at(i - 1)) << ", " << u8(base.at(i));
    // No error report came up.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ADD_FAILURE() << "a dialog came up: " << (box ? utf8(box->text()) : std::string("?"));
      modal->close();
    }
    return !::testing::Test::HasFailure();
  }

  Before m_before;
  std::vector<QString> m_allowed;  // the texts the step may leave; none: not checked
  bool m_lookupDue = false;        // the step ended with a key released in the text box
  std::string m_lookedUp;          // the word of the last lookup, lowercased
  std::vector<std::string> m_shownBefore = std::vector<std::string>(6);  // the slots after the step before
  std::optional<T9State> m_t9Expected;
  bool m_clearedSilently = false;
  int m_ticks = 0;  // of Timer4
  int m_learnClicks = 0;
  int m_textsChecked = 0;
  int m_lookupsChecked = 0;
  int m_saves = 0;
};

}  // namespace

TEST_F(RandomInput, ThousandsOfStepsKeepTheWindowConsistent) {
  open(startingBase());
  // Ctrl+1..6 act at the next turn of the event loop instead of within 500 ms.
  form->Timer4->setInterval(1);
  QObject::connect(form->Timer4, &QTimer::timeout, [this] { ++m_ticks; });
  QObject::connect(form->Memo1, &QPlainTextEdit::textChanged, [this] { m_clearedSilently = false; });

  QElapsedTimer clock;
  clock.start();
  int steps = 0;
  while (steps < kMaxSteps && clock.elapsed() < kMaxMs) {
    step();
    ++steps;
    if (!invariantsHold(steps)) break;
  }
  EXPECT_GE(steps, 1000) << "too few steps in the time";

  // Nothing learned is lost at the close.
  const std::size_t words = form->WordBase->count();
  std::string expected;
  for (std::size_t i = 0; i < words; ++i) expected += std::string(form->WordBase->at(i)) + "\r\n";
  click("Button17");  // the text copied: closing does not ask about it
  ASSERT_TRUE(close());
  EXPECT_EQ(fileBytes("bd.txt"), expected);
  std::printf(
      "%d random steps (seed %u, %d learning clicks, %d texts saved) in %lld ms; the base grew to %zu words; "
      "%d texts and %d lookups compared with the reference\n",
      steps, kSeed, m_learnClicks, m_saves, static_cast<long long>(clock.elapsed()), words, m_textsChecked,
      m_lookupsChecked);
}
