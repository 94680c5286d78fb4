#pragma once
// The draft: the text typed and not yet saved or copied, kept in a file of
// its own so that a crash, a kill or the end of the session cannot take it.

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace mirtal {

class TextDraft : public QObject {
  Q_OBJECT
 public:
  /// `atRisk` gives the text (Windows-1251) when it is not saved anywhere,
  /// and nothing when it is safe or empty.
  TextDraft(std::filesystem::path file, std::function<std::optional<std::string>()> atRisk, QObject* parent);

  /// The text changed: the draft follows within a few seconds, however
  /// fast the typing goes on.
  void textChanged();
  /// Writes the draft now when the text is at risk, or removes it when not.
  void update();
  /// The text is safe (saved, copied, or let go on purpose): no draft.
  void discard();
  /// The draft an earlier run left behind, if any.
  std::optional<std::string> leftOver() const;

  /// How long a change waits before the draft follows it.
  static constexpr int kDelayMs = 2000;

 private:
  std::filesystem::path m_file;
  std::function<std::optional<std::string>()> m_atRisk;
  QTimer m_timer;
};

}  // namespace mirtal
