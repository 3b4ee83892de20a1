#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/human.h"
#include "src/onigokko/survival_tag.h"
#include "src/ptc/ptc_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/display_chips.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/tag_chips.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/wander_variants.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/search_point_record_writer.h"

namespace {

int32_t g_tagSightClear = 1;
int32_t g_tagHead = 0;

class StoryTagTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        freeAtStart = AIChipPool::FreeCount();
        slots.SetPlayer(&player);
        player.m_position = EntityVec4{0, 0, 0, 0};
        g_tagSightClear = 1;
        g_tagHead = 0;
        GetTagChipHooks() = TagChipHooks{};
        GetTagChipHooks().lineOfSightClear = [](const EntityVec4&, const EntityVec4&) { return g_tagSightClear; };
        GetTagChipHooks().headHeading = [](Human*) { return g_tagHead; };
        tag = new CActionSurvivalTagManager(kSurvivalTagActionId, 20, 2, kActionNoParent);
        AIChipRunner::SetCurrentOwner(&hunter);
    }
    void TearDown() override {
        AIChipRunner::SetCurrentOwner(&hunter);
        AIChipRunner::ReleaseTree(&slot);
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), freeAtStart);
        GetTagChipHooks() = TagChipHooks{};
        slots.Reset();
        EntityWorldTest::TearDown();
    }
    void HunterAt(float x, float y, float z) { hunter.SetPositionRaw(EntityVec4{x, y, z, 0}); }
    int32_t Step() {
        AIChipRunner::SetCurrentOwner(&hunter);
        AIChipRunner::Step(&slot);
        return slot != nullptr ? int32_t(slot->m_result) : kAIChipDone;  // an emptied slot: the chip ended
    }

    zelk_test::TestFighterSlots slots;
    Fighter player;
    Human hunter;
    AIChip* slot = nullptr;
    CActionSurvivalTagManager* tag = nullptr;
    uint32_t freeAtStart = 0;
};

TEST_F(StoryTagTest, TheSearchFindsByDistanceOrByTheHeadsViewCone) {
    struct Case {
        float z;           // player straight ahead (+z) of the hunter at this distance
        int32_t head;      // where the head looks
        int32_t sight;     // line of sight clear
        bool found;
    };
    const Case kCases[] = {
        {4.9f, 0x8000, 0, true},    // within 5.0: whatever the sight and the head
        {5.0f, 0x8000, 0, true},    // 5.0 itself counts
        {20.0f, 0, 1, true},        // in sight, ahead
        {30.0f, 0, 1, true},        // 30.0 itself counts
        {30.1f, 0, 1, false},       // too far
        {20.0f, 0, 0, false},       // blocked
        {20.0f, 12743, 1, true},    // just inside the cone
        {20.0f, 12744, 1, false},   // at the cone's edge: not facing
        {20.0f, -12744, 1, false},  // either side
    };
    for (const Case& c : kCases) {
        HunterAt(0, 0, 0);
        player.m_position = EntityVec4{0, 0, c.z, 0};
        g_tagHead = c.head;
        g_tagSightClear = c.sight;
        auto* search = static_cast<AIChip_TagSearch*>(CreateAIChipTagSearch());
        ASSERT_NE(search, nullptr);
        search->Begin();
        slot = search;
        Step();  // looks
        EXPECT_EQ(search->m_found != 0, c.found) << c.z << " " << c.head;
        const int32_t result = Step();
        EXPECT_EQ(result == kAIChipDone || slot == nullptr, c.found) << c.z << " " << c.head;
        AIChipRunner::ReleaseTree(&slot);
    }
}

TEST_F(StoryTagTest, WhileTheGameHidesThePlayerTheSearchNeverEnds) {
    HunterAt(0, 0, 0);
    player.m_position = EntityVec4{0, 0, 1, 0};
    tag->GetManager()->hunters->flags = kSurvivalTagPlayerHidden;
    auto* search = static_cast<AIChip_TagSearch*>(CreateAIChipTagSearch());
    search->Begin();
    slot = search;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Step(), kAIChipRunning);
    tag->GetManager()->hunters->flags = 0;
    Step();
    EXPECT_NE(Step(), kAIChipRunning);
}

