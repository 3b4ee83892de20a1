/*
 * Turns bit-set requests and posted values into animations on the objects of one 2-D layout.
 * Requests collect in two words and stay there until the layout's set-up has completed; Update or
 * an immediate request then works them off in a fixed order. An object's current animation number
 * serves as its state: many steps test it first and do nothing when it does not fit. The layout
 * supplies the objects and badge 0, while the other badges are separate instances that this class
 * creates and deletes. Badge allocation and posted values are kept apart from the layout, so they
 * also work before set-up.
 */
#include "src/chase/chase_hud.h"

#include <new>

#include "src/chase/chase_screens.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace chase_hud_impl {

constexpr int32_t kHideAnim = 4;
constexpr uint32_t kTimerLimit = 359999;
constexpr uint16_t kBehind = 0xFFFF;  // draw order value -1
constexpr uint16_t kInFront = 61440;

// A null object is on no animation, so callers may use the object without another null test once
// this returns true.
bool On(const CSEObj* o, std::initializer_list<int32_t> anims) {
    if (o == nullptr) return false;
    for (int32_t a : anims)
        if (o->m_animId == a) return true;
    return false;
}

void Play(CSEObj* o, int32_t anim) {
    if (o != nullptr) o->SetAnim(anim, 0);
}

// The screen position of a node of an object as the object stands now.
bool NodePosition(CSEObj* o, uint32_t node, float* xy) {
    // Zeroed before the tests, so a caller that ignores the result, as GetGaugeAnchor does, reads
    // 0, 0 on failure.
    xy[0] = xy[1] = 0.0f;
    if (o == nullptr || o->FindNode(node) == nullptr) return false;
    o->AttachNodePosition(node, xy, 1);
    o->Evaluate();
    return true;
}

// The object keeps its old position when either object or the node is missing.
void MoveTo(CSEObj* o, CSEObj* from, uint32_t node) {
    float xy[2];
    if (o != nullptr && NodePosition(from, node, xy)) o->SetPosition(xy[0], xy[1]);
}

// Node 1 or 2 of the top-level sibling numbered like the object.
uint32_t ValueNode(int32_t object, uint32_t which) { return uint32_t(object) << 8 | which; }

void PrintAt(CSEObj* o, uint32_t node, const char* text) {
    if (g_pFont == nullptr || o == nullptr || text == nullptr) return;
    g_pFont->ResetDrawState();
    o->SetupFontFromNode(node, 0);
    // Set after the node's font set-up, so the fixed text priority is the last value written
    // before printing.
    g_pFont->m_z = kChaseHudTextPriority;
    // The text goes through "%s", so a percent sign in a caption is printed and not taken as a
    // format.
    g_pFont->Printf("%s", text);
}

}  // namespace chase_hud_impl
}  // namespace

// A second call keeps the existing layout and only tests its slot again.
bool ChaseHud::Create() {
    if (layout == nullptr) layout = new (std::nothrow) CCSEObjAll(kChaseHudLayout, 0);
    return layout != nullptr && layout->GetSlot() >= 0;
}

void ChaseHud::Setup() {
    using namespace chase_hud_impl;
    // Cheap to call repeatedly: Update and IsReady both poll here, and the body runs once until
    // Destroy clears setUp.
    if (setUp != 0 || layout == nullptr || layout->Setup(0) == 0) return;
    setUp = 1;
    for (int32_t i = 0; i < kChaseHudObjects; ++i) {
        objects[i] = layout->GetObj(i);
        if (objects[i] == nullptr) continue;
        // Objects must rest on the hide animation, because showing the gauge panel, the weapon
        // hint or the caption panel opens them only from there.
        objects[i]->SetAnim(kHideAnim, 0);
        objects[i]->Stop();
    }
    // Mode 2 swaps the roles of objects 2 and 3. The choice is made only here, so a later change
    // of chaseMode does not swap the badges.
    playerObject = chaseMode == 2 ? 3 : 2;
    templateObject = chaseMode == 2 ? 2 : 3;
    for (uint32_t k = 0; k < 2; ++k) {
        // With playerObject 2 the nodes are 2 << 8 | 1 = 513 and 514, and with templateObject 3
        // they are 769 and 770.
        playerNodes[k] = ValueNode(playerObject, k + 1);
        templateNodes[k] = ValueNode(templateObject, k + 1);
    }
    // Badge 0 borrows the layout's own objects, so Destroy must not delete them.
    badges[0].main = objects[templateObject];
    badges[0].sub = objects[6];
    for (int32_t n = 1; n < kChaseHudBadges; ++n) {
        Badge& b = badges[n];
        // A failed allocation leaves a null pointer; the badge methods skip the missing half.
        b.main = new (std::nothrow) CSEObj(layout->GetSlot(), templateObject, 0);
        b.sub = new (std::nothrow) CSEObj(layout->GetSlot(), 6, 0);
        for (CSEObj* o : {b.main, b.sub}) {
            if (o == nullptr) continue;
            o->SetAnim(kHideAnim, 0);
            o->Stop();
            o->SetHidden(1);
        }
    }
}

