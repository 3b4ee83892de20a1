/*
 * Runs the bystanders of street fights as three resumable state machines: one keeps its distance
 * from a fight near a wall, one watches from where it was placed, and one walks to a crowd spot
 * and plays gestures. Update switches on State(); a continue enters the next state within the same
 * call, while returning kAIChipRunning leaves it for a later one. Walks, turns and looks are child
 * chips built by the shared helpers, and states wait on their handles or on the end of a queued
 * motion. Begin must come before Update because it stores the place to return to. The wall and
 * crowd variants also register callbacks carrying their own address there, which Exit has to undo.
 */
#include "src/wanderer/onlooker_chips.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/entity/wall.h"
#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/battle_wall_chips.h"
#include "src/wanderer/crowd_spot.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/team_wall.h"
#include "src/wanderer/walk_point.h"

// A row is played from left to right until kOnlookerGestureEnd. Row numbers matter to
// AIChip_DynamicCrowd::Update: rows 2 and 3 are the choices for busy hands, and row 6 spawns the
// phone, so reordering the table means changing those numbers too.
const int32_t kOnlookerGestures[kOnlookerGestureRows][kOnlookerGestureRowLength] = {
    {259, kOnlookerGestureEnd, kOnlookerGestureEnd, kOnlookerGestureEnd},
    {257, kOnlookerGestureEnd, kOnlookerGestureEnd, kOnlookerGestureEnd},
    {298, kOnlookerGestureEnd, kOnlookerGestureEnd, kOnlookerGestureEnd},
    {272, kOnlookerGestureEnd, kOnlookerGestureEnd, kOnlookerGestureEnd},
    {319, 317, 316, kOnlookerGestureEnd},
    {282, 280, 279, kOnlookerGestureEnd},
    {132, 131, 130, kOnlookerGestureEnd},  // phone out, look at it, put it away
};

namespace {

constexpr float kOnlookerNodeRadius = 0.5f;
constexpr const char* kOnlookerNodeName = "PathNode";
constexpr uint32_t kOnlookerDefaultGroup = 0x7000000;
constexpr float kOnlookerSightDistance = 10.0f;
constexpr float kOnlookerWalkSpeed = 2.0f;
constexpr int32_t kOnlookerTurnStyle = 4;
constexpr int32_t kOnlookerPlayerGuardPart = 18;
constexpr float kOnlookerObjectLift = 0.1f;
// Smaller than kOnlookerObjectLift, so the probe sphere ends 0.1 - 0.09 = 0.01 above the owner's
// own height and does not touch what lies level with its position.
constexpr float kOnlookerProbeRadius = 0.09f;
constexpr float kOnlookerHomeLift = 0.1f;
constexpr float kOnlookerHurryRate = 1.2f;
// Multiplied by a draw from 0 to 9, so an approaching onlooker stops 0 to 2.7 outside the inner
// radius.
constexpr float kOnlookerApproachStep = 0.3f;
constexpr int32_t kOnlookerPhoneHand = 3;
constexpr int32_t kOnlookerPropHand = 1;
// Motions during which a flinch would look wrong.
constexpr int32_t kOnlookerNoFlinchMotions[] = {1947, 2001, 2841};
// Upper bound on the states run in one Update. A chain of continues that never reached a return
// would otherwise hang the frame; after 16 passes the chip simply resumes from its current state
// next time.
constexpr int32_t kOnlookerLoopGuard = 16;

// Resume points of the wall onlooker.
enum : uint32_t {
    // These are the case labels of one switch, so they must differ but need not be consecutive. A
    // value without a case ends up in kAudienceEvaluate.
    kAudienceStart = 1,
    kAudienceSettle = 514,
    kAudienceWarpFadeIn = 534,
    kAudienceWarpProp = 538,
    kAudienceSettleTurn = 551,
    kAudienceSettleProp = 554,
    kAudienceApproach = 578,
    kAudienceApproachWalk = 610,
    kAudienceApproachProp = 630,
    kAudienceBackOff = 641,
    kAudienceBackOffWalk = 711,
    kAudienceBackOffTurn = 721,
    kAudienceBackOffTurnWait = 723,
    kAudienceBackOffProp = 727,
    kAudienceWalkBack = 735,
    kAudienceWalkBackWalk = 754,
    kAudienceWalkBackTurn = 764,
    kAudienceWalkBackTurnWait = 765,
    kAudienceWalkBackProp = 769,
    kAudienceAfterIdle = 787,
    kAudienceFlinch = 834,
    kAudienceFlinchWait = 894,
    kAudienceIdleTail = 930,
    kAudienceEvaluate = 931,
    kAudienceWatch = 932,
};

// Resume points of the placed onlooker.
enum : uint32_t {
    // The value 1 occurs in all three enums without conflict, because each enum belongs to the
    // State() of a different chip class.
    kFixedStart = 1,
    kFixedFlinch = 201,
    kFixedWalkHome = 218,
    kFixedTurn = 223,
    kFixedFlinchWait = 228,
    kFixedWatch = 241,
};

// Resume points of the crowd onlooker.
enum : uint32_t {
    kCrowdWalk = 1,
    kCrowdTurn = 79,
    kCrowdArrived = 81,
    kCrowdGestureWait = 140,
    kCrowdPlay = 141,
    kCrowdChooseRow = 153,
};

EntityVec4 OnlookerPosition(Entity* e) { return ReactPositionOf(e); }

// A child counts as running while its handle still points to a chip. The waiting states depend on
// the handle being cleared when the child ends.
bool OnlookerRunning(const AIChipHandle& h) { return h.chip != nullptr; }

// The context is the chip that registered the callback in Begin, so the registration must not
// outlive the chip; ReleaseHeld leaves the team for that reason.
void OnlookerTeamThunk(void* context, TeamSubjectBase* team) { static_cast<AIChip_Audience*>(context)->OnTeamEvent(team); }
void OnlookerSpotGoneThunk(void* context) { static_cast<AIChip_DynamicCrowd*>(context)->OnSpotGone(); }

CActionWandererManager* OnlookerWanderers() {
    return GetWandererManager();
}

}  // namespace

