/*
 * Drives a set of story characters as chips that the chip runner steps: one runs for a goal along
 * the path graph and vaults edges on the way, one drifts to a spot and hovers there, one shoves a
 * player who comes close, one stays in a hand-holding pair, and one leads the player to a
 * destination. An Update resumes by the number kept in State(), and several of those steps fall
 * through to the next within the same call. Where a chip takes set-up values and its Begin has not
 * run, Update first unpacks them from the raw set-up words. Work such as walking, looking and
 * guiding is handed to child chips or chips pushed in front, while motions, model names and
 * similar go through the two hook tables, whose default bodies partly stand here too.
 */
#include "src/wanderer/story_chips.h"

#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/wanderer/chip_geometry.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/mission/scenario_state.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/aim_navigator_adapter.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/guide_chips.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/human_gather.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/turn_chips.h"

namespace {

constexpr float kStoryDegrees = 3.14159265f / 180.0f;

// Squared distance on the ground plane; height is left out, so callers compare it with squared
// limits and two points above each other count as 0 apart.
float StoryGround2(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// v turned about the z, then the y, then the x axis by one angle (radians).
EntityVec4 StoryWobble(EntityVec4 v, float a) {
    const float s = std::sin(a), c = std::cos(a);
    EntityVec4 r = v;
    r.x = v.x * c - v.y * s;
    r.y = v.x * s + v.y * c;
    // Each turn reads both old components, so the result is copied back before the next one. With
    // a quarter turn, (1, 0, 0) becomes (0, 1, 0) about z, stays so about y, and ends as (0, 0, 1)
    // about x. The length is kept.
    v = r;
    r.x = v.x * c + v.z * s;
    r.z = -v.x * s + v.z * c;
    v = r;
    r.y = v.y * c - v.z * s;
    r.z = v.y * s + v.z * c;
    return r;
}

// The escape's edge callback: every edge its navigator moves onto.
struct StoryEscapeEdgeBody final : NavigatorEdgeCallback {
    // Holds a bare pointer to the chip, so the callback must be off the navigator before the chip
    // is gone; Exit sees to that.
    explicit StoryEscapeEdgeBody(AIChip_AdvActEscape* c) : chip(c) {}
    void Invoke(PathEdge* edge) override { chip->OnPathEdge(edge); }
    AIChip_AdvActEscape* chip;
};

}  // namespace

// Reads the action number out of the edge's placement record. A missing edge, a missing payload or
// one too short to hold the four bytes at that offset all give 0.
int32_t PathEdgeActionValue(const PathEdge* edge) {
    if (edge == nullptr) return 0;
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(edge->GetPlacementRecord(), &size);
    if (payload == nullptr || size < kPathEdgePayloadActionValue + 4) return 0;
    int32_t value = 0;
    // Copied byte by byte because the payload is a plain byte buffer with no promise of alignment
    // for an int32_t.
    std::memcpy(&value, payload + kPathEdgePayloadActionValue, 4);
    return value;
}

int32_t StoryBodyTalkActive() { return GetReactBody().ConversationActive() ? 1 : 0; }
int32_t StoryBodyFrameStep() { return g_pActionManager != nullptr ? int32_t(g_pActionManager->m_gameSpeed) : 1; }
int32_t StoryBodyCurrentMotion(Human* human) { return human != nullptr ? GetReactBody().CurrentMotion(human) : 0; }
void StoryBodyPlayMotion(Human* human, int32_t motion) {
    if (human != nullptr && motion > 0) GetReactBody().QueueMotion(human, motion, false);
}
// Looks the entry up in the human's own action set first; a result of 0 or less queues nothing,
// and the running motion simply goes on.
void StoryBodyPlayEntry(Human* human, int32_t entry) {
    if (human == nullptr) return;
    ReactBody& body = GetReactBody();
    const int32_t motion = body.ActionSetMotion(human, entry);
    if (motion > 0) body.QueueMotion(human, motion, false);
}
void StoryBodySetMotionSpeed(Human* human, float speed) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetSpeedScale(speed);
}
// No human counts as ended, so a chip waiting for a motion is not held up forever by a character
// that is not there.
int32_t StoryBodyMotionEnded(Human* human) { return human == nullptr || GetReactBody().MotionEnded(human) ? 1 : 0; }