void ChaseHud::Update() {
    Setup();
    if (setUp == 0) return;
    // Shows run before hides, so for a part pending in both words the hide has the last say.
    ProcessShows();
    ProcessHides();
    PlacePlayerBadge();
}

void ChaseHud::RequestShow(uint32_t bits, bool now) {
    showRequests |= bits;
    settled |= bits;
    // Works off the whole pending word, not just these bits, and before set-up does nothing,
    // leaving the request for later.
    if (now) ProcessShows();
}

void ChaseHud::RequestHide(uint32_t bits, bool now) {
    hideRequests |= bits;
    // The bits stay unsettled until ProcessHides starts the hide or CancelHide drops it.
    settled &= ~bits;
    if (now) ProcessHides();
}

uint32_t ChaseHud::CancelHide(uint32_t bits) {
    const uint32_t previous = hideRequests;
    // Only bits really pending are touched: with hideRequests 0x6 and bits 0xA, 0x2 is dropped and
    // settled, 0x4 stays, and 0x6 is returned.
    const uint32_t pending = hideRequests & bits;
    hideRequests &= ~pending;
    settled |= pending;
    return previous;
}

void ChaseHud::ShowAll() {
    RequestShow(kChaseHudGaugePanel, true);
    RequestShow(kChaseHudTrack, true);
    RequestShow(kChaseHudBadgesBit, true);
}

void ChaseHud::HideAll(bool now) {
    RequestHide(kChaseHudGaugePanel, now);
    RequestHide(kChaseHudTrack, true);
    RequestHide(kChaseHudBadgesBit, true);
    // Settled starts at 0, so a weapon hint that was never requested gets no hide request.
    if ((settled & kChaseHudWeaponHint) != 0) RequestHide(kChaseHudWeaponHint, true);
}

void ChaseHud::ProcessShows() {
    if (setUp == 0) return;
    // The track must precede the badges: their case needs object 1 on animation 0 or 1, and
    // showing the track starts 0.
    static constexpr uint32_t kOrder[] = {kChaseHudTimer, kChaseHudGaugePanel, kChaseHudTrack, kChaseHudBadgesBit,
                                          kChaseHudDamage, kChaseHudTimerAlt, kChaseHudSign, kChaseHudWeaponHint,
                                          kChaseHudPanel};
    for (uint32_t bit : kOrder)
        if ((showRequests & bit) != 0) {
            // Cleared before the call, so a show that finds its object in an unsuitable state is
            // dropped and not retried.
            showRequests &= ~bit;
            Show(bit);
        }
}

void ChaseHud::ProcessHides() {
    if (setUp == 0) return;
    static constexpr uint32_t kOrder[] = {kChaseHudTimer, kChaseHudGaugePanel, kChaseHudTrack, kChaseHudBadgesBit,
                                          kChaseHudTimerAlt, kChaseHudSign, kChaseHudWeaponHint, kChaseHudPanel};
    for (uint32_t bit : kOrder)
        if ((hideRequests & bit) != 0) {
            hideRequests &= ~bit;
            settled |= bit;
            Hide(bit);
        }
}

