// The fighter's motion object: a FighterMotion (a PlayerMotion for the player) once the motion system runs;
// what the states play reaches it, and its frame, end and event parts come back into the states' views.
#include <gtest/gtest.h>

#include "src/motion/foot_solver.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_state.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/fighter/enemy.h"
#include "src/fighter/player.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "tests/engine/gs/gs_fixture.h"
#include "src/action/act_arms_dispose.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter_input.h"
#include "src/action/sound_helpers.h"
#include "src/fighter/fighter_sounds.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_motion_system_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/gmt_writer.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_tables.h"
#include "tests/support/keyed_object_factory.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/sound_core_fixture.h"
#include "src/snd_sys_cue/voice.h"
#include "src/util/pad_vibration.h"

namespace {

zelk_test::motion_list_entry Event(uint16_t start, uint16_t end, uint16_t value, uint16_t part, uint32_t flags,
                                   int32_t last, std::vector<uint32_t> payload) {
    zelk_test::motion_list_entry e;
    e.start = start;
    e.end = end;
    e.value = value;
    e.kind = part;
    e.flags = flags;
    e.last = last;
    e.payload = std::move(payload);
    return e;
}

class FighterMotionWiringTest : public fighter_motion_system::MotionSystemTest {
protected:
    void DescribeMotions(zelk_test::motion_property_spec& properties) override {
        // Up to the step motions: the motions of the kind-0 steps (136-142, see WiringStepMoveset) slide, with their
        // end window (part 4) late in the motion; those of the kind-3 steps (128-131) have none and do not.
        for (int i = 0; i < 244; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        for (int step : {136, 138, 140, 142}) properties.motions[step].events = {Event(40, 60, 0, 4, 0, 0, {})};
        properties.motions[6].speed = 2000;  // a run of 0.02 a frame
        // Motion 7: an attack window (part 5: word 0x3042, parts 0 and 15, power 50, charge 20), a combo
        // window of level 2 (part 3), a shot window (part 14) and a part-24 window that ends its turning.
        properties.motions[7].events = {
            Event(10, 20, 0, 5, 0x3042, 0, {0x80010000u, 0x3214u}),
            Event(15, 25, 2, 3, 0, 0, {}),
            Event(30, 31, 0x0301, 14, 0x0020, 40, {}),
            Event(12, 13, 0, 24, 0, 0, {}),
        };
        // Motion 8: only an attack window; motion 9 also a throw window (part 7) before it.
        properties.motions[8].events = {Event(10, 20, 0, 5, 0x0001, 0, {0x40000000u, 0x0000u})};
        properties.motions[9].events = {Event(4, 6, 0, 7, 0, 0, {}), Event(10, 20, 0, 5, 0, 0, {0u, 0u})};
        // Motion 13: voice events of slots 12 and 3 for voice kinds 9 and 10 (part 1), hand sounds (part 2), a
        // camera shake of 7 (part 18) and a prop window (part 31, value 1) from frame 10 to 30.
        properties.motions[13].events = {
            Event(5, 5, 1u << 9, 1, 0, 0, {12u, 0, 0, 0, 0}),
            Event(5, 5, 1u << 10, 1, 0, 0, {3u, 0, 0, 0, 0}),
            Event(6, 6, 1u << 1, 2, 0, 0, {0x3C80004u, 0, 0, 0, 0}),
            Event(6, 6, 1u << 1, 2, 0, 0, {0x20007u, 0, 0, 0, 0}),
            Event(7, 7, 7, 18, 0, 0, {}),
            Event(10, 30, 1, 31, 0, 0, {}),
        };
        // Motions 10-12: attacks striking with parts 13 and 7, with part 13 alone, with part 12 alone.
        properties.motions[10].events = {Event(2, 8, 0, 5, 0, 0, {0x01040000u, 0u})};
        properties.motions[11].events = {Event(2, 8, 0, 5, 0, 0, {0x00040000u, 0u})};
        properties.motions[12].events = {Event(2, 8, 0, 5, 0, 0, {0x00080000u, 0u})};
        // Motions 14 and 15: a follow-up window (part 32) over a combo window (part 3); motion 14 opens the
        // combo window a second time from frame 20.
        properties.motions[14].events = {Event(0, 40, 0, 32, 0, 0, {}), Event(5, 30, 2, 3, 0, 0, {}),
                                         Event(20, 35, 2, 3, 0, 0, {})};
        properties.motions[15].events = {Event(0, 40, 0, 32, 0, 0, {}), Event(5, 30, 2, 3, 0, 0, {})};
        // Motion 3: a jump window (part 25) whose record pushes a running take-off: bytes 8-9 (0.25, 0.5) for
        // neutral mode 5, bytes 10-11 (0.125, 0.25) for mode 7.
        properties.motions[3].events = {Event(0, 40, 0, 25, 0x20104020u, 0, {})};
        // Motion 16: a pad vibration window (part 20) naming pattern 9 from frame 5 to 30.
        properties.motions[16].events = {Event(5, 30, 9, 20, 0, 0, {})};
        // Motion 17: a combo window (part 3) from 5 to 30 and a part-4 window from 5 to 20.
        properties.motions[17].events = {Event(5, 30, 2, 3, 0, 0, {}), Event(5, 20, 0, 4, 0, 0, {})};
        // Motion 6 takes no layered motion (bit 1 of its second flag byte).
        properties.motions[6].attributes[1] = 0x02;
    }

    // The fighting view plays `id`; the motion takes it and runs to `frame` from `previous` (its event
    // windows refreshed as the motion pass does), then the fighter reads it back.
    void PlayTo(int32_t id, float previous, float frame) {
        if (fighter->fightMotion.motionId != id) fighter->fightMotion.Play(id);
        fighter->ForwardMotionRequests();
        Motion::HumanMotion& m = *fighter->m_motion;
        m.pendingId = 0;
        m.current.id = id;
        m.current.frame = frame;
        const Motion::MotionRecord* r = manager->GetPropertyFile()->GetEntry(id);
        m.windows.Update(r != nullptr ? &r->events : nullptr, frame, previous);
        fighter->ReadMotionBack();
    }
};

TEST_F(FighterMotionWiringTest, FightersGetAFighterMotionAndThePlayerAPlayerMotion) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    ASSERT_NE(dynamic_cast<FighterMotion*>(fighter->m_motion), nullptr);
    EXPECT_EQ(dynamic_cast<PlayerMotion*>(fighter->m_motion), nullptr);
    Player player(hits_test::HitsRecord(kRolePlayer));
    Motion::HumanMotion* own = player.CreateMotion();
    EXPECT_NE(dynamic_cast<PlayerMotion*>(own), nullptr);
    g_HumanMotionServices.destroyMotion(own);
    // Without the motion system there is no motion object.
    g_HumanMotionServices = HumanMotionServices{};
    EXPECT_EQ(player.CreateMotion(), nullptr);
    InstallHumanMotionServices();  // the fighter's motion goes back through them
}

TEST_F(FighterMotionWiringTest, PlayedMotionsReachTheMotionAndWhatItPlaysComesBack) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    ASSERT_NE(fighter->m_motion, nullptr);
    Motion::HumanMotion& m = *fighter->m_motion;

    // A motion the fighting states play is requested once.
    fighter->fightMotion.Play(2);
    fighter->ForwardMotionRequests();
    EXPECT_EQ(m.GetMotionId(), 2);
    m.pendingId = 0;
    m.current.id = 5;
    fighter->ForwardMotionRequests();
    EXPECT_EQ(m.GetMotionId(), 5) << "nothing new was played";

