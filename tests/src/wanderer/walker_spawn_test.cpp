#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_state.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/scatter_body.h"
#include "src/human.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/walker_items.h"
#include "src/wanderer/walker_spawn.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/src/wanderer/walker_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// A spawn world that records what the spawning asks and answers from fields.
class SpawnRecordingWorld : public WalkerSpawnWorld {
public:
    bool ScreenFadeFinished() override { return fadeFinished; }
    bool TalkCameraPresent() override { return talkCamera; }
    bool TalkRunning() override { return talkRunning; }
    bool StageRangeAccepts(const EntityVec4&) override { return inRange; }
    int32_t GraphicsQuery0() override { return graphics0; }
    int32_t LaneCount(PathEdge*, const EntityVec4&) override { return lanes; }
    int32_t HumanInfoKind(Human* h) override {
        auto it = kinds.find(h);
        return it != kinds.end() ? it->second : nextKind;
    }
    int32_t GiveUmbrella(Human* h) override {
        umbrellas.push_back(h);
        return umbrellaGiven;
    }
    void SpawnHeldObject(Human* h, const char* name) override { held.push_back({h, name}); }
    void DropHeldObject(Human* h) override { dropped.push_back(h); }
    void EnsureWaterSurfaceModule(Human* h) override { splashing.insert(h); }
    void RemoveWaterSurfaceModule(Human* h) override { splashing.erase(h); }
    void StepMotionModule(Human* h) override { motionSteps.push_back(h); }
    bool MotionModuleBusy(Human*) override { return busy; }
    void SetMotionCollisionSize(Human*, float size) override { collisionSize = size; }
    void StartWandering(Human* h, float lateral, PathEdge* edge) override {
        wanderings.push_back({h, lateral, edge});
        WalkerSpawnWorld::StartWandering(h, lateral, edge);
    }
    void PushWait(Human* h, float seconds) override { waits.push_back({h, seconds}); }
    void StartPair(Human* leader, Human* follower, int32_t lm, int32_t fm, float d, float, PathEdge*) override {
        pairs.push_back({leader, follower, lm, fm, d});
    }
    Entity* TalkEntity(int32_t id) override { return id >= 0 && id < 2 ? talkEntities[id] : nullptr; }
    void SetLookTarget(Human* h, Entity* target) override { looks.push_back({h, target}); }

    struct Held {
        Human* h;
        std::string name;
    };
    struct Wandering {
        Human* h;
        float lateral;
        PathEdge* edge;
    };
    struct Wait {
        Human* h;
        float seconds;
    };
    struct Pair {
        Human* leader;
        Human* follower;
        int32_t leaderMotion, followerMotion;
        float distance;
    };
    bool fadeFinished = true, talkCamera = true, talkRunning = false, inRange = true, busy = false;
    int32_t graphics0 = 0, lanes = 2, umbrellaGiven = 1, nextKind = 0;
    float collisionSize = 0;
    std::map<Human*, int32_t> kinds;
    std::vector<Human*> umbrellas, dropped, motionSteps;
    std::set<Human*> splashing;  // the humans holding a water-surface module
    std::vector<Held> held;
    std::vector<Wandering> wanderings;
    std::vector<Wait> waits;
    std::vector<Pair> pairs;
    Entity* talkEntities[2] = {nullptr, nullptr};  // the player, the talk partner
    std::vector<std::pair<Human*, Entity*>> looks;
};

// The generator world with a wanderer manager, the player and a spare stock built when the street group
// appears.
class WalkerSpawnTest : public WalkerWorldTest {
protected:
    void SetUp() override {
        WalkerWorldTest::SetUp();
        SetWalkerSpawnWorld(&world);
        SetReactBody(&body);
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->m_stageId = ST_HAZURO;
        g_GameTimeOfDay = 1;
        player.m_position = EntityVec4{0, 0, -30, 0};
        fighterSlots.SetPlayer(&player);
        body.player = &player;
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        street = MakeGroup(0);  // the graph is ready: the spares are built
        PastStartup();            // tests of the start-up phase go back to it
        GetWandererPlayerCache().player = &player;
        GetWandererPlayerCache().position = player.m_position;
    }
    void TearDown() override {
        SetWalkerSpawnWorld(nullptr);
        SetReactBody(nullptr);
        GetWandererPlayerCache() = WandererPlayerCache{};
        g_GameTimeOfDay = 1;
        fighterSlots.Reset();
        WalkerWorldTest::TearDown();
    }
    // Ends the start-up phase.
    void PastStartup() { wanderers->m_startFrames = 9; }
    // n walkers standing at the point (list 3).
    std::vector<Wanderer*> Walkers(int32_t n, EntityVec4 at) {
        std::vector<Wanderer*> out;
        for (int32_t i = 0; i < n; ++i) out.push_back(wanderers->TakeSpare("c_em_default", at, 0));
        return out;
    }

    SpawnRecordingWorld world;
    ReactRecordingBody body;
    CActionStage* stage = nullptr;
    zelk_test::TestFighterSlots fighterSlots;
    Fighter player;
    CActionWandererManager* wanderers = nullptr;
    PathGroup* street = nullptr;
};

TEST_F(WalkerSpawnTest, SparesWaitForTheStreetGroup) {
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 75u);
    EXPECT_EQ(wanderers->ListCount(eWandererWalkers), 0u);
}

