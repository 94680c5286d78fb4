#include "app/Unit1.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QChildEvent>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>

#include "app/Accessibility.h"
#include "app/BannerImage.h"
#include "app/CandidateList.h"
#include "app/CloseLoss.h"
#include "app/KeyState.h"
#include "app/Launcher.h"
#include "app/LearnedNote.h"
#include "app/MemoBox.h"
#include "app/QtText.h"
#include "app/Questions.h"
#include "app/SlotLabel.h"
#include "app/TextSaveDialog.h"
#include "app/TextSaving.h"
#include "app/WordRemoval.h"
#include "completion/Acceptance.h"
#include "completion/Completion.h"
#include "completion/FrequencyOrder.h"
#include "site/Banner.h"
#include "site/UpdateCheck.h"
#include "t9/T9.h"
#include "wordbase/Cp1251.h"
#include "wordbase/FileError.h"
#include "wordbase/FileIo.h"
#include "wordbase/Learning.h"
#include "wordbase/ProgramFiles.h"
#include "wordbase/WordBase.h"

using namespace mirtal;

namespace {

QFont windowFont() {
  // The layout is drawn for this face at 11 pixels; where it is missing a
  // metric-compatible face stands in.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"),
                                                               QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

QFont slotFont() {
  QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                             {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
  QFont font(QStringLiteral("Times New Roman"));
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(22);
  return font;
}

// The interface is Russian whatever the locale, Qt's own texts too (the text
// box's menu, the save dialog, the buttons of message boxes).
void installRussianQtTexts() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator.release());
}

// The keypad's letter keys: the digit, the member holding its button and the
// button's form name.
struct LetterKey {
  char digit;
  QPushButton* TForm1::*button;
  const char* name;
  const T9LetterGroup& group() const { return T9LetterGroups()[static_cast<std::size_t>(digit - '2')]; }
};
constexpr LetterKey kLetterKeys[] = {
    {'2', &TForm1::Button7, "Button7"}, {'3', &TForm1::Button10, "Button10"}, {'4', &TForm1::Button5, "Button5"},
    {'5', &TForm1::Button8, "Button8"}, {'6', &TForm1::Button11, "Button11"}, {'7', &TForm1::Button6, "Button6"},
    {'8', &TForm1::Button9, "Button9"}, {'9', &TForm1::Button12, "Button12"},
};

// What the error report says: the error's own text, which is the program's
// Russian; running out of memory has only the library's English words.
QString errorText(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return ru("Недостаточно памяти, действие не выполнено.");
  return QString::fromUtf8(e.what());
}

// The busy cursor over the whole program while the window cannot answer.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TForm1::TForm1(const SiteSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("Form1"));
  installRussianQtTexts();
  m_keys = std::make_unique<AppKeyState>();
  m_launcher = std::make_unique<Launcher>();
  buildControls();
  m_text = new TextSaving(Memo1, static_cast<TextSaveDialog*>(SaveDialog1), this);
  m_learnedNote = new LearnedNote(Label1, m_announcer, this);
  m_removal = new WordRemoval(
      RemovalSite{[this] {
                    std::vector<std::string> words;
                    for (const QLabel* slot : SuggestionSlots()) words.push_back(fromQ(slot->text()));
                    return words;
                  },
                  [this] { return m_learnedNote->learned(); },
                  [this](const std::vector<std::string>& words) { guarded([&] { removeWords(words); }); }},
      this);
  connectHandlers();
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::buildControls() {
  setFont(windowFont());
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);

