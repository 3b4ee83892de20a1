/*
 * Keeps the street populated by taking walkers from the spare list, setting them on path edges,
 * and sending them back or relocating them once they are out of sight. UpdateSpawning drives it: a
 * startup phase fills the start points once and then spawns in bursts, and later calls make one or
 * more attempts through SpawnWalkers. An attempt passes the interval and cap checks, picks a
 * point, and becomes either a pair through TryPairSpawn or a single walker. Outside questions and
 * effects mostly go through the replaceable WalkerSpawnWorld. Random choices share one generator,
 * so adding, removing or reordering a draw changes the choices that come after it.
 */
#include "src/wanderer/walker_spawn.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/wanderer/chip_geometry.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/msg/ccc.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/idle_chips.h"
#include "src/wanderer/pair_chips.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/walker_items.h"
#include "src/wanderer/wander_chips.h"

namespace {

constexpr int32_t kSpawnConversationActionId = 37;
constexpr int32_t kSpawnCarriedItemHand = 3;  // the hands record chooses the hand
constexpr float kSpawnStartEdgeLimit = 100.0f;

WalkerSpawnWorld g_spawnDefaultWorld;
WalkerSpawnWorld* g_spawnWorld = nullptr;

// Both ends can occur: a draw of 0 gives 0.0 and a draw of 32767 gives 1.0.
float SpawnFraction() { return float(Random15()) * (1.0f / 32767.0f); }

// Two steps of the shared generator in one.
int32_t SpawnDoubleStep() {
    g_Random15State = (g_Random15State * 7225u + 10922u) & 0x7FFFu;
    return int32_t(g_Random15State);
}

// The character name of a human (30 bytes, not always terminated) contains the text.
bool SpawnNameContains(const Human* h, const char* text) {
    const size_t n = std::strlen(text);
    const size_t len = strnlen(h->m_charaName, sizeof h->m_charaName);
    // Comparing i + n with len, not i with len - n, keeps the unsigned arithmetic from wrapping
    // when the text is longer than the name; the loop then does not run.
    for (size_t i = 0; i + n <= len; ++i)
        if (std::memcmp(h->m_charaName + i, text, n) == 0) return true;
    return false;
}

CCCC* SpawnConversation() { return dynamic_cast<CCCC*>(GetActionById(kSpawnConversationActionId)); }

// Attaches a chip as the last sibling queue of the human's root slot, so that it runs beside the behaviour.
void SpawnAttachBeside(Human* h, AIChip* chip) {
    translator* t = h->GetTranslator();
    if (t == nullptr || chip == nullptr) {
        delete chip;
        return;
    }
    auto* wt = dynamic_cast<WandererTranslator*>(t);
    AIChip** slot = wt != nullptr ? &wt->Root() : nullptr;
    if (slot == nullptr || *slot == nullptr) {
        h->StartAIChip(chip);
        return;
    }
    AIChip* q = *slot;
    while (AIChipQueueTail(q)->m_follow != nullptr) q = AIChipQueueTail(q)->m_follow;
    AIChipQueueTail(q)->m_follow = chip;
}

}  // namespace

// Picks the table row shared by the spawn intervals and the walker caps. Rain takes row 0 at any
// time of day; dry weather at time 1 takes row 2, and an unlisted time falls back to row 0.
int32_t WalkerSpawnRow(int32_t weather, int32_t timeOfDay) {
    if (weather == 1) return 0;
    switch (timeOfDay) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 3;
        default: return 0;
    }
}

// --- the default world -------------------------------------------------------------------------------------

