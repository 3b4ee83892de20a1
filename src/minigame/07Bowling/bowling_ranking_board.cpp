/*
 * Keeps three layout objects by index and shows, hides, animates and places them, printing a
 * number on the first two. Create allocates the layout, then Bind is polled until the objects
 * exist. Until then the object slots are null, and methods that take an index go through Obj, so
 * they do nothing or report false. Release deletes the layout and forgets the object pointers with
 * it.
 */
#include "src/minigame/07Bowling/bowling_ranking_board.h"

#include "src/cse/csb_format.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"

namespace {

constexpr int32_t kAppear = 0;
constexpr int32_t kOut = 2;
constexpr int32_t kAppearFromHidden = 3;
constexpr uint32_t kValueNode = 11;
constexpr float kValuePriority = 45056.0f;
constexpr uint32_t kHideCapable = 2;
constexpr uint32_t kPlayFlag4 = 0x10;

}  // namespace

void CNetRankingBoard::Clear() {
    // Only forgets the pointers, so a layout still owned has to be deleted first, as Release does.
    layout = nullptr;
    for (CSEObj*& o : objects) o = nullptr;
    value = 0;
}

int32_t CNetRankingBoard::Create() {
    Release();
    layout = new CCSEObjAll(kNetRankingLayout, 0);
    return 1;
}

float CNetRankingBoard::EndFrame(int32_t i) const {
    const CSEObj* o = Obj(i);
    // Without an object or a record the end is 0, so an out animation at time 0 already counts as
    // finished in IsOnScreen.
    return o != nullptr && o->m_record != nullptr ? float(o->m_record->GetAnimEnd(o->m_animIndex)) : 0.0f;
}

bool CNetRankingBoard::Bind() {
    if (layout == nullptr) return false;
    if (layout->IsBuilt()) return true;
    if (layout->Setup(0) == 0) return false;
    for (int32_t i = 0; i < layout->GetObjCount() && i < kObjects; ++i) {
        CSEObj* o = layout->GetObj(i);
        objects[i] = o;
        if (o == nullptr) continue;
        o->SetAnim(kOut, 0);
        // EndFrame looks the object up through its slot, so the slot has to be filled before this
        // line.
        o->m_time = EndFrame(i);
        o->SetHidden(1);
        o->Stop();
        o->m_flags &= ~kCseRunPaused;
    }
    return true;
}

bool CNetRankingBoard::IsOnScreen(int32_t i) const {
    const CSEObj* o = Obj(i);
    if (o == nullptr) return false;
    if (o->m_animId == 0 || o->m_animId == 1) return true;
    // With an end of 30, an out animation is on screen at time 29.5 and off it at 30.
    return o->m_animId == kOut && o->m_time < EndFrame(i);
}

void CNetRankingBoard::ShowValue() {
    if (g_pFont == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        CSEObj* o = Obj(i);
        // A hide-capable panel that is hidden is not on screen, whatever its animation.
        if (o == nullptr || ((o->m_flags & kHideCapable) != 0 && o->IsHidden()) || !IsOnScreen(i)) continue;
        o->SetupFontFromNode(kValueNode, 0);
        g_pFont->m_z = kValuePriority;
        g_pFont->Printf("%d", value);
        ++printed;
    }
}

void CNetRankingBoard::Appear(int32_t i, int32_t how) {
    CSEObj* o = Obj(i);
    if (o == nullptr) return;
    if (how == 0) {
        o->SetAnim(kAppear, 0);
    } else if (how == 1) {
        o->SetHidden(0);
        o->SetAnim(kAppearFromHidden, 0);
    }
}

void CNetRankingBoard::Disappear(int32_t i, int32_t how) {
    CSEObj* o = Obj(i);
    if (o == nullptr) return;
    // Mode 1 cuts the panel off at once; mode 0 plays the out animation, but not again for a panel
    // whose out animation has ended.
    if (how == 1) {
        o->Stop();
        o->SetHidden(1);
    } else if (how == 0 && IsOnScreen(i)) {
        o->SetAnim(kOut, 0);
    }
}

void CNetRankingBoard::Hide(int32_t i) {
    if (CSEObj* o = Obj(i)) o->SetHidden(1);
}

void CNetRankingBoard::Unhide(int32_t i) {
    if (CSEObj* o = Obj(i)) o->SetHidden(0);
}

void CNetRankingBoard::SetAnim(int32_t i, int32_t anim) {
    if (CSEObj* o = Obj(i)) o->SetAnim(anim, 0);
}

bool CNetRankingBoard::TestAnim(int32_t i, int32_t what) const {
    const CSEObj* o = Obj(i);
    if (o == nullptr) return false;
    if (what == 0) return o->m_animId == kOut;
    // True from one frame before the end: with an end of 30, from time 29.
    if (what == 1) return o->m_time >= EndFrame(i) - 1.0f;
    return false;
}

bool CNetRankingBoard::IsAnim(int32_t i, int32_t anim) const {
    const CSEObj* o = Obj(i);
    if (o == nullptr) return false;
    // An object with no record matches only -1, whatever its m_animId holds.
    return o->m_record == nullptr ? anim == -1 : o->m_animId == anim;
}

bool CNetRankingBoard::IsPlayFlagSet(int32_t i) const {
    const CSEObj* o = Obj(i);
    return o != nullptr && (o->m_flags & kPlayFlag4) != 0;
}

void CNetRankingBoard::PlaceAt(int32_t which) {
    CSEObj* anchor = Obj(2);
    if (anchor == nullptr) return;
    const uint32_t node = which == 0 ? 0u : which == 1 ? 512u : 0xFFFFu;
    float at[2] = {0.0f, 0.0f};
    anchor->AttachNodePosition(node, at, 1);
    anchor->Evaluate();
    for (int32_t i = 0; i < 2; ++i)
        if (CSEObj* o = Obj(i)) o->SetPosition(at[0], at[1]);
}

bool CNetRankingBoard::HasFailed() const { return layout != nullptr && layout->HasFailed(); }

void CNetRankingBoard::Release() {
    delete layout;
    Clear();
}