TEST_F(WalkerSpawnTest, SparesWaitOnTheStreetNearestToThePlayer) {
    groups->RemoveGroup(street);  // the graph goes: everyone is sent away
    ASSERT_EQ(wanderers->ListCount(eWandererSpares), 0u);
    PathGroup* next = MakeGroup(-1);
    Street(next, -10, -20, 10, -20);
    groups->AddGroup(next, 0);  // the graph is ready again, with an edge 10 from the player
    ASSERT_EQ(wanderers->ListCount(eWandererSpares), 75u);
    EntityVec4 p;
    wanderers->List(eWandererSpares).first->owner->GetPosition(&p);
    EXPECT_NEAR(p.z, -20.0f, 1e-4);
    EXPECT_NEAR(p.x, 0.0f, 1e-4);
}

TEST_F(WalkerSpawnTest, IntervalFollowsSkyPlayerSlowSpawningAndTheWalkerCount) {
    PastStartup();
    struct Case {
        int32_t weather, time;
        int32_t locomotion;  // -1 none, else the kind the player answers true for
        int32_t slow;
        int32_t walkers;
        int32_t interval;
    };
    const Case cases[] = {
        {0, 1, -1, 0, 30, 7},  {0, 1, -1, 0, 0, 6},   {0, 1, 5, 0, 30, 1},  {0, 1, 7, 0, 0, 0},
        {0, 1, 4, 0, 30, 4},   {0, 1, -1, 1, 30, 16}, {0, 1, -1, 1, 0, 15}, {1, 1, -1, 0, 30, 30},
        {1, 1, -1, 0, 0, 29},  {0, 2, -1, 0, 30, 8},  {0, 0, 5, 0, 30, 1},  {0, 3, -1, 0, 30, 30},
    };
    for (const Case& c : cases) {
        g_GameWeather = c.weather;
        g_GameTimeOfDay = c.time;
        body.locomotion.clear();
        if (c.locomotion >= 0) body.locomotion[c.locomotion] = true;
        wanderers->m_slowSpawning = c.slow;
        while (wanderers->ListCount(eWandererWalkers) < uint64_t(c.walkers)) Walkers(1, {0, 0, -40, 0});
        while (wanderers->ListCount(eWandererWalkers) > uint64_t(c.walkers))
            wanderers->MoveWanderer(wanderers->List(eWandererWalkers).first->owner, eWandererSpares);
        EXPECT_EQ(wanderers->CurrentSpawnInterval(), c.interval)
            << c.weather << " " << c.time << " " << c.locomotion << " " << c.slow << " " << c.walkers;
    }
}

TEST_F(WalkerSpawnTest, TheCapComesFromTheFirstRowAndIsKept) {
    PastStartup();
    g_GameWeather = 1;
    wanderers->CurrentSpawnInterval();
    EXPECT_EQ(wanderers->WalkerCap(), 30);
    g_GameWeather = 0;
    wanderers->CurrentSpawnInterval();
    EXPECT_EQ(wanderers->WalkerCap(), 30);
}

TEST_F(WalkerSpawnTest, ASpawnEveryIntervalAtAGeneratorPointOnTheCandidateEdge) {
    PathEdge* across = Street(street, -40, 15, 40, 15);
    across->m_modelName = "c_em_default";
    Frame();
    Frame();
    ASSERT_GT(Gen().PublishedCount(), 0u);
    PastStartup();
    body.locomotion[5] = true;  // column 0: interval 1, 0 under 30 walkers
    for (int32_t n = 0; n < 4; ++n) wanderers->SpawnWalkers();
    EXPECT_EQ(wanderers->ListCount(eWandererWalkers), 4u);
    ASSERT_EQ(world.wanderings.size(), 4u);
    for (const auto& w : world.wanderings) {
        EXPECT_EQ(w.edge, across);
        EntityVec4 p;
        w.h->GetPosition(&p);
        EXPECT_NEAR(p.z, 15.0f, 0.6f);
        EXPECT_GT(std::fabs(p.x), 5.0f);
        EXPECT_NE(GetRootAIChip(w.h), nullptr);
        EXPECT_EQ(GetRootAIChip(w.h)->m_kind, 3);
    }
    // Column 2 by day with fewer than 30 walkers: one spawn in seven attempts.
    body.locomotion.clear();
    world.wanderings.clear();
    wanderers->m_spawnCounter = 0;
    for (int32_t n = 0; n < 14; ++n) wanderers->SpawnWalkers();
    EXPECT_EQ(world.wanderings.size(), 2u);
}

