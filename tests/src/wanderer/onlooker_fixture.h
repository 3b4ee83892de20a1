// A world for the onlooker, battle-wall, escape and special-wall chip tests: the entity world with the team
// action and the wanderer manager, a recording body whose action-set entries map to 10000 + entry, and an
// onlooker world whose player, fighters, collision and props the test sets and reads back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/entity/translator.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/team_action.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"

// Entry 57 is queued as motion 10057 and reads back as 57. A raw motion id must stay below this
// base, or Entries() would take it for an entry.
constexpr int32_t kOnlookerTestEntryBase = 10000;

class OnlookerTestBody : public ReactRecordingBody {
public:
    // Setting missingEntry makes that one entry answer -1, as if the action set lacked it. At its
    // default of -1 every entry from 0 up has a motion.
    int32_t ActionSetMotion(Human*, int32_t entry) override {
        return entry == missingEntry ? -1 : kOnlookerTestEntryBase + entry;
    }
    void SetGroundCollision(Human*, bool on) override { groundCollision = on; }
    void ClearCollisionHoldBit(Human*) override { ++holdBitClears; }
    // The entries queued since the last clear (motions that are no entry read as themselves).
    std::vector<int32_t> Entries() const {
        // Idle records are left out, so positions in the result need not match positions in
        // queued. For example 10057, an idle and 777 come back as 57 and 777.
        std::vector<int32_t> out;
        for (const Queued& q : queued)
            if (!q.idle) out.push_back(q.motion >= kOnlookerTestEntryBase ? q.motion - kOnlookerTestEntryBase : q.motion);
        return out;
    }
    // Compares the values after Entries() has taken off the base, so a raw motion 57 matches as
    // well as entry 57.
    bool HasQueued(int32_t entry) const {
        for (int32_t e : Entries())
            if (e == entry) return true;
        return false;
    }
    int32_t missingEntry = -1;
    bool groundCollision = false;
    int32_t holdBitClears = 0;
};

class OnlookerTestWorld : public OnlookerWorld {
public:
    Entity* Player() override { return player; }
    // Writes the fighters in the order the test added them and returns how many were written, not
    // how many exist: three fighters with a capacity of 2 give 2.
    int32_t BattleFighters(Entity** out, int32_t capacity) override {
        int32_t n = 0;
        for (Entity* f : fighters)
            if (n < capacity) out[n++] = f;
        return n;
    }
    // An unset slot reads as null. The lookup uses find so that asking for a slot does not add it
    // to the map.
    Entity* FighterInSlot(int32_t slot) override {
        auto it = slots.find(slot);
        return it != slots.end() ? it->second : nullptr;
    }
    int32_t FighterState(Entity* f) override {
        auto it = states.find(f);
        return it != states.end() ? it->second : 0;
    }
    // Only part 18 follows the guard switch; any other part answers false even while guard is set.
    bool PlayerPartState2(int32_t part) override { return part == 18 && guard; }
    int32_t PlayerModeWord() override { return modeWord; }
    void PushPlayerBackFrom(const EntityVec4& p) override { pushes.push_back(p); }
    bool DangerousObjectNear(const EntityVec4&) override { return dangerousObject; }
    bool HeatActionActive() override { return heatAction; }
    int32_t Difficulty() override { return difficulty; }
    bool SphereOverlaps(const EntityVec4&, float, uint32_t) override { return crowded; }
    // Models the ground as a flat plane at groundY that is hit only from above or level: from y 1
    // to y -1 with the ground at 0 hits, while 1 to 0.5 misses. The hit takes x and z from the
    // start point, so it is exact only for vertical segments. On a miss the output is left
    // unwritten.
    bool SegmentHit(const EntityVec4& from, const EntityVec4& to, uint32_t, EntityVec4* hit) override {
        if (!hasGround || from.y < groundY || to.y > groundY) return false;
        *hit = EntityVec4{from.x, groundY, from.z, 1};
        return true;
    }
    // Each search is recorded, even one that finds nothing. The distance is cut to a whole number
    // for the lookup, so 7.9 reads the points stored under 7.
    int32_t ReachablePoints(const EntityVec4& from, float distance, EntityVec4* out, int32_t capacity) override {
        searches.push_back({from, distance});
        auto it = reachable.find(int32_t(distance));
        if (it == reachable.end()) return 0;
        int32_t n = 0;
        for (const EntityVec4& p : it->second)
            if (n < capacity) out[n++] = p;
        return n;
    }
    bool InView(Entity*) override { return inView; }
    // The base version still runs, so its own effect is kept; the value is recorded on top of it.
    void SetVisible(Entity* e, int32_t shown) override {
        OnlookerWorld::SetVisible(e, shown);
        shows.push_back(shown);
    }
    void SpawnHeldObject(Human*, const char* name, int32_t hand) override {
        spawned.push_back(name);
        spawnHands.push_back(hand);
    }
    void DropHeldObject(Human*, int32_t hand) override { drops.push_back(hand); }
    void ChangeModel(Human*, const char* name) override { models.push_back(name); }
    int32_t CarryCategory(Human*) override { return carryCategory; }
    bool IsTimid(Human*) override { return timid; }
    bool WatchesWithSet14(Human*) override { return set14; }
    void ClearMotionCommands(Human*) override { ++clears; }
    void SetActionSet(Human*, int32_t set) override { actionSets.push_back(set); }
    int32_t HumanKindMotionSet(Human*) override { return 77; }
    // Only entry 57 has motions, taken from flinches up to the capacity. Other entries return 0
    // and leave the output untouched.
    int32_t ActionSetMotions(Human*, int32_t entry, int32_t* out, int32_t capacity) override {
        if (entry != 57) return 0;
        int32_t n = 0;
        for (int32_t m : flinches)
            if (n < capacity) out[n++] = m;
        return n;
    }
    // The name must not be null, because a string is built from it. The id 777 lies below the
    // entry base, so Entries() shows it unchanged.
    int32_t MotionIdByName(const char* name) override { return std::string(name) == "own_idle" ? 777 : 0; }
    void ApplyPendingMotion(Human*) override { ++pendingApplied; }
    bool FirstModuleReady(Human*) override { return moduleReady; }
    void SetSpeedScale(Human*, float s) override { speedScale = s; }
    int32_t StageKind() override { return stageKind; }
    bool BattleWallCondition() override { return condition; }

