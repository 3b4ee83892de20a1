/*
 * Drives the onlookers around a scripted fight with three chips whose Update is a resumable state
 * machine: a return waits for the next update, while a continue runs the next state in the same
 * one. The walking-in chip starts its owner behind the spot, fades it in, then pushes the main
 * loop in front of itself with the spot and motion it saved. The main loop circles between keeping
 * its spot, testing for alarm and looking for downed fighters. The third chip only repeats its
 * motion and faces the player. A begin method has to fill the spot or motion before the first
 * Update.
 */
#include "src/wanderer/battle_wall_chips.h"

#include <cmath>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/team_wall.h"
#include "src/wanderer/walk_point.h"

namespace {

constexpr int32_t kBattleWallGuardPart = 18;
constexpr int32_t kBattleWallTurnStyle = 4;
// Both arrival radii, 0.3 here and 0.1 for the return, stay below kBattleWallSpotSlack (0.5), so
// an onlooker that has just arrived isn't at once sent walking again.
constexpr float kBattleWallWalkInRadius = 0.3f;
constexpr float kBattleWallReturnRadius = 0.1f;
constexpr float kBattleWallFadeStep = 0.02f;
constexpr int32_t kBattleWallCandidates = 10;
constexpr float kBattleWallStartNudge = 0.1f;
// Bounds how many states one update may pass through with continue. When it runs out, Update
// returns as running and the next call resumes from the stored state.
constexpr int32_t kBattleWallLoopGuard = 16;
constexpr int32_t kBattleWallActionSet = 14;
constexpr uint32_t kBattleWallMotionAtEnd = 0x8000;

// Resume points of the walking-in onlooker.
enum : uint32_t {
    kWallerStart = 1,
    kWallerWalking = 167,
    kWallerTurning = 174,
    kWallerHandOver = 175,
    kWallerAgain = 178,
};

// Resume points of the onlooker loop.
enum : uint32_t {
    kMainStart = 1,
    kMainArrive = 226,
    kMainArriveTurn = 232,
    kMainBack = 267,
    kMainBackTurn = 273,
    kMainAlarmed = 291,
    kMainCowerWalk = 307,
    kMainCowerTurn = 310,
    kMainCowering = 321,
    kMainFighterCheck = 330,
    kMainLooking = 342,
    kMainWatch = 349,
    kMainAlarmTest = 350,
};

enum : uint32_t {
    kNoBibiriStart = 1,
    kNoBibiriLoop = 77,
};

EntityVec4 BattleWallPosition(Entity* e) { return ReactPositionOf(e); }

// The walks of the loop: a default walk without a navigator, speed 2.0 and walk value B 1; the group is the
// owner's placement-record group.
AIChip* BattleWallMakeWalk(const EntityVec4& point, float radius) {
    auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
    if (walk == nullptr) return nullptr;
    AimParams params = AimParamsTo(point);
    params.arrivalRadius = radius;
    params.sightDistance = 0;
    params.pathGroup = 0;
    params.speed = 2.0f;
    params.walkValueA = 0;
    params.walkValueB = 1;
    params.keepFullSpeed = 0;
    params.shortcuts = 0;
    params.noFinalLineTest = 0;
    walk->BeginDefault(params, nullptr);
    return walk;
}

void BattleWallTeamThunk(void* context, TeamSubjectBase* team) {
    // The context is the chip that BeginInWall registered together with this function, so the cast
    // gives back the same object.
    static_cast<AIChip_ScenarioBTLWallerMain*>(context)->OnTeamEvent(team);
}

// One try of the start point: the farthest qualifying path point at walking distance `distance` behind the
// spot.
bool BattleWallTryStart(const EntityVec4& spot, const EntityVec4& facing, float distance, Entity* player,
                        EntityVec4* out) {
    if (player == nullptr) return false;
    // The search point lies straight behind the spot. With facing (0, 0, 1), a spot at z 20 and
    // distance 8 it is at z 12.
    const EntityVec4 s{spot.x - facing.x * distance, spot.y, spot.z - facing.z * distance, 1};
    EntityVec4 points[kBattleWallCandidates];
    const int32_t n = GetOnlookerWorld().ReachablePoints(s, distance, points, kBattleWallCandidates);
    const EntityVec4 p = BattleWallPosition(player);
    // Starting below zero lets a point exactly on the search point, at distance 0, still qualify,
    // and leaves a negative value as the sign that nothing did.
    float best = -1.0f;
    // The index is held below both the returned count and the array size, so a larger count can't
    // read past the points.
    for (int32_t i = 0; i < n && i < kBattleWallCandidates; ++i) {
        const EntityVec4& c = points[i];
        const float fromS = StreetDistance2(c, s);
        // Both distances are squared. A point 3 from the search point and 4 from the player passes
        // (16 > 9), one 4 from each is dropped, and on a tie for farthest the earlier point stays.
        if (StreetDistance2(c, p) <= fromS || fromS <= best) continue;
        best = fromS;
        *out = c;
    }
    if (best < 0) return false;
    const float len = std::sqrt(best);
    // Moves the chosen point 0.1 towards the search point: with a length of 4 and an x difference
    // of 4, x shifts by 0.1. The test avoids dividing by zero when the point is the search point
    // itself.
    if (len > 0) {
        out->x += (s.x - out->x) / len * kBattleWallStartNudge;
        out->y += (s.y - out->y) / len * kBattleWallStartNudge;
        out->z += (s.z - out->z) / len * kBattleWallStartNudge;
    }
    return true;
}

}  // namespace

