#include <QApplication>
#include <QIcon>
#include <csignal>

#include "MirtalVersion.h"
#include "app/Unit1.h"

int main(int argc, char* argv[]) {
  // A file size limit must fail the write, not kill the program with unsaved words.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mirtal"));
  QApplication::setApplicationVersion(QStringLiteral(MIRTAL_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("mirtal"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("mirtal"), QIcon(QStringLiteral(":/mirtal/mirtal.png"))));
  TForm1 form;
  form.show();
  app.exec();
  return 0;
}
