// The pad listener the gallery reads (the batting centre's). Minimal for now: a plain pad listener that
// the gallery makes through a hook, so that a test can give it a scripted one.
#pragma once

#include <new>

#include "src/sixaxis_listener.h"

namespace MGShooting {

using BattingPadFactory = CSIXAXISListener* (*)();
inline CSIXAXISListener* CreatePlainBattingPad() { return new (std::nothrow) CSIXAXISListener("MGBattingPad"); }
inline BattingPadFactory g_CreateBattingPad = CreatePlainBattingPad;

}  // namespace MGShooting