void ChaseHud::Show(uint32_t bit) {
    using namespace chase_hud_impl;
    CSEObj** o = objects;
    switch (bit) {
    case kChaseHudTimer:
        if (o[0] == nullptr) break;
        o[0]->SetHidden(0);
        MoveTo(o[0], o[9], 0);
        Play(o[0], 0);
        break;
    case kChaseHudGaugePanel:
        // From the hide animation the panel opens with 0, from 8 it returns to 1; in other states
        // a repeated request does not restart it.
        if (On(o[8], {4})) {
            o[8]->SetHidden(0);
            Play(o[8], 0);
        } else if (On(o[8], {8})) {
            Play(o[8], 1);
        }
        break;
    case kChaseHudTrack:
        // The track restarts on animation 0, so the next SetBadgePosition must be free to switch
        // the bar again.
        barFlag = false;
        if (o[1] == nullptr) break;
        o[1]->SetHidden(0);
        Play(o[1], 0);
        break;
    case kChaseHudBadgesBit: {
        if (!On(o[1], {0, 1})) break;
        // Hiding the badges as a group leaves their shown flags set, so the same ones come back
        // here.
        for (int32_t n = 0; n < kChaseHudBadges; ++n)
            if (badges[n].shown != 0) ShowMarker(n);
        CSEObj* p = o[playerObject];
        if (p == nullptr) break;
        MoveTo(p, o[1], 11);
        p->SetHidden(0);
        p->SetNodeHidden(playerNodes[1], 0);
        p->SetNodeHidden(playerNodes[0], 1);
        p->SetNodeTime(playerNodes[1], 0.0f);
        Play(p, 0);
        break;
    }
    case kChaseHudDamage:
        if (o[7] == nullptr) break;
        o[7]->SetHidden(0);
        MoveTo(o[7], o[1], 11);
        o[7]->Restart(0);
        break;
    case kChaseHudTimerAlt:
        if (o[0] == nullptr) break;
        o[0]->SetHidden(0);
        // Both timer requests use object 0; this one differs in its anchor node and in playing 3
        // instead of 0.
        MoveTo(o[0], o[9], 256);
        Play(o[0], 3);
        break;
    case kChaseHudSign:
        if (o[10] == nullptr) break;
        o[10]->SetHidden(0);
        Play(o[10], 6);
        break;
    case kChaseHudWeaponHint:
    case kChaseHudPanel: {
        CSEObj* t = o[bit == kChaseHudWeaponHint ? 11 : 13];
        if (On(t, {4})) {
            t->SetHidden(0);
            Play(t, 0);
        }
        break;
    }
    default:
        break;
    }
}

void ChaseHud::Hide(uint32_t bit) {
    using namespace chase_hud_impl;
    CSEObj** o = objects;
    switch (bit) {
    case kChaseHudTimer:
    case kChaseHudTimerAlt:
        Play(o[0], kHideAnim);
        break;
    case kChaseHudGaugePanel:
        // Tests for the visible animations, so a panel already on the hide animation does not
        // start it again.
        if (On(o[8], {0, 1, 7, 8})) Play(o[8], kHideAnim);
        break;
    case kChaseHudTrack:
        if (On(o[1], {0, 1, 2})) Play(o[1], kHideAnim);
        break;
    case kChaseHudBadgesBit: {
        for (int32_t n = 0; n < kChaseHudBadges; ++n) {
            if (badges[n].shown == 0) continue;
            for (CSEObj* b : {badges[n].main, badges[n].sub}) {
                if (b == nullptr) continue;
                Play(b, kHideAnim);
                // SetMarkerLevel uses the speed to show the value; without the reset the hide
                // animation would run at the last posted value.
                b->m_speed = 1.0f;
            }
            PutValueNodeAtEnd(badges[n].main, templateNodes[0]);
        }
        if (CSEObj* p = o[playerObject]) {
            Play(p, kHideAnim);
            p->m_speed = 1.0f;
            PutValueNodeAtEnd(p, playerNodes[0]);
        }
        break;
    }
    case kChaseHudWeaponHint:
        if (On(o[11], {0, 1, 2})) Play(o[11], kHideAnim);
        break;
    case kChaseHudPanel:
        if (On(o[13], {0, 1, 2})) Play(o[13], kHideAnim);
        break;
    default:
        break;
    }
}

// The end is that of the animation the object is on now, so callers start their animation first.
void ChaseHud::PutValueNodeAtEnd(CSEObj* o, uint32_t node) {
    if (o == nullptr || o->m_record == nullptr) return;
    o->SetNodeTime(node, float(o->m_record->GetAnimEnd(o->m_animIndex)));
}

// Hands out the lowest free badge with its values reset, or -1 when all are taken; the
// index-taking badge methods ignore -1.
int32_t ChaseHud::AllocMarker() {
    for (int32_t n = 0; n < kChaseHudBadges; ++n)
        if (badges[n].inUse == 0) {
            badges[n].inUse = 1;
            badges[n].value = 0.0f;
            badges[n].side = 0;
            badges[n].mode = 0;
            return n;
        }
    return -1;
}

// Only bookkeeping: no animation is started, so a badge on screen needs HideMarker as well.
bool ChaseHud::FreeMarker(int32_t n) {
    if (!Valid(n)) return false;
    badges[n].inUse = 0;
    badges[n].shown = 0;
    return true;
}

