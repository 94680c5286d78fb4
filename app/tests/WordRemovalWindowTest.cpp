// Taking words out of the base from the window: what a learning click added
// is told, the text box's context menu (a right click, Shift+F10, the menu
// key) and a slot's own menu remove a word after a question whose default
// is Нет, and the base on disk follows at once.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "WindowTest.h"
#include "app/Accessibility.h"
#include "app/MemoBox.h"
#include "tests/FileErrorCheck.h"
#include "tests/TestText.h"

using namespace mirtal::test;

namespace {

class WordRemoval : public WindowTest {
 protected:
  mirtal::Announcer* announcer() const { return form->findChild<mirtal::Announcer*>(); }

  /// Runs `open` while applying each step to the next popup menu that comes
  /// up; fails when fewer come.
  void inMenus(const std::vector<std::function<void(QMenu*)>>& steps, const std::function<void()>& open) {
    QTimer timer;
    std::size_t next = 0;
    QPointer<QWidget> seen;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || menu == seen || !menu->isVisible()) return;
      seen = menu;
      if (next < steps.size()) {
        steps[next++](menu);
      } else {
        ADD_FAILURE() << "an unexpected menu";
        menu->close();
      }
    });
    timer.start();
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return next == steps.size(); }, 5000)) << next << " menus of " << steps.size();
    timer.stop();
  }

  static QAction* entry(QMenu* menu, const std::string& text) {
    for (QAction* a : menu->actions())
      if (utf8(a->text()) == text) return a;
    ADD_FAILURE() << "no entry " << text << " among " << ::testing::PrintToString(entries(menu));
    return nullptr;
  }
  static std::vector<std::string> entries(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts.push_back(utf8(a->text()));
    return texts;
  }
  /// A click on an entry, as the mouse makes it.
  static void clickEntry(QMenu* menu, const std::string& text) {
    if (QAction* a = entry(menu, text)) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
  }
  static std::function<void(QWidget*)> answer(QMessageBox::StandardButton which, std::string* question = nullptr) {
    return [which, question](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->objectName(), QStringLiteral("RemoveWordQuestion"));
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
      if (question) *question = utf8(box->text());
      if (which == QMessageBox::No) {
        QTest::keyClick(box, Qt::Key_Return);  // the default
      } else {
        QTest::mouseClick(box->button(which), Qt::LeftButton);
      }
    };
  }

  /// A right click as the window system delivers it: through the window,
  /// which turns it into a context menu event for the widget under it.
  void rightClick(QWidget* widget) {
    QWindow* window = form->windowHandle();
    const QPoint at = widget->mapTo(form.get(), widget->rect().center());
    QTest::mouseClick(window, Qt::RightButton, {}, at);
  }
  void rightClickMemo() { rightClick(form->Memo1->viewport()); }
  std::string count() const { return utf8(form->Label1->text()); }
  /// The count's tooltip as a person reads it.
  std::string countTip() const { return utf8(QTextDocumentFragment::fromHtml(form->Label1->toolTip()).toPlainText()); }
  QLabel* note() const { return form->findChild<QLabel*>(QStringLiteral("LearnedWords")); }
};

