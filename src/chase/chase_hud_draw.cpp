// The chase action's draw: the timer digits and their blinking, the intro and end elements of the chase
// HUD, the two chase gauges with the vitality of the player and of the target, the route ribbon, the
// project's own drawing and the chequered finish lines of the race scene.
#include <cmath>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_fighter_manager.h"
#include "src/chase/chase_gauge.h"
#include "src/chase/chase_project_manager.h"
#include "src/chase/chase_screens.h"
#include "src/hact/hact_manager.h"
#include "src/hud/hud_timer.h"
#include "src/msg/ccc.h"
#include "src/onigokko/chase_event.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

namespace {
namespace chase_hud_draw_impl {

constexpr uint32_t kChaseDrawPasses = 0x441400;  // passes 10, 12, 18 and 22
constexpr int32_t kHudPass = 22;
constexpr int32_t kGroundPass = 18;
constexpr int32_t kSceneRace = 28;
constexpr uint32_t kIntroBits = kChaseHudGaugePanel | kChaseHudTrack | kChaseHudBadgesBit;
// Floor for the value handed to a gauge, so a fighter with no stamina left still shows 300 points,
// which is 1.5 units at the scale below.
constexpr float kLowestShownVitality = 300.0f;
// Works out to 0.005 units per point, so the width follows the fighter's maximum: 60000 points
// give a gauge 300 wide, 30000 give one 150 wide.
constexpr float kGaugeLengthPerVitality = 300.0f / 60000.0f;
constexpr uint16_t kGaugePriority = 0x7000;
constexpr float kFinishSquare = 0.2f;
// The three rows of 0.2 start at -0.3 and end at +0.3, which centres the strip on the line.
constexpr float kFinishFirstRow = 0.3f;
constexpr uint32_t kFinishDark = 0xC0000000u;
constexpr uint32_t kFinishLight = 0xC0FFFFFFu;

struct FinishLine {
    float start[3];
    float direction[3];
    float length;
};
// The two lines start 1.29 apart on the same x and run away from each other, leaving a gap between
// them. The y of 0.01 lifts the squares just above height zero.
constexpr FinishLine kFinishLines[2] = {
    {{45.7f, 0.01f, -30.31f}, {0.0f, 0.0f, -1.0f}, 6.61f},
    {{45.7f, 0.01f, -29.02f}, {0.0f, 0.0f, 1.0f}, 5.75f},
};

struct GroundVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

CActionFighterManager* Fighters() { return GetFighterManager(); }

// Folds the failure cases into null: no manager, a slot out of range or a fighter that is not
// live. Callers may therefore pass -1 for "no slot" without a check of their own.
Fighter* LiveFighter(int32_t slot) {
    CActionFighterManager* m = Fighters();
    return m != nullptr && slot >= 0 && slot < kFighterSlots && m->IsLive(slot) ? m->GetFighter(slot) : nullptr;
}

// Searches the live slots, so a fighter that exists but is no longer live gives -1, just as null
// does.
int32_t SlotOf(const Fighter* f) {
    CActionFighterManager* m = Fighters();
    if (m == nullptr || f == nullptr) return -1;
    for (int32_t s = 0; s < kFighterSlots; ++s)
        if (LiveFighter(s) == f) return s;
    return -1;
}

}  // namespace chase_hud_draw_impl
}  // namespace

void CActionChase::CreateHud() {
    hud.chaseMode = chaseKind;
    hud.SetCaption(0, hudTexts[0]);
    hud.SetCaption(1, hudTexts[1]);
    hud.Create();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // The player's gauge takes the first bar picture, the target's the second.
    if (gauges[0] == nullptr) gauges[0] = new (std::nothrow) CChaseGauge(1);
    // A failed allocation leaves null here, which DrawGauges skips. A gauge that already exists is
    // kept, so a second call does not leak one.
    if (gauges[1] == nullptr) gauges[1] = new (std::nothrow) CChaseGauge(0);
    vqd::heap_pop_category();
}

void CActionChase::DestroyHud() {
    hud.Destroy();
    // Iterates by reference so that the stored pointers become null. CreateHud relies on that to
    // build new gauges, and DrawGauges to skip them.
    for (CChaseGauge*& g : gauges) {
        delete g;
        g = nullptr;
    }
}

