// What the massage widgets share: reaching the manager's layouts, showing and hiding items, fading.
#pragma once

#include <cstdint>

class CSEObj;
class CSIXAXISListener;
struct PadButtonState;

namespace mssg {

// Layout item n of layout 0 or 1, or null while the manager, the layout or the item is missing.
CSEObj* Item(int32_t layout, int32_t n);
// Clears the hidden bits, selects animation anim as a raw index and lets it play.
void Show(CSEObj* item, int32_t anim);
void Hide(CSEObj* item);
void PlayCue(uint32_t cue);
// The buttons of mask a listener's reader may see pressed this frame, by the pad test's rule (in the menu
// context a button counts on its release); 0 without a listener or a state.
uint32_t Pressed(CSIXAXISListener* listener, uint32_t mask);
// Moves alpha by rate toward 1 (mode 1) or 0 (mode 2), clamped.
float FadeAlpha(float alpha, int32_t mode, float rate);

}  // namespace mssg
