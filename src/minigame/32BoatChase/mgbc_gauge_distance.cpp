/*
 * Moves and animates four objects of the chase HUD to show how far apart the boats are. Show
 * starts their appear animations and puts them in place, SetDistance is the regular update, and
 * Hide plays the end animations. The stored ratio is the only state kept here. The objects are
 * looked up again by number on each call, so no pointer outlives the layout and a call made before
 * it is built has no effect on the screen.
 */
#include "src/minigame/32BoatChase/mgbc_gauge_distance.h"

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"

namespace {
namespace mgbc_gauge {

// Shown: neither held nor hidden.
void ShowObject(CSEObj* o) {
    o->m_flags &= ~kCseHeld;
    o->SetHidden(0);
}

void PlayAnim(CSEObj* o, int32_t anim) {
    if (o != nullptr) o->SetAnim(anim, kCseAnimRawIndex);
}

// The screen position of a node of an object, read at once.
void NodePosition(CSEObj* o, uint32_t node, float out[2]) {
    o->AttachNodePosition(node, out, 1);
    o->Evaluate();
}

void MoveTo(CSEObj* o, float x, float y) {
    o->SetPosition(x, y);
    o->m_flags &= ~kCseRunPaused;
}

void Flash(CSEObj* o) {
    if (o == nullptr) return;
    o->SetAnim(kBcGaugeAnimFlash, kCseAnimRawIndex);
    o->m_flags &= ~kCseRunPaused;
}

// A flashing icon goes back to its normal animation once the flash has run 40 frames.
void Settle(CSEObj* o) {
    if (o == nullptr || o->m_record == nullptr || o->m_animIndex != kBcGaugeAnimFlash) return;
    // m_time runs along the whole record, so the animation's start is taken off first. With a
    // start of 100, a time of 139 gives 39 and the flash goes on; 140 gives 40 and the icon
    // returns to normal.
    const float elapsed = o->m_time - float(o->m_record->GetAnimStart(o->m_animIndex));
    if (elapsed >= kBcGaugeFlashFrames) o->SetAnim(kBcGaugeAnimNormal, kCseAnimRawIndex);
}

}  // namespace mgbc_gauge
}  // namespace

CCSEObjAll* BcChaseHudLayout() {
    auto* manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan));
    return manager != nullptr ? manager->GetLayout(0) : nullptr;
}

CSEObj* BcChaseHudObject(int32_t n) {
    CCSEObjAll* hud = BcChaseHudLayout();
    return hud != nullptr ? hud->GetObj(n) : nullptr;
}

void CMgBcGaugeDistance::Show() {
    using namespace mgbc_gauge;
    CSEObj* bar = BcChaseHudObject(kBcGaugeBar);
    CSEObj* player = BcChaseHudObject(kBcGaugePlayerIcon);
    CSEObj* slider = BcChaseHudObject(kBcGaugeSlider);
    CSEObj* enemy = BcChaseHudObject(kBcGaugeEnemyIcon);
    // All four objects are needed before the first one is touched, so the gauge never appears in
    // part.
    if (bar == nullptr || player == nullptr || slider == nullptr || enemy == nullptr) return;
    ShowObject(bar);
    bar->SetAnim(kBcGaugeAnimAppear, kCseAnimRawIndex);
    ShowObject(player);
    player->SetNodeHidden(kBcGaugeCarryNode, 1);
    player->SetAnim(kBcGaugeAnimAppear, kCseAnimRawIndex);
    // Begins with the icon's own position, which stays in force if the node read writes nothing.
    float at[2] = {player->m_x, player->m_y};
    NodePosition(bar, kBcGaugePlayerPointNode, at);
    player->SetPosition(at[0], at[1]);
    ShowObject(slider);
    slider->SetAnim(kBcGaugeAnimAppear, kCseAnimRawIndex);
    ShowObject(enemy);
    enemy->SetNodeHidden(kBcGaugeCarryNode, 1);
    enemy->m_priority = uint16_t(slider->m_priority + 1);
    enemy->SetAnim(kBcGaugeAnimAppear, kCseAnimRawIndex);
    // Layout clears this flag too, but for the icons and the slider only; the bar depends on this
    // loop.
    for (CSEObj* o : {bar, player, slider, enemy}) o->m_flags &= ~kCseRunPaused;
    Layout();
}

