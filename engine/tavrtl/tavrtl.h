/* The keyboard engine library's exported interface. Programs either link libtavrtl or
   look these names up with dlopen/dlsym; booleans come back as a nonzero/zero byte and
   numbers are 32-bit. */
#ifndef TAVEL_ENGINE_TAVRTL_TAVRTL_H_
#define TAVEL_ENGINE_TAVRTL_TAVRTL_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t TavelBool;
/* A program's window as the suite's programs name it to each other. */
typedef uint32_t TavelWindow;

TavelBool Kokkipporuththu(TavelWindow host, const char* identifier);
TavelBool InitTavelKeyboard(TavelWindow host);
TavelBool Kokkikkazattu(void);
TavelBool SetKbdType(int32_t layout);
int32_t GetKbdType(void);
const char* GetKbdTypeName(int32_t layout);
TavelBool SetCharSet(int32_t encoding);
int32_t GetCharSet(void);
const char* GetCharSetName(int32_t encoding);
TavelBool toggleKB(void);
TavelBool isTamilMode(void);
int32_t SendToHost(const char* command, uint32_t message, int32_t wparam, int32_t lparam);
TavelBool DisableTaskKeys(TavelBool disable);
TavelBool AreTaskKeysDisabled(void);
TavelBool DisableRightMouseButton(void);
/* The host window procedure of the Tamil menu: command messages carry the menu item's
   identifier in wparam. */
intptr_t TAVELMENUPROC(TavelWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);

#ifdef __cplusplus
}
#endif

#endif /* TAVEL_ENGINE_TAVRTL_TAVRTL_H_ */
