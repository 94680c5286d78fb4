/*
 * Opens the real window against small files and checks its start, its layout and its close through
 * what a user would see or find on disk: label texts, visibility, geometry, focus and the bytes of
 * bd.txt and info.txt. A case puts its files and read-only flags in place before open(), because
 * the window handles info.txt and loads the base as it opens. After that it acts on the form's
 * controls and ends, where saving matters, with a close whose result is read back from disk. The
 * last test needs no window: it checks the warning text built for a close that cannot save.
 */
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "WindowTest.h"
#include "app/BannerImage.h"
#include "app/CloseLoss.h"
#include "app/MemoBox.h"
#include "tests/FileErrorCheck.h"
#include "tests/TestText.h"
#include "wordbase/SystemError.h"
#include "wordbase/WordBase.h"

using mirtal::FileError;
using namespace mirtal::test;

namespace {

// Kept in the encoding of this source, so it must go through w() before it is compared with the
// file's bytes. The address is the same one Label4 is expected to show in LayoutAtStart.
const std::string kInfoLine = "Mirtal програма для тех кто медленно печатает, адресс сайта http://127.0.0.1:9\r\n";

}  // namespace

TEST_F(WindowTest, StartsWithoutBaseAndTheCloseCreatesNone) {
  open();
  EXPECT_EQ(utf8(form->windowTitle()), "Mirtal ver 1.3");
  // With no base loaded the label ends without a number; with three words loaded, the next test
  // expects " 3" after the same text.
  EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе");
  EXPECT_EQ(fileBytes("info.txt"), w(kInfoLine));
  EXPECT_EQ(fileBytes("bd.txt"), "<missing>");
  ASSERT_TRUE(close());
  // Nothing to keep: an empty bd.txt would only stand where a starter base could go.
  EXPECT_EQ(fileBytes("bd.txt"), "<missing>");
}

TEST_F(WindowTest, StartsWithBaseShowingItsCount) {
  // An older version's line, with another site: rewritten.
  writeFile("info.txt", w("Mirtal програма для тех кто медленно печатает, адресс сайта http://old.example\r\n"));
  open("кот\r\nпёс\r\nдом\r\n");
  EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе 3");
  EXPECT_EQ(fileBytes("info.txt"), w(kInfoLine));
  ASSERT_TRUE(close());
  // The words went in as кот, пёс, дом and come out in alphabetical order, so a close rewrites the
  // order even when nothing was learned.
  EXPECT_EQ(fileBytes("bd.txt"), w("дом\r\nкот\r\nпёс\r\n"));
}

TEST_F(WindowTest, LayoutAtStart) {
  open();
  struct Case {
    const char* name;
    const char* text;
    bool visible;
  } cases[] = {
      {"Label1", "колличество слов в базе", true},
      {"Label4", "http://127.0.0.1:9", true},
      {"Label2", "Обнаружено обновление", false},
      {"Label12", "CTRL+1", true},
      {"Label19", "CTRL+6", true},
      {"Label3", "", true},
      {"Label16", "", true},
      {"CheckBox1", "выбрать первое слово пробелом", true},
      {"CheckBox2", "T9", true},
      {"Button1", "Сохранить текст", true},
      {"Button2", "Запомнить новые слова из текста", true},
      {"Button17", "скопировать весь текст в память", true},
      {"Button3", "Очистить", true},
      {"Button7", "2 - АБВГ", false},
      {"Button12", "9 - ЬЭЮЯ", false},
      {"Button14", "выбрать", false},
      {"Button15", "очистить", false},
      {"Label6", "искомое слово", false},
      {"Label23", "https://ads.mirtal.example/click", false},
  };
  // The text is taken from a label or a button; a control of another type would compare as empty.
  // Visibility is the effective one, so these checks hold only while the window itself is shown.
  // Label3 and Label16 count as visible although their text is empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* w = child(c.name);
    ASSERT_NE(w, nullptr);
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    EXPECT_EQ(utf8(text), c.text);
    EXPECT_EQ(w->isVisible(), c.visible);
  }
  for (const char* name : {"Memo1", "Edit4", "ListBox1", "Image1", "Label7", "Label8"}) EXPECT_NE(child(name), nullptr);
  EXPECT_EQ(form->objectName(), "Form1");
  EXPECT_EQ(form->Label4->x(), 496);
  EXPECT_EQ(form->Label2->x(), 476);
  // The window fits its visible controls: the text box and the banner set its right edge.
  EXPECT_EQ(form->Image1->geometry().right() + 1, 595);
  EXPECT_GE(form->width(), 595);
  // The site link starts at x 496 and its width depends on the font, so it may reach past the
  // banner. If its right edge came to 606, any width from 595 to 606 would pass; if it ended at
  // 580, only 595 would.
  EXPECT_LE(form->width(), form->Label4->geometry().right() + 1 > 595 ? form->Label4->geometry().right() + 1 : 595);
  EXPECT_EQ(form->height(), form->Image1->geometry().bottom() + 1);
  EXPECT_FALSE(form->CheckBox1->isChecked());
  EXPECT_FALSE(form->CheckBox2->isChecked());
}

