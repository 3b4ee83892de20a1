// What reactive objects do when characters come near: sleeping when nobody is around and waking when
// somebody approaches (outside free roam), collection of touch pick-ups by the player, and the outline
// highlight on request.
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/effect/entity_highlight.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_pickup_queries.h"
#include "src/hact/hact_manager.h"
#include "src/mesh.h"
#include "src/menu/item_give.h"
#include "src/menu/item_name_lookup.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_popup.h"
#include "src/msg/talk_busy.h"
#include "src/onigokko/survival_tag.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace robj_near {

constexpr float kProximityMargin = 2.0f;
constexpr float kTouchRadiusSq = 0.72f * 0.72f;
constexpr float kTouchBelow = 0.5f;
constexpr float kTouchAbove = 2.0f;
constexpr float kSightRaise = 0.5f;
constexpr uint32_t kSightMask = 64;
constexpr uint32_t kChaseGaugeCue = 0x1000A;
constexpr int32_t kTouchPickupClass = 9;
constexpr int32_t kTouchTrigger = 9;
constexpr int32_t kSurvivalTagFlag = 771;
constexpr int32_t kPickupMode = 6;

float DistSq(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}
float HorizontalSq(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return dx * dx + dz * dz;
}

void PositionOf(Entity* e, float out[4]) {
    EntityVec4 p;
    e->GetPosition(&p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = 1.0f;
}

// Whether a live fighter's root or a tracked entity lies within r of the point (squared below r²).
bool AnyoneNear(const float at[3], float r) {
    const float r2 = r * r;
    if (CActionFighterManager* fighters = GetFighterManager()) {
        for (int32_t slot = kFighterSlots - 1; slot >= 0; --slot) {
            if (!fighters->IsLive(slot)) continue;
            Fighter* f = fighters->GetFighter(slot);
            if (f == nullptr) continue;
            float root[4] = {};
            f->GetRootPosition(root);
            if (DistSq(root, at) < r2) return true;
        }
    }
    const CActArmsDispose* arms = GetArmsDispose();
    for (uint32_t i = 0, n = arms != nullptr ? arms->GetTrackedCount() : 0; i < n; ++i) {
        Entity* e = arms->GetTrackedEntity(i);
        if (e == nullptr) continue;
        float p[4];
        PositionOf(e, p);
        if (DistSq(p, at) < r2) return true;
    }
    return false;
}

bool ChaseMission() {
    return IsMissionFlagBit31() != 0 && (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0);
}

}  // namespace robj_near
}  // namespace

void reactive_object::SleepWhenAlone() {
    if (IsMissionFlagBit30() != 0) return;
    float at[4];
    robj_near::PositionOf(this, at);
    if (robj_near::AnyoneNear(at, bounds.x + robj_near::kProximityMargin)) return;
    Sleep();
}

void reactive_object::WakeWhenNear() {
    if (IsMissionFlagBit30() != 0) {
        Activate();
        return;
    }
    float at[4];
    robj_near::PositionOf(this, at);
    if (robj_near::AnyoneNear(at, bounds.x + robj_near::kProximityMargin)) Activate();
}

