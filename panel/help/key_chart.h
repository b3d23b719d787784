// The key charts of the help page: the Unicode Tamil each US key types with each layout,
// alone and after a consonant, worked out by the engine's own composer.
#pragma once

#include <string>
#include <vector>

namespace tavel::help {

struct KeyChartRow {
  char key = 0;
  std::string alone;           // UTF-8; what the key types at the start of a word
  std::string afterConsonant;  // UTF-8; what the consonant key and this key type together
};

struct KeyChart {
  int layout = 0;
  std::string layoutName;
  char consonantKey = 0;        // the key that types க (or க் on phonetic layouts); 0 when none does
  std::string consonant;        // what it types
  std::vector<KeyChartRow> rows;  // keys that type Tamil alone or after the consonant
};

KeyChart MakeKeyChart(int layout);

// The whole help page: the guide around the charts of every layout.
std::string HelpPage();

}  // namespace tavel::help
