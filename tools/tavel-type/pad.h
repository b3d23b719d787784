// The interactive typing pad: raw terminal keys in, the composed line shown as it grows.
#pragma once

#include "engine/composer.h"

namespace tavel::tools {

struct PadOptions {
  int layout = 0;
  int encoding = 6;
  bool hex = false;
};

// Runs until Ctrl+D (or end of input). Returns the process exit code.
int RunTypingPad(const engine::Composer& composer, const PadOptions& options);

}  // namespace tavel::tools