bool WalkerSpawnWorld::ScreenFadeFinished() { return !ScreenFadeIsActive() || ScreenFadeIsClear(); }
// The running talk's camera entry.
bool WalkerSpawnWorld::TalkCameraPresent() {
    const CCCC* c = SpawnConversation();
    return c != nullptr && c->GetTalkCamera() != nullptr;
}
bool WalkerSpawnWorld::TalkRunning() {
    CCCC* c = SpawnConversation();
    return c != nullptr && (c->m_talkState[0] != 0 || c->m_talkState[1] != 0 || c->m_talkState[2] != 0);
}
// The stage's range check (its open sky in rain); without a stage no point is accepted.
bool WalkerSpawnWorld::StageRangeAccepts(const EntityVec4& point) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    const float p[4] = {point.x, point.y, point.z, 1.0f};
    return stage != nullptr && stage->QueryRangeCheck(p) != 0;
}
// The answer 1 makes SpawnWalkers use kWalkerUncappedCap and RecycleWalkers use
// kWalkerNearPlayerKeepFar. This default selects the ordinary cap and distance.
int32_t WalkerSpawnWorld::GraphicsQuery0() { return 0; }
// No description gives the rule for lanes: one lane for each full unit of the edge's width at the point
// (twice its half-width there), so a pair walks side by side only where the street is 2.0 wide. A
// zero-length edge has no width to measure and no lane.
int32_t WalkerSpawnWorld::LaneCount(PathEdge* edge, const EntityVec4& point) {
    if (edge == nullptr || !(edge->m_length > 0.0f)) return 0;
    const float lanes = edge->WidthAt(point) * 2.0f;
    // A half-width of 1.3 gives 2.6 and so 2 lanes, while 0.9 gives 1.8 and so 1. The range test
    // also turns away NaN and huge values, whose conversion to an integer would be undefined.
    return lanes > 0.0f && lanes < 1.0e6f ? int32_t(lanes) : 0;
}
int32_t WalkerSpawnWorld::HumanInfoKind(Human* h) {
    // -1 matches neither the leader nor the follower kinds in TryPairSpawn, so a human without
    // info ends up in a pair with random gestures.
    return h != nullptr && h->m_info != nullptr ? human_draw::CHumanInfo::GetKindCode(h->m_info) : -1;
}
// Talk id 0 the player, 1 the speaker of the running talk.
Entity* WalkerSpawnWorld::TalkEntity(int32_t id) { return FindTalkEntity(id); }
int32_t WalkerSpawnWorld::GiveUmbrella(Human* h) { return h != nullptr ? h->GiveUmbrella() : 0; }
// A carried item goes into whichever hand the hands record chooses.
void WalkerSpawnWorld::SpawnHeldObject(Human* h, const char* modelName) {
    if (h != nullptr) h->SpawnHeldObject(modelName, kSpawnCarriedItemHand, 0);
}
void WalkerSpawnWorld::DropHeldObject(Human* h) {
    if (h != nullptr) h->DropHeldObjects();
}
void WalkerSpawnWorld::EnsureWaterSurfaceModule(Human* h) {
    if (h != nullptr) h->EnsureWaterSurfaceModule();
}
void WalkerSpawnWorld::RemoveWaterSurfaceModule(Human* h) { RemoveHumanWaterfacePtcGen(h); }
void WalkerSpawnWorld::StepMotionModule(Human* h) {
    if (auto* module = dynamic_cast<MotionModule*>(h->FindModuleByName(kMotionModuleName))) module->Update();
}
bool WalkerSpawnWorld::MotionModuleBusy(Human* h) {
    auto* module = h != nullptr ? dynamic_cast<MotionModule*>(h->FindModuleByName(kMotionModuleName)) : nullptr;
    return module != nullptr && module->IsBusy();
}
int32_t WalkerSpawnWorld::MotionIdByName(const char* name) {
    MotionManager* motions = MotionManager::Get();
    const CFileMotionProperty* file = motions != nullptr ? motions->GetPropertyFile() : nullptr;
    return file != nullptr && name != nullptr && name[0] != '\0' ? file->FindByName(name) : 0;
}
// A missing file, an unknown motion and a record without attributes all read as no flags set.
uint32_t WalkerSpawnWorld::MotionFlags(int32_t motion) {
    MotionManager* motions = MotionManager::Get();
    const CFileMotionProperty* file = motions != nullptr ? motions->GetPropertyFile() : nullptr;
    const Motion::MotionRecord* record = file != nullptr ? file->GetEntry(motion) : nullptr;
    return record != nullptr && record->has_attributes ? record->attributes[0] : 0u;
}
void WalkerSpawnWorld::RequestMotionSet(int32_t motion) {
    if (MotionManager* motions = MotionManager::Get()) motions->RequestMotionSet(motion);
}
// A placement record here is its id, talk image and parameter block; it links no further entries, so no
// record has a seat entry and the walker is placed standing.
bool WalkerSpawnWorld::HasSeatEntry(const PlacementRecord*) { return false; }
void WalkerSpawnWorld::SetMotionCollisionSize(Human* h, float size) {
    if (h != nullptr && h->m_motion != nullptr) h->m_motion->collision.SetRadius(size);
}
// The first look solver aims at the target's eyes.
void WalkerSpawnWorld::SetLookTarget(Human* h, Entity* target) {
    if (h == nullptr || target == nullptr) return;
    EntityVec4 eyes{};
    target->GetEyePosition(&eyes);
    // The eye position is read once and passed on as a point, so this call does not follow a
    // target that moves later.
    GetReactBody().LookAtPoint(h, eyes);
}