TEST_F(StoryTagTest, TheSafetyCheckEndsAfter600StepsInOnePlace) {
    // Standing still: the near anchor counts 600 steps and ends on the next one.
    HunterAt(0, 0, 0);
    auto* check = static_cast<AIChip_TagSafetyCheck*>(CreateAIChipTagSafetyCheck());
    check->Begin();
    slot = check;
    int steps = 0;
    while (slot != nullptr && slot->m_result != kAIChipDone && steps < 1000) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 601);
    AIChipRunner::ReleaseTree(&slot);

    // Wandering within 1.5 but never within 0.5 of one point: ends only while the player is over 100 away.
    struct Case {
        float playerZ;
        bool ends;
    };
    for (const Case c : {Case{100.5f, true}, Case{99.0f, false}}) {
        player.m_position = EntityVec4{0, 0, c.playerZ, 0};
        HunterAt(0, 0, 0);
        check = static_cast<AIChip_TagSafetyCheck*>(CreateAIChipTagSafetyCheck());
        check->Begin();
        slot = check;
        bool ended = false;
        for (int i = 0; i < 800 && !ended; ++i) {
            HunterAt(i % 2 == 0 ? 0.6f : -0.6f, 0, 0);  // 1.2 apart each step, 0.6 from the start
            ended = Step() == kAIChipDone;
        }
        EXPECT_EQ(ended, c.ends) << c.playerZ;
        AIChipRunner::ReleaseTree(&slot);
    }
}

TEST_F(StoryTagTest, TheHeadSignFollowsTheHeadAndLeavesWithItsChip) {
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {8, 9});
    HunterAt(3, 0, 4);
    auto* sign = static_cast<AIChip_TagHeadSign*>(CreateAIChipTagHeadSign());
    sign->Begin(0);
    ASSERT_NE(sign->m_sign.get(), nullptr);
    EXPECT_EQ(sign->m_sign.get()->m_effectId, 8u);
    slot = sign;
    Step();
    CPtcInstance* instance = sign->m_sign.get();
    ASSERT_NE(instance, nullptr);
    EXPECT_FLOAT_EQ(instance->m_matrix[12], 3.0f);
    EXPECT_FLOAT_EQ(instance->m_matrix[14], 4.0f);
    const size_t live = ptc->LiveCount();
    AIChipRunner::ReleaseTree(&slot);
    EXPECT_EQ(ptc->LiveCount(), live - 1);  // the sign did not stay behind

    // An index outside the table shows no sign and the chip ends.
    sign = static_cast<AIChip_TagHeadSign*>(CreateAIChipTagHeadSign());
    sign->Begin(3);
    EXPECT_EQ(sign->m_sign.get(), nullptr);
    slot = sign;
    EXPECT_EQ(Step(), kAIChipDone);
}

TEST_F(StoryTagTest, FreezeHoldsWhileTheGameFreezesAndEndsWithoutTheGame) {
    tag->GetManager()->hunters->flags = kSurvivalTagHuntersFrozen;
    auto* freeze = static_cast<AIChip_TagFreeze*>(CreateAIChipTagFreeze());
    freeze->Begin(0);
    slot = freeze;
    EXPECT_EQ(Step(), kAIChipRunning);
    EXPECT_EQ(Step(), kAIChipRunning);
    tag->GetManager()->hunters->flags = 0;
    EXPECT_EQ(Step(), kAIChipDone);
    AIChipRunner::ReleaseTree(&slot);

    tag->DestroyNow();
    tag = nullptr;
    freeze = static_cast<AIChip_TagFreeze*>(CreateAIChipTagFreeze());
    freeze->Begin(0);
    slot = freeze;
    EXPECT_EQ(Step(), kAIChipDone);
}

TEST_F(StoryTagTest, ACatchIsCelebratedOncePerReportForThisHunterOnly) {
    auto* points = new CSearchPointManager(kSearchPointManagerActionId, 20, 2, kActionNoParent);
    points->searchers[0].inUse = 1;  // another hunter holds index 0
    auto* h = static_cast<AIChip_TagHunter*>(CreateAIChipTagHunter());
    h->Begin();
    ASSERT_EQ(h->m_hunterIndex, 1);
    EXPECT_EQ(tag->GetManager()->hunters->slots[1].hunter, &hunter);
    EXPECT_NE(hunter.m_statusWord & kTagHunterWalkerFlag, 0u);
    struct Case {
        int32_t event, index;
        int32_t caught;
    };
    const Case kCases[] = {
        {kTagEventCaught, 0, 0},   // another hunter's catch
        {kTagEventCaught, 15, 0},  // outside the table
        {kTagEventCaught, -1, 0},
        {kTagEventCaught, 1, 1},   // ours
    };
    for (const Case& c : kCases) {
        h->OnTeamEvent(c.event, c.index);
        EXPECT_EQ(tag->GetManager()->hunters->slots[1].excluded, c.caught) << c.index;
    }
    EXPECT_NE(h->m_hunterState & kTagHunterCaught, 0u);
    tag->GetManager()->hunters->slots[1].excluded = 0;  // the game reads the report
    h->OnTeamEvent(kTagEventCaught, 1);        // a second report while celebrating is ignored
    EXPECT_EQ(tag->GetManager()->hunters->slots[1].excluded, 0);
    slot = h;
    AIChipRunner::ReleaseTree(&slot);
    EXPECT_EQ(points->searchers[1].inUse, 0u);
    EXPECT_EQ(tag->GetManager()->hunters->slots[1].hunter, nullptr);
    EXPECT_EQ(hunter.m_statusWord & kTagHunterWalkerFlag, 0u);
}