    // While the motion plays another id the view is left alone; the AI's view follows the motion.
    m.current.frame = 3.0f;
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->fightMotion.frame, 0.0f);
    EXPECT_EQ(fighter->aiMotion.motionId, 5);

    // Playing the view's motion: frame, end and the interruptible bits come back.
    m.current.id = 2;
    m.current.frame = 12.5f;
    m.mainStatus = 0x8000u;
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->fightMotion.frame, 12.5f);
    EXPECT_TRUE(fighter->fightMotion.IsDone());
    EXPECT_TRUE(fighter->fightMotion.IsInterruptible());
    EXPECT_EQ(fighter->aiMotion.ended, 1);
    EXPECT_FLOAT_EQ(fighter->aiMotion.motionTime, 12.5f);

    // The movement states' view the same way; a motion still waiting to start is not read.
    fighter->PlayBodyMotion(6);
    fighter->ForwardMotionRequests();
    EXPECT_EQ(m.GetMotionId(), 6);
    m.pendingId = 6;
    m.current.frame = 40.0f;
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->bodyMotion.frame, 0.0f);
    m.pendingId = 0;
    m.current.id = 6;
    m.mainStatus = 0;
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->bodyMotion.frame, 40.0f);
    EXPECT_EQ(fighter->bodyMotion.done, 0);
}

TEST_F(FighterMotionWiringTest, AnEnemysIdleMotionIsPlayedOnItsMotion) {
    Enemy enemy(hits_test::HitsRecord(kRoleEnemy));
    enemy.OnSetup();
    ASSERT_NE(dynamic_cast<FighterMotion*>(enemy.m_motion), nullptr);
    enemy.PlayIdleMotion(3);
    EXPECT_EQ(enemy.aiMotion.motionId, 3);
    EXPECT_EQ(enemy.m_motion->GetMotionId(), 3);
}

TEST_F(FighterMotionWiringTest, PropertiesPhasesAndTheAttackRecordComeFromTheMotionsWindows) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    ASSERT_NE(fighter->GetFighterMotion(), nullptr);
    const FighterMotionView& v = fighter->fightMotion;

    // Before the attack window: phase 1 (ahead), no record, no attack word.
    PlayTo(7, 4.0f, 5.0f);
    EXPECT_FALSE(v.HasProperty(5));
    EXPECT_EQ(v.GetPhase(5), 1);
    EXPECT_EQ(fighter->GetAttackPhase(), 1);
    EXPECT_EQ(v.hasAttackRecord, 0);
    EXPECT_EQ(fighter->GetAttackWord(), 0);

    // Inside it: on, running, the record's parts, word, power and charge.
    PlayTo(7, 15.0f, 16.0f);
    EXPECT_TRUE(v.HasProperty(5));
    EXPECT_TRUE(v.IsPartOn(5));
    EXPECT_EQ(v.GetPhase(5), 2);
    EXPECT_EQ(fighter->GetAttackPhase(), 2);
    EXPECT_EQ(v.attackParts, 0x80010000u);
    EXPECT_EQ(fighter->GetActiveParts(), 0x80010000u);
    EXPECT_EQ(fighter->GetAttackWord(), 0x3042);
    EXPECT_EQ(v.attackPower, 0x32);
    EXPECT_EQ(v.chargeByte, 0x14);
    // The combo window is a level-2 window: open at level 2 and 3, not below.
    EXPECT_FALSE(v.HasPropertyAtLevel(3, 1));
    EXPECT_TRUE(v.HasPropertyAtLevel(3, 2));
    EXPECT_TRUE(v.HasPropertyAtLevel(3, 3));
    EXPECT_EQ(fighter->aiMotion.comboWindowOpen, 1);
    EXPECT_EQ(fighter->aiMotion.window5End, 20);

    // After it: over (phase 3), the record gone; the shot window's record is read while it runs.
    PlayTo(7, 29.0f, 30.0f);
    EXPECT_FALSE(v.HasProperty(5));
    EXPECT_EQ(v.GetPhase(5), 3);
    EXPECT_EQ(v.attackParts, 0u);
    EXPECT_EQ(v.hasShotRecord, 1);
    EXPECT_EQ(v.shotHand, 1);
    EXPECT_EQ(v.shotStrength, 3);
    EXPECT_EQ(v.shotWord, 0x0020);
    EXPECT_EQ(v.shotPower, 40);
    EXPECT_EQ(fighter->aiMotion.window5End, 10000);
    // The attack override still wins over the motion.
    fighter->SetAttackOverride(1, 0x1111, 7);
    EXPECT_EQ(fighter->GetAttackPhase(), 2);
    EXPECT_EQ(fighter->GetAttackWord(), 0x1111);
}

// The read-back keeps the end of whichever of windows 3 and 4 ends first among those running or to come, and
// 10,000 when the motion has neither.
TEST_F(FighterMotionWiringTest, TheReadBackKeepsTheEarlierEndOfWindowsThreeAndFour) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    struct Case {
        int32_t motion;
        float frame;
        int32_t end;
    };
    const Case cases[] = {{17, 10.0f, 20}, {7, 16.0f, 25}, {136, 10.0f, 60}, {8, 12.0f, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        PlayTo(c.motion, c.frame - 1.0f, c.frame);
        EXPECT_EQ(fighter->aiMotion.window34End, c.end);
    }
}

TEST_F(FighterMotionWiringTest, TheMovementViewReadsPartStatesAndThePropRecordValue) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    fighter->PlayBodyMotion(7);
    fighter->ForwardMotionRequests();
    Motion::HumanMotion& m = *fighter->m_motion;
    m.pendingId = 0;
    m.current.id = 7;
    m.current.frame = 30.0f;
    m.windows.Update(&manager->GetPropertyFile()->GetEntry(7)->events, 30.0f, 29.0f);
    fighter->ReadMotionBack();
    EXPECT_EQ(fighter->bodyMotion.part[14], 2);
    EXPECT_EQ(fighter->bodyMotion.part[5], 3);
    EXPECT_EQ(fighter->bodyMotion.part[6], 0);
    EXPECT_EQ(fighter->bodyMotion.properties, 1u << 14);
    // The player's view of the same motion: its id and part states, whatever view played it.
    EXPECT_EQ(fighter->motionId, 7);
    EXPECT_EQ(fighter->motionPartState[14], 2);
    EXPECT_EQ(fighter->motionPartState[5], 3);
    EXPECT_EQ(fighter->motionPartState[6], 0);
}

TEST_F(FighterMotionWiringTest, TheRootsMoveOfTheFrameIsReadBackFromTheMotion) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    fighter->PlayBodyMotion(7);
    fighter->ForwardMotionRequests();
    fighter->ReadMotionBack();
    const float* root = fighter->m_motion->GetRootPosition();
    ASSERT_NE(root, nullptr);
    // The first read starts without a move.
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(fighter->motionPreviousRoot[i], fighter->motionRoot[i]);
    const float before[3] = {fighter->motionRoot[0], fighter->motionRoot[1], fighter->motionRoot[2]};
    const float moved[4] = {root[0] + 0.5f, root[1], root[2] - 0.25f, 0.0f};
    fighter->m_motion->SetPosition(moved);
    fighter->ReadMotionBack();
    const float* now = fighter->m_motion->GetRootPosition();
    EXPECT_NEAR(now[0] - before[0], 0.5f, 1e-4f);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(fighter->motionPreviousRoot[i], before[i]);
        EXPECT_FLOAT_EQ(fighter->motionRoot[i], now[i]);
    }
}

TEST_F(FighterMotionWiringTest, TheMotionsMoveVectorComesBackAsTheBodyVelocity) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    Motion::HumanMotion& m = *fighter->m_motion;
    const float v[4] = {0.5f, -0.25f, 2.0f, 0.0f};
    m.SetMoveVector(v);
    fighter->ReadMotionBack();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(fighter->bodyVelocity[i], v[i]) << i;
}

// Every directional run of the moveset is motion 6, which moves 0.02 a frame; the step codes (228-243) are the
// motions 100 below them.
int32_t WiringStepMoveset(int32_t, int32_t code) {
    if (code >= 49 && code <= 56) return 6;
    return code >= 228 && code <= 243 ? code - 100 : 0;
}