void StoryPushPlayerBack(const EntityVec4& from) { GetOnlookerWorld().PushPlayerBackFrom(from); }
uint32_t StoryPlayerModeWord() { return uint32_t(GetOnlookerWorld().PlayerModeWord()); }
// The result points into one buffer per thread, which the next call on that thread overwrites:
// compare or copy the name before asking for another. An empty name is reported as null.
const char* StoryModelName(Human* human) {
    if (human == nullptr) return nullptr;
    // A name key holds its 16-bit sum in bytes 0-1 and the name in bytes 2-31.
    thread_local char name[kNameKeyNameBytes + 1];
    // Skips the two sum bytes. A name that fills all its bytes carries no terminator, hence the
    // extra byte set to zero below.
    std::memcpy(name, human->GetDraw()->m_modelKey + 2, kNameKeyNameBytes);
    name[kNameKeyNameBytes] = '\0';
    return name[0] != '\0' ? name : nullptr;
}

// Returns the queue's command number, which StoryCommandState takes later to follow that motion;
// -1 means nothing was queued.
int32_t StoryQueueMotion(Human* human, int32_t motion) {
    return human != nullptr && motion > 0 ? GetReactBody().QueueMotion(human, motion, false) : -1;
}
int32_t StoryCommandState(Human* human, int32_t command) {
    return human != nullptr ? GetReactBody().CommandState(human, command) : -1;
}

// One table for all chips, built on first use and returned by reference, so a replaced entry takes
// effect at the next call through it.
StoryChipHooks& GetStoryChipHooks() {
    static StoryChipHooks hooks;
    return hooks;
}

StoryCharacterHooks& GetStoryCharacterHooks() {
    static StoryCharacterHooks hooks;
    return hooks;
}

// ---- adventure escape

void AIChip_AdvActEscape::Begin(float speedValue, int32_t goalId) {
    // Marks the set-up as done, so that Update does not run it again from the set-up words.
    m_set = 1;
    m_speedValue = speedValue;
    m_goalId = goalId;
    const float spring[5] = {1.0f, 1.0f, 0.0f, 0.0078125f, 0.5f};
    for (int i = 0; i < 5; ++i) m_spring[i] = spring[i];
    m_vaultFrom = m_vaultTo = EntityVec4{};
    m_vaultAction = 0;
    m_edgeSeen = 0;
    // A second set-up starts from a fresh navigator (its callback goes with the old one).
    delete m_navigator;
    // Cleared before the new navigator is known: if that one turns out to be no path navigator, no
    // callback is made and the old pointer must not linger for Exit to remove.
    m_edgeBody = nullptr;
    m_navigator = CreateAimNavigator();
    if (PathFindingNavigator* navigator = PathNavigatorOf(m_navigator)) {
        m_edgeBody = new StoryEscapeEdgeBody(this);
        navigator->AddEdgeEnteredCallback(m_edgeBody);
    }
    CScenarioState::SetNamedFlag(kAdvEscapeStartFlag, 0);
    CScenarioState::SetNamedFlag(kAdvEscapeGoalFlag, 0);
}

// Only notes the crossing; the vault itself is pushed by Update when it finds m_edgeSeen set.
// Edges without the action flag are plain walking and are ignored, and a later action edge
// replaces one not yet taken up.
void AIChip_AdvActEscape::OnPathEdge(uint32_t edgeFlags, int32_t actionValue, const EntityVec4& endA,
                                     const EntityVec4& endB) {
    if ((edgeFlags & kPathEdgeActionFlag) == 0) return;
    m_vaultAction = actionValue;
    m_vaultFrom = StreetPositionOf(m_owner);
    // Over the edge: to the end farther from where the character stands.
    auto d2 = [&](const EntityVec4& e) {
        const float dx = e.x - m_vaultFrom.x, dy = e.y - m_vaultFrom.y, dz = e.z - m_vaultFrom.z;
        return dx * dx + dy * dy + dz * dz;
    };
    // Standing at x = 1 between ends at x = 0 and x = 4, the squares are 1 and 9, so the vault
    // goes to x = 4. At equal distance endA is taken.
    m_vaultTo = d2(endA) >= d2(endB) ? endA : endB;
    m_edgeSeen = 1;
}