void CMgBcGaugeDistance::SetDistance(float ratio) {
    // Stored first, because Layout and UpdateWarning both read the member.
    m_ratio = ratio;
    SettleIcons();
    Layout();
    UpdateWarning();
}

void CMgBcGaugeDistance::Hide() {
    using namespace mgbc_gauge;
    PlayAnim(BcChaseHudObject(kBcGaugeBar), kBcGaugeAnimEnd);
    PlayAnim(BcChaseHudObject(kBcGaugePlayerIcon), kBcGaugeAnimEnd);
    // The slider has its own end index, 2, where the bar and the icons use 3.
    PlayAnim(BcChaseHudObject(kBcGaugeSlider), kBcGaugeSliderAnimEnd);
    PlayAnim(BcChaseHudObject(kBcGaugeEnemyIcon), kBcGaugeAnimEnd);
}

void CMgBcGaugeDistance::FlashPlayerIcon() { mgbc_gauge::Flash(BcChaseHudObject(kBcGaugePlayerIcon)); }
void CMgBcGaugeDistance::FlashEnemyIcon() { mgbc_gauge::Flash(BcChaseHudObject(kBcGaugeEnemyIcon)); }

void CMgBcGaugeDistance::Layout() {
    using namespace mgbc_gauge;
    CSEObj* bar = BcChaseHudObject(kBcGaugeBar);
    if (bar == nullptr) return;
    float p11[2] = {}, p12[2] = {}, p13[2] = {};
    // The three reads are set up first and a single Evaluate then serves them all.
    bar->AttachNodePosition(kBcGaugePlayerPointNode, p11, 1);
    bar->AttachNodePosition(kBcGaugeTopNode, p12, 1);
    bar->AttachNodePosition(kBcGaugeBottomNode, p13, 1);
    bar->Evaluate();
    if (CSEObj* player = BcChaseHudObject(kBcGaugePlayerIcon)) MoveTo(player, p11[0], p11[1]);
    CSEObj* slider = BcChaseHudObject(kBcGaugeSlider);
    if (slider == nullptr) return;
    // Runs linearly from the bottom node to the top node. With the top at y 100 and the bottom at
    // y 500, a ratio of 0.25 gives (100 - 500) * 0.25 + 500 = 400. The ratio is used as given,
    // without clamping.
    MoveTo(slider, p12[0], (p12[1] - p13[1]) * m_ratio + p13[1]);
    if (CSEObj* enemy = BcChaseHudObject(kBcGaugeEnemyIcon)) {
        float carry[2] = {enemy->m_x, enemy->m_y};
        // Read only after the slider has moved, since the enemy's icon rides on a node of the
        // slider.
        NodePosition(slider, kBcGaugeCarryNode, carry);
        MoveTo(enemy, carry[0], carry[1]);
    }
}

void CMgBcGaugeDistance::SettleIcons() {
    mgbc_gauge::Settle(BcChaseHudObject(kBcGaugeEnemyIcon));
    mgbc_gauge::Settle(BcChaseHudObject(kBcGaugePlayerIcon));
}

void CMgBcGaugeDistance::UpdateWarning() {
    CSEObj* bar = BcChaseHudObject(kBcGaugeBar);
    if (bar == nullptr) return;
    // Switches only between the normal and warning animations, so an appear or end animation is
    // not cut short. A ratio of exactly 0.75 still counts as normal, and testing the current index
    // keeps the warning from being set again on every update.
    if (m_ratio > kBcGaugeWarningRatio && bar->m_animIndex == kBcGaugeAnimNormal)
        bar->SetAnim(kBcGaugeAnimWarning, kCseAnimRawIndex);
    else if (m_ratio <= kBcGaugeWarningRatio && bar->m_animIndex == kBcGaugeAnimWarning)
        bar->SetAnim(kBcGaugeAnimNormal, kCseAnimRawIndex);
}