// ---- shared helpers

int32_t OnlookerQueueEntry(Human* human, int32_t entry) {
    ReactBody& body = GetReactBody();
    // The entry is looked up in the human's action set first, so the same entry can give different
    // motions for different people.
    const int32_t motion = body.ActionSetMotion(human, entry);
    // Without a usable motion nothing is queued and -1 comes back. AIChip_DynamicCrowd keeps the
    // result and tests it for being non-negative before asking for the command's state.
    return motion > 0 ? body.QueueMotion(human, motion, false) : -1;
}

bool OnlookerMotionMayBeLeft(Human* human) { return GetReactBody().MotionEnded(human); }

// Returns an index below n, or 0 when n is not positive, and makes index 2 rarer. With n = 4 each
// index is first drawn about one time in four, but half of the 2s are redrawn as 0 or 1, giving
// roughly 5/16, 5/16, 1/8 and 1/4. Index 2 can only come up when n is at least 3, and the redraw
// gives 0 or 1, so the result stays in range.
int32_t OnlookerPickCowerIndex(int32_t n) {
    if (n <= 0) return 0;
    const int32_t i = Random15() % n;
    if (i != 2) return i;
    if ((Random15() & 1) != 0) return 2;
    return Random15() & 1;
}

void OnlookerPlayFlinch(Human* human) { AIChip_Audience::PlayFlinch(human); }

void AIChip_Audience::PlayFlinch(Human* human) {
    int32_t motions[kOnlookerFlinchVariants] = {};
    // The count is clamped to the array size, because it is used afterwards to choose an element
    // of motions.
    const int32_t n = std::min(GetOnlookerWorld().ActionSetMotions(human, kOnlookerEntryFlinch, motions,
                                                                   kOnlookerFlinchVariants),
                               kOnlookerFlinchVariants);
    if (n > 0) {
        GetReactBody().QueueMotion(human, motions[OnlookerPickCowerIndex(n)], false);
        return;
    }
    // Reached when the set lists no variants: the single flinch entry is queued instead, and if
    // that has no motion either, nothing is played.
    OnlookerQueueEntry(human, kOnlookerEntryFlinch);
}

// The player has to be within kOnlookerDangerRange first; a dangerous object next to the human
// does not count while the player is absent or farther away. Distances are compared squared, which
// spares a square root.
bool AIChip_Audience::IsDangerNear(Human* human) {
    OnlookerWorld& world = GetOnlookerWorld();
    Entity* player = world.Player();
    if (player == nullptr || human == nullptr) return false;
    const EntityVec4 p = OnlookerPosition(human);
    if (StreetDistance2(OnlookerPosition(player), p) >= kOnlookerDangerRange * kOnlookerDangerRange) return false;
    return world.PlayerPartState2(kOnlookerPlayerGuardPart) || world.DangerousObjectNear(p);
}

void OnlookerFacePlayer(Human* human) {
    Entity* player = GetOnlookerWorld().Player();
    if (player == nullptr || human == nullptr) return;
    const EntityVec4 p = OnlookerPosition(human), q = OnlookerPosition(player);
    // Sets the heading directly from the x and z differences, without a child chip, so the
    // watching states can call it on every pass. Larger turns after a walk go through
    // OnlookerMakeTurnToPoint instead.
    GetReactBody().SetHeading(human, ReactHeadingOf(q.x - p.x, q.z - p.z));
}

void OnlookerSetFade(Human* human, float alpha) {
    if (human == nullptr) return;
    // The flag and the value belong together, so fading states call this again on each update with
    // the new alpha.
    human->m_oneShotAlphaFlag = 1;
    human->m_oneShotAlpha = alpha;
}

// The look follows the target only while it is nearer than the range (a range of 0: always).
AIChip* OnlookerMakeLook(Entity* target, float within) {
    // The chip is only prepared here; it begins to work once the caller passes it to
    // ReactStartChild. The result is null when no chip could be created.
    auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt());
    if (look == nullptr) return nullptr;
    if (within > 0.0f)
        look->BeginWithin(target, within);
    else
        look->Begin(target);
    return look;
}

AIChip* OnlookerMakeTurnToPoint(Human* /*human*/, const EntityVec4& point, int32_t style) {
    auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn());
    if (turn != nullptr) turn->BeginToPoint(point, style);
    return turn;
}

// Builds the walk shared by all three onlookers; sight distance, path group and speed are fixed,
// while the caller chooses the arrival radius and walk values. The wall onlooker passes its own
// navigator, which it keeps across walks and deletes in ReleaseHeld, so a walk using it must not
// run on after that. The other two pass null.
AIChip_AimAtPos* OnlookerMakeWalk(const EntityVec4& point, float radius, int32_t walkValueA, int32_t walkValueB,
                                  uint8_t shortcuts, uint8_t noFinalLineTest, AimNavigator* navigator) {
    auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
    if (walk == nullptr) return nullptr;
    AimParams params = AimParamsTo(point);
    params.arrivalRadius = radius;
    params.sightDistance = kOnlookerSightDistance;
    params.pathGroup = kOnlookerDefaultGroup;
    params.speed = kOnlookerWalkSpeed;
    params.walkValueA = walkValueA;
    params.walkValueB = walkValueB;
    params.shortcuts = shortcuts;
    params.noFinalLineTest = noFinalLineTest;
    walk->BeginDefault(params, navigator);
    return walk;
}