// Unpacks a graph edge for the overload above; an edge that lacks either end node has no direction
// to vault in and is dropped.
void AIChip_AdvActEscape::OnPathEdge(PathEdge* edge) {
    if (edge == nullptr) return;
    const PathNode* a = edge->GetEndNode(0);
    const PathNode* b = edge->GetEndNode(1);
    if (a == nullptr || b == nullptr) return;
    OnPathEdge(edge->m_derivedFlags, PathEdgeActionValue(edge), a->Position(), b->Position());
}

// Takes the callback off while the navigator still exists, then deletes it. Both pointers end as
// null, so the destructor's delete does nothing afterwards.
void AIChip_AdvActEscape::Exit() {
    // The walk child that borrowed the navigator has been released before this exit.
    if (PathFindingNavigator* navigator = PathNavigatorOf(m_navigator))
        if (m_edgeBody != nullptr) WalkRemoveNavigatorCallback(navigator->m_edgeEntered, m_edgeBody);
    m_edgeBody = nullptr;
    delete m_navigator;
    m_navigator = nullptr;
}

// Frees the navigator of a chip destroyed without having gone through Exit.
AIChip_AdvActEscape::~AIChip_AdvActEscape() { delete m_navigator; }

// Starts the two children of a run: a watch that ends when the goal is in range, and the walk
// there. An unknown goal id starts neither, and m_rangeStarted then stays 0 so that no arrival is
// read from the idle handle.
void AIChip_AdvActEscape::StartChase() {
    m_rangeStarted = 0;
    Entity* goal = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(m_goalId)) : nullptr;
    if (goal == nullptr) return;
    StoryCharacterHooks& hooks = GetStoryCharacterHooks();
    if (hooks.createInRange != nullptr)
        m_rangeStarted = StoryStartChild(hooks.createInRange(goal, kAdvEscapeGoalRange), &m_range) ? 1 : 0;
    // A walk from the hook is not handed the escape's navigator, so it reports no edges through
    // this chip's callback.
    if (hooks.createWalkToPoint != nullptr) {
        StoryStartChild(hooks.createWalkToPoint(StreetPositionOf(goal), kAdvEscapeWalkSpeed), &m_walk);
        return;
    }
    // The walk follows the path graph with the escape's own navigator, whose edges it vaults.
    auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
    if (walk == nullptr || m_navigator == nullptr) {
        // The walk was never queued, so nobody else owns it yet and it has to be freed here.
        delete walk;
        return;
    }
    // The destination is the goal's position at this moment; a new position is taken only when the
    // chase is started again.
    const EntityVec4 at = StreetPositionOf(goal);
    AimParams params = AimParamsTo(at);
    params.arrivalRadius = kAdvEscapeWalkArrival;
    params.sightDistance = kAdvEscapeWalkSight;
    params.pathGroup = 0;
    params.speed = kAdvEscapeWalkSpeed;
    params.walkValueA = 0;
    params.walkValueB = 0;
    params.keepFullSpeed = 0;
    params.shortcuts = 0;
    params.noFinalLineTest = 0;
    walk->BeginDefault(params, m_navigator);
    StoryStartChild(walk, &m_walk);
}

