/*
 * Decides where a chase fighter runs and turns that into the stick and button input of a frame.
 * The base control keeps a goal node on the path graph, chosen by movement type, and hands it to a
 * navigator; Update plans the route, and UpdateMove may change the goal before it moves the
 * navigator on. The enemy control reads the navigator's steering point in GetMoveInput, after
 * dealing with breath, blocking and jump edges, and sends it through springs for heading and
 * speed. Its timers, event slot and control bits last from frame to frame, so these calls are
 * expected once per frame. The player control differs here only in how it picks its movement type.
 */
#include "src/chase/chaser_control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/heap.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/chase/chase_fighter_view.h"
#include "src/chase/chase_navigator.h"
#include "src/chase/chase_path_finder.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_path_queries.h"
#include "src/chase/world_object_segment.h"
#include "src/chase/chaser_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/msg/scenario_state.h"
#include "src/util/pad_vibration.h"
#include "src/reactive_object/reactive_object.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace {
namespace chaser_control_impl {

constexpr float kSpringStiffness = 0.5f;
constexpr float kSpringDamping = 0.75f;
// One step of a 16-bit heading when measured in turns. Heading16 uses the same number as its
// shortest horizontal distance.
constexpr float kSpringSnap = 1.0f / 65536.0f;
constexpr float kFlushBelow = 3.761582e-37f;
constexpr int32_t kEscapeCandidates = 16;
constexpr int32_t kEscapeFlag = 841;
constexpr int32_t kEscapeCounter = 56;
constexpr int32_t kReactionEvent = 47;
constexpr int32_t kRestParameter = 7;
constexpr uint32_t kCorridorMask = 275;
constexpr float kCorridorHalf = 0.35f;
constexpr float kCorridorHeight = 1.15f;
constexpr int32_t kFighterResetState = 3;
constexpr int32_t kFighterHeldState = 20;
constexpr int32_t kFighterJumpState = 21;
// The panting of a tired chaser (system sheet 1).
constexpr uint32_t kBreathCueId = 0x00010009;
// The look back: the head solver of the fighter's motion, aimed at the other's head bone.
constexpr int32_t kHeadLookSolver = 1;
constexpr int32_t kHeadBone = 13;
constexpr float kLookBackGap = 3.0f;
// The motion part whose window holds a jumping chaser's heading.
constexpr int32_t kHoldHeadingPart = 26;
constexpr int32_t kBlockedMoveResult = 6;
constexpr float kVaultLookAhead = 2.5f;
constexpr float kVaultGroundRise = 0.5f;
constexpr int32_t kVaultHeadingSpread = 4096;
// The object's own flag word (its kind's behaviour flags as rolled when it was made) says whether it can be
// vaulted, and whether it is a low one that a chaser only flags as an obstacle instead of vaulting.
constexpr uint32_t kObjVaultable = 0x400;
constexpr uint32_t kObjLowVault = 0x200;

// Objects carry no byte that forbids vaulting, so every vaultable object allows it.
bool ObjectAllowsVault(const reactive_object* /*object*/) { return true; }

ct::vec4 NodeVec(const PathNode* n) {
    const EntityVec4& p = n->Position();
    return ct::vec4{p.x, p.y, p.z, 0.0f};
}

float DistSq(const ct::vec4& a, const ct::vec4& b) {
    const ct::vec4 d = a - b;
    return ct::dot(d, d);
}

// Brings a heading in turns into the range from -0.5 up to but not including 0.5: 0.75 becomes
// -0.25, and -0.6 becomes 0.4.
float Wrap(float turn) {
    while (turn >= 0.5f) turn -= 1.0f;
    while (turn < -0.5f) turn += 1.0f;
    return turn;
}

// Headings run 65536 to the turn, with 0 along +z and 0x4000 along +x; a target straight along -x
// gives 0xC000. Two points with practically no horizontal distance have no direction and yield
// 0x8000, so a caller gets a half turn and not an error.
int32_t Heading16(const ct::vec4& from, const ct::vec4& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    if (dx * dx + dz * dz < kSpringSnap * kSpringSnap) return 0x8000;
    return int32_t(std::lround(std::atan2(dx, dz) * (32768.0f / 3.14159265f))) & 0xFFFF;
}

bool CorridorBlocked(const ct::vec4& a, const ct::vec4& b, float half, uint32_t mask, float height) {
    float pa[4] = {a.x, a.y, a.z, 0}, pb[4] = {b.x, b.y, b.z, 0};
    return IsChaseCorridorBlocked(pa, pb, half, mask, height) != 0;
}

// The move result of the fighter's last step: 6 when it ran into a wall it faces.
int32_t MoveResult(const Fighter* f) { return (f->facingWallHistory & 1u) != 0 ? kBlockedMoveResult : 0; }

// True when the sight test between the two positions reports nothing in the way. Facing and
// distance play no part.
bool Sees(Fighter* f, Fighter* o) {
    const float a[4] = {f->m_position.x, f->m_position.y, f->m_position.z, 0}, b[4] = {o->m_position.x, o->m_position.y, o->m_position.z, 0};
    return ChaseSightBlocked(a, b, kCorridorHeight, kChaseOpponentSightMask) == 0;
}

// Turns the fighter's head toward the other fighter's head.
void LookAtHead(Fighter* f, Fighter* other) {
    Motion::ILookSolver* head = f->m_motion != nullptr ? f->m_motion->lookSolvers[kHeadLookSolver] : nullptr;
    if (head == nullptr) return;
    float p[4] = {};
    other->GetBonePosition(kHeadBone, p);
    p[3] = 1.0f;
    head->SetTarget(p);
}

// How far the point lies ahead of the fighter's head: the horizontal offset from the head bone to the point
// projected onto the head's facing (a runner that looks back sees a pursuer behind its body as ahead).
float AheadOfHead(Fighter* f, const ct::vec4& point) {
    float head[4][4];
    f->GetBodyBoneMatrix(kHeadBone, head);
    // The 16-bit heading in radians. With the head at the origin and a point at z = 2, heading 0
    // gives 2 and heading 0x8000 gives -2.
    const float a = float(uint16_t(Motion::HumanMotion::GetMatrixHeading(&head[0][0]))) * (6.283185307f / 65536.0f);
    return (point.x - head[3][0]) * std::sin(a) + (point.z - head[3][2]) * std::cos(a);
}

// Id 0 means no node, and an id that belongs to another kind of entity also comes back as null
// through the cast.
CChasePathNode* NodeById(uint32_t id) {
    if (id == 0 || g_pEntityManager == nullptr) return nullptr;
    return dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(id));
}


}  // namespace chaser_control_impl
}  // namespace