void WalkerSpawnWorld::StartWandering(Human* h, float lateral, PathEdge* edge) {
    AIChipRunner::SetCurrentOwner(h);
    auto* chip = static_cast<AIChip_Wandering*>(CreateAIChipWandering());
    if (chip == nullptr) return;
    chip->Begin(lateral, edge, 0, 0, 0, 0);
    h->StartAIChip(chip);
}

void WalkerSpawnWorld::PushWait(Human* h, float seconds) {
    AIChipRunner::SetCurrentOwner(h);
    auto* chip = static_cast<AIChip_Wait*>(CreateAIChipWait());
    if (chip == nullptr) return;
    chip->Begin(seconds);
    h->PushAIChip(chip);
}

// The follower keeps the pair distance to the leader's side; with paired motions both play the same pair
// (the leader's motion first), without them each picks its own gestures.
void WalkerSpawnWorld::StartPair(Human* leader, Human* follower, int32_t leaderMotion, int32_t followerMotion,
                                 float distance, float lateral, PathEdge* edge) {
    // The offset lies along x alone, so distance is the sideways gap between the two.
    const EntityVec4 offset{distance, 0.0f, 0.0f, 0.0f};
    const bool paired = leaderMotion >= 0 && followerMotion >= 0;
    AIChipRunner::SetCurrentOwner(follower);
    if (auto* slave = static_cast<AIChip_PairSlave*>(CreateAIChipPairSlave())) {
        if (paired)
            slave->BeginPartsGesture(leader, leaderMotion, offset, followerMotion);
        else
            slave->BeginRandomGesture(leader, offset, -1);
        follower->StartAIChip(slave);
    }
    // The chip functions work for the current owner, so it has to be changed to the leader before
    // the leader's chip is created.
    AIChipRunner::SetCurrentOwner(leader);
    if (auto* master = static_cast<AIChip_WanderingMaster*>(CreateAIChipWanderingMaster())) {
        if (paired)
            master->Begin(lateral, edge, leaderMotion, followerMotion, follower);
        else
            master->BeginRandomGesture(lateral, edge, -1, follower);
        leader->StartAIChip(master);
    }
}

WalkerSpawnWorld& GetWalkerSpawnWorld() { return g_spawnWorld != nullptr ? *g_spawnWorld : g_spawnDefaultWorld; }
// The world is not copied or owned, so it must stay alive while installed. Null restores the
// default.
void SetWalkerSpawnWorld(WalkerSpawnWorld* world) { g_spawnWorld = world; }

// --- the manager's spawning --------------------------------------------------------------------------------

namespace {

// The player's column: 0 running or sprinting, 1 walking fast, 2 otherwise and without a player.
int32_t SpawnPlayerColumn() {
    Fighter* player = GetWandererPlayerCache().player;
    if (player == nullptr) return 2;
    ReactBody& body = GetReactBody();
    if (body.LocomotionKind(player, 5) || body.LocomotionKind(player, 7)) return 0;
    if (body.LocomotionKind(player, 4)) return 1;
    return 2;
}

bool SpawnFastTurn() {
    CActWandererPathGroupManager* paths = GetPathGroupManager();
    return paths != nullptr && paths->GetGeneratorFastTurn() != 0;
}

}  // namespace