void CActionChase::CreateDrawNode() { new CDrawBase(this, nullptr, chase_hud_draw_impl::kChaseDrawPasses, 1); }

// Runs once for each pass the node is registered for and picks the work by the current pass. The
// guide and the project are called in every pass, while the HUD and the finish lines each belong
// to one.
void CActionChase::Draw() {
    using namespace chase_hud_draw_impl;
    const int32_t pass = SceneCameras.currentPass;
    if (pass == kHudPass && hud.IsReady()) DrawHud();
    guide.Draw();
    if (projectManager != nullptr) projectManager->DrawAll();
    if (pass == kGroundPass && ChaseSceneKind() == kSceneRace) DrawFinishLines();
}

void CActionChase::DrawHud() {
    using namespace chase_hud_draw_impl;
    // The timer digits; while the flash counter runs they keep their value and blink every four frames.
    if (timer != nullptr) {
        if (timerFlash == 0) {
            // A count below zero is shown as 0, because the conversion to unsigned would turn -1
            // into 4294967295.
            hud.SetTime(uint32_t(timer->m_count < 0 ? 0 : timer->m_count));
            hud.ShowTime(true);
        } else {
            // Bit 2 of the counter gives the blink: values 4 to 7 show the digits, 8 to 11 hide
            // them, 12 to 15 show them again.
            hud.ShowTime((timerFlash & 4) != 0);
        }
        // The timer stays in a ranked run with the timed option or in the race scene. Elsewhere it
        // is asked to hide once, since clearing timerShown closes the branch below.
        const bool keepTimer = (IsRankedRun() && (flags & kChaseOptionTimed) != 0) || ChaseSceneKind() == kSceneRace;
        if (!keepTimer && timerShown) {
            hud.RequestHide(kChaseHudTimer, true);
            hudShownElements &= ~kChaseHudTimer;
            timerShown = false;
        }
    }
    // The intro and end elements.
    const bool ranked = IsRankedRun();
    if ((stateByte & kChaseStateDecided) != 0) {
        hud.HideAll(true);
        hudShownElements &= ~kChaseHudWeaponHint;
    } else {
        hud.Update();
        if (ranked) {
            if (!introShown) hud.ShowAll();
            // introShown works as a latch: ShowAll is requested on the first ranked frame alone,
            // and the hide below is requested once after it. While one of the objects tested there
            // is absent the latch stays set, so the hide is tried again next frame.
            introShown = true;
        } else if (introShown && GetHActManager() != nullptr && GetActionById(kActionChaseHodanId) != nullptr &&
                   GetCCCC() != nullptr) {
            hud.RequestHide(kIntroBits, true);
            introShown = false;
        }
    }
    if (ranked) hud.Update();
    hud.DrawCaptions();
    hud.DrawPanel();
    DrawGauges();
}