// A sliding quickstep (its motion carries an end window, part 4) moves the fighter the way the step was aimed
// by half its slide speed (the step's percentage of the directional run's speed) in the motion's frame, and
// the slide eases off by the blend percentage each frame. A step motion without that window stands still,
// whatever the motion playing before it showed.
TEST_F(FighterMotionWiringTest, AQuickstepSlidesTheFighterTheWayItWasAimed) {
    SetMovesetResolver(&WiringStepMoveset);
    struct Case {
        const char* what;
        int32_t kind;
        uint16_t direction;  // the step's world direction; the fighter faces heading 0
        bool staleBit4;      // the motion before the step showed its part 4 on
        float x, z;          // the unit direction of the slide (0, 0: no slide)
    };
    const Case cases[] = {
        {"straight back", 0, 0x8000, false, 0.0f, -1.0f},
        {"a side step", 0, 0x4000, false, 1.0f, 0.0f},
        {"the other side", 0, 0xC000, false, -1.0f, 0.0f},
        {"back, after a motion with part 4 on", 0, 0x8000, true, 0.0f, -1.0f},
        {"a step motion that does not slide", 3, 0x8000, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        fighter->SetAngle(0);
        EntityVec4 before;
        fighter->GetPosition(&before);
        // What the read-back view still holds of the motion playing before the step.
        fighter->bodyMotion.properties = c.staleBit4 ? 1u << 4 : 0u;
        fighter->RequestStepDirect(c.kind, c.direction);
        fighter->UpdateStateChange();  // enters the step and runs its update
        ASSERT_EQ(fighter->GetState(), kStateStep) << c.what;
        fighter->ForwardMotionRequests();
        // On the ground (a motion without gravity counts as standing), where the motion's move vector
        // carries nothing; then the motion's frame, and the position it leaves once its body has moved.
        fighter->m_motion->collision.SetNoGravity(true);
        const int32_t group = fighter->m_motion->updateGroup;
        manager->UpdateGroup(group);
        manager->UpdateAfterPhysicsGroup(group);
        EntityVec4 after;
        fighter->GetPosition(&after);
        const float speed = fighter->GetTimeScale() * 550.0f / 100.0f * 0.02f;
        EXPECT_NEAR(after.x - before.x, c.x * speed * 0.5f, 1e-5f) << c.what;
        EXPECT_NEAR(after.z - before.z, c.z * speed * 0.5f, 1e-5f) << c.what;
        const bool slides = c.x != 0.0f || c.z != 0.0f;
        EXPECT_NEAR(fighter->slideSpeed, slides ? speed * 0.6f : 0.0f, 1e-5f) << c.what;
    }
    SetMovesetResolver(nullptr);
}

// Held on by the run button with a pushed stick, or by a full stick on a forward step, the slide eases toward
// the run's speed instead of stopping.
TEST_F(FighterMotionWiringTest, AQuickstepHeldOnEasesIntoTheRun) {
    SetMovesetResolver(&WiringStepMoveset);
    struct Case {
        const char* what;
        uint16_t direction;
        float stick;
        bool runHeld;
        bool toRun;
    };
    const Case cases[] = {
        {"back, let go", 0x8000, 0.0f, false, false},
        {"back, run held", 0x8000, 0.5f, true, true},
        {"forward, full stick", 0x0000, 0.95f, false, true},
        {"forward, half stick", 0x0000, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        fighter->SetAngle(0);
        fighter->RequestStepDirect(0, c.direction);
        fighter->UpdateStateChange();
        ASSERT_EQ(fighter->GetState(), kStateStep) << c.what;
        // The entry's slide, eased once toward a stop by the entry frame's update with the stick let go.
        const float entry = fighter->GetTimeScale() * 5.5f * 0.02f;
        ASSERT_NEAR(fighter->slideSpeed, entry * 0.6f, 1e-5f) << c.what;
        const float now = fighter->slideSpeed;
        fighter->inputRecord.stickMagnitude = c.stick;
        fighter->inputRecord.held = c.runHeld ? kCmdBitRun : 0u;
        fighter->StepUpdate();
        const float target = c.toRun ? 0.02f * fighter->GetTimeScale() : 0.0f;
        EXPECT_NEAR(fighter->slideSpeed, now + (target - now) * 0.4f, 1e-5f) << c.what;
    }
    SetMovesetResolver(nullptr);
}

// The player guards against an opponent in front of the way its body shows: its motion's display heading
// (the body heading plus the motion's own root turn), not the facing the states keep.
TEST_F(FighterMotionWiringTest, ThePlayerGuardsByTheWayItsMotionShowsIt) {
    struct Case {
        int32_t displayHeading;
        float opponentZ;
        int32_t want;
    };
    const Case cases[] = {
        {0, 3.0f, 1},        // ahead of both
        {0, -3.0f, 0},       // behind
        {0x8000, -3.0f, 1},  // the motion has turned the body round: in front of it
        {0x8000, 3.0f, 0},
    };
    for (const Case& c : cases) {
        auto* fm = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        FighterSpawnRecord pr = hits_test::HitsRecord(kRolePlayer);
        pr.slot = 0;
        auto* player = new Player(pr, fm);
        player->OnSetup();
        FighterSpawnRecord er = hits_test::HitsRecord(kRoleEnemy);
        er.slot = 1;
        auto* enemy = new Fighter(er, fm);
        enemy->OnSetup();
        enemy->SetPosition(EntityVec4{0.0f, 0.0f, c.opponentZ, 0.0f});
        fm->aliveMask = fm->activeMask = SlotBit(0) | SlotBit(1);
        fm->activeOpponentMask = fm->lineOfSightMask = SlotBit(1);
        fm->roles[0] = kRolePlayer;
        fm->roles[1] = kRoleEnemy;
        ASSERT_NE(player->m_motion, nullptr);
        player->SetAngle(0);
        player->m_motion->displayHeading = c.displayHeading;
        EXPECT_EQ(player->CanGuard(0), c.want) << c.displayHeading << " " << c.opponentZ;
        actions->DestroyAction(fm);
    }
}

// The chasing player's body is a slim cylinder of its own group, switched on whatever it was before.
TEST_F(FighterMotionWiringTest, ThePlayerEntersTheChaseWithItsChaseBody) {
    auto* fm = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    FighterSpawnRecord pr = hits_test::HitsRecord(kRolePlayer);
    pr.slot = 0;
    auto* player = new Player(pr, fm);
    player->OnSetup();
    ASSERT_NE(player->m_motion, nullptr);
    Motion::CollisionParam off;
    off.flags = 0;
    off.radius = 0.5f;
    off.group = 0x8001;
    player->m_motion->SetCollisionParam(off);
    player->EnterChaseMode(0, false);
    EXPECT_FLOAT_EQ(player->m_motion->collision.Radius(), 0.35f);
    EXPECT_EQ(player->m_motion->collision.Group(), 0xC000);
    EXPECT_TRUE(player->m_motion->collision.IsEnabled());
    player->LeaveChaseMode();
    actions->DestroyAction(fm);
}

// Running or dashing off an edge throws the fighter's motion forwards and up, along the way it faces.
TEST_F(FighterMotionWiringTest, AJumpOffFallThrowsTheMotionTheWayTheFighterFaces) {
    struct Case {
        uint16_t heading;
        uint32_t neutralMode;
        float x, y, z;
    };
    const Case cases[] = {
        {0, 5, 0.0f, 2.0844f, 5.4f},       // running, facing +z
        {0x4000, 7, 7.71f, 3.27f, 0.0f},   // dashing, facing +x
        {0x8000, 5, 0.0f, 2.0844f, -5.4f}, // running, facing -z
    };
    for (const Case& c : cases) {
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        fighter->SetAngle(c.heading);
        fighter->neutralMode = c.neutralMode;
        fighter->RequestFall(1);
        fighter->UpdateStateChange();
        ASSERT_EQ(fighter->GetState(), kStateFall) << c.heading;
        const float* v = fighter->m_motion->GetMoveVector();
        EXPECT_NEAR(v[0], c.x, 1e-3f) << c.heading;
        EXPECT_NEAR(v[1], c.y, 1e-4f) << c.heading;
        EXPECT_NEAR(v[2], c.z, 1e-3f) << c.heading;
    }
}

// In the air the protagonist's stick steers the motion's own momentum toward the stick's way; a weak stick
// leaves it as it is.
TEST_F(FighterMotionWiringTest, ARunningJumpTakesOffByItsJumpWindowsPush) {
    struct Case {
        int32_t neutralMode;
        uint16_t heading;
        float x, y, z;
    };
    const Case cases[] = {
        {5, 0, 15.0f, 31.0f, 2.0f},       // 0.25 and 0.5 a frame for a second, over the momentum (0, 1, 2)
        {7, 0x8000, -7.5f, 16.0f, 2.0f},  // the other run's bytes, turned half a turn with the fighter
        {0, 0, 0.0f, 1.0f, 2.0f},         // a standing jump is not pushed
    };
    for (const Case& c : cases) {
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        fighter->SetAngle(c.heading);
        fighter->neutralMode = c.neutralMode;
        fighter->JumpEnter();
        fighter->PlayBodyMotion(3);  // the jump as the action set plays it
        fighter->ForwardMotionRequests();
        Motion::HumanMotion& m = *fighter->m_motion;
        m.pendingId = 0;
        m.current.id = 3;
        m.current.frame = 10.0f;
        m.windows.Update(&manager->GetPropertyFile()->GetEntry(3)->events, 10.0f, 9.0f);
        const float momentum[4] = {0.0f, 1.0f, 2.0f, 0.0f};
        m.SetMoveVector(momentum);
        fighter->ReadMotionBack();
        fighter->JumpUpdate();
        const float* v = m.GetMoveVector();
        EXPECT_NEAR(v[0], c.x, 1e-4f) << c.neutralMode;
        EXPECT_NEAR(v[1], c.y, 1e-4f) << c.neutralMode;
        EXPECT_NEAR(v[2], c.z, 1e-4f) << c.neutralMode;
    }
}

TEST_F(FighterMotionWiringTest, AJumpingProtagonistSteersItsMotionsMomentum) {
    struct Protagonist : hits_test::HitsFighter {
        using HitsFighter::HitsFighter;
        int32_t IsProtagonist() const override { return 1; }
    };
    struct Case {
        float stick;
        float x, z;
    };
    const Case cases[] = {
        {0.6f, 0.01f, 1.99f},  // toward +x, away from the facing +z, by 0.6 / 60
        {0.2f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        fighter = std::make_unique<Protagonist>(kRolePlayer);
        fighter->SetAngle(0);
        fighter->JumpEnter();
        const float momentum[4] = {0.0f, 1.0f, 2.0f, 0.0f};
        fighter->m_motion->SetMoveVector(momentum);
        fighter->feetHeight = 1.0f;
        fighter->inputRecord.stickMagnitude = c.stick;
        fighter->inputRecord.stickHeading = 0x4000;
        fighter->inputRecord.stickAngle = 0;
        fighter->JumpLateUpdate();
        const float* v = fighter->m_motion->GetMoveVector();
        EXPECT_NEAR(v[0], c.x, 1e-5f) << c.stick;
        EXPECT_NEAR(v[1], 1.0f, 1e-6f) << c.stick;
        EXPECT_NEAR(v[2], c.z, 1e-5f) << c.stick;
    }
}

TEST_F(FighterMotionWiringTest, SpeedsSetByTheStatesReachTheMotionAndTheMotionsSpeedComesBack) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    FighterMotion& m = *fighter->GetFighterMotion();
    // A speed the motion was given directly is read back and not overwritten by the view's old copy.
    m.SetSpeed(2.0f);
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->fightMotion.speed, 2.0f);
    EXPECT_FLOAT_EQ(fighter->aiMotion.speedFactor, 2.0f);
    fighter->ForwardMotionRequests();
    EXPECT_FLOAT_EQ(m.GetSpeed(), 2.0f);
    m.SetSpeed(1.5f);
    fighter->ForwardMotionRequests();
    EXPECT_FLOAT_EQ(m.GetSpeed(), 1.5f) << "an unchanged view does not write back";
    // A charge slows the view: the motion follows.
    fighter->ReadMotionBack();
    fighter->fightMotion.speed = 0.25f;
    fighter->ForwardMotionRequests();
    EXPECT_FLOAT_EQ(m.GetSpeed(), 0.25f);
    // The pace an enemy's think routine sets reaches the motion too, and stays once handed on.
    fighter->ReadMotionBack();
    fighter->aiMotion.speedFactor = 1.25f;
    fighter->ForwardMotionRequests();
    EXPECT_FLOAT_EQ(m.GetSpeed(), 1.25f);
    fighter->ForwardMotionRequests();
    EXPECT_FLOAT_EQ(m.GetSpeed(), 1.25f);
    // In one frame the states' speed wins over the AI's.
    fighter->ReadMotionBack();
    fighter->aiMotion.speedFactor = 2.0f;
    fighter->fightMotion.speed = 0.5f;
    fighter->ForwardMotionRequests();
    EXPECT_FLOAT_EQ(m.GetSpeed(), 0.5f);
}

TEST_F(FighterMotionWiringTest, CancelFramesComeFromTheFirstWindowThatEndsTheTurn) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    struct Case {
        int32_t motion;
        int32_t attackMode;
        float want;
    };
    const Case cases[] = {
        {7, 0, 12.0f},     // part 24 begins first in the list
        {8, 0, 11.0f},     // the attack window, one frame after its start
        {9, 0, 11.0f},     // the throw window counts only in attack mode 3
        {9, 3, 4.0f},
        {3, 0, 9999.9f},   // no window at all
        {900, 0, 9999.9f}, // no such motion
    };
    for (const Case& c : cases) {
        fighter->attackMode = c.attackMode;
        EXPECT_FLOAT_EQ(fighter->GetCancelFrame(c.motion), c.want) << c.motion << " mode " << c.attackMode;
    }
    EXPECT_FLOAT_EQ(fighter->ChargeTargetOf(7), 2.0f * 1000.0f / 120.0f);
    EXPECT_FLOAT_EQ(fighter->ChargeTargetOf(8), 1000.0f / 120.0f) << "a charge byte of 0 counts as 1.0";
}

