/*
 * Loads a HUD layout project and wraps its objects as elements that can be shown, hidden and
 * faded. Load comes first, since an element's Step fetches its object from the manager's project
 * and tries again until it gets one. From then on the manager's OnPostUpdate advances the fades.
 * While an element has no object, its display methods do nothing.
 */
#include "src/minigame/14Klimbo/ufo2d_manager.h"

#include "src/cse/layout.h"

namespace mg_ufo {

namespace {
constexpr uint32_t kHudDrawOrder = 0xD000;
constexpr uint32_t kHudDigitNode = 0x10002;
constexpr uint32_t kHudRunPaused = 0x40;
constexpr float kFadeEpsilon = 1.0f / 65536.0f;
}  // namespace

// ---- elements

void ufo2d_element::Step() {
    if (layoutObject != nullptr || manager == nullptr || manager->project == nullptr) return;
    layoutObject = manager->project->GetObj(index);
    if (layoutObject == nullptr) return;
    // A newly found object starts held and hidden until Show is called.
    layoutObject->m_flags |= kCseHeld;
    layoutObject->SetHidden(1);
    // The HUD's draw order: over the game's other layouts.
    layoutObject->m_order = int32_t(kHudDrawOrder);
}

// A failed project also counts as done, so waiting on an element cannot go on for ever.
bool ufo2d_element::IsDone() { return layoutObject != nullptr || (manager != nullptr && manager->HasFailed()); }

CSEObj* ufo2d_element::Object() const { return layoutObject; }

void ufo2d_element::OnPostUpdate() {
    CSEObj* o = Object();
    if (o == nullptr) return;
    o->m_flags &= ~kHudRunPaused;
    // fade runs from 0, fully shown, to 1, gone. It is applied before being advanced, so Show(4)
    // gives alphas 0, 0.25, 0.5, 0.75 and then 1.
    if ((o->m_flags & kCsePlaying) != 0) o->SetAlpha(1.0f - fade);
    fade += fadeStep;
    // Repeated steps such as 1/30 may not sum exactly, so a tiny remainder is treated as zero.
    if (fade < kFadeEpsilon) {
        fade = 0;
        fadeStep = 0;
    } else if (fade > 1.0f) {
        // Faded out: the object stops, which ends its visibility.
        fade = 1.0f;
        fadeStep = 0;
        o->Stop();
    }
}

void ufo2d_element::Show(int32_t frames) {
    CSEObj* o = Object();
    if (o == nullptr) return;
    if (frames > 0) {
        fade = 1.0f;
        fadeStep = -1.0f / float(frames);
    } else {
        fade = fadeStep = 0;
        o->SetAlpha(1.0f);
    }
    shown = started = 1;
    o->Restart(0);
    o->SetAnim(0, 0);
    o->m_flags &= ~kHudRunPaused;
}

void ufo2d_element::Hide(int32_t frames) {
    CSEObj* o = Object();
    if (o == nullptr) return;
    if (frames <= 0) {
        o->m_flags |= kCseHeld;
        o->SetHidden(1);
        fade = 1.0f;
        fadeStep = 0;
    } else {
        // Continues from the current fade without a jump. Hide(4) from full reaches 1.0 on the
        // fourth update and passes it on the fifth, which stops the object.
        fadeStep = 1.0f / float(frames);
    }
}

void ufo2d_element::HideFrom(int32_t frames, float a) {
    CSEObj* o = Object();
    if (o == nullptr) return;
    // Starting from alpha 0.5 with 10 frames, each step is still 0.1, so the fade takes about half
    // the frames.
    fade = 1.0f - a;
    o->SetAlpha(a);
    Hide(frames);
}

void ufo2d_element::SetHidden(int32_t h) {
    CSEObj* o = Object();
    if (o == nullptr) return;
    if (o->IsHidden() != (h != 0)) o->SetHidden(h);
}

void ufo2d_element::SetPosition(float x, float y) {
    if (CSEObj* o = Object()) o->SetPosition(x, y);
}

void ufo2d_element::ShowDigit(int32_t n) {
    CSEObj* o = Object();
    if (o == nullptr) return;
    // Negative numbers show 0, and larger ones show their last digit, so 27 shows 7.
    if (n < 0) n = 0;
    o->SetNodeHidden(kHudDigitNode, 0);
    o->SetNodeTime(kHudDigitNode, float(n % 10));
}

bool ufo2d_element::IsVisible() const {
    const CSEObj* o = Object();
    return o != nullptr && !o->IsHidden() && (o->m_flags & kCsePlaying) != 0;
}

CSEObj* ufo2d_element::GetLayoutObject() const { return Object(); }

// ---- manager

ufo2d_manager::~ufo2d_manager() { Release(); }

bool ufo2d_manager::HasFailed() const { return project != nullptr && project->HasFailed(); }

bool ufo2d_manager::IsDone() {
    if (ready != 0) return true;
    if (project == nullptr) return false;
    if (project->Setup(0) == 1 || project->IsBuilt()) ready = 1;
    // A project that cannot be read never builds: the HUD stays empty rather than hold the loading.
    return ready != 0 || project->HasFailed();
}

void ufo2d_manager::OnPostUpdate() {
    for (uint32_t i = 0; i < elements.count; ++i) elements.data[i]->OnPostUpdate();
}

void ufo2d_manager::Release() {
    // Elements are deleted before the project because they hold pointers to its objects.
    for (uint32_t i = 0; i < elements.count; ++i) delete elements.data[i];
    elements.release();
    delete project;
    project = nullptr;
    ready = 0;
}

void ufo2d_manager::Load(const char* name) {
    // Elements created for the previous project are deleted here, so pointers to them must not be
    // kept across a Load.
    Release();
    project = new CCSEObjAll(name, 0);
}

ufo2d_element* ufo2d_manager::CreateElement(int32_t index) {
    auto* e = new ufo2d_element(this, index);
    // An element that cannot be stored is deleted before it is linked anywhere, and the caller
    // gets null.
    if (!elements.push(e)) {
        delete e;
        return nullptr;
    }
    AddDependent(e);
    EnqueueSibling(e);
    return e;
}

}  // namespace mg_ufo
