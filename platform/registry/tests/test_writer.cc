// registry_test_writer FILE NAME COUNT
// Saves COUNT times into FILE: the string NAME and the integer NAME#, both set to the round
// number, under one key shared with other writers.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry/registry.h"

int main(int argc, char** argv) {
  using namespace tavel::registry;
  if (argc != 4) {
    std::fprintf(stderr, "usage: registry_test_writer FILE NAME COUNT\n");
    return 2;
  }
  const std::string name = argv[2];
  const int count = std::atoi(argv[3]);
  Registry reg = Registry::OpenFile(argv[1], Root::CurrentUser, Registry::Access::ReadWrite);
  for (int i = 0; i < count; ++i) {
    Changes changes;
    changes.WriteString("\\software\\quorel systems\\quorel9\\ini", name, std::to_string(i))
        .WriteInteger("\\software\\quorel systems\\quorel9\\ini", name + "#", i);
    if (auto ok = reg.Apply(changes); !ok) {
      std::fprintf(stderr, "%s\n", ok.error().message.c_str());
      return 1;
    }
  }
  return 0;
}