// Returns the interval SpawnWalkers compares its call counter with. It also fills in the walker
// cap as a side effect, so it has to run before m_walkerCap is read.
int32_t CActionWandererManager::CurrentSpawnInterval() {
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    const int32_t row = WalkerSpawnRow(g_GameWeather, g_GameTimeOfDay);
    int32_t column = SpawnPlayerColumn();
    const bool startup = InStartupPhase();
    const bool fadeDone = world.ScreenFadeFinished();
    // Column 3 replaces the player's column in two cases: a fast turn, unless startup is running
    // with its fade finished, and a startup past its fade in an area that may not be populated.
    if ((SpawnFastTurn() && (!startup || !fadeDone)) || (startup && fadeDone && !MayPopulateArea())) column = 3;
    int32_t c = kWalkerSpawnInterval[row][column];
    // Slowing comes before the reduction for a thin crowd. A table value of 5 becomes 12 when
    // slowed, then 11 with few walkers; a value of 0 is not taken below 0.
    if (m_slowSpawning != 0) c = 2 * c + 2;
    if (m_lists[eWandererWalkers].count < uint64_t(kWalkerFewWalkers)) c = c > 0 ? c - 1 : 0;
    // A negative cap means not chosen yet. Once set it stays, even if weather or time of day
    // changes the row, until something makes it negative again.
    if (m_walkerCap < 0) m_walkerCap = kWalkerSpawnCap[row];
    return c;
}

void CActionWandererManager::SpawnWalkers() {
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    // These checks come before the counter, so calls made while spawning is blocked do not count
    // towards the interval.
    if (m_spawning == 0 || IsHActActive() || IsMissionFlagBit31() == 0 || IsEscapeMissionActive() != 0 ||
        IsPursuitMissionActive() != 0)
        return;
    const int32_t interval = CurrentSpawnInterval();
    const int32_t cap = world.GraphicsQuery0() == 1 ? kWalkerUncappedCap : m_walkerCap;
    ++m_spawnCounter;
    // The comparison is strict, so an interval of 0 allows a spawn on every call and 4 on every
    // fifth. At the cap the counter keeps rising, and the next free place is filled without a new
    // wait.
    if (!(m_spawnCounter > interval && m_lists[eWandererWalkers].count < uint64_t(cap))) return;
    // Cleared before a point is picked, so an attempt that fails further down also waits a whole
    // interval.
    m_spawnCounter = 0;

    CActWandererPathGroupManager* paths = GetPathGroupManager();
    if (paths == nullptr) return;
    EntityVec4 point;
    int32_t heading = 0;
    float lateral = 0;
    uint32_t flags = 0;
    PathEdge* edge = paths->PickSpawnPoint(&point, &heading, &lateral, &flags);
    if (edge == nullptr) return;
    if (Fighter* player = GetWandererPlayerCache().player) {
        EntityVec4 at;
        player->GetPosition(&at);
        // Least distance between the new walker and the player. It is 3.0 during startup, 1.0
        // while the player runs and 2.0 otherwise, and is squared below to match the squared
        // distance.
        const float limit = InStartupPhase() ? 3.0f : SpawnPlayerColumn() == 0 ? 1.0f : 2.0f;
        if (StreetDistance2(point, at) < limit * limit) return;
    }
    if (g_GameWeather == 1 && !world.StageRangeAccepts(point)) return;

    Wanderer* w = TakeSpare(edge->m_modelName, point, heading);
    if (w == nullptr) return;
    // True means both walkers already have their chips. On false the first walker still has none,
    // so the walk below must be started for it.
    if (TryPairSpawn(w, point, edge, lateral)) return;
    world.StartWandering(w, lateral, edge);
    if (flags != 0) {
        // Spawned where the view's far or bottom border can show it: it fades in beside its walk.
        w->m_oneShotAlpha = 0.0f;
        w->m_oneShotAlphaFlag = 1;
        AIChipRunner::SetCurrentOwner(w);
        auto* fade = static_cast<AIChip_FadeIn*>(CreateAIChipFadeIn());
        if (fade != nullptr) {
            fade->Begin((flags & 2u) != 0 ? kWalkerFadeInFast : kWalkerFadeInSlow, kWalkerFadeInFrames);
            // This has to follow StartWandering: with the root slot still empty, the fade would
            // become the walker's main behaviour.
            SpawnAttachBeside(w, fade);
        }
    }
    GiveCarriedItem(w);
    world.EnsureWaterSurfaceModule(w);

    const CScenarioManager* scenario = g_pScenarioManager;
    if (scenario != nullptr && scenario->GetCurrentScenarioParamInt(28, 0) == 1 &&
        scenario->GetCurrentScenarioParamInt(35, 0) != 1 && scenario->IsCurrentScenarioKind1()) {
        // The low bit is read before the generator moves on. An odd state picks talk id 0, the
        // player, and an even one picks 1, the speaker.
        const uint32_t x = g_Random15State;
        Random15();
        Entity* target = world.TalkEntity(int32_t(~x & 1u));
        if (target != nullptr && (w->m_statusWord & kWalkerCarriesSecond) == 0) world.SetLookTarget(w, target);
    }
}

