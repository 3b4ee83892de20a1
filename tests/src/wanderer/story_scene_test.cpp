/*
 * Steps story chips by hand for one human owner and checks what they do to it, to the player and
 * to the scenario flags. A test creates a chip, puts it in the fixture's slot as the root of a
 * chip tree and advances it a known number of steps. Motions, shoves, model names and edge vaults
 * go through hook tables, which the fixture fills with small lambdas that record into, or answer
 * from, the globals at the top. Each test starts from default hooks and has to return every chip
 * block to the pool by its end.
 */
#include <gtest/gtest.h>
#include "src/wanderer/idle_chips.h"
#include "src/wanderer/pair_chips.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "src/enemy/enemy_difficulty.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/guide_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/story_chips.h"
#include "src/wanderer/turn_chips.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// The hook lambdas capture nothing, so whatever they record or answer with has to live at
// namespace scope. SetUp resets this group before each test, which keeps one test's motions and
// shoves out of the next.
Entity* g_sceneGoal = nullptr;
std::vector<EntityVec4> g_scenePushes;
std::vector<int32_t> g_sceneMotions;
uint32_t g_sceneModeWord = 0;
Human* g_scenePolice = nullptr;
// The waller's motion commands: command i queued motion g_sceneMotions[i] and is in state g_sceneCommandState.
int32_t g_sceneCommandState = 2;
// What the motionEnded hook answers: nonzero means the current motion has played out, 0 that it
// still runs.
int32_t g_sceneEndBits = 1;

// Owns the one chip tree under test. The runner works on a global current owner, so the fixture
// sets it before creating, stepping or releasing chips and clears it at the end.
class StorySceneTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        // Counted after the pool is set up and before the first chip is made, so TearDown can
        // compare against it and catch a chip that was never released.
        freeAtStart = AIChipPool::FreeCount();
        slots.SetPlayer(&player);
        player.m_position = EntityVec4{0, 0, 0, 0};
        g_sceneGoal = &goal;
        // Resolves id 5 to the goal and every other id to null; the balloon and the guide are
        // started with 5 for this reason.
        TalkEntityLookupStandIn = [](int32_t id) { return id == 5 ? g_sceneGoal : nullptr; };
        g_scenePushes.clear();
        g_sceneMotions.clear();
        g_sceneModeWord = 0;
        g_scenePolice = nullptr;
        // Command state 2 together with end bits 1 makes a queued motion count as over at the next
        // look, so tests that do not care about motion timing need no extra steps.
        g_sceneCommandState = 2;
        g_sceneEndBits = 1;
        GetStoryCharacterHooks() = StoryCharacterHooks{};
        // Returns the index of the motion just recorded as its command number: the first motion
        // queued is command 0, the second command 1.
        GetStoryCharacterHooks().queueMotion = [](Human*, int32_t m) {
            g_sceneMotions.push_back(m);
            return int32_t(g_sceneMotions.size()) - 1;
        };
        GetStoryCharacterHooks().commandState = [](Human*, int32_t) { return g_sceneCommandState; };
        GetStoryCharacterHooks().pushPlayerBack = [](const EntityVec4& from) { g_scenePushes.push_back(from); };
        GetStoryCharacterHooks().playerModeWord = []() { return g_sceneModeWord; };
        // With g_scenePolice left null no human carries the police model name, so officers exist
        // only in tests that name one.
        GetStoryCharacterHooks().modelName = [](Human* h) { return h == g_scenePolice ? "c_em_k_police_03" : "c_em_man"; };
        GetStoryChipHooks() = StoryChipHooks{};
        GetStoryChipHooks().playMotion = [](Human*, int32_t m) { g_sceneMotions.push_back(m); };
        GetStoryChipHooks().playEntry = [](Human*, int32_t e) { g_sceneMotions.push_back(e); };
        GetStoryChipHooks().motionEnded = [](Human*) { return g_sceneEndBits; };
        // The guide's walk is replaced by an idle, so the owner stays where a test puts it and
        // distances to it can be set exactly.
        GetGuideChipHooks().createWalk = [](AIChip_Navi*) { return CreateAIChipDummyIdle(); };
        savedDifficulty = g_gameDifficultyStandIn;
        AIChipRunner::SetCurrentOwner(&owner);
    }
    // The tree is released and pending chips dropped while the owner is still current, and before
    // the free blocks are counted; counted earlier, chips still held would look like a leak. The
    // hooks and the difficulty are global, so they are put back for whichever test runs next.
    void TearDown() override {
        AIChipRunner::SetCurrentOwner(&owner);
        AIChipRunner::ReleaseTree(&slot);
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), freeAtStart);
        TalkEntityLookupStandIn = nullptr;
        GetStoryCharacterHooks() = StoryCharacterHooks{};
        GetStoryChipHooks() = StoryChipHooks{};
        GetGuideChipHooks() = GuideChipHooks{};
        g_gameDifficultyStandIn = savedDifficulty;
        slots.Reset();
        EntityWorldTest::TearDown();
    }
    EntityVec4 OwnerPosition() {
        EntityVec4 p{};
        owner.GetPosition(&p);
        return p;
    }
    // Sets the owner again for every step and passes the slot by address, because the runner may
    // put another chip there, for example when the root ends.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            AIChipRunner::SetCurrentOwner(&owner);
            AIChipRunner::Step(&slot);
        }
    }

    zelk_test::TestFighterSlots slots;
    Fighter player;
    Human owner;
    Entity goal;
    AIChip* slot = nullptr;
    uint32_t freeAtStart = 0;
    uint8_t savedDifficulty = 1;
};

