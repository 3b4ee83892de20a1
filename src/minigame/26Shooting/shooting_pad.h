// The pad listener the gallery reads: the batting centre's, made through a hook so that a test can give
// the gallery a scripted one.
#pragma once

#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/sixaxis_listener.h"

namespace MGShooting {

using BattingPadFactory = CSIXAXISListener* (*)();
inline CSIXAXISListener* CreateGalleryBattingPad() { return MGBattingPad::Create(); }
inline BattingPadFactory g_CreateBattingPad = CreateGalleryBattingPad;

}  // namespace MGShooting