EntityVec4 BattleWallStartPoint(Human* human, const EntityVec4& spot) {
    const int32_t heading = human != nullptr ? human->GetAngle() : 0;
    // Angles are 16-bit, with 0x10000 a full turn, so the mask wraps a negative heading into
    // range. At 0x4000 the facing is (1, 0, 0) and the search goes towards lower x.
    const EntityVec4 facing{vqd::angle16_sin(heading & 0xFFFF), 0, vqd::angle16_cos(heading & 0xFFFF), 0};
    Entity* player = GetOnlookerWorld().Player();
    EntityVec4 start;
    // The longer distance is tried first. A failed try leaves start untouched, and without a
    // player both fail, so the onlooker begins on its spot.
    if (BattleWallTryStart(spot, facing, 8.0f, player, &start)) return start;
    if (BattleWallTryStart(spot, facing, 5.0f, player, &start)) return start;
    return spot;
}

void BattleWallPlayOwnIdle(Human* human, int32_t ownMotion) {
    if (ownMotion != 0) GetReactBody().QueueMotion(human, ownMotion, false);
    else OnlookerQueueEntry(human, kOnlookerEntryIdle);
}

// ---- AIChip_ScenarioBTLWaller

void AIChip_ScenarioBTLWaller::Begin() {
    Human* owner = m_owner;
    // The spot has to be saved before the warp below, which moves the owner to the start point;
    // read afterwards, the place to walk to would be lost.
    m_spot = BattleWallPosition(owner);
    m_ownMotion = GetOnlookerWorld().OwnMotionId(owner);
    GetReactBody().WarpTo(owner, BattleWallStartPoint(owner, m_spot));
    m_opacity = 0;
    OnlookerSetFade(owner, 0);
    if (owner != nullptr) owner->SetFlags(owner->GetFlags() | kEntityFlagEngaged);
}

int32_t AIChip_ScenarioBTLWaller::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    OnlookerWorld& world = GetOnlookerWorld();
    for (int32_t guard = 0; guard < kBattleWallLoopGuard; ++guard) {
        switch (State()) {
        case kWallerStart:
        case kWallerAgain: {
            // A walk over the default street group, without shortcuts, speed 2.0 and walk value B 1.
            AIChip_AimAtPos* walk = OnlookerMakeWalk(m_spot, kBattleWallWalkInRadius, 0, 1, 0, 0, nullptr);
            ReactStartChild(walk, &m_walkHandle);
            SetState(kWallerWalking);
            return kAIChipRunning;
        }
        case kWallerWalking:
            if (m_walkHandle.chip != nullptr) {
                // Each update of the walk adds 0.02, so full opacity takes about 50 updates. A
                // walk of 30 gets to about 0.6, and the hand-over state then sets the rest at
                // once.
                m_opacity = std::fmin(1.0f, m_opacity + kBattleWallFadeStep);
                OnlookerSetFade(owner, m_opacity);
                return kAIChipRunning;
            }
            if (Entity* player = world.Player()) {
                OnlookerQueueEntry(owner, kOnlookerEntryStand);
                ReactStartChild(OnlookerMakeTurnToPoint(owner, BattleWallPosition(player), kBattleWallTurnStyle),
                                &m_turnHandle);
                SetState(kWallerTurning);
                return kAIChipRunning;
            }
            // Without a player there is nothing to turn to, so the hand-over follows in the same
            // update.
            SetState(kWallerHandOver);
            continue;
        case kWallerTurning:
            if (m_turnHandle.chip != nullptr) return kAIChipRunning;
            SetState(kWallerHandOver);
            continue;
        case kWallerHandOver: {
            m_opacity = 1.0f;
            OnlookerSetFade(owner, 1.0f);
            auto* main = static_cast<AIChip_ScenarioBTLWallerMain*>(AIChip_ScenarioBTLWallerMain::Create());
            if (main != nullptr) main->BeginAt(m_ownMotion, m_spot);
            ReactPushFront(this, main);
            // Should the main loop end, this chip walks its owner to the spot again and hands over
            // anew.
            SetState(kWallerAgain);
            return kAIChipRunning;
        }
        default:
            SetState(kWallerStart);
            continue;
        }
    }
    return kAIChipRunning;
}