void ChaseHud::ShowMarker(int32_t n) {
    using namespace chase_hud_impl;
    if (!Valid(n)) return;
    Badge& b = badges[n];
    // Set even before set-up, when the objects are still null; a later show of the badges then
    // includes this one.
    b.shown = 1;
    if (b.sub != nullptr) {
        // The sub object is placed first because the main one hangs on its node 2.
        MoveTo(b.sub, objects[1], 12);
        b.sub->SetHidden(0);
        b.sub->m_priority = kBehind;
        Play(b.sub, 0);
    }
    if (b.main != nullptr) {
        MoveTo(b.main, b.sub, 2);
        b.main->SetHidden(0);
        b.main->m_priority = kInFront;
        b.main->SetNodeHidden(templateNodes[0], 1);
        b.main->SetNodeHidden(templateNodes[1], 0);
        b.main->SetNodeTime(templateNodes[1], 0.0f);
        Play(b.main, 0);
    }
}

void ChaseHud::HideMarker(int32_t n) {
    using namespace chase_hud_impl;
    if (!Valid(n)) return;
    Badge& b = badges[n];
    b.shown = 0;
    for (CSEObj* o : {b.sub, b.main})
        if (o != nullptr && !On(o, {kHideAnim})) Play(o, kHideAnim);
    if (b.main != nullptr) b.main->SetNodeTime(templateNodes[0], 0.0f);
}

void ChaseHud::SetBadgePosition(float t, int32_t n) {
    using namespace chase_hud_impl;
    if (!Valid(n) || setUp == 0) return;
    float xy[2];
    if (!NodePosition(objects[1], 13, xy)) return;
    const float along = kChaseHudTrackLength * t;
    Badge& b = badges[n];
    if (b.sub != nullptr) b.sub->SetPosition(xy[0], xy[1] + along);
    // Must follow the move of the sub object, or the main one would lag behind it.
    MoveTo(b.main, b.sub, 2);
    // While the protagonist runs his own chase (not an escape), the track's bar turns at two thirds.
    if (ChaseHodanEscapeFlag() == 0 && On(objects[1], {0, 1, 2})) {
        // The flag lets the bar turn only on a crossing: t 0.7 gives 207.2, above 197.33, and
        // plays 2 once; back at t 0.6, 177.6, it plays 1. Any badge's position can trigger it.
        if (!barFlag && along > kChaseHudBarSwitch) {
            Play(objects[1], 2);
            barFlag = true;
        } else if (barFlag && along < kChaseHudBarSwitch) {
            Play(objects[1], 1);
            barFlag = false;
        }
    }
}

// The value is stored in any state, but reaches the layout only while the badge is playing
// animation 1. A value posted earlier is not applied later, so it must be posted again. For the
// player, n is ignored.
void ChaseHud::SetMarkerLevel(int32_t n, float value, bool player, int32_t side) {
    using namespace chase_hud_impl;
    ++valuePosts;
    if (player) {
        playerValue = value;
        playerSide = side;
    } else if (Valid(n)) {
        badges[n].value = value;
        badges[n].side = side;
    } else {
        return;
    }
    if (setUp == 0) return;
    CSEObj* o = player ? objects[playerObject] : badges[n].main;
    const uint32_t* nodes = player ? playerNodes : templateNodes;
    if (!On(o, {1}) || !o->IsPlaying()) return;
    o->m_speed = value;
    // Another side still changes the speed but leaves the nodes alone; 1 - side below is a valid
    // index only for 0 and 1.
    if (side != 0 && side != 1) return;
    const uint32_t shownNode = nodes[side], hiddenNode = nodes[1 - side];
    o->SetNodeHidden(shownNode, 0);
    o->SetNodeHidden(hiddenNode, 1);
    PutValueNodeAtEnd(o, shownNode);
}

void ChaseHud::ShowDamageFlash() {
    if (setUp == 0) return;
    if (CSEObj* p = objects[playerObject]) {
        p->SetAnim(5, 0);
        // Queues the run animation behind the flash, so that later value posts take effect again.
        p->SetNextAnim(1, 0);
        // The flash would otherwise run at the speed of the last posted value.
        p->m_speed = 1.0f;
        PutValueNodeAtEnd(p, playerNodes[0]);
    }
    if (CSEObj* panel = objects[8]) {
        panel->SetAnim(7, 0);
        panel->SetNextAnim(7, 0);
    }
}

CSEObj* ChaseHud::PlacePlayerBadge() {
    if (setUp == 0) return nullptr;
    CSEObj* p = objects[playerObject];
    chase_hud_impl::MoveTo(p, objects[1], 11);
    return p;
}