Entity* OnlookerCreateNode(const EntityVec4& point) {
    // The push selects the heap category for the node's allocation and must be matched by the pop
    // below, also when the allocation fails, or later allocations would land in the wrong
    // category.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    auto* node = new (std::nothrow) PathNode(point, kOnlookerNodeRadius);
    if (node != nullptr) {
        // The node is marked active and registered only if it was allocated; on failure the caller
        // gets null, and StartWalkHome then falls back to m_home.
        node->SetFlags(node->GetFlags() | kEntityFlagActive);
        node->SetNameAndRegister(kOnlookerNodeName);
    }
    vqd::heap_pop_category();
    return node;
}

void OnlookerDeleteNode(Entity* node) {
    if (node == nullptr) return;
    // The node must leave the active list before it is deleted, otherwise the manager would keep a
    // pointer to freed memory.
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(node);
    ++g_EntityChangeCounter;
    delete node;
}

const char* OnlookerPhoneModel(int32_t carryCategory) {
    // Categories 2 to 4 share one model and 5 has its own; every other value, including 0 and
    // negative ones, gets the last model.
    if (carryCategory >= 2 && carryCategory <= 4) return "ACYAM0100";
    if (carryCategory == 5) return "ACYAM0102";
    return "ACQEB0101";
}

// The casts are unchecked, so the chip must really be of the kind that command names. False means
// a null chip or a command not handled here, and in both cases nothing has been begun.
bool OnlookerBeginFromCommand(int32_t command, AIChip* chip, const void* block) {
    if (chip == nullptr) return false;
    const auto* b = static_cast<const WandererCommandBlock*>(block);
    switch (command) {
    case kAIChipKindFixedAudience:
        // Only the first word of the block is used. A missing block gives 0, and since the placed
        // onlooker flinches only for the value 1, it then just watches.
        static_cast<AIChip_FixedAudience*>(chip)->Begin(b != nullptr ? int32_t(b->w[0]) : 0);
        return true;
    case AIChip_ScenarioBTLWaller::kKind:
        static_cast<AIChip_ScenarioBTLWaller*>(chip)->Begin();
        return true;
    case AIChip_ScenarioBTLWallerMain::kKind:
        static_cast<AIChip_ScenarioBTLWallerMain*>(chip)->BeginFromScenario();
        return true;
    case AIChip_ScenarioBTLWallerNoBibiri::kKind:
        static_cast<AIChip_ScenarioBTLWallerNoBibiri*>(chip)->Begin();
        return true;
    default:
        return false;
    }
}

// ---- AIChip_Audience

void AIChip_Audience::Begin(const EntityVec4& home, int32_t wallId, float alpha) {
    Human* owner = m_owner;
    if (owner == nullptr) return;
    OnlookerWorld& world = GetOnlookerWorld();
    // The lifted point is what gets stored, so the node, the distance checks and the warp all work
    // with a home 0.1 above the given one.
    m_home = EntityVec4{home.x, home.y + kOnlookerHomeLift, home.z, home.w};
    m_wallId = wallId;
    if (CActionTeam* teams = GetTeamAction()) {
        m_wallObserver = teams->JoinTeam<TeamWall>(owner, wallId);
        // Wall events reach this chip through OnlookerTeamThunk from here on. Without a team
        // manager or an observer the chip still works but hears nothing about the wall.
        if (m_wallObserver != nullptr) m_wallObserver->AddCallback(&OnlookerTeamThunk, this);
    }
    m_fightRadius = 0;
    m_fightCentre = EntityVec4{};
    m_backing = 0;
    // One navigator serves every walk of this chip, so it is created once here instead of per
    // walk.
    m_navigator = CreateAimNavigator();
    m_homeNode.reset(OnlookerCreateNode(m_home));
    m_alpha = alpha;
    OnlookerSetFade(owner, alpha);
    if (owner != nullptr) owner->m_placementFlags |= kOnlookerPlacementWatching;
    if (world.WatchesWithSet14(owner)) world.SetActionSet(owner, 14);
    // Counts the updates spent on the first walk home; kAudienceSettle allows the warp only after
    // the count has reached kOnlookerSettleFrames.
    m_settleFrames = 1;
    if (owner != nullptr) owner->m_statusWord |= kOnlookerWalkerSettled;
    // Every second onlooker on average stands farther back.
    if ((Random15() & 1) == 0) m_extraDistance = float(Random15()) / 32767.0f * 5.0f + 8.0f;
    else m_extraDistance = 0;
    world.ClearMotionCommands(owner);
    GetReactBody().QueueIdle(owner, 0);
}

void AIChip_Audience::OnTeamEvent(TeamSubjectBase* team) {
    auto* wall = static_cast<TeamWall*>(team);
    Human* owner = m_owner;
    OnlookerWorld& world = GetOnlookerWorld();
    switch (wall->m_event) {
    case kTeamWallEventReset:
        world.SetVisible(owner, 1);
        break;
    case kTeamWallEventOverlap:
        world.SetVisible(owner, 0);
        // A held prop is dropped along with hiding the owner. UpdateProp returns early for a
        // hidden owner, so it could not be relied on to remove it later.
        if (owner != nullptr && (owner->m_statusWord & kOnlookerWalkerHoldsProp) != 0) {
            world.DropHeldObject(owner, kOnlookerPropHand);
            owner->m_statusWord &= ~kOnlookerWalkerHoldsProp;
        }
        break;
    case kTeamWallEventPush:
        // Only homes close to the push point move, by half of the wall's heading vector and
        // against it. A heading of (0, 0, 1) takes 0.5 off the home's z.
        if (StreetDistance2(wall->m_pushPoint, m_home) < kOnlookerPushRadius * kOnlookerPushRadius) {
            EntityVec4 forward;
            if (Entity* w = wall->m_wall) forward = w->GetHeadingDir0();
            m_home.x -= forward.x * 0.5f;
            m_home.y -= forward.y * 0.5f;
            m_home.z -= forward.z * 0.5f;
            // The node has to follow m_home, because the walk from the fight aims at the node
            // while the short walk back aims at m_home.
            if (Entity* node = m_homeNode.get()) node->SetPositionRaw(m_home);
        }
        break;
    case kTeamWallEventClear:
        // The owner is shown again only if it stands near the first box point; one farther away
        // stays as it was.
        if (StreetDistance2(OnlookerPosition(owner), wall->m_box[0]) < kOnlookerBoxShowRange * kOnlookerBoxShowRange)
            world.SetVisible(owner, 1);
        break;
    default:
        break;
    }
}

