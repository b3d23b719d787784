#include "platform/registry/reg_tree.h"

#include <algorithm>

namespace tavel::registry {

std::vector<std::string_view> SplitKeyPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

Key::Key(const Key& other) : name_(other.name_), values_(other.values_) {
  children_.reserve(other.children_.size());
  for (const auto& c : other.children_) children_.push_back(std::make_unique<Key>(*c));
}

Key& Key::operator=(const Key& other) {
  if (this != &other) {
    Key copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Key::~Key() = default;

const Key* Key::FindChild(std::string_view name) const {
  for (const auto& c : children_) {
    if (NamesEqual(c->name_, name)) return c.get();
  }
  return nullptr;
}

Key* Key::FindChild(std::string_view name) {
  return const_cast<Key*>(static_cast<const Key*>(this)->FindChild(name));
}

Key& Key::Child(std::string_view name) {
  if (Key* found = FindChild(name)) return *found;
  children_.push_back(std::make_unique<Key>(std::string(name)));
  return *children_.back();
}

bool Key::EraseChild(std::string_view name) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return NamesEqual(c->name_, name); });
  if (it == children_.end()) return false;
  children_.erase(it);
  return true;
}

const Key* Key::Find(std::string_view path) const {
  const Key* key = this;
  for (std::string_view part : SplitKeyPath(path)) {
    key = key->FindChild(part);
    if (key == nullptr) return nullptr;
  }
  return key;
}

Key* Key::Find(std::string_view path) {
  return const_cast<Key*>(static_cast<const Key*>(this)->Find(path));
}

Key& Key::Create(std::string_view path) {
  Key* key = this;
  for (std::string_view part : SplitKeyPath(path)) key = &key->Child(part);
  return *key;
}

bool Key::Erase(std::string_view path) {
  std::vector<std::string_view> parts = SplitKeyPath(path);
  if (parts.empty()) return false;  // the root itself stays
  const std::string_view last = parts.back();
  parts.pop_back();
  Key* parent = this;
  for (std::string_view part : parts) {
    parent = parent->FindChild(part);
    if (parent == nullptr) return false;
  }
  return parent->EraseChild(last);
}

const Value* Key::FindValue(std::string_view name) const {
  for (const auto& [n, v] : values_) {
    if (NamesEqual(n, name)) return &v;
  }
  return nullptr;
}

void Key::SetValue(std::string_view name, Value value) {
  for (auto& [n, v] : values_) {
    if (NamesEqual(n, name)) {
      v = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::string(name), std::move(value));
}

bool Key::EraseValue(std::string_view name) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const auto& nv) { return NamesEqual(nv.first, name); });
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

bool operator==(const Key& a, const Key& b) {
  if (a.name_ != b.name_ || a.values_ != b.values_ || a.children_.size() != b.children_.size()) {
    return false;
  }
  for (size_t i = 0; i < a.children_.size(); ++i) {
    if (!(*a.children_[i] == *b.children_[i])) return false;
  }
  return true;
}

}  // namespace tavel::registry
