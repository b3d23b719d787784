// Uses libtavrtl the way the suite's programs bind it: dlopen, then each export by name.
// Commands on the command line, one answer a line on standard output:
//   get                 -> "<layout> <encoding> <layout name>|<encoding name>"
//   set-layout N        -> "returned"   (after SetKbdType returns)
//   set-charset N       -> "returned"
//   toggle | mode       -> "1" or "0"
//   start ID            -> "1" or "0" (Kokkipporuththu with host window 5)
//   stop                -> "1"
//   send NAME MSG W L   -> the SendToHost result
// and "end" when all are done.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/tavrtl/tavrtl.h"

template <typename F>
F Bind(void* lib, const char* name) {
  void* symbol = dlsym(lib, name);
  if (symbol == nullptr) {
    std::printf("missing %s\n", name);
    std::exit(2);
  }
  return reinterpret_cast<F>(symbol);
}

int main(int argc, char** argv) {
  void* lib = dlopen(argc > 1 ? argv[1] : "libtavrtl.so", RTLD_NOW);
  if (lib == nullptr) {
    std::printf("dlopen: %s\n", dlerror());
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const char* cmd = argv[i];
    if (std::strcmp(cmd, "get") == 0) {
      const int32_t layout = Bind<decltype(&GetKbdType)>(lib, "GetKbdType")();
      const int32_t encoding = Bind<decltype(&GetCharSet)>(lib, "GetCharSet")();
      std::printf("%d %d %s|%s\n", layout, encoding,
                  Bind<decltype(&GetKbdTypeName)>(lib, "GetKbdTypeName")(layout),
                  Bind<decltype(&GetCharSetName)>(lib, "GetCharSetName")(encoding));
    } else if (std::strcmp(cmd, "set-layout") == 0 && i + 1 < argc) {
      Bind<decltype(&SetKbdType)>(lib, "SetKbdType")(std::atoi(argv[++i]));
      std::printf("returned\n");
    } else if (std::strcmp(cmd, "set-charset") == 0 && i + 1 < argc) {
      Bind<decltype(&SetCharSet)>(lib, "SetCharSet")(std::atoi(argv[++i]));
      std::printf("returned\n");
    } else if (std::strcmp(cmd, "toggle") == 0) {
      std::printf("%d\n", Bind<decltype(&toggleKB)>(lib, "toggleKB")());
    } else if (std::strcmp(cmd, "mode") == 0) {
      std::printf("%d\n", Bind<decltype(&isTamilMode)>(lib, "isTamilMode")());
    } else if (std::strcmp(cmd, "start") == 0 && i + 1 < argc) {
      std::printf("%d\n", Bind<decltype(&Kokkipporuththu)>(lib, "Kokkipporuththu")(5, argv[++i]));
    } else if (std::strcmp(cmd, "stop") == 0) {
      std::printf("%d\n", Bind<decltype(&Kokkikkazattu)>(lib, "Kokkikkazattu")());
    } else if (std::strcmp(cmd, "send") == 0 && i + 4 < argc) {
      const char* name = argv[i + 1];
      const uint32_t msg = static_cast<uint32_t>(std::atoi(argv[i + 2]));
      const int32_t w = std::atoi(argv[i + 3]);
      const int32_t l = std::atoi(argv[i + 4]);
      i += 4;
      std::printf("%d\n", Bind<decltype(&SendToHost)>(lib, "SendToHost")(name, msg, w, l));
    } else {
      std::printf("unknown %s\n", cmd);
      return 2;
    }
    std::fflush(stdout);
  }
  std::printf("end\n");
  return 0;
}