    Entity* player = nullptr;
    // The fighters, slots and states are filled separately. A fighter added here has no slot and
    // reads as state 0 until the test sets them too.
    std::vector<Entity*> fighters;
    std::map<int32_t, Entity*> slots;
    std::map<Entity*, int32_t> states;
    bool guard = false;
    int32_t modeWord = 0;
    std::vector<EntityVec4> pushes;
    bool dangerousObject = false;
    bool heatAction = false;
    int32_t difficulty = 1;
    bool crowded = false;
    bool hasGround = false;
    float groundY = 0;
    struct Search {
        EntityVec4 from;
        float distance;
    };
    std::vector<Search> searches;
    std::map<int32_t, std::vector<EntityVec4>> reachable;
    bool inView = true;
    std::vector<int32_t> shows;
    std::vector<std::string> spawned;
    std::vector<int32_t> spawnHands;
    std::vector<int32_t> drops;
    std::vector<std::string> models;
    int32_t carryCategory = 0;
    bool timid = false;
    bool set14 = false;
    int32_t clears = 0;
    std::vector<int32_t> actionSets;
    std::vector<int32_t> flinches;
    int32_t pendingApplied = 0;
    bool moduleReady = true;
    float speedScale = 0;
    int32_t stageKind = -1;
    bool condition = true;
};

// Installs the recording body and the test world for one test and makes owner the current chip
// owner. Both are members of the fixture, so their addresses must be taken out again before it is
// destroyed.
class OnlookerChipTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        // Counted before a test creates any chip, so that TearDown can tell whether every block
        // came back.
        m_free = AIChipPool::FreeCount();
        teams = new CActionTeam(kTeamActionId, 11, 6, kActionNoParent);
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        SetReactBody(&body);
        SetOnlookerWorld(&world);
        player.Place(0, 0, 20);
        world.player = &player;
        owner.Place(0, 0, 0, 0);
        owner.SetIdFromValue(0x00001001);
        AIChipRunner::SetCurrentOwner(&owner);
    }
    // The translators are released and pending chips dropped before the pool is counted, since
    // chips still held there would make the count fall short. Only owner and other are covered; a
    // test that gives player a chip has to release it itself.
    void TearDown() override {
        for (ReactTestHuman* h : {&owner, &other})
            if (auto* t = dynamic_cast<WandererTranslator*>(h->GetTranslator())) t->Release();
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), m_free);
        SetReactBody(nullptr);
        SetOnlookerWorld(nullptr);
        EntityWorldTest::TearDown();
    }
    void Start(AIChip* chip, ReactTestHuman* human = nullptr) { (human != nullptr ? human : &owner)->StartAIChip(chip); }
    // Makes the human the current owner before its root queue runs. That stays so after the call,
    // so stepping other leaves other as the current owner.
    void Step(ReactTestHuman* human = nullptr) {
        ReactTestHuman* h = human != nullptr ? human : &owner;
        WandererTranslator* t = EnsureWandererTranslator(h);
        AIChipRunner::SetCurrentOwner(h);
        AIChipRunner::Step(&t->Root());
    }
    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Step();
    }
    AIChip* Root(ReactTestHuman* human = nullptr) { return GetRootAIChip(human != nullptr ? human : &owner); }
    // The kinds of the root's queue, front first.
    std::vector<int32_t> Queue(ReactTestHuman* human = nullptr) {
        std::vector<int32_t> out;
        for (AIChip* c = Root(human); c != nullptr; c = c->m_next) out.push_back(c->m_kind);
        return out;
    }
    // Ends the chip at the head of the owner's queue (a pushed walk or turn arrives).
    void FinishFront(ReactTestHuman* human = nullptr) {
        // Ends the front chip as done without running a step of it. The queue must not be empty,
        // because the root is written to directly.
        WandererTranslator* t = EnsureWandererTranslator(human != nullptr ? human : &owner);
        AIChipRunner::SetCurrentOwner(human != nullptr ? human : &owner);
        t->Root()->m_result = kAIChipDone;
        AIChipRunner::EndChip(&t->Root());
    }

    OnlookerTestBody body;
    OnlookerTestWorld world;
    ReactTestHuman owner;
    ReactTestHuman other;
    ReactTestHuman player;
    CActionTeam* teams = nullptr;
    CActionWandererManager* wanderers = nullptr;
    uint32_t m_free = 0;
};
