// A byte trie that answers "which key is the longest prefix of this text", used by the
// matrix lookups that run for every byte converted.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavel {

class PrefixIndex {
 public:
  struct Match {
    int length = 0;  // 0: no key matched
    int id = -1;
  };

  PrefixIndex();

  // Adds a key with its id. Empty keys are ignored; for a key added twice the first id
  // stays, so adding in priority order makes the first of equal keys win.
  void Add(std::string_view key, int id);
  // Packs the nodes for lookup; Add is no longer allowed afterwards.
  void Finish();

  // The longest key equal to a leading part of text[0, min(window, size)).
  Match Longest(std::string_view text, size_t window) const {
    Match best;
    const size_t n = window < text.size() ? window : text.size();
    if (n == 0) return best;
    int32_t node = root_[static_cast<unsigned char>(text[0])];
    size_t depth = 1;
    while (node >= 0) {
      const Node& current = nodes_[static_cast<size_t>(node)];
      if (current.id >= 0) best = Match{static_cast<int>(depth), current.id};
      if (depth == n || current.count == 0) break;
      node = Child(current, static_cast<unsigned char>(text[depth]));
      ++depth;
    }
    return best;
  }

  // True when some key is longer than `text` and starts with it.
  bool Continues(std::string_view text) const {
    if (text.empty()) return !nodes_.empty();
    int32_t node = root_[static_cast<unsigned char>(text[0])];
    for (size_t i = 1; i < text.size() && node >= 0; ++i) {
      node = Child(nodes_[static_cast<size_t>(node)], static_cast<unsigned char>(text[i]));
    }
    return node >= 0 && nodes_[static_cast<size_t>(node)].count > 0;
  }

  // True when `byte` starts at least one key.
  bool Starts(unsigned char byte) const { return root_[byte] >= 0; }
  bool empty() const { return nodes_.empty(); }

 private:
  struct Node {
    int32_t id = -1;
    uint32_t first = 0;  // first edge in edges_ (after Finish)
    uint32_t count = 0;
    int32_t dense = -1;  // for a node with many children: its table in dense_
  };
  // Nodes with more children than this get a table of all 256 bytes.
  static constexpr uint32_t kDenseFrom = 6;
  struct Edge {
    unsigned char byte;
    int32_t child;
  };

  int32_t Child(const Node& node, unsigned char byte) const {
    if (node.dense >= 0) return dense_[static_cast<size_t>(node.dense) * 256 + byte];
    const Edge* e = edges_.data() + node.first;
    const Edge* end = e + node.count;
    for (; e != end; ++e) {
      if (e->byte == byte) return e->child;
      if (e->byte > byte) break;  // edges are sorted
    }
    return -1;
  }

  std::array<int32_t, 256> root_;
  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  std::vector<int32_t> dense_;
  // Children while building, one list per node; dropped by Finish.
  std::vector<std::vector<Edge>> building_;
};

}  // namespace tavel
