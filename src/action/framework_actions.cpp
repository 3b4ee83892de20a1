/*
 * The two screen-effect actions fetch the manager anew on each call and do nothing while there is
 * none, and the sign-in action ends itself after one update.
 */
#include "src/action/framework_actions.h"

#include "src/action/action_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/scene/draw_node.h"

// The mask holds one bit per pass: 0x100000 is 1 << 20.
void CActAdStreamUpDate::CreateDrawNode() { new CDrawBase(this, nullptr, 0x100000, 1); }

void CActNpSignIn::Update() {
    if (m_signInState != kWaiting) return;
    m_signInState = kDone;
    Kill();
}

void CActNpSignIn::CreateDrawNode() { new CDrawBase(this, nullptr, 0x400, 1); }

void CActScreenEffectUpDateTop::Update() {
    // Only frames that tick advance the effects; a frozen frame keeps their look.
    CScreenEffectManager* manager = GetScreenEffectManager();
    if (manager == nullptr || ScreenEffectFrameStep() == 0) return;
    manager->Update();
}

// Drawing isn't tied to the frame step, so the pictures stay on screen through frozen frames.
void CActScreenEffectUpDateTop::Draw() {
    if (CScreenEffectManager* manager = GetScreenEffectManager()) manager->Draw2dDisp();
}

void CActScreenEffectUpDateTop::CreateDrawNode() { new CDrawBase(this, nullptr, 0x400000, 1); }

void CActScreenEffectUpDateEnd::Update() {
    CScreenEffectManager* manager = GetScreenEffectManager();
    // This gate is the paced-frame test, not the frame step that the top action checks.
    if (manager == nullptr || ScreenEffectPacedFrame()) return;
    manager->LateUpdateClip();
}

void CActScreenEffectUpDateEnd::LateUpdate() {
    CScreenEffectManager* manager = GetScreenEffectManager();
    if (manager == nullptr || ScreenEffectPacedFrame()) return;
    manager->LateUpdate();
}