// With no path graph loaded the balloon heads straight for the goal. Its speed of 10 makes a step
// of 0.05, so each move can be split into a known straight part and the wobble.
TEST_F(StorySceneTest, ABalloonDriftsAHalfSpeedStepWithASmallWobbleThenHovers) {
    goal.SetPositionRaw(EntityVec4{0, 0, 1.0f, 0});
    owner.SetPositionRaw(EntityVec4{0, 0, 0, 0});
    auto* balloon = static_cast<AIChip_Balloon*>(CreateAIChipBalloon());
    balloon->Begin(5, 10.0f);
    EXPECT_NE(owner.GetFlags() & kEntityFlagEngaged, 0u);
    slot = balloon;
    int drift = 0;
    // State 101 is the hover the balloon enters on arrival. The cap of 100 steps turns a balloon
    // that never arrives into a failed check instead of an endless loop.
    while (balloon->State() != 101 && drift < 100) {
        const EntityVec4 before = OwnerPosition();
        Step();
        // The step that switches to hovering is left out, since it need not be a full drift step.
        if (balloon->State() == 101) break;
        const EntityVec4 after = OwnerPosition();
        // The step toward the goal is 0.05; the wobble adds a vector of length 0.02.
        float ux = -before.x, uy = -before.y, uz = 1.0f - before.z;
        const float len = std::sqrt(ux * ux + uy * uy + uz * uz);
        ux /= len, uy /= len, uz /= len;
        // Taking 0.05 along the unit direction to the goal away from the real move leaves the
        // wobble. Its direction may vary from step to step, so only its length is checked.
        const float wx = after.x - before.x - ux * 0.05f, wy = after.y - before.y - uy * 0.05f,
                    wz = after.z - before.z - uz * 0.05f;
        EXPECT_NEAR(std::sqrt(wx * wx + wy * wy + wz * wz), 0.02f, 1e-4f) << drift;
        ++drift;
    }
    EXPECT_EQ(balloon->State(), 101u);
    // The balloon starts 1.0 from the goal and hovers once it is about 0.3 away: 0.7 / 0.05 is 14
    // steps, and the bounds leave room for the wobble to shorten or lengthen the way.
    EXPECT_GE(drift, 12);  // about 0.7 at 0.05 a step
    EXPECT_LE(drift, 20);
    // Hovering stays where it arrived.
    const EntityVec4 arrived = OwnerPosition();
    Step(500);
    const EntityVec4 later = OwnerPosition();
    EXPECT_NEAR(later.x, arrived.x, 0.5f);
    EXPECT_NEAR(later.z, arrived.z, 0.5f);
    EXPECT_EQ(balloon->State(), 101u);
}