void ChaseHud::SetTime(uint32_t frames) {
    CSEObj* timer = setUp != 0 ? objects[0] : nullptr;
    if (timer == nullptr) return;
    // Two digits of minutes hold the timer's limit.
    if (frames > chase_hud_impl::kTimerLimit) frames = chase_hud_impl::kTimerLimit;
    const uint32_t values[3] = {TimerMinutes(frames), TimerSeconds(frames), TimerHundredths(frames, 0xFFFFFFFFu)};
    for (uint32_t i = 0; i < 3; ++i) {
        // A digit is chosen by its node's time. Minutes use nodes 7 and 8, seconds 9 and 10,
        // hundredths 11 and 12: 42 seconds set node 9 to 4 and node 10 to 2. Without the clamp
        // above, 100 minutes would give a tens digit of 10.
        timer->SetNodeTime(7 + 2 * i, float(values[i] / 10));
        timer->SetNodeTime(8 + 2 * i, float(values[i] % 10));
    }
}

void ChaseHud::ShowTime(bool on) {
    CSEObj* timer = setUp != 0 ? objects[0] : nullptr;
    if (timer == nullptr) return;
    for (uint32_t node = 7; node <= 12; ++node) timer->SetNodeHidden(node, on ? 0 : 1);
}

void ChaseHud::DrawCaptions() {
    using namespace chase_hud_impl;
    CSEObj* panel = setUp != 0 ? objects[8] : nullptr;
    if (panel == nullptr || !On(panel, {1, 7, 8})) return;
    panel->m_priority = kBehind;
    const int32_t side = ChaseHodanEscapeFlag();
    if (side < 0) return;
    // Each caption keeps its node; the flag decides only which is printed first, and a negative
    // one prints neither.
    if (side != 0) {
        PrintAt(panel, 13, captions[1]);
        PrintAt(panel, 12, captions[0]);
    } else {
        PrintAt(panel, 12, captions[0]);
        PrintAt(panel, 13, captions[1]);
    }
}

void ChaseHud::DrawPanel() {
    using namespace chase_hud_impl;
    if (setUp == 0 || !IsObjectActive(13)) return;
    CSEObj* panel = objects[13];
    for (uint32_t i = 0; i < 3; ++i) PrintAt(panel, 11 + i, ChaseButtonHintTexts[i]);
    // The last line depends on the mode: text 3 in mode 1, text 4 in the others.
    PrintAt(panel, 14, ChaseButtonHintTexts[chaseMode == 1 ? 3 : 4]);
}

bool ChaseHud::IsObjectActive(int32_t n) const {
    using namespace chase_hud_impl;
    if (setUp == 0 || n < 0 || n >= kChaseHudObjects) return false;
    const CSEObj* o = objects[n];
    if (o == nullptr) return false;
    if (On(o, {0, 1, 2, 3, 5, 6, 7, 8})) return true;
    // An object on its way out still counts until the hide animation stops or ends, so DrawPanel
    // keeps printing while the panel closes.
    return On(o, {kHideAnim}) && o->IsPlaying() && !o->HasReachedEnd();
}

bool ChaseHud::IsGaugePanelShown() const {
    // The opening animation 0 does not count, which matches when DrawCaptions prints.
    return setUp != 0 && chase_hud_impl::On(objects[8], {1, 7, 8});
}

void ChaseHud::GetGaugeAnchor(bool right, float* out) const {
    out[0] = out[1] = 0.0f;
    if (setUp != 0) chase_hud_impl::NodePosition(objects[8], right ? 8 : 7, out);
}

void ChaseHud::ToggleHeatSign() {
    CSEObj* sign = setUp != 0 ? objects[9] : nullptr;
    // Any animation other than 8, the hide animation included, switches to 8.
    if (sign != nullptr) chase_hud_impl::Play(sign, chase_hud_impl::On(sign, {8}) ? 1 : 8);
}

void ChaseHud::Destroy() {
    // Starts at 1 because badge 0 belongs to the layout. The copies, made on the layout's slot, go
    // before the layout itself.
    for (int32_t n = 1; n < kChaseHudBadges; ++n) {
        delete badges[n].main;
        delete badges[n].sub;
        badges[n].main = badges[n].sub = nullptr;
    }
    badges[0].main = badges[0].sub = nullptr;
    for (CSEObj*& o : objects) o = nullptr;
    delete layout;
    layout = nullptr;
    // Lets Setup run again after a new Create. Request words and badge allocation are not reset,
    // so pending requests carry over.
    setUp = 0;
}