// ---- AIChip_ScenarioBTLWallerMain

void AIChip_ScenarioBTLWallerMain::CommonSetUp() {
    Human* owner = m_owner;
    OnlookerWorld& world = GetOnlookerWorld();
    if (owner != nullptr) owner->m_placementFlags |= kOnlookerPlacementWatching;
    if (world.WatchesWithSet14(owner)) world.SetActionSet(owner, kBattleWallActionSet);
}

void AIChip_ScenarioBTLWallerMain::BeginFromScenario() {
    CommonSetUp();
    m_spot = BattleWallPosition(m_owner);
    m_ownMotion = GetOnlookerWorld().OwnMotionId(m_owner);
}

void AIChip_ScenarioBTLWallerMain::BeginAt(int32_t motion, const EntityVec4& spot) {
    CommonSetUp();
    m_ownMotion = motion;
    m_spot = spot;
    // The collision switched on here stays on until the watch state finds a motion that may be
    // left, or until Exit.
    GetReactBody().SetCollisionOn(m_owner, true);
}

void AIChip_ScenarioBTLWallerMain::BeginAtSpot(const EntityVec4& spot) {
    CommonSetUp();
    // Zero means no own motion: Update then walks to the spot before it watches, and idling uses
    // the action set's entry.
    m_ownMotion = 0;
    m_spot = spot;
}

void AIChip_ScenarioBTLWallerMain::BeginInWall(const EntityVec4& spot, int32_t wallId) {
    CommonSetUp();
    m_ownMotion = 0;
    m_spot = spot;
    m_wallId = wallId;
    if (CActionTeam* teams = GetTeamAction(); teams != nullptr && m_owner != nullptr) {
        // The category applies to what JoinTeam allocates, so the push and pop must stay paired
        // around that call.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        m_observer = teams->JoinTeam<TeamWall>(m_owner, wallId);
        vqd::heap_pop_category();
        // The callback holds a raw pointer to this chip, so the chip has to leave the team before
        // it goes away; Exit and the destructor both see to that.
        if (m_observer != nullptr) m_observer->AddCallback(&BattleWallTeamThunk, this);
    }
}

void AIChip_ScenarioBTLWallerMain::OnTeamEvent(TeamSubjectBase* team) {
    // The cast relies on the callback being registered only on a TeamWall observer. Events other
    // than reset and overlap leave the visibility as it is.
    const int32_t event = static_cast<TeamWall*>(team)->m_event;
    if (event == kTeamWallEventReset) GetOnlookerWorld().SetVisible(m_owner, 1);
    else if (event == kTeamWallEventOverlap) GetOnlookerWorld().SetVisible(m_owner, 0);
}

AIChip_ScenarioBTLWallerMain::~AIChip_ScenarioBTLWallerMain() {
    if (m_observer != nullptr) LeaveTeam(m_observer);
}

void AIChip_ScenarioBTLWallerMain::Exit() {
    GetReactBody().SetCollisionOn(m_owner, false);
    if (m_observer != nullptr) LeaveTeam(m_observer);
}

void AIChip_ScenarioBTLWallerMain::PushWalkToSpot(float radius) {
    ReactPushFront(this, BattleWallMakeWalk(m_spot, radius));
}

// Takes the first match in slot order, not the nearest. The range is compared squared on the
// ground: a fighter 9 away counts (81 < 100), one exactly 10 away doesn't. Passing null for found
// makes it a plain test, and found is left unset when the result is false.
bool AIChip_ScenarioBTLWallerMain::DownedFighterNear(Entity** found) {
    OnlookerWorld& world = GetOnlookerWorld();
    const EntityVec4 own = BattleWallPosition(m_owner);
    for (int32_t slot = 0; slot < kOnlookerFighterSlots; ++slot) {
        Entity* f = world.FighterInSlot(slot);
        if (f == nullptr || world.FighterState(f) != kBattleWallDownedState) continue;
        if (StreetGround2(BattleWallPosition(f), own) >= kBattleWallFighterRange * kBattleWallFighterRange)
            continue;
        if (found != nullptr) *found = f;
        return true;
    }
    return false;
}