// Resume points: 191 running, 197 after the idle at the goal, 138 after a vault.
int32_t AIChip_AdvActEscape::Update() {
    if (m_set == 0 && m_begun) {
        float speed = 0.0f;
        // The word holds the bits of a float, so they are copied; a cast would convert the integer
        // value instead.
        std::memcpy(&speed, &m_setup.w[0], 4);
        Begin(speed, int32_t(m_setup.w[1]));
    }
    StoryCharacterHooks& hooks = GetStoryCharacterHooks();
    if (State() == kAIChipStateBegin) {
        StoryChipHooks& story = GetStoryChipHooks();
        if (story.createMapIcon != nullptr) StoryStartChild(story.createMapIcon(4, 72));
        if (m_owner != nullptr && m_owner->m_motion != nullptr) m_owner->m_motion->collision.SetEnabled(true);
        SetState(197);
    }
    if (State() == 197) {
        // Reached in the very first update as well, because the begin step sets 197 and falls
        // through.
        StartChase();
        SetState(191);
        return kAIChipRunning;
    }
    if (State() == 138) {
        // The pushed vault is over. The walk child was kept running behind it, so only the landing
        // motion is needed; clearing m_edgeSeen keeps the same edge from being vaulted twice. The
        // arrival test still runs in this call.
        StoryPlayEntry(m_owner, kAdvEscapeLandEntry);
        m_edgeSeen = 0;
        SetState(191);
    }
    bool arrived = false;
    if (hooks.createInRange != nullptr) {
        // A handle that never named a watch (no goal, or none could be made) reads as ended: that is no arrival.
        arrived = m_rangeStarted != 0 && StoryChildEnded(m_range);
    } else if (Entity* goal = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(m_goalId)) : nullptr) {
        // Without a range watch the distance is measured here, with height included, and must be
        // strictly below the range.
        const EntityVec4 a = StreetPositionOf(m_owner), b = StreetPositionOf(goal);
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        arrived = dx * dx + dy * dy + dz * dz < kAdvEscapeGoalRange * kAdvEscapeGoalRange;
    }
    if (arrived) {
        m_rangeStarted = 0;
        // Both children must go before the idle is pushed, since a push leaves children running
        // and the walk would keep moving a character meant to stand. Arrival is also handled
        // before a noted edge, so no vault begins at the goal.
        AIChip::Abandon(&m_range);
        AIChip::Abandon(&m_walk);
        CScenarioState::SetNamedFlag(kAdvEscapeGoalFlag, 1);
        if (auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle())) {
            idle->BeginById(AIChip_Idle::StandingMotionOf(m_owner));
            StoryPushChip(this, idle);
        }
        // Once the idle ends the chase starts afresh; if no idle could be made, that happens at
        // the next update.
        SetState(197);
        return kAIChipRunning;
    }
    if (m_edgeSeen == 0) return kAIChipRunning;
    if (hooks.createEdgeAction != nullptr)
        StoryPushChip(this, hooks.createEdgeAction(kAdvEscapeVaultEntry, m_vaultFrom, m_vaultTo, m_vaultAction));
    // Set even when no vault chip was made: the next update then clears the noted edge and the run
    // goes on instead of waiting.
    SetState(138);
    return kAIChipRunning;
}

// ---- balloon

void AIChip_Balloon::Begin(int32_t talkId, float speedValue) {
    m_set = 1;
    // Both positions are read once. The goal does not move with its entity, and m_position becomes
    // the chip's own running sum, which is written to the owner and not read back from it.
    m_goal = StreetPositionOf(FindTalkEntityById(talkId));
    m_position = StreetPositionOf(m_owner);
    m_angle = 0.0f;
    // A speed value of 40 is stored as 0.4, and the drift then advances half of that, 0.2, per
    // update along its heading.
    m_speed = speedValue * 0.01f;
    if (m_owner != nullptr) m_owner->SetFlags(m_owner->GetFlags() | kEntityFlagEngaged);
    delete m_navigator;
    m_navigator = new PathFindingNavigator;
}

void AIChip_Balloon::Exit() {
    delete m_navigator;
    m_navigator = nullptr;
}

AIChip_Balloon::~AIChip_Balloon() { delete m_navigator; }