TEST_F(WordRemoval, ALearningClickTellsWhichWordsItAdded) {
  open("дом\r\n");
  const QRect before = form->geometry(), countAt = form->Label1->geometry();
  QSignalSpy said(announcer(), &mirtal::Announcer::spoken);
  type("Превет всем дом");
  said.clear();
  click("Button2");
  const std::string told = "Запомнены новые слова (2): превет, всем";
  EXPECT_EQ(countTip(), told);
  auto* note = form->findChild<QLabel*>(QStringLiteral("LearnedWords"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(utf8(note->text()), told);
  // Under the count, over the window.
  EXPECT_EQ(note->geometry().topLeft(), form->Label1->mapToGlobal(QPoint(0, form->Label1->height())));
  ASSERT_EQ(said.count(), 1);
  EXPECT_EQ(utf8(said.front().front().toString()), told);
  // Nothing of the window moved for it.
  EXPECT_EQ(form->geometry(), before);
  EXPECT_EQ(form->Label1->geometry().topLeft(), countAt.topLeft());

  // The next key puts it away.
  type(" ");
  EXPECT_FALSE(note->isVisible());
  // Learning again adds nothing, and says so, shown and spoken as the words are.
  said.clear();
  click("Button2");
  ASSERT_EQ(said.count(), 1);
  EXPECT_EQ(utf8(said.front().front().toString()), "Новых слов нет");
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(utf8(note->text()), "Новых слов нет");
  EXPECT_TRUE(form->Label1->toolTip().isEmpty());

  // Many words: the note shows the first five, the count's tooltip the whole list.
  type("раз два три четыре пять шесть");
  click("Button2");
  EXPECT_EQ(utf8(note->text()), "Запомнены новые слова (6): раз, два, три, четыре, пять …");
  EXPECT_EQ(countTip(), "Запомнены новые слова (6): раз, два, три, четыре, пять, шесть");
  // A close takes it away at once, before any question.
  form->Memo1->clear();
  ASSERT_TRUE(close());
  EXPECT_FALSE(note->isVisible());
}

TEST_F(WordRemoval, TheTextBoxMenuRemovesAWordOfTheSlots) {
  struct Case {
    const char* how;
    std::function<void()> open;
  } cases[] = {
      {"right click", [this] { rightClickMemo(); }},
      {"Shift+F10", [this] { key(Qt::Key_F10, Qt::ShiftModifier); }},
      {"menu key", [this] { key(Qt::Key_Menu); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    writeFile("bd.txt", w("превет\r\nпривет\r\nприют\r\n"));
    open();
    type("пр");
    ASSERT_EQ(slotTexts()[0], "превет");
    std::string question;
    answeringModal(answer(QMessageBox::Yes, &question), [&] {
      inMenus({[&](QMenu* menu) {
                 const std::vector<std::string> all = entries(menu);
                 ASSERT_GE(all.size(), 3u);
                 // Qt's own entries first, then the window's two.
                 EXPECT_EQ(all[all.size() - 2], "Удалить слово из базы");
                 EXPECT_EQ(all.back(), "Забыть последние запомненные слова (0)");
                 EXPECT_FALSE(entry(menu, all.back())->isEnabled());
                 clickEntry(menu, "Удалить слово из базы");
               },
               [&](QMenu* submenu) {
                 EXPECT_EQ(entries(submenu), (std::vector<std::string>{"превет", "привет", "приют"}));
                 clickEntry(submenu, "превет");
               }},
              [&] { c.open(); });
    });
    EXPECT_EQ(question, "Удалить «превет» из базы?");
    EXPECT_EQ(count(), "колличество слов в базе 2");
    EXPECT_EQ(fileBytes("bd.txt"), w("привет\r\nприют\r\n"));
    // The slots follow at once.
    EXPECT_EQ(slotTexts()[0], "привет");
    form->Memo1->clear();
    ASSERT_TRUE(close());
    EXPECT_EQ(fileBytes("bd.txt"), w("привет\r\nприют\r\n"));
  }
}

TEST_F(WordRemoval, TheKeyboardReachesTheEntriesToo) {
  open("превет\r\nпривет\r\n");
  type("пре");
  answeringModal(answer(QMessageBox::Yes), [&] {
    inMenus({[&](QMenu* menu) {
               // From the bottom: the last entry is disabled, the one above it is the word list.
               QTest::keyClick(menu, Qt::Key_Up);
               EXPECT_EQ(utf8(menu->activeAction()->text()), "Удалить слово из базы");
               QTest::keyClick(menu, Qt::Key_Right);
             },
             [&](QMenu* submenu) { QTest::keyClick(submenu, Qt::Key_Return); }},
            [&] { key(Qt::Key_F10, Qt::ShiftModifier); });
  });
  EXPECT_EQ(fileBytes("bd.txt"), w("привет\r\n"));
  form->Memo1->clear();
}

TEST_F(WordRemoval, NoIsTheDefaultAndKeepsTheWord) {
  open("превет\r\nпривет\r\n");
  type("пре");
  const std::string before = fileBytes("bd.txt");
  std::string question;
  answeringModal(answer(QMessageBox::No, &question), [&] {
    inMenus({[&](QMenu* menu) {
              EXPECT_EQ(entries(menu), std::vector<std::string>{"Удалить «превет» из базы"});
              clickEntry(menu, "Удалить «превет» из базы");
            }},
            [&] { rightClick(form->Label3); });
  });
  EXPECT_EQ(question, "Удалить «превет» из базы?");
  EXPECT_EQ(fileBytes("bd.txt"), before);
  EXPECT_EQ(count(), "колличество слов в базе 2");
  EXPECT_EQ(slotTexts()[0], "превет");
  form->Memo1->clear();
}

TEST_F(WordRemoval, ASlotsOwnMenuRemovesItsWord) {
  open("превет\r\nпривет\r\n");
  type("пр");
  ASSERT_EQ(slotTexts()[1], "привет");
  answeringModal(answer(QMessageBox::Yes), [&] {
    inMenus({[&](QMenu* menu) { clickEntry(menu, "Удалить «привет» из базы"); }},
            [&] { rightClick(form->Label10); });  // slot 2
  });
  EXPECT_EQ(fileBytes("bd.txt"), w("превет\r\n"));
  EXPECT_EQ(count(), "колличество слов в базе 1");
  // An empty slot has no menu.
  rightClick(form->Label11);
  QTest::qWait(100);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  form->Memo1->clear();
}

TEST_F(WordRemoval, AVeryLongWordIsShownByItsEnds) {
  // A pasted line learned as one word: the menu and the question show its
  // two ends, and the whole word goes.
  const std::string tail(5000, 'a');
  const std::string word = "пре" + tail + "конец";
  open(word + "\r\nпривет\r\n");
  type("пре");
  const std::string ends = "пре" + std::string(27, 'a') + "…" + std::string(25, 'a') + "конец";
  std::string question;
  answeringModal(answer(QMessageBox::Yes, &question), [&] {
    inMenus({[&](QMenu* menu) {
              EXPECT_EQ(entries(menu), std::vector<std::string>{"Удалить «" + ends + "» из базы"});
              clickEntry(menu, "Удалить «" + ends + "» из базы");
            }},
            [&] { rightClick(form->Label3); });
  });
  EXPECT_EQ(question, "Удалить «" + ends + "» из базы?");
  EXPECT_EQ(fileBytes("bd.txt"), w("привет\r\n"));
  form->Memo1->clear();
}

TEST_F(WordRemoval, ForgettingTheLastLearningTakesOutExactlyWhatItAdded) {
  open("дом\r\n");
  type("Превет всем, дом кот");
  click("Button2");
  ASSERT_EQ(count(), "колличество слов в базе 4");
  // One of them taken out alone first: the rest are what is left to forget.
  answeringModal(answer(QMessageBox::Yes), [&] {
    inMenus({[&](QMenu* menu) { clickEntry(menu, "Удалить «кот» из базы"); }}, [&] {
      form->Memo1->clear();
      type("ко");
      rightClick(form->Label3);
    });
  });
  std::string question;
  answeringModal(answer(QMessageBox::Yes, &question), [&] {
    inMenus({[&](QMenu* menu) { clickEntry(menu, "Забыть последние запомненные слова (2)"); }},
            [&] { rightClickMemo(); });
  });
  EXPECT_EQ(question, "Удалить из базы последние запомненные слова (2): превет, всем?");
  EXPECT_EQ(fileBytes("bd.txt"), w("дом\r\n"));
  EXPECT_EQ(count(), "колличество слов в базе 1");
  inMenus({[&](QMenu* menu) {
            QAction* forget = entry(menu, "Забыть последние запомненные слова (0)");
            EXPECT_TRUE(forget && !forget->isEnabled());
            menu->close();
          }},
          [&] { rightClickMemo(); });
  form->Memo1->clear();
}

TEST_F(WordRemoval, TheNoteGoesWithTheWordsItNames) {
  struct Case {
    const char* name;
    std::function<void()> remove;
    bool noteShownMeanwhile;  // typing to fill the slots puts the note away first
    const char* tipAfter;     // the count's tooltip afterwards
  };
  const std::vector<Case> cases = {
      {"all forgotten from the text box's menu",
       [this] {
         answeringModal(answer(QMessageBox::Yes), [&] {
           inMenus({[&](QMenu* menu) { clickEntry(menu, "Забыть последние запомненные слова (3)"); }},
                   [&] { rightClickMemo(); });
         });
       },
       true, ""},
      {"one removed through its slot",
       [this] {
         form->Memo1->clear();
         type("кр");
         answeringModal(answer(QMessageBox::Yes), [&] {
           inMenus({[&](QMenu* menu) { clickEntry(menu, "Удалить «кросавчег» из базы"); }},
                   [&] { rightClick(form->Label3); });
         });
       },
       false, "Запомнены новые слова (2): превед, медвед"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("bd.txt");
    open("дом\r\n");
    type("превед медвед кросавчег");
    click("Button2");
    ASSERT_NE(note(), nullptr);
    ASSERT_TRUE(note()->isVisible());
    c.remove();
    if (c.noteShownMeanwhile) {
      EXPECT_FALSE(note()->isVisible());
    }
    EXPECT_EQ(countTip(), c.tipAfter);
    form->Memo1->clear();
    form->hide();
    form.reset();
  }
}

TEST_F(WordRemoval, AFailedSaveKeepsTheWordOutAndTheNextSaveTakesItOut) {
  open("превет\r\nпривет\r\n");
  // Something took bd.txt's place: the save cannot write.
  std::filesystem::rename("bd.txt", "bd.old");
  std::filesystem::create_directory("bd.txt");
  type("пре");
  answeringModal(answer(QMessageBox::Yes), [&] {
    inMenus({[&](QMenu* menu) { clickEntry(menu, "Удалить «превет» из базы"); }}, [&] { rightClick(form->Label3); });
  });
  const std::string report = takeErrorReport();
  EXPECT_TRUE(showsFileError(report, mirtal::FileError::Kind::Create, folderReason(), std::filesystem::path("bd.txt")));
  EXPECT_EQ(count(), "колличество слов в базе 1");
  form->Memo1->clear();
  type("пр");
  EXPECT_EQ(slotTexts()[0], "привет");
  // The file comes back as it was: the close's save takes the word out of it.
  std::filesystem::remove("bd.txt");
  std::filesystem::rename("bd.old", "bd.txt");
  form->Memo1->clear();
  ASSERT_TRUE(close());
  EXPECT_EQ(fileBytes("bd.txt"), w("привет\r\n"));
}

// When the close cannot save either, its box says what would be lost: a
// removal not yet in bd.txt is, since the word would be back at the next
// start; what a later save took in is not.
TEST_F(WordRemoval, TheCloseErrorCountsRemovalsNotYetSaved) {
  struct Case {
    const char* name;
    bool learnFirst;  // a learning whose save fails, before the removal
    bool removalSaved;
    const char* says;
    const char* saysNot;
  } cases[] = {
      {"a removal unsaved", false, false, "удаление слов из базы в этом сеансе не сохранится: 1",
       "ничего не потеряется"},
      {"words learned and a removal, both unsaved", true, false, "выученные в этом сеансе: 1", "ничего не потеряется"},
      {"a failed learning, then a removal saved with it", true, true, "ничего не потеряется", "сохранится"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempCwd caseFolder;
    open("превет\r\nпривет\r\n");
    // Something takes bd.txt's place: no save can write.
    std::filesystem::rename("bd.txt", "bd.old");
    std::filesystem::create_directory("bd.txt");
    if (c.learnFirst) {
      form->Memo1->setPlainText(QString::fromUtf8("кот"));
      click("Button2");
      EXPECT_FALSE(takeErrorReport().empty());
      form->Memo1->clear();
    }
    if (c.removalSaved) {
      std::filesystem::remove("bd.txt");
      std::filesystem::rename("bd.old", "bd.txt");
    }
    type("пре");
    answeringModal(answer(QMessageBox::Yes), [&] {
      inMenus({[&](QMenu* menu) { clickEntry(menu, "Удалить «превет» из базы"); }}, [&] { rightClick(form->Label3); });
    });
    if (c.removalSaved) {
      EXPECT_EQ(fileBytes("bd.txt"), w("кот\r\nпривет\r\n"));
      std::filesystem::rename("bd.txt", "bd.old");
      std::filesystem::create_directory("bd.txt");
    } else {
      EXPECT_FALSE(takeErrorReport().empty());
    }
    form->Memo1->clear();
    const std::string said = refusedCloseLoss();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find(c.saysNot), std::string::npos) << said;
    if (c.learnFirst && !c.removalSaved) {
      EXPECT_NE(said.find("Удаление слов из базы тоже не сохранится: 1"), std::string::npos) << said;
    }
    form->hide();
    form.reset();
  }
}

}  // namespace
