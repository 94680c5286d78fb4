#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>
#include <filesystem>

#include "MirtalVersion.h"
#include "app/Process.h"
#include "app/Unit1.h"
#include "wordbase/ProgramFiles.h"

namespace {

// A working folder without bd.txt gets a copy of the starter base installed
// with the program, so that words are offered from the first letter; a
// bd.txt that is there, the user's, is never replaced. Gives the error's
// text when the copy could not be made.
QString placeStarterBase() {
  const auto program = std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String());
  const auto starter = mirtal::FindStarterBase(program);
  if (!starter) return {};
  try {
    mirtal::PlaceStarterBase(*starter, mirtal::kWordBaseFile);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

}  // namespace

int main(int argc, char* argv[]) {
  mirtal::prepareProcess();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mirtal"));
  QApplication::setApplicationVersion(QStringLiteral(MIRTAL_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("mirtal"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("mirtal"), QIcon(QStringLiteral(":/mirtal/mirtal.png"))));
  const QString starterError = placeStarterBase();
  TForm1 form;
  form.show();
  QTimer::singleShot(0, &form, [&form, starterError] {
    if (!starterError.isEmpty()) QMessageBox::critical(&form, QStringLiteral("Mirtal"), starterError);
    form.offerDraft();
  });

  // The session ends: where the system waits, the close's own questions;
  // where it cannot, the text goes into the draft the next start offers back.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager& manager) {
    if (!form.isVisible()) return;
    if (!manager.allowsInteraction()) {
      form.keepBeforeSessionEnd();
      return;
    }
    const bool closed = form.close();
    manager.release();
    if (!closed) manager.cancel();
  });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.keepBeforeSessionEnd(); });
  mirtal::onTermination(&form, [&form] {
    form.keepBeforeSessionEnd();
    // Not quit(), which asks the window to close: the close's question would
    // wait for an answer the end of the session cannot give.
    QCoreApplication::exit(0);
  });
  app.exec();
  return 0;
}
