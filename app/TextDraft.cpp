#include "app/TextDraft.h"

#include <system_error>

#include "wordbase/FileIo.h"

namespace mirtal {

TextDraft::TextDraft(std::filesystem::path file, std::function<std::optional<std::string>()> atRisk, QObject* parent)
    : QObject(parent), m_file(std::move(file)), m_atRisk(std::move(atRisk)) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(kDelayMs);
  connect(&m_timer, &QTimer::timeout, this, &TextDraft::update);
}

void TextDraft::textChanged() {
  // Not restarted by every key: a steady typist's draft is never older than the delay.
  if (!m_timer.isActive()) m_timer.start();
}

void TextDraft::update() {
  m_timer.stop();
  const std::optional<std::string> text = m_atRisk();
  if (!text) {
    discard();
    return;
  }
  try {
    // Crash-safe as bd.txt: a kill in mid-write leaves the older draft whole.
    writeWholeFile(m_file, *text);
  } catch (const std::exception&) {
    // The draft is a spare copy: a folder that takes no file leaves the
    // text as it was without one, and a report every few seconds would
    // stand in the way of the typing it is there to protect.
  }
}

void TextDraft::discard() {
  m_timer.stop();
  std::error_code ec;
  std::filesystem::remove(m_file, ec);
}

std::optional<std::string> TextDraft::leftOver() const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(m_file, ec)) return std::nullopt;
  try {
    std::string text = readWholeFile(m_file);
    if (text.empty()) return std::nullopt;
    return text;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace mirtal