bool AIChip_ScenarioBTLWallerMain::StartLookAtDownedFighter() {
    Entity* fighter = nullptr;
    if (!DownedFighterNear(&fighter)) return false;
    ReactStartChild(OnlookerMakeLook(fighter, 0), &m_lookHandle);
    return true;
}

// A calm round goes from kMainWatch through kMainAlarmTest to kMainFighterCheck within one update,
// and the return there ends it. Player and own position are read anew on each pass, so every state
// tests current values.
int32_t AIChip_ScenarioBTLWallerMain::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    OnlookerWorld& world = GetOnlookerWorld();
    for (int32_t guard = 0; guard < kBattleWallLoopGuard; ++guard) {
        Entity* player = world.Player();
        const EntityVec4 own = BattleWallPosition(owner);
        switch (State()) {
        case kMainStart:
            // This look is started without a handle, so the loop neither waits for it nor abandons
            // it later.
            if (player != nullptr) ReactStartChild(OnlookerMakeLook(player, 0), nullptr);
            // An onlooker with its own motion is taken to stand on its spot already and plays it
            // there; the others walk in first and resume at kMainArrive.
            if (m_ownMotion == 0) {
                PushWalkToSpot(kBattleWallWalkInRadius);
                SetState(kMainArrive);
                return kAIChipRunning;
            }
            body.QueueMotion(owner, m_ownMotion, false);
            SetState(kMainWatch);
            return kAIChipRunning;

        case kMainArrive:
            if (player != nullptr) {
                OnlookerQueueEntry(owner, kOnlookerEntryStand);
                // m_lookHandle tracks the turn here and the look at a downed fighter elsewhere.
                // Sharing it works because each state that uses it waits for the handle to clear,
                // or abandons its chip, before the loop moves on.
                ReactStartChild(OnlookerMakeTurnToPoint(owner, BattleWallPosition(player), kBattleWallTurnStyle),
                                &m_lookHandle);
                SetState(kMainArriveTurn);
                return kAIChipRunning;
            }
            OnlookerQueueEntry(owner, kOnlookerEntryIdle);
            SetState(kMainWatch);
            return kAIChipRunning;

        case kMainArriveTurn:
            if (m_lookHandle.chip != nullptr) return kAIChipRunning;
            OnlookerQueueEntry(owner, kOnlookerEntryIdle);
            SetState(kMainWatch);
            return kAIChipRunning;

        case kMainWatch:
            if (OnlookerMotionMayBeLeft(owner)) {
                body.SetCollisionOn(owner, false);
                BattleWallPlayOwnIdle(owner, m_ownMotion);
            }
            // Compared squared: 0.4 off the spot (0.16 against 0.25) is tolerated, 0.6 (0.36)
            // sends the onlooker back.
            if (StreetDistance2(own, m_spot) > kBattleWallSpotSlack * kBattleWallSpotSlack) {
                PushWalkToSpot(kBattleWallReturnRadius);
                SetState(kMainBack);
                return kAIChipRunning;
            }
            SetState(kMainAlarmTest);
            continue;

        case kMainAlarmTest:
            if (player != nullptr &&
                StreetDistance2(BattleWallPosition(player), own) < kBattleWallAlarmRange * kBattleWallAlarmRange &&
                world.PlayerPartState2(kBattleWallGuardPart)) {
                // A draw of 37 gives a delay of 7. Returning here puts the alarmed state in a
                // later update, where the player's distance is measured again.
                m_delay = Random15() % kBattleWallAlarmDelays;
                SetState(kMainAlarmed);
                return kAIChipRunning;
            }
            SetState(kMainFighterCheck);
            continue;

        case kMainBack:
            if (player != nullptr) {
                OnlookerQueueEntry(owner, kOnlookerEntryStand);
                ReactStartChild(OnlookerMakeTurnToPoint(owner, BattleWallPosition(player), kBattleWallTurnStyle),
                                &m_lookHandle);
                SetState(kMainBackTurn);
                return kAIChipRunning;
            }
            // The walk back replaced the motion, so the idle is queued again before the loop goes
            // on with the alarm test.
            BattleWallPlayOwnIdle(owner, m_ownMotion);
            SetState(kMainAlarmTest);
            continue;

        case kMainBackTurn:
            if (m_lookHandle.chip != nullptr) return kAIChipRunning;
            BattleWallPlayOwnIdle(owner, m_ownMotion);
            SetState(kMainAlarmTest);
            continue;

        case kMainAlarmed:
            body.SetCollisionOn(owner, true);
            // The second, tighter range decides on cowering, and the guard isn't tested again. A
            // player 7 away raises the alarm (49 < 100) but causes no flinch (49 >= 25), so the
            // loop goes on to the fighter check.
            if (player != nullptr &&
                StreetDistance2(BattleWallPosition(player), own) < kBattleWallCowerRange * kBattleWallCowerRange) {
                OnlookerPlayFlinch(owner);
                SetState(kMainCowering);
                return kAIChipRunning;
            }
            SetState(kMainFighterCheck);
            continue;

        case kMainCowering:
            // Holds until the flinch may be left; walking off sooner would cut it short.
            if (!OnlookerMotionMayBeLeft(owner)) return kAIChipRunning;
            body.SetCollisionOn(owner, false);
            // This walk is a tracked child rather than one pushed in front, so the loop keeps
            // being updated and polls the handle in the next state.
            ReactStartChild(BattleWallMakeWalk(m_spot, kBattleWallWalkInRadius), &m_walkHandle);
            SetState(kMainCowerWalk);
            return kAIChipRunning;

        case kMainCowerWalk:
            if (m_walkHandle.chip != nullptr) return kAIChipRunning;
            if (player != nullptr) {
                OnlookerQueueEntry(owner, kOnlookerEntryStand);
                ReactStartChild(OnlookerMakeTurnToPoint(owner, BattleWallPosition(player), kBattleWallTurnStyle),
                                &m_lookHandle);
                SetState(kMainCowerTurn);
                return kAIChipRunning;
            }
            BattleWallPlayOwnIdle(owner, m_ownMotion);
            SetState(kMainFighterCheck);
            continue;

        case kMainCowerTurn:
            if (m_lookHandle.chip != nullptr) return kAIChipRunning;
            BattleWallPlayOwnIdle(owner, m_ownMotion);
            SetState(kMainFighterCheck);
            continue;

        case kMainFighterCheck:
            if (StartLookAtDownedFighter()) {
                SetState(kMainLooking);
                return kAIChipRunning;
            }
            OnlookerFacePlayer(owner);
            SetState(kMainWatch);
            return kAIChipRunning;

        case kMainLooking:
            // The look lasts while some downed fighter is in range, which need not be the one it
            // was started on.
            if (m_lookHandle.chip != nullptr && DownedFighterNear(nullptr)) return kAIChipRunning;
            // The look may have ended by itself, which leaves the handle empty; otherwise it has
            // to be stopped before the owner faces the player again.
            if (m_lookHandle.chip != nullptr) AIChip::Abandon(&m_lookHandle);
            OnlookerFacePlayer(owner);
            SetState(kMainWatch);
            return kAIChipRunning;

        default:
            SetState(kMainWatch);
            continue;
        }
    }
    return kAIChipRunning;
}