TEST_F(StorySceneTest, TheWallShovesWithinReachOnceEvery60StepsAndNeverOnTheEasiestLevel) {
    struct Case {
        uint8_t difficulty;
        float playerZ;       // the waller faces +z from the origin: the shove point is (0, 0, 1)
        uint32_t modeWord;
        size_t pushesIn130;  // shoves in 130 steps
    };
    // Reach is measured from the shove point at z 1, not from the waller. A player at z 1.58 is
    // 0.58 away, and 0.58 squared is 0.3364, under 0.35; at z 1.6 it is 0.36 and out of reach. A
    // player who stays in reach is shoved every 61 steps, so 130 steps hold three shoves and the
    // fourth would come at step 184.
    const Case kCases[] = {
        {1, 1.0f, 0, 3},   // steps 1, 62, 123
        {1, 1.58f, 0, 3},  // within sqrt(0.35)
        {1, 1.6f, 0, 0},   // just out of reach
        {0, 1.0f, 0, 0},   // the easiest level never shoves
        {2, 1.0f, 8, 0},   // the player is in mode 8
    };
    for (const Case& c : kCases) {
        g_gameDifficultyStandIn = c.difficulty;
        g_sceneModeWord = c.modeWord;
        g_scenePushes.clear();
        owner.SetPositionRaw(EntityVec4{0, 0, 0, 0});
        owner.SetAngle(0);
        player.m_position = EntityVec4{0, 0, c.playerZ, 0};
        auto* waller = static_cast<AIChip_AttackWaller*>(CreateAIChipAttackWaller());
        slot = waller;
        Step(130);
        EXPECT_EQ(g_scenePushes.size(), c.pushesIn130) << int(c.difficulty) << " " << c.playerZ;
        // Released inside the loop so the next case starts with a new waller, whose wait between
        // shoves has not begun.
        AIChipRunner::ReleaseTree(&slot);
    }
}

TEST_F(StorySceneTest, TheWallerPicksItsStandMotionFromTheDrawAndReturnsToItsMotionAfterAShove) {
    for (uint32_t seed : {0u, 1u}) {
        g_Random15State = seed;
        // Repeats the generator's next draw, whose lowest bit picks the stand motion: seed 0 gives
        // 127, odd, so entry 0; seed 1 gives 212, even, so entry 1. The two seeds cover both
        // motions.
        const int32_t x = ((seed * 85u + 127u) & 0x7FFFu);
        g_sceneMotions.clear();
        player.m_position = EntityVec4{0, 0, 1, 0};
        GetStoryChipHooks().currentMotion = [](Human*) { return 77; };
        auto* waller = static_cast<AIChip_AttackWaller*>(CreateAIChipAttackWaller());
        slot = waller;
        // The first step queues the stand motion and, with the player on the shove point, the
        // shove. The second finds the shove over and goes back to motion 77, which the
        // currentMotion hook reported.
        Step(2);
        ASSERT_GE(g_sceneMotions.size(), 2u);
        EXPECT_EQ(g_sceneMotions[0], kAttackWallerStand[(x & 1) == 0 ? 1 : 0]) << seed;
        EXPECT_EQ(g_sceneMotions[1], kAttackWallerShove);
        EXPECT_EQ(g_sceneMotions.back(), 77);  // the shove was over at once: back to what it played
        AIChipRunner::ReleaseTree(&slot);
    }
}

