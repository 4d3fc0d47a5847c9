#pragma once
// Finds which of many patterns occur in a text, in one pass over the text (the
// Aho-Corasick automaton): the rules' parts of descriptions, against each description.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

class TPartFinder {
 public:
  // Adds `part` (not empty) under `id`; then Build before Find.
  void Add(std::string_view part, uint16_t id);
  void Build();
  // Appends to `ids` the id of every part found in `text`, each once, in no order.
  void Find(std::string_view text, std::vector<uint16_t>& ids) const;

 private:
  struct Node {
    std::vector<std::pair<uint8_t, int32_t>> next;  // by byte, sorted
    int32_t fail = 0;
    int32_t outLink = -1;  // the nearest node by fail links that ends a part
    std::vector<uint16_t> ends;
  };
  int32_t Child(int32_t node, uint8_t c) const;
  int32_t Step(int32_t node, uint8_t c) const;
  std::vector<Node> nodes_{1};
};

}  // namespace data