TEST_F(WindowTest, FocusStartsOnLearningAndMovesToTheTextAfterASecond) {
  open();
  EXPECT_TRUE(form->Button2->hasFocus());
  EXPECT_TRUE(form->Timer2->isActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Memo1->hasFocus(); }, 2000));
  EXPECT_FALSE(form->Timer2->isActive());
  form->Button1->setFocus();
  // Longer than the timer's second: a timer that kept repeating would tick within this wait and
  // pull the focus from Button1 back to the text box.
  QTest::qWait(1200);
  EXPECT_TRUE(form->Button1->hasFocus());  // Timer2 ticked once only
}

TEST_F(WindowTest, TabOrderFollowsTheLayout) {
  open();
  std::vector<std::string> order;
  QWidget* w = form->Button2;
  for (int i = 0; i < 7; ++i) {
    order.push_back(w->objectName().toStdString());
    w = w->nextInFocusChain();
    // Qt's focus chain is a ring that also holds the form itself, hidden controls and the inner
    // parts of compound widgets. Only visible, focusable direct children of the form are stops to
    // compare, so the others are stepped over.
    while (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || w->parentWidget() != form.get())
      w = w->nextInFocusChain();
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"Button2", "Memo1", "Button1", "Button3", "Button17", "CheckBox1", "CheckBox2"}));
}

TEST_F(WindowTest, ACloseThatCannotWriteTheBaseKeepsTheWindowOpen) {
  writeFile("bd.txt", w("слово\r\n"));
  setReadOnly("bd.txt", true);
  open();
  // Added straight to the base, not typed, so the text box stays empty and the unsaved word is the
  // only thing the close has to deal with.
  form->WordBase->add(w("новое"));
  EXPECT_TRUE(showsFileError(refusedCloseReport(), FileError::Kind::Create, mirtal::errorAccessDenied(),
                             dir.path() / "bd.txt"));
  EXPECT_EQ(fileBytes("bd.txt"), w("слово\r\n"));
  // The refused close must lose nothing on either side: the file keeps its one word and memory
  // keeps both. That is what lets the second close, once the file is writable, save новое and
  // слово together.
  EXPECT_EQ(form->WordBase->count(), 2u);
  setReadOnly("bd.txt", false);
  ASSERT_TRUE(close());
  EXPECT_EQ(fileBytes("bd.txt"), w("новое\r\nслово\r\n"));
}

TEST_F(WindowTest, AnInfoFileThatCannotBeWrittenIsReportedAndTheBaseStillLoads) {
  // The program's own line with another site is one it replaces, so a write is due and the
  // read-only flag makes it fail. A user's notes would be left alone and cause no error.
  const std::string old = w("Mirtal програма для тех кто медленно печатает, адресс сайта http://old.example\r\n");
  writeFile("info.txt", old);
  setReadOnly("info.txt", true);
  open("раз\r\nдва\r\n");
  const std::string report = takeErrorReport();
  EXPECT_TRUE(showsFileError(report, FileError::Kind::Create, mirtal::errorAccessDenied(), dir.path() / "info.txt"));
  EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе 2");
  EXPECT_EQ(fileBytes("info.txt"), old);
}

namespace {

// One character from U+0400 to U+04FF is enough, so a text that mixes Russian with Latin letters,
// such as a shortcut's name, still passes. An empty text does not.
bool hasCyrillic(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

}  // namespace

TEST_F(WindowTest, QtsOwnTextsAreRussianToo) {
  open();
  type("слово");
  // The text box's context menu, opened with the right mouse button.
  QStringList menuTexts;
  // Set before the event is sent, so the menu is read and closed even if showing it holds up the
  // caller. With no popup open the list stays empty and the size check below fails.
  QTimer::singleShot(50, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) menuTexts << a->text();
      menu->close();
    }
  });
  // A QPlainTextEdit gets its mouse and context menu events through its viewport, so the event
  // goes there, with the point given in both viewport and screen coordinates.
  const QPoint inside = form->Memo1->viewport()->rect().center();
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, form->Memo1->viewport()->mapToGlobal(inside));
  QApplication::sendEvent(form->Memo1->viewport(), &rightClick);
  (void)QTest::qWaitFor([&] { return !menuTexts.isEmpty(); }, 3000);
  // The minimum size also keeps the loop below from passing on an empty list.
  ASSERT_GE(menuTexts.size(), 5) << utf8(menuTexts.join(u'|'));
  for (const QString& text : menuTexts) EXPECT_TRUE(hasCyrillic(text)) << utf8(text);

  // The save dialog's buttons and labels.
  QStringList dialogTexts;
  answeringModal(
      [&](QWidget* modal) {
        for (auto* b : modal->findChildren<QPushButton*>())
          if (b->isVisible() && !b->text().isEmpty()) dialogTexts << b->text();
        for (auto* l : modal->findChildren<QLabel*>())
          if (l->isVisible() && !l->text().isEmpty()) dialogTexts << l->text();
        // The click on Button1 returns only after the dialog ends; rejecting it does that without
        // saving a file.
        static_cast<QDialog*>(modal)->reject();
      },
      [&] { click("Button1"); });
  ASSERT_GE(dialogTexts.size(), 3);
  for (const QString& text : dialogTexts) EXPECT_TRUE(hasCyrillic(text)) << utf8(text);
}

