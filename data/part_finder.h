#pragma once
// Finds which of many patterns occur in a text, in one pass over the text (the
// Aho-Corasick automaton): the rules' parts of descriptions, against each description.
// Letters (a to z) match in any case; other bytes as they are. Built, the automaton is a
// table of every state's next state by class of byte (the bytes that no part holds are one
// class), one load per byte of text; past `denseLimit` cells it steps by the sparse links.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

class TPartFinder {
 public:
  static constexpr std::size_t kDenseLimit = std::size_t{1} << 21;  // 8 MB of table

  explicit TPartFinder(std::size_t denseLimit = kDenseLimit) : denseLimit_(denseLimit) {}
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
  void BuildTable();
  void Collect(int32_t node, std::vector<uint16_t>& ids) const;
  std::vector<Node> nodes_{1};
  std::size_t denseLimit_;
  uint8_t classOf_[256] = {};
  std::size_t classes_ = 0;
  static constexpr uint32_t kReports = uint32_t{1} << 31;
  std::vector<uint32_t> table_;  // [node * classes_ + class]: the next node; empty: sparse
};

}  // namespace data
