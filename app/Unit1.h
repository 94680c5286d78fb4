#pragma once
// The main window: its controls, its layout and its handlers. The handlers
// read and write controls and call the core; the logic lives in the core.

#include <QFont>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "site/SiteSettings.h"

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListView;
class QMessageBox;
class QPushButton;
class QTimer;
class QWheelEvent;

namespace mirtal {
class Announcer;
class AppKeyState;
class BannerImage;
class CandidateModel;
class FrequencyOrder;
class Launcher;
class LearnedNote;
class MemoBox;
class TextSaving;
class WordBase;
class WordRemoval;
struct SaveReport;
struct T9LetterGroup;
struct T9State;
}  // namespace mirtal

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  /// Builds the whole window and runs FormCreate, in the current folder.
  explicit TForm1(const SiteSettings& settings = DefaultSiteSettings(), QWidget* parent = nullptr);
  ~TForm1() override;

  // The controls, by their form names.
  QLabel *Label1, *Label2, *Label4, *Label6, *Label7, *Label8, *Label23;
  QLabel *Label3, *Label10, *Label11, *Label9, *Label15, *Label16;    // suggestion slots 1..6
  QLabel *Label12, *Label13, *Label14, *Label17, *Label18, *Label19;  // their shortcut captions
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
  mirtal::MemoBox* Memo1;
  QPushButton *Button1, *Button2, *Button3, *Button17;
  QPushButton *Button4, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10, *Button11, *Button12, *Button13,
      *Button14, *Button15;
  QLineEdit* Edit4;
  QListView* ListBox1;
  mirtal::BannerImage* Image1;
  QTimer *Timer2, *Timer4;
  QFileDialog* SaveDialog1;

  // Program-wide values.
  std::string AppVersion;
  bool UpdateCheckDone = false;
  std::unique_ptr<mirtal::WordBase> WordBase;
  /// The order of CheckBox3: this run's words, then the built-in ranks.
  std::unique_ptr<mirtal::FrequencyOrder> FrequentWords;

  mirtal::CandidateModel* candidates() const { return m_candidates; }
  /// Puts another launcher of browsers and programs in place (tests record with one).
  void setLauncher(std::unique_ptr<mirtal::Launcher> launcher);

  /// The six slot labels, slot 1 first.
  std::array<QLabel*, 6> SuggestionSlots() const;
  /// Windows-1251 text of the current word (held by Label8).
  std::string CurrentWord() const;

  /// Replaces Memo1's selection, or inserts at its caret, with text undo
  /// cannot take back; Memo1Change runs before it returns when the text changed.
  void InsertAtCaret(const std::string& cp1251Text);
  void ClearSuggestionSlots();

  /// Offers back the text an earlier run left unsaved (a crash, a kill, a
  /// logout); the program calls it once its window is up.
  void offerDraft();
  /// Keeps the text in the draft at once, when it is at risk, and the words
  /// in bd.txt where that can be done without a question: the session ends
  /// and no question can wait.
  void keepBeforeSessionEnd();

 protected:
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void buildControls();
  void connectHandlers();
  void FormCreate();
  void Timer2Timer();
  void FormClose();
  void Memo1Change();
  void Memo1KeyPress();
  void Memo1KeyUp();
  void Timer4Timer();
  void AcceptSuggestion(int slot, std::size_t typedLength, const std::string& tail);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button17Click();
  void CheckBox2Click();
  /// The click of each of the eight letter keys; they differ only in their row.
  void LetterKeyClick(const mirtal::T9LetterGroup& group);
  void Button4Click();
  void Button13Click();
  void Button14Click();
  void Button15Click();
  void ListBox1DblClick();
  // The T9 state lives in Label7, ListBox1 and Edit4; these move it out and back.
  mirtal::T9State takeT9State();
  void putT9State(mirtal::T9State&& state);
  void resetT9();
  /// The update check, while it has not reached the site yet in this run.
  void runPendingUpdateCheck();
  void OpenSiteAddress();
  void Label4Click();
  void Label2Click();
  void Label4MouseMove();
  void Label4MouseLeave();
  void Image1Click();
  void saveWordBase();
  /// Tells, once, that bd.txt was changed outside the program and the words it lacked were kept.
  void tellKeptWords(const mirtal::SaveReport& report);
  /// Takes words out of the base (the removal's menus asked first), shows
  /// the count and the slots without them, and saves the base.
  void removeWords(const std::vector<std::string>& words);

  /// Runs a handler; an error that escapes it is shown as the error report.
  void guarded(const std::function<void()>& handler);
  /// Runs `handler`, guarded, at each emission of `signal`.
  template <class Sender, class Signal>
  void onSignal(Sender* sender, Signal signal, void (TForm1::*handler)());
  // The jobs of the event filter.
  void siteLinkEvent(QObject* watched, QEvent* event);
  bool candidateListEvent(QObject* watched, QEvent* event);
  void memoKeyEvent(QObject* watched, QEvent* event);
  /// A click on a filled slot takes its word as Ctrl+n does.
  bool slotClickEvent(QObject* watched, QEvent* event);
  /// A mark typed right after the space that taking a word put in goes
  /// before that space; true when the key was so handled.
  bool markAfterTakenSpace(QObject* watched, QEvent* event);
  /// Puts a mark in before the space that taking a word put in, when the
  /// caret stands right after it; false when it does not.
  bool putMarkBeforeTakenSpace(const QString& mark);
  /// The window's fitting rule: whenever a control appears, disappears,
  /// moves or resizes, the window fits itself to its visible controls.
  void refitOnControlChange(QObject* watched, QEvent* event);
  QMessageBox* errorReport(const QString& text);
  void showError(const QString& text);
  /// The error report of a close that could not save the base, with the
  /// choice to close all the same.
  void showCloseError(const QString& text);
  /// Sets a label's text and sizes the label to it.
  void setCaption(QLabel* label, const std::string& cp1251Text);
  /// The window takes exactly the rectangle of its visible controls.
  void fitToControls();
  /// Moves a window that has grown past the screen's right or bottom edge
  /// back onto it, by no more than it grew, never past the left or top edge.
  void keepOnScreen(int grownRight, int grownDown);
  /// Where the window may stand on its screen (the whole desktop's room where
  /// the screen is unknown).
  QRect screenRoom() const;

 public:
  /// The size of the user's words (the text box, the slots, the T9 proposal
  /// and list) in points; 0 is the design's own sizes.
  int textPoints() const { return m_textPoints; }
  void setTextPoints(int points);
  static constexpr int kSmallestTextPoints = 8, kLargestTextPoints = 28;

 private:
  /// Ctrl+plus, Ctrl+minus, Ctrl+wheel: `steps` points larger (smaller when negative).
  void changeTextSize(int steps);
  /// Ctrl+plus (or Ctrl+=), Ctrl+minus and Ctrl+0 in any control; true when
  /// the key was one of them.
  bool textSizeKeyEvent(QObject* watched, QEvent* event);
  /// The widest a suggestion slot may be before its word is cut.
  int slotRoom(const QLabel* label) const;
  /// Gives a slot its whole word's width, or its room when that is less.
  void cutSlot(QLabel* slot);
  static constexpr int kSlotGap = 4;
  // Where the site link and the update notice stand, beside the text box or
  // beside the T9 panel.
  static constexpr int kLinkLeft = 496, kNoticeLeft = 476;
  static constexpr int kLinkLeftWithT9 = 763,
                       kNoticeLeftWithT9 = 737;  // between slots 1 to 3 and the captions beside them

  SiteSettings m_settings;
  mirtal::CandidateModel* m_candidates = nullptr;
  mirtal::Announcer* m_announcer = nullptr;  // speaks to a screen reader without moving the focus
  std::unique_ptr<mirtal::AppKeyState> m_keys;
  std::unique_ptr<mirtal::Launcher> m_launcher;
  // The window's jobs that have state of their own.
  mirtal::TextSaving* m_text = nullptr;          // the text: saved, copied, asked about, kept in the draft
  mirtal::LearnedNote* m_learnedNote = nullptr;  // what the last learning added
  mirtal::WordRemoval* m_removal = nullptr;      // the menus and the question that take words out
  std::array<QWidget*, 15> m_t9Panel{};
  std::size_t m_unsavedWords = 0;  // learned in this run and not yet in bd.txt
  bool m_closeWithoutSaving = false;
  int m_textPoints = 0;
  QFont m_designTextFont, m_designSlotFont;
  int m_wheelRest = 0;       // a wheel's part of a step not yet turned into a size
  int m_slotRowGrowth = 0;   // how much taller than the design each slot row now is
  int m_edit4Growth = 0;     // how much taller than the design the T9 proposal now is
  int m_takenSpaceEnd = -1;  // where the caret stands after the space taking a word put in; -1 when none
  bool m_fitting = false;
  bool m_centred = false;
  int m_textLength = 0;  // Memo1's length at its last change: a word ends only as the text grows
};