// The hunter joins the oldest hunters' team; the team's events reach it with the catcher's index, a leave
// event takes it out, and its exit (or being thrown away) leaves what it still holds.
TEST_F(StoryTagTest, TheHuntersTeamReportsCatchesAndLetsTheHunterGo) {
    auto* teams = new CActionTeam(kTeamActionId, 11, 6, kActionNoParent);
    auto* points = new CSearchPointManager(kSearchPointManagerActionId, 20, 2, kActionNoParent);
    (void)points;
    auto* team = teams->CreateTeam<TeamHunter>(4, false);
    ASSERT_NE(team, nullptr);
    auto* h = static_cast<AIChip_TagHunter*>(CreateAIChipTagHunter());
    h->Begin();
    ASSERT_NE(h->m_hunterObserver, nullptr);
    EXPECT_EQ(team->GetObserverCount(), 1);
    EXPECT_EQ(h->m_inTeam, 1);
    ASSERT_EQ(h->m_hunterIndex, 0);
    team->m_event = kTagEventCaught;
    team->m_catcherIndex = 3;  // another hunter's catch
    team->NotifyAll(nullptr);
    EXPECT_EQ(tag->GetManager()->hunters->slots[0].excluded, 0);
    team->m_catcherIndex = 0;
    team->NotifyAll(nullptr);
    EXPECT_EQ(tag->GetManager()->hunters->slots[0].excluded, 1);
    team->m_event = kTagEventLeave;
    team->NotifyAll(nullptr);
    EXPECT_EQ(h->m_hunterObserver, nullptr);
    EXPECT_EQ(h->m_inTeam, 0);
    EXPECT_EQ(team->GetObserverCount(), 0);
    slot = h;
    AIChipRunner::ReleaseTree(&slot);  // the exit finds no membership left
    // A second hunter thrown away without its exit gives its membership back too.
    auto* second = static_cast<AIChip_TagHunter*>(CreateAIChipTagHunter());
    second->Begin();
    EXPECT_EQ(team->GetObserverCount(), 1);
    delete second;
    EXPECT_EQ(team->GetObserverCount(), 0);
}

TEST_F(StoryTagTest, AHunterWithoutAnIndexTouchesNoEntry) {
    // No search-point manager: index -1, and nothing is written before or after the table.
    auto* h = static_cast<AIChip_TagHunter*>(CreateAIChipTagHunter());
    h->Begin();
    EXPECT_EQ(h->m_hunterIndex, -1);
    h->ShowOnMap();
    h->OnTeamEvent(kTagEventCaught, -1);
    for (const survival_tag::CHunterManager::Slot& e : tag->GetManager()->hunters->slots) {
        EXPECT_EQ(e.hunter, nullptr);
        EXPECT_EQ(e.chasing, 0);
        EXPECT_EQ(e.excluded, 0);
    }
    slot = h;
}

