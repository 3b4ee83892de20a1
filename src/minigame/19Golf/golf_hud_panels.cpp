// The play HUD's panels on the play layout: hole data, club and range, lie and spin, ground, shot distance,
// the pin indicator, the course map, the swing gauge, the hole result and give-up labels, the club-change
// flash and the hole-intro panel. Digits and icons are nodes frozen at a frame or hidden; every panel sets
// each node it uses on every frame, so nothing of the HUD is kept between frames.
#include <cmath>
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/scene/culling.h"
#include "src/string_tbl/str_tbl_text.h"

namespace mng_golf {
namespace {

constexpr uint16_t kHudOrder = 0xE000;
constexpr uint16_t kHudFrontOrder = 0xF000;
constexpr uint32_t kHudRunPaused = 0x40;
// World lengths are multiplied by this before they are shown or compared with a club's range. The
// draw states scale the distances they pass in by the same factor, so the two constants have to
// stay equal.
constexpr float kHudScale = 0.9144f;
constexpr int32_t kHudObjectCount = 46;
constexpr int32_t kHudIntroTextRow = 1;
constexpr float kHudIntroTextOrder = 45056.0f;
constexpr uint32_t kHudIntroPromptFrames = 60;
constexpr int32_t kHudInstanceHeap = 2;

// These split a value of 0 or more into digit frames: 237.5 gives 2, 3, 7.5 and 5. The ones keep
// the fraction, and the hundreds are not wrapped at ten, so 1000 would give 10.
float HudHundreds(float x) { return std::trunc(x / 100.0f); }
float HudTens(float x) { return float(int32_t(std::trunc(x / 10.0f)) % 10); }
float HudOnes(float x) { return x - (HudHundreds(x) * 100.0f + HudTens(x) * 10.0f); }
float HudTenths(float x) { return (x - std::trunc(x)) * 10.0f; }

float HudHoleLength(int32_t hole) {
    // A hole number outside 0 to 9 reads entry 0, so the tables are never indexed out of range.
    const int32_t h = hole >= 0 && hole < 10 ? hole : 0;
    const GolfPoint t = kHoleTee[h], c = kHoleCup[h];
    return Length3(GolfVec{t.x - c.x, t.y - c.y, t.z - c.z, 0}) * kHudScale;
}

void HudNodeFrame(CSEObj* o, uint32_t node, float frame) {
    if (o != nullptr) o->SetNodeTime(node, frame);
}

void HudNodeHidden(CSEObj* o, uint32_t node, bool hidden) {
    if (o != nullptr) o->SetNodeHidden(node, hidden ? 1 : 0);
}

// A node's screen position after the object's evaluation, or the fallback when the object lacks the node.
void HudNodePosition(CSEObj* o, uint32_t node, float fx, float fy, float* xy) {
    // The fallback is written first, so xy holds usable coordinates on the early return too, as
    // when no map object exists for the hole.
    xy[0] = fx;
    xy[1] = fy;
    if (o == nullptr || o->FindNode(node) == nullptr) return;
    o->AttachNodePosition(node, xy, 1);
    o->Evaluate();
}

}  // namespace

// Clears the held flag and the hidden state, which undoes HideHud for one object. Returns null
// when there is no layout or no such object, so callers test the result before setting nodes.
CSEObj* CGolfPlay::ShowHudObject(int32_t n) {
    CSEObj* o = m_layout != nullptr ? m_layout->GetObj(n) : nullptr;
    if (o == nullptr) return nullptr;
    o->m_flags &= ~kCseHeld;
    o->SetHidden(0);
    return o;
}

// Carry at the current club level times the power mode, without the lie. DrawClubPanel applies the
// lie itself, so passing it a range that already includes the lie would count it twice.
float CGolfPlay::ClubRange(int32_t club) const { return GolfClubCarry(club, m_clubLevel) * m_powerMode; }

void CGolfPlay::DrawHoleInfoPanel() {
    CSEObj* o = ShowHudObject(1);
    if (o == nullptr) return;
    o->m_priority = kHudOrder;
    const int32_t hole = CurrentHole();
    const float l = HudHoleLength(hole);
    HudNodeFrame(o, 8, float(hole));
    HudNodeFrame(o, 9, float(kHolePar[hole >= 0 && hole < 10 ? hole : 0]));
    HudNodeFrame(o, 12, HudHundreds(l));
    HudNodeFrame(o, 11, HudTens(l));
    HudNodeFrame(o, 10, HudOnes(l));
}

void CGolfPlay::DrawClubPanel(int32_t club, float range, float powerMode, float factor) {
    // A factor of 0 means the current lie factor. A range of 200 on a lie of 0.8 is shown as 160,
    // so the panel gives what the club can reach from here and not its nominal carry.
    const float e = range * (factor != 0.0f ? factor : m_lieFactor);
    if (CSEObj* o = ShowHudObject(3)) {
        o->m_priority = kHudOrder;
        // Only the hundreds digit disappears for small values. The tens digit stays, so 8 reads as
        // 08.
        HudNodeHidden(o, 9, e < 100.0f);
        HudNodeFrame(o, 9, HudHundreds(e));
        HudNodeFrame(o, 8, HudTens(e));
        HudNodeFrame(o, 7, HudOnes(e));
        HudNodeFrame(o, 11, float(club));
        // One of three nodes is left visible by club number: 13 up to club 3, 14 for clubs 4 to
        // 12, 15 above that.
        const uint32_t family = club <= 3 ? 13 : (club <= 12 ? 14 : 15);
        for (uint32_t node : {13u, 14u, 15u}) HudNodeHidden(o, node, node != family);
    }
    // Object 40 is shown only for a power mode below 0.7. Nothing here puts it away again, so this
    // relies on the state having hidden the HUD before drawing its panels.
    if (powerMode < 0.7f)
        if (CSEObj* half = ShowHudObject(40)) half->m_flags &= ~kHudRunPaused;
}

// Called once per frame while the flash runs. It returns true on the one call that finds the
// animation finished, after rewinding and hiding the object; a missing object gives false.
bool CGolfPlay::ShowClubChangeFlash() {
    CSEObj* o = ShowHudObject(4);
    if (o == nullptr || o->IsPlaying()) return false;
    ResetHudObject4();
    return true;
}

void CGolfPlay::ResetHudObject4() {
    // Fetched from the layout directly, because ShowHudObject would make it visible. After the
    // rewind it is left held and hidden with its pause flag clear, so the next ShowHudObject lets
    // it play from the start.
    CSEObj* o = m_layout != nullptr ? m_layout->GetObj(4) : nullptr;
    if (o == nullptr) return;
    o->Restart(0);
    o->m_flags &= ~kHudRunPaused;
    o->m_flags |= kCseHeld;
    o->SetHidden(1);
}

void CGolfPlay::DrawLieSpinPanel(int32_t kind, GolfVec offset, float, int32_t spin) {
    CSEObj* o = ShowHudObject(5);
    if (o == nullptr) return;
    o->m_priority = kHudOrder;
    // The area the impact offset can reach at this spin level.
    for (uint32_t node = 14; node <= 30; ++node) HudNodeHidden(o, node, true);
    // Each spin level uncovers four nodes fewer from the low end: level 0 shows 14 to 30, level 1
    // shows 18 to 30, level 4 only 30. Above 4 all of them stay hidden.
    if (m_spinLevel <= 4)
        for (uint32_t node = 14 + 4 * m_spinLevel; node <= 30; ++node) HudNodeHidden(o, node, false);
    HudNodeFrame(o, 32, 1.0f);
    // Both axes are reversed and scaled by ten, so an offset of 0.5 moves the marker by -5.
    o->SetNodeOffset(32, -10.0f * offset.x, -10.0f * offset.y);
    for (uint32_t node = 33; node <= 36; ++node) HudNodeFrame(o, node, 0.0f);
    // Spin kinds 1 to 4 light nodes 35, 36, 33 and 34. All four are set to frame 0 just before, so
    // a kind of 0, which the flight and result states pass, leaves every mark dark.
    const uint32_t lit[5] = {0, 35, 36, 33, 34};
    if (spin >= 1 && spin <= 4) HudNodeFrame(o, lit[spin], 1.0f);
    for (uint32_t node = 2; node <= 7; ++node) HudNodeHidden(o, node, true);
    for (uint32_t node = 38; node <= 44; ++node) HudNodeHidden(o, node, true);
    // Each known ground kind shows one node from 2 to 7 and one from 38 to 44. Kinds 36 and 45
    // share node 7 and differ only in the second. An unknown kind returns with both groups hidden.
    uint32_t pair[2] = {0, 0};
    switch (kind) {
    case 6:
    case 8: pair[0] = 6, pair[1] = 42; break;
    case 36: pair[0] = 7, pair[1] = 43; break;
    case 37: pair[0] = 2, pair[1] = 38; break;
    case 38: pair[0] = 4, pair[1] = 40; break;
    case 39: pair[0] = 5, pair[1] = 41; break;
    case 45: pair[0] = 7, pair[1] = 44; break;
    default: return;
    }
    for (uint32_t node : pair) HudNodeHidden(o, node, false);
}

void CGolfPlay::DrawGroundPanel(int32_t kind) {
    CSEObj* o = ShowHudObject(6);
    if (o == nullptr) return;
    o->m_priority = kHudOrder;
    for (uint32_t node = 5; node <= 11; ++node) HudNodeHidden(o, node, true);
    uint32_t node = 0;
    // The same ground kinds as in the lie panel, with one node each. Every candidate is hidden
    // beforehand, so an unknown kind leaves the panel without a ground picture.
    switch (kind) {
    case 6:
    case 8: node = 10; break;
    case 36: node = 9; break;
    case 37: node = 5; break;
    case 38: node = 7; break;
    case 39: node = 8; break;
    case 45: node = 11; break;
    default: return;
    }
    HudNodeHidden(o, node, false);
}

void CGolfPlay::DrawShotDistancePanel(float x, int32_t club) {
    CSEObj* o = ShowHudObject(7);
    if (o == nullptr) return;
    o->m_priority = kHudOrder;
    // Nodes 2 and 3 are alternatives: the putter shows 3, every other club 2.
    const bool putter = club == kGolfPutter;
    HudNodeHidden(o, 2, putter);
    HudNodeHidden(o, 3, !putter);
    // Leading digits are hidden and not shown as zeros: 7.4 leaves only the ones and the tenths,
    // 45.0 adds the tens.
    HudNodeHidden(o, 10, x < 100.0f);
    HudNodeHidden(o, 9, x < 10.0f);
    if (x >= 100.0f) HudNodeFrame(o, 10, HudHundreds(x));
    if (x >= 10.0f) HudNodeFrame(o, 9, HudTens(x));
    HudNodeFrame(o, 8, HudOnes(x));
    HudNodeFrame(o, 7, HudTenths(x));
}

void CGolfPlay::DrawPinIndicator(float x, GolfVec cup) {
    const float c[3] = {cup.x, cup.y, cup.z};
    // The cup is tested as a sphere of radius 0 before anything is shown. Outside the view the
    // function returns without touching object 8, which then stays hidden from the state's
    // HideHud. Without a culling object the test is skipped, and without a render context the view
    // is taken as identity.
    if (g_pCullingFOV != nullptr) {
        static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        const vqd::render_context* rc = vqd::gs_current_render_context();
        const float (*view)[4] = rc != nullptr ? rc->transform.view.m : kIdentity;
        if (g_pCullingFOV->IsSphereVisible(nullptr, c, 0.0f, view) == 0) return;
    }
    CSEObj* o = ShowHudObject(8);
    if (o == nullptr) return;
    o->m_flags &= ~kHudRunPaused;
    o->m_priority = kHudFrontOrder;
    const float p[4] = {cup.x, cup.y, cup.z, 1.0f};
    float screen[4] = {};
    // The projected x is used as a fraction of the 1280 wide screen, so 0.5 lands at 640. The
    // projected height is ignored.
    vqd::gs_project_to_screen(p, screen);
    // Along the top of the screen above the cup.
    o->SetTransform(screen[0] * 1280.0f, 150.0f, 1.0f, 1.0f);
    o->ApplyTransform();
    HudNodeFrame(o, 6, HudOnes(x));
    HudNodeHidden(o, 7, x < 10.0f);
    HudNodeHidden(o, 8, x < 100.0f);
    if (x >= 10.0f) HudNodeFrame(o, 7, HudTens(x));
    if (x >= 100.0f) HudNodeFrame(o, 8, HudHundreds(x));
    HudNodeFrame(o, 10, HudTenths(x));
}

GolfVec CGolfPlay::MapToCourseMap(GolfVec p, int32_t angle) {
    const int32_t hole = CurrentHole();
    // Holes 1 to 9 have their maps in objects 10 to 18. For any other hole the map is null and the
    // three fallback positions are used.
    CSEObj* map = m_layout != nullptr && hole >= 1 && hole <= 9 ? m_layout->GetObj(9 + hole) : nullptr;
    float a[2], b[2], o[2];
    HudNodePosition(map, 512, 1031.0f, 240.0f, a);
    HudNodePosition(map, 256, 1112.0f, 478.0f, b);
    HudNodePosition(map, 2, 0.0f, 0.0f, o);
    // A full turn is 65536, so 16384 is a quarter turn. Both reference points are turned about
    // node 2, which changes where the tee and the scale come out but not the world point itself.
    if (angle != 0) {
        const float t = float(angle) * (2.0f * 3.14159265f / 65536.0f);
        const float cs = std::cos(t), sn = std::sin(t);
        for (float* q : {a, b}) {
            const float dx = q[0] - o[0], dy = q[1] - o[1];
            q[0] = o[0] + dx * cs - dy * sn;
            q[1] = o[1] + dx * sn + dy * cs;
        }
    }
    const int32_t h = hole >= 0 && hole < 10 ? hole : 0;
    const GolfPoint cup = kHoleCup[h], tee = kHoleTee[h];
    // A hole without length (no hole of the course) has no scale.
    const float s = cup.z != tee.z ? (a[1] - b[1]) / (cup.z - tee.z) : 0.0f;
    // Node 256 stands for the tee and node 512 for the cup; the scale comes from their vertical
    // distance alone and serves both axes. With map heights 240 and 478 and a cup 476 away in z, s
    // is -0.5, so a point 100 past the tee lands at height 428. The result is in x and z, with y
    // unused.
    return {b[0] + (p.x - tee.x) * s, 0.0f, b[1] + (p.z - tee.z) * s, 0.0f};
}

void CGolfPlay::DrawCourseMap() {
    const int32_t hole = CurrentHole();
    if (hole >= 1 && hole <= 9)
        if (CSEObj* map = ShowHudObject(9 + hole)) {
            map->SetNodeValue(2, 0);
            map->SetNodeValue(256, 0);
        }
    // While m_hudHoldFrames runs, the dots are not shown but their offsets are still updated, so
    // they are in the right place on the frame they appear.
    CSEObj* dots = m_hudHoldFrames == 0 ? ShowHudObject(19) : (m_layout != nullptr ? m_layout->GetObj(19) : nullptr);
    if (dots == nullptr) return;
    HudNodeHidden(dots, 0, false);
    HudNodeHidden(dots, 256, false);
    const GolfVec target = MapToCourseMap(m_targetPos, 0);
    dots->SetNodeOffset(256, target.x, target.z);
    if (m_currentGolfer != nullptr) {
        const GolfVec ball = MapToCourseMap(m_currentGolfer->m_ball->m_pos, 0);
        dots->SetNodeOffset(0, ball.x, ball.z);
    }
}

void CGolfPlay::DrawSwingGauge(float g, float p, float i, int32_t maxPower, int32_t impactTaken) {
    CSEObj* frame = ShowHudObject(20);
    CSEObj* needles = m_hudHoldFrames == 0 ? ShowHudObject(21) : (m_layout != nullptr ? m_layout->GetObj(21) : nullptr);
    if (frame != nullptr) {
        frame->SetAlpha(0.8f);
        frame->m_priority = kHudOrder;
        frame->SetNodeHidden(4, 1);
    }
    if (needles != nullptr) needles->m_priority = kHudOrder;
    // Object 41 is moved together with the gauge even when the cup mark is not drawn this frame,
    // so the mark lines up with the scale when it is.
    for (int32_t n : {20, 21, 41})
        if (CSEObj* o = m_layout != nullptr ? m_layout->GetObj(n) : nullptr) o->SetPosition(30.0f, 0.0f);
    // The restart must happen on a single frame, or the animation would be held at its start.
    // DrawPlay clears m_maxPowerFlag right after this call.
    if (maxPower == 1 && frame != nullptr) {
        frame->Restart(0);
        frame->m_flags &= ~kHudRunPaused;
        frame->SetAnim(3, kCseAnimRawIndex);
    }
    if (needles != nullptr) {
        for (uint32_t node : {1u, 2u}) needles->SetNodeTime(node, 50.0f);
        for (uint32_t node : {5u, 6u}) needles->SetNodeTime(node, 0.0f);
        // The running gauge is capped at 1, which is frame 50. Once a shot power is set it
        // replaces the gauge: 0.6 running puts the needle at frame 30, and a taken power of 0.8
        // fixes it at 40.
        const float a = g < 1.0f ? g : 1.0f;
        const float power = p != 0.0f ? p * 50.0f : a * 50.0f;
        for (uint32_t node : {3u, 4u}) needles->SetNodeTime(node, power);
        // Values below 0 wrap into frames 50-100.
        const bool taken = m_updateHandler == &CGolfPlay::UpdateBallFlight || impactTaken != 0;
        // The impact needle follows the running gauge until the impact is taken or the ball flies,
        // then rests on the taken value. An impact of -0.1 gives -5 + 100, frame 95.
        const float v = taken ? i : a;
        const float impact = v * 50.0f + (v < 0.0f ? 100.0f : 0.0f);
        for (uint32_t node : {7u, 8u}) needles->SetNodeTime(node, impact);
    }
    if (IsOtherGolferTurn() || m_currentGolfer == nullptr) return;
    const float r = GolfClubCarry(m_currentGolfer->m_club, m_clubLevel) * m_powerMode * m_lieFactor;
    const float d = Length3(m_addressPos - m_currentGolfer->m_ball->m_holePos) * kHudScale;
    // The cup mark appears only when the club can reach the cup from the address position. The
    // check on r also keeps the division below from zero. A cup at 120 with a range of 160 is
    // marked at frame 37.5.
    if (!(r >= d) || r <= 0.0f) return;
    if (CSEObj* cup = ShowHudObject(41)) {
        cup->SetAlpha(0.8f);
        cup->m_priority = kHudOrder;
        for (uint32_t node : {1u, 4u}) cup->SetNodeTime(node, d / r * 50.0f);
    }
}

void CGolfPlay::DrawHoleResultPanel(int32_t r, int32_t strokes) {
    ShowHudObject(22);
    int32_t n = 0;
    // A hole in one is tested first, so it gets its own label whatever the par. Otherwise -1 to -3
    // select 26 to 28, par 29, +1 to +3 select 30 to 32, and +4 or more 33. A score below -3 shows
    // only object 22.
    if (strokes == 1)
        n = 25;
    else if (r >= -3 && r <= 3)
        n = r == 0 ? 29 : (r < 0 ? 25 - r : 29 + r);
    else if (r >= 4)
        n = 33;
    CSEObj* o = n != 0 ? ShowHudObject(n) : nullptr;
    if (o == nullptr) return;
    o->m_flags &= ~kHudRunPaused;
    // Object 33 serves every score from +4 up, so it alone needs the number set in its nodes.
    if (n != 33) return;
    for (uint32_t node : {3u, 7u}) o->SetNodeTime(node, float(r));
    for (uint32_t node : {4u, 8u}) o->SetNodeHidden(node, 1);
}

void CGolfPlay::DrawGiveUpPanel() {
    ShowHudObject(22);
    if (CSEObj* o = ShowHudObject(24)) o->m_flags &= ~kHudRunPaused;
}

void CGolfPlay::DrawHolePanel() {
    ++m_holePanelDraws;
    m_overlayTag = &CGolfPlay::DrawHolePanel;
    HideHud();
    CSEObj* panel = ShowHudObject(44);
    const int32_t hole = CurrentHole();
    const int32_t h = hole >= 0 && hole < 10 ? hole : 0;
    // Each row pairs a text node and a string number with the value put into the text. The length
    // is cut to a whole number, so 385.9 reads 385.
    const struct {
        uint32_t node;
        int32_t text;
        int32_t value;
    } lines[3] = {{11, 92, hole}, {12, 93, int32_t(HudHoleLength(hole))}, {13, 94, kHolePar[h]}};
    if (panel != nullptr && g_pFont != nullptr) {
        for (const auto& line : lines) {
            panel->SetupFontFromNode(line.node, 0);
            g_pFont->m_z = kHudIntroTextOrder;
            char value[16];
            std::snprintf(value, sizeof value, "%d", line.value);
            // The parameter list is filled and cleared between the push and the pop, so it has no
            // entries left when it is destroyed after the pop.
            vqd::heap_push_category(kHudInstanceHeap, 0);
            MsgParamList params;
            params.Reserve(1);
            params.Set("value", value);
            char text[256];
            FormatMsgParams(text, sizeof text, GetStrTbl14Text(kHudIntroTextRow, line.text), params);
            g_pFont->Printf("%s", text);
            params.Clear();
            vqd::heap_pop_category();
        }
    }
    // The button prompt first appears on frame 61 of the state and stays away while an overlay
    // window is open.
    if (m_stateFrames <= kHudIntroPromptFrames) return;
    if (g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow()) return;
    CSEObj* prompt = ShowHudObject(45);
    if (prompt == nullptr || g_pFont == nullptr) return;
    prompt->SetupFontFromNode(5, 0);
    g_pFont->Printf("%s", "<Action:Button_Cross,Golf>");
}

}  // namespace mng_golf
