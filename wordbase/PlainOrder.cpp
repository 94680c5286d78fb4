#include "wordbase/PlainOrder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mirtal {

namespace {

// One try at weights for `plain`: true with `weight` filled when every check
// holds; otherwise false with the characters that broke one in `broken`.
bool tryWeights(const PlainOrder::Compare& collation, std::vector<std::string> plain,
                std::array<std::uint8_t, 256>& weight, std::vector<char>& broken) {
  const auto less = [&](const std::string& a, const std::string& b) { return collation(a, b) < 0; };
  std::stable_sort(plain.begin(), plain.end(), less);

  // Characters the collation holds equal (a capital and its small letter)
  // share a weight; the first of each is its class's representative.
  std::vector<std::string> classes;
  weight.fill(0);
  for (const std::string& c : plain) {
    if (classes.empty() || collation(classes.back(), c) != 0) classes.push_back(c);
    weight[static_cast<unsigned char>(c[0])] = static_cast<std::uint8_t>(classes.size());
  }
  if (classes.size() < 2 || classes.size() > 255) return false;
  const auto brokenClass = [&](const std::string& rep) {
    for (const std::string& c : plain)
      if (weight[static_cast<unsigned char>(c[0])] == weight[static_cast<unsigned char>(rep[0])])
        broken.push_back(c[0]);
  };

  // A letter that differs from the one before it only by an accent (Й from
  // И in some locales) sorts before that letter with anything after it.
  for (std::size_t k = 1; k < classes.size(); ++k)
    if (collation(classes[k - 1] + classes.back() + classes.back(), classes[k]) >= 0) brokenClass(classes[k]);
  // Every two-character word in a row ordered by its second character: a
  // contraction ("ch" sorting after "h") breaks its row.
  for (const std::string& first : classes) {
    bool ordered = collation(first, first + classes.front()) < 0;
    for (std::size_t k = 1; k < classes.size() && ordered; ++k)
      ordered = collation(first + classes[k - 1], first + classes[k]) < 0;
    if (!ordered) brokenClass(first);
  }
  // Case is ignored in pairs as it is alone.
  for (const std::string& c : plain) {
    const std::string& rep = classes[weight[static_cast<unsigned char>(c[0])] - 1];
    if (collation(c + rep, rep + c) != 0) brokenClass(rep);
  }
  return broken.empty();
}

}  // namespace

PlainOrder::PlainOrder(const Compare& collation) {
  std::vector<std::string> plain;
  for (int c = '0'; c <= '9'; ++c) plain.emplace_back(1, static_cast<char>(c));
  for (int c = 'A'; c <= 'Z'; ++c) plain.emplace_back(1, static_cast<char>(c));
  for (int c = 'a'; c <= 'z'; ++c) plain.emplace_back(1, static_cast<char>(c));
  // А to я in Windows-1251; Ё and ё stand apart there and differ from е only
  // at a level below letters, which a letter-by-letter order cannot hold.
  for (int c = 0xC0; c <= 0xFF; ++c) plain.emplace_back(1, static_cast<char>(c));
  // A character that breaks a check is left to the collation, and the rest
  // checked again; a few rounds settle any locale seen so far.
  for (int round = 0; round < 4; ++round) {
    std::array<std::uint8_t, 256> weight{};
    std::vector<char> broken;
    if (tryWeights(collation, plain, weight, broken)) {
      m_weight = weight;
      m_active = true;
      return;
    }
    std::erase_if(plain,
                  [&](const std::string& c) { return std::find(broken.begin(), broken.end(), c[0]) != broken.end(); });
  }
}

}  // namespace mirtal