// The waller watches the player from its first step: a look child without a handle, started before its
// stand motion.
TEST_F(StorySceneTest, TheWallerLooksAtThePlayerFromItsFirstStep) {
    auto* waller = static_cast<AIChip_AttackWaller*>(CreateAIChipAttackWaller());
    slot = waller;
    // Far outside the shove's reach, so the stand motion is the one motion recorded below.
    player.m_position = EntityVec4{0, 0, 30, 0};
    Step();
    AIChip_LookAt* look = nullptr;
    // Each child can head a queue of its own, so the walk goes from the tail of one queue to the
    // next child; following m_follow from the child itself could lead into its queue instead.
    for (AIChip* c = waller->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow)
        if (c->m_kind == AIChip_LookAt::kKind) look = static_cast<AIChip_LookAt*>(c);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->m_target.get(), &player);
    EXPECT_EQ(look->m_handle, nullptr);
    ASSERT_EQ(g_sceneMotions.size(), 1u);  // the stand motion
}

// After a shove the waller goes back to its motion only once the shove command has left the queue and the
// motion reports its end bits.
TEST_F(StorySceneTest, TheWallerWaitsForItsShoveToLeaveTheQueueAndEndBeforeItsOldMotion) {
    struct Case {
        int32_t commandState;
        int32_t endBits;
        bool backToOld;
    };
    // Neither condition is enough alone. End bits of 1 do not count while the command is still in
    // state 0, and a command that has left the queue, state 1 or 2, does not count until the end
    // bits are set.
    const Case kCases[] = {
        {0, 1, false},  // the end bits of the motion before, the shove still queued
        {0, 0, false},
        {1, 0, false},  // running, not played out
        {1, 1, true},
        {2, 1, true},
    };
    for (const Case& c : kCases) {
        g_sceneMotions.clear();
        // Both answers start at 0 so that the shove cannot count as over before the case's own
        // values are set.
        g_sceneCommandState = 0;
        g_sceneEndBits = 0;
        player.m_position = EntityVec4{0, 0, 1, 0};
        GetStoryChipHooks().currentMotion = [](Human*) { return 77; };
        auto* waller = static_cast<AIChip_AttackWaller*>(CreateAIChipAttackWaller());
        slot = waller;
        Step();  // stand and shove
        ASSERT_EQ(g_sceneMotions.size(), 2u);
        ASSERT_EQ(g_sceneMotions[1], kAttackWallerShove);
        g_sceneCommandState = c.commandState;
        g_sceneEndBits = c.endBits;
        // Far fewer than the 61 steps between shoves, so although the player is still in reach no
        // second shove adds to the motion count.
        Step(3);
        EXPECT_EQ(g_sceneMotions.size() == 3u && g_sceneMotions[2] == 77, c.backToOld)
            << c.commandState << " " << c.endBits;
        // State 134 is the wait for the shove to finish; 138 is where the waller goes once its old
        // motion plays again.
        EXPECT_EQ(waller->State(), c.backToOld ? 138u : 134u);
        AIChipRunner::ReleaseTree(&slot);
    }
}

