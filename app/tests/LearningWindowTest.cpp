
/*
 * Each test puts text into the box, clicks the learning button (Button2) and checks what came of
 * it: the word base in memory, the count label and the bytes of bd.txt. The same click may also
 * ask the site about an update, so the site tests start a local server, give it its answers and
 * only then open the window with settings that point to it. Those answers decide whether
 * UpdateCheckDone is set and the notice, Label2, appears.
 */
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <thread>

#include "WindowTest.h"
#include "app/MemoBox.h"
#include "tests/FileErrorCheck.h"
#include "tests/LocalHttpServer.h"
#include "tests/TestText.h"
#include "wordbase/SystemError.h"
#include "wordbase/WordBase.h"

using mirtal::FileError;
using namespace mirtal::test;

namespace {

class Learning : public WindowTest {
 protected:
  void setText(const char* utf8Text) { form->Memo1->setPlainText(QString::fromUtf8(utf8Text)); }
  std::vector<std::string> base() const { return entries(*form->WordBase); }
  // Only the address differs from the quiet settings. The server has to outlive every click that
  // may contact it.
  SiteSettings siteAt(const LocalHttpServer& server) {
    SiteSettings s = quietSiteSettings();
    s.siteAddress = server.address();
    return s;
  }
};

}  // namespace