AIChip* AIChip_ScenarioBTLWallerMain::Create() {
    return CreateAIChipOfKind<AIChip_ScenarioBTLWallerMain>(AIChip_ScenarioBTLWallerMain::kKind);
}

AIChip* CreateAIChipScenarioBTLWallerMain() { return AIChip_ScenarioBTLWallerMain::Create(); }

// ---- AIChip_ScenarioBTLWallerNoBibiri

namespace {
// The loop restarts its motion once the motion stands at its end (bit 0x8000 of the end bits), not when it
// merely wrapped (0x4000); a human without a motion asks the body.
bool BattleWallMotionAtEnd(Human* human) {
    if (human->m_motion == nullptr) return OnlookerMotionMayBeLeft(human);
    // Only the end bit counts: a status of 0x4000 gives false, 0xC000 gives true.
    return (human->m_motion->mainStatus & kBattleWallMotionAtEnd) != 0;
}
}  // namespace

void AIChip_ScenarioBTLWallerNoBibiri::Begin() {
    m_ownMotion = GetOnlookerWorld().OwnMotionId(m_owner);
    GetReactBody().SetGroundCollision(m_owner, true);
}

// The start state runs once and is never set again, so from then on the chip stays in its loop
// until the owner is gone.
int32_t AIChip_ScenarioBTLWallerNoBibiri::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    if (State() == kNoBibiriStart) {
        if (Entity* player = GetOnlookerWorld().Player()) ReactStartChild(OnlookerMakeLook(player, 0), nullptr);
        BattleWallPlayOwnIdle(owner, m_ownMotion);
        SetState(kNoBibiriLoop);
        return kAIChipRunning;
    }
    // Queued only at the motion's end, since doing so on every update would keep starting it over.
    // Facing the player, by contrast, is repeated each time so the owner follows his movement.
    if (BattleWallMotionAtEnd(owner)) BattleWallPlayOwnIdle(owner, m_ownMotion);
    OnlookerFacePlayer(owner);
    return kAIChipRunning;
}