TEST_F(StorySceneTest, TheChapterSixGuideSwitchesItsManagerNearPoliceAndMeasuresThePlayer) {
    goal.SetPositionRaw(EntityVec4{0, 0, 50, 0});
    owner.SetPositionRaw(EntityVec4{0, 0, 0, 0});
    Human officer;
    officer.SetPositionRaw(EntityVec4{0, 0, 30, 0});
    // The key is refreshed after every move of the officer, so a search by area finds it at its
    // new place and not at the old one.
    Human::UpdateSpatialKey(&officer);
    g_scenePolice = &officer;
    auto* korv = static_cast<AIChip_Cha06KorvNavi*>(CreateAIChipCha06KorvNavi());
    korv->Begin(5, 0, 2.0f);
    slot = korv;
    Step();
    ASSERT_NE(korv->m_guide.chip, nullptr);
    EXPECT_EQ(static_cast<AIChip_Navi*>(korv->m_guide.chip)->m_walkToEntity, 0);
    EXPECT_EQ(korv->m_policeNear, 0);
    // Now 5 from the owner, by the 3-4-5 triangle, where it was 30 away before. The change makes
    // the chip replace its guide with one whose m_walkToEntity is 1; moving the officer back
    // replaces it again with 0.
    officer.SetPositionRaw(EntityVec4{3, 0, 4, 0});
    Human::UpdateSpatialKey(&officer);
    Step();
    EXPECT_EQ(korv->m_policeNear, 1);
    ASSERT_NE(korv->m_guide.chip, nullptr);
    EXPECT_EQ(static_cast<AIChip_Navi*>(korv->m_guide.chip)->m_walkToEntity, 1);
    officer.SetPositionRaw(EntityVec4{0, 0, 30, 0});
    Human::UpdateSpatialKey(&officer);
    Step();
    EXPECT_EQ(korv->m_policeNear, 0);
    EXPECT_EQ(static_cast<AIChip_Navi*>(korv->m_guide.chip)->m_walkToEntity, 0);
    Step(2);  // the replaced guide has let go of the human; the new one holds its flags again
    EXPECT_NE(owner.m_placementFlags & kKorvNaviCalmPlacementFlag, 0u);
    EXPECT_NE(owner.GetFlags() & kGuideEntityFlag, 0u);
    struct Row {
        float z;
        int32_t band;
    };
    // The owner stands at the origin, so z is the player's distance. The rows sit on both sides of
    // each limit: below 6 is band 0, from 6 to below 15 band 1, and from 15 on band 2, with the
    // limit itself in the higher band.
    for (const Row r : {Row{5.9f, 0}, Row{6.0f, 1}, Row{14.9f, 1}, Row{15.0f, 2}}) {
        player.m_position = EntityVec4{0, 0, r.z, 0};
        Step();
        EXPECT_EQ(korv->m_distanceBand, r.band) << r.z;
    }
    // The officer is a local object, so it has to leave the spatial index before it is destroyed
    // at the end of the test.
    g_pEntityManager->SpatialRemove(&officer);
}

// The guide looks for the police before it asks whether its guide has ended: officers arriving as the guide
// ends give it a new guide, and it leads on; without officers the ended guide ends it.
TEST_F(StorySceneTest, TheChapterSixGuideSwitchesForPoliceBeforeItEndsWithItsGuide) {
    goal.SetPositionRaw(EntityVec4{0, 0, 50, 0});
    owner.SetPositionRaw(EntityVec4{0, 0, 0, 0});
    Human officer;
    officer.SetPositionRaw(EntityVec4{0, 0, 30, 0});
    Human::UpdateSpatialKey(&officer);
    g_scenePolice = &officer;
    for (bool policeArrive : {true, false}) {
        auto* korv = static_cast<AIChip_Cha06KorvNavi*>(CreateAIChipCha06KorvNavi());
        korv->Begin(5, 0, 2.0f);
        slot = korv;
        Step();
        ASSERT_NE(korv->m_guide.chip, nullptr);
        // Ends the guide by hand. The step after this clears it away but leaves its parent
        // running, which gives the test one moment in which the guide has ended and the parent has
        // not yet reacted.
        korv->m_guide.chip->SetState(kAIChipStateFinished);  // the guide ends
        Step();
        ASSERT_EQ(slot, korv);
        ASSERT_TRUE(StoryChildEnded(korv->m_guide));
        if (policeArrive) officer.SetPositionRaw(EntityVec4{3, 0, 4, 0});
        Human::UpdateSpatialKey(&officer);
        // The deciding step: the police check and the check for an ended guide both apply here.
        // With an officer near, a new guide is made first and the chip lives on; with none, the
        // chip ends and leaves the slot.
        Step();
        if (policeArrive) {
            ASSERT_EQ(slot, korv);
            EXPECT_EQ(korv->m_policeNear, 1);
            ASSERT_NE(korv->m_guide.chip, nullptr);
            EXPECT_EQ(static_cast<AIChip_Navi*>(korv->m_guide.chip)->m_walkToEntity, 1);
        } else {
            EXPECT_NE(slot, korv);
        }
        AIChipRunner::ReleaseTree(&slot);
        // Moved away again so that the second pass, which expects no police, does not find the
        // officer left near by the first.
        officer.SetPositionRaw(EntityVec4{0, 0, 30, 0});
        Human::UpdateSpatialKey(&officer);
    }
    g_pEntityManager->SpatialRemove(&officer);
}

}  // namespace