// Tries to turn a freshly placed walker into half of a pair. On false the caller still owns the
// first walker's start, even where a second one was taken and sent off alone.
bool CActionWandererManager::TryPairSpawn(Wanderer* first, const EntityVec4& point, PathEdge* edge, float lateral) {
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    if (first == nullptr || edge == nullptr || world.TalkRunning()) return false;
    if (m_lists[eWandererSpares].count < 2) return false;
    // One attempt in ten goes on. The draw is made only after the cheaper refusals above, so those
    // leave the generator untouched.
    if (Random15() % 10 != 0) return false;
    if (SpawnNameContains(first, "old") || world.LaneCount(edge, point) < 2) return false;
    const EntityVec4 beside{point.x, point.y, point.z + 1.0f, point.w};
    Wanderer* second = TakeSpare(edge->m_modelName, beside, first->GetAngle());
    if (second == nullptr) return false;
    // An old walker, or one whose motion is still busy, walks alone.
    if (SpawnNameContains(second, "old") || world.MotionModuleBusy(second)) {
        // The second walker has already left the spares and stands on the street, so it needs a
        // walk of its own before this attempt is given up.
        world.StartWandering(second, 0.0f, edge);
        return false;
    }
    const bool rain = g_GameWeather == 1;
    const int32_t k1 = world.HumanInfoKind(first), k2 = world.HumanInfoKind(second);
    auto isLeaderKind = [](int32_t k) { return k == 41 || k == 13; };
    auto isFollowerKind = [](int32_t k) { return k == 51 || k == 23; };
    Human* leader = first;
    Human* follower = second;
    if ((isLeaderKind(k1) && isFollowerKind(k2)) || (isLeaderKind(k2) && isFollowerKind(k1))) {
        // Roles follow the kinds and not the order of spawning. If the first is kind 23 and the
        // second kind 41, the second becomes the leader.
        if (isFollowerKind(k1)) leader = second, follower = first;
        // In rain the motion is fixed and the short circuit skips the draw; in dry weather the low
        // bit picks one of the two motion pairs.
        const bool closeMotions = rain || (Random15() & 1) != 0;
        if (closeMotions)
            world.StartPair(leader, follower, kWalkerPairLeaderMotionA, kWalkerPairFollowerMotionA, rain ? 1.0f : 0.7f,
                            lateral, edge);
        else
            world.StartPair(leader, follower, kWalkerPairLeaderMotionB, kWalkerPairFollowerMotionB, 0.6f, lateral, edge);
    } else {
        world.StartPair(leader, follower, -1, -1, 0.6f, lateral, edge);
    }
    // PredictCollision reads these flags: it gives pair members no passing plan, and other walkers
    // grant them right of way.
    leader->m_statusWord |= kWalkerPairLeader;
    follower->m_statusWord |= kWalkerPairFollower;
    for (Human* h : {leader, follower}) {
        EntityVec4 at;
        h->GetPosition(&at);
        if (rain && world.StageRangeAccepts(at) && world.GiveUmbrella(h) != 0)
            world.StepMotionModule(h);
        else
            Random15();
    }
    return true;
}

