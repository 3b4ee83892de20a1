#include <gtest/gtest.h>

#include "engine/base/heap.h"
#include "engine/collision/collision_world.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/show_pub_music_state.h"
#include "src/entity/wall.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/file/file_enemy_dispose.h"
#include "src/wanderer/ai_chip_follow.h"
#include "src/wanderer/pair_walk_chips.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/team_wall.h"
#include "src/wanderer/walk_point.h"
#include "tests/src/wanderer/pair_fixture.h"
#include "tests/support/enemy_dispose_writer.h"

namespace {

class PairWalkTest : public PairWorldTest {};

TEST_F(PairWalkTest, AGestureWalkerWithoutAPartnerEndsAtOnce) {
    Wanderer* w = Walker(0, 0);
    auto* chip = Start<AIChip_PairWalkRandomMot>(w, CreateAIChipPairWalkRandomMot);
    chip->Begin(nullptr, 0, 7);
    w->StartAIChip(chip);
    Step(w);
    EXPECT_EQ(GetRootAIChip(w), nullptr);
    EXPECT_TRUE(PairChildCalls().empty());
}

TEST_F(PairWalkTest, TheGestureFollowsTheModeTheCharacterKindAndTheGenerator) {
    struct Case {
        int32_t mode, kind;
        bool unique;  // action-set entry 301 is motion 1265
        uint32_t seed;
        int32_t entry;
    };
    // The generator's next values from seeds 0, 1, 2: 127, 212, 297 (mod 3: 1, 2, 0; & 1: 1, 0, 1).
    const Case cases[] = {
        {1, 0, false, 2, 301}, {1, 0, false, 0, 278}, {1, 0, false, 1, 315},
        {1, 41, true, 0, 322},  {1, 13, false, 0, 301}, {1, 13, false, 1, 322},
        {0, 0, false, 2, 278}, {0, 0, true, 0, 315},   {0, 0, false, 1, 301},
        {0, 41, false, 2, 322}, {0, 41, false, 0, 278}, {0, 41, false, 1, 301},
        {0, 13, true, 1, 322},  {0, 13, true, 0, 278},
    };
    Wanderer* w = Walker(0, 0);
    for (const Case& c : cases) {
        react.characterKind = c.kind;
        react.actionSet.clear();
        if (c.unique) react.actionSet[301] = 1265;
        g_Random15State = c.seed;
        EXPECT_EQ(AIChip_PairWalkRandomMot::ChooseGesture(w, c.mode), c.entry)
            << "mode " << c.mode << " kind " << c.kind << " seed " << c.seed;
    }
    // A unique human of a non-zero mode takes its gesture without a draw.
    react.characterKind = 41;
    react.actionSet[301] = 1265;
    g_Random15State = 5;
    AIChip_PairWalkRandomMot::ChooseGesture(w, 1);
    EXPECT_EQ(g_Random15State, 5u);
}

TEST_F(PairWalkTest, GesturesRepeatAfterRandomPausesOnlyOnceThePreviousOneEnded) {
    Wanderer* w = Walker(0, 0);
    Wanderer* partner = Walker(1, 0);
    auto* chip = Start<AIChip_PairWalkRandomMot>(w, CreateAIChipPairWalkRandomMot);
    chip->Begin(partner, 1, 7);
    w->StartAIChip(chip);
    g_Random15State = 2;
    Step(w);
    ASSERT_EQ(CallsOf("partsMot").size(), 1u);
    // (partner, mode, the chosen entry, second word, play once).
    EXPECT_EQ(CallsOf("partsMot")[0].args, (std::vector<int32_t>{1, 301, 7, 1}));
    EXPECT_EQ(CallsOf("partsMot")[0].target, partner);

    // A draw with x & 3 non-zero pauses 60 + (next mod 60) steps: 127, then 10922 mod 60 = 2.
    g_Random15State = 0;
    Step(w);
    EXPECT_EQ(chip->m_countdown, 62);
    for (int i = 0; i < 62; ++i) Step(w);
    EXPECT_EQ(chip->m_countdown, 0);
    // x & 3 = 0 (seed 5: 552) while the gesture still runs: nothing new.
    g_Random15State = 5;
    Step(w);
    EXPECT_EQ(CallsOf("partsMot").size(), 1u);
    CallsOf("partsMot")[0].chip->endWith = kAIChipDone;
    for (int i = 0; i < 2; ++i) {
        g_Random15State = 5;
        Step(w);
    }
    EXPECT_EQ(CallsOf("partsMot").size(), 2u);
}

TEST_F(PairWalkTest, ACharacterWhoseRecordSaysIdleNeverGestures) {
    Wanderer* w = Walker(0, 0);
    Wanderer* partner = Walker(1, 0);
    body.recordWord9 = 2;
    auto* chip = Start<AIChip_PairWalkRandomMot>(w, CreateAIChipPairWalkRandomMot);
    chip->Begin(partner, 0, 7);
    w->StartAIChip(chip);
    for (int i = 0; i < 200; ++i) Step(w);
    EXPECT_EQ(chip->State(), 62u);
    EXPECT_EQ(GetRootAIChip(w), chip);
    EXPECT_TRUE(CallsOf("partsMot").empty());
}

TEST_F(PairWalkTest, ReturnLaterWaitsUntilThePlayerIsMoreThanFiveAway) {
    struct Case {
        const char* name;
        bool player;
        float dx;
        bool waiting;
        bool goesHome;
    };
    const Case cases[] = {
        {"exactly five away", true, 5.0f, true, false},
        {"five and a bit", true, 5.01f, false, true},
        {"no player", false, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        Wanderer* w = Walker(100 - c.dx, 100);
        if (!c.player) fighterSlots.Reset();
        auto* chip = Start<AIChip_ReturnHomeLater>(w, CreateAIChipReturnHomeLater);
        w->StartAIChip(chip);
        Step(w);
        AIChip* root = GetRootAIChip(w);
        EXPECT_EQ(root == chip, c.waiting) << c.name;
        EXPECT_EQ(root != nullptr && root->m_kind == AIChip_ReturnHome::kKind, c.goesHome) << c.name;
        if (root != nullptr && root->m_kind == AIChip_ReturnHome::kKind) {
            EXPECT_EQ(static_cast<AIChip_ReturnHome*>(root)->m_pathGroupId, -1);
        }
        w->GetTranslator()->Release();
        fighterSlots.SetPlayer(&player);
    }
}

// ---- audience

// A path graph whose crossings become battle-area walls at the given points along z.
struct PairWallGraph {
    PathGraph graph;
    PathCrossingNode nodes[2];
    PathCrossingEdge edge;
    explicit PairWallGraph(std::initializer_list<float> zs) {
        nodes[0].position = {0, 0, -20, 0};
        nodes[1].position = {0, 0, 20, 0};
        edge.ends[0] = &nodes[0];
        edge.ends[1] = &nodes[1];
        edge.forward = {0, 0, 1, 0};
        edge.length = 40;
        edge.width[0] = edge.width[1] = 0.2f;
        for (float z : zs) graph.m_crossings.push_back({{0, 0, z, 0}, &edge});
        WandererPathGraphSlot() = &graph;
    }
    ~PairWallGraph() { WandererPathGraphSlot() = nullptr; }
};

class PairAudienceTest : public PairWalkTest {
protected:
    void SetUp() override {
        PairWalkTest::SetUp();
        ct::reset_world(0);
        battle = new CActBattleAreaLimitWall(166, 11, 6, kActionNoParent);
        dispose = new CActionDisposeManager(kDisposeManagerActionId, 10, 2, kActionNoParent);
    }
    // Walls at z 10 (A) and -10 (B), both usable unless flagged.
    void BuildWalls(uint32_t flagsA = 0, uint32_t flagsB = 0) {
        battle->BuildWalls({0, 0, 0, 0}, 30);
        ASSERT_EQ(battle->WallCount(), 2u);
        battle->WallAt(0)->m_wallFlags = flagsA;
        battle->WallAt(1)->m_wallFlags = flagsB;
    }
    AIChip_NPCAudience* Audience(Wanderer* w) {
        auto* chip = Start<AIChip_NPCAudience>(w, CreateAIChipNPCAudience);
        chip->Begin();
        w->StartAIChip(chip);
        return chip;
    }
    // Gives the placement manager a disposition whose record 1 was made from an existing entity (bit 29)
    // when `withFighter` is set, and puts the flagged fighter into fighter slot 1 to answer for it.
    void GiveParticipant(bool withFighter) {
        zelk_test::DisposeFileSpec spec;
        spec.records.resize(2);
        if (withFighter) spec.records[1].flags = kSpawnFromEntity;
        const std::string bytes = zelk_test::write_enemy_dispose(spec);
        auto* file = new CFileEnemyDispose("data/enemy_dispose/ene_test_0001.bin", 2, 1, 0, kFileLoadAlloc, 0);
        file->externalBuffer = true;
        file->buffer = const_cast<char*>(bytes.data());
        CFileBase::OnLoadComplete(file, uint32_t(bytes.size()), 1, 0);
        file->buffer = nullptr;
        dispose->AdoptFile(file);
        // The placement put record 1's fighter in fighter slot 3.
        vqd::heap_free(dispose->fighterSlots);
        dispose->fighterSlots = static_cast<int32_t*>(vqd::heap_alloc_tagged(2 * sizeof(int32_t), __FILE__, __LINE__));
        dispose->fighterSlots[0] = 0;
        dispose->fighterSlots[1] = 3;
        dispose->slotCount = 2;
        fighterSlots.Place(3, withFighter ? &flagged : nullptr);
    }
    CActBattleAreaLimitWall* battle = nullptr;
    CActionDisposeManager* dispose = nullptr;
    Fighter flagged;
};

TEST_F(PairAudienceTest, WithoutAUsableWallTheMemberKeepsSearching) {
    struct Case {
        const char* name;
        bool walls;
        uint32_t flags;
    };
    for (const Case& c : {Case{"no walls", false, 0}, Case{"only closed walls", true, 0x40000000u}}) {
        PairWallGraph graph({10, -10});
        if (c.walls) BuildWalls(c.flags, c.flags);
        Wanderer* w = Walker(0, 0);
        AIChip_NPCAudience* chip = Audience(w);
        for (int i = 0; i < 10; ++i) Step(w);
        EXPECT_EQ(chip->m_ready, 0) << c.name;
        EXPECT_EQ(chip->State(), 35u);
        EXPECT_EQ(GetRootAIChip(w), chip);
        EXPECT_EQ(wanderers->ReIdleCount(), 0u);
        battle->ClearWalls();
    }
}

TEST_F(PairAudienceTest, TheMemberTakesAWallWhereItDoesNotStandInThePlayersViewOfTheFighter) {
    struct Case {
        const char* name;
        bool fighter;
        float fighterZ;  // the player stands at x -5, the flagged fighter at x 5, both at this z
        uint32_t flagsA;
        int32_t wall;  // 0 A (z 10), 1 B (z -10)
    };
    const Case cases[] = {
        {"A lies across the view", true, 5.0f, 0, 1},
        {"A is clear", true, -5.0f, 0, 0},
        {"no flagged fighter: the last usable wall", false, 0.0f, 0, 1},
        {"A takes no onlookers", true, -5.0f, 0x40000000u, 1},
    };
    for (const Case& c : cases) {
        PairWallGraph graph({10, -10});
        BuildWalls(c.flagsA, 0);
        Wanderer* w = Walker(0, 0);
        player.m_position = EntityVec4{-5, 0, c.fighterZ, 0};
        flagged.m_position = EntityVec4{5, 0, c.fighterZ, 0};
        GiveParticipant(c.fighter);
        AIChip_NPCAudience* chip = Audience(w);
        Step(w);
        ASSERT_EQ(chip->m_ready, 1) << c.name;
        auto* wall = static_cast<CWallWanderer*>(battle->WallAt(uint64_t(c.wall)));
        EntityVec4 wp;
        wall->GetPosition(&wp);
        EXPECT_EQ(chip->m_wallPoint.z, wp.z) << c.name;
        EXPECT_EQ(chip->m_wallTeamId, wall->GetTeamId());
        // Half a unit behind the wall's face, where its onlookers make room.
        const EntityVec4 facing = wall->GetHeadingDir0();
        EXPECT_NEAR(chip->m_offset.z, -0.5f * facing.z, 1e-5f);
        ASSERT_NE(wall->LiveTeam(), nullptr);
        EXPECT_NEAR(wall->LiveTeam()->m_pushPoint.z, wp.z - 0.5f * facing.z, 1e-5f);
        EXPECT_NE(w->GetFlags() & kNPCAudienceEntityFlag, 0u);
        EXPECT_EQ(react.collisionGroup, kNPCAudienceCollisionGroup);
        w->GetTranslator()->Release();
        wanderers->ReIdle();
        battle->ClearWalls();
    }
}

TEST_F(PairAudienceTest, AReadyMemberWatchesFromTheWallAgainAndAgainAndIsListedForReIdleOnce) {
    PairWallGraph graph({10, -10});
    BuildWalls();
    Wanderer* w = Walker(0, 0);
    AIChip_NPCAudience* chip = Audience(w);
    Step(w);
    auto* watch = dynamic_cast<AIChip_Audience*>(GetRootAIChip(w));
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->m_wallId, int32_t(chip->m_wallTeamId));
    EXPECT_EQ(watch->m_home.z, chip->m_wallPoint.z + chip->m_offset.z);
    EXPECT_EQ(wanderers->ReIdleCount(), 1u);
    // The watch ends: the member goes back to it, and the re-idle list keeps it once.
    watch->m_result = kAIChipDone;
    AIChipRunner::EndChip(&static_cast<WandererTranslator*>(w->GetTranslator())->Root());
    EXPECT_EQ(GetRootAIChip(w), chip);
    Step(w);
    EXPECT_NE(dynamic_cast<AIChip_Audience*>(GetRootAIChip(w)), nullptr);
    EXPECT_EQ(GetRootAIChip(w)->m_next, chip);  // a new watch (the pool may reuse the block) over the member
    EXPECT_EQ(wanderers->ReIdleCount(), 1u);
    // The mission re-idles it.
    wanderers->ReIdle();
    EXPECT_EQ(wanderers->ReIdleCount(), 0u);
    ASSERT_NE(GetRootAIChip(w), nullptr);
    EXPECT_EQ(GetRootAIChip(w)->m_kind, 0);
    (void)chip;
}

// ---- show pub

TEST_F(PairWalkTest, TheDancerFollowsTheShowsModeAndTempo) {
    struct Case {
        const char* name;
        bool show;
        int32_t mode;
        int32_t current;
        int32_t queued;  // -1 nothing
        float rate;
    };
    const Case cases[] = {
        {"mode 1 playing: half the tempo", true, 1, 4112, -1, 0.6f},
        {"mode 1 not yet playing", true, 1, 40, 4112, 1.0f},
        {"mode 2 not yet playing", true, 2, 40, 3905, 1.0f},
        {"mode 2 playing", true, 2, 3905, -1, 0.6f},
        {"another mode: the stand", true, 3, 40, 5095, 1.0f},
        {"no show: the stand", false, 0, 40, 5095, 1.0f},
        {"no show, already standing", false, 0, 5095, -1, 1.0f},
    };
    ShowPubMusicState music;
    music.tempo = 1.2f;
    Wanderer* w = Walker(0, 0);
    react.actionSet[95] = 5095;
    for (const Case& c : cases) {
        music.mode = c.mode;
        ShowPubMusicStateSlot = c.show ? &music : nullptr;
        react.currentMotion = c.current;
        react.queued.clear();
        react.playRate = 1.0f;
        auto* chip = Start<AIChip_ShowPub>(w, CreateAIChipShowPub);
        w->StartAIChip(chip);
        Step(w);
        EXPECT_EQ(GetRootAIChip(w), chip) << c.name;
        if (c.queued < 0) {
            EXPECT_TRUE(react.queued.empty()) << c.name;
        } else {
            ASSERT_EQ(react.queued.size(), 1u) << c.name;
            EXPECT_EQ(react.queued[0].motion, c.queued);
            EXPECT_TRUE(react.queued[0].forced);
        }
        EXPECT_NEAR(react.playRate, c.rate, 1e-6f) << c.name;
    }
    ShowPubMusicStateSlot = nullptr;
}

}  // namespace