// Resume points: 90 drifting, 101 hovering.
int32_t AIChip_Balloon::Update() {
    if (m_set == 0 && m_begun) {
        float speed = 0.0f;
        // Here the order is talk id first, then the float's bits in the second word.
        std::memcpy(&speed, &m_setup.w[1], 4);
        Begin(int32_t(m_setup.w[0]), speed);
    }
    if (m_owner == nullptr) return kAIChipRunning;
    if (m_navigator == nullptr) m_navigator = new PathFindingNavigator;
    const EntityVec4 here = StreetPositionOf(m_owner);
    if (State() == kAIChipStateBegin) {
        // Without a path group the navigator leads straight at the goal.
        m_navigator->m_pathGroup = dynamic_cast<PathGroup*>(FindPathGroupForChip(m_owner, 0));
        m_navigator->SetDestination(here, m_goal, kBalloonArrival, false, false);
        SetState(90);
    }
    if (State() == 90) {
        // The drift heads for the navigator's sub-target until the navigator reports the goal reached.
        if (m_navigator->Step(here) == 0) {
            m_angle += kBalloonDriftTurn;
            // The overshoot is dropped: 361 becomes 0, not 1, while exactly 360 is kept for one
            // update.
            if (m_angle > 360.0f) m_angle = 0.0f;
            const EntityVec4 sub = m_navigator->m_subTarget;
            EntityVec4 u{sub.x - here.x, sub.y - here.y, sub.z - here.z, 0.0f};
            const float len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
            // Standing exactly on the sub-target gives length 0. Dividing would put NaN into
            // m_position, which is a running sum and would never recover; u stays zero instead and
            // this update adds no movement.
            if (len > 0.0f) {
                u.x /= len;
                u.y /= len;
                u.z /= len;
            }
            const float step = m_speed * 0.5f;
            m_position.x += u.x * step;
            m_position.y += u.y * step;
            m_position.z += u.z * step;
            const EntityVec4 w = StoryWobble(u, m_angle - 180.0f);
            // The turned vector is as long as u, so the sway adds a step of length kBalloonWobble
            // whose direction changes with the angle.
            m_position.x += w.x * kBalloonWobble;
            m_position.y += w.y * kBalloonWobble;
            m_position.z += w.z * kBalloonWobble;
            m_owner->SetPosition(m_position);
            return kAIChipRunning;
        }
        // The hover starts in this same call, and nothing leads back to drifting.
        SetState(101);
    }
    m_angle += kBalloonHoverTurn;
    if (m_angle > 360.0f) m_angle = 0.0f;
    const float t = m_angle * kStoryDegrees;
    // These are steps added to the position, not offsets from a fixed centre. At 90 degrees the
    // whole step goes into x and practically none into y and z; at 180 degrees x rests while y and
    // z move by their full negative amounts.
    m_position.x += kBalloonHoverX * std::sin(t);
    m_position.y += kBalloonHoverY * std::cos(t);
    m_position.z += kBalloonHoverZ * std::cos(t);
    m_owner->SetPosition(m_position);
    return kAIChipRunning;
}

// ---- attack waller

void AIChip_AttackWaller::Begin() {
    m_set = 1;
    m_cooldown = 0;
    // An even random number picks variant 1, an odd one variant 0; the variant indexes the table
    // of standing motions.
    m_variant = (Random15() & 1) == 0 ? 1 : 0;
}

// True when the player is within reach of a point one heading vector in front of the waller, and
// then the cooldown is started too, so a call is not a mere query. Difficulty 0, a running hact or
// a blocked player mode rules a contact out.
bool AIChip_AttackWaller::CheckContact() {
    if (GetGameDifficulty() == 0) return false;
    if (m_cooldown > 0) {
        // Counts calls, and the call that reaches 0 still answers false: a cooldown of 3 refuses
        // three calls and the fourth tests again. Update does not call this while it waits for a
        // shove to end, so the count stands still meanwhile.
        --m_cooldown;
        return false;
    }
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || m_owner == nullptr || IsHActActive()) return false;
    StoryCharacterHooks& hooks = GetStoryCharacterHooks();
    if (hooks.playerModeWord != nullptr && hooks.playerModeWord() == kAttackWallerPlayerBlocked) return false;
    EntityVec4 front = StreetPositionOf(m_owner);
    const EntityVec4 dir = m_owner->GetHeadingDir0();
    front.x += dir.x;
    front.y += dir.y;
    front.z += dir.z;
    const EntityVec4 p = StreetPositionOf(player);
    const float dx = p.x - front.x, dy = p.y - front.y, dz = p.z - front.z;
    if (dx * dx + dy * dy + dz * dz >= kAttackWallerReach2) return false;
    m_cooldown = kAttackWallerCooldown;
    return true;
}

