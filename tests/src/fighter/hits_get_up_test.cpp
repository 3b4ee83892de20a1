// Getting up toward the target: the ready turn, the side roll's spread turn and the get-up attack's facing.
#include <gtest/gtest.h>

#include "src/fighter/fighter_input.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {
namespace hits_get_up_test {

using hits_test::HitsFighter;

void GetUpFrame(Fighter& f, uint16_t pressed = 0) {
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.pressed = pressed;
    f.inputRecord.held = pressed;
    fighter_test::Frame(f);
}

int32_t Heading(Fighter& f) { return int16_t(uint16_t(f.GetAngle())); }

struct GetUpScene {
    zelk_test::TestFighterSlots slots;
    HitsFighter riser{kRolePlayer};
    HitsFighter target{kRoleEnemy};
    GetUpScene() {
        slots.Place(0, &riser, kRolePlayer);
        slots.Place(1, &target, kRoleEnemy);
        target.m_position.x = 3.0f;  // ahead and to the right: an eighth of a turn
        target.m_position.z = 3.0f;
        riser.manager = slots.Manager();  // the lock-on is kept only while the manager knows the target
        riser.m_angle = 0;
        riser.lockOnSlot = 1;
    }
};

TEST(HitsGetUp, RisingTurnsTowardTheTargetAtMost2048AFrame) {
    GetUpScene s;
    s.riser.RequestGetUp(1, 0);  // the quick rise: phase 1 from the start
    GetUpFrame(s.riser);
    ASSERT_EQ(s.riser.GetState(), kStateGetUp);
    const int32_t first = Heading(s.riser);
    GetUpFrame(s.riser);
    EXPECT_EQ(Heading(s.riser) - first, 2048);
    for (int i = 0; i < 6; ++i) GetUpFrame(s.riser);
    EXPECT_EQ(Heading(s.riser), 8192) << "stops once it faces the target";
}

TEST(HitsGetUp, TheSideRollSpreadsItsTurnAndTheGetUpAttackFacesTheTargetUntilItsPart14) {
    struct Case { int32_t skill; uint16_t press; int32_t afterOne; };
    const Case cases[] = {
        {25, kCmdBitGuard, 8192 / 10},  // the side roll: a tenth of the turn on its first frame
        {7, kCmdBitAttack, 8192},       // the get-up attack: at once
    };
    for (const Case& c : cases) {
        SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
        GetUpScene s;
        s.riser.skills[0] = c.skill;
        s.riser.RequestGetUp(0, 0);
        GetUpFrame(s.riser, c.press);
        ASSERT_EQ(s.riser.GetState(), kStateGetUp) << c.skill;
        ASSERT_EQ(s.riser.phase, 2) << c.skill;
        int32_t frames = 0;
        while (Heading(s.riser) == 0 && frames < 3) {
            GetUpFrame(s.riser);
            ++frames;
        }
        EXPECT_EQ(Heading(s.riser), c.afterOne) << c.skill;
        for (int i = 0; i < 10; ++i) GetUpFrame(s.riser);
        EXPECT_EQ(Heading(s.riser), 8192) << c.skill;
        // The target moves; once the motion's part 14 is on the fighter stops following it.
        s.target.m_position.x = -3.0f;
        s.riser.fightMotion.parts |= uint64_t(1) << 14;
        GetUpFrame(s.riser);
        EXPECT_EQ(s.riser.phase, 255) << c.skill;
        GetUpFrame(s.riser);
        EXPECT_EQ(Heading(s.riser), 8192) << c.skill;
        SetMovesetResolver(nullptr);
    }
}

}  // namespace hits_get_up_test
}  // namespace