void AIChip_Audience::Exit() {
    // The owner's last position is handed back as a start point before the chip releases what it
    // holds.
    if (CActionWandererManager* wanderers = OnlookerWanderers()) wanderers->AddStartPoint(OnlookerPosition(m_owner));
    ReleaseHeld();
}

void AIChip_Audience::ReleaseHeld() {
    // The node is deleted by hand and the reference cleared right after, so a repeated call passes
    // null, which OnlookerDeleteNode ignores.
    OnlookerDeleteNode(m_homeNode.get());
    m_homeNode.reset(nullptr);
    delete m_navigator;
    m_navigator = nullptr;
    if (m_wallObserver != nullptr) LeaveTeam(m_wallObserver);
}

void AIChip_Audience::ComputeFightCentre() {
    OnlookerWorld& world = GetOnlookerWorld();
    Entity* fighters[kOnlookerFighterSlots];
    const int32_t n = world.BattleFighters(fighters, kOnlookerFighterSlots);
    EntityVec4 c;
    // Sums the positions and divides by their number. Fighters at x = 2 and x = 4 with the player
    // at x = 0 give 6 / 3 = 2. With no fighters the player is not counted either.
    if (n > 0) {
        int32_t summed = n;
        for (int32_t i = 0; i < n; ++i) {
            const EntityVec4 p = OnlookerPosition(fighters[i]);
            c.x += p.x;
            c.y += p.y;
            c.z += p.z;
        }
        if (Entity* player = world.Player()) {
            const EntityVec4 p = OnlookerPosition(player);
            c.x += p.x;
            c.y += p.y;
            c.z += p.z;
            ++summed;
        }
        // The mean of the positions summed: without a player the opponents alone.
        const float k = 1.0f / float(summed);
        c = EntityVec4{c.x * k, c.y * k, c.z * k, 0};
    }
    // Timid onlookers keep the fight farther off.
    if (world.IsTimid(m_owner))
        c = EntityVec4{(c.x + m_home.x) * 0.5f, (c.y + m_home.y) * 0.5f, (c.z + m_home.z) * 0.5f, 0};
    m_fightCentre = c;
}

void AIChip_Audience::ComputeRadii() {
    OnlookerWorld& world = GetOnlookerWorld();
    Entity* fighters[kOnlookerFighterSlots];
    const int32_t n = world.BattleFighters(fighters, kOnlookerFighterSlots);
    float largest = 0;
    // Measured from m_fightCentre, so ComputeFightCentre must have run for the current positions
    // first.
    for (int32_t i = 0; i < n; ++i)
        largest = std::max(largest, std::sqrt(StreetDistance2(m_fightCentre, OnlookerPosition(fighters[i]))));
    if (n != 2) {
        // Each fighter adds one unit of room: three fighters with the farthest 2 from the centre
        // give a radius of 5. No fighters give 0.
        m_fightRadius = n > 0 ? largest + float(n) : 0.0f;
    } else {
        m_fightRadius = largest;
        AdjustRadiusForDuel(fighters, largest);
    }
    const float r1 = float(Random15()) / 32767.0f;
    const float r2 = float(Random15()) / 32767.0f;
    const float r3 = float(Random15()) / 32767.0f;
    // All three radii share this base, so their order is partly guaranteed. With a fight radius of
    // 2 and no extra distance it is 7, giving an inner radius of 7 to 8.5, a walk stop of 7 to
    // 10.5 and an outer radius of 11.5 to 13. Inner and outer stay at least 3 apart, which leaves
    // a band where the onlooker just stands. The draws are new on each call, so the limits shift a
    // little between checks.
    const float base = 4.0f + m_fightRadius + 1.0f + m_extraDistance;
    m_innerRadius = r1 * 1.5f + base;
    m_walkStopRadius = r2 * 3.5f + base;
    m_outerRadius = r3 * 1.5f + base + 4.5f;
}

void AIChip_Audience::AdjustRadiusForDuel(Entity* const* fighters, float largest) {
    // How far apart the two stand as seen from this onlooker.
    Entity* player = GetOnlookerWorld().Player();
    if (player == nullptr) return;
    const EntityVec4 own = OnlookerPosition(m_owner);
    const float toPlayer = std::sqrt(StreetDistance2(own, OnlookerPosition(player)));
    // Reads fighters[1], so two entries must have been filled; ComputeRadii calls this only when n
    // is 2.
    const float toLast = std::sqrt(StreetDistance2(own, OnlookerPosition(fighters[1])));
    const float half = std::fabs(toPlayer - toLast) * 0.5f;
    // The estimate can only shrink the radius. Distances of 10 and 6 give half = 2: with largest =
    // 3 the radius becomes 2, with largest = 1.5 it stays 1.5.
    if (half <= largest) m_fightRadius = half;
}

void AIChip_Audience::CheckCrowding() {
    const EntityVec4 p = OnlookerPosition(m_owner);
    // On an overlap near the feet the owner's collision is switched off, so it can pass instead of
    // getting stuck. Nothing here switches it on again; the states that start a walk or a flinch
    // do that.
    if (GetOnlookerWorld().SphereOverlaps(EntityVec4{p.x, p.y + kOnlookerObjectLift, p.z, 1}, kOnlookerProbeRadius,
                                          kOnlookerCrowdingMask))
        GetReactBody().SetCollisionOn(m_owner, false);
}