namespace {

// Keeps the command number on the chip, because WallerMayLeave asks about exactly this motion.
void WallerPlay(AIChip* chip, int32_t motion) {
    StoryCharacterHooks& hooks = GetStoryCharacterHooks();
    if (hooks.queueMotion != nullptr) chip->m_motionCommand = hooks.queueMotion(chip->m_owner, motion);
}

// The waller's latest motion command has left the queue and the motion reports its end bits.
bool WallerMayLeave(AIChip* chip) {
    StoryCharacterHooks& hooks = GetStoryCharacterHooks();
    const int32_t state = hooks.commandState != nullptr ? hooks.commandState(chip->m_owner, chip->m_motionCommand) : -1;
    // State 0 means still queued. Both tests are needed: just after queuing, the end bits may
    // still be those of the previous motion, and the shove would be left before it began. Without
    // a commandState hook only the end bits count.
    return state != 0 && StoryMotionEnded(chip->m_owner) != 0;
}

}  // namespace

// Resume points: 138 watching, 134 shoving.
int32_t AIChip_AttackWaller::Update() {
    if (m_set == 0) Begin();
    if (State() == kAIChipStateBegin) {
        // The waller keeps its eyes on the player the whole time it stands in the wall.
        if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
            look->Begin(GetPlayerFighter());
            StoryStartChild(look);
        }
        WallerPlay(this, kAttackWallerStand[m_variant]);
        SetState(138);
    }
    if (State() == 134) {
        if (!WallerMayLeave(this)) return kAIChipRunning;
        // Goes back to the motion that was playing when the contact was made, not necessarily the
        // stand chosen at the start.
        WallerPlay(this, m_savedMotion);
        SetState(138);
    }
    if (CheckContact()) {
        // Has to be read before the shove is queued, or the motion to return to could be the shove
        // itself.
        m_savedMotion = StoryCurrentMotion(m_owner);
        StoryCharacterHooks& hooks = GetStoryCharacterHooks();
        if (hooks.pushPlayerBack != nullptr) hooks.pushPlayerBack(StreetPositionOf(m_owner));
        WallerPlay(this, kAttackWallerShove);
        SetState(134);
    }
    return kAIChipRunning;
}

// ---- chapter-1 companion

int32_t AIChip_CHA01Tamsel::Update() {
    if (State() == kAIChipStateBegin) {
        StoryCharacterHooks& hooks = GetStoryCharacterHooks();
        // Both children are started once, without handles, as the chip does not follow them; it
        // keeps reporting that it runs and never ends by itself.
        if (hooks.createTiedHands != nullptr) StoryStartChild(hooks.createTiedHands(GetPlayerFighter(), m_owner));
        if (auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle())) {
            idle->BeginDefault();
            StoryStartChild(idle);
        }
        SetState(35);
    }
    return kAIChipRunning;
}

// ---- chapter-6 guide

void AIChip_Cha06KorvNavi::Begin(int32_t talkId, int32_t /*value*/, float naviValue) {
    m_set = 1;
    m_destination.reset(FindTalkEntityById(talkId));
    m_player.reset(GetPlayerFighter());
    m_naviValue = naviValue;
    // Must agree with the mode 0 guide that the begin step starts, otherwise the first update
    // would swap it for nothing.
    m_policeNear = 0;
    m_distanceBand = 0;
    if (m_owner != nullptr) m_owner->SetFlags(m_owner->GetFlags() | kKorvNaviEntityFlag);
}

