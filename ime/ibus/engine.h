// The Tavel IBus engine: one engine object per input context, Tamil mode per application
// (by the client name IBus reports), layout and encoding from the shared block.
#pragma once

#include <ibus.h>

#include "ime/common/services.h"

namespace tavel::ime {

// Registers the engine type with the factory of `bus` under `engineName`.
void InstallEngine(IBusBus* bus, const EngineServices& services, const char* engineName);

// Tamil mode of the application whose input context has the focus (the calling program
// when it asks through the library), and its toggle. Answers false when nothing has focus.
bool FocusedTamilMode();
bool ToggleFocused();

}  // namespace tavel::ime