// In rain under the open sky the choice is an umbrella or nothing. Everywhere else, unless
// rainOnly is set, about half of the humans go on to the item pick.
void CActionWandererManager::GiveCarriedItem(Human* h, int32_t, int32_t, int32_t rainOnly) {
    if (h == nullptr) return;
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    EntityVec4 at;
    h->GetPosition(&at);
    if (g_GameWeather == 1 && world.StageRangeAccepts(at)) {
        if (world.GiveUmbrella(h) != 0) {
            world.StepMotionModule(h);
            // The radius grows only if an umbrella was really given, so a human without one keeps
            // its normal size.
            world.SetMotionCollisionSize(h, kWalkerUmbrellaCollisionSize);
        }
        return;
    }
    if (rainOnly != 0) return;
    const int32_t x = Random15();
    // The low eight bits run from 0 to 255, so values below 128 are half of them.
    if ((x & 0xFF) >= 128 || IsMissionFlagBit30() != 0) return;
    const int32_t item = PickCarriedItem(*h->GetDraw());
    if (item == kCarriedItemNone) return;
    world.SpawnHeldObject(h, GetCarriedItemModelName(item));
    h->m_statusWord |= IsSecondGroupCarriedItem(item) ? kWalkerCarriesSecond : kWalkerCarriesFirst;
}

// Clears out walkers that are neither near the player nor in view; a non-zero all skips those
// checks. A cleared walker is moved to a new spawn point if a fast turn has one to offer, and
// otherwise joins the spares.
void CActionWandererManager::RecycleWalkers(int32_t all) {
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    CActWandererPathGroupManager* paths = GetPathGroupManager();
    const WandererPlayerCache& cache = GetWandererPlayerCache();
    const bool fastTurn = SpawnFastTurn();
    const uint32_t published = paths != nullptr ? paths->GetPublishedSpawnCount() : 0;
    uint32_t relocated = 0;
    const float keep = world.GraphicsQuery0() == 1 ? kWalkerNearPlayerKeepFar : kWalkerNearPlayerKeep;
    HumanList& walkers = m_lists[eWandererWalkers];
    for (HumanListLink* l = walkers.first; l != walkers.Head();) {
        HumanListLink* next = l->next;  // the walker may leave the list below
        auto* w = dynamic_cast<Wanderer*>(l->owner);
        l = next;
        if (w == nullptr) continue;
        EntityVec4 at;
        w->GetPosition(&at);
        const bool near = cache.player != nullptr &&
                          StreetDistance2(at, cache.position) < keep * keep;
        if (all == 0 && (w->GetFlags() & kEntityFlagNoRecycleCheck) == 0) {
            if ((w->GetFlags() & kEntityFlagEngaged) != 0 || near) continue;
            // With no path manager the view cannot be tested, so the walker is kept.
            if (paths == nullptr || paths->IsInGeneratorView(at)) continue;
        }
        // The number of published spawn points is the budget for this call: with 3 published, at
        // most 3 walkers are relocated and the rest go to the spares.
        if (m_spawning != 0 && fastTurn && relocated < published && paths != nullptr &&
            (w->m_statusWord & kWalkerRelocationBlockers) == 0) {
            EntityVec4 point;
            int32_t heading = 0;
            float lateral = 0;
            uint32_t flags = 0;
            PathEdge* edge = paths->PickSpawnPoint(&point, &heading, &lateral, &flags);
            if (edge != nullptr && (g_GameWeather != 1 || world.StageRangeAccepts(point))) {
                world.DropHeldObject(w);
                if ((w->m_statusWord & kWalkerEventWalker) != 0) m_eventWalker = 0;
                w->m_statusWord &= ~(kWalkerCarryFlags | kWalkerEventWalker);
                // The old behaviour is released before the new walk is started further down; in
                // the reverse order the new walk would be released with it.
                if (translator* t = w->GetTranslator()) t->Release();
                // The walker leaves the spatial tree while its old position is still set.
                // UpdateSpatialKey comes after the new position and heading are in place.
                if (g_pEntityManager != nullptr && w->GetSpatialNode().parent != nullptr) g_pEntityManager->SpatialRemove(w);
                w->SetPositionRaw(point);
                w->m_storedPosition = point;
                w->SetAngle(heading);
                // Passing through 16 bits gives the heading a sign: 49152 is stored as -16384, the
                // same direction.
                w->m_storedHeading = int32_t(int16_t(heading));
                ReactBody& body = GetReactBody();
                body.SetGroundCollision(w, false);
                Human::UpdateSpatialKey(w);
                body.ResetModuleCollision(w);
                if (auto* module = dynamic_cast<MotionModule*>(w->FindModuleByName(kMotionModuleName))) module->ClearCommands();
                body.QueueIdle(w, 0);
                world.StartWandering(w, lateral, edge);
                // The item depends on whether the walker stands under open sky, so this must come
                // after the new position is set.
                GiveCarriedItem(w);
                ++relocated;
                continue;
            }
        }
        world.RemoveWaterSurfaceModule(w);
        MoveWanderer(w, eWandererSpares);
    }
    // Without a street group the spares have nowhere to go: they leave as DespawnAll sends them away.
    if (paths != nullptr && paths->GetDefaultGroup() == nullptr) {
        int32_t removed = 0;
        HumanList& spares = m_lists[eWandererSpares];
        for (HumanListLink* l = spares.first; l != spares.Head();) {
            HumanListLink* next = l->next;
            if (auto* w = dynamic_cast<Wanderer*>(l->owner)) {
                // Each spare is moved to another list before it is destroyed, so the list being
                // walked no longer holds it; next was saved beforehand for the same reason.
                MoveWanderer(w, eWandererNew);
                DestroyWanderer(w);
                ++removed;
            }
            l = next;
        }
        m_count -= removed;
        // The count is unsigned, so it stops at 0 instead of wrapping when more were removed than
        // it recorded.
        m_spareCount = m_spareCount > uint64_t(removed) ? m_spareCount - uint64_t(removed) : 0;
    }
}