#include "src/mission/scenario_state.h"

namespace {

// The arguments of one createEdgeAction call, kept so a test can check where a vault starts, where
// it ends and which action value it was given.
struct SceneVault {
    int32_t entry;
    EntityVec4 from, to;
    int32_t action;
};
// SetUp does not reset this list, so a test that uses it clears it first.
std::vector<SceneVault> g_sceneVaults;

TEST_F(StorySceneTest, AnEscapeVaultsActionEdgesOnlyAndRaisesItsFlagAtTheGoal) {
    g_sceneVaults.clear();
    GetStoryCharacterHooks().createEdgeAction = [](int32_t entry, const EntityVec4& from, const EntityVec4& to,
                                                   int32_t action) {
        g_sceneVaults.push_back({entry, from, to, action});
        return CreateAIChipWait();  // a minimal kind: done at its first step
    };
    goal.SetIdFromValue(0x0B000001);
    goal.SetPositionRaw(EntityVec4{0, 0, 50, 0});
    owner.SetPositionRaw(EntityVec4{0, 0, 10, 0});
    // Both flags are raised beforehand so that the checks after Begin show it lowering them.
    // TestNamedFlag returns 1 when the flag holds the value passed, so testing against 0 asks
    // whether it is down.
    CScenarioState::SetNamedFlag(kAdvEscapeStartFlag, 1);
    CScenarioState::SetNamedFlag(kAdvEscapeGoalFlag, 1);
    auto* escape = static_cast<AIChip_AdvActEscape*>(CreateAIChipAdvActEscape());
    escape->Begin(1.0f, 0x0B000001);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kAdvEscapeStartFlag, 0), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kAdvEscapeGoalFlag, 0), 1);
    slot = escape;
    Step(2);
    // An ordinary edge: nothing happens.
    escape->OnPathEdge(0x40000000u, 7, EntityVec4{0, 0, 9, 0}, EntityVec4{0, 0, 14, 0});
    // The ordinary edge carried action value 7 as well, so it is the action flag, not the value,
    // that decides whether there is a vault.
    Step(2);
    EXPECT_TRUE(g_sceneVaults.empty());
    // An action edge: over to its far end with the edge's action value, then the landing motion.
    escape->OnPathEdge(kPathEdgeActionFlag, 7, EntityVec4{0, 0, 9, 0}, EntityVec4{0, 0, 14, 0});
    Step(1);
    // The vault starts where the owner stands, z 10, and not at the edge's near end, z 9; its far
    // end, z 14, is taken from the edge.
    ASSERT_EQ(g_sceneVaults.size(), 1u);
    EXPECT_EQ(g_sceneVaults[0].entry, kAdvEscapeVaultEntry);
    EXPECT_FLOAT_EQ(g_sceneVaults[0].from.z, 10.0f);
    EXPECT_FLOAT_EQ(g_sceneVaults[0].to.z, 14.0f);
    EXPECT_EQ(g_sceneVaults[0].action, 7);
    Step(3);  // the edge action runs and ends
    EXPECT_EQ(g_sceneMotions.back(), kAdvEscapeLandEntry);
    EXPECT_EQ(escape->m_edgeSeen, 0);
    // At the goal: the flag goes up and the character idles.
    owner.SetPositionRaw(EntityVec4{0, 0, 48.5f, 0});
    // The owner is now 1.5 from the goal, where it was 40 away before.
    Step(2);  // the range watch ends, then the escape sees it
    EXPECT_EQ(CScenarioState::TestNamedFlag(kAdvEscapeGoalFlag, 1), 1);
    // Scenario flags are not part of what the fixture resets, so the flag is lowered here for the
    // tests that follow.
    CScenarioState::SetNamedFlag(kAdvEscapeGoalFlag, 0);
}