// In the scenarios that ask for it (parameter 28 is 1, parameter 35 is not 1, kind 1) every new walker looks
// at the player or at the talk partner, one draw deciding; a walker carrying an item of the second group
// does not look.
TEST_F(WalkerSpawnTest, ScenariosThatAskForItMakeNewWalkersLookAtThePlayerOrTheTalkPartner) {
    Street(street, -40, 15, 40, 15);
    Frame();
    Frame();
    ASSERT_GT(Gen().PublishedCount(), 0u);
    PastStartup();
    body.locomotion[5] = true;  // one spawn every attempt
    world.lanes = 1;            // no pairs
    MissionAttributeStandIn &= ~0x40000000u;
    ReactTestHuman partner;
    world.talkEntities[0] = &player;
    world.talkEntities[1] = &partner;
    CScenarioManager scenarios;
    CScenarioManager* savedScenarios = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    struct Case {
        int32_t kind, p28, p35;
        bool partnerPresent;
        bool looks;
    };
    const Case kCases[] = {
        {1, 1, 0, true, true},  {1, 1, 0, false, true}, {1, 0, 0, true, false},
        {1, 1, 1, true, false}, {0, 1, 0, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.p28) + " " + std::to_string(c.p35) +
                     (c.partnerPresent ? " partner" : " alone"));
        CScenarioManager::Group group;
        group.scenarios.resize(1);
        group.scenarios[0].kind = c.kind;
        group.scenarios[0].ints = {{28, c.p28}, {35, c.p35}};
        scenarios.m_groups = {group};
        scenarios.m_currentScenario = 0;
        world.talkEntities[1] = c.partnerPresent ? &partner : nullptr;
        int32_t atPlayer = 0, atPartner = 0, carriers = 0, spawned = 0;
        for (uint32_t seed = 0; seed < 40; ++seed) {
            g_Random15State = seed * 811u;
            world.looks.clear();
            world.wanderings.clear();
            wanderers->m_spawnCounter = 100;
            wanderers->SpawnWalkers();
            ASSERT_EQ(world.wanderings.size(), 1u) << seed;
            ++spawned;
            auto* w = static_cast<Wanderer*>(world.wanderings[0].h);
            // The look draw is the attempt's last: its value before the step had the other parity.
            Entity* chosen = world.talkEntities[g_Random15State & 1u];
            const bool carriesSecond = (w->m_statusWord & kWalkerCarriesSecond) != 0;
            carriers += carriesSecond ? 1 : 0;
            if (!c.looks || carriesSecond || chosen == nullptr) {
                EXPECT_TRUE(world.looks.empty()) << seed;
            } else {
                ASSERT_EQ(world.looks.size(), 1u) << seed;
                EXPECT_EQ(world.looks[0].first, w);
                EXPECT_EQ(world.looks[0].second, chosen) << seed;
                (chosen == &player ? atPlayer : atPartner) += 1;
            }
            if (wanderers->ListCount(eWandererWalkers) >= 20) wanderers->RecycleWalkers(1);
        }
        EXPECT_EQ(spawned, 40);
        if (c.looks) {
            EXPECT_GT(carriers, 0);  // the draws gave some walkers an item of the second group
            EXPECT_GT(atPlayer, 0);
            EXPECT_EQ(atPartner > 0, c.partnerPresent);
        }
        wanderers->RecycleWalkers(1);
    }
    g_pScenarioManager = savedScenarios;
}

TEST_F(WalkerSpawnTest, NoSpawnWhileDisabledDuringAHeatActionOrOutsideMissionBit31) {
    Street(street, -40, 15, 40, 15);
    Frame();
    Frame();
    PastStartup();
    body.locomotion[5] = true;
    wanderers->m_spawning = 0;
    wanderers->SpawnWalkers();
    wanderers->m_spawning = 1;
    MissionAttributeStandIn &= ~0x80000000u;
    wanderers->SpawnWalkers();
    MissionAttributeStandIn |= 0x80000000u;
    EscapeMissionStandIn = 1;
    wanderers->SpawnWalkers();
    EscapeMissionStandIn = 0;
    EXPECT_EQ(wanderers->ListCount(eWandererWalkers), 0u);
    EXPECT_EQ(wanderers->m_spawnCounter, 0);  // not even counted
    wanderers->SpawnWalkers();
    EXPECT_EQ(wanderers->ListCount(eWandererWalkers), 1u);
}

TEST_F(WalkerSpawnTest, APointTooCloseToThePlayerIsRefusedByColumn) {
    // One short candidate where the edge leaves the view on the right.
    Street(street, 4, 12, 40, 12);
    Frame();
    Frame();
    ASSERT_GT(Gen().PublishedCount(), 0u);
    const SpawnCandidate& c = Gen().Candidate(0);
    const float midX = (c.segment.start.x + c.segment.end.x) / 2;
    player.m_position = EntityVec4{midX + 1.5f, 0, 12, 0};
    GetWandererPlayerCache().player = &player;
    GetWandererPlayerCache().position = player.m_position;
    PastStartup();
    struct Case {
        int32_t locomotion;  // 5: column 0 (1.0), -1: column 2 (2.0)
        uint64_t walkers;
    };
    for (const Case& k : {Case{-1, 0}, Case{5, 1}}) {
        body.locomotion.clear();
        if (k.locomotion >= 0) body.locomotion[k.locomotion] = true;
        wanderers->m_spawnCounter = 100;
        wanderers->SpawnWalkers();
        EXPECT_EQ(wanderers->ListCount(eWandererWalkers), k.walkers) << k.locomotion;
    }
}