void AIChip_Audience::UpdateProp() {
    Human* owner = m_owner;
    if (owner == nullptr || (owner->GetFlags() & kEntityFlagHidden) != 0) return;
    OnlookerWorld& world = GetOnlookerWorld();
    // The prop follows the motion playing now, not the one queued last. The states that call this
    // therefore come after the idle has been queued and m_delay set.
    const int32_t motion = GetReactBody().CurrentMotion(owner);
    if (motion == 3676 || motion == 3677) {
        world.SpawnHeldObject(owner, "ACYAM0100", kOnlookerPropHand);
        owner->m_statusWord |= kOnlookerWalkerHoldsProp;
    } else if (motion == 3672 || motion == 3673) {
        world.SpawnHeldObject(owner, "ACQEB0101", kOnlookerPropHand);
        owner->m_statusWord |= kOnlookerWalkerHoldsProp;
    } else if ((owner->m_statusWord & kOnlookerWalkerHoldsProp) != 0) {
        world.DropHeldObject(owner, kOnlookerPropHand);
        owner->m_statusWord &= ~kOnlookerWalkerHoldsProp;
    }
}

void AIChip_Audience::StartWalkHome(bool toNode) {
    EntityVec4 target = m_home;
    // The position is read once, as the walk starts, so a push that moves home later does not
    // redirect a walk already under way.
    if (toNode && m_homeNode.get() != nullptr) target = OnlookerPosition(m_homeNode.get());
    // The walk home from the edge hurries (style 2); the short walk back strolls.
    AIChip_AimAtPos* walk = toNode ? OnlookerMakeWalk(target, 0.2f, 0, 2, 1, 1, m_navigator)
                                   : OnlookerMakeWalk(target, 0.2f, 1, 0, 1, 1, m_navigator);
    ReactStartChild(walk, &m_walkHandle);
}

// After a walk: with a player the owner stands, then turns to him; without one it idles at once.
int32_t AIChip_Audience::AfterWalkTurn(uint32_t turnState, uint32_t idleState) {
    Human* owner = m_owner;
    // Collision goes off once the walk is over, and the next state that moves the owner switches
    // it on again.
    GetReactBody().SetCollisionOn(owner, false);
    if (GetOnlookerWorld().Player() != nullptr) {
        OnlookerQueueEntry(owner, kOnlookerEntryStand);
        m_delay = 1;
        SetState(turnState);
    } else {
        OnlookerQueueEntry(owner, kOnlookerEntryIdle);
        m_delay = 1;
        SetState(idleState);
    }
    return kAIChipRunning;
}