TEST_F(FighterMotionWiringTest, MovesetCodesAreAnsweredByTheActionSetFile) {
    zelk_test::action_set_spec sets;
    sets.sets = {"empty", "brawler"};
    sets.keys.resize(Motion::kActionSetKeyCount);
    for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = "k" + std::to_string(k);
    sets.entries = {{"m4", 220}, {"m5", 115}};
    sets.ends = {0, 2};
    const std::string bytes = zelk_test::write_action_set(sets, true);
    ASSERT_TRUE(manager->GetActionSetFile()->Parse(bytes.data(), bytes.size()));
    EXPECT_EQ(CollectMovesetMotion(1, 220), 4);
    EXPECT_EQ(CollectMovesetMotion(1, 115), 5);
    EXPECT_EQ(CollectMovesetMotion(1, 116), 0);
    EXPECT_EQ(CollectMovesetMotion(0, 220), 0);
    EXPECT_EQ(CollectMovesetMotion(7, 220), 0) << "a set outside the file";
    // The enemy's entry lookup answers from the same file, 255 for a missing entry.
    ClearMotionSetEntries();
    EXPECT_EQ(LookupMotionSetEntry(1, 220), 4);
    EXPECT_EQ(LookupMotionSetEntry(1, 116), 255);
}

TEST_F(FighterMotionWiringTest, AttackEntriesReadTheirMotionsWindows) {
    struct Case {
        int32_t motion;
        bool limb;
    };
    const Case cases[] = {{10, true}, {11, true}, {12, false}, {7, false}, {3, false}, {0, false}};
    for (const Case& c : cases) EXPECT_EQ(Fighter::IsLimbAttackMotion(c.motion), c.limb) << c.motion;

    // A combo entry whose motion has a throw window switches the attack to the weapon mode.
    SetMovesetResolver([](int32_t, int32_t) { return 9; });
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    fighter->m_motion->requestFlags &= ~Motion::kRequestCut;  // the set-up's idle cut in already
    fighter->inputRecord = FighterInputRecord{};
    fighter->inputRecord.pressed = kCmdBitAttack;
    fighter->inputRecord.held = kCmdBitAttack;
    fighter_test::Frame(*fighter);
    SetMovesetResolver(nullptr);
    EXPECT_EQ(fighter->GetState(), kStateAttack);
    EXPECT_EQ(fighter->fightMotion.motionId, 9);
    EXPECT_EQ(fighter->m_motion->pendingId, 9);
    EXPECT_NE(fighter->m_motion->requestFlags & Motion::kRequestCut, 0u) << "the first swing cuts in at once";
    EXPECT_EQ(fighter->attackMode, 3);
    EXPECT_FLOAT_EQ(fighter->cancelFrame, 4.0f) << "in attack mode 3 the throw window ends the turning";
}