// Without a range watch the escape never counts as arrived: no goal entity, or a watch that cannot be made.
TEST_F(StorySceneTest, AnEscapeWithoutARangeWatchNeverRaisesItsGoalFlag) {
    struct Case {
        const char* what;
        uint32_t goalId;
        AIChip* (*createInRange)(Entity*, float);
    };
    // Each row removes one thing the watch needs. The first keeps the normal maker but asks for an
    // id that no entity has; the second keeps the goal and has the maker return null.
    const Case kCases[] = {
        {"no entity has the goal id", 0x0B000077u, GetStoryCharacterHooks().createInRange},
        {"the watch cannot be made", 0x0B000001u, [](Entity*, float) -> AIChip* { return nullptr; }},
    };
    auto* const realInRange = GetStoryCharacterHooks().createInRange;
    goal.SetIdFromValue(0x0B000001);
    goal.SetPositionRaw(EntityVec4{0, 0, 50, 0});
    owner.SetPositionRaw(EntityVec4{0, 0, 10, 0});
    for (const Case& c : kCases) {
        GetStoryCharacterHooks().createInRange = c.createInRange;
        auto* escape = static_cast<AIChip_AdvActEscape*>(CreateAIChipAdvActEscape());
        escape->Begin(1.0f, int32_t(c.goalId));
        slot = escape;
        Step(4);
        EXPECT_EQ(CScenarioState::TestNamedFlag(kAdvEscapeGoalFlag, 0), 1) << c.what;
        // An escape that had arrived would have an idle in front of it, so finding the escape
        // itself in the slot shows that it did not take the missing watch for an arrival.
        EXPECT_EQ(slot, escape) << c.what;  // still running, no idle pushed in front
        AIChipRunner::ReleaseTree(&slot);
        CScenarioState::SetNamedFlag(kAdvEscapeGoalFlag, 0);
    }
    GetStoryCharacterHooks().createInRange = realInRange;
}

// The chapter-1 companion takes the player by the hand and idles beside it, for ever.
TEST_F(StorySceneTest, TheChapterOneCompanionHoldsThePlayersHandAndIdles) {
    auto* chip = static_cast<AIChip_CHA01Tamsel*>(CreateAIChipCHA01Tamsel());
    ASSERT_NE(chip, nullptr);
    slot = chip;
    Step();
    std::vector<AIChip*> children;
    for (AIChip* c = chip->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow) children.push_back(c);
    ASSERT_EQ(children.size(), 2u);
    AIChip_TiedHands* hands = nullptr;
    AIChip_Idle* idle = nullptr;
    // The children are told apart by kind, so the test does not depend on the order in which the
    // chip adds them.
    for (AIChip* c : children) {
        if (c->m_kind == AIChip_TiedHands::kKind) hands = static_cast<AIChip_TiedHands*>(c);
        if (c->m_kind == AIChip_Idle::kKind) idle = static_cast<AIChip_Idle*>(c);
    }
    ASSERT_NE(hands, nullptr);
    ASSERT_NE(idle, nullptr);
    // The order matters: the player is the first of the pair and the chip's owner the second.
    EXPECT_EQ(hands->m_firstHuman.get(), &player);
    EXPECT_EQ(hands->m_secondHuman.get(), &owner);
    EXPECT_EQ(hands->m_withPlayer, 1);
    EXPECT_EQ(idle->m_idleMode, 2);  // the action set's own idle
    // Five more steps leave the same chip in the slot and in the same state, so neither child has
    // ended it.
    Step(5);
    EXPECT_EQ(slot, chip);
    EXPECT_EQ(chip->State(), 35u);
}

}  // namespace