int32_t AIChip_Audience::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    OnlookerWorld& world = GetOnlookerWorld();
    for (int32_t guard = 0; guard < kOnlookerLoopGuard; ++guard) {
        // Read anew on every pass, because a state may have moved the owner earlier in the same
        // call.
        const EntityVec4 own = OnlookerPosition(owner);
        switch (State()) {
        case kAudienceStart:
            ReactStartChild(OnlookerMakeLook(world.Player(), kOnlookerLookRange), nullptr);
            body.SetCollisionOn(owner, true);
            if (world.Player() != nullptr) {
                // The first walk goes home while the owner fades in. Without a player there is no
                // walk, and evaluation starts at once.
                StartWalkHome(true);
                SetState(kAudienceSettle);
                return kAIChipRunning;
            }
            SetState(kAudienceEvaluate);
            continue;

        case kAudienceSettle:
            if (OnlookerRunning(m_walkHandle)) {
                m_alpha = std::min(1.0f, m_alpha + kOnlookerFadeStep);
                OnlookerSetFade(owner, m_alpha);
                if (m_settleFrames < kOnlookerSettleFrames) {
                    ++m_settleFrames;
                    return kAIChipRunning;
                }
                // Too slow to get home: vanish while nobody sees it and appear at home.
                if (StreetDistance2(own, m_home) > kOnlookerHomeFar * kOnlookerHomeFar && !world.InView(owner)) {
                    m_alpha = 0;
                    OnlookerSetFade(owner, 0);
                    m_settleFrames = 0;
                    // The walk is abandoned before the warp so that it does not go on steering the
                    // owner along its old path.
                    AIChip::Abandon(&m_walkHandle);
                    body.WarpTo(owner, m_home);
                    OnlookerQueueEntry(owner, kOnlookerEntryStand);
                    SetState(kAudienceWarpFadeIn);
                }
                return kAIChipRunning;
            }
            m_alpha = 1.0f;
            OnlookerSetFade(owner, 1.0f);
            ComputeGeometry();
            OnlookerQueueEntry(owner, kOnlookerEntryStand);
            // An owner that settled close to the fight turns to the player before idling; the
            // others go straight to evaluation.
            if (StreetDistance2(own, m_fightCentre) < m_innerRadius * m_innerRadius && world.Player() != nullptr) {
                ReactStartChild(OnlookerMakeTurnToPoint(owner, OnlookerPosition(world.Player()), kOnlookerTurnStyle),
                                &m_turnHandle);
                SetState(kAudienceSettleTurn);
                return kAIChipRunning;
            }
            SetState(kAudienceEvaluate);
            continue;

        case kAudienceSettleTurn:
            if (OnlookerRunning(m_turnHandle)) return kAIChipRunning;
            OnlookerQueueEntry(owner, kOnlookerEntryIdle);
            m_delay = 1;
            SetState(kAudienceSettleProp);
            return kAIChipRunning;

        case kAudienceSettleProp:
        case kAudienceWarpProp:
            UpdateProp();
            SetState(kAudienceEvaluate);
            continue;

        case kAudienceWarpFadeIn:
            // The alpha restarts from 0 after the warp and rises by one step per pass; the idle is
            // queued only when the owner is fully opaque.
            m_alpha += kOnlookerFadeStep;
            if (m_alpha < 1.0f) {
                OnlookerSetFade(owner, m_alpha);
                return kAIChipRunning;
            }
            m_alpha = 1.0f;
            OnlookerSetFade(owner, 1.0f);
            OnlookerQueueEntry(owner, kOnlookerEntryIdle);
            m_delay = 1;
            SetState(kAudienceWarpProp);
            return kAIChipRunning;

        case kAudienceEvaluate: {
            ComputeGeometry();
            const float d = std::sqrt(StreetDistance2(own, m_fightCentre));
            uint32_t move = 0;
            // Beyond the outer radius the onlooker approaches; between the two radii it stays.
            // Inside the inner radius the distance from home decides: far away it backs off, at
            // medium range it walks back, and close to home it stays, since it has no better place
            // to go.
            if (d > m_outerRadius) {
                move = kAudienceApproach;
            } else if (d < m_innerRadius) {
                const float h = StreetDistance2(own, m_home);
                if (h > kOnlookerHomeFar * kOnlookerHomeFar) move = kAudienceBackOff;
                else if (h >= kOnlookerHomeNear * kOnlookerHomeNear) move = kAudienceWalkBack;
            }
            if (move != 0) {
                // A random delay of 0 to 9 keeps onlookers who notice the same change from all
                // setting off together.
                m_delay = Random15() % 10;
                SetState(move);
                return kAIChipRunning;
            }
            SetState(kAudienceIdleTail);
            continue;
        }

        case kAudienceApproach:
            body.SetCollisionOn(owner, true);
            // The fight centre is only a direction to walk in; the next state normally ends the
            // walk well before the centre is reached.
            ReactStartChild(OnlookerMakeWalk(m_fightCentre, 0.3f, 1, 0, 1, 1, m_navigator), &m_walkHandle);
            SetState(kAudienceApproachWalk);
            return kAIChipRunning;

        case kAudienceApproachWalk:
            if (OnlookerRunning(m_walkHandle)) {
                ComputeGeometry();
                const float d = std::sqrt(StreetDistance2(own, m_fightCentre));
                // Stops somewhere short of the inner radius, a little farther each time.
                if (float(Random15() % 10) * kOnlookerApproachStep + m_innerRadius > d) {
                    AIChip::Abandon(&m_walkHandle);
                } else {
                    CheckCrowding();
                    return kAIChipRunning;
                }
            }
            body.SetCollisionOn(owner, false);
            // Only a walk that was not abandoned, and that left the owner between the two radii,
            // earns the idle with its prop update; the rest go through the idle tail.
            if (m_walkHandle.result != kAIChipAbandoned) {
                const float dSq = StreetDistance2(own, m_fightCentre);
                if (dSq >= m_innerRadius * m_innerRadius && dSq <= m_outerRadius * m_outerRadius) {
                    OnlookerQueueEntry(owner, kOnlookerEntryIdle);
                    m_delay = 1;
                    SetState(kAudienceApproachProp);
                    return kAIChipRunning;
                }
            }
            SetState(kAudienceIdleTail);
            continue;

        case kAudienceApproachProp:
        case kAudienceBackOffProp:
        case kAudienceWalkBackProp:
            UpdateProp();
            SetState(kAudienceIdleTail);
            continue;

        case kAudienceBackOff: {
            body.SetCollisionOn(owner, true);
            const float d = std::sqrt(StreetDistance2(own, m_fightCentre));
            // Just inside the inner radius, within the margin, a single step back is enough.
            // m_backing stops that step from being queued again on each evaluation and is cleared
            // when a real retreat begins.
            if (d >= m_innerRadius - kOnlookerBackOffMargin) {
                // A step back, once per approach of the fight.
                if (m_backing == 0) OnlookerQueueEntry(owner, kOnlookerEntryStepBack);
                m_backing = 1;
                SetState(kAudienceIdleTail);
                continue;
            }
            m_backing = 0;
            StartWalkHome(true);
            auto* hurry = static_cast<AIChip_MotionStepControl*>(CreateAIChipMotionStepControl());
            // The faster rate applies to the hurry entry and has a handle of its own, because it
            // must be ended separately from the walk.
            if (hurry != nullptr) hurry->BeginForSetEntry(kOnlookerEntryHurry, kOnlookerHurryRate);
            ReactStartChild(hurry, &m_stepHandle);
            SetState(kAudienceBackOffWalk);
            return kAIChipRunning;
        }

        case kAudienceBackOffWalk:
            if (OnlookerRunning(m_walkHandle)) {
                ComputeGeometry();
                // The retreat ends as soon as the owner is past m_walkStopRadius, even if home is
                // still some way off.
                if (std::sqrt(StreetDistance2(own, m_fightCentre)) > m_walkStopRadius) {
                    AIChip::Abandon(&m_walkHandle);
                } else {
                    CheckCrowding();
                    return kAIChipRunning;
                }
            }
            // Done for both ways the walk can end, so the raised step rate does not carry over
            // into later motions.
            AIChip::Abandon(&m_stepHandle);
            return AfterWalkTurn(kAudienceBackOffTurn, kAudienceBackOffProp);

        case kAudienceBackOffTurn:
        case kAudienceWalkBackTurn:
            if (Entity* player = world.Player())
                ReactStartChild(OnlookerMakeTurnToPoint(owner, OnlookerPosition(player), kOnlookerTurnStyle),
                                &m_turnHandle);
            // Both retreats share these states, so the current state decides which chain goes on.
            // If the player has vanished no turn is started, and the wait state has only a turn
            // started earlier to wait for.
            SetState(State() == kAudienceBackOffTurn ? kAudienceBackOffTurnWait : kAudienceWalkBackTurnWait);
            return kAIChipRunning;

        case kAudienceBackOffTurnWait:
        case kAudienceWalkBackTurnWait:
            if (OnlookerRunning(m_turnHandle)) return kAIChipRunning;
            OnlookerQueueEntry(owner, kOnlookerEntryIdle);
            m_delay = 1;
            SetState(State() == kAudienceBackOffTurnWait ? kAudienceBackOffProp : kAudienceWalkBackProp);
            return kAIChipRunning;

        case kAudienceWalkBack:
            body.SetCollisionOn(owner, true);
            StartWalkHome(false);
            SetState(kAudienceWalkBackWalk);
            return kAIChipRunning;

        case kAudienceWalkBackWalk:
            if (OnlookerRunning(m_walkHandle)) {
                CheckCrowding();
                return kAIChipRunning;
            }
            return AfterWalkTurn(kAudienceWalkBackTurn, kAudienceWalkBackProp);

        case kAudienceFlinch: {
            body.SetCollisionOn(owner, true);
            const int32_t motion = body.CurrentMotion(owner);
            // During one of the listed motions the flinch is left out, but the chip still goes on
            // to wait for that motion and then walks back.
            if (std::find(std::begin(kOnlookerNoFlinchMotions), std::end(kOnlookerNoFlinchMotions), motion) ==
                std::end(kOnlookerNoFlinchMotions))
                AIChip_Audience::PlayFlinch(owner);
            SetState(kAudienceFlinchWait);
            return kAIChipRunning;
        }

        case kAudienceFlinchWait:
            if (!OnlookerMotionMayBeLeft(owner)) return kAIChipRunning;
            // The flinch may have carried the owner away from its place, so it returns home before
            // evaluating again.
            SetState(kAudienceWalkBack);
            continue;

        case kAudienceAfterIdle:
            UpdateProp();
            body.SetCollisionOn(owner, false);
            SetState(kAudienceWatch);
            continue;

        case kAudienceIdleTail:
            // The idle is queued only once the current motion may be left, so a step back or a
            // gesture is not cut short.
            if (OnlookerMotionMayBeLeft(owner)) {
                OnlookerQueueEntry(owner, kOnlookerEntryIdle);
                m_delay = 1;
                SetState(kAudienceAfterIdle);
                return kAIChipRunning;
            }
            SetState(kAudienceWatch);
            continue;

        case kAudienceWatch:
            // Flinching is limited to owners close to home; one that is elsewhere keeps watching
            // and is moved by the evaluation instead.
            if (StreetDistance2(own, m_home) <= kOnlookerHomeNear * kOnlookerHomeNear && AIChip_Audience::IsDangerNear(owner)) {
                m_delay = Random15() % 10;
                SetState(kAudienceFlinch);
                return kAIChipRunning;
            }
            OnlookerFacePlayer(owner);
            if (m_backing != 0) CheckCrowding();
            SetState(kAudienceEvaluate);
            // Returning here ends the usual round of evaluate, idle tail and watch, so a standing
            // onlooker evaluates about once per update.
            return kAIChipRunning;

        default:
            SetState(kAudienceEvaluate);
            continue;
        }
    }
    return kAIChipRunning;
}

