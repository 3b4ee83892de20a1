/*
 * Steps battle onlookers through their behaviour against a scripted world and recording body, then
 * checks the chip in front, the state reached and the motions queued. A chip is created while its
 * human is the current owner, then begun, and started if it has to run. The tests lean on shared
 * owner, player, world and body objects, so those that loop over cases clear recordings or release
 * the translator between rounds. Placing a human by hand stands in for its walking, and the body's
 * motion and command settings decide whether a wait is over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/motion/human_motion.h"
#include "src/wanderer/battle_wall_chips.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/team_wall.h"
#include "src/wanderer/walk_point.h"
#include "tests/src/wanderer/onlooker_fixture.h"

namespace {

// Raw numbers compared with State(); renumbering the loop's states means changing these too.
constexpr uint32_t kBattleWallTestWatch = 349;
constexpr uint32_t kBattleWallTestAlarmed = 291;
constexpr uint32_t kBattleWallTestCowering = 321;
constexpr uint32_t kBattleWallTestLooking = 342;

EntityVec4 BattleWallTestPos(Entity* e) { return ReactPositionOf(e); }

class BattleWallTest : public OnlookerChipTest {
protected:
    // A null human means the fixture's owner. The current owner is set before Create(), which
    // takes no human itself. The spot is the origin, so a test can place the human at x and know
    // it stands x away from its spot.
    AIChip_ScenarioBTLWallerMain* MakeMain(int32_t motion, ReactTestHuman* human = nullptr) {
        ReactTestHuman* h = human != nullptr ? human : &owner;
        AIChipRunner::SetCurrentOwner(h);
        auto* chip = static_cast<AIChip_ScenarioBTLWallerMain*>(AIChip_ScenarioBTLWallerMain::Create());
        chip->BeginAt(motion, EntityVec4{0, 0, 0, 0});
        Start(chip, h);
        return chip;
    }
    // A placement payload whose motion-name offset (at 24) points `offset` bytes on, followed by the bytes.
    void GiveRecord(int32_t offset, const std::string& tail, bool terminate = true) {
        PayloadWriter w;
        // The offset is counted from its own position and takes four bytes itself, so 4 lands on
        // the first byte of the tail, and 8 on the fifth, which skips the "xxxx" of
        // "xxxxown_idle".
        w.pad_to(24).put(offset);
        for (char c : tail) w.put(c);
        // Without this byte the name runs right up to the end of the payload, which is what the
        // unterminated case needs.
        if (terminate) w.put(char(0));
        TestRecord& r = AddRecord(0x00001001, 0, w.bytes);
        owner.SetPlacementRecord(&r.record);
    }
};

TEST_F(BattleWallTest, AnOnlookerPushedHalfAUnitOffItsSpotStaysAndWalksBackBeyondThat) {
    struct Case {
        float x;
        bool walks;
    };
    // The limit itself still counts as on the spot: 0.5 stays, 0.51 walks.
    const Case kCases[] = {{0.5f, false}, {0.51f, true}};
    for (const Case& c : kCases) {
        MakeMain(777);
        Step();  // plays its own motion, then watches
        EXPECT_EQ(body.Entries().back(), 777);
        owner.Place(c.x, 0, 0);
        Step();
        const std::vector<int32_t> q = Queue();
        EXPECT_EQ(q.front() == kAIChipKindAimAtPos, c.walks) << c.x;
        if (c.walks) {
            auto* walk = static_cast<AIChip_AimAtPos*>(Root());
            EXPECT_EQ(walk->m_params.arrivalRadius, 0.1f);
            EXPECT_EQ(walk->m_params.walkValueB, 1);
            EXPECT_EQ(walk->m_params.shortcuts, 0);
        }
        // Back on the spot and without chips, so the next case starts its own loop from the same
        // position.
        owner.Place(0, 0, 0);
        owner.GetTranslator()->Release();
    }
}

TEST_F(BattleWallTest, ThePlayerOnGuardAlarmsOnlookersWithinTenAndCowersThoseWithinFive) {
    struct Case {
        float alarmAt, then;
        bool alarmed, cowers;
    };
    // The first distance is tested when the guard goes up, the second when the delay has run out.
    // Both limits are exclusive: 9.9 alarms but 10.0 does not, and 4.9 cowers but 5.0 does not.
    // The last row's second distance is not used, as that onlooker is never alarmed.
    const Case kCases[] = {
        {9.9f, 5.0f, true, false},
        {9.9f, 4.9f, true, true},
        {10.0f, 1.0f, false, false},
    };
    world.flinches = {501, 502, 503};
    for (const Case& c : kCases) {
        auto* chip = MakeMain(777);
        Step();
        // Drops the 777 of the first step, so the flinch search below sees just what the alarm led
        // to.
        body.queued.clear();
        world.guard = true;
        player.Place(0, 0, c.alarmAt);
        Step();
        EXPECT_EQ(chip->State() == kBattleWallTestAlarmed, c.alarmed) << c.alarmAt;
        if (c.alarmed) {
            EXPECT_GE(chip->m_delay, 0);
            EXPECT_LE(chip->m_delay, 14);
            // Moved while the delay still runs, so the choice to cower has to rest on the new
            // distance and not on the one that raised the alarm.
            player.Place(0, 0, c.then);
            // The delay is 14 at most; the bound of 16 keeps a loop that stays alarmed from
            // hanging the test.
            for (int32_t i = 0; i < 16 && chip->State() == kBattleWallTestAlarmed; ++i) Step();
            EXPECT_EQ(chip->State() == kBattleWallTestCowering, c.cowers) << c.then;
            bool flinched = false;
            for (int32_t m : body.Entries()) flinched = flinched || (m >= 501 && m <= 503);
            EXPECT_EQ(flinched, c.cowers) << c.then;
            EXPECT_TRUE(body.collisionOn);
        }
        // The player still stands close, so a guard left up would alarm the next case's onlooker
        // on its very first step.
        world.guard = false;
        owner.GetTranslator()->Release();
    }
}

TEST_F(BattleWallTest, ACoweringOnlookerWalksBackAndTurnsToThePlayer) {
    body.commandState = 2;  // the turn to the player plays out at once
    auto* chip = MakeMain(777);
    // Enters the cowering state directly, without the guard, the alarm and its random delay.
    chip->SetState(kBattleWallTestCowering);
    body.motionEnded = false;
    Step();
    EXPECT_EQ(chip->m_walkHandle.chip, nullptr);  // waits for the cower to play out
    body.motionEnded = true;
    // One unit off the spot, beyond the 0.3 arrival radius, so there is a way to walk once the
    // cower has ended.
    owner.Place(1, 0, 0);
    Step();
    auto* walk = dynamic_cast<AIChip_AimAtPos*>(chip->m_walkHandle.chip);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->m_params.arrivalRadius, 0.3f);
    EXPECT_FALSE(body.collisionOn);
    // Puts the onlooker on its spot in place of the walk. The queue is cleared next, so the stand
    // and the 777 found below must come from the turn and the idle after it.
    owner.Place(0, 0, 0);
    body.queued.clear();
    Steps(5);  // the walk ends, the turn queues its facing and sees it played, the own idle follows
    EXPECT_TRUE(body.HasQueued(kOnlookerEntryStand));
    EXPECT_TRUE(body.HasQueued(777));
}

TEST_F(BattleWallTest, OnlookersLookAtADownedFighterNearby) {
    ReactTestHuman fighter;
    world.slots[5] = &fighter;
    struct Case {
        float x;
        int32_t state;
        bool looks;
    };
    // The first two rows differ in distance alone and give the exclusive limit of 10. The third is
    // well within it but has state 3, so nearness without state 4 draws no look.
    const Case kCases[] = {{9.9f, 4, true}, {10.0f, 4, false}, {3.0f, 3, false}};
    for (const Case& c : kCases) {
        // At 9.9 across and 5 up the straight distance is about 11.1, so a check that counted
        // height would fail the first case.
        fighter.Place(c.x, 5.0f, 0);  // the height does not count
        world.states[&fighter] = c.state;
        auto* chip = MakeMain(777);
        Steps(2);
        EXPECT_EQ(chip->State() == kBattleWallTestLooking, c.looks) << c.x;
        if (c.looks) {
            auto* look = dynamic_cast<AIChip_LookAt*>(chip->m_lookHandle.chip);
            ASSERT_NE(look, nullptr);
            EXPECT_EQ(look->m_target.get(), static_cast<Entity*>(&fighter));
        } else {
            EXPECT_EQ(chip->State(), kBattleWallTestWatch) << c.x;
            EXPECT_EQ(owner.GetAngle(), ReactHeadingOf(0, 20));  // faces the player
        }
        owner.GetTranslator()->Release();
    }
}

TEST_F(BattleWallTest, AWallEventHidesEveryOnlookerOfTheWallAndTheResetShowsThem) {
    auto* team = teams->CreateTeam<TeamWall>(2, false);
    for (ReactTestHuman* h : {&owner, &other}) {
        AIChipRunner::SetCurrentOwner(h);
        auto* chip = static_cast<AIChip_ScenarioBTLWallerMain*>(AIChip_ScenarioBTLWallerMain::Create());
        chip->BeginInWall(EntityVec4{1, 0, 2, 0}, int32_t(team->m_id));
        // An onlooker begun in a wall gets no motion of its own, unlike one begun with BeginAt.
        EXPECT_EQ(chip->m_ownMotion, 0);
        Start(chip, h);
    }
    // Both chips now observe the wall. The count drops to 0 further down, when releasing the
    // translators takes the chips away.
    EXPECT_EQ(team->GetObserverCount(), 2);
    // The event is stored on the team before the call, because NotifyOthers itself is not told
    // which event it announces.
    team->m_event = kTeamWallEventOverlap;
    team->NotifyOthers(nullptr);
    EXPECT_NE(owner.GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_NE(other.GetFlags() & kEntityFlagHidden, 0u);
    team->m_event = kTeamWallEventPush;  // other events leave them as they are
    team->NotifyOthers(nullptr);
    EXPECT_NE(owner.GetFlags() & kEntityFlagHidden, 0u);
    team->m_event = kTeamWallEventReset;
    team->NotifyOthers(nullptr);
    EXPECT_EQ(owner.GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(other.GetFlags() & kEntityFlagHidden, 0u);

    // A bare spot: the loop first walks there, arrives and turns to the player.
    Step();
    EXPECT_EQ(Queue().front(), kAIChipKindAimAtPos);
    owner.GetTranslator()->Release();
    other.GetTranslator()->Release();
    EXPECT_EQ(team->GetObserverCount(), 0);
    // Releasing the chips in the middle of the walk leaves the collision off.
    EXPECT_FALSE(body.collisionOn);
}

TEST_F(BattleWallTest, TheWalkingInOnlookerStartsOnAPathPointBehindItsSpot) {
    // Facing +z from the origin: the search points lie 8 (or 5) behind, at (0, 0, -8) or (0, 0, -5).
    struct Case {
        const char* what;
        // Keyed by search distance: the points a search of that length finds.
        std::map<int32_t, std::vector<EntityVec4>> points;
        bool player;
        EntityVec4 start;
    };
    // The nudge is 0.1 back towards the spot, so a point at -16 gives a start at -15.9. In the
    // last case the tenth point, at -10, wins with -9.9, since the eleventh at -30 is past the
    // limit of ten. A search of 5 is tried when the one of 8 yields nothing usable.
    const Case cases[] = {
        {"the farthest qualifying point, nudged back",
         {{8, {{0, 0, -12, 0}, {0, 0, -16, 0}, {8, 0, -8, 0}}}},
         true,
         {0, 0, -15.9f, 0}},
        {"points nearer the player do not qualify: the shorter search",
         {{8, {{0, 0, 8, 0}}}, {5, {{0, 0, -10, 0}}}},
         true,
         {0, 0, -9.9f, 0}},
        {"nothing qualifies: the spot", {{8, {{0, 0, 8, 0}}}}, true, {0, 0, 0, 0}},
        {"no player: the spot", {{8, {{0, 0, -16, 0}}}}, false, {0, 0, 0, 0}},
        {"only the first ten points count",
         {{8,
           {{0, 0, -9, 0}, {0, 0, -9, 0}, {0, 0, -9, 0}, {0, 0, -9, 0}, {0, 0, -9, 0}, {0, 0, -9, 0}, {0, 0, -9, 0},
            {0, 0, -9, 0}, {0, 0, -9, 0}, {0, 0, -10, 0}, {0, 0, -30, 0}}}},
         true,
         {0, 0, -9.9f, 0}},
    };
    for (const Case& c : cases) {
        world.reachable = c.points;
        world.player = c.player ? &player : nullptr;
        const EntityVec4 start = BattleWallStartPoint(&owner, EntityVec4{0, 0, 0, 0});
        EXPECT_NEAR(start.x, c.start.x, 1e-5f) << c.what;
        EXPECT_NEAR(start.z, c.start.z, 1e-5f) << c.what;
    }
    ASSERT_FALSE(world.searches.empty());
    // The first search recorded belongs to the first case: 8 behind the origin, with 8 as its
    // distance.
    EXPECT_EQ(world.searches[0].from.z, -8.0f);
    EXPECT_EQ(world.searches[0].distance, 8.0f);
}

TEST_F(BattleWallTest, TheWalkingInOnlookerFadesInTurnsAndHandsOverToTheLoop) {
    world.reachable = {{8, {{0, 0, -16, 0}}}};
    GiveRecord(4, "own_idle");
    body.commandState = 2;  // the turn to the player plays out at once
    owner.Place(0, 0, 0);
    AIChipRunner::SetCurrentOwner(&owner);
    auto* chip = static_cast<AIChip_ScenarioBTLWaller*>(CreateAIChipScenarioBTLWaller());
    chip->Begin();
    Start(chip);
    EXPECT_EQ(chip->m_ownMotion, 777);
    // The human is moved to the start point before the first step, while its alpha is 0, so the
    // jump is not seen.
    EXPECT_NEAR(BattleWallTestPos(&owner).z, -15.9f, 1e-5f);
    EXPECT_EQ(owner.m_oneShotAlpha, 0.0f);
    EXPECT_NE(owner.GetFlags() & kEntityFlagEngaged, 0u);

    Step();
    auto* walk = dynamic_cast<AIChip_AimAtPos*>(chip->m_walkHandle.chip);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->m_params.arrivalRadius, 0.3f);
    EXPECT_EQ(walk->m_params.pathGroup, 0x7000000u);
    EXPECT_EQ(walk->m_params.walkValueB, 1);
    Steps(3);
    // The fade has come to just 0.06 after four steps, so the full 1.0 expected after the handover
    // is set there and not reached by fading.
    EXPECT_NEAR(owner.m_oneShotAlpha, 0.06f, 1e-5f);
    // 0.1 from the spot lies within the arrival radius of 0.3, so the walk counts as done.
    owner.Place(0, 0, 0.1f);  // arrives
    Steps(5);  // the walk ends, the turn queues its facing and sees it played, the loop takes over
    // The loop runs in front while the chip that started it stays queued behind.
    ASSERT_EQ(Queue(), (std::vector<int32_t>{kAIChipKindScenarioBTLWallerMain, kAIChipKindScenarioBTLWaller}));
    auto* main = static_cast<AIChip_ScenarioBTLWallerMain*>(Root());
    EXPECT_EQ(main->m_ownMotion, 777);
    // The loop receives the intended spot, not the start point at -15.9 or the 0.1 where the walk
    // stopped.
    EXPECT_EQ(main->m_spot.z, 0.0f);
    EXPECT_TRUE(body.collisionOn);
    EXPECT_EQ(owner.m_oneShotAlpha, 1.0f);
    EXPECT_TRUE(body.HasQueued(kOnlookerEntryStand));
}

TEST_F(BattleWallTest, TheOwnMotionIsReadFromThePlacementRecordWithinItsPayload) {
    struct Case {
        const char* what;
        int32_t offset;
        std::string tail;
        bool terminate;
        int32_t expect;
    };
    // The offset field sits at 24, so 400 points to byte 424 and -40 to byte -16, both outside the
    // payload. These, a zero offset and a name without its end all give 0, meaning no own motion.
    const Case cases[] = {
        {"a name farther on", 8, "xxxxown_idle", true, 777},
        {"the name itself", 4, "own_idle", true, 777},
        {"no name", 0, "own_idle", true, 0},
        {"past the payload", 400, "own_idle", true, 0},
        {"before the payload", -40, "own_idle", true, 0},
        {"not terminated", 4, "own_idle", false, 0},
    };
    for (const Case& c : cases) {
        GiveRecord(c.offset, c.tail, c.terminate);
        EXPECT_EQ(world.OwnMotionId(&owner), c.expect) << c.what;
    }
    owner.SetPlacementRecord(nullptr);
    EXPECT_EQ(world.OwnMotionId(&owner), 0);
}

TEST_F(BattleWallTest, TheNoCowerOnlookerLoopsItsOwnMotionAndFacesThePlayer) {
    GiveRecord(4, "own_idle");
    AIChipRunner::SetCurrentOwner(&owner);
    auto* chip = static_cast<AIChip_ScenarioBTLWallerNoBibiri*>(CreateAIChipScenarioBTLWallerNoBibiri());
    chip->Begin();
    Start(chip);
    EXPECT_TRUE(body.groundCollision);
    // Guard up at a distance of 2 would alarm and cower the ordinary loop; here 777 must stay the
    // sole motion.
    world.guard = true;
    player.Place(0, 0, 2);
    Step();
    EXPECT_EQ(body.Entries(), std::vector<int32_t>{777});
    Step();
    // While the motion has not ended, another step queues nothing.
    EXPECT_EQ(body.Entries().size(), 1u);
    player.Place(3, 0, 0);
    body.motionEnded = true;
    Step();
    EXPECT_EQ(body.Entries(), (std::vector<int32_t>{777, 777}));
    EXPECT_EQ(owner.GetAngle(), ReactHeadingOf(3, 0));
}

// With a motion of its own the loop pushes its motion again only when the motion stands at its end, not when
// it merely wrapped.
TEST_F(BattleWallTest, TheNoCowerOnlookerRestartsItsMotionOnlyAtTheMotionsEnd) {
    GiveRecord(4, "own_idle");
    // With a motion object present, the restart is decided by its mainStatus, which the cases
    // below set.
    owner.m_motion = new Motion::HumanMotion(&owner, 0);
    struct Case {
        uint32_t endBits;
        size_t pushes;
    };
    // The 0x8000 bit decides: 0x4000 alone leaves the count at one push, while 0x8000 with or
    // without it brings a second.
    for (const Case& c : {Case{0, 1}, Case{0x4000, 1}, Case{0x8000, 2}, Case{0xC000, 2}}) {
        body.queued.clear();
        AIChipRunner::SetCurrentOwner(&owner);
        auto* chip = static_cast<AIChip_ScenarioBTLWallerNoBibiri*>(CreateAIChipScenarioBTLWallerNoBibiri());
        chip->Begin();
        Start(chip);
        owner.m_motion->mainStatus = 0;
        Step();  // the start: its motion once
        owner.m_motion->mainStatus = c.endBits;
        Step();
        EXPECT_EQ(body.Entries().size(), c.pushes) << c.endBits;
        EnsureWandererTranslator(&owner)->Release();
    }
    // The motion was allocated by this test. It goes after the chips that read it have been
    // released, and the pointer is cleared so the owner does not keep a freed object.
    delete owner.m_motion;
    owner.m_motion = nullptr;
}

TEST_F(BattleWallTest, DataCommandsSetTheOnlookersUp) {
    GiveRecord(4, "own_idle");
    owner.Place(3, 0, 4);
    WandererTranslator* t = EnsureWandererTranslator(&owner);
    WandererCommandBlock block{};
    // The first word of the block becomes the fixed onlooker's m_reactToPlayer. The home and the
    // spot come from where the owner stands, (3, 0, 4), and the motion from its placement record.
    block.w[0] = 1;
    AIChipRunner::SetCurrentOwner(&owner);
    auto* fixed = dynamic_cast<AIChip_FixedAudience*>(t->CreateCommandChip(kAIChipKindFixedAudience, &block));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->m_reactToPlayer, 1);
    EXPECT_EQ(fixed->m_home.x, 3.0f);
    // Created but not started, so no translator takes charge of the chip and the test deletes it.
    delete fixed;
    auto* main = dynamic_cast<AIChip_ScenarioBTLWallerMain*>(t->CreateCommandChip(kAIChipKindScenarioBTLWallerMain, &block));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_spot.z, 4.0f);
    EXPECT_EQ(main->m_ownMotion, 777);
    delete main;
    auto* loop = dynamic_cast<AIChip_ScenarioBTLWallerNoBibiri*>(
        t->CreateCommandChip(kAIChipKindScenarioBTLWallerNoBibiri, &block));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->m_ownMotion, 777);
    delete loop;
    // The chips were deleted by hand, so the last-created pointer is cleared rather than left on
    // freed memory.
    AIChipRunner::LastCreated() = nullptr;
}

}  // namespace