// Straight pieces through the points 0.25 to 0.25, 0.5 to 0.9, 0.75 to 0.95 and 1 to 1, so most of
// the stick's travel lies between the speeds 0.25 and 0.5. Speed 0.375 gives 0.25 + 0.125 * 2.6 =
// 0.575. Nothing is clamped: a speed above 1 gives a stick above 1.
float ChaseSpeedToStick(float x) {
    if (x < 0.25f) return x;
    if (x < 0.5f) return 0.25f + (x - 0.25f) * 4.0f * 0.65f;
    if (x < 0.75f) return 0.9f + (x - 0.5f) * 4.0f * 0.050000012f;
    return 0.95f + (x - 0.75f) * 4.0f * 0.050000012f;
}

float ChaseStickToSpeed(float x) {
    if (x < 0.25f) return x;
    if (x < 0.9f) return 0.25f + (x - 0.25f) / 0.65f * 0.25f;
    if (x < 0.95f) return 0.5f + (x - 0.9f) / 0.050000012f * 0.25f;
    return 0.75f + (x - 0.95f) / 0.050000012f * 0.25f;
}

// ---- base

CChaserControlBase::CChaserControlBase(Fighter* o, PathGroup* g, int32_t type)
    : owner(o), graph(g), movementType(type), navigator(std::make_unique<CChaseFighterNavigator>(g)) {}

CChaserControlBase::~CChaserControlBase() = default;

CChasePathNode* CChaserControlBase::NodeOwnerIsAt() const {
    return owner != nullptr ? chaser_control_impl::NodeById(owner->GetPathNodeId()) : nullptr;
}