AIChip* CreateAIChipAudience() { return CreateAIChipOfKind<AIChip_Audience>(AIChip_Audience::kKind); }

// ---- AIChip_FixedAudience

void AIChip_FixedAudience::Begin(int32_t reactToPlayer) {
    Human* owner = m_owner;
    OnlookerWorld& world = GetOnlookerWorld();
    ReactBody& body = GetReactBody();
    m_reactToPlayer = reactToPlayer;
    // The position at this moment is the post that the owner walks back to after a flinch; unlike
    // the wall onlooker's home it is not lifted.
    m_home = OnlookerPosition(owner);
    // On this stage kind ground collision is switched on now and set again in kFixedWatch after
    // ordinary collision is switched off.
    m_holdGround = world.StageKind() == kOnlookerPrisonStageKind ? 1 : 0;
    body.SetCollisionOn(owner, true);
    if (m_holdGround != 0) body.SetGroundCollision(owner, true);
    if (owner != nullptr) owner->m_placementFlags |= kOnlookerPlacementWatching;
}

int32_t AIChip_FixedAudience::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    OnlookerWorld& world = GetOnlookerWorld();
    for (int32_t guard = 0; guard < kOnlookerLoopGuard; ++guard) {
        switch (State()) {
        case kFixedStart:
            ReactStartChild(OnlookerMakeLook(world.Player(), kOnlookerLookRange), nullptr);
            SetState(kFixedWatch);
            continue;

        case kFixedWatch:
            if (OnlookerMotionMayBeLeft(owner)) {
                body.SetCollisionOn(owner, false);
                if (m_holdGround != 0) body.SetGroundCollision(owner, true);
                OnlookerQueueEntry(owner, kOnlookerEntryIdle);
            }
            // Only the exact value 1 enables the flinch; any other value leaves a pure watcher.
            if (m_reactToPlayer == 1 && AIChip_Audience::IsDangerNear(owner)) {
                m_delay = Random15() % 10;
                SetState(kFixedFlinch);
                return kAIChipRunning;
            }
            OnlookerFacePlayer(owner);
            return kAIChipRunning;

        case kFixedFlinch:
            body.SetCollisionOn(owner, true);
            AIChip_Audience::PlayFlinch(owner);
            SetState(kFixedFlinchWait);
            return kAIChipRunning;

        case kFixedFlinchWait:
            if (!OnlookerMotionMayBeLeft(owner)) return kAIChipRunning;
            // There is no navigator of its own here, and the walk runs to its end without any
            // check of the distance to the fight.
            ReactStartChild(OnlookerMakeWalk(m_home, 0.2f, 1, 0, 1, 1, nullptr), &m_walkHandle);
            SetState(kFixedWalkHome);
            return kAIChipRunning;

        case kFixedWalkHome:
            if (OnlookerRunning(m_walkHandle)) return kAIChipRunning;
            // With a player the owner stands and turns to him before idling; without one it goes
            // straight back to watching.
            if (Entity* player = world.Player()) {
                OnlookerQueueEntry(owner, kOnlookerEntryStand);
                ReactStartChild(OnlookerMakeTurnToPoint(owner, OnlookerPosition(player), kOnlookerTurnStyle),
                                &m_turnHandle);
                SetState(kFixedTurn);
                return kAIChipRunning;
            }
            OnlookerQueueEntry(owner, kOnlookerEntryIdle);
            SetState(kFixedWatch);
            return kAIChipRunning;

        case kFixedTurn:
            if (OnlookerRunning(m_turnHandle)) return kAIChipRunning;
            OnlookerQueueEntry(owner, kOnlookerEntryIdle);
            SetState(kFixedWatch);
            return kAIChipRunning;

        default:
            SetState(kFixedWatch);
            continue;
        }
    }
    return kAIChipRunning;
}

