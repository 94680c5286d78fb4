// What the window draws, read back from its pixels: colours, words and the
// banner as the screen shows them, not as the palette or the model says.

#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <set>

#include "WindowTest.h"
#include "app/BannerImage.h"

using namespace mirtal::test;

namespace {

// The part of the window a control covers, as drawn there.
QImage drawn(TForm1& form, const QRect& rect) {
  return form.grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

int distance(QRgb a, QColor b) {
  return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

// Pixels within a small distance of a colour.
int pixelsOf(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += distance(image.pixel(x, y), colour) < 60;
  return n;
}

// The columns that hold ink: pixels clearly darker than the background.
struct Ink {
  int first = -1;
  int last = -1;
  int pixels = 0;
  int width() const { return first < 0 ? 0 : last - first + 1; }
};

Ink inkOn(const QImage& image, QColor background) {
  Ink ink;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (distance(image.pixel(x, y), background) > 200) {
        if (ink.first < 0) ink.first = x;
        ink.last = x;
        ++ink.pixels;
      }
  return ink;
}

// Where a control puts paint, in the window's coordinates: it is drawn alone
// on a transparent image, without the window's background.
QRect paintedRect(QWidget* w) {
  QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  QRect painted;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) painted |= QRect(x, y, 1, 1);
  return painted.translated(w->pos());
}

// The rows that hold ink: from the first to the last row with a pixel
// clearly darker than the background.
int inkRows(const QImage& image, QColor background) {
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (distance(image.pixel(x, y), background) > 200) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

// Words that share a long start and differ only in their endings.
QString longWord(int k) {
  static const char* const endings[] = {"ая", "ого", "ое", "ой", "ом", "ому"};
  return QString::fromUtf8("двухсотпятидесятисемимиллионн") + QString::fromUtf8(endings[k]);
}

std::string longWordsBase() {
  std::string base;
  for (int k = 0; k < 6; ++k) base += utf8(longWord(k)) + "\r\n";
  return base;
}

class Rendered : public WindowTest {
 protected:
  // No two visible controls of the window put paint on the same pixel.
  void expectNoOverlaps(int atLeast) {
    QList<std::pair<QWidget*, QRect>> shown;
    for (QWidget* w : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w->isVisible() && !w->isWindow() && !w->geometry().isEmpty()) shown.append({w, paintedRect(w)});
    ASSERT_GT(shown.size(), atLeast);
    for (qsizetype i = 0; i < shown.size(); ++i) {
      EXPECT_FALSE(shown[i].second.isEmpty()) << utf8(shown[i].first->objectName()) << " draws nothing";
      for (qsizetype j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
            << utf8(shown[i].first->objectName()) << " and " << utf8(shown[j].first->objectName());
    }
  }
  QColor background() const { return form->palette().color(QPalette::Button); }
  // The strip where a label's text is drawn at its full width.
  QRect textStrip(const QLabel* label, const QString& text) const {
    return QRect(label->pos(), QSize(QFontMetrics(label->font()).horizontalAdvance(text), label->height()));
  }
};

}  // namespace

TEST_F(Rendered, UpdateNoticeIsDrawnRed) {
  open();
  form->Label2->show();
  const QImage notice = drawn(*form, form->Label2->geometry());
  EXPECT_GT(pixelsOf(notice, Qt::red), 40);
  EXPECT_EQ(pixelsOf(notice, Qt::black), 0);
}

TEST_F(Rendered, SiteLinkIsDrawnInItsHoverColourAndBlackAfter) {
  open();
  const QColor hover = form->palette().color(QPalette::Active, QPalette::Highlight);
  ASSERT_GT(distance(hover.rgb(), Qt::black), 150) << "the hover colour must differ from black to be seen";
  QTest::mouseMove(form->Label4, form->Label4->rect().center());
  const QImage hovered = drawn(*form, form->Label4->geometry());
  EXPECT_GT(pixelsOf(hovered, hover), 30);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form->Label4, &leave);
  const QImage left = drawn(*form, form->Label4->geometry());
  EXPECT_EQ(pixelsOf(left, hover), 0);
  EXPECT_GT(pixelsOf(left, Qt::black), 10);
}

TEST_F(Rendered, SuggestedWordsAreDrawnWhole) {
  open("дом\r\nдорога\r\nдрова\r\nдруг\r\nдуб\r\nдым\r\n");
  type("д");
  const auto labels = form->SuggestionSlots();
  for (QLabel* slot : labels) {
    SCOPED_TRACE(utf8(slot->objectName() + QLatin1Char(' ') + slot->text()));
    ASSERT_FALSE(slot->text().isEmpty());
    const QRect strip = textStrip(slot, slot->text());
    const Ink ink = inkOn(drawn(*form, strip), background());
    // A serif word at 22 pixels: its ink spans most of its advance.
    EXPECT_GT(ink.width(), strip.width() * 3 / 4);
    EXPECT_GT(ink.pixels, 60);
  }
}

TEST_F(Rendered, WordCountIsDrawnWithItsNumber) {
  open("кот\r\nпёс\r\nдом\r\n");
  const QString text = form->Label1->text();
  ASSERT_TRUE(text.endsWith(QStringLiteral(" 3")));
  const QFontMetrics metrics(form->Label1->font());
  const int numberAt = metrics.horizontalAdvance(text.chopped(1));
  const QRect number(form->Label1->x() + numberAt, form->Label1->y(), metrics.horizontalAdvance(QStringLiteral("3")),
                     form->Label1->height());
  EXPECT_GT(inkOn(drawn(*form, number), background()).pixels, 8);
  const QRect whole = textStrip(form->Label1, text);
  EXPECT_GT(inkOn(drawn(*form, whole), background()).width(), whole.width() * 9 / 10);
}

TEST_F(Rendered, CandidateListDrawsItsWords) {
  open("абажур\r\nаг\r\nага\r\nваза\r\nдом\r\n");
  form->CheckBox2->click();
  click("Button7");
  ASSERT_EQ(form->ListBox1->model()->rowCount(), 4);
  QWidget* viewport = form->ListBox1->viewport();
  const QColor base = viewport->palette().color(QPalette::Base);
  for (int row = 0; row < 4; ++row) {
    const QModelIndex index = form->ListBox1->model()->index(row, 0);
    const QString word = index.data().toString();
    SCOPED_TRACE(utf8(word));
    QRect cell = form->ListBox1->visualRect(index);
    cell.setWidth(QFontMetrics(form->ListBox1->font()).horizontalAdvance(word) + 8);
    const QImage image = viewport->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
    const Ink ink = inkOn(image, base);
    EXPECT_GT(ink.pixels, 10);
    EXPECT_GT(ink.width(), QFontMetrics(form->ListBox1->font()).horizontalAdvance(word) * 2 / 3);
  }
}

TEST_F(Rendered, BannerPictureIsDrawn) {
  open();
  const QRect picture = form->Image1->pictureRect().translated(form->Image1->pos());
  ASSERT_FALSE(picture.isEmpty());
  const QImage image = drawn(*form, picture);
  int painted = 0;
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      painted += distance(image.pixel(x, y), background()) > 30;
      colours.insert(image.pixel(x, y) & 0xF0F0F0);
    }
  EXPECT_GT(painted, image.width() * image.height() / 2);
  EXPECT_GT(colours.size(), 100u);
}

TEST_F(Rendered, NoTwoVisibleControlsDrawOverEachOther) {
  open("дом\r\nдорога\r\nдрова\r\nдруг\r\nдуб\r\nдым\r\n");
  form->Label2->show();
  type("д");
  for (bool panel : {false, true}) {
    SCOPED_TRACE(panel ? "T9 panel shown" : "T9 panel hidden");
    form->CheckBox2->setChecked(panel);
    expectNoOverlaps(panel ? 30 : 15);
  }
}

TEST_F(Rendered, LongSuggestionsStopBeforeTheControlsBesideThem) {
  // Beside the keypad, slots 4 to 6 end before "искомое слово", the proposal
  // box and "выбрать"; beside the update notice, slot 4 ends before it.
  open(longWordsBase());
  type("двухсот");
  ASSERT_EQ(slotTexts()[5], utf8(longWord(5)));
  for (bool notice : {false, true})
    for (bool panel : {true, false, true}) {
      SCOPED_TRACE(std::string(panel ? "T9 panel shown" : "T9 panel hidden") + (notice ? ", notice shown" : ""));
      form->Label2->setVisible(notice);
      form->CheckBox2->setChecked(panel);
      expectNoOverlaps(panel ? 30 : 15);
    }
}

TEST_F(Rendered, ACutSuggestionKeepsItsStartAndItsEnding) {
  // Six words that differ only in their endings, each too long for its
  // slot: the ellipsis goes in the middle, so no two slots look alike.
  open(longWordsBase());
  type("двухсот");
  for (bool panel : {false, true}) {
    SCOPED_TRACE(panel ? "T9 panel shown" : "T9 panel hidden");
    form->CheckBox2->setChecked(panel);
    const auto labels = form->SuggestionSlots();
    // Beside the panel all six are cut; without it slots 4 to 6 are whole.
    const std::size_t cut = panel ? 6 : 3;
    std::vector<QImage> drawnSlots;
    for (std::size_t k = 0; k < cut; ++k) {
      QLabel* slot = labels[k];
      SCOPED_TRACE(utf8(slot->objectName()));
      ASSERT_LT(slot->width(), QFontMetrics(slot->font()).horizontalAdvance(slot->text())) << "not cut";
      const QImage image = drawn(*form, slot->geometry());
      // The start the user typed is drawn at the left, and ink reaches the
      // right end of the room, short of it by less than two letters (whole
      // letters go on each side of the ellipsis): the ending is there.
      const QFontMetrics metrics(slot->font());
      int widestLetter = 0;
      for (const QChar c : slot->text()) widestLetter = std::max(widestLetter, metrics.horizontalAdvance(c));
      const Ink ink = inkOn(image, background());
      EXPECT_LE(ink.first, 3);
      EXPECT_GT(ink.last, image.width() - 2 * widestLetter);
      for (const QImage& other : drawnSlots) EXPECT_TRUE(image != other) << "two slots look alike";
      drawnSlots.push_back(image);
    }
  }
}

TEST_F(Rendered, SuggestionsAreDrawnAtTheirDesignedSize) {
  // Times New Roman at 22 pixels: the ink of a word with an ascender and a
  // descender is as tall as that word drawn at that size.
  open("фуфайка\r\n");
  type("ф");
  QLabel* slot = form->Label3;
  ASSERT_EQ(utf8(slot->text()), "фуфайка");
  const QRect strip = textStrip(slot, slot->text());
  const int shown = inkRows(drawn(*form, strip), background());

  QFont designed(QStringLiteral("Times New Roman"));
  designed.setStyleHint(QFont::Serif);
  designed.setPixelSize(22);
  QImage reference(QFontMetrics(designed).horizontalAdvance(slot->text()) + 4, 40, QImage::Format_RGB32);
  reference.fill(background());
  {
    QPainter painter(&reference);
    painter.setFont(designed);
    painter.setPen(Qt::black);
    painter.drawText(2, 30, slot->text());
  }
  const int expected = inkRows(reference, background());
  ASSERT_GT(expected, 15);
  EXPECT_NEAR(shown, expected, 1);
}