TEST_F(WalkerSpawnTest, FarAndBottomBorderSpawnsFadeInBesideTheirWalk) {
    // A street straight ahead runs out of the far face.
    Street(street, 0, 5, 0, 80);
    Frame();
    Frame();
    bool far = false;
    for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) far |= Gen().Candidate(i).flags == kSpawnFlagFarFace;
    ASSERT_TRUE(far);
    PastStartup();
    body.locomotion[5] = true;
    for (int32_t n = 0; n < 20 && world.wanderings.empty(); ++n) {
        wanderers->SpawnWalkers();
        if (!world.wanderings.empty() && world.wanderings.back().h->m_oneShotAlpha != 0.0f) world.wanderings.clear();
    }
    ASSERT_FALSE(world.wanderings.empty());
    Human* h = world.wanderings.back().h;
    EXPECT_EQ(h->m_oneShotAlphaFlag, 1);
    AIChip* root = GetRootAIChip(h);
    ASSERT_NE(root, nullptr);
    AIChip* beside = AIChipQueueTail(root)->m_follow;
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside->m_kind, 139);
    EXPECT_EQ(static_cast<AIChip_FadeIn*>(beside)->m_stepsLeft, kWalkerFadeInFrames);
}

TEST_F(WalkerSpawnTest, OneSpawnInTenBringsAPartnerWithPairFlagsAndMotions) {
    PathEdge* e = Street(street, -40, 15, 40, 15);
    Frame();
    Frame();
    PastStartup();
    body.locomotion[5] = true;
    struct Case {
        int32_t k1, k2;
        int32_t rain;
        bool pairedMotion;
    };
    for (const Case& c : {Case{41, 23, 1, true}, Case{7, 7, 0, false}}) {
        world.pairs.clear();
        world.nextKind = c.k2;
        g_GameWeather = c.rain;
        wanderers->m_spawnCounter = 100;
        // The pick draws once, taking the spare draws its interest value, the pair chance comes next: find a
        // state where that third draw is a tenth.
        bool made = false;
        for (uint32_t t = 0; t < 0x8000 && !made; ++t) {
            const uint32_t afterSpare = (((t * 85 + 127) & 0x7FFF) * 85 + 127) & 0x7FFF;
            if ((((afterSpare * 85 + 127) & 0x7FFF) % 10) != 0) continue;
            g_Random15State = t;
            world.kinds.clear();
            const uint64_t before = wanderers->ListCount(eWandererWalkers);
            Wanderer* next = static_cast<Wanderer*>(wanderers->List(eWandererSpares).first->owner);
            world.kinds[next] = c.k1;
            wanderers->m_spawnCounter = 100;
            wanderers->SpawnWalkers();
            made = wanderers->ListCount(eWandererWalkers) == before + 2;
        }
        ASSERT_TRUE(made);
        ASSERT_EQ(world.pairs.size(), 1u);
        const auto& p = world.pairs.back();
        EXPECT_NE(p.leader->m_statusWord & kWalkerPairLeader, 0u);
        EXPECT_NE(p.follower->m_statusWord & kWalkerPairFollower, 0u);
        if (c.pairedMotion) {
            EXPECT_EQ(world.HumanInfoKind(p.leader), 41);
            EXPECT_EQ(p.leaderMotion, kWalkerPairLeaderMotionA);  // forced in rain
            EXPECT_EQ(p.followerMotion, kWalkerPairFollowerMotionA);
            EXPECT_EQ(p.distance, 1.0f);
        } else {
            EXPECT_EQ(p.leaderMotion, -1);
            EXPECT_EQ(p.distance, 0.6f);
        }
        EntityVec4 a, b;
        p.leader->GetPosition(&a);
        p.follower->GetPosition(&b);
        EXPECT_NEAR(std::fabs(b.z - a.z), 1.0f, 1e-4);
    }
    (void)e;
}

TEST_F(WalkerSpawnTest, NoPairDuringATalkOrOnASingleLane) {
    Street(street, -40, 15, 40, 15);
    Frame();
    Frame();
    PastStartup();
    body.locomotion[5] = true;
    for (int32_t variant = 0; variant < 2; ++variant) {
        world.talkRunning = variant == 0;
        world.lanes = variant == 0 ? 2 : 1;
        for (uint32_t t = 0; t < 200; ++t) {
            g_Random15State = t;
            wanderers->m_spawnCounter = 100;
            wanderers->SpawnWalkers();
        }
        EXPECT_TRUE(world.pairs.empty()) << variant;
    }
}

TEST_F(WalkerSpawnTest, CarriedItemsUmbrellasInRainElseHandItemsByLook) {
    Wanderer* w = Walkers(1, {0, 0, 20, 0})[0];
    // Rain in range: an umbrella, a motion step and the larger collision; no hand item.
    g_GameWeather = 1;
    wanderers->GiveCarriedItem(w);
    EXPECT_EQ(world.umbrellas.size(), 1u);
    EXPECT_EQ(world.motionSteps.size(), 1u);
    EXPECT_EQ(world.collisionSize, kWalkerUmbrellaCollisionSize);
    EXPECT_TRUE(world.held.empty());
    // Rain-only spawns outside the range get nothing.
    world.inRange = false;
    wanderers->GiveCarriedItem(w, 0, 0, 1);
    EXPECT_TRUE(world.held.empty());
    // Fair weather: a hand item when the draw's low byte is below 128, flagged by its group.
    g_GameWeather = 0;
    MissionAttributeStandIn &= ~0x40000000u;
    w->GetDraw()->m_bodyClass = 23;  // category 7 (the class the build step takes from the model)
    w->GetDraw()->m_flags = 0;
    int32_t given = 0;
    for (uint32_t s = 0; s < 512; ++s) {
        g_Random15State = s;
        w->m_statusWord &= ~kWalkerCarryFlags;
        const size_t before = world.held.size();
        wanderers->GiveCarriedItem(w);
        const uint32_t x = (s * 85 + 127) & 0x7FFF;
        if ((x & 0xFF) >= 128) {
            EXPECT_EQ(world.held.size(), before) << s;
            continue;
        }
        ASSERT_EQ(world.held.size(), before + 1) << s;
        ++given;
        const std::string& name = world.held.back().name;
        const bool second = name == "ACYAM0100" || name == "ACQEB0101" || name == "ACYAM0102";
        EXPECT_EQ(w->m_statusWord & kWalkerCarryFlags, second ? kWalkerCarriesSecond : kWalkerCarriesFirst) << name;
    }
    EXPECT_GT(given, 100);
    // Mission bit 30 holds every hand item back.
    MissionAttributeStandIn |= 0x40000000u;
    const size_t before = world.held.size();
    for (uint32_t s = 0; s < 64; ++s) {
        g_Random15State = s;
        wanderers->GiveCarriedItem(w);
    }
    EXPECT_EQ(world.held.size(), before);
}