void reactive_object::UpdateTouchPickup() {
    using namespace robj_near;
    if (IsHActActive()) return;
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters == nullptr) return;
    const int32_t objectClass = param != nullptr ? param->object_class : 0;
    float at[4];
    PositionOf(this, at);
    const EntityVec4 centre = LocalPointToWorld();

    if (IsMissionFlagBit30() == 0 && objectClass != kTouchPickupClass) {
        // The chase rule: only in escape and pursuit missions, and only while the object lies free.
        if (!ChaseMission() || (state & kObjHeld) != 0) return;
        const int32_t id = int32_t(GetId());
        for (int32_t slot = kFighterSlots - 1; slot >= 0; --slot) {
            Fighter* f = fighters->IsLive(slot) ? fighters->GetFighter(slot) : nullptr;
            if (f != nullptr && f->GetPickupTarget() == id) return;
        }
        for (int32_t slot = kFighterSlots - 1; slot >= 0; --slot) {
            Fighter* f = fighters->IsLive(slot) ? fighters->GetFighter(slot) : nullptr;
            if (f == nullptr || f->IsPlayer() == 0 || FighterIsPickupBlocked(f) != 0) continue;
            float fp[4];
            PositionOf(f, fp);
            // Both touches take the same height window: from 0.5 below to 2.0 above the fighter.
            if (!(centre.y > fp[1] - kTouchBelow && centre.y < fp[1] + kTouchAbove) || f->GetState() != 0) continue;
            bool byReach = false;
            if (FighterIsReachState(f) != 0) {
                float reach[4];
                FighterGetReachPoint(f, reach);
                if (HorizontalSq(reach, at) < kTouchRadiusSq) {
                    const ct::vec4 a{reach[0], reach[1] + kSightRaise, reach[2], 0};
                    const ct::vec4 b{fp[0], fp[1] + kSightRaise, fp[2], 0};
                    ct::hit_result hit{};
                    byReach = ct::segment_cast(&hit, ct::make_segment(a, b, 0.0f), kSightMask) == 0;
                }
            }
            const bool byBody = HorizontalSq(fp, at) < kTouchRadiusSq;
            if ((state2 & kObj2AutoPickup) == 0) {
                if (byReach || byBody) {
                    if (objectClass == kTouchPickupClass || f->m_arms.GetHeldMask() == 0) {
                        f->StartPickup(kPickupMode, id, 0);
                    }
                    return;
                }
            } else if (!byReach && !byBody) {
                // The player stepped away from the object it dropped.
                state2 &= ~kObj2AutoPickup;
            }
        }
        return;
    }

    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    float pp[4];
    PositionOf(player, pp);
    // The same height window as the chase rule: from 0.5 below to 2.0 above the player.
    if (!(centre.y > pp[1] - kTouchBelow && centre.y < pp[1] + kTouchAbove) || HorizontalSq(at, pp) >= kTouchRadiusSq)
        return;

    if (IsMissionFlagBit30() != 0) {
        char name[17];
        // The kind's name as its key holds it, the form the item table's weapon-record names are stored in
        // (the construction's item-object test looks it up the same way).
        ReadNameKey16(param != nullptr ? param->name_key : params.key, name);
        const uint16_t item = FindItemByName28(name);
        if (item == kItemIdNone || GiveItemWithMessage(item, player->GetId()) == 0) return;
    } else if (ChaseMission()) {
        float root[4] = {};
        player->GetRootPosition(root);
        uint32_t handle = 0;
        snd_cue::PlayAtPosition(kChaseGaugeCue, root, &handle, 0, 0);
        player->AddToChaseMeter((param != nullptr ? param->class_params[0] : 0) * 60);
        // The popup waits for a moment when a talk could start; the gauge grows either way.
        CCCC* talk = GetMsgConversation();
        if (talk != nullptr && talk->CanStartTalk())
            ShowMsgPopup(ChaseMeterRecoveredText, player->GetId(), IsTalkBusy());
    } else if (CScenarioState::TestNamedFlag(kSurvivalTagFlag, 1) != 0) {
        if (survival_tag::CSurvivalTagManager* tag = GetSurvivalTagManager()) tag->OnTouchObject(this);
    } else {
        // Nobody collects it here: it stays where it lies.
        return;
    }

    lifetime = 1.0f;
    if (param == nullptr) return;
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc == nullptr) return;
    const float y = std::fmin(at[1], pp[1]);
    for (int32_t e = 0; e < 4; ++e) {
        const int32_t id = param->effect_ids[kFirstEntryEffect + e];
        if (param->effect_slots[2 * e] != kTouchTrigger || id == -1) continue;
        CPtcInstance* p = ptc->Play(uint32_t(id), this);
        if (p == nullptr) continue;
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], y, at[2], 1};
        p->SetMatrix(m);
        const ArmsColour c = ArmsEffectColour(*param, kFirstEntryEffect + e);
        const float rgba[4] = {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 0.0f};
        p->SetColour(rgba);
    }
}

int32_t reactive_object::GetHitTarget(int32_t request) {
    if (request == INT_MAX) {
        SetEntityHighlightMode(this, 0);
        return 1;
    }
    CMesh* mesh = GetReactiveObjectMesh(kind);
    if (mesh == nullptr) return 1;
    // The request names the object and its model; any request but 2 is the group id of a preset-1 outline.
    SetEntityHighlightById(this, request, mesh->model);
    return 1;
}
