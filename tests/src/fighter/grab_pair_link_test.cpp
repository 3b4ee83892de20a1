// The two halves of a grab on the motion system: the held one plays on the holder's motion, the holder leads,
// a release lets the held one play on its own again; the hold walk moves by its walk's own speed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/motion/fighter_motion.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_motion_system_fixture.h"

namespace {
namespace grab_pair_link_test {

// Stands in for both halves of the grab: IsEnemy answers from the spawn record's role, so one
// class serves as the player who holds and the enemy who is held.
class PairFighter : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsEnemy() const override { return role == kRoleEnemy ? 1 : 0; }
    Motion::HumanMotion* Motion() const { return m_motion; }
};

class GrabPairLink : public fighter_motion_system::MotionSystemTest {
protected:
    static constexpr int32_t kWalk = 477;
    // Builds 500 entries, m0 to m499, so that code 477 exists and a motion's code is its place in
    // the list. Speeds are in hundred-thousandths a frame: 3000 / 100000 = 0.03.
    void DescribeMotions(zelk_test::motion_property_spec& properties) override {
        for (int i = 0; i < 500; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        properties.motions[kWalk].speed = 3000;  // 0.03 a frame
    }
    void SetUp() override {
        MotionSystemTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked about here before fighters are built on top of it.
        if (HasFatalFailure()) return;
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        holder = Make(0, kRolePlayer, 0.0f, 0);
        // 0x4000 is a quarter turn, so 0x8000 turns the held fighter half round: it stands one
        // unit ahead of the holder and faces back at it.
        held = Make(1, kRoleEnemy, 1.0f, 0x8000);
        ASSERT_NE(holder->Motion(), nullptr);
        ASSERT_NE(held->Motion(), nullptr);
    }
    // The fighters go before the base tears down what they were built on. After an early return
    // from SetUp both pointers are still null, and deleting null does nothing.
    void TearDown() override {
        delete held;
        delete holder;
        MotionSystemTest::TearDown();
    }
    PairFighter* Make(int32_t slot, uint8_t role, float z, int32_t heading) {
        FighterSpawnRecord r = fighter_test::Record(role);
        r.slot = uint8_t(slot);
        auto* f = new PairFighter(r, fighters);
        f->OnSetup();
        f->SetPosition(EntityVec4{0, 0, z, 0});
        f->SetAngle(uint16_t(heading));
        // Enters the fighter in the manager's masks and role table by hand, since constructing it
        // with a slot number does not do so in this fixture. The pair actions name the partner by
        // slot.
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = role;
        if (role == kRolePlayer) fighters->playerSlot = int8_t(slot);
        return f;
    }
    // Each half is given the other's slot, 1 for the holder and 0 for the held one; the last
    // argument is 1 on the holder's side and 0 on the held side. Both start before either enter
    // step runs.
    void Start(int32_t kind, int32_t phase) {
        holder->StartPairAction(1, kind, phase, 1);
        held->StartPairAction(0, kind, phase, 0);
    }
    CActionFighterManager* fighters = nullptr;
    PairFighter* holder = nullptr;
    PairFighter* held = nullptr;
};

TEST_F(GrabPairLink, TheHeldHalfPlaysOnTheHoldersMotionUntilTheHolderLetsGo) {
    struct Case {
        const char* what;
        int32_t phase;
        void (*enterHolder)(Fighter&);
        void (*enterHeld)(Fighter&);
    } const cases[] = {
        {"grab", 1, [](Fighter& f) { f.HoldEnter(); }, [](Fighter& f) { f.HeldEnter(); }},
        {"throw", 8, [](Fighter& f) { f.ThrowEnter(); }, [](Fighter& f) { f.ThrownEnter(); }},
        {"struggle", 3, [](Fighter& f) { f.GrabHoldPostEnter(); }, [](Fighter& f) { f.GrabHeldPostEnter(); }},
    };
    for (const Case& c : cases) {
        Start(1, c.phase);
        c.enterHolder(*holder);
        c.enterHeld(*held);
        EXPECT_EQ(held->Motion()->leader, holder->Motion()) << c.what;
        EXPECT_EQ(holder->Motion()->follower, held->Motion()) << c.what;
        EXPECT_TRUE(holder->Motion()->linkSettingUp) << c.what;  // the holder's side of the link starts too
        EXPECT_EQ(holder->Motion()->leader, nullptr) << c.what;
        // Only the holder lets go, yet both ends of the link must be cleared. This also leaves the
        // pair unlinked for the next case.
        holder->ReleaseGrab(0);
        EXPECT_EQ(held->Motion()->leader, nullptr) << c.what;
        EXPECT_EQ(holder->Motion()->follower, nullptr) << c.what;
    }
}

TEST_F(GrabPairLink, AHolderThatFollowedAnotherMotionLeadsItsOwnGrab) {
    struct Case {
        int32_t phase;
        void (*enter)(Fighter&);
    } const cases[] = {
        {2, [](Fighter& f) { f.HoldEnter(); }},
        {9, [](Fighter& f) { f.ThrowEnter(); }},
        {12, [](Fighter& f) { f.GrabHoldPostEnter(); }},
    };
    for (const Case& c : cases) {
        // Links the pair the wrong way round, holder following held, and does so again for each
        // case because the one before cleared it. The held half's enter step is not run, so it
        // cannot be what undoes the link.
        holder->Motion()->LinkTo(held->Motion());  // a link left from before
        Start(1, c.phase);
        c.enter(*holder);
        EXPECT_EQ(holder->Motion()->leader, nullptr) << c.phase;
    }
}

TEST_F(GrabPairLink, TheHoldWalkMovesByHalfTheWalksSpeedTowardTheStick) {
    Start(1, 5);
    holder->inputRecord.stickMagnitude = 1.0f;
    holder->inputRecord.stickAngle = 0;  // straight ahead
    std::memset(holder->Motion()->localDisplacement, 0, sizeof holder->Motion()->localDisplacement);
    holder->HoldUpdate();
    // The expected distance below comes from this motion's speed, so another motion playing would
    // make it meaningless. At a time scale of 1 it is 0.03 * 0.5 = 0.015.
    ASSERT_EQ(holder->bodyMotion.code, kWalk);
    // Points into the motion's own array, so the last check reads what the second update left
    // there. The array is zeroed in between, or the first step's distance could remain and pass
    // for movement.
    const float* d = holder->Motion()->localDisplacement;
    EXPECT_NEAR(d[2], 0.03f * holder->GetTimeScale() * 0.5f, 1e-6f);
    EXPECT_NEAR(d[0], 0.0f, 1e-6f);
    // The stick released: no walk, no move.
    std::memset(holder->Motion()->localDisplacement, 0, sizeof holder->Motion()->localDisplacement);
    holder->inputRecord.stickMagnitude = 0.0f;
    holder->HoldUpdate();
    EXPECT_EQ(d[2], 0.0f);
}

}  // namespace grab_pair_link_test
}  // namespace