TEST_F(StoryTagTest, AHunterWithoutPatrolTargetLooksOutAtOnceChasesWhenFoundAndStopsWhenHidden) {
    new CSearchPointManager(kSearchPointManagerActionId, 20, 2, kActionNoParent);
    GetTagChipHooks().createChase = [](int32_t) { return CreateAIChipDummyIdle(); };  // a chase that runs on
    HunterAt(0, 0, 0);
    player.m_position = EntityVec4{0, 0, 50, 0};  // out of reach: no find yet
    auto* h = static_cast<AIChip_TagHunter*>(CreateAIChipTagHunter());
    h->Begin();
    slot = h;
    Step();  // patrol start: search and safety check, no walk
    Step();  // no walk: looks out
    EXPECT_EQ(h->State(), 306u);
    EXPECT_NE(h->m_handles[AIChip_TagHunter::eSearch].chip, nullptr);
    for (int i = 0; i < 20; ++i) Step();  // the head never reaches a side: the look-out keeps looking
    EXPECT_EQ(h->State(), 306u);
    player.m_position = EntityVec4{0, 0, 3, 0};  // within 5.0: the search ends while looking out
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(h->State(), 362u);
    EXPECT_NE(h->m_hunterState & kTagHunterSpotted, 0u);
    EXPECT_NE(h->m_handles[AIChip_TagHunter::eChase].chip, nullptr);
    EXPECT_EQ(h->m_handles[AIChip_TagHunter::eLookOut].chip, nullptr);
    Step();
    EXPECT_EQ(tag->GetManager()->hunters->slots[0].chasing, 1);
    // The game reports this hunter's catch: it celebrates once, then clears the report.
    h->OnTeamEvent(kTagEventCaught, 0);
    EXPECT_EQ(tag->GetManager()->hunters->slots[0].excluded, 1);
    Step();
    EXPECT_EQ(h->State(), 348u);
    // The celebration is the timed action of motion 220, not waiting for the motion's end.
    auto* celebration = dynamic_cast<AIChip_WaitAction*>(slot);
    ASSERT_NE(celebration, nullptr);
    EXPECT_EQ(celebration->m_motion, 220);
    EXPECT_EQ(celebration->m_untilMotionEnds, 0);
    EXPECT_LE(celebration->m_frames, 10);
    for (int i = 0; i < 14 && h->State() == 348u; ++i) Step();  // ten frame steps of motion 220
    EXPECT_EQ(h->State(), 362u);
    EXPECT_EQ(tag->GetManager()->hunters->slots[0].excluded, 0);
    EXPECT_EQ(h->m_hunterState & kTagHunterCaught, 0u);
    tag->GetManager()->hunters->flags = kSurvivalTagPlayerHidden;
    Step();
    EXPECT_EQ(h->State(), 288u);  // a new patrol
    EXPECT_EQ(h->m_handles[AIChip_TagHunter::eChase].chip, nullptr);
    EXPECT_EQ(h->m_hunterState & kTagHunterSpotted, 0u);
    Step();  // patrolling hides the hunter from the map
    EXPECT_EQ(tag->GetManager()->hunters->slots[0].chasing, 0);
}

// A hunter stuck on its patrol (its safety check ends while walking and searching) drops the walk, is put
// back at home and starts a new patrol at once, to the next patrol point, without looking out first.
std::vector<Entity*> g_tagPatrolTargets;

TEST_F(StoryTagTest, AHunterStuckOnPatrolIsSentHomeAndPatrolsAgainWithoutLookingOut) {
    auto* points = new CSearchPointManager(kSearchPointManagerActionId, 20, 2, kActionNoParent);
    for (int32_t category : {0, 1}) {
        const auto bytes = zelk_test::write_search_point_record(float(10 * (category + 1)), 0.0f, 0.0f, 0, category);
        ASSERT_NE(points->CreateFromPayload(bytes.data(), bytes.size()), nullptr);
    }
    g_tagPatrolTargets.clear();
    GetTagChipHooks().createPatrolWalk = [](Entity* target) {
        g_tagPatrolTargets.push_back(target);
        return CreateAIChipDummyIdle();  // a walk that never arrives
    };
    HunterAt(2, 0, 0);
    player.m_position = EntityVec4{0, 0, 50, 0};  // out of reach: the search runs on
    auto* h = static_cast<AIChip_TagHunter*>(CreateAIChipTagHunter());
    h->Begin();
    slot = h;
    Step();
    ASSERT_EQ(h->State(), 288u);
    ASSERT_EQ(g_tagPatrolTargets.size(), 1u);
    ASSERT_NE(h->m_handles[AIChip_TagHunter::eWalk].chip, nullptr);
    HunterAt(7, 0, 1);  // stuck here, away from home
    int steps = 0;
    while ((h->m_hunterState & kTagHunterSentHome) == 0 && steps < 1000) {
        Step();
        ++steps;
        ASSERT_EQ(h->State(), 288u) << steps;
    }
    ASSERT_NE(h->m_hunterState & kTagHunterSentHome, 0u);
    EXPECT_GE(steps, 600);  // the safety check's 600 steps in one place
    EXPECT_EQ(h->m_handles[AIChip_TagHunter::eWalk].chip, nullptr);
    EntityVec4 at{};
    hunter.GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    Step();  // the new patrol
    EXPECT_EQ(h->State(), 288u);
    EXPECT_EQ(h->m_hunterState & kTagHunterSentHome, 0u);
    EXPECT_EQ(h->m_handles[AIChip_TagHunter::eLookOut].chip, nullptr);
    ASSERT_EQ(g_tagPatrolTargets.size(), 2u);
    EXPECT_NE(g_tagPatrolTargets[1], g_tagPatrolTargets[0]);
    EXPECT_NE(h->m_handles[AIChip_TagHunter::eWalk].chip, nullptr);
    EXPECT_NE(h->m_handles[AIChip_TagHunter::eSearch].chip, nullptr);
    EXPECT_NE(h->m_handles[AIChip_TagHunter::eSafety].chip, nullptr);
    for (int i = 0; i < 5; ++i) Step();  // and it walks on, never looking out
    EXPECT_EQ(h->State(), 288u);
    EXPECT_EQ(h->m_handles[AIChip_TagHunter::eLookOut].chip, nullptr);
}

