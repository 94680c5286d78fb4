#pragma once
// Shared fixture of the window's tests: a real TForm1 on the offscreen
// platform, in a temporary current folder, driven by real key and mouse events.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "tests/QuietSettings.h"
#include "tests/TempDir.h"

namespace mirtal::test {

/// What the window asked to open outside the program, in order.
struct Opened {
  std::vector<QString> addresses;                         // in the default browser
  std::vector<std::pair<QString, QStringList>> programs;  // a program and its arguments
};

class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override;

  /// Creates and shows the window in the temporary folder; `bdTxt` in UTF-8
  /// is written first as Windows-1251 when given.
  TForm1& open(std::optional<std::string> bdTxtUtf8 = std::nullopt, SiteSettings settings = quietSiteSettings());
  /// Closes the window through a real close request; false when it stayed
  /// open. A question asked meanwhile fails the test and is cancelled.
  bool close();
  /// Puts a recorder in place of the window's launcher: from now on `opened`
  /// holds what the window would open, and nothing is started.
  void recordLaunches();
  /// The full path of a file in the temporary folder (a UTF-8 name), as UTF-8
  /// text in the system's own spelling.
  std::string path(const char* file) const;

  template <class T = QWidget>
  T* child(const char* name) const {
    T* w = form->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  /// Types text into Memo1 key by key ("\n" is Enter), each key pressed and released.
  void type(const QString& text);
  void type(const char* utf8) { type(QString::fromUtf8(utf8)); }
  /// Presses and releases one key with modifiers on a widget (Memo1 by default).
  void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* target = nullptr,
           const QString& text = {});
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* target = nullptr,
             const QString& text = {});
  void release(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* target = nullptr,
               const QString& text = {});
  void click(const char* name);

  /// The six slots' texts, slot 1 first, in UTF-8.
  std::vector<std::string> slotTexts() const;
  std::string memoText() const;  // UTF-8, lines joined by "\n"
  std::string currentWord() const;

  /// Waits for a visible message box among the top-level windows; null when
  /// none comes within the time.
  static QMessageBox* waitForMessageBox(int timeoutMs = 10000);
  /// Waits for the error report, returns its text and closes it. Fails the test
  /// when none comes within the time.
  std::string takeErrorReport(int timeoutMs = 10000);
  /// Asks the window to close when closing must fail: expects it to stay
  /// open and returns the text of the error report it shows meanwhile.
  std::string refusedCloseReport();
  /// Asks the window to close when its save must fail: expects it to stay
  /// open and returns what the close's error box says would be lost (its
  /// informative text), then closes the box with OK.
  std::string refusedCloseLoss();
  /// Runs `action` while answering the next modal dialog with `answer`.
  void answeringModal(const std::function<void(QWidget*)>& answer, const std::function<void()>& action);
  /// Runs `action` while answering the modal dialogs that come up, in turn;
  /// fails when fewer come, and refuses (and fails) any one more. The error
  /// report, which comes up once its handler has ended, is left alone.
  void answeringModals(const std::vector<std::function<void(QWidget*)>>& answers, const std::function<void()>& action);

  TempCwd dir;
  std::unique_ptr<TForm1> form;
  Opened opened;
};

std::string utf8(const QString& s);

/// The height, in pixels of the widget's own grab, of what is drawn darker
/// than the background: the height of its letters; 0 when nothing is.
int inkHeight(QWidget* w);

}  // namespace mirtal::test
