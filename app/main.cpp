#include <QApplication>
#include <QIcon>

#include "MirtalVersion.h"
#include "app/Process.h"
#include "app/Unit1.h"

int main(int argc, char* argv[]) {
  mirtal::prepareProcess();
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
