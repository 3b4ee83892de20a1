// The battle start caption as other subsystems ask about it.
// Minimal for now: the caption has no code; the playing flag is what the caller that shows it stored.
#pragma once

#include <cstdint>

inline int32_t g_StartCaptionPlaying = 0;

// 1 while the battle start caption is shown.
inline int32_t IsStartCaptionPlaying() { return g_StartCaptionPlaying != 0 ? 1 : 0; }
