/*
 * Drives a live TForm1 with synthetic Qt events and reads its widgets back as UTF-8 text or pixel
 * counts. A test calls open first, since the other helpers use form without checking it; TearDown
 * then drops the window. Typed text passes through key, press and release to reach Memo1. Modal
 * dialogs can block the call that raises them, so answeringModals polls from a timer that keeps
 * firing inside the dialog's own event loop, and close runs through it with no answers prepared.
 * Error reports are left out of that polling and are picked up by takeErrorReport or
 * refusedCloseLoss.
 */
#include "WindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "app/Launcher.h"
#include "app/MemoBox.h"
#include "tests/TestText.h"
#include "wordbase/SystemError.h"

namespace mirtal::test {
namespace {

class RecordingLauncher : public Launcher {
 public:
  explicit RecordingLauncher(Opened& opened) : m_opened(opened) {}
  void openAddress(const QString& address) override { m_opened.addresses.push_back(address); }
  void startProgram(const QString& program, const QStringList& arguments) override {
    m_opened.programs.emplace_back(program, arguments);
  }

 private:
  Opened& m_opened;
};

}  // namespace

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Counts from the first row with a dark pixel to the last, gaps between them included: ink in rows
// 3 and 10 only gives 10 - 3 + 1 = 8. Dark means a grey value under 100, so paler antialiased
// edges do not count.
int inkHeight(QWidget* w) {
  const QImage image = w->grab().toImage();
  int top = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        if (top < 0) top = y;
        bottom = y;
        // One dark pixel settles the row.
        break;
      }
  return top < 0 ? 0 : bottom - top + 1;
}

TForm1& WindowTest::open(std::optional<std::string> bdTxtUtf8, SiteSettings settings) {
  // Without a value the folder is left alone, so a bd.txt from an earlier open in the same test is
  // still there.
  if (bdTxtUtf8) writeFile("bd.txt", w(*bdTxtUtf8));
  // On a second open the new window is built before the old one is destroyed; pointers to the old
  // window's widgets dangle afterwards.
  form = std::make_unique<TForm1>(settings);
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  return *form;
}

void WindowTest::recordLaunches() {
  // Emptied in place: the recorder keeps a reference to this same member.
  opened = {};
  form->setLauncher(std::make_unique<RecordingLauncher>(opened));
}

bool WindowTest::close() {
  answeringModals({}, [&] { form->close(); });
  // The form object outlives its closing, so visibility tells whether the close went through.
  return !form->isVisible();
}

void WindowTest::TearDown() {
  if (form && form->isVisible()) {
    // Let the window go without its close-time save failing the next test.
    form->hide();
  }
  // Members are destroyed in reverse order, so opened would go before form; dropping the window
  // here keeps a recorder's reference valid for as long as the window lives.
  form.reset();
}

void WindowTest::press(Qt::Key k, Qt::KeyboardModifiers mods, QWidget* target, const QString& text) {
  QTest::sendKeyEvent(QTest::Press, target ? target : static_cast<QWidget*>(form->Memo1), k, text, mods);
}

void WindowTest::release(Qt::Key k, Qt::KeyboardModifiers mods, QWidget* target, const QString& text) {
  QTest::sendKeyEvent(QTest::Release, target ? target : static_cast<QWidget*>(form->Memo1), k, text, mods);
}

void WindowTest::key(Qt::Key k, Qt::KeyboardModifiers mods, QWidget* target, const QString& text) {
  press(k, mods, target, text);
  release(k, mods, target, text);
}

void WindowTest::type(const QString& text) {
  for (QChar c : text) {
    if (c == u'\n') {
      key(Qt::Key_Return, Qt::NoModifier, nullptr, QStringLiteral("\r"));
    } else if (c == u' ') {
      key(Qt::Key_Space, Qt::NoModifier, nullptr, QStringLiteral(" "));
    } else {
      // The key code is the capital's, while case travels in Shift and the text: "ш" (U+0448) is
      // sent as key U+0428 with the text "ш", and "Ш" as the same key with Shift.
      const char16_t upper = c.toUpper().unicode();
      key(static_cast<Qt::Key>(upper), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, nullptr, QString(c));
    }
  }
}

void WindowTest::click(const char* name) {
  auto* b = child<QAbstractButton>(name);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isVisible()) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

std::vector<std::string> WindowTest::slotTexts() const {
  std::vector<std::string> out;
  for (QLabel* l : form->SuggestionSlots()) out.push_back(utf8(l->text()));
  return out;
}

std::string WindowTest::memoText() const { return utf8(form->Memo1->toPlainText()); }

std::string WindowTest::currentWord() const { return u8(form->CurrentWord()); }

QMessageBox* WindowTest::waitForMessageBox(int timeoutMs) {
  // Looked for among the top-level windows, not only as the active modal
  // one: on a busy machine the box may be up before it is activated.
  QMessageBox* box = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        return box != nullptr;
      },
      timeoutMs);
  // The wait's own result is ignored because box stays null on a timeout.
  return box;
}

std::string WindowTest::takeErrorReport(int timeoutMs) {
  QMessageBox* box = waitForMessageBox(timeoutMs);
  if (!box) {
    ADD_FAILURE() << "no error report";
    return {};
  }
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(utf8(box->windowTitle()), "Mirtal");
  // Cyrillic letters, as a Russian system writes the button.
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
    EXPECT_EQ(utf8(ok->text()), "ОК");
  }
  const std::string text = utf8(box->text());
  box->done(QMessageBox::Ok);
  return text;
}

std::string WindowTest::path(const char* file) const {
  return mirtal::pathText((dir.path() / utf8Path(file)).make_preferred());
}

std::string WindowTest::refusedCloseReport() {
  // The report is modal inside the close request: taken from a timer.
  std::string report;
  QTimer::singleShot(50, [&] { report = takeErrorReport(); });
  // The polling inside close skips the report, which leaves it for the timer above.
  EXPECT_FALSE(close());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !report.empty(); }, 3000));
  EXPECT_TRUE(form->isVisible());
  return report;
}

std::string WindowTest::refusedCloseLoss() {
  EXPECT_FALSE(close());
  QMessageBox* box = waitForMessageBox(5000);
  EXPECT_NE(box, nullptr);
  if (!box) return {};
  const std::string said = utf8(box->informativeText());
  box->done(QMessageBox::Ok);
  return said;
}

void WindowTest::answeringModal(const std::function<void(QWidget*)>& answer, const std::function<void()>& action) {
  answeringModals({answer}, action);
}

void WindowTest::answeringModals(const std::vector<std::function<void(QWidget*)>>& answers,
                                 const std::function<void()>& action) {
  QTimer timer;
  std::size_t next = 0;
  QPointer<QWidget> answered;  // null again once that dialog is gone
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // A dialog still up at the next tick has had its answer and must not use up another.
    if (!modal || modal == answered || modal->objectName() == QLatin1String("ErrorReport")) return;
    answered = modal;
    if (next < answers.size()) {
      answers[next++](modal);
    } else {
      ADD_FAILURE() << "an unexpected dialog: " << utf8(modal->objectName()) << " "
                    << (qobject_cast<QMessageBox*>(modal) ? utf8(static_cast<QMessageBox*>(modal)->text()) : "");
      // Rejecting ends the dialog's event loop, so action can return instead of hanging the test.
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }
  });
  timer.start();
  action();
  timer.stop();
  // Only dialogs raised before action returned count: two answers and one dialog fail with "1 of
  // 2".
  if (next < answers.size()) ADD_FAILURE() << "dialogs answered: " << next << " of " << answers.size();
}

}  // namespace mirtal::test
