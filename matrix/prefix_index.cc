/*
 * Builds the trie in two phases. Add grows nodes from a 256-entry root table keyed by a key's
 * first byte, and keeps each node's outgoing edges in an unsorted list in building_. Finish sorts
 * those lists and packs them into one flat edges_ array, reached through each node's first and
 * count. Nodes with more than kDenseFrom children also get a 256-slot table in dense_. The lookups
 * in the header read only nodes_, edges_ and dense_, so they must run after Finish.
 */
#include "matrix/prefix_index.h"

#include <algorithm>

namespace tavel {

PrefixIndex::PrefixIndex() { root_.fill(-1); }

void PrefixIndex::Add(std::string_view key, int id) {
  if (key.empty()) return;
  auto new_node = [this] {
    nodes_.push_back(Node{});
    building_.emplace_back();
    return static_cast<int32_t>(nodes_.size() - 1);
  };
  const unsigned char first = static_cast<unsigned char>(key[0]);
  // The first byte is resolved through root_, so the loop below starts at key[1]; a one-byte key
  // ends on the root child itself.
  if (root_[first] < 0) root_[first] = new_node();
  int32_t node = root_[first];
  for (size_t i = 1; i < key.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(key[i]);
    int32_t next = -1;
    for (const Edge& e : building_[static_cast<size_t>(node)]) {
      if (e.byte == byte) {
        next = e.child;
        break;
      }
    }
    if (next < 0) {
      next = new_node();
      building_[static_cast<size_t>(node)].push_back(Edge{byte, next});
    }
    node = next;
  }
  Node& last = nodes_[static_cast<size_t>(node)];
  // The node where the key ends carries the id. A later Add of the same key finds it already set
  // and leaves it.
  if (last.id < 0) last.id = id;
}

void PrefixIndex::Finish() {
  edges_.clear();
  dense_.clear();
  for (size_t i = 0; i < nodes_.size(); ++i) {
    std::vector<Edge>& children = building_[i];
    std::sort(children.begin(), children.end(),
              [](const Edge& a, const Edge& b) { return a.byte < b.byte; });
    nodes_[i].first = static_cast<uint32_t>(edges_.size());
    nodes_[i].count = static_cast<uint32_t>(children.size());
    edges_.insert(edges_.end(), children.begin(), children.end());
    if (children.size() > kDenseFrom) {
      // The table number is taken before the resize. For example, the second dense node gets 1 and
      // its entries sit at 256..511.
      nodes_[i].dense = static_cast<int32_t>(dense_.size() / 256);
      dense_.resize(dense_.size() + 256, -1);
      for (const Edge& e : children) dense_[static_cast<size_t>(nodes_[i].dense) * 256 + e.byte] = e.child;
    }
  }
  building_.clear();
  building_.shrink_to_fit();
}

}  // namespace tavel