TEST_F(WalkerSpawnTest, RecyclingKeepsNearEngagedAndVisibleWalkersAndHidesTheRest) {
    Frame();
    Frame();
    PastStartup();
    GetWandererPlayerCache().player = &player;
    GetWandererPlayerCache().position = player.m_position;  // (0, 0, -30)
    struct Case {
        const char* what;
        EntityVec4 at;
        uint32_t entityFlags;
        int32_t list;
    };
    const Case cases[] = {
        {"behind the camera, near the player", {0, 0, -25, 0}, 0, eWandererWalkers},
        {"behind the camera, engaged", {0, 0, -10, 0}, kEntityFlagEngaged, eWandererWalkers},
        {"in view", {0, 0, 10, 0}, 0, eWandererWalkers},
        {"behind the camera, alone", {0, 0, -10, 0}, 0, eWandererSpares},
        {"in view but marked for the check", {0, 0, 10, 0}, kEntityFlagNoRecycleCheck, eWandererSpares},
    };
    std::vector<Wanderer*> ws;
    for (const Case& c : cases) {
        Wanderer* w = Walkers(1, c.at)[0];
        w->SetPositionRaw(c.at);
        w->SetFlags(w->GetFlags() | c.entityFlags);
        ws.push_back(w);
    }
    wanderers->RecycleWalkers(0);
    for (size_t i = 0; i < ws.size(); ++i) EXPECT_EQ(ws[i]->GetWandererState(), cases[i].list) << cases[i].what;

    // With the larger distances of the graphics settings, a walker 20 away behind the camera is still near.
    world.graphics0 = 1;
    Wanderer* far = Walkers(1, {0, 0, -10, 0})[0];
    far->SetPositionRaw({0, 0, -10, 0});
    wanderers->RecycleWalkers(0);
    EXPECT_EQ(far->GetWandererState(), eWandererWalkers);
}

TEST_F(WalkerSpawnTest, AFastTurnMovesOutOfViewWalkersToSpawnPoints) {
    PathEdge* across = Street(street, -12, 12, 12, 12);
    Street(street, 12, 12, 12, -12);
    Frame();
    Frame();
    LookFrom(0, 1.5f, 0, 0x1800);
    Frame();
    ASSERT_TRUE(Gen().FastTurn());
    ASSERT_GT(Gen().PublishedCount(), 0u);
    PastStartup();
    GetWandererPlayerCache().player = nullptr;
    std::vector<Wanderer*> ws = Walkers(2, {0, 0, -20, 0});
    ws[1]->m_statusWord |= kWalkerPairLeader;  // a pair member is never moved
    ws[0]->m_statusWord |= kWalkerCarryFlags;
    wanderers->RecycleWalkers(0);
    EXPECT_EQ(ws[0]->GetWandererState(), eWandererWalkers);
    EXPECT_EQ(ws[0]->m_statusWord & kWalkerCarryFlags, 0u);
    // The relocated walker lets go of what it held; the pair member sent to the spares does so on its way.
    ASSERT_EQ(world.dropped.size(), 2u);
    EXPECT_EQ(std::count(world.dropped.begin(), world.dropped.end(), ws[0]), 1);
    EXPECT_EQ(std::count(world.dropped.begin(), world.dropped.end(), ws[1]), 1);
    EntityVec4 p;
    ws[0]->GetPosition(&p);
    EXPECT_TRUE(Gen().IsInView(p));
    ASSERT_FALSE(world.wanderings.empty());
    EXPECT_EQ(world.wanderings.back().h, ws[0]);
    EXPECT_EQ(ws[1]->GetWandererState(), eWandererSpares);
    (void)across;
}

TEST_F(WalkerSpawnTest, SparesLeaveWhenNoStreetGroupIsLeft) {
    groups->RemoveGroup(street);  // the graph went: the manager despawned everyone
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 0u);
    // Spares built again without a group are deleted by the next recycling pass, as despawning does.
    wanderers->BuildSpares();
    ASSERT_GT(wanderers->ListCount(eWandererSpares), 0u);
    const int32_t count = wanderers->InstanceCount();
    const uint64_t spares = wanderers->ListCount(eWandererSpares);
    wanderers->RecycleWalkers(0);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 0u);
    EXPECT_EQ(wanderers->InstanceCount(), count - int32_t(spares));
    EXPECT_EQ(wanderers->AllCount(), 0u);
    EXPECT_EQ(wanderers->TakeInstanceNumber(), 0);  // numbers went back
}

