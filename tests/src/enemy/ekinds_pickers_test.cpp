// The direction pickers and rolls these routines share: all-blocked answers, the side a sway takes by the
// facing direction, Lerp100's clamp and the periodic chance with a divisor of 0.
#include <gtest/gtest.h>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

uint32_t g_pickerFree = 0xF;  // bit n: side n of the side probe is free
bool PickerProbe(const Fighter& /*f*/, int32_t side) { return (g_pickerFree >> side) & 1u; }

struct PickerProbeScope {
    explicit PickerProbeScope(uint32_t free) {
        g_pickerFree = free;
        SetEnemySideProbe(&PickerProbe);
    }
    ~PickerProbeScope() { SetEnemySideProbe(nullptr); }
};

}  // namespace

TEST(EkindsPickers, AllBlockedGivesNoSidestepAndTheBackWalk) {
    PickerProbeScope probe(0);
    KindBench b(14);
    b.C().behaviourFlags &= ~(0x800000u | 0x1000000u | 0x2000000u);
    EXPECT_EQ(ekinds::PickSidestep(b.C()), 244u);
    EXPECT_EQ(ekinds::PickGuardWalk(b.C()), 138u);
    b.C().behaviourFlags |= 0x800000u;
    EXPECT_EQ(ekinds::PickGuardWalk(b.C()), 132u);
    b.C().behaviourFlags |= 0x1000000u;
    EXPECT_EQ(ekinds::PickGuardWalk(b.C()), 244u);  // flag 0x1000000: the sidestep pick unchanged
}

TEST(EkindsPickers, SwayAwayTakesTheSideAwayFromTheTargetsFacing) {
    struct Case {
        uint32_t free;     // side-probe bits (0 front, 1 left, 2 right, 3 back)
        int32_t facing;    // the facing direction (target to enemy minus the target's facing)
        uint32_t want;
    } const cases[] = {
        {0xF, -0x1000, 155},  // left of the target's facing: direction 1 free
        {0xF, 0x1000, 154},   // right: direction 3 free
        {0x9, 0x1000, 156},   // direction 3 (side 2) blocked: only the back is left
        {0x1, 0x1000, 244},   // nothing free
        {0xF, 0x5000, 244},   // behind the target's shoulder line: no sway
    };
    for (const Case& c : cases) {
        PickerProbeScope probe(c.free);
        KindBench b(14);
        b.s.selfBearing = c.facing;
        EXPECT_EQ(ekinds::PickSwayAway(b.C(), b.s, 1), c.want) << c.free << " " << c.facing;
    }
    // Behaviour flag 0x1 turns the sways into the double sways.
    PickerProbeScope probe(0xF);
    KindBench d(14);
    d.C().behaviourFlags |= 0x1;
    d.s.selfBearing = 0x1000;
    EXPECT_EQ(ekinds::PickSwayAway(d.C(), d.s, 1), 160u);
}

TEST(EkindsPickers, Lerp100ClampsItsChanceAndPeriodicChanceNeverDividesByZero) {
    struct Case {
        int32_t chance, low, high, want;
    } const cases[] = {{100, 1, 100, 1}, {0, 1, 100, 100}, {50, 1, 12, 6}, {150, 1, 100, 1}, {-20, 1, 12, 12}};
    for (const Case& c : cases) EXPECT_EQ(ekinds::Lerp100(c.chance, c.low, c.high), c.want) << c.chance;
    KindBench b(14);
    // A delay of 1 is quiet for one call; with a divisor of 0 (taken as 1) the chance is 1 in 2, then certain.
    int32_t fired = -1;
    for (int32_t call = 0; call < 5 && fired < 0; ++call)
        if (ekinds::PeriodicChance(b.C(), 1, 0, 0)) fired = call;
    EXPECT_GE(fired, 1);
    EXPECT_LE(fired, 2);
    EXPECT_TRUE(ekinds::PeriodicChance(b.C(), 1, 0, 0));  // fires until the slot is cleared
    ekinds::ClearChanceSlot(b.C(), 0);
    EXPECT_FALSE(ekinds::PeriodicChance(b.C(), 1, 0, 0));
    EXPECT_FALSE(ekinds::RollMod(b.C(), 0, 100));
}

TEST(EkindsPickers, ADodgeTowardsTheSwingsSideBecomesTheStanceStep) {
    // Kind 10 dodges away from the target's side: a 154 step meets a swing tagged 2 and a 155 step one tagged
    // 1, and those become the stance step 87; a swing from the other side keeps the step.
    struct Case {
        uint32_t freeSide;  // side probe bit: 0x2 the 0x4000 side (154), 0x4 the 0xC000 side (155)
        uint8_t tag;
        uint32_t pushed;
    } const cases[] = {{0x2, 2, 87}, {0x2, 1, 154}, {0x4, 1, 87}, {0x4, 2, 155}};
    for (const Case& k : cases) {
        PickerProbeScope probe(k.freeSide);
        KindBench b(10);
        b.Chances(100);
        b.At(2.0f);
        b.s.targetBearing = 0;
        b.s.targetMotionClass = k.tag;
        EXPECT_EQ(b.Think(), 2) << k.freeSide << " " << int(k.tag);
        EXPECT_EQ(b.Last(), k.pushed) << k.freeSide << " " << int(k.tag);
    }
}

TEST(EkindsPickers, EveryFighterKeepsItsOwnExtras) {
    ekinds::ResetKindFighterExtras();
    Fighter first{kinds_test::KindRecord(50)};
    Fighter second{kinds_test::KindRecord(50)};
    ekinds::Extras(first).tuningA = 5;
    ekinds::Extras(second).tuningA = 7;
    EXPECT_EQ(ekinds::Extras(first).tuningA, 5);
    EXPECT_EQ(ekinds::Extras(second).tuningA, 7);
    ekinds::ResetKindFighterExtras();
}