// Counts the other humans in the radius whose model name matches; without a modelName hook or an
// owner the answer is 0, which Update takes as nobody near.
int32_t AIChip_Cha06KorvNavi::FindPoliceNear() {
    StoryCharacterHooks& hooks = GetStoryCharacterHooks();
    if (hooks.modelName == nullptr || m_owner == nullptr) return 0;
    // One list shared by all chips of this class, so it must be emptied before returning and this
    // function must not be entered again while it is walked.
    static HumanList korvScratch;
    const EntityVec4 here = StreetPositionOf(m_owner);
    const float at[4] = {here.x, here.y, here.z, 0.0f};
    GatherHumansInRadius(&korvScratch, at, kKorvNaviPoliceRadius);
    int32_t found = 0;
    for (HumanListLink* l = korvScratch.first; l != korvScratch.Head(); l = l->next) {
        Human* h = l->owner;
        if (h == nullptr || h == m_owner) continue;
        // Tests the gathered humans again by ground distance, so height does not count here; one
        // standing exactly at the radius is kept.
        if (StoryGround2(StreetPositionOf(h), here) > kKorvNaviPoliceRadius * kKorvNaviPoliceRadius) continue;
        const char* name = hooks.modelName(h);
        if (name != nullptr && std::strcmp(name, kKorvNaviPoliceModel) == 0) ++found;
    }
    korvScratch.Empty();
    return found;
}

// The new guide takes over the m_guide handle, so a running one has to be abandoned first. When no
// guide can be made, StoryStartChild leaves the handle as it was.
void AIChip_Cha06KorvNavi::StartGuide(int32_t mode) {
    auto* guide = static_cast<AIChip_Navi*>(CreateAIChipNavi());
    if (guide != nullptr) guide->Begin(m_destination.get(), mode, m_naviValue, 1, 0, 0);
    StoryStartChild(guide, &m_guide);
}

// Resume point: 172 leading.
int32_t AIChip_Cha06KorvNavi::Update() {
    if (m_set == 0 && m_begun) {
        float value = 0.0f;
        std::memcpy(&value, &m_setup.w[2], 4);
        Begin(int32_t(m_setup.w[0]), int32_t(m_setup.w[1]), value);
    }
    if (State() == kAIChipStateBegin) {
        StartGuide(0);
        StoryChipHooks& hooks = GetStoryChipHooks();
        if (hooks.createMapIcon != nullptr) StoryStartChild(hooks.createMapIcon(4, 72));
        SetState(172);
    }
    // The police come first: a guide replaced for the officers' coming or going leads on.
    const int32_t police = FindPoliceNear();
    // Swaps the guide only on a change between none and some, as a restart at each update would
    // never let it lead. Counts of 0, 2, 1, 0 start mode 1 at the 2, do nothing at the 1 and
    // return to mode 0 at the last 0.
    if (police > 0 && m_policeNear != 1) {
        AIChip::Abandon(&m_guide);
        StartGuide(1);
        m_policeNear = 1;
    } else if (police == 0 && m_policeNear != 0) {
        AIChip::Abandon(&m_guide);
        StartGuide(0);
        if (m_owner != nullptr) m_owner->m_placementFlags |= kKorvNaviCalmPlacementFlag;
        m_policeNear = 0;
    }
    const float s = StoryGround2(StreetPositionOf(m_owner), StreetPositionOf(m_player.get()));
    // Band 0 is near, 1 the middle, 2 anything beyond; a distance exactly on a limit falls into
    // the farther band.
    m_distanceBand = s < kKorvNaviNear2 ? 0 : s < kKorvNaviMid2 ? 1 : 2;
    // The leading guide's end is the end of this chip. A guide swapped in above already fills the
    // handle, so the swap does not read as an end.
    return StoryChildEnded(m_guide) ? kAIChipDone : kAIChipRunning;
}

// The action number travels as a float from here on. Null is passed on when no chip could be made,
// and StoryPushChip turns it down.
AIChip* CreateEscapeEdgeActionChild(int32_t entry, const EntityVec4& from, const EntityVec4& to, int32_t action) {
    auto* chip = static_cast<AIChip_PathEdgeAction*>(CreateAIChipPathEdgeAction());
    if (chip != nullptr) chip->Begin(entry, from, to, static_cast<float>(action));
    return chip;
}