TEST_F(FighterMotionWiringTest, StanceAndGuardMovesStopTurningWhereTheirMotionSays) {
    // Every moveset code is motion 7, whose part-24 window starts at frame 12.
    SetMovesetResolver([](int32_t, int32_t) { return 7; });
    constexpr int32_t kStateGuard = 19;
    struct Case {
        int32_t state;
        uint8_t phase;
        int16_t stanceAngle;
        float cancelFrame;
        uint16_t cancelTurn;
        bool cut;
    };
    const Case cases[] = {
        {kStateStance, 3, 0, 5.0f, 0x0000, true},        // the turn toward a target ahead
        {kStateStance, 3, 0x4000, 5.0f, 0x4000, true},   // a quarter turn to one side
        {kStateStance, 3, -0x7000, 5.0f, 0x8000, true},  // behind
        {kStateStance, 3, -0x4000, 5.0f, 0xC000, true},
        {kStateStance, 4, 0x4000, 12.0f, 0x0000, false},  // the motion's own window
        // The guard attacks play their moveset motions, which stop turning at their own window too.
        {kStateGuard, 3, 0, 12.0f, 0x0000, false},
        {kStateGuard, 4, 0, 12.0f, 0x0000, false},
    };
    for (const Case& c : cases) {
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        fighter->m_motion->requestFlags &= ~Motion::kRequestCut;  // the set-up's idle cut in already
        fighter->inputRecord = FighterInputRecord{};
        fighter->cancelFrame = 0.0f;
        fighter->cancelTurn = 0x1234;
        if (c.state == kStateGuard) {
            fighter->inputRecord.held = 1u << 6;  // the guard button
            fighter->RequestGuard(c.phase, 0);
        } else {
            fighter->inputRecord.held = 1u << 4;  // the stance button
            fighter->phase = c.phase;
            fighter->stanceAngle = c.stanceAngle;
            fighter->RequestReenter();
            fighter->requestedState = kStateStance;
        }
        fighter_test::Frame(*fighter);
        EXPECT_EQ(fighter->GetState(), c.state) << int(c.phase);
        EXPECT_EQ(fighter->m_motion->pendingId, 7) << int(c.phase);
        EXPECT_FLOAT_EQ(fighter->cancelFrame, c.cancelFrame) << c.state << " " << int(c.phase) << " " << c.stanceAngle;
        if (c.state == kStateStance && c.phase == 3) {
            EXPECT_EQ(fighter->cancelTurn, c.cancelTurn) << c.stanceAngle;
        }
        EXPECT_EQ((fighter->m_motion->requestFlags & Motion::kRequestCut) != 0, c.cut) << c.state << " " << int(c.phase);
    }
    SetMovesetResolver(nullptr);
}

std::vector<uint32_t> g_cues;
int32_t RecordCue(uint32_t cue, int32_t, const float*) {
    g_cues.push_back(cue);
    return int32_t(g_cues.size());
}
void IgnoreStop(int32_t) {}

class ShakeCamera : public CCameraStatic {
public:
    void StartShake(int32_t intensity) override { shaken = intensity; }
    int32_t shaken = 0;
};

reactive_object* MakeProp(const uint8_t key[16], const EntityVec4& position, const float*, int32_t, int32_t, int32_t,
                          int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->params.throwSpeed = 648;  // 3 units a frame
    o->params.power = 2.0f;
    o->SetPosition(position);
    return o;
}

TEST_F(FighterMotionWiringTest, TheMotionsEventsPlaySoundsShakeTheCameraAndThrowProps) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new ShakeCamera();
    cameras->SwitchNow(int32_t(cameras->AddCamera(camera)), 0);
    g_ReactiveObjectFactory = &MakeProp;
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    g_cues.clear();
    SetFighterSoundSink(&RecordCue, &IgnoreStop);
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    fighter->voiceKind = 9;
    fighter->kind = 38;
    Motion::HumanMotion& m = *fighter->m_motion;
    const Motion::MotionRecord* r = manager->GetPropertyFile()->GetEntry(13);
    m.pendingId = 0;
    m.current.id = 13;
    std::vector<int32_t> propFrames;
    for (int32_t frame = 1; frame <= 32; ++frame) {
        m.current.frame = float(frame);
        m.windows.Update(&r->events, float(frame), float(frame - 1));
        const int32_t before = fighter->motionPropsSpawned;
        fighter->UpdateAfterMotion();
        if (fighter->motionPropsSpawned != before) propFrames.push_back(frame);
        if (frame == 7) {
            EXPECT_EQ(camera->shaken, 7);
        }
    }
    SetFighterSoundSink(nullptr);
    g_ReactiveObjectFactory = nullptr;
    // Only the hand sound is a cue of the fighter's own (voices go to the voice layer); the one that empty
    // hands keep quiet does not play.
    EXPECT_EQ(g_cues, (std::vector<uint32_t>{0x20007u}));
    EXPECT_EQ(propFrames, (std::vector<int32_t>{10, 19, 28}));
    ASSERT_GE(arms->GetObjectCount(), 1u);
    EXPECT_EQ(arms->GetObject(0)->HolderFighterSlot(), fighter->slot);
    uint8_t key[16];
    MakeUpperNameKey16("WEBIX0001", key);
    EXPECT_EQ(std::memcmp(arms->GetObject(0)->params.key, key, 16), 0) << "kind 38's prop";
    // Each prop flies off along the bone's forward axis at its throw speed with the fighter's power.
    float bone[4][4];
    fighter->GetBodyBoneMatrix(13, bone);
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        const reactive_object* prop = arms->GetObject(i);
        EXPECT_NE(prop->state & kObjFlying, 0u) << i;
        const float* v = prop->velocity;
        EXPECT_FLOAT_EQ(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 9.0f) << i;
        for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(prop->velocity[k], bone[2][k] * 3.0f) << i << " " << k;
        EXPECT_FLOAT_EQ(prop->thrownPower, fighter->GetAttackPower(2.0f)) << i;
    }
    EXPECT_EQ(fighter->propSpawnTimer, 0) << "the timer rests once the event is over";
}


