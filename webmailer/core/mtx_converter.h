// Converts a piece of the mailer's text between encodings through two matrix files, read
// afresh for every call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavel::webmailer {

// The matrix file of an encoding identifier (49200 ... 49217, targets 49300 ... 49306);
// nothing for an identifier without one.
std::optional<std::string_view> MatrixFileFor(int identifier);

class MTXConverter {
 public:
  MTXConverter(bool keepTags, std::string folder) : keepTags_(keepTags), folder_(std::move(folder)) {}

  // Converts `text` as one line from `source` to `target` into `output`, which receives at
  // most capacity - 1 bytes. False, with `output` untouched, when a matrix cannot be read,
  // an identifier names no matrix, or the result would not fit; messages() then says why.
  bool Convert(std::string_view text, int source, size_t capacity, int target, std::string& output);

  // What the window shows after a failed conversion, in order.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::string PathFor(int identifier);

  bool keepTags_;
  std::string folder_;
  std::vector<std::string> messages_;
};

// The romanised form of a TSCII subject, as the message post sends it: room for twice the
// text's length; nothing when the matrices cannot be read or the result does not fit.
std::optional<std::string> RomaniseSubject(std::string_view tscii, const std::string& matrixFolder);

}  // namespace tavel::webmailer
