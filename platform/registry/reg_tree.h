// The in-memory image of one registry root: keys holding named values and sub-keys.
// Key and value names compare without regard to ASCII case, as the stored data expects
// ("Software" and "software" are the same key); a name keeps the spelling it was created with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavel/text.h"

namespace tavel::registry {

enum class ValueType {
  String,   // bytes, no terminator
  Integer,  // 32 bits
  Other,    // a type the suite does not use, kept as it was read so that saving loses nothing
};

struct Value {
  ValueType type = ValueType::String;
  std::string text;     // String: the bytes; Other: the data exactly as written after '='
  uint32_t number = 0;  // Integer

  static Value String(std::string bytes) { return {ValueType::String, std::move(bytes), 0}; }
  static Value Integer(uint32_t n) { return {ValueType::Integer, {}, n}; }

  friend bool operator==(const Value&, const Value&) = default;
};

inline bool NamesEqual(std::string_view a, std::string_view b) { return EqualsIgnoringCase(a, b); }

// Splits "\software\quorel systems\quorel9\ini" into its key names. Leading, trailing and
// doubled backslashes are ignored, so "" and "\" name the root itself.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

class Key {
 public:
  Key() = default;
  explicit Key(std::string name) : name_(std::move(name)) {}
  Key(const Key& other);
  Key& operator=(const Key& other);
  Key(Key&&) noexcept = default;
  Key& operator=(Key&&) noexcept = default;
  ~Key();

  const std::string& name() const { return name_; }

  const Key* FindChild(std::string_view name) const;
  Key* FindChild(std::string_view name);
  Key& Child(std::string_view name);  // found or created
  bool EraseChild(std::string_view name);
  size_t child_count() const { return children_.size(); }
  const Key& child(size_t i) const { return *children_[i]; }

  // Paths below this key (see SplitKeyPath).
  const Key* Find(std::string_view path) const;
  Key* Find(std::string_view path);
  Key& Create(std::string_view path);
  bool Erase(std::string_view path);  // the key with everything below it

  const Value* FindValue(std::string_view name) const;
  void SetValue(std::string_view name, Value value);
  bool EraseValue(std::string_view name);
  const std::vector<std::pair<std::string, Value>>& values() const { return values_; }

  // Same names (compared as stored), values and sub-keys in the same order.
  friend bool operator==(const Key& a, const Key& b);

 private:
  std::string name_;
  std::vector<std::pair<std::string, Value>> values_;  // in the order they were first written
  std::vector<std::unique_ptr<Key>> children_;
};

}  // namespace tavel::registry
