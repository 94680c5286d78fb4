// Opens Mirtal's window in a program of its own and checks that it came up
// with its caption and the words of its base.
#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <fstream>

#include "app/Unit1.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::ofstream("bd.txt", std::ios::binary | std::ios::trunc) << "one\r\ntwo\r\n";
  QApplication app(argc, argv);
  TForm1 form;
  form.show();
  const QString title = form.windowTitle();
  const QString count = form.Label1->text();
  std::printf("caption \"%s\", count \"%s\"\n", title.toUtf8().constData(), count.toUtf8().constData());
  return title == QStringLiteral("Mirtal ver 1.3") && count.endsWith(QStringLiteral(" 2")) ? 0 : 1;
}