// The sound core with sheet 9, the character voice set of voice kind 9, loaded from a folder of its own.
class VoiceKind9Sheet {
public:
    VoiceKind9Sheet() : access_(dir_.path()) {
        previous_ = vqd::file_access_set(&access_);
        plat::sound::control().reset();
        files_.m_loadingMode = 1;
        files_.m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = &files_;
        StartUpSoundCore();
        snd_cue::CreateVoicePools();
        snd_cue::Core().volumes.se = 1.0f;
        g_MasterVolumeFactor = 1.0f;
        dir_.write("data/snda2/voice9.acb", zelk_test::write_test_cue_sheet(zelk_test::numbered_cues(15, 0, 0)));
        const std::string bytes = zelk_test::write_sound_def({{9, "voice9"}});
        table_.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(table_.data(), bytes.data(), bytes.size());
        ready = snd_cue::InstallSheetTable(table_.data(), uint32_t(bytes.size())) == 1 &&
                snd_cue::LoadSheet(9, nullptr, 0, 0) == 1 && zelk_test::eventually([&] {
                    files_.Update();
                    snd_cue::Update();
                    return snd_cue::FindValidSlot(9) != nullptr;
                });
    }
    ~VoiceKind9Sheet() {
        snd_cue::StopEverything();
        ShutdownSoundMemory();
        snd_cue::ClearSheetTable();
        snd_cue::Core().volumes.se = 0.0f;
        snd_cue::Core().initialised = 0;
        plat::sound::control().reset();
        files_.CancelAll();
        files_.WaitAll();
        g_pFileManager = nullptr;
        vqd::file_access_set(previous_);
    }
    VoiceKind9Sheet(const VoiceKind9Sheet&) = delete;
    VoiceKind9Sheet& operator=(const VoiceKind9Sheet&) = delete;
    bool ready = false;

private:
    zelk_test::TempDir dir_;
    zelk_test::RootedAccess access_;
    vqd::isl_file_access* previous_ = nullptr;
    CFileManager files_{64};
    std::vector<uint32_t> table_;
};

TEST_F(FighterMotionWiringTest, AVoiceEventSpeaksTheSlotOfTheFightersVoiceSetAtItsRoot) {
    VoiceKind9Sheet sheet;
    ASSERT_TRUE(sheet.ready);
    SetFighterSoundSink(&RecordCue, &IgnoreStop);
    g_cues.clear();
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    fighter->voiceKind = 9;
    fighter->motionRoot[0] = 2.0f;
    fighter->motionRoot[2] = -3.0f;
    Motion::HumanMotion& m = *fighter->m_motion;
    const Motion::MotionRecord* r = manager->GetPropertyFile()->GetEntry(13);
    m.pendingId = 0;
    m.current.id = 13;
    for (int32_t frame = 1; frame <= 5; ++frame) {
        m.current.frame = float(frame);
        m.windows.Update(&r->events, float(frame), float(frame - 1));
        fighter->UpdateAfterMotion();
    }
    SetFighterSoundSink(nullptr);
    // Of the two voice events only kind 9's speaks: its slot 12 is cue 14 of sheet 9, heard at the root.
    ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 1);
    const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head;
    EXPECT_EQ(v->m_cueId, 9u << 16 | 14u);
    EXPECT_FLOAT_EQ(v->m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(v->m_position[2], -3.0f);
    EXPECT_TRUE(g_cues.empty()) << "a voice is not one of the fighter's own cues";
}

TEST_F(FighterMotionWiringTest, WhatTheHandsHoldDecidesTheirSounds) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    struct Case {
        const char* hand1;
        uint32_t hand1Flags;
        const char* hand0;
        uint32_t cue;
        int32_t motion;
        bool plays;
    };
    const Case cases[] = {
        {nullptr, 0, nullptr, 0x20007u, 1, true},
        {nullptr, 0, nullptr, 0x3C80004u, 1, false},         // empty hands keep this cue quiet
        {"WEQUV1601", 0, nullptr, 0x3550000u, 1, false},     // the held prop keeps its cue quiet
        {"WEQUV1601", 0, nullptr, 0x3C80004u, 1, true},      // and decides for every other cue
        {"WEBAT0001", 0, nullptr, 131111u, 1, false},        // a swing cue without the model flag...
        {"WEBAT0001", 0, nullptr, 131111u, 696, true},       // ...plays only in motions 696 and 697
        {"WEBAT0001", 0x10, nullptr, 131111u, 1, true},      // with the flag the hand passes
        {"WEQUV0504", 0, nullptr, 0x20007u, 697, true},
        {"WEQUV0504", 0, nullptr, 0x20007u, 1, false},
        {"WEBAT0001", 0x10, "WEQUV1601", 0x3550000u, 1, false},  // hand 0 decides after hand 1 passed
    };
    for (const Case& c : cases) {
        reactive_object objects[2];
        WeaponParamRecord params[2];
        const char* names[2] = {c.hand0, c.hand1};
        for (int32_t h = 0; h < 2; ++h) {
            if (names[h] == nullptr) continue;
            MakeUpperNameKey16(names[h], objects[h].params.key);
            objects[h].params.flags = h == 1 ? c.hand1Flags : 0;
            ASSERT_TRUE(fighter->m_arms.Take(&objects[h], &params[h], 100 + h, h, 0, 1));
        }
        EXPECT_EQ(fighter->HandsLetCuePlay(c.cue, c.motion), c.plays) << (c.hand1 ? c.hand1 : "-") << " " << c.cue;
        fighter->m_arms.Drop(4, 1);
    }
}

class FootstepFighter : public hits_test::HitsFighter {
public:
    int32_t protagonist = 0;
    int32_t IsProtagonist() const override { return protagonist; }
};

TEST_F(FighterMotionWiringTest, SoundsWaitForTheFadeAndOnlyTheProtagonistsStepsSoundWhileTheSoundSystemAllows) {
    g_cues.clear();
    SetFighterSoundSink(&RecordCue, &IgnoreStop);
    FootstepFighter f;
    EXPECT_GE(f.PlaySound(0x20009u), 0);
    ScreenFadeStart(30, 1.0f, kScreenFadeDefaultPriority);
    EXPECT_EQ(f.PlaySound(0x2000Au), -1) << "nothing plays during a screen fade";
    ScreenFadeReset();
    f.PlayFootstep(3u << 8);
    EXPECT_EQ(g_cues.size(), 1u) << "another fighter's step is its own human's";
    f.protagonist = 1;
    f.PlayFootstep(3u << 8);
    EXPECT_EQ(g_cues.size(), 1u) << "without the system sound manager no step sounds";
    auto* sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    sys->m_footstepEnable = 0;
    f.PlayFootstep(3u << 8);
    EXPECT_EQ(g_cues.size(), 1u) << "the switch holds the steps";
    sys->m_footstepEnable = 1;
    // The step takes its cue number from the surface and its sheet from the protagonist's body sheet; a
    // draw whose flag byte is clear hears the remapped surfaces (8 sounds as 32).
    const uint32_t body = GetProtagonistSeSheet(0, GetCurrentProtagonist());
    ASSERT_NE(body, 0u);
    struct Case {
        uint32_t surface;
        uint8_t drawFlag;
        uint32_t wantCue;
    };
    const Case cases[] = {{3, 1, 31}, {8, 1, 37}, {8, 0, 39}, {5, 0, 56}};
    for (const Case& c : cases) {
        f.GetDraw()->m_flagByte = c.drawFlag;
        f.PlayFootstep(c.surface << 8);
        ASSERT_FALSE(g_cues.empty());
        EXPECT_EQ(g_cues.back(), body << 16 | c.wantCue) << c.surface << " " << int(c.drawFlag);
    }
    EXPECT_EQ(g_cues.size(), 5u);
    f.GetDraw()->m_flagByte = 1;
    sys->DestroyNow();
    SetFighterSoundSink(nullptr);
}

// The player's after-motion pass hears each tracked foot as it meets the ground: one step with that
// ground's cue in the frame the foot lands, none while it stays planted.
TEST_F(FighterMotionWiringTest, APlayersFootMeetingTheGroundSoundsItsStepOnce) {
    g_cues.clear();
    SetFighterSoundSink(&RecordCue, &IgnoreStop);
    auto* sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    sys->m_footstepEnable = 1;
    Player player(hits_test::HitsRecord(kRolePlayer));
    player.OnSetup();
    ASSERT_NE(player.m_motion, nullptr);
    Motion::HumanMotion& m = *player.m_motion;
    if (m.footSolver == nullptr) m.footSolver = new Motion::IFootSolver;
    // Only foot 0 is tracked here; with the stand-by solver both feet share one record.
    const bool shared = &m.footSolver->GetFoot(0) == &m.footSolver->GetFoot(1);
    Motion::FootRecord& foot = m.footSolver->GetFoot(0);
    foot.active = 1;
    foot.bone = 0;
    foot.landed = 1;
    foot.surfaceAttribute = 3 << 8;
    player.PostUpdate();
    const uint32_t body = GetProtagonistSeSheet(0, GetCurrentProtagonist());
    const size_t one = shared ? 2u : 1u;
    ASSERT_EQ(g_cues.size(), one);
    EXPECT_EQ(g_cues[0], body << 16 | 31u);
    player.PostUpdate();  // a frame the foot solver did not run in: its landing is the one already heard
    EXPECT_EQ(g_cues.size(), one) << "one landing sounds once";
    foot.landed = 0;
    player.PostUpdate();
    EXPECT_EQ(g_cues.size(), one) << "a planted foot makes no further step";
    foot.landed = 1;
    player.PostUpdate();
    EXPECT_EQ(g_cues.size(), 2 * one) << "the next landing sounds again";
    foot.active = 0;
    sys->DestroyNow();
    SetFighterSoundSink(nullptr);
}