// Full stops inside a word are dropped while a hyphen stays: "т.е." gives "те", "кто-то" is kept.
// In "Иван москва МОСКВА" the last two match the stored "Москва" whatever their case, so only
// "иван" is added, in lower case.
TEST_F(Learning, LearnsTheNewWordsShowsTheCountAndWritesTheBase) {
  struct Case {
    const char* text;
    std::vector<std::string> base;
  } cases[] = {
      {"Привет, мир!", {"мир", "Москва", "привет"}},
      {"Привет , мир", {"мир", "Москва", "привет"}},
      {"кто-то (да) т.е. ура!!! 5.", {"5", "да", "кто-то", "Москва", "те", "ура"}},
      {"«нет»", {"Москва", "нет"}},
      {"Иван москва МОСКВА", {"иван", "Москва"}},
      {"раз,\nдва\tтри", {"два\tтри", "Москва", "раз"}},  // a line break separates, a tab does not
      {"?!...", {"Москва"}},
      {"", {"Москва"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile("bd.txt", w("Москва\r\n"));
    open();
    std::filesystem::remove("bd.txt");  // so that the click must write it anew
    setText(c.text);
    click("Button2");
    EXPECT_EQ(base(), c.base);
    EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе " + std::to_string(c.base.size()));
    std::string expected;
    for (const auto& word : c.base) expected += word + "\r\n";
    // The last two rows bring no new word, yet the removed file must be back: the write does not
    // depend on having learned something.
    EXPECT_EQ(fileBytes("bd.txt"), w(expected));
    click("Button2");  // the same text again adds nothing
    EXPECT_EQ(base().size(), c.base.size());
    // Hidden and destroyed without close(), which would ask about the text not copied. The next
    // row then opens a fresh window on its own bd.txt.
    form->hide();
    form.reset();
  }
}

TEST_F(Learning, PunctuationAroundAWordIsNotLearnedButInsideItIs) {
  open();
  type("Дождь; ((да)) «нет» — кто-то");
  click("Button2");
  // Ordered alike by ICU and by Windows: the hyphen decides nothing here.
  EXPECT_EQ(fileBytes("bd.txt"), w("да\r\nдождь\r\nкто-то\r\nнет\r\n"));
  EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе 4");
  // What was learned is what the slots offer.
  type(" д");
  // The space typed first ends "кто-то", so the current word is just "д", which begins two of the
  // four learned words.
  EXPECT_EQ(slotTexts(), (std::vector<std::string>{"да", "дождь", "", "", "", ""}));
}

TEST_F(Learning, ABaseThatCannotBeWrittenKeepsTheWordsInMemoryAndTheCountShown) {
  open();
  ASSERT_TRUE(std::filesystem::create_directory("bd.txt"));  // a folder where the file should go
  setText("новое слово");
  click("Button2");
  const std::string report = takeErrorReport();
  EXPECT_TRUE(showsFileError(report, FileError::Kind::Create, mirtal::errorIsFolder(), dir.path() / "bd.txt"));
  EXPECT_EQ(base(), (std::vector<std::string>{"новое", "слово"}));
  EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе 2");
  std::filesystem::remove("bd.txt");
  // Both words are already in memory, so this click adds none, but it still writes the whole base
  // once the folder is out of the way.
  click("Button2");
  EXPECT_EQ(fileBytes("bd.txt"), w("новое\r\nслово\r\n"));
}

// Both windows load the base before either learns, so neither has read the other's word at the
// start. Whichever closes last must not leave a file without it, hence both orders.
TEST_F(Learning, TwoCopiesInOneFolderLoseNoneOfEachOthersWords) {
  for (bool firstClosesFirst : {true, false}) {
    SCOPED_TRACE(firstClosesFirst);
    writeFile("bd.txt", w("общее\r\n"));
    auto a = std::make_unique<TForm1>(quietSiteSettings());
    auto b = std::make_unique<TForm1>(quietSiteSettings());
    a->Memo1->setPlainText(QString::fromUtf8("первое"));
    b->Memo1->setPlainText(QString::fromUtf8("второе"));
    QTest::mouseClick(a->Button2, Qt::LeftButton);
    QTest::mouseClick(b->Button2, Qt::LeftButton);
    // Each text copied, so that closing does not ask about it.
    QTest::mouseClick(a->Button17, Qt::LeftButton);
    QTest::mouseClick(b->Button17, Qt::LeftButton);
    if (firstClosesFirst) {
      EXPECT_TRUE(a->close());
      EXPECT_TRUE(b->close());
    } else {
      EXPECT_TRUE(b->close());
      EXPECT_TRUE(a->close());
    }
    EXPECT_EQ(fileBytes("bd.txt"), w("второе\r\nобщее\r\nпервое\r\n"));
  }
}

TEST_F(Learning, AnUnreachableSiteIsAskedAgainAtEveryClick) {
  LocalHttpServer server;
  server.on("/", HttpAnswer::canned(503));
  open(std::nullopt, siteAt(server));
  click("Button2");
  click("Button2");
  // One request a click: after the 503 the marker is not asked for, and UpdateCheckDone stays
  // false, so the next click tries again.
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_FALSE(form->UpdateCheckDone);
  EXPECT_FALSE(form->Label2->isVisible());
}

TEST_F(Learning, AMissingMarkerShowsTheNoticeOnceAndTheCheckIsNotRepeated) {
  LocalHttpServer server;
  server.on("/", HttpAnswer::canned(200));
  server.on("/new/soft/kelvra/1.3.txt", HttpAnswer::canned(404));
  open(std::nullopt, siteAt(server));
  setText("слово");
  QElapsedTimer clock;
  clock.start();
  click("Button2");
  EXPECT_GE(clock.elapsed(), 1000);  // learning waited for the check
  EXPECT_EQ(base(), (std::vector<std::string>{"слово"}));
  EXPECT_TRUE(form->UpdateCheckDone);
  EXPECT_TRUE(form->Label2->isVisible());
  const auto requests = server.requests();
  // Stops the test here if the marker was not requested, since requests[1] is read below.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/new/soft/kelvra/1.3.txt");
  EXPECT_EQ(requests[1].userAgent, "InetURL:/1.0");
  click("Button2");
  EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(Learning, APresentMarkerShowsNothing) {
  LocalHttpServer server;
  server.on("/", HttpAnswer::canned(200));
  server.on("/new/soft/kelvra/1.3.txt", HttpAnswer::canned(200, "1.3"));
  open(std::nullopt, siteAt(server));
  click("Button2");
  // A marker that is found completes the check just as a missing one does; only the notice
  // differs.
  EXPECT_TRUE(form->UpdateCheckDone);
  EXPECT_FALSE(form->Label2->isVisible());
}

TEST_F(Learning, UnderTheCLocaleCaseStillMakesNoNewWord) {
  // The window tests run under C.UTF-8, where ICU's own collation would
  // tell Test from test.
  open("Test\r\n");
  setText("test TEST Тест тест");
  click("Button2");
  // "test" and "TEST" fall under the stored "Test", which keeps its spelling. The Cyrillic pair is
  // a different word, learned once.
  EXPECT_EQ(base(), (std::vector<std::string>{"Test", "тест"}));
}

TEST_F(Learning, TheWindowShowsTheBusyCursorWhileTheSiteKeepsItWaiting) {
  LocalHttpServer server;
  server.on("/", HttpAnswer::neverAnswer());
  open(std::nullopt, siteAt(server));
  setText("слово");
  // The window's thread is held by the check; look at the cursor from here
  // once the request has reached the site.
  std::optional<Qt::CursorShape> during;
  // The thread writes `during` by reference, so it is read only after the join. The deadline lets
  // the join return even if no request ever comes.
  std::thread watcher([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.requestCount() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (const QCursor* cursor = QGuiApplication::overrideCursor()) during = cursor->shape();
  });
  click("Button2");
  watcher.join();
  // If no busy cursor was set when the request arrived, `during` is still empty and this fails.
  EXPECT_EQ(during, Qt::WaitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // back to normal afterwards
  EXPECT_FALSE(form->UpdateCheckDone);
  // A check that got no answer does not stop the learning.
  EXPECT_EQ(base(), std::vector<std::string>{"слово"});
}