TEST_F(WalkerSpawnTest, StartupPopulatesStartPointsFacingThePlayer) {
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    ASSERT_NE(talk, nullptr);
    talk->talkDbReady = 1;  // the area's conversation data is up: the street may be populated
    wanderers->m_startFrames = 0;
    for (int32_t k = 0; k < 6; ++k) Street(street, -20, 10.0f + 2.0f * float(k), 20, 10.0f + 2.0f * float(k));
    for (int32_t i = 0; i < 12; ++i) wanderers->AddStartPoint(EntityVec4{-10.0f + 2.0f * float(i), 0, 10.5f, 0});
    g_Random15State = 99;
    GetWandererPlayerCache().player = &player;
    wanderers->UpdateSpawning();  // nothing published yet: no start frame counted
    EXPECT_EQ(wanderers->m_startPopulated, 1);
    EXPECT_EQ(wanderers->m_startFrames, 0);
    const size_t populated = world.wanderings.size();
    EXPECT_GT(populated, 4u);
    EXPECT_LT(populated, 12u);
    for (size_t i = 0; i < populated; ++i) {
        EXPECT_LE(std::fabs(world.wanderings[i].lateral), 0.8f);
        EXPECT_NE(world.wanderings[i].edge, nullptr);
    }
    // Each either waits 1-6 seconds or faces a random heading.
    for (const auto& w : world.waits) {
        EXPECT_GE(w.seconds, 1.0f);
        EXPECT_LE(w.seconds, 6.0f);
    }
    // Once candidates are published, three attempts a frame (one in rain) count a start frame.
    Frame();
    Frame();
    ASSERT_GT(Gen().PublishedCount(), 0u);
    wanderers->UpdateSpawning();
    EXPECT_EQ(wanderers->m_startFrames, 1);
    EXPECT_EQ(world.wanderings.size(), populated);  // populated once
}