void CActionWandererManager::UpdateSpawning() {
    WalkerSpawnWorld& world = GetWalkerSpawnWorld();
    CActWandererPathGroupManager* paths = GetPathGroupManager();
    const bool rain = g_GameWeather == 1;
    if (InStartupPhase()) {
        // Nothing is placed until the fade has finished, and m_startFrames does not advance
        // either.
        if (!world.ScreenFadeFinished()) return;
        Fighter* player = GetWandererPlayerCache().player;
        if (MayPopulateArea() && world.TalkCameraPresent() && m_startPopulated == 0 && player != nullptr) {
            PathGroup* group = paths != nullptr ? paths->GetDefaultGroup() : nullptr;
            EntityVec4 playerAt;
            player->GetPosition(&playerAt);
            for (uint32_t i = 0; i < m_startPointCount; ++i) {
                // A start point that fails its chance uses one draw and no spare walker.
                if (SpawnFraction() >= kWalkerStartPointChance) continue;
                const EntityVec4& p = m_startPoints[i];
                EntityVec4 onEdge;
                PathEdge* edge = group != nullptr ? group->FindNearestEdge(&onEdge, p, kSpawnStartEdgeLimit, 1) : nullptr;
                if (edge == nullptr) continue;
                // The x difference comes first, so a player straight along +z gives heading 0.
                const int32_t facing = vqd::math_atan2_angle16(playerAt.x - p.x, playerAt.z - p.z);
                // The search supplies just the edge; the walker stands on the start point itself,
                // not on the nearest point found.
                Wanderer* w = TakeSpare(edge->m_modelName, p, facing);
                if (w == nullptr) continue;
                // Spreads the walkers across the path from -0.8 to 0.8; a fraction of 0.25 gives
                // -0.4.
                world.StartWandering(w, (2.0f * SpawnFraction() - 1.0f) * 0.8f, edge);
                // A waiting walker stands for 1 to 6 seconds and keeps facing the player. The
                // others get a random heading instead.
                if (SpawnFraction() < kWalkerStartWaitChance)
                    world.PushWait(w, 1.0f + 5.0f * SpawnFraction());
                else
                    w->SetAngle(SpawnDoubleStep());
                GiveCarriedItem(w);
            }
            // Set even if no start point produced a walker, so the filling is not repeated. While
            // the conditions above are not met it stays 0, and a later call can still do it.
            m_startPopulated = 1;
        }
        if (paths != nullptr && paths->GetPublishedSpawnCount() != 0) {
            // Startup makes three attempts a call in dry weather and one in rain. Each goes
            // through SpawnWalkers, so the interval and the cap still hold.
            for (int32_t n = rain ? 1 : 3; n > 0; --n) SpawnWalkers();
            ++m_startFrames;
        }
        return;
    }
    // More attempts also advance the spawn counter faster: 4 turn steps add 4 to it in one call,
    // so an interval of 3 is passed within that call.
    const int32_t attempts = SpawnFastTurn() && paths != nullptr ? paths->GetGeneratorTurnSteps() : 1;
    for (int32_t n = 0; n < attempts; ++n) SpawnWalkers();
}