TEST_F(WindowTest, TheWindowFitsItselfWheneverAControlAppearsDisappearsMovesOrResizes) {
  struct Case {
    const char* name;
    std::function<void(TForm1&)> change;
    // Worked out after the change, because the edges of Label1 and Label2 depend on the font. The
    // fixed sizes follow from the geometry: Button3 is 75 wide, so moved to x 700 it ends at 775;
    // it starts at 520, so at 200 wide it ends at 720. Hiding the banner lowers the height from
    // 554 to 460, while the text box still holds the width at 595.
    std::function<QSize(TForm1&)> size;
  } cases[] = {
      // The site link's top (2) is the highest edge: the window starts there.
      {"a control moves", [](TForm1& f) { f.Button3->move(700, f.Button3->y()); },
       [](TForm1&) { return QSize(775, 554); }},
      {"a control resizes", [](TForm1& f) { f.Button3->resize(200, f.Button3->height()); },
       [](TForm1&) { return QSize(720, 554); }},
      {"a control disappears", [](TForm1& f) { f.Image1->hide(); }, [](TForm1&) { return QSize(595, 460); }},
      {"a control appears", [](TForm1& f) { f.Label2->move(600, f.Label2->y()), f.Label2->show(); },
       [](TForm1& f) { return QSize(f.Label2->geometry().right() + 1, 554); }},
      {"a label's text grows",
       [](TForm1& f) {
         f.Label1->setText(QString(120, QChar(u'ж')));
         // A QLabel outside a layout does not grow with its text, so without this call the label's
         // edge would not move.
         f.Label1->adjustSize();
       },
       [](TForm1& f) { return QSize(f.Label1->geometry().right() + 1, 554); }},
      {"a control added later appears",
       [](TForm1& f) {
         // The form owns the button as its parent and deletes it on reset. A child added to a
         // window already shown stays hidden until show(), so that call is the moment of
         // appearing.
         auto* added = new QPushButton(QStringLiteral("new"), &f);
         added->setObjectName(QStringLiteral("Added"));
         added->setGeometry(700, 200, 100, 25);
         added->show();
       },
       [](TForm1&) { return QSize(800, 554); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case, checked to start at 595 by 554, so no change builds on the one
    // before.
    open();
    ASSERT_EQ(form->size(), QSize(595, 554));
    c.change(*form);
    // No event loop is run between the change and this check, so the window must have fitted
    // itself by the time the change returns.
    EXPECT_EQ(form->size(), c.size(*form));
    form->hide();
    form.reset();
  }
}

// What a close that cannot save bd.txt says would be lost, for each mix of
// unsaved words, unsaved removals and an unsaved text.
TEST(CloseLoss, SaysWhatClosingWithoutSavingWouldLose) {
  // All eight combinations of words, removals and text. A zero count drops its sentence, and the
  // order is fixed: words, removals, text. The wording depends on what came before: removals alone
  // open with the condition about closing, but after words they become a short "тоже" sentence. So
  // 3, 2 and true give three sentences, with the counts 3 and 2 each placed after a colon.
  struct Case {
    std::size_t words, removals;
    bool text;
    const char* says;
  } cases[] = {
      {0, 0, false, "Новых слов в этом сеансе не выучено: если закрыть окно без сохранения, ничего не потеряется."},
      {0, 0, true,
       "Новых слов в этом сеансе не выучено, но если закрыть окно, будет потерян текст в окне: при закрытии он не "
       "сохраняется."},
      {3, 0, false, "Если закрыть окно без сохранения, будут потеряны слова, выученные в этом сеансе: 3."},
      {3, 0, true,
       "Если закрыть окно без сохранения, будут потеряны слова, выученные в этом сеансе: 3. Текст в окне тоже будет "
       "потерян: при закрытии он не сохраняется."},
      {0, 2, false, "Если закрыть окно без сохранения, удаление слов из базы в этом сеансе не сохранится: 2."},
      {0, 2, true,
       "Если закрыть окно без сохранения, удаление слов из базы в этом сеансе не сохранится: 2. Текст в окне тоже "
       "будет потерян: при закрытии он не сохраняется."},
      {3, 2, false,
       "Если закрыть окно без сохранения, будут потеряны слова, выученные в этом сеансе: 3. Удаление слов из базы "
       "тоже не сохранится: 2."},
      {3, 2, true,
       "Если закрыть окно без сохранения, будут потеряны слова, выученные в этом сеансе: 3. Удаление слов из базы "
       "тоже не сохранится: 2. Текст в окне тоже будет потерян: при закрытии он не сохраняется."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.words) + " words, " + std::to_string(c.removals) + " removals" +
                 (c.text ? ", a text" : ""));
    EXPECT_EQ(utf8(mirtal::CloseLossText(c.words, c.removals, c.text)), c.says);
  }
}
