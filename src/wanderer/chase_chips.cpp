/*
 * Moves a runner along a chase path and reports its gait to a gauge. The chaser chip takes a path
 * point from its control on an Update, makes the direction to it the target of a turn spring, and
 * steers by the smoothed heading. The measuring chip holds a gauge slot from Begin to Exit. Begin
 * has to come before Update, since it supplies the control and spring, or the slot; without them
 * Update steers nothing or sends nothing.
 */
#include "src/wanderer/chase_chips.h"

#include <cstring>

#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_info.h"
#include "src/onigokko/chase_event.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/wanderer.h"

namespace {

constexpr uint32_t kChaserRunning = 72;
constexpr uint32_t kChaseMeasureRunning = 151;

// Gauge values by the runner's gait: the action-set key of its current motion.
struct ChaseGaitValue {
    int32_t key;
    float value;
    bool idle;
};
constexpr ChaseGaitValue kChaseGaitValues[] = {{62, 0.5f, false}, {184, 0.3f, false}, {341, 0.1f, false}, {95, 0.0f, true}};

// A negative id counts as over, so a caller holding no command queues one; states 0 and 1 are
// still pending.
bool ChaseCommandOver(Human* runner, int32_t id) {
    if (id < 0) return true;
    const int32_t state = GetReactBody().CommandState(runner, id);
    return state < 0 || state >= 2;
}

}  // namespace

// ---- AIChip_Chaser

void AIChip_Chaser::Setup(AIChip_Chaser* chip, Fighter* fighter, uint32_t pathEntityId) {
    if (chip == nullptr) return;
    chip->m_pathEntityId = pathEntityId;
    chip->Begin(fighter, pathEntityId);
}

void AIChip_Chaser::Begin(Human* runner, uint32_t chaseRecord) {
    m_runner = runner;
    // The chip owns the control, so a repeated Begin has to free the earlier one before replacing
    // it.
    delete m_control;
    m_control = GetWalkBody().CreateChaserControl(runner, chaseRecord);
    m_turn.Reset(runner != nullptr ? runner->GetAngle() : 0, 0.5f, 0.75f);
}

void AIChip_Chaser::Exit() {
    delete m_control;
    m_control = nullptr;
}

int32_t AIChip_Chaser::Update() {
    Human* runner = m_runner;
    // Without a runner the chip idles but keeps running instead of finishing.
    if (runner == nullptr) return kAIChipRunning;
    WalkBody& walk = GetWalkBody();
    if (State() == kAIChipStateBegin) {
        walk.ForceMoveSpeed(runner, kChaseRunSpeed);
        if (m_control != nullptr) m_control->Update(0);
        SetState(kChaserRunning);
    }
    if (m_control != nullptr) {
        m_control->Think();
        m_control->UpdateMove();
        float point[4] = {};
        m_control->GetPathPointAhead(point, 0.0f);
        const EntityVec4 at = ReactPositionOf(runner);
        // Only x and z matter here: the heading is taken on the ground plane, from the runner to
        // the path point.
        m_turn.target = TurnFractionOf(ReactHeadingOf(point[0] - at.x, point[2] - at.z));
    }
    // The step is fixed at 1/60 s per Update, whatever the real frame time. Without a control the
    // target stays at the heading from Begin, so the runner goes straight on.
    m_turn.Step(1.0f / 60.0f, 0.0f);
    // Queues again only once the last command is over, so commands do not pile up; a runner with
    // the held flag gets none.
    if ((runner->m_statusWord & kWalkerHeldByChip) == 0 && ChaseCommandOver(runner, m_motionCommand))
        m_motionCommand = GetReactBody().QueueStatus(runner, 0);
    walk.SteerByHeading(runner, TurnHeadingOf(m_turn.current), ReactPositionOf(runner).y);
    walk.ForceMoveSpeed(runner, kChaseRunSpeed);
    return kAIChipRunning;
}

// ---- AIChip_ChaseDistanceMeasure

