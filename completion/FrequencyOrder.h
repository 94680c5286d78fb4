#pragma once
// The frequency order of the suggestions: the words used in this run first,
// then the common words, then the rest in base order.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "completion/BuiltInRanks.h"
#include "completion/Completion.h"

namespace mirtal {

class WordBase;

/// What orders words by how common they are: the uses counted in this run
/// and a rank table. Words compare case ignored. Not thread-safe.
class FrequencyOrder {
 public:
  static constexpr std::uint32_t kUnranked = 0xFFFFFFFF;

  /// Ranks from `rankText`: words each followed by a line feed, Windows-1251,
  /// the most common first (a word given twice keeps its first rank).
  explicit FrequencyOrder(std::string_view rankText = BuiltInRankText());

  /// Counts one use of a word in this run: typed whole, or taken from a slot.
  /// Nothing for an empty word.
  void countUse(std::string_view word);

  /// How often the word was used in this run, case ignored.
  std::uint32_t uses(std::string_view word) const;

  /// The word's rank, 0 for the most common, case ignored; kUnranked for a
  /// word the table lacks.
  std::uint32_t rank(std::string_view word) const;

  /// The number of ranked words.
  std::size_t rankedCount() const;

  /// The slots for a current word in this order: up to six words of the base
  /// that begin with it, case ignored, each in the base's own case (a name
  /// keeps its capital); the more uses first, then the better rank (unranked
  /// last), then base order. Filled from slot 1 on, no empty slot between.
  /// When the current word is two letters or more, all capitals, the words
  /// are given in capitals. All six empty for an empty current word.
  /// What it works out from the base is kept until the base changes.
  SuggestionSlots lookup(const WordBase& base, std::string_view currentWord) const;

  /// Sorts words (T9's candidates, which all come from the base) into this
  /// order; words equal in it keep their order.
  void sort(std::vector<std::string>& words) const;

 private:
  struct Ranked {
    std::uint32_t offset;
    std::uint32_t size;
  };
  std::string_view word(std::uint32_t rank) const {
    return {m_text.data() + m_ranked[rank].offset, m_ranked[rank].size};
  }
  std::string_view lowered(std::uint32_t rank) const {
    return {m_lowered.data() + m_ranked[rank].offset, m_ranked[rank].size};
  }
  void indexRanks() const;
  std::uint32_t bestPresent(std::size_t from, std::size_t to) const;
  void syncWith(const WordBase& base, std::size_t from, std::size_t to) const;

  std::string m_text;  // the ranked words as given
  // The index of the ranks, made at their first use.
  mutable bool m_indexed = false;
  mutable std::string m_lowered;                                         // m_text lowercased
  mutable std::vector<Ranked> m_ranked;                                  // by rank
  mutable std::vector<std::uint32_t> m_byLowered;                        // ranks, their words lowercased in byte order
  mutable std::unordered_map<std::string_view, std::uint32_t> m_rankOf;  // lowercased word -> rank
  std::map<std::string, std::uint32_t, std::less<>> m_uses;              // lowercased word -> uses

  // The best rank present in the base over ranges of m_byLowered; kUnranked
  // where none is. A leaf is true for the base as it was at its epoch.
  mutable std::vector<std::uint32_t> m_presentTree;
  mutable std::vector<std::uint64_t> m_checked;                      // each leaf's epoch
  mutable std::uint64_t m_epoch = 0;                                 // one per state of a base seen
  mutable std::vector<std::pair<std::size_t, std::size_t>> m_fresh;  // ranges all of this epoch
  mutable std::size_t m_staleLeaves = 0;
  mutable const WordBase* m_syncedBase = nullptr;
  mutable std::uint64_t m_syncedGeneration = 0;
};

/// The frequency order's slots: `order.lookup(base, currentWord)`.
SuggestionSlots LookupFrequentSuggestions(const WordBase& base, std::string_view currentWord,
                                          const FrequencyOrder& order);

}  // namespace mirtal
