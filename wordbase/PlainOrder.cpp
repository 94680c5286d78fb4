#include "wordbase/PlainOrder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mirtal {

PlainOrder::PlainOrder(const Compare& collation) {
  std::vector<std::string> plain;
  for (int c = '0'; c <= '9'; ++c) plain.emplace_back(1, static_cast<char>(c));
  for (int c = 'A'; c <= 'Z'; ++c) plain.emplace_back(1, static_cast<char>(c));
  for (int c = 'a'; c <= 'z'; ++c) plain.emplace_back(1, static_cast<char>(c));
  // А to я in Windows-1251; Ё and ё stand apart there and differ from е only
  // at a level below letters, which a letter-by-letter order cannot hold.
  for (int c = 0xC0; c <= 0xFF; ++c) plain.emplace_back(1, static_cast<char>(c));
  const auto less = [&](const std::string& a, const std::string& b) { return collation(a, b) < 0; };
  std::stable_sort(plain.begin(), plain.end(), less);

  // Characters the collation holds equal (a capital and its small letter)
  // share a weight; the first of each is its class's representative.
  std::vector<std::string> classes;
  std::array<std::uint8_t, 256> weight{};
  for (const std::string& c : plain) {
    if (classes.empty() || collation(classes.back(), c) != 0) {
      if (!classes.empty() && collation(classes.back(), c) > 0) return;
      classes.push_back(c);
    }
    weight[static_cast<unsigned char>(c[0])] = static_cast<std::uint8_t>(classes.size());
  }
  if (classes.size() < 2 || classes.size() > 255) return;

  // Every two-character word in a row ordered by its second character, and
  // every class's longest neighbour before the next class: a contraction or
  // an expansion breaks one of these.
  for (const std::string& first : classes) {
    for (std::size_t k = 1; k < classes.size(); ++k)
      if (collation(first + classes[k - 1], first + classes[k]) >= 0) return;
    if (collation(first, first + classes.front()) >= 0) return;
  }
  for (std::size_t k = 1; k < classes.size(); ++k)
    if (collation(classes[k - 1] + classes.back() + classes.back(), classes[k]) >= 0) return;
  // Case is ignored in pairs as it is alone.
  for (const std::string& c : plain) {
    const std::string& rep = classes[weight[static_cast<unsigned char>(c[0])] - 1];
    if (collation(c + rep, rep + c) != 0) return;
  }
  m_weight = weight;
  m_active = true;
}

}  // namespace mirtal