// A motion's vibration window shakes the player's pad with the pattern it names while the window is on.
TEST_F(FighterMotionWiringTest, AMotionsVibrationWindowShakesThePadWithItsPattern) {
    Brix::reset_pad_vibration();
    Player player(hits_test::HitsRecord(kRolePlayer));
    player.OnSetup();
    ASSERT_NE(player.m_motion, nullptr);
    ASSERT_EQ(player.GetInputMode(), 2);
    Motion::HumanMotion& m = *player.m_motion;
    auto playTo = [&](float frame) {
        m.pendingId = 0;
        m.current.id = 16;
        m.current.frame = frame;
        m.windows.Update(&manager->GetPropertyFile()->GetEntry(16)->events, frame, frame - 1.0f);
        player.ReadMotionBack();
        player.UpdatePadFeedback();
    };
    playTo(3.0f);  // before the window
    EXPECT_EQ(Brix::vibration_state.slots[0].state, Brix::kVibrationIdle);
    playTo(10.0f);
    EXPECT_EQ(player.motionVibrationPattern, 9);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 9);
    Brix::reset_pad_vibration();
}

TEST_F(FighterMotionWiringTest, ThePlayersMotionTakesItsMovesetAsTheActionSet) {
    Player player(hits_test::HitsRecord(kRolePlayer));
    player.OnSetup();
    ASSERT_NE(player.m_motion, nullptr);
    EXPECT_EQ(player.m_motion->actionSet, player.moveset);
}

// The battle state refresh re-chooses a field player's moveset and hands it to the motion as its action set.
TEST_F(FighterMotionWiringTest, ABattleTakingOverHandsTheFistsMovesetToThePlayersMotion) {
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;
    Player player(hits_test::HitsRecord(kRolePlayer));
    player.OnSetup();
    ASSERT_NE(player.m_motion, nullptr);
    ASSERT_EQ(player.m_motion->actionSet, 235) << "the field's moveset";
    MissionAttributeStandIn = 1u << 30;
    player.RefreshBattleState();
    EXPECT_EQ(player.moveset, 233);
    EXPECT_EQ(player.m_motion->actionSet, 233);
    MissionAttributeStandIn = savedAttributes;
}

class OffHandFighter : public hits_test::HitsFighter {
public:
    int32_t offHand = 0;
    int32_t IsOffHandReady() const override { return offHand; }
};

TEST_F(FighterMotionWiringTest, ARunAttackWaitsOnlyWhenItShootsWhileTheOffHandIsReady) {
    OffHandFighter f;
    struct Case {
        int32_t motion;
        int32_t offHand;
        bool allowed;
    };
    const Case cases[] = {
        {3, 0, true}, {3, 1, true},  // no shot window: the off hand does not matter
        {7, 0, true}, {7, 1, false}, // a shot window with the off hand ready
        {0, 0, false},               // no run attack in the moveset
    };
    for (const Case& c : cases) {
        f.offHand = c.offHand;
        EXPECT_EQ(f.IsRunAttackAllowed(c.motion), c.allowed) << c.motion << " " << c.offHand;
    }
}

TEST_F(FighterMotionWiringTest, EachFrameTheMotionPlaysAtTheTimeScaleOfTheFightersGroup) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    FighterMotion& m = *fighter->GetFighterMotion();
    actions->m_groupScale[2] = 0.5f;
    actions->m_groupScale[1] = 0.25f;
    fighter->BeginFrame();
    EXPECT_FLOAT_EQ(m.GetSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(fighter->fightMotion.speed, 0.5f);
    // A speed given to the motion later in the frame stays.
    m.SetSpeed(2.0f);
    fighter->ForwardMotionRequests();
    EXPECT_FLOAT_EQ(m.GetSpeed(), 2.0f);
    // An enemy's pace is a factor of the normal speed: the time scale scales it, and a pace of 1.0 leaves
    // the scaled speed.
    for (const float pace : {1.25f, 1.0f}) {
        fighter->BeginFrame();
        fighter->aiMotion.speedFactor = pace;
        fighter->ForwardMotionRequests();
        EXPECT_FLOAT_EQ(m.GetSpeed(), pace * 0.5f) << pace;
    }
    // The player's motion follows the player's group.
    Player player(hits_test::HitsRecord(kRolePlayer));
    EXPECT_FLOAT_EQ(player.GetTimeScale(), 0.25f);
    actions->m_groupScale[1] = actions->m_groupScale[2] = 1.0f;
}

// A hurt enemy's motion carries the strain of the health it has lost in its exhaustion overlay; a state
// from 2 on (here the scripted state), or any fighter but a plain enemy, keeps it at rest.
TEST_F(FighterMotionWiringTest, AHurtEnemysMotionShowsTheHealthItHasLost) {
    struct Case {
        uint8_t role;
        uint16_t hp;
        bool scripted;
        float strain;
    };
    const Case cases[] = {
        {kRoleEnemy, 1000, false, 0.0f},
        {kRoleEnemy, 950, false, 0.0f},  // a tenth lost shows nothing yet
        {kRoleEnemy, 500, false, 0.4f / 0.9f},
        {kRoleEnemy, 100, false, 0.5f},  // at most half
        {kRoleEnemy, 500, true, 0.0f},
        {kRoleNamedEnemy, 100, false, 0.0f},
    };
    for (const Case& c : cases) {
        fighter = std::make_unique<hits_test::HitsFighter>(c.role);
        fighter->status->hp = c.hp;
        if (c.scripted) fighter->state = fighter->requestedState = kStateScripted;
        fighter->UpdateStateChange();
        ASSERT_EQ(fighter->GetState() == kStateScripted, c.scripted);
        EXPECT_NEAR(fighter->GetFighterMotion()->overlay.target, c.strain, 1e-5f) << int(c.role) << " " << c.hp;
    }
}

// An enemy the manager creates with the collision-off flag stands where it is put: its motion collision is
// off and it does not fall; without the flag it collides as any fighter.
TEST_F(FighterMotionWiringTest, AnEnemyCreatedWithCollisionOffNeitherCollidesNorFalls) {
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;  // the manager under test stays out of the action tree
    auto fighters = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
    g_pActionManager = saved;
    StageLoadedStandIn = true;
    struct Case {
        uint8_t role;
        uint32_t flags;
        bool collides;
    };
    const Case cases[] = {
        {kRoleEnemy, kSpawnCollisionOff, false},
        {kRoleNamedEnemy, kSpawnCollisionOff, false},
        {kRoleEnemy, 0, true},
    };
    for (const Case& c : cases) {
        FighterSpawnRecord r = fighter_test::Record(c.role, 100);
        r.flags = c.flags;
        const int32_t slot = fighters->RequestFighter(r);
        ASSERT_GE(slot, 0);
        fighters->Update();
        Fighter* f = fighters->GetFighter(slot);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->m_motion, nullptr);
        EXPECT_EQ(f->m_motion->collision.IsEnabled(), c.collides) << int(c.role) << " " << c.flags;
        EXPECT_EQ(f->m_motion->collision.HasNoGravity(), !c.collides) << int(c.role) << " " << c.flags;
    }
}