// ---- AIChip_DynamicCrowd

void AIChip_DynamicCrowd::Begin(const EntityVec4& place, const EntityVec4& lookPoint, DynamicCrowdSpot* spot) {
    if (m_owner == nullptr) return;
    m_place = place;
    m_lookPoint = lookPoint;
    m_spot = spot;
    m_stopped = 0;
    if (m_owner != nullptr) m_owner->SetFlags(m_owner->GetFlags() | kEntityFlagEngaged);
    // The spot may be destroyed before this chip, and the callback is how the chip learns of it.
    // Exit removes the callback again so that the spot does not call a chip that is gone.
    if (spot != nullptr) spot->AddDestroyCallback(&OnlookerSpotGoneThunk, this);
}

void AIChip_DynamicCrowd::OnSpotGone() {
    // m_stopped also tells ForgetSpot that the spot no longer exists, so no callback is removed
    // from a destroyed object.
    m_stopped = 1;
    m_spot = nullptr;
}

void AIChip_DynamicCrowd::Exit() {
    if (m_owner != nullptr) m_owner->SetFlags(m_owner->GetFlags() & ~kEntityFlagEngaged);
    GetReactBody().SetGroundCollision(m_owner, false);
    ForgetSpot();
}

void AIChip_DynamicCrowd::ForgetSpot() {
    if (m_stopped == 0 && m_spot != nullptr) m_spot->RemoveDestroyCallback(&OnlookerSpotGoneThunk, this);
    m_spot = nullptr;
}

int32_t AIChip_DynamicCrowd::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    OnlookerWorld& world = GetOnlookerWorld();
    for (int32_t guard = 0; guard < kOnlookerLoopGuard; ++guard) {
        switch (State()) {
        case kCrowdWalk:
            // No handle is kept, unlike in the other onlookers: the next state does not check for
            // arrival and relies on the pushed chip running first.
            ReactPushFront(this, OnlookerMakeWalk(m_place, 0.1f, 0, 2, 1, 0, nullptr));
            SetState(kCrowdTurn);
            return kAIChipRunning;

        case kCrowdTurn:
            ReactPushFront(this, OnlookerMakeTurnToPoint(owner, m_lookPoint, kOnlookerTurnStyle));
            SetState(kCrowdArrived);
            return kAIChipRunning;

        case kCrowdArrived:
            GetReactBody().SetGroundCollision(owner, true);
            SetState(kCrowdChooseRow);
            continue;

        case kCrowdChooseRow: {
            // Once the spot is gone no further row is drawn, and the chip goes back to the walk to
            // m_place.
            if (m_stopped != 0) {
                SetState(kCrowdWalk);
                return kAIChipRunning;
            }
            const bool busy = (owner->m_statusWord & (kOnlookerWalkerHoldsProp | kOnlookerWalkerCarries)) != 0;
            // Hands that hold something only nod or look.
            if (busy) m_row = (Random15() & 1) != 0 ? 3 : 2;
            else m_row = Random15() % kOnlookerGestureRows;
            // Row 6 needs a phone, so for an owner marked as having none it is replaced by row 2.
            if (m_row == 6 && (owner->m_statusWord & kOnlookerWalkerNoPhone) != 0) m_row = 2;
            m_gestureIndex = 0;
            m_propOut = 0;
            SetState(kCrowdPlay);
            continue;
        }

        case kCrowdPlay: {
            // The phone appears before the first gesture of row 6, and m_propOut remembers it so
            // that the end of the row takes it away again.
            if (m_gestureIndex == 0 && m_row == 6) {
                world.SpawnHeldObject(owner, OnlookerPhoneModel(world.CarryCategory(owner)), kOnlookerPhoneHand);
                m_propOut = 1;
            }
            // The index check also ends a row that fills every column. Row 4 plays 319, 317 and
            // 316; index 3 then holds the end mark, and a new row is chosen in the same call.
            const int32_t entry = m_gestureIndex < kOnlookerGestureRowLength ? kOnlookerGestures[m_row][m_gestureIndex]
                                                                             : kOnlookerGestureEnd;
            // If the spot disappears during a row, the gesture under way still finishes; the rest
            // of the row is skipped here and the phone, if out, is dropped.
            if (entry == kOnlookerGestureEnd || m_stopped != 0) {
                if (m_propOut != 0) world.DropHeldObject(owner, kOnlookerPhoneHand);
                m_propOut = 0;
                SetState(kCrowdChooseRow);
                continue;
            }
            m_motionCommand = OnlookerQueueEntry(owner, entry);
            SetState(kCrowdGestureWait);
            return kAIChipRunning;
        }

        case kCrowdGestureWait:
            // Two waits follow each other: while the command's state is 0 the chip stays here, and
            // then the motion itself must be ready to be left. A failed queueing gave -1 and skips
            // the first wait.
            if (m_motionCommand >= 0 && GetReactBody().CommandState(owner, m_motionCommand) == 0)
                return kAIChipRunning;
            if (!OnlookerMotionMayBeLeft(owner)) return kAIChipRunning;
            ++m_gestureIndex;
            SetState(kCrowdPlay);
            continue;

        default:
            SetState(kCrowdWalk);
            continue;
        }
    }
    return kAIChipRunning;
}

AIChip* CreateAIChipDynamicCrowd() {
    return CreateAIChipOfKind<AIChip_DynamicCrowd>(AIChip_DynamicCrowd::kKind);
}
