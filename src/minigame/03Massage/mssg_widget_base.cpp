/*
 * Gives the widgets null-tolerant access to layout items, cues and pad buttons. Item looks the
 * manager up afresh on each call, so its result turns null once the manager or its layout is gone,
 * and Show and Hide accept that null directly. FadeAlpha holds no state; the widget keeps its
 * alpha and mode.
 */
#include "src/minigame/03Massage/mssg_widget_base.h"

#include "src/cse/layout.h"
#include "src/minigame/03Massage/mssg_manager.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mssg {

namespace {
constexpr uint32_t kMssgHiddenBit = 0x2;
constexpr uint32_t kMssgHeldBit = 0x40;
}  // namespace

CSEObj* Item(int32_t layout, int32_t n) {
    CActionMssgMan* manager = GetMssgManager();
    CCSEObjAll* all = manager != nullptr ? manager->GetLayout(layout) : nullptr;
    return all != nullptr ? all->GetObj(n) : nullptr;
}

void Show(CSEObj* item, int32_t anim) {
    if (item == nullptr) return;
    item->m_flags &= ~kMssgHiddenBit;
    item->SetHidden(0);
    item->SetAnim(anim, 4);
    // Cleared after SetAnim, so the animation runs whatever that call did to the bit.
    item->m_flags &= ~kMssgHeldBit;
}

void Hide(CSEObj* item) {
    if (item == nullptr) return;
    item->m_flags |= kMssgHiddenBit;
    item->SetHidden(1);
}

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

uint32_t Pressed(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? PadTestButtons(pad, mask) : 0;
}

float FadeAlpha(float alpha, int32_t mode, float rate) {
    if (mode == 1) alpha += rate;
    if (mode == 2) alpha -= rate;
    // Modes other than 1 and 2 leave alpha where it is, apart from this clamp.
    return alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}

}  // namespace mssg