// Without an opponent the result is the origin.
ct::vec4 CChaserControlBase::GetOpponentPosition() {
    Fighter* o = ChaseOpponentOf(owner);
    return o != nullptr ? ChaseFighterPosition(o) : ct::vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

void CChaserControlBase::Update(int32_t /*flag*/) {
    // The goal hook runs only while there is no goal: a new goal is the retarget hook's choice.
    if (goal == nullptr) GoalHook();
    const ct::vec4 p = ChaseFighterPosition(owner);
    const float pf[4] = {p.x, p.y, p.z, 0.0f};
    CChasePathNode* from = FindNearestChaseNode(graph, pf, 1);
    navigator->SetRoute(owner, from, goal, 0);
    // Set from the first route that has a start and then kept, while the navigator's own start
    // node moves on.
    if (startNode == nullptr) startNode = navigator->path.from;
}

// In the two scene kinds named here a control that is not enabled stands still. Otherwise the goal
// is reconsidered first, so the navigator already works with a new goal in the same call.
void CChaserControlBase::UpdateMove() {
    const int32_t scene = ChaseSceneKind();
    if ((scene == 14 || scene == 31) && IsEnabled() == 0) return;
    RetargetHook();
    navigator->Update(owner, goal);
}

void CChaserControlBase::GetPathPointAhead(float* out, float frames) {
    if (navigator != nullptr) {
        navigator->GetPointAhead(out, owner, frames);
        return;
    }
    owner->PredictPosition(out, frames);
}

void CChaserControlBase::GetTargetPosition(float* out) {
    // Without a navigator the target is the owner's own position shifted by 0.01 on each axis.
    // That keeps it distinct, and far enough off for Heading16 to find a direction.
    ct::vec4 p = navigator != nullptr ? navigator->steeringPoint : ChaseFighterPosition(owner) + ct::vec4{0.01f, 0.01f, 0.01f, 0.01f};
    out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = p.w;
}

CChasePathNode* CChaserControlBase::GetCurrentPathNode() { return navigator != nullptr ? navigator->path.from : nullptr; }
CChasePathNode* CChaserControlBase::GetNextPathNode() { return navigator != nullptr ? navigator->path.to : nullptr; }

// Picks the end of the current edge that the owner is nearer to, by its position along the edge:
// at 0.3 it is the node it came from, at exactly 0.5 already the next one. Null while the route
// lacks either end.
CChasePathNode* CChaserControlBase::GetPathEdgeInfo() {
    CChasePathNode* cur = GetCurrentPathNode();
    CChasePathNode* next = GetNextPathNode();
    if (cur == nullptr || next == nullptr) return nullptr;
    const ct::vec4 a = chaser_control_impl::NodeVec(cur), b = chaser_control_impl::NodeVec(next), p = ChaseFighterPosition(owner);
    const float pa[4] = {a.x, a.y, a.z, 0}, pb[4] = {b.x, b.y, b.z, 0}, pp[4] = {p.x, p.y, p.z, 0};
    return ChaseSegmentParameter(pa, pb, pp) < 0.5f ? cur : next;
}

// Compares stamina, not distance: 1 means the owner is below the low limit. Its callers in the
// enemy control use it as the sign of exhaustion.
int32_t CChaserControlBase::IsInRange() { return owner != nullptr && owner->GetChaseStamina() < kChaseVitalityLow ? 1 : 0; }

// Standing on the goal node is not enough: the goal must also be a dead end or an escape point. A
// runner crossing a goal that has successors keeps running.
bool CChaserControlBase::IsAtGoal() const {
    if (goal == nullptr || owner == nullptr || goal->GetId() != owner->GetPathNodeId()) return false;
    return goal->successorCount == 0 || IsChaseEscapePoint(goal);
}

// Picks a goal for the movement type. Where no node is found the old goal stays, so callers must
// not take a call as proof of a new goal.
void CChaserControlBase::GoalHook() {
    using namespace chaser_control_impl;
    Fighter* opponent = ChaseOpponentOf(owner);
    switch (movementType) {
    case kChaseRunAway: {
        // A goal node set on the chase itself takes precedence; the path search runs only when
        // that id leads to no chase node.
        if (CActionChase* chase = GetChaseAction())
            if (CChasePathNode* n = NodeById(chase->GetGoalNodeId())) {
                goal = n;
                return;
            }
        CChasePathNode* at = NodeOwnerIsAt();
        if (at == nullptr) return;
        CChasePathFinder finder;
        finder.Search(graph, at, nullptr, opponent != nullptr ? 1 : 0, 1, opponent, 1);
        if (finder.result != nullptr) goal = finder.result;
        return;
    }
    case kChaseRunAwayOneWay: {
        const ct::vec4 p = ChaseFighterPosition(owner);
        const float pf[4] = {p.x, p.y, p.z, 0};
        CChasePathNode* from = FindNearestChaseNode(graph, pf, 1);
        if (from == nullptr) return;
        CChasePathFinder finder;
        finder.Search(graph, from, nullptr, 0, 0, owner, 1);
        if (finder.result != nullptr) goal = finder.result;
        return;
    }
    case kChaseRunToEscapePoints: ChooseEscapePoint(); return;
    case kChaseGoAfter: {
        const ct::vec4 p = GetOpponentPosition();
        const float pf[4] = {p.x, p.y, p.z, 0};
        if (CChasePathNode* n = FindNearestChaseNode(graph, pf, 1)) goal = n;
        return;
    }
    default: return;
    }
}

// Chooses among the escape points not yet used and prefers distant ones. When all have been used,
// the marks are cleared and the choice starts afresh.
void CChaserControlBase::ChooseEscapePoint() {
    using namespace chaser_control_impl;
    if (graph == nullptr) return;
    struct Candidate {
        CChasePathNode* node;
        float d2;
    };
    Candidate found[kEscapeCandidates];
    int32_t n = 0;
    const ct::vec4 p = ChaseFighterPosition(owner);
    // The second pass runs only when the first found nothing. It clears each mark before testing
    // it, so all escape points are available again, even those beyond the 16 that fit the list.
    for (int32_t pass = 0; pass < 2 && n == 0; ++pass) {
        for (PathLink* l = graph->m_nodes.First(); l != nullptr; l = graph->m_nodes.Next(l)) {
            auto* node = dynamic_cast<CChasePathNode*>(static_cast<PathNode*>(l->owner));
            if (!IsChaseEscapePoint(node)) continue;
            if (pass == 1) node->escapeUsed = false;
            if (node->escapeUsed || n >= kEscapeCandidates) continue;
            found[n++] = {node, DistSq(p, NodeVec(node))};
        }
    }
    if (n == 0) return;  // no escape point in the graph: the goal stays
    std::stable_sort(found, found + n, [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });
    if (n == 1) {
        goal = found[0].node;
        return;
    }
    // The low bit of the random state before the draw decides between the farthest and the second
    // farthest point. With squared distances 4, 25 and 100, an odd state picks 100 and an even one
    // 25. With a single candidate no random number is used up.
    const uint32_t old = g_Random15State;
    Random15();
    goal = (old & 1u) ? found[n - 1].node : found[n - 2].node;
}

void CChaserControlBase::RetargetHook() {
    using namespace chaser_control_impl;
    Fighter* opponent = ChaseOpponentOf(owner);
    switch (movementType) {
    case kChaseRunAway: {
        // The limit is squared, so the opponent has to be nearer than 4 units. Even then a runner
        // still on its way keeps its goal; only one that has none or stands on it chooses again.
        if (opponent == nullptr || DistSq(ChaseFighterPosition(owner), ChaseFighterPosition(opponent)) >= 16.0f) return;
        if (goal != nullptr && goal->GetId() != owner->GetPathNodeId()) return;
        GoalHook();
        return;
    }
    case kChaseRunToEscapePoints: {
        bool now = false;
        if (opponent != nullptr && Sees(owner, opponent)) {
            const ct::vec4 o = ChaseFighterPosition(owner), q = ChaseFighterPosition(opponent);
            // Either within 3 units or at least half a unit ahead of the head. A pursuer 5 units
            // behind does not count while the runner looks forward, but does once it has turned
            // its head to look back.
            const bool close = DistSq(o, q) <= 9.0f || AheadOfHead(owner, q) >= 0.5f;
            // The goal is changed in mid-run only if the way to the current one is clear; with
            // something between the runner and its goal it keeps its route.
            const bool open = goal == nullptr || !CorridorBlocked(o, NodeVec(goal), kCorridorHalf, kCorridorMask, kCorridorHeight);
            now = close && open;
        }
        // The second case lets a runner that has reached its escape point move on once it is in
        // the reset state, whether or not it sees the opponent.
        if (now || (IsAtGoal() && owner->state == kFighterResetState)) GoalHook();
        return;
    }
    case kChaseGoAfter: {
        GoalHook();
        const ct::vec4 p = GetOpponentPosition();
        const float pf[4] = {p.x, p.y, p.z, p.w};
        // The goal is merely the node nearest to the opponent, so the navigator also gets the
        // exact position to run at.
        navigator->SetDirectTarget(pf);
        return;
    }
    default: return;
    }
}

// Publishes which escape point was reached and marks it as used, so that ChooseEscapePoint passes
// over it until the marks are cleared. Other movement types are unaffected.
void CChaserControlBase::ArrivalHook() {
    using namespace chaser_control_impl;
    if (movementType != kChaseRunToEscapePoints || !IsChaseEscapePoint(goal)) return;
    CScenarioState::SetNamedFlag(kEscapeFlag, 1);
    SetChaseNamedCounter(kEscapeCounter, int32_t(ChaseEscapePointNumber(goal)));
    goal->escapeUsed = true;
}

// ---- enemy

CChaserControlEnemy::CChaserControlEnemy(Fighter* o, PathGroup* g, int32_t type, CChaserManager* m)
    : CChaserControlBase(o, g, type), manager(m) {
    if (owner == nullptr) return;
    // Both ends of the heading spring start at the fighter's present angle, so the first frame
    // brings no turn. The 16-bit angle becomes turns: 0x4000 gives 0.25 and 0xC000 gives -0.25.
    headingCurrent = headingTarget = float(int16_t(uint16_t(owner->m_angle))) / 32768.0f * 0.5f;
    if (CHActInterfaceFighter* hact = GetHActInterfaceFighter(owner)) {
        hact->SetEntryList(1, 0);
        const uint32_t typeFlags = owner->GetChaseParams()->GetFlags();
        CActionChase* chase = GetChaseAction();
        // When the chase carries the gauge over, this entry is added only if the finisher was
        // held. Without a chase, or without that flag, the type's bit alone is enough.
        if ((typeFlags & 0x10u) && (chase == nullptr || (chase->flags & kChaseFlagCarryGauge) == 0 || g_ChaseCarryOver.heldFinisher))
            hact->AddEntry(31050);
        if (typeFlags & 0x08u) hact->AddEntry(8006);
    }
    owner->SetMovesetForKind(0, kChaseEnemyMotionSet);
}

// Puts the fighter's entry list back and stops a panting sound still running, since the handle to
// stop it by is lost with this object.
CChaserControlEnemy::~CChaserControlEnemy() {
    if (owner == nullptr) return;
    if (CHActInterfaceFighter* hact = GetHActInterfaceFighter(owner)) hact->SetEntryList(0, 0);
    if (controlBits & kBreathRunning) SetBreathEffect(false);
}

void CChaserControlEnemy::SetBreathEffect(bool on) {
    using namespace chaser_control_impl;
    // A repeated request changes nothing, so GetMoveInput can call this every frame without
    // restarting the sound.
    if (on == ((controlBits & kBreathRunning) != 0)) return;
    if (on) {
        controlBits |= kBreathRunning;
        // The panting is heard from the chaser's root.
        EntityVec4 root{};
        if (owner != nullptr) owner->GetRootPoint(&root);
        const float position[4] = {root.x, root.y, root.z, 0.0f};
        breathCue = snd_cue::kNoHandle;
        snd_cue::PlayAtPosition(kBreathCueId, position, &breathCue, 0, 0);
    } else {
        controlBits &= uint8_t(~kBreathRunning);
        if (breathCue != snd_cue::kNoHandle) snd_cue::Stop(breathCue, 0);
        breathCue = snd_cue::kNoHandle;
    }
}

// There is one event slot, so a new event replaces a waiting one. The delay is at least 1 because
// 0 means that nothing is waiting. The kind of voice line travels in the parameter, with 47 in the
// value as the mark of a reaction.
void CChaserControlEnemy::ScheduleReaction(int32_t value, int32_t delay) {
    eventValue = chaser_control_impl::kReactionEvent;
    eventParameter = value;
    eventDelay = std::max(delay, 1);
}

// Here the line itself goes into the value. It must not be 47, which Think would treat as a
// reaction and answer with a random line.
void CChaserControlEnemy::ScheduleAction(int32_t line, int32_t delay) {
    eventValue = line;
    eventParameter = chaser_control_impl::kRestParameter;
    eventDelay = std::max(delay, 1);
}

// A running countdown makes the fighter count as exhausted whatever its stamina is.
int32_t CChaserControlEnemy::IsInRange() { return forceLowCountdown > 0 ? 1 : CChaserControlBase::IsInRange(); }

// No sight test is made: the answer rests on the fighter's type, on not being worn out and on
// behaviour bit 28 being clear.
int32_t CChaserControlEnemy::HasClearShot() {
    return (owner->GetChaseParams()->GetFlags() & 0x01u) && !IsWornOut() && (behaviour & (1u << 28)) == 0 ? 1 : 0;
}

void CChaserControlEnemy::Think() {
    using namespace chaser_control_impl;
    // Fires on the call that brings the delay to 0, so a delay of 1 fires on the next Think.
    if (eventDelay != 0 && --eventDelay == 0) {
        CActionChase* chase = GetChaseAction();
        // Tested only at the moment of firing. An event that falls due while the gap is 20 or
        // more, or while bit 27 is set, is dropped and not postponed.
        if (std::fabs(owner->GetPathDistance()) < 20.0f && (behaviour & (1u << 27)) == 0 && chase != nullptr) {
            if (eventValue == kReactionEvent) {
                if (eventParameter == 0 && ChaseKindOf(owner) == 11) RequestPadVibration(0, 2, 1, 0, 0);
                chase->PlayRandomVoiceLine(owner, uint32_t(eventParameter));
                eventParameter = kRestParameter;
            } else {
                chase->PlayChaserLine(owner, eventValue);
                eventValue = kReactionEvent;
            }
        }
    }
    if (owner->state != kFighterResetState && forceLowCountdown > 0) --forceLowCountdown;
    if (giveUpCountdown > 0) --giveUpCountdown;
}

// Behaviour bit 26 forbids acting outright. Otherwise one reason is enough: being worn out, a gap
// under 5, a type that acts at any gap, or exhaustion outside the intro. A negative gap also
// counts as under 5.
int32_t CChaserControlEnemy::CanAct() {
    if (behaviour & (1u << 26)) return 0;
    const bool exhausted = owner->IsInChaseIntro() == 0 && IsInRange() != 0;
    if (!IsWornOut() && owner->GetPathDistance() >= 5.0f && (owner->GetChaseParams()->GetFlags() & kChaserTypeActAnyGap) == 0 &&
        !exhausted)
        return 0;
    return 1;
}

// A base percentage chosen by health is scaled by a percentage that depends on the gap. Example
// with a base of 90 and the pairs 500/80 and 1000/100: a gap of 3 uses the first pair and gives
// 0.72, a gap of 7 uses the second and gives 0.9. Thresholds are hundredths of a unit and have to
// ascend, because the first one that reaches the gap wins.
float CChaserControlEnemy::GetRunSpeedRate() {
    if (IsWornOut()) return 0.8f;
    const ChaserTypeRow* row = owner->GetChaseParams();
    const float health = owner->GetHealthPercent();
    const float a = float(health > float(row->GetHealthThreshold()) ? row->GetRateHealthy() : row->GetRateHurt());
    // Finds the last filled pair, which also serves all gaps beyond its threshold. With no pair
    // filled, the base percentage is the result.
    int32_t last = -1;
    for (uint32_t i = 0; i < kChaserTypeRatePairs; ++i)
        if (row->GetSpeed(i, 1) != kChaserTypeEmptyRate) last = int32_t(i);
    if (last < 0) return a / 100.0f;
    const float gap = owner->GetPathDistance();
    for (int32_t i = 0; i <= last; ++i)
        if (float(row->GetSpeed(uint32_t(i), 0)) / 100.0f >= gap || i == last)
            return float(row->GetSpeed(uint32_t(i), 1)) / 100.0f * a / 100.0f;
    return a / 100.0f;
}

// Eases heading and speed toward their targets and writes them as stick input. The flag c marks
// gentle steering: the spring is used for large turns too and the turn is limited. Without it, a
// target a quarter turn or more away is taken at once.
void CChaserControlEnemy::SteerHeading(FighterInputRecord* input, int32_t heading, float speed, bool snap) {
    using namespace chaser_control_impl;
    headingTarget = Wrap(float(uint16_t(heading)) / 65536.0f);
    bool c = CanAct() != 0;
    if (!c) c = owner->GetPathDistance() < 0.0f || (owner->GetPathDistance() < 7.0f && stuckTimer > 0);
    // A route with waypoints asks for gentle steering whatever was decided above, except for four
    // fighter kinds, which outside the intro get the direct turn instead.
    if (navigator != nullptr && navigator->HasWaypoints()) {
        c = true;
        const int32_t kind = ChaseKindOf(owner);
        if (owner->IsInChaseIntro() == 0 && (kind == 16 || kind == 19 || kind == 21 || kind == 29)) c = false;
    }
    // Takes the short way round: from -0.4 to 0.4 the difference is 0.8, which becomes -0.2.
    float diff = headingTarget - headingCurrent;
    if (diff >= 0.5f) diff -= 1.0f;
    if (diff < -0.5f) diff += 1.0f;
    if (std::fabs(diff) * 65536.0f < float(0x4000) || c) {
        // With a difference of 0.1 and no velocity yet, 0.05 is added and three quarters of that
        // are taken off again, so the heading moves by 0.0125 of a turn, or 4.5 degrees. Damping
        // after the push is part of the tuning; swapping the two lines would change the pace.
        headingVelocity += diff * kSpringStiffness;
        headingVelocity -= headingVelocity * kSpringDamping;
        if (std::fabs(headingVelocity) < kFlushBelow) headingVelocity = 0.0f;
        headingCurrent = Wrap(headingCurrent + headingVelocity);
        float rest = headingTarget - headingCurrent;
        if (rest >= 0.5f) rest -= 1.0f;
        if (rest < -0.5f) rest += 1.0f;
        // Ends the endless approach: less than one 16-bit step away, the heading lands exactly on
        // its target.
        if (std::fabs(rest) < kSpringSnap) headingCurrent = headingTarget;
    } else {
        headingCurrent = headingTarget;
    }
    const int32_t current16 = int32_t(std::lround(headingCurrent * 65536.0f)) & 0xFFFF;
    // The fighter's angle minus the wanted heading, cut to 16 signed bits so that the short way is
    // taken. Angle 0x1000 and heading 0x3000 give -0x2000.
    int32_t turn = int16_t(uint16_t(uint16_t(owner->m_angle) - uint16_t(current16)));
    // The limit equals the threshold of the test for sharp turns below, so gentle steering never
    // starts the stuck timer there.
    if (c) turn = std::clamp(turn, -0x3FFF, 0x3FFF);
    // In the air the heading holds while the jump's motion says so.
    if (owner->state == kFighterJumpState && (owner->fightMotion.IsPartOn(kHoldHeadingPart) || owner->bodyMotion.part[kHoldHeadingPart] != 0))
        turn = 0;
    if (std::abs(turn) > 0x3FFF) stuckTimer = kChaseStuckTimer;
    // The control bit works once and is cleared here. A worn-out fighter takes each speed at once,
    // without the spring.
    if ((controlBits & kSnapSpeed) || snap || IsWornOut()) {
        controlBits &= uint8_t(~kSnapSpeed);
        speedCurrent = speed;
        speedTarget = speed;
        speedVelocity = 0.0f;
    } else {
        speedTarget = speed;
        speedVelocity += (speedTarget - speedCurrent) * kSpringStiffness;
        speedVelocity -= speedVelocity * kSpringDamping;
        speedCurrent += speedVelocity;
        if (std::fabs(speedTarget - speedCurrent) < kSpringSnap) speedCurrent = speedTarget;
    }
    input->stickAngle = uint16_t(int16_t(turn));
    // With this bit the heading is passed on as an absolute value with the stick fully out, and
    // the eased speed has no influence on the stick.
    if (behaviour & (1u << 31)) {
        input->held |= kChaseReqAbsolute;
        input->stickHeading = uint16_t(current16);
        input->stickMagnitude = 1.0f;
    } else {
        // A speed that has eased down to almost nothing counts as a released stick.
        input->stickMagnitude = speedCurrent < 0.0433f ? 0.0f : ChaseSpeedToStick(speedCurrent);
    }
}

void CChaserControlEnemy::SteerToward(FighterInputRecord* input, const ct::vec4& point, float speed, bool snap) {
    SteerHeading(input, chaser_control_impl::Heading16(ChaseFighterPosition(owner), point), speed, snap);
}

void CChaserControlEnemy::GetMoveInput(FighterInputRecord* record) {
    using namespace chaser_control_impl;
    *record = FighterInputRecord{};
    // Leaves a neutral record, and the timers below stand still as well.
    if (flags & 2u) return;
    // Breath effect.
    if (behaviour & (1u << 29)) {
        if (controlBits & kBreathRunning) SetBreathEffect(false);
    } else if (!IsFighterManagerLocked()) {
        const int32_t moved = MoveResult(owner);
        if (IsWornOut()) {
            // Refilled on each unblocked frame while worn out, so the count of 180 starts to run
            // down only after that state ends and the pace is slow.
            if (moved == 0) breathTimer = 180;
        } else if (GetRunSpeedRate() >= 0.76f) {
            // At a fast pace the timer is set only from 0 and does not run down. The 60 frames
            // pass once the rate falls below 0.76.
            if (moved == 0 && breathTimer == 0) breathTimer = 60;
        } else if (breathTimer > 0) {
            --breathTimer;
        }
        SetBreathEffect(breathTimer > 0 && IsInRange() == 0 && (owner->GetChaseParams()->GetFlags() & kChaserTypeBreath) != 0);
    }
    // A held fighter gets no input, but its breath has been updated by then.
    if (owner->state == kFighterHeldState) return;
    // Blocking.
    if (MoveResult(owner) == kBlockedMoveResult) {
        ++blockedFrames;
        // The count was raised just before, so the reset is requested on the 32nd blocked frame in
        // a row, or on the 26th when worn out.
        if ((IsWornOut() && blockedFrames > 25) || blockedFrames > 31) owner->RequestState(kFighterResetState);
        // Counts each unbroken run into a wall once, however many frames it lasts.
        if (!blockedThisEpisode) {
            blockedThisEpisode = true;
            ++blockedEpisodes;
        }
        lookDuration = lookCountdown = 0;
        stuckTimer = kChaseStuckTimer;
    } else {
        blockedFrames = 0;
        blockedThisEpisode = false;
        // A short free moment near the opponent does not clear the count: either the gap must
        // exceed 3 or the stuck timer must have run out.
        if (owner->GetPathDistance() > 3.0f || stuckTimer == 0) blockedEpisodes = 0;
    }
    if (stuckTimer > 0) --stuckTimer;
    // Path features of the edge ahead.
    if (owner->state == 0 && navigator != nullptr && navigator->path.from != nullptr && navigator->path.to != nullptr) {
        CChasePathNode* cur = navigator->path.from;
        CChasePathNode* next = navigator->path.to;
        auto* edge = dynamic_cast<CChasePathEdge*>(cur->FindEdgeTo(next));
        // While the edge is busy the fighter waits at speed 0, without easing, and keeps turning
        // toward its steering point.
        if (edge != nullptr && IsPathEdgeBusy(edge->GetId())) {
            SteerToward(record, navigator->steeringPoint, 0.0f, true);
            return;
        }
        bool climb = false;
        if (edge != nullptr && edge->record != nullptr) {
            // An edge has one mask per direction, so a jump can be allowed one way and not the
            // other. End 0 being the current node means forward.
            const uint16_t mask = edge->GetEndNode(0) == cur ? edge->forwardMask : edge->backwardMask;
            if (mask & 1u) {
                if (edge->record->attributes & 1u) {
                    record->pressed |= kChaseActJump;
                    record->held |= 0x800;
                    return;
                }
                // Only remembered here, because a linked next node takes precedence and asks for
                // the other kind of jump.
                climb = (edge->record->attributes & 2u) != 0;
            }
        }
        if (cur->GetLinkedEntity() == next) {
            record->pressed |= kChaseActJump;
            record->held |= 0x800;
            return;
        }
        if (climb) {
            record->pressed |= kChaseActJump;
            record->held |= 0x100;
            return;
        }
    }
    if (keepDistanceOn) {
        // Runs at 0.75 while the gap is shorter than the wanted distance and stops otherwise: for
        // a distance of 6, a gap of 4 means run and a gap of 6 means stop. Snapping skips the
        // speed spring.
        SteerToward(record, navigator->steeringPoint, keepDistance > owner->GetPathDistance() ? 0.75f : 0.0f, true);
        return;
    }
    ComputeMove(record);
}

// Returns true when the frame has been decided here; ComputeMove then returns the result without
// steering. False leaves the input untouched.
bool CChaserControlEnemy::VaultScan(FighterInputRecord* input, Fighter* opponent, int32_t* result) {
    using namespace chaser_control_impl;
    if (navigator == nullptr || opponent == nullptr) return false;
    const ct::vec4 from{owner->m_position.x, owner->m_position.y, owner->m_position.z, 0.0f};
    const float angle = float(uint16_t(owner->m_angle)) * (3.14159265f / 32768.0f);
    const ct::vec4 ahead = from + ct::vec4{std::sin(angle), 0.0f, std::cos(angle), 0.0f} * kVaultLookAhead;
    if (CorridorBlocked(from, ahead, kCorridorHalf, kCorridorMask, kCorridorHeight)) return false;
    // Only flat ground ahead: a step or a slope is the path's business, not a vault.
    ct::hit_result ground{};
    const ct::ray down{ahead + ct::vec4{0.0f, 1.0f, 0.0f, 0.0f}, ct::vec4{0.0f, -1.0f, 0.0f, 0.0f}};
    // The ray starts 1 unit above the point ahead. No ground found, or ground at least 0.5 higher
    // than the fighter, rules the vault out.
    if (ct::ray_cast(&ground, down, kCorridorMask) == 0 || ground.position.y - ahead.y >= kVaultGroundRise) return false;
    // The steering point must lie within 4096 steps of the fighter's angle, which is 22.5 degrees
    // to either side. In a bend the path comes first.
    const int16_t off = int16_t(uint16_t(Heading16(from, navigator->steeringPoint) - owner->m_angle));
    if (std::abs(int32_t(off)) > kVaultHeadingSpread) return false;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return false;
    const ct::segment seg = ct::make_segment(from, ahead, 0.0f);
    const ct::vec4 mid = (from + ahead) * 0.5f;
    const float centre[3] = {mid.x, mid.y, mid.z};
    std::vector<reactive_object*> objects;
    // The sphere sits midway along the 2.5 units ahead with a radius of 1.5, a little more than
    // half that length. It is only a coarse choice; the box test against the segment decides.
    arms->CollectObjectsInSphere(&objects, centre, kVaultLookAhead * 0.5f + 0.25f, 0);
    const ct::vec4 target{opponent->m_position.x, opponent->m_position.y, opponent->m_position.z, 0.0f};
    for (reactive_object* o : objects) {
        if (o == nullptr || (o->variant_bits & kObjVaultable) == 0) continue;
        const geomRigidMesh* mesh = o->RenderRecord();
        if (mesh == nullptr) continue;
        EntityVec4 p;
        o->GetPosition(&p);
        // Takes the object's position as its base and adds the full height. On level ground a half
        // height of 0.5 gives a top of 1.0 and passes, while 0.6 gives 1.2 and exceeds the 1.15
        // limit.
        if (p.y + 2.0f * mesh->LocalBox().halfExtents.y > from.y + kCorridorHeight) continue;
        if (!WorldObjectBoxHitsSegment(o, seg)) continue;
        // Exhausted: not held for the intro and low on vitality.
        if (owner->IsInChaseIntro() == 0 && IsInRange() != 0) {
            *input = FighterInputRecord{};
            *result = 0;
            // The record is empty and the result 0, so an exhausted chaser in front of such an
            // object gives no input for this frame.
            return true;
        }
        const ct::vec4 at{p.x, p.y, p.z, 0.0f};
        const ct::vec4 toOwner = ct::safe_normalize(from - at);
        ct::orbox box{};
        const ct::vec4 surface = o->GetModelBox(&box) ? ClampPointToOrientedBox(from, box) : at;
        // True when the opponent, seen from the object, lies less than 60 degrees away from the
        // direction of the chaser, since 0.5 is the cosine of 60 degrees.
        const bool sameSide = ct::dot(toOwner, ct::safe_normalize(target - surface)) > 0.5f;
        const bool nearObject = (o->variant_bits & kObjLowVault) != 0 || std::fabs(owner->GetPathDistance()) < 3.0f;
        const bool neverVault = (behaviour & (1u << 25)) != 0;
        // The jump is for a higher object with a gap of 3 or more and the opponent on the chaser's
        // side of it. In the other cases the object is just reported as an obstacle. With
        // behaviour bit 25 set, neither happens and the next object is tried.
        if ((neverVault || (!nearObject && sameSide)) && ObjectAllowsVault(o)) {
            if (neverVault) continue;
            input->pressed |= kChaseActJump;
            input->held |= 0x200;
            vaultTargetId = o->GetId();
        } else {
            input->pressed |= kChaseActObstacle;
        }
        *result = 1;
        return true;
    }
    return false;
}

int32_t CChaserControlEnemy::ComputeMove(FighterInputRecord* input) {
    using namespace chaser_control_impl;
    Fighter* opponent = ChaseOpponentOf(owner);
    if (opponent == nullptr) return 0;
    if (owner->state == 0) {
        // Looking ahead and looking back alternate, each for a random 0 to 179 frames. When a look
        // back begins, an awake fighter outside the intro also schedules a reaction for about the
        // middle of it.
        if (lookCountdown > 0) {
            --lookCountdown;
            if (lookCountdown == 0) {
                lookDuration = Random15() % 180;
                if ((controlBits & kAwake) && owner->IsInChaseIntro() == 0) ScheduleReaction(1, lookDuration / 2);
            }
        } else if (lookDuration > 0) {
            // A runner looks back over its shoulder; a pursuer right on its runner's heels keeps its eyes ahead.
            if (Sees(owner, opponent) && (!ChaseHasChaseSlot(owner) || std::fabs(owner->GetPathDistance()) >= kLookBackGap))
                LookAtHead(owner, opponent);
            --lookDuration;
            if (lookDuration == 0) lookCountdown = Random15() % 180;
        } else {
            lookCountdown = Random15() % 180;
        }
    }
    int32_t result = 0;
    // Comes before the steering, because a vault or a stop in front of an object replaces the
    // whole input of the frame.
    if ((behaviour & (1u << 30)) == 0 && owner->state == 0 && VaultScan(input, opponent, &result)) return result;
    float speed = 0.0f;
    // A fighter with a chase slot keeps running at its rate even on its goal node; only the others
    // stop on arrival.
    if (ChaseHasChaseSlot(owner)) {
        speed = GetRunSpeedRate();
    } else if (IsAtGoal()) {
        speed = 0.0f;
        // Arrival is handled once per goal. Reaching the same goal again sets the flag but does
        // not run the hook a second time.
        if (!reached || goal != lastReachedGoal) {
            if (goal != lastReachedGoal) ArrivalHook();
            lastReachedGoal = goal;
            reached = true;
        }
    } else {
        reached = false;
        speed = GetRunSpeedRate();
    }
    // Speed 0 is passed on as well, so on arrival the fighter normally slows down through the
    // spring while still turning toward the steering point.
    SteerToward(input, navigator->steeringPoint, speed, false);
    return 1;
}

// ---- player

CChaserControlPlayer::CChaserControlPlayer(Fighter* o, PathGroup* g)
    : CChaserControlBase(o, g, ChaseHasChaseSlot(o) ? kChaseGoAfter : kChaseRunAway) {}