void CActionChase::DrawGauges() {
    using namespace chase_hud_draw_impl;
    // Every live fighter's spring steps here, ahead of the early returns and not just for the two
    // shown. The values keep following while no gauge is drawn, and a newly chosen target already
    // has a current one.
    for (int32_t s = 0; s < kFighterSlots; ++s)
        if (Fighter* f = LiveFighter(s)) {
            vitalitySprings[s].target = float(f->GetChaseStamina());
            vitalitySprings[s].Step(0.0f);
        }
    if (!hud.IsReady()) return;
    const int32_t escape = ChaseHodanEscapeFlag();
    if (escape < 0) return;
    Fighter* runners[2] = {GetPlayerFighter(), LiveFighter(targetSlot == kChaseNoSlot ? -1 : int32_t(targetSlot))};
    for (int32_t k = 0; k < 2; ++k) {
        CChaseGauge* g = gauges[k];
        if (g == nullptr) continue;
        Fighter* f = runners[k];
        const int32_t slot = SlotOf(f);
        const float maximum = f != nullptr ? float(f->GetMaxChaseStamina()) : 0.0f;
        if (slot < 0 || maximum <= 0.0f) {
            // Nobody to show, or a fighter without a gauge: the gauge draws nothing.
            g->SetValue(0.0f, 0.0f);
        } else {
            // The floor comes first and the cap second, so a maximum below the floor wins: with a
            // maximum of 200, a spring at 50 is raised to 300 and then cut to 200.
            float value = std::fmax(vitalitySprings[slot].current, kLowestShownVitality);
            value = std::fmin(value, maximum);
            g->SetValue(value, maximum);
            g->m_width = maximum * kGaugeLengthPerVitality;
        }
        // The player's gauge sits at anchor 7 (8 in an escape), the target's at the other one.
        float anchor[2];
        // Without an escape the player passes false and the target true; an escape flips both, so
        // the two gauges never ask for the same anchor.
        hud.GetGaugeAnchor((k == 0) == (escape != 0), anchor);
        g->m_x = anchor[0];
        g->m_y = anchor[1];
        g->m_priority = kGaugePriority;
        g->Update();
    }
    // The gauges were updated above even if the panel is hidden, so they are current on the frame
    // it appears.
    if (!hud.IsGaugePanelShown()) return;
    if (gauges[0] != nullptr) gauges[0]->Draw();
    const Fighter* target = runners[1];
    const bool targetHidden = target == nullptr || (target->GetChaseParams()->GetFlags() & kChaserTypeGaugeImmune) != 0;
    if (gauges[1] != nullptr && !targetHidden) gauges[1]->Draw();
}

void CActionChase::DrawFinishLines() {
    using namespace chase_hud_draw_impl;
    // Three rows of squares per line: rows across the line's side, squares along it.
    std::vector<GroundVertex> quads;
    for (const FinishLine& line : kFinishLines) {
        const float* d = line.direction;
        // side = unit(direction x up)
        float side[3] = {-d[2], 0.0f, d[0]};
        // For direction (0, 0, -1) the side is (1, 0, 0). A direction in the table needs a
        // horizontal part, as a vertical one would make this length zero and the division below
        // invalid.
        const float l = std::sqrt(side[0] * side[0] + side[2] * side[2]);
        side[0] /= l;
        side[2] /= l;
        for (int32_t row = 0; row < 3; ++row) {
            const float across = -kFinishFirstRow + kFinishSquare * float(row);
            // The middle row starts light and the outer ones dark; with the swap after each square
            // this gives the chequered pattern.
            uint32_t colour = row == 1 ? kFinishLight : kFinishDark;
            // A square is drawn whenever its start lies before the end, so the last may overshoot.
            // Length 6.61 gives 34 squares reaching 6.8, and length 5.75 gives 29 reaching 5.8.
            for (int32_t square = 0; float(square) * kFinishSquare < line.length; ++square) {
                const float along = float(square) * kFinishSquare;
                float corner[4][3];
                // The corners go round the square in order, as a quad needs, and kUv below lists
                // its coordinates in the same order.
                const float offsets[4][2] = {{along, across},
                                             {along, across + kFinishSquare},
                                             {along + kFinishSquare, across + kFinishSquare},
                                             {along + kFinishSquare, across}};
                for (int32_t c = 0; c < 4; ++c)
                    for (int32_t k = 0; k < 3; ++k)
                        corner[c][k] = line.start[k] + d[k] * offsets[c][0] + side[k] * offsets[c][1];
                static constexpr float kUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                for (int32_t c = 0; c < 4; ++c)
                    quads.push_back(GroundVertex{corner[c][0], corner[c][1], corner[c][2], colour, kUv[c][0], kUv[c][1]});
                colour = colour == kFinishDark ? kFinishLight : kFinishDark;
            }
        }
    }
    // The corners are already in world space, so the world matrix must be the identity.
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_world_matrix(kIdentity);
    vqd::gs_set_blend_mode(0);
    // The count passed is in vertices, four per square: 34 and 29 squares in three rows make 756.
    // On null nothing was begun, so the function leaves without ending the batch.
    auto* v = static_cast<GroundVertex*>(vqd::gs_begin_quads(uint32_t(quads.size()), sizeof(GroundVertex)));
    if (v == nullptr) return;
    for (size_t i = 0; i < quads.size(); ++i) v[i] = quads[i];
    vqd::gs_end_quads();
}