// A catch reported in the step the chase ends is still celebrated, and its caught word put back.
TEST_F(StoryTagTest, ACatchReportedAsTheChaseEndsIsCelebratedBeforeTheNewPatrol) {
    new CSearchPointManager(kSearchPointManagerActionId, 20, 2, kActionNoParent);
    GetTagChipHooks().createChase = [](int32_t) { return CreateAIChipDummyIdle(); };
    HunterAt(0, 0, 0);
    player.m_position = EntityVec4{0, 0, 3, 0};  // within 5.0: found at once
    auto* h = static_cast<AIChip_TagHunter*>(CreateAIChipTagHunter());
    h->Begin();
    slot = h;
    for (int i = 0; i < 6 && h->State() != 362u; ++i) Step();
    ASSERT_EQ(h->State(), 362u);
    h->OnTeamEvent(kTagEventCaught, 0);
    AIChip::Abandon(&h->m_handles[AIChip_TagHunter::eChase]);  // the chase ends in the same step
    Step();
    EXPECT_EQ(h->State(), 348u);
    for (int i = 0; i < 14 && h->State() == 348u; ++i) Step();
    EXPECT_EQ(tag->GetManager()->hunters->slots[0].excluded, 0);
    EXPECT_EQ(h->m_hunterState & kTagHunterCaught, 0u);
    EXPECT_EQ(h->State(), 288u);  // then the ended chase sends it on a new patrol
}

TEST_F(StoryTagTest, ALookOutScansBothSidesTurnsAndScansAgain) {
    // The head follows the look solver at once.
    GetTagChipHooks().createTurn = nullptr;  // the hunter turns at once
    GetTagChipHooks().aimLook = [](Human* h, const EntityVec4& p) {
        EntityVec4 eye{};
        h->GetPosition(&eye);
        g_tagHead = SignedAngleTo(p, eye, 0);
    };
    std::vector<int32_t> aims;
    HunterAt(0, 0, 0);
    hunter.SetAngle(0x1000);
    auto* look = static_cast<AIChip_TagLookOut*>(CreateAIChipTagLookOut());
    look->Begin();
    slot = look;
    int steps = 0;
    int32_t firstTurn = -1;
    while (slot != nullptr && steps < 20) {
        Step();
        if (firstTurn < 0 && look->m_scans == 1) firstTurn = hunter.GetAngle();
        ++steps;
    }
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(firstTurn, int32_t((0x1000 * 360.0f / 65536.0f + 180.0f) * 182.04445f));
    EXPECT_LE(steps, 6);
}

// The point the chase's walk heads for: a point-walking chip with the chase's walking parameters.
EntityVec4 ChaseWalkTarget(const AIChip_TagChase* chase) {
    auto* walk = dynamic_cast<AIChip_AimAtPos*>(chase->m_move.chip);
    EXPECT_NE(walk, nullptr);
    if (walk == nullptr) return EntityVec4{};
    EXPECT_FLOAT_EQ(walk->m_params.arrivalRadius, 0.5f);
    EXPECT_FLOAT_EQ(walk->m_params.sightDistance, 10.0f);
    EXPECT_EQ(walk->m_params.pathGroup, kDefaultPathGroupId);
    EXPECT_FLOAT_EQ(walk->m_params.speed, 2.0f);
    EXPECT_EQ(walk->m_params.shortcuts, 1);
    EXPECT_EQ(walk->m_params.noFinalLineTest, 1);
    EXPECT_EQ(walk->m_stopMotionOnExit, 1);
    return EntityVec4{walk->m_params.target[0], walk->m_params.target[1], walk->m_params.target[2], 0};
}