// A spare lost its water-surface module when it was sent back; every way out of the spares gives it back:
// the start points, a single spawn and both members of a pair.
TEST_F(WalkerSpawnTest, EveryWalkerTakenFromTheSparesSplashesAgain) {
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    ASSERT_NE(talk, nullptr);
    talk->talkDbReady = 1;
    for (int32_t k = 0; k < 4; ++k) Street(street, -40, 10.0f + 2.0f * float(k), 40, 10.0f + 2.0f * float(k));
    Frame();
    Frame();
    ASSERT_GT(Gen().PublishedCount(), 0u);
    auto everyWalkerSplashes = [&](const char* path) {
        ASSERT_GT(wanderers->ListCount(eWandererWalkers), 0u) << path;
        for (HumanListLink* l = wanderers->List(eWandererWalkers).first; l != wanderers->List(eWandererWalkers).Head();
             l = l->next)
            EXPECT_EQ(world.splashing.count(l->owner), 1u) << path;
    };
    // The start points, and the spawn attempts of the same start-up frame.
    wanderers->m_startFrames = 0;
    for (int32_t i = 0; i < 12; ++i) wanderers->AddStartPoint(EntityVec4{-10.0f + 2.0f * float(i), 0, 10.5f, 0});
    g_Random15State = 99;
    wanderers->UpdateSpawning();
    ASSERT_EQ(wanderers->m_startPopulated, 1);
    everyWalkerSplashes("start points");
    // Sent back: the recycling pass takes the module away.
    wanderers->RecycleWalkers(1);
    ASSERT_EQ(wanderers->ListCount(eWandererWalkers), 0u);
    EXPECT_TRUE(world.splashing.empty());
    // A pair: find a generator state whose third draw is a tenth (as the pair test does).
    PastStartup();
    body.locomotion[5] = true;
    bool paired = false;
    for (uint32_t s = 0; s < 0x8000 && !paired; ++s) {
        const uint32_t afterSpare = (((s * 85 + 127) & 0x7FFF) * 85 + 127) & 0x7FFF;
        if ((((afterSpare * 85 + 127) & 0x7FFF) % 10) != 0) continue;
        g_Random15State = s;
        wanderers->m_spawnCounter = 100;
        wanderers->SpawnWalkers();
        paired = !world.pairs.empty();
        if (!paired) wanderers->RecycleWalkers(1);
    }
    ASSERT_TRUE(paired);
    EXPECT_EQ(world.splashing.count(world.pairs.back().leader), 1u);
    EXPECT_EQ(world.splashing.count(world.pairs.back().follower), 1u);
    everyWalkerSplashes("pair");
    // Taken one by one, as the other spawning services do.
    Wanderer* taken = wanderers->TakeSpare("c_em_default", EntityVec4{0, 0, 12, 0}, 0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(world.splashing.count(taken), 1u);
}

TEST_F(WalkerSpawnTest, StartupWaitsForTheScreenFade) {
    wanderers->m_startFrames = 0;
    wanderers->AddStartPoint(EntityVec4{0, 0, 10, 0});
    Street(street, -20, 10, 20, 10);
    world.fadeFinished = false;
    GetWandererPlayerCache().player = &player;
    wanderers->UpdateSpawning();
    EXPECT_EQ(wanderers->m_startPopulated, 0);
}

// An attempt spawns once the attempts counted exceed the interval, and only while fewer walkers than the cap
// walk.
TEST_F(WalkerSpawnTest, AnAttemptSpawnsPastTheIntervalAndBelowTheCap) {
    Street(street, -40, 15, 40, 15);
    Frame();
    Frame();
    ASSERT_GT(Gen().PublishedCount(), 0u);
    PastStartup();
    world.lanes = 1;  // no pairs
    // Column 2 by day with fewer than 30 walkers: interval 6, so the seventh attempt spawns.
    wanderers->m_spawnCounter = 0;
    for (int32_t n = 0; n < 6; ++n) wanderers->SpawnWalkers();
    EXPECT_TRUE(world.wanderings.empty());
    wanderers->SpawnWalkers();
    EXPECT_EQ(world.wanderings.size(), 1u);
    // The day's cap is 50: with 50 walking nothing more comes, with 49 one more does.
    ASSERT_EQ(wanderers->WalkerCap(), 50);
    Walkers(50 - int32_t(wanderers->ListCount(eWandererWalkers)), {0, 0, -40, 0});
    world.wanderings.clear();
    wanderers->m_spawnCounter = 100;
    wanderers->SpawnWalkers();
    EXPECT_TRUE(world.wanderings.empty());
    wanderers->MoveWanderer(wanderers->List(eWandererWalkers).first->owner, eWandererSpares);
    wanderers->m_spawnCounter = 100;
    wanderers->SpawnWalkers();
    EXPECT_EQ(world.wanderings.size(), 1u);
    EXPECT_EQ(wanderers->ListCount(eWandererWalkers), 50u);
}

// In rain a spawn point must pass the stage's range check (its open sky).
TEST_F(WalkerSpawnTest, InRainAPointOutsideTheStagesRangeSpawnsNothing) {
    Street(street, -40, 15, 40, 15);
    Frame();
    Frame();
    PastStartup();
    world.lanes = 1;
    g_GameWeather = 1;
    for (const bool inRange : {false, true}) {
        world.inRange = inRange;
        world.wanderings.clear();
        wanderers->m_spawnCounter = 100;
        wanderers->SpawnWalkers();
        EXPECT_EQ(world.wanderings.size(), inRange ? 1u : 0u) << inRange;
    }
}

// A walker found on the view's bottom face fades in quicker than one found on its far face.
TEST_F(WalkerSpawnTest, BottomFaceSpawnsFadeInQuickerThanFarFaceSpawns) {
    Street(street, 0, 0.5f, 0, 60);  // along the view: it leaves the view through its bottom and its far face
    Frame();
    Frame();
    PastStartup();
    body.locomotion[5] = true;
    world.lanes = 1;
    std::map<bool, float> rates;  // by whether the walker stands beyond half the view's depth
    for (int32_t n = 0; n < 200 && rates.size() < 2; ++n) {
        world.wanderings.clear();
        wanderers->m_spawnCounter = 100;
        wanderers->SpawnWalkers();
        if (wanderers->ListCount(eWandererWalkers) >= 40) wanderers->RecycleWalkers(1);
        if (world.wanderings.empty()) continue;
        Human* h = world.wanderings.back().h;
        AIChip* beside = AIChipQueueTail(GetRootAIChip(h))->m_follow;
        if (beside == nullptr) continue;  // not found on a border face
        EntityVec4 p;
        h->GetPosition(&p);
        rates[p.z > 1000.0f / 60.0f] = static_cast<AIChip_FadeIn*>(beside)->m_alphaStep;
    }
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[true], kWalkerFadeInSlow);
    EXPECT_EQ(rates[false], kWalkerFadeInFast);
}

// A fast turn relocates no more out-of-view walkers than the generator published candidates, and hides the
// rest.
TEST_F(WalkerSpawnTest, AFastTurnRelocatesAtMostThePublishedCount) {
    Street(street, -12, 12, 12, 12);
    Street(street, 12, 12, 12, -12);
    Frame();
    Frame();
    LookFrom(0, 1.5f, 0, 0x1800);
    Frame();
    ASSERT_TRUE(Gen().FastTurn());
    const uint32_t published = Gen().PublishedCount();
    ASSERT_GT(published, 0u);
    PastStartup();
    GetWandererPlayerCache().player = nullptr;
    std::vector<Wanderer*> ws = Walkers(int32_t(published) + 1, {0, 0, -20, 0});
    wanderers->RecycleWalkers(0);
    uint32_t relocated = 0, hidden = 0;
    for (Wanderer* w : ws) {
        relocated += w->GetWandererState() == eWandererWalkers ? 1 : 0;
        hidden += w->GetWandererState() == eWandererSpares ? 1 : 0;
    }
    EXPECT_EQ(relocated, published);
    EXPECT_EQ(hidden, 1u);
}

// Each start-up frame with published candidates makes three spawn attempts, one in rain.
TEST_F(WalkerSpawnTest, StartupFramesMakeThreeAttemptsOneInRain) {
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    ASSERT_NE(talk, nullptr);
    talk->talkDbReady = 1;
    Street(street, -40, 15, 40, 15);
    Frame();
    Frame();
    ASSERT_GT(Gen().PublishedCount(), 0u);
    body.locomotion[5] = true;  // interval 0 by day under 30 walkers
    world.lanes = 1;
    struct Case {
        int32_t weather;
        size_t spawns;
    };
    for (const Case c : {Case{0, 3}, Case{1, 1}}) {
        g_GameWeather = c.weather;
        wanderers->m_startFrames = 0;
        wanderers->m_startPopulated = 1;  // the start points are done
        wanderers->m_spawnCounter = 100;
        world.wanderings.clear();
        wanderers->UpdateSpawning();
        EXPECT_EQ(world.wanderings.size(), c.spawns) << c.weather;
        EXPECT_EQ(wanderers->m_startFrames, 1) << c.weather;
    }
}

