/*
 * Drives the reticle object of the chase HUD layout by animations and visibility, while two flag
 * bits remember shown and locked. The object is looked up at each call, so no pointer is kept
 * across a rebuild of the layout.
 */
#include "src/minigame/32BoatChase/mgbc_sight.h"

#include "src/cse/layout.h"
#include "src/minigame/32BoatChase/mgbc_gauge_distance.h"

namespace {
namespace mgbc_sight {

CSEObj* Reticle() { return BcChaseHudObject(kBcSightObject); }

void Play(int32_t anim) {
    if (CSEObj* o = Reticle()) o->SetAnim(anim, kCseAnimRawIndex);
}

}  // namespace mgbc_sight
}  // namespace

CCSEObjAll* CMgBcSight::GetLayout() { return BcChaseHudLayout(); }

void CMgBcSight::Show() {
    if (CSEObj* o = mgbc_sight::Reticle()) {
        o->m_flags &= ~kCseHeld;
        o->SetHidden(0);
        o->SetAnim(kBcSightAnimAppear, kCseAnimRawIndex);
        o->m_flags &= ~kCseRunPaused;
    }
    // Set even when the object was not found, so IsShown reports the request and not what is on
    // screen.
    m_flags |= kBcSightShown;
}

void CMgBcSight::Hide() {
    // The object is not marked hidden here; the animation alone takes it away.
    mgbc_sight::Play(kBcSightAnimDisappear);
    m_flags &= ~(kBcSightShown | kBcSightLocked);
}

void CMgBcSight::Lock() {
    mgbc_sight::Play(kBcSightAnimLock);
    m_flags |= kBcSightLocked;
}

void CMgBcSight::Unlock() {
    mgbc_sight::Play(kBcSightAnimRelease);
    m_flags &= ~kBcSightLocked;
}

void CMgBcSight::HideNow() {
    if (CSEObj* o = mgbc_sight::Reticle()) o->SetHidden(1);
}

void CMgBcSight::Unhide() {
    if (CSEObj* o = mgbc_sight::Reticle()) o->SetHidden(0);
}

void CMgBcSight::SetScreenPosition(float x, float y) {
    if (CSEObj* o = mgbc_sight::Reticle()) o->SetPosition(x, y);
}