  auto label = [this](const char* name, int x, int y, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  auto button = [this](const char* name, int x, int y, int w, int h, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    b->setAutoDefault(false);
    return b;
  };

  Label1 = label("Label1", 8, 5, ru("колличество слов в базе"));
  Label4 = label("Label4", kLinkLeft, 2, toQ(m_settings.siteAddress));
  Label2 = label("Label2", kNoticeLeft, 19, ru("Обнаружено обновление"));
  QPalette red = Label2->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label2->setPalette(red);
  // Labels on the button-face background draw in ButtonText; these two are
  // coloured through WindowText (the notice red, the link on hover).
  Label2->setForegroundRole(QPalette::WindowText);
  Label4->setForegroundRole(QPalette::WindowText);
  Label2->hide();
  Label4->setMouseTracking(true);

  Label12 = label("Label12", 8, 29, QStringLiteral("CTRL+1"));
  Label13 = label("Label13", 8, 53, QStringLiteral("CTRL+2"));
  Label14 = label("Label14", 8, 77, QStringLiteral("CTRL+3"));
  Label17 = label("Label17", 339, 27, QStringLiteral("CTRL+4"));
  Label18 = label("Label18", 339, 51, QStringLiteral("CTRL+5"));
  Label19 = label("Label19", 339, 75, QStringLiteral("CTRL+6"));
  const QFont big = slotFont();
  auto slot = [this](const char* name, int x, int y) {
    auto* l = new SlotLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    return l;
  };
  Label3 = slot("Label3", 61, 22);
  Label10 = slot("Label10", 61, 46);
  Label11 = slot("Label11", 61, 70);
  Label9 = slot("Label9", 392, 20);
  Label15 = slot("Label15", 392, 44);
  Label16 = slot("Label16", 392, 68);
  m_designTextFont = font();
  m_designSlotFont = big;
  int number = 0;
  for (QLabel* slot : SuggestionSlots()) {
    slot->setFont(big);
    slot->adjustSize();
    ++number;
    markSuggestionSlot(slot, number, [this, number] {
      guarded([this, number] { AcceptSuggestion(number, CurrentWord().size(), " "); });
    });
  }

  CheckBox1 = new QCheckBox(ru("выбрать первое слово пробелом"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(0, 105, 193, 17);
  CheckBox2 = new QCheckBox(QStringLiteral("T9"), this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setGeometry(208, 105, 49, 17);
  // Not kept between runs, like CheckBox1: every run starts as designed.
  CheckBox3 = new QCheckBox(ru("сначала частые слова"), this);
  CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
  CheckBox3->setGeometry(272, 105, 160, 17);

  Memo1 = new MemoBox(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(1, 128, 593, 303);

  Button1 = button("Button1", 0, 437, 123, 25, ru("Сохранить текст"));
  Button2 = button("Button2", 129, 437, 193, 25, ru("Запомнить новые слова из текста"));
  Button17 = button("Button17", 328, 437, 185, 25, ru("скопировать весь текст в память"));
  Button3 = button("Button3", 520, 437, 75, 25, ru("Очистить"));

  Image1 = new BannerImage(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 460, 595, 96);
  Image1->setImage(QImage(QStringLiteral(":/mirtal/banner.jpg")));

  // The T9 panel, hidden until "T9" is checked.
  Label6 = label("Label6", 608, 18, ru("искомое слово"));
  Edit4 = new QLineEdit(this);
  Edit4->setObjectName(QStringLiteral("Edit4"));
  Edit4->setGeometry(608, 37, 241, 21);
  // The proposal is a whole word of the base, however long; the default cap would cut it.
  Edit4->setMaxLength(std::numeric_limits<int>::max());
  Button14 = button("Button14", 688, 61, 75, 25, ru("выбрать"));
  Button15 = button("Button15", 776, 61, 75, 25, ru("очистить"));
  // The letter keys sit as on a computer's keypad: 7 8 9, then 4 5 6, then 1 2 3.
  for (const LetterKey& key : kLetterKeys) {
    const int digit = key.group().digit - '0';
    const int x = 600 + 88 * ((digit - 1) % 3);
    const int y = digit >= 7 ? 125 : digit >= 4 ? 165 : 213;
    this->*key.button = button(key.name, x, y, 75, 25, toQ(key.group().caption));
  }
  Button4 = button("Button4", 600, 213, 75, 25, QStringLiteral("1 - ."));
  Button13 = button("Button13", 600, 253, 75, 25, QStringLiteral("0 - ,"));
  ListBox1 = new QListView(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(601, 301, 248, 161);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_candidates = new CandidateModel(ListBox1);
  ListBox1->setModel(m_candidates);
  makeCandidateListAccessible(ListBox1);
  // The order in which the panel is hidden and shown.
  m_t9Panel = {Button4,  Button5,  Button6,  Button14, Button15, Button7, Button8, Button9,
               Button10, Button11, Button12, Button13, Edit4,    Label6,  ListBox1};
  for (QWidget* w : m_t9Panel) w->hide();

  // Hidden holders of state.
  Label8 = label("Label8", 0, 0, {});
  Label7 = label("Label7", 0, 0, {});
  Label23 = label("Label23", 0, 0, toQ(m_settings.bannerTargetAddress));
  for (QLabel* holder : {Label8, Label7, Label23}) {
    holder->hide();
    hideFromAssistiveTechnology(holder);
  }

  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(1000);
  Timer4 = new QTimer(this);
  Timer4->setObjectName(QStringLiteral("Timer4"));
  Timer4->setInterval(500);

  SaveDialog1 = new TextSaveDialog(this);
  SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
  // Qt's own dialog where there is no desktop to supply one (and in tests).
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);

  // Names for assistive technology where a control shows no text of its own.
  Memo1->setAccessibleName(ru("Текст"));
  Edit4->setAccessibleName(ru("искомое слово"));
  ListBox1->setAccessibleName(ru("Найденные слова"));
  Image1->setAccessibleName(ru("Баннер"));
  markMainWindow(this);
  m_announcer = new Announcer(this);
  offerClickAction(Label4, [this] { guarded([this] { Label4Click(); }); });
  offerClickAction(Image1, [this] { guarded([this] { Image1Click(); }); });

  // Tab order: Button2, Memo1, Button1, Button3, the panel, Button17, CheckBox1, CheckBox2, CheckBox3.
  const QList<QWidget*> order = {Button2,  Memo1,    Button1,  Button3,   Edit4,     Button14, Button15, Button6,
                                 Button9,  Button12, Button5,  Button8,   Button11,  Button4,  Button7,  Button10,
                                 Button13, ListBox1, Button17, CheckBox1, CheckBox2, CheckBox3};
  for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
  // Tab still reaches every button and box, but a click leaves the keyboard
  // where it was: the letters typed after a click went nowhere and the space
  // worked the clicked control again.
  for (QAbstractButton* b : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
    b->setFocusPolicy(Qt::TabFocus);
  // The first control in tab order that takes the focus has it at start.
  Button2->setFocus();
}

void TForm1::connectHandlers() {
  onSignal(Timer2, &QTimer::timeout, &TForm1::Timer2Timer);
  onSignal(Timer4, &QTimer::timeout, &TForm1::Timer4Timer);
  // A chord the window sees is taken as it happens, so the next letter
  // follows the completed word; Timer4 takes what it could not see whole.
  connect(m_keys.get(), &AppKeyState::chordPressed, this,
          [this](int slot) { guarded([this, slot] { AcceptSuggestion(slot, CurrentWord().size(), " "); }); });
  onSignal(Memo1, &QPlainTextEdit::textChanged, &TForm1::Memo1Change);
  onSignal(Button1, &QPushButton::clicked, &TForm1::Button1Click);
  onSignal(Button2, &QPushButton::clicked, &TForm1::Button2Click);
  onSignal(Image1, &BannerImage::clicked, &TForm1::Image1Click);
  onSignal(Button3, &QPushButton::clicked, &TForm1::Button3Click);
  onSignal(Button17, &QPushButton::clicked, &TForm1::Button17Click);
  // The panel follows the box however it changes (a click, a key, an accessible action).
  onSignal(CheckBox2, &QCheckBox::toggled, &TForm1::CheckBox2Click);
  for (const LetterKey& key : kLetterKeys) {
    const T9LetterGroup& group = key.group();
    connect(this->*key.button, &QPushButton::clicked, this,
            [this, &group] { guarded([this, &group] { LetterKeyClick(group); }); });
  }
  onSignal(Button4, &QPushButton::clicked, &TForm1::Button4Click);
  onSignal(Button13, &QPushButton::clicked, &TForm1::Button13Click);
  onSignal(Button14, &QPushButton::clicked, &TForm1::Button14Click);
  onSignal(Button15, &QPushButton::clicked, &TForm1::Button15Click);
  onSignal(ListBox1, &QAbstractItemView::doubleClicked, &TForm1::ListBox1DblClick);
  Memo1->setMenuExtender([this](QMenu& menu) { m_removal->extendMemoMenu(menu); });
  for (QLabel* slot : SuggestionSlots()) {
    slot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(slot, &QWidget::customContextMenuRequested, this,
            [this, slot](const QPoint& pos) { m_removal->showSlotMenu(slot, pos); });
  }
  // Ctrl+S, window-wide so that it works wherever the focus is.
  auto* save = new QShortcut(QKeySequence::Save, this);
  save->setContext(Qt::WindowShortcut);
  onSignal(save, &QShortcut::activated, &TForm1::Button1Click);
  Timer2->start();
  Timer4->start();
}

template <class Sender, class Signal>
void TForm1::onSignal(Sender* sender, Signal signal, void (TForm1::*handler)()) {
  connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

void TForm1::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    showError(errorText(e));
  }
}

QMessageBox* TForm1::errorReport(const QString& text) {
  // Modal for the whole program, but without a nested event loop: the
  // handler that failed has ended already.
  auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Mirtal"), text, QMessageBox::Ok, this);
  SayOkInRussian(*box);
  box->setObjectName(QStringLiteral("ErrorReport"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

void TForm1::showError(const QString& text) { errorReport(text)->show(); }

void TForm1::showCloseError(const QString& text) {
  QMessageBox* box = errorReport(text);
  // The text is not asked about as well: one question a close. When it is
  // unsaved, closing this way loses it too.
  box->setInformativeText(CloseLossText(m_unsavedWords, WordBase->unsavedRemovals(), m_text->atRisk()));
  // Keeping the window open loses nothing, so it is what Enter and Escape do.
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  QPushButton* closeAnyway = box->addButton(ru("Закрыть без сохранения"), QMessageBox::DestructiveRole);
  closeAnyway->setObjectName(QStringLiteral("CloseWithoutSaving"));
  connect(closeAnyway, &QPushButton::clicked, this, [this] {
    m_closeWithoutSaving = true;
    QTimer::singleShot(0, this, &QWidget::close);
  });
  box->show();
}

void TForm1::setCaption(QLabel* label, const std::string& cp1251Text) {
  const QString text = toQ(cp1251Text);
  if (label->text() == text) return;
  label->setText(text);
  // A slot takes its size from its room at once: sized to its whole word
  // first, the window would grow to that width for a moment.
  if (qobject_cast<SlotLabel*>(label)) {
    cutSlot(label);
    // A filled slot takes its word when clicked.
    if (text.isEmpty())
      label->unsetCursor();
    else
      label->setCursor(Qt::PointingHandCursor);
  } else {
    label->adjustSize();
  }
  announceCaptionChange(label);
}

void TForm1::childEvent(QChildEvent* event) {
  // Every control is watched from the moment it joins the window, so that a
  // new one is fitted, and its events reach the handlers, without a word more.
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
  QWidget::childEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  siteLinkEvent(watched, event);
  if (candidateListEvent(watched, event)) return true;
  if (slotClickEvent(watched, event)) return true;
  if (markAfterTakenSpace(watched, event)) return true;
  if (textSizeKeyEvent(watched, event)) return true;
  memoKeyEvent(watched, event);
  refitOnControlChange(watched, event);
  return QWidget::eventFilter(watched, event);
}

void TForm1::siteLinkEvent(QObject* watched, QEvent* event) {
  if (watched != Label4 && watched != Label2) return;
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    guarded([&] { watched == Label4 ? Label4Click() : Label2Click(); });
  else if (watched == Label4 && event->type() == QEvent::MouseMove)
    Label4MouseMove();
  else if (watched == Label4 && event->type() == QEvent::Leave)
    Label4MouseLeave();
}

bool TForm1::candidateListEvent(QObject* watched, QEvent* event) {
  if (watched != ListBox1 || !selectsForTaking(ListBox1, event)) return false;
  guarded([this] { ListBox1DblClick(); });
  return true;
}

bool TForm1::slotClickEvent(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  const auto labels = SuggestionSlots();
  const auto found = std::find(labels.begin(), labels.end(), watched);
  if (found == labels.end() || (*found)->text().isEmpty()) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  // A press that slid off the slot before the release is no click.
  if (mouse->button() != Qt::LeftButton || !(*found)->rect().contains(mouse->position().toPoint())) return false;
  const int slot = static_cast<int>(found - labels.begin()) + 1;
  guarded([this, slot] { AcceptSuggestion(slot, CurrentWord().size(), " "); });
  return true;
}

bool TForm1::markAfterTakenSpace(QObject* watched, QEvent* event) {
  if (watched != Memo1 || event->type() != QEvent::KeyPress) return false;
  static const QString kMarks = QStringLiteral(",.!?:;…)»”");
  const auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+Shift+1 gives "!" but is a chord, not a mark.
  if ((key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::AltModifier)) return false;
  const QString text = key->text();
  if (text.size() != 1 || !kMarks.contains(text)) return false;
  if (!putMarkBeforeTakenSpace(text)) return false;
  m_learnedNote->hide();
  return true;
}

bool TForm1::putMarkBeforeTakenSpace(const QString& mark) {
  QTextCursor cursor = Memo1->textCursor();
  if (m_takenSpaceEnd <= 0 || cursor.hasSelection() || cursor.position() != m_takenSpaceEnd ||
      Memo1->document()->characterAt(m_takenSpaceEnd - 1) != QLatin1Char(' '))
    return false;
  // One edit, so that undo takes the mark back and the space with it.
  cursor.beginEditBlock();
  cursor.deletePreviousChar();
  cursor.insertText(mark + QLatin1Char(' '));
  cursor.endEditBlock();
  Memo1->setTextCursor(cursor);
  // A second mark («?!», «…»») goes before the space too.
  m_takenSpaceEnd = cursor.position();
  return true;
}

void TForm1::memoKeyEvent(QObject* watched, QEvent* event) {
  if (watched != Memo1) return;
  // Typing on: the note of the last learning has been seen.
  if (event->type() == QEvent::KeyPress) m_learnedNote->hide();
  if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
    // Any other key that types keeps the space where it is; a Ctrl chord
    // types nothing (and may just have taken a word).
    const Qt::KeyboardModifiers mods = static_cast<QKeyEvent*>(event)->modifiers();
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) m_takenSpaceEnd = -1;
    guarded([this] { Memo1KeyPress(); });
  } else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
    guarded([this] { Memo1KeyUp(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // What a learning added is old news once the window is closing; it must
  // not stand over the question that may follow.
  m_learnedNote->hide();
  if (m_closeWithoutSaving) {
    // The user let the text go with the words: the box said so.
    m_text->letGo();
    event->accept();
    return;
  }
  try {
    FormClose();
  } catch (const std::exception& e) {
    // The words could not be kept: the window stays open and the user may
    // try again, or let them go (and the text with them, which this one
    // question says).
    event->ignore();
    showCloseError(errorText(e));
    return;
  }
  try {
    if (m_text->atRisk() && !m_text->askBeforeClose()) {
      event->ignore();
      return;
    }
  } catch (const std::exception& e) {
    // The text could not be written: the window stays, with the text.
    event->ignore();
    showError(errorText(e));
    return;
  }
  // Saved, or let go on purpose.
  m_text->letGo();
  event->accept();
}

std::array<QLabel*, 6> TForm1::SuggestionSlots() const { return {Label3, Label10, Label11, Label9, Label15, Label16}; }

std::string TForm1::CurrentWord() const { return fromQ(Label8->text()); }

void TForm1::FormCreate() {
  Label4->move(kLinkLeft, Label4->y());
  Label2->move(kNoticeLeft, Label2->y());
  AppVersion = "1.3";
  setWindowTitle(QStringLiteral("Mirtal ver ") + toQ(AppVersion));
  UpdateCheckDone = false;
  WordBase = std::make_unique<mirtal::WordBase>();
  FrequentWords = std::make_unique<mirtal::FrequencyOrder>();
  // A failed step is reported once the window is up; the others still run.
  auto report = [this](const std::exception& e) {
    QTimer::singleShot(0, this, [this, text = errorText(e)] { showError(text); });
  };
  try {
    // A file of that name that is not the program's line is the user's own.
    WriteInfoFile(kInfoFile, m_settings.siteAddress);
  } catch (const std::exception& e) {
    report(e);
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(kWordBaseFile, ec)) {
    try {
      WordBase->load(kWordBaseFile);
      setCaption(Label1, WordCountText(*WordBase));
    } catch (const std::exception& e) {
      report(e);
    }
  } else if (std::filesystem::is_symlink(std::filesystem::symlink_status(kWordBaseFile, ec))) {
    // A link to nowhere is the user's, and no word could be read through it.
    report(FileError(FileError::Kind::Open, kWordBaseFile, errorNoSuchFile()));
  }
}

void TForm1::Timer2Timer() {
  Memo1->setFocus();
  Timer2->stop();
}

void TForm1::FormClose() { saveWordBase(); }

void TForm1::saveWordBase() {
  const SaveReport report = WordBase->save(kWordBaseFile);
  // Whatever saved them (a learning, a removal, the close), they are in bd.txt now.
  m_unsavedWords = 0;
  // The merge may have taken words in or out.
  setCaption(Label1, WordCountText(*WordBase));
  tellKeptWords(report);
}

void TForm1::tellKeptWords(const SaveReport& report) {
  if (report.keptWords == 0) return;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Mirtal"),
                  ru("Файл bd.txt был изменён другой программой: в нём не хватало слов, которые не удалялись из "
                     "базы. Эти слова (%1) оставлены в базе и снова записаны в файл.")
                      .arg(static_cast<qulonglong>(report.keptWords)),
                  QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("KeptWordsNote"));
  SayOkInRussian(box);
  box.exec();
}

void TForm1::offerDraft() { m_text->offerDraft(); }

void TForm1::keepBeforeSessionEnd() {
  if (!isVisible()) return;
  m_text->keepDraftNow();
  try {
    saveWordBase();
  } catch (const std::exception&) {
    // No question can wait now; the words learned stay unsaved, as a crash would leave them.
  }
}

void TForm1::Memo1Change() {
  const std::string before = CurrentWord();
  const std::string line = Memo1->lastLine();
  Label8->setText(toQ(CurrentWordOf(line)));
  const int length = Memo1->document()->characterCount();
  const bool grew = length > m_textLength;
  m_textLength = length;
  // A word typed whole or taken (from a slot, from T9) has just been ended by
  // a space or a line break: it counts as used for the frequency order.
  if (!grew || !CurrentWord().empty()) return;
  const std::string ended =
      line.empty() ? before : std::string(CurrentWordOf(std::string_view(line).substr(0, line.size() - 1)));
  FrequentWords->countUse(WordOfToken(ended));
}

void TForm1::Memo1KeyPress() {
  if (!CheckBox1->isChecked()) return;
  const std::size_t typed = CurrentWord().size();
  if (!m_keys->query(vk::Space)) return;
  AcceptSuggestion(1, typed, {});
  // The space key goes in right after the word.
  m_takenSpaceEnd = Memo1->textCursor().position() + 1;
}

void TForm1::Memo1KeyUp() {
  const std::string word = CurrentWord();
  const mirtal::SuggestionSlots found =
      CheckBox3->isChecked() ? FrequentWords->lookup(*WordBase, word) : LookupSuggestions(*WordBase, word);
  const auto labels = SuggestionSlots();
  const QString heardBefore = suggestionsSpeech(labels);
  for (std::size_t k = 0; k < labels.size(); ++k) setCaption(labels[k], found[k]);
  if (word.empty()) {
    m_candidates->clear();
    ClearSuggestionSlots();
  }
  if (const QString heard = suggestionsSpeech(labels); heard != heardBefore) m_announcer->say(heard);
}

void TForm1::Timer4Timer() {
  const std::size_t typed = CurrentWord().size();
  PollCtrlDigits(*m_keys, [&](int slot) { AcceptSuggestion(slot, typed, " "); });
  m_keys->expireMemories();
}

void TForm1::AcceptSuggestion(int slot, std::size_t typedLength, const std::string& tail) {
  const QLabel* label = SuggestionSlots()[static_cast<std::size_t>(slot - 1)];
  const QString taken = label->text();
  const std::string word = fromQ(taken);
  // A name offered for small letters is written with its capital.
  if (CheckBox3->isChecked() && typedLength > 0 && typedLength <= word.size() &&
      TypedLettersNeedCapitals(word, CurrentWord())) {
    QTextCursor cursor = Memo1->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, static_cast<int>(typedLength));
    Memo1->setTextCursor(cursor);
    InsertAtCaret(word + tail);
  } else {
    InsertAtCaret(AcceptanceText(word, typedLength, tail));
  }
  m_takenSpaceEnd = tail.empty() ? -1 : Memo1->textCursor().position();
  ClearSuggestionSlots();
  m_announcer->say(taken);
}

void TForm1::InsertAtCaret(const std::string& cp1251Text) { Memo1->insertAtCaret(cp1251Text); }

void TForm1::ClearSuggestionSlots() {
  for (QLabel* slot : SuggestionSlots()) setCaption(slot, {});
}

void TForm1::setLauncher(std::unique_ptr<Launcher> launcher) { m_launcher = std::move(launcher); }

void TForm1::runPendingUpdateCheck() {
  if (UpdateCheckDone) return;
  // Blocks the window on purpose: nothing may change the text meanwhile.
  const BusyCursor busy;
  const UpdateCheckResult result = RunUpdateCheck(m_settings.siteAddress, AppVersion);
  if (result.showNotice) Label2->show();
  if (result.done) UpdateCheckDone = true;
}

void TForm1::Button2Click() {
  runPendingUpdateCheck();
  std::vector<std::string> added;
  m_unsavedWords += LearnWords(*WordBase, Memo1->wholeText(), &added);
  // Kept before the save, so that a failed save still lets them be forgotten.
  m_learnedNote->setLearned(std::move(added));
  setCaption(Label1, WordCountText(*WordBase));
  saveWordBase();
  // Told once they are in bd.txt too; a failed save has its own report.
  m_learnedNote->tell();
}

void TForm1::removeWords(const std::vector<std::string>& words) {
  for (const std::string& word : words) WordBase->remove(word);
  m_learnedNote->forget(words);
  setCaption(Label1, WordCountText(*WordBase));
  // The slots change at once, not at the next key.
  Memo1KeyUp();
  // Saved at once, as a learning is; when that fails the words stay out of
  // the base in memory and the next save takes them out of the file too.
  saveWordBase();
}

void TForm1::Button1Click() {
  runPendingUpdateCheck();
  m_text->save();
}

void TForm1::OpenSiteAddress() { m_launcher->openAddress(toQ(m_settings.siteAddress)); }

void TForm1::Label4Click() { OpenSiteAddress(); }

void TForm1::Label2Click() { OpenSiteAddress(); }

void TForm1::Label4MouseMove() {
  // The colour of an active window's title bar, as the desktop's palette gives it.
  QPalette p = Label4->palette();
  p.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::Highlight));
  Label4->setPalette(p);
}

void TForm1::Label4MouseLeave() {
  QPalette p = Label4->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  Label4->setPalette(p);
}

void TForm1::Image1Click() {
  const auto browser = FirstExistingBrowser(m_settings.bannerBrowserPaths);
  if (!browser) return;
  m_launcher->startProgram(QFile::decodeName(browser->c_str()), {Label23->text()});
}

void TForm1::Button3Click() { Memo1->clearSilently(); }

void TForm1::Button17Click() {
  // The whole text as plain text, with the selection and the caret left as
  // they were: a selection left over the whole text would be replaced by the
  // next word taken.
  QGuiApplication::clipboard()->setText(Memo1->toPlainText());
  // The text is somewhere now: closing need not ask about it.
  m_text->copied();
}

void TForm1::CheckBox2Click() {
  if (!CheckBox2->isChecked()) {
    for (QWidget* w : m_t9Panel) w->hide();
    Label4->move(kLinkLeft, Label4->y());
    Label2->move(kNoticeLeft, Label2->y());
  } else {
    Label4->move(kLinkLeftWithT9, Label4->y());
    Label2->move(kNoticeLeftWithT9, Label2->y());
    for (QWidget* w : m_t9Panel) w->show();
  }
}

T9State TForm1::takeT9State() {
  return T9State{fromQ(Label7->text()), m_candidates->takeItems(), fromQ(Edit4->text())};
}

void TForm1::putT9State(T9State&& state) {
  Label7->setText(toQ(state.digits));
  m_candidates->setItems(std::move(state.candidates));
  Edit4->setText(toQ(state.choice));
}

void TForm1::LetterKeyClick(const T9LetterGroup& group) {
  T9State state = takeT9State();
  ApplyT9Key(state, group.digit, group.letters, *WordBase, CheckBox3->isChecked() ? FrequentWords.get() : nullptr);
  putT9State(std::move(state));
  m_announcer->say(t9Speech(Edit4->text(), m_candidates->items().size()));
}

void TForm1::resetT9() {
  T9State state = takeT9State();
  ResetT9Entry(state);
  putT9State(std::move(state));
}

void TForm1::Button4Click() {
  if (!putMarkBeforeTakenSpace(QStringLiteral("."))) InsertAtCaret(". ");
}

void TForm1::Button13Click() {
  if (!putMarkBeforeTakenSpace(QStringLiteral(","))) InsertAtCaret(", ");
}

void TForm1::Button14Click() {
  const QString taken = Edit4->text();
  InsertAtCaret(fromQ(taken) + ' ');
  m_takenSpaceEnd = Memo1->textCursor().position();
  resetT9();
  m_announcer->say(taken);
}

void TForm1::Button15Click() { resetT9(); }

void TForm1::ListBox1DblClick() {
  const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  const auto row = static_cast<std::size_t>(selected.front().row());
  const std::string taken = m_candidates->items().at(row);
  InsertAtCaret(taken + ' ');
  m_takenSpaceEnd = Memo1->textCursor().position();
  resetT9();
  m_announcer->say(toQ(taken));
}