// Coming back to life, letting go of a grab and being knocked out at 0 HP all let go of a partner the
// motion was linked to.
TEST_F(FighterMotionWiringTest, AReviveAReleaseAndAKnockOutLetGoOfTheMotionLink) {
    const char* const ways[] = {"revive", "release", "knock-out"};
    for (const char* way : ways) {
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        hits_test::HitsFighter holder(kRoleEnemy);
        fighter->m_motion->SetLeader(holder.m_motion);
        ASSERT_EQ(holder.m_motion->follower, fighter->m_motion);
        if (way == ways[0]) {
            fighter->Kill();
            fighter->Revive();
        } else if (way == ways[1]) {
            fighter->ReleaseGrab(0);
        } else {
            fighter->status->hp = 0;
            fighter->stateFlags |= kStateFlagKnockOutAtZero;
            fighter->UpdateState();
            ASSERT_TRUE(fighter->IsDead());
        }
        EXPECT_EQ(fighter->m_motion->leader, nullptr) << way;
        EXPECT_EQ(holder.m_motion->follower, nullptr) << way;
        fighter.reset();
    }
}

// A ball reaching the protagonist before the swing of his attack (its first phase) does a tenth of its damage,
// truncated; another fighter takes it whole.
TEST_F(FighterMotionWiringTest, ABallBeforeTheProtagonistsSwingDoesATenthOfItsDamage) {
    struct Runner : hits_test::HitsFighter {
        explicit Runner(bool protagonist) : hits_test::HitsFighter(kRolePlayer), protagonist(protagonist) {}
        bool protagonist;
        int32_t IsProtagonist() const override { return protagonist ? 1 : 0; }
    };
    for (const bool protagonist : {true, false}) {
        hits_test::HitsObjectTable table;
        HitObjectView ball;
        ball.kind = 10;
        ball.damage = 59;
        hits_test::HitsObjectTable::Objects()[5] = ball;
        fighter = std::make_unique<Runner>(protagonist);
        PlayTo(7, 4.0f, 5.0f);
        ASSERT_EQ(fighter->GetAttackPhase(), 1);
        fighter->frameReaction = 0x0014;
        fighter->RegisterHit(nullptr, 0, 17, nullptr, nullptr, 5);
        fighter->ResolveHits();
        EXPECT_EQ(fighter->pendingDamage, protagonist ? 5 : 59) << protagonist;
        fighter.reset();
    }
}

// Combo condition 14 (a counter) holds only from 5 frames before the target's attack window opens.
TEST_F(FighterMotionWiringTest, ACounterWaitsUntilTheTargetsSwingIsFiveFramesFromItsWindow) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRolePlayer);
    hits_test::HitsFighter foe(kRoleEnemy);
    zelk_test::TestFighterSlots slots;
    slots.Place(0, fighter.get(), kRolePlayer);
    slots.Place(1, &foe, kRoleEnemy);
    foe.SetPosition(EntityVec4{0.0f, 0.0f, 1.0f, 0.0f});
    fighter->lockOnSlot = 1;
    struct Case {
        float frame;
        int32_t holds;
    };
    // Motion 8's attack window opens at frame 10.
    const Case cases[] = {{3.0f, 0}, {4.0f, 0}, {5.0f, 1}, {8.0f, 1}};
    for (const Case& c : cases) {
        foe.fightMotion.Play(8);
        foe.ForwardMotionRequests();
        Motion::HumanMotion& m = *foe.m_motion;
        m.pendingId = 0;
        m.current.id = 8;
        m.current.frame = c.frame;
        m.windows.Update(&manager->GetPropertyFile()->GetEntry(8)->events, c.frame, c.frame - 1.0f);
        foe.ReadMotionBack();
        ASSERT_EQ(foe.GetAttackPhase(), 1) << c.frame;
        EXPECT_EQ(fighter->TestComboCondition(14, 0), c.holds) << c.frame;
    }
    slots.Reset();
}

// Combo condition 29 holds inside a follow-up and combo window once the motion has reached its second combo
// window; a motion with a single combo window never meets it.
TEST_F(FighterMotionWiringTest, AFollowUpWaitsForTheMotionsSecondComboWindow) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRolePlayer);
    struct Case {
        int32_t motion;
        float frame;
        int32_t holds;
    };
    const Case cases[] = {{14, 10.0f, 0}, {14, 19.0f, 0}, {14, 20.0f, 1}, {14, 28.0f, 1}, {15, 10.0f, 0}, {15, 28.0f, 0}};
    for (const Case& c : cases) {
        fighter->fightMotion.Play(c.motion);
        fighter->ForwardMotionRequests();
        Motion::HumanMotion& m = *fighter->m_motion;
        m.pendingId = 0;
        m.current.id = c.motion;
        m.current.frame = c.frame;
        m.windows.Update(&manager->GetPropertyFile()->GetEntry(c.motion)->events, c.frame, c.frame - 1.0f);
        fighter->ReadMotionBack();
        ASSERT_TRUE(fighter->fightMotion.HasProperty(3)) << c.motion << "@" << c.frame;
        EXPECT_EQ(fighter->TestComboCondition(29, 0), c.holds) << c.motion << "@" << c.frame;
    }
}

// The state step starts from where the motion pass left the fighter: leaving the district's rooftop
// quarter there drops the high-ground flag in the same step.
TEST_F(FighterMotionWiringTest, TheStateStepReadsThePositionTheMotionLeft) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    fighter->SetPosition(EntityVec4{0.0f, 0.0f, -80.0f, 0.0f});
    fighter->UpdateState();
    fighter->attributeFlags |= 1u << 13;
    const float moved[4] = {0.0f, 0.0f, -60.0f, 1.0f};
    fighter->m_motion->SetPosition(moved);  // the motion pass moves it
    fighter->UpdateState();
    EXPECT_FLOAT_EQ(fighter->m_position.z, -60.0f);
    EXPECT_EQ(fighter->attributeFlags & (1u << 13), 0u);
}

}  // namespace

// A heavy press while running lays the run attack (moveset code 334) over the whole body, unless the motion
// the run plays takes no layer: then it plays alone and any layer it had is cleared.
TEST_F(FighterMotionWiringTest, TheRunAttackLaysItsMotionOverTheWholeBodyUnlessTheRunTakesNoLayer) {
    struct Case {
        int32_t playing;
        int32_t layer;
        uint8_t full;
    };
    const Case cases[] = {{5, 9, 1}, {6, 0, 0}};
    SetMovesetResolver([](int32_t, int32_t code) { return code == 334 ? 9 : 0; });
    for (const Case& c : cases) {
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        PlayTo(c.playing, 0.0f, 1.0f);
        fighter->fightMotion.layerMotion = 777;
        fighter->attackFlags &= ~(1u << 27);
        fighter->inputRecord = FighterInputRecord{};
        fighter->inputRecord.pressed = kCmdBitHeavy;
        fighter->inputRecord.held = kCmdBitRun | kCmdBitHeavy;
        fighter->RunUpdate();
        EXPECT_EQ(fighter->fightMotion.layerMotion, c.layer) << c.playing;
        EXPECT_EQ(fighter->layerMotionFull, c.full) << c.playing;
    }
    SetMovesetResolver(nullptr);
}

// The layered motion the states pick reaches the body's motion with the frame's requests, and so does its
// clearing.
TEST_F(FighterMotionWiringTest, TheLayerTheStatesPickReachesTheMotion) {
    SetMovesetResolver([](int32_t, int32_t code) { return code == 334 ? 9 : code == 335 ? 12 : 0; });
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    struct Case {
        int32_t type;
        int32_t layer;
    } const cases[] = {{6, 9}, {0, 12}, {2, 0}};
    for (const Case& c : cases) {
        fighter->SetLayerMotion(c.type);
        fighter->ForwardMotionRequests();
        EXPECT_EQ(fighter->m_motion->layerMotion, c.layer) << c.type;
    }
    SetMovesetResolver(nullptr);
}
