#include "data/part_finder.h"

#include <algorithm>
#include <deque>

namespace data {

namespace {

uint8_t Folded(char ch) {
  const auto c = static_cast<uint8_t>(ch);
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace

int32_t TPartFinder::Child(int32_t node, uint8_t c) const {
  const auto& next = nodes_[static_cast<std::size_t>(node)].next;
  const auto it = std::lower_bound(next.begin(), next.end(), std::make_pair(c, int32_t{-1}));
  return it != next.end() && it->first == c ? it->second : -1;
}

void TPartFinder::Add(std::string_view part, uint16_t id) {
  int32_t node = 0;
  for (const char ch : part) {
    const uint8_t c = Folded(ch);
    int32_t child = Child(node, c);
    if (child < 0) {
      child = static_cast<int32_t>(nodes_.size());
      auto& next = nodes_[static_cast<std::size_t>(node)].next;
      next.insert(std::lower_bound(next.begin(), next.end(), std::make_pair(c, int32_t{-1})),
                  {c, child});
      nodes_.emplace_back();
    }
    node = child;
  }
  nodes_[static_cast<std::size_t>(node)].ends.push_back(id);
}

int32_t TPartFinder::Step(int32_t node, uint8_t c) const {
  while (true) {
    const int32_t child = Child(node, c);
    if (child >= 0) return child;
    if (node == 0) return 0;
    node = nodes_[static_cast<std::size_t>(node)].fail;
  }
}

void TPartFinder::Build() {
  // Breadth first: a node's fail link is the longest proper suffix that is a node.
  std::deque<int32_t> queue;
  for (const auto& [c, child] : nodes_[0].next) queue.push_back(child);
  while (!queue.empty()) {
    const int32_t node = queue.front();
    queue.pop_front();
    for (const auto& [c, child] : nodes_[static_cast<std::size_t>(node)].next) {
      Node& n = nodes_[static_cast<std::size_t>(child)];
      n.fail = Step(nodes_[static_cast<std::size_t>(node)].fail, c);
      if (n.fail == child) n.fail = 0;
      const Node& f = nodes_[static_cast<std::size_t>(n.fail)];
      n.outLink = f.ends.empty() ? f.outLink : n.fail;
      queue.push_back(child);
    }
  }
  BuildTable();
}

void TPartFinder::BuildTable() {
  classes_ = 1;  // class 0: bytes no part holds
  for (const Node& n : nodes_) {
    for (const auto& [c, child] : n.next) {
      if (classOf_[c] == 0) classOf_[c] = static_cast<uint8_t>(classes_++);
    }
  }
  for (int c = 'a'; c <= 'z'; ++c) classOf_[c] = classOf_[c - 'a' + 'A'];
  if (nodes_.size() * classes_ > denseLimit_ || classes_ > 255) {
    classes_ = 0;
    return;
  }
  table_.assign(nodes_.size() * classes_, 0);
  // An entry is where the next node's row begins, with kReports set when that node or
  // one by its fail links ends a part: the step is one load, an add and a mask.
  const auto entry = [&](int32_t node) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    return static_cast<uint32_t>(static_cast<std::size_t>(node) * classes_) |
           (!n.ends.empty() || n.outLink >= 0 ? kReports : 0);
  };
  // Breadth first, so a node's fail link (shallower) has its row: a node goes where its
  // fail link goes, except by its own children.
  std::deque<int32_t> queue{0};
  while (!queue.empty()) {
    const auto node = static_cast<std::size_t>(queue.front());
    queue.pop_front();
    const Node& n = nodes_[node];
    uint32_t* row = table_.data() + node * classes_;
    if (node != 0) {
      const uint32_t* failRow = table_.data() + static_cast<std::size_t>(n.fail) * classes_;
      std::copy(failRow, failRow + classes_, row);
    }
    for (const auto& [c, child] : n.next) {
      row[classOf_[c]] = entry(child);
      queue.push_back(child);
    }
  }
}

void TPartFinder::Collect(int32_t node, std::vector<uint16_t>& ids) const {
  for (int32_t at = node; at > 0;) {
    const Node& n = nodes_[static_cast<std::size_t>(at)];
    ids.insert(ids.end(), n.ends.begin(), n.ends.end());
    at = n.outLink;
  }
}

void TPartFinder::Find(std::string_view text, std::vector<uint16_t>& ids) const {
  const std::size_t first = ids.size();
  int32_t node = 0;
  if (classes_ != 0) {
    uint32_t at = 0;  // the row of the node reached
    for (const char ch : text) {
      const uint32_t next = table_[at + classOf_[static_cast<uint8_t>(ch)]];
      at = next & ~kReports;
      if ((next & kReports) != 0) Collect(static_cast<int32_t>(at / classes_), ids);
    }
  } else {
    for (const char ch : text) {
      node = Step(node, Folded(ch));
      Collect(node, ids);
    }
  }
  std::sort(ids.begin() + static_cast<std::ptrdiff_t>(first), ids.end());
  ids.erase(std::unique(ids.begin() + static_cast<std::ptrdiff_t>(first), ids.end()), ids.end());
}

}  // namespace data