void AIChip_ChaseDistanceMeasure::Begin() {
    m_gaugeSlot = GetWalkBody().ChaseGaugeAlloc();
    m_shown = 0;
}

void AIChip_ChaseDistanceMeasure::Exit() {
    if (m_gaugeSlot >= 0) GetWalkBody().ChaseGaugeFree(m_gaugeSlot);
    // Back to -1, so a second Exit cannot free the slot twice.
    m_gaugeSlot = -1;
}

int32_t AIChip_ChaseDistanceMeasure::Update() {
    SetState(kChaseMeasureRunning);
    WalkBody& walk = GetWalkBody();
    ReactBody& body = GetReactBody();
    Human* runner = m_owner;
    if (m_gaugeSlot < 0 || runner == nullptr || !walk.ChaseGaugeActive()) return kAIChipRunning;
    const int32_t kind = walk.ChaseKind();
    // Only this kind depends on distance; the others go straight to the gait value.
    if (kind == kChaseFleeKind) {
        Entity* player = body.Player();
        bool near = false;
        if (player != nullptr) {
            const EntityVec4 a = ReactPositionOf(player), b = ReactPositionOf(runner);
            const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            // Squares are compared to spare a root: offsets 12, 0 and 16 give 400, which still
            // counts as near. A missing player counts as far.
            near = dx * dx + dy * dy + dz * dz <= kChaseGaugeRange * kChaseGaugeRange;
        }
        if (!near) {
            if (m_shown != 0) walk.ChaseGaugeHide(m_gaugeSlot);
            m_shown = 0;
            return kAIChipRunning;
        }
        // Permission is asked only when going from hidden to shown; a gauge already shown stays
        // until the runner leaves the range.
        if (m_shown == 0) {
            if (!walk.ChaseMayShowGauge()) return kAIChipRunning;
            m_shown = 1;
        }
    }
    const int32_t motion = body.CurrentMotion(runner);
    // The first row whose motion matches wins; a motion outside the table sends nothing.
    for (const ChaseGaitValue& g : kChaseGaitValues) {
        if (body.ActionSetMotion(runner, g.key) == motion) {
            walk.ChaseGaugeSend(m_gaugeSlot, g.value, g.idle, kind == kChaseFleeKind ? 255 : 1);
            break;
        }
    }
    return kAIChipRunning;
}

// ---- AIChip_ChaseSetting

void ChaseHeatActionName(const uint8_t key[kChaseHeatNameBytes], char out[kChaseHeatNameBytes]) {
    // Clearing all 32 bytes first keeps the last two zero, so even a full 30-byte name ends
    // properly and a null key gives an empty name.
    std::memset(out, 0, kChaseHeatNameBytes);
    if (key == nullptr) return;
    // Bytes 0-1 of a name key hold its sum; the name itself fills the 30 bytes after them.
    const uint8_t* const name = key + kChaseHeatNameOffset;
    if (name[kChaseHeatVariantBytes - 1] != 0) {
        std::memcpy(out, name, kChaseHeatVariantBytes);
        return;
    }
    // Stops at the terminator, so bytes left behind it in the key do not reach out.
    for (uint32_t i = 0; i < kChaseHeatVariantBytes && name[i] != 0; ++i) out[i] = char(name[i]);
}

void AIChip_ChaseSetting::Begin() {
    Human* runner = m_owner;
    if (runner == nullptr || runner->m_info == nullptr) return;
    char name[kChaseHeatNameBytes];
    ChaseHeatActionName(runner->m_info->nameKey, name);
    GetWalkBody().SetHeatNameSlot(name, kChaseHeatNameSlot);
}

AIChip* CreateAIChipChaser() { return AIChip_Chaser::Create(); }
AIChip* CreateAIChipChaseDistanceMeasure() {
    return CreateAIChipOfKind<AIChip_ChaseDistanceMeasure>(AIChip_ChaseDistanceMeasure::kKind);
}
AIChip* CreateAIChipChaseSetting() {
    return CreateAIChipOfKind<AIChip_ChaseSetting>(AIChip_ChaseSetting::kKind);
}