// Sending everyone away starts the area's start-up over: its start frames and its start population.
TEST_F(WalkerSpawnTest, DespawningStartsTheStartUpOver) {
    wanderers->m_startPopulated = 1;
    ASSERT_FALSE(wanderers->InStartupPhase());
    groups->RemoveGroup(street);  // the graph goes
    EXPECT_EQ(wanderers->m_startFrames, 0);
    EXPECT_EQ(wanderers->m_startPopulated, 0);
    EXPECT_TRUE(wanderers->InStartupPhase());
}

}  // namespace

namespace {
namespace walker_spawn_default_world_test {

// The default world asks the conversation action: its talk camera for the start-up population and its
// talk ids for the entities a pair turns to.
TEST(WalkerSpawnDefaultWorld, TheTalkCameraAndTalkEntitiesComeFromTheConversation) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    WalkerSpawnWorld world;
    EXPECT_FALSE(world.TalkCameraPresent()) << "no conversation action";
    CCCC* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    EXPECT_FALSE(world.TalkCameraPresent()) << "a conversation without its camera";
    alignas(16) static uint8_t cameraStandIn[16];
    talk->talkCamera = reinterpret_cast<CMsgCamera*>(cameraStandIn);
    EXPECT_TRUE(world.TalkCameraPresent());
    talk->talkCamera = nullptr;

    static Entity named;
    TalkEntityLookupStandIn = [](int32_t id) -> Entity* { return id == 7 ? &named : nullptr; };
    EXPECT_EQ(world.TalkEntity(7), &named);
    EXPECT_EQ(world.TalkEntity(8), nullptr);
    TalkEntityLookupStandIn = nullptr;
    actions.DestroyAll();
    g_pActionManager = saved;
}

// The street characters' default body asks the talk state whether a conversation runs and the conversation
// action who takes part: by entity id, or under a talk id (the player's here).
TEST(WalkerSpawnDefaultWorld, TheConversationAndItsParticipantsComeFromTheTalkState) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    ReactBody body;
    EXPECT_FALSE(body.ConversationActive());
    alignas(16) static uint8_t playerStandIn[16];
    CCCC* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    talk->talkKind = kTalkKindSmoking;
    StreetChipBody street;
    EXPECT_EQ(street.ConversationKind(), 0) << "no conversation runs";
    GetTalkState().msgPlay = reinterpret_cast<CMsgPlay*>(playerStandIn);
    EXPECT_TRUE(body.ConversationActive());
    EXPECT_EQ(street.ConversationKind(), kTalkKindSmoking);
    GetTalkState().msgPlay = nullptr;
    talk->talkKind = kTalkKindNone;
    static Human member, player, other;
    member.SetIdFromValue(0x0A000201u);
    other.SetIdFromValue(0x0A000202u);
    TalkEntityLookupStandIn = [](int32_t id) -> Entity* { return id == 0 ? &player : nullptr; };
    talk->participants[0].entityId = int32_t(member.GetId());
    talk->participants[1].entityId = 0;  // the player takes part under its talk id
    talk->participantCount = 2;
    EXPECT_TRUE(body.TalkParticipant(&member));
    EXPECT_TRUE(body.TalkParticipant(&player));
    EXPECT_FALSE(body.TalkParticipant(&other));
    EXPECT_FALSE(body.TalkParticipant(nullptr));
    talk->participantCount = 0;
    TalkEntityLookupStandIn = nullptr;
    actions.DestroyAll();
    g_pActionManager = saved;
}

}  // namespace walker_spawn_default_world_test
// A pair needs two lanes: one lane for each full unit of the edge's width at the point; an edge of no
// length has none.
TEST_F(WalkerSpawnTest, TheLanesOfAnEdgeAreItsFullUnitsOfWidth) {
    struct Case {
        float halfWidth;
        int32_t lanes;
    };
    constexpr Case kCases[] = {{0.4f, 0}, {0.5f, 1}, {0.99f, 1}, {1.0f, 2}, {2.6f, 5}};
    WalkerSpawnWorld world;
    PathGroup* g = MakeGroup(-1);
    for (const Case& c : kCases) {
        PathNode* a = MakeNode(g, 0, 0, 0);
        PathNode* b = MakeNode(g, 10, 0, 0);
        PathEdge* e = MakeEdge(g, a, b, c.halfWidth, c.halfWidth);
        EXPECT_EQ(world.LaneCount(e, EntityVec4{5, 0, 0, 1}), c.lanes) << c.halfWidth;
    }
    PathNode* same = MakeNode(g, 3, 0, 3);
    PathEdge* point = MakeEdge(g, same, MakeNode(g, 3, 0, 3), 2.0f, 2.0f);
    EXPECT_EQ(world.LaneCount(point, EntityVec4{3, 0, 3, 1}), 0);
    EXPECT_EQ(world.LaneCount(nullptr, EntityVec4{}), 0);
}

}  // namespace