TEST_F(StoryTagTest, AChaseThatLosesThePlayerWalksToWhereItLastSawHimAndDashesAgainOnSight) {
    GetTagChipHooks().createDash = [](Entity*) { return CreateAIChipDummyIdle(); };
    HunterAt(0, 0, 0);
    player.m_position = EntityVec4{0, 0, 20, 0};
    auto* chase = static_cast<AIChip_TagChase*>(CreateAIChipTagChase());
    chase->Begin(-1);
    slot = chase;
    Step(); // signs, dash and watch
    // The chase's own head sign (an index the table does not hold: it shows nothing) and its aura.
    ASSERT_NE(dynamic_cast<AIChip_DispHeadSign*>(chase->m_headSign.chip), nullptr);
    EXPECT_EQ(static_cast<AIChip_DispHeadSign*>(chase->m_headSign.chip)->m_sign.get(), nullptr);
    ASSERT_NE(dynamic_cast<AIChip_DispAura*>(chase->m_aura.chip), nullptr);
    Step();
    Step();
    EXPECT_EQ(chase->State(), 218u);
    player.m_position = EntityVec4{4, 0, 22, 0};
    Step();  // still seen: the watch keeps the last position
    g_tagSightClear = 0;
    player.m_position = EntityVec4{9, 0, 30, 0};
    Step();  // the watch loses him
    Step();  // the chase walks to where he was last seen
    ASSERT_EQ(chase->State(), 245u);
    const EntityVec4 lastSeen = ChaseWalkTarget(chase);
    EXPECT_FLOAT_EQ(lastSeen.x, 4.0f);
    EXPECT_FLOAT_EQ(lastSeen.z, 22.0f);
    Step();
    EXPECT_EQ(chase->State(), 245u);
    g_tagSightClear = 1;
    Step();
    EXPECT_EQ(chase->State(), 218u);  // seen again: dashing
    EXPECT_EQ(chase->m_seenAgain, 1);

    // Lost again; the walk to the last seen point ends without sight, then the walk to the player (no
    // search-point manager, so no search point) ends too: it gives up.
    g_tagSightClear = 0;
    Step();
    Step();
    Step();
    ASSERT_EQ(chase->State(), 245u);
    AIChip::Abandon(&chase->m_move);  // arrived
    Step();
    ASSERT_EQ(chase->State(), 303u);
    const EntityVec4 searched = ChaseWalkTarget(chase);
    EXPECT_FLOAT_EQ(searched.x, player.m_position.x);
    EXPECT_FLOAT_EQ(searched.z, player.m_position.z);
    AIChip::Abandon(&chase->m_move);
    Step();
    EXPECT_EQ(slot, nullptr);  // the signs went with it: the pool check of the tear-down sees them back
}

// The frame step the story chips scale their timed actions by is the action manager's frame-step value.
TEST_F(EntityWorldTest, TheStoryFrameStepIsTheActionManagersFrameStepValue) {
    GetStoryChipHooks() = StoryChipHooks{};
    for (uint32_t v : {1u, 2u, 3u}) {
        g_pActionManager->m_gameSpeed = v;
        EXPECT_EQ(StoryFrameStep(), int32_t(v));
    }
    g_pActionManager->m_gameSpeed = 1;
}

}  // namespace

// The action factory makes the tag game's objects themselves, so the hunters find them by id.
TEST_F(EntityWorldTest, TheActionFactoryMakesTheTagGameObjectsTheHuntersLookUp) {
    EXPECT_EQ(GetSurvivalTagHunters(), nullptr);
    ASSERT_NE(CreateAction(kSurvivalTagActionId, nullptr), nullptr);
    ASSERT_NE(CreateAction(kSearchPointManagerActionId, nullptr), nullptr);
    ASSERT_NE(CreateAction(kTagAlertActionId, nullptr), nullptr);
    EXPECT_NE(GetSurvivalTagHunters(), nullptr);
    ASSERT_NE(GetSearchPointManager(), nullptr);
    EXPECT_EQ(GetSearchPointManager()->TakeHunterIndex(), 0);
    EXPECT_NE(GetTagAlertAction(), nullptr);
}
