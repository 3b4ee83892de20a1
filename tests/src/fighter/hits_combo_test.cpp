// The attack state: entry tables, the combo walk, bans, kind lists, charge buttons and aborts.
#include <gtest/gtest.h>

#include <vector>

#include "src/action/action_manager.h"
#include "src/fighter/fighter_combo.h"
#include "src/fighter/fighter_input.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {

using hits_test::HitsFighter;

// Every moveset code resolves to 1000 + code.
struct HitsComboMoveset {
    HitsComboMoveset() { SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; }); }
    ~HitsComboMoveset() { SetMovesetResolver(nullptr); }
};

void HitsComboFrame(Fighter& f, uint16_t pressed, uint16_t held = 0) {
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.pressed = pressed;
    f.inputRecord.held = uint16_t(held | pressed);
    fighter_test::Frame(f);
}

// Requests an attack mode before the frame of a press, so the attack state sees the press first.
void HitsComboStart(Fighter& f, int32_t mode, uint16_t pressed, uint16_t held = 0) {
    f.RequestAttack(mode);
    HitsComboFrame(f, pressed, held);
}

TEST(HitsComboData, BareHandedTreeIsClosedAndBounded) {
    const ComboEntry* entry = GetComboTableData(180);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry[0].input, 26u);
    EXPECT_EQ(entry[0].action, kComboMoveset | 113u);
    EXPECT_EQ(entry[0].next, 186u);
    EXPECT_EQ(entry[0].conditions, 0x80000000u >> 8);
    int32_t tables = 0, entries = 0;
    for (int32_t t = 180; t <= 222; ++t) {
        const ComboEntry* e = GetComboTableData(t);
        ASSERT_NE(e, nullptr) << t;
        int32_t n = 0;
        for (; e[n].input != kFighterCommandEnd; ++n) {
            ASSERT_LT(n, 24) << t;
            if (e[n].next != 0) {
                EXPECT_TRUE(e[n].next >= 180 && e[n].next <= 224) << t;
            }
        }
        ++tables;
        entries += n;
    }
    EXPECT_EQ(tables, 43);
    EXPECT_EQ(entries, 86);
    EXPECT_EQ(GetComboTableData(223)[0].action, kComboMoveset | 89u);
    EXPECT_EQ(GetComboTableData(0), nullptr);
    EXPECT_EQ(GetComboTableData(230), nullptr);
    EXPECT_EQ(GetComboTableData(-3), nullptr);
}

TEST(HitsComboData, KindListsAndChargeButtons) {
    struct KindCase { int32_t list, kind, held, phase; };
    const KindCase kinds[] = {{6, 107, 0, 48}, {7, 151, 0, 49}, {0, 69, 0, 32}, {2, 142, 21, 28},
                              {2, 142, 0, 0}, {4, 41, 0, 66}, {4, 5, 0, 0}, {8, 107, 0, 0}, {-1, 107, 0, 0}};
    for (const KindCase& c : kinds) EXPECT_EQ(FindKindListPhase(c.list, c.kind, c.held), c.phase) << c.list << " " << c.kind;
    struct ButtonCase { int32_t command, bit; };
    const ButtonCase buttons[] = {{1, 0}, {29, 0}, {10, 1}, {35, 1}, {19, 2}, {21, 2}, {22, 3}, {25, 6}, {37, 6},
                                  {0, -1}, {2, -1}, {20, -1}, {38, -1}, {47, -1}, {99, -1}};
    for (const ButtonCase& c : buttons) EXPECT_EQ(GetChargeButtonBit(c.command), c.bit) << c.command;
}

TEST(HitsComboWalk, EntryTableByModeAndHeldKind) {
    HitsFighter f;
    EXPECT_EQ(f.GetEntryComboTable(4), 225);
    EXPECT_EQ(f.GetEntryComboTable(5), 227);
    EXPECT_EQ(f.GetEntryComboTable(8), 223);
    EXPECT_EQ(f.GetEntryComboTable(0), 180);
    WeaponParamRecord pipe;
    pipe.kind = 20;
    f.m_arms.m_held[1] = &pipe;
    EXPECT_EQ(f.GetEntryComboTable(1), 78);
    pipe.kind = 22;
    EXPECT_EQ(f.GetEntryComboTable(1), 83);
    f.m_arms.m_held[1] = nullptr;
}

TEST(HitsComboWalk, AttackPressPlaysTheTreeMotionAndMovesToItsNextTable) {
    HitsComboMoveset moveset;
    HitsFighter f;
    HitsComboFrame(f, kCmdBitAttack);  // the neutral think step starts the attack
    EXPECT_EQ(f.GetState(), kStateAttack);
    EXPECT_EQ(f.fightMotion.motionId, 1007);  // table 180, command 1 outside run attacks
    EXPECT_EQ(f.GetComboTable(), 218);
    // The window opens and a second press continues the chain.
    f.fightMotion.SetPropertyOn(3);
    HitsComboFrame(f, kCmdBitAttack);
    EXPECT_EQ(f.fightMotion.motionId, 1008);
    EXPECT_EQ(f.GetComboTable(), 219);
}

TEST(HitsComboWalk, RunAttackUsesTheModeOneEntries) {
    HitsComboMoveset moveset;
    HitsFighter f;
    HitsComboStart(f, 1, kCmdBitAttack, kCmdBitRun);
    EXPECT_EQ(f.fightMotion.motionId, 1102);
    EXPECT_EQ(f.GetComboTable(), 192);
}

TEST(HitsComboWalk, ProtectBit31SkipsAttackCommandsEvenWhenPressed) {
    HitsComboMoveset moveset;
    for (int banned = 0; banned < 2; ++banned) {
        HitsFighter f;
        if (banned) f.protectFlags |= 1u << 31;
        HitsComboStart(f, 0, kCmdBitAttack | kCmdBitHeavy, kCmdBitDir0);
        if (banned) {
            // Commands 26 and 1 are skipped; the heavy attack (command 10) of mode 0 has no entry without
            // conditions 8 or 9 here, so the walk takes nothing.
            EXPECT_NE(f.fightMotion.motionId, 1035);
            EXPECT_NE(f.fightMotion.motionId, 1007);
        } else {
            EXPECT_EQ(f.fightMotion.motionId, 1035);  // command 26: direction bit 8 held, attack pressed
            EXPECT_EQ(f.GetComboTable(), 196);
        }
    }
}

TEST(HitsNeutral, AttackPressUnderProtectBit31ClearsTheHistoryInstead) {
    HitsComboMoveset moveset;
    HitsFighter f;
    f.protectFlags |= 1u << 31;
    HitsComboFrame(f, kCmdBitAttack);
    EXPECT_EQ(f.GetState(), kStateNeutral);
    EXPECT_EQ(f.historyWrite, 0);  // cleared
    f.protectFlags = 0;
    HitsComboFrame(f, 0);
    EXPECT_EQ(f.GetState(), kStateNeutral);  // the cleared press cannot match any more
}

TEST(HitsComboWalk, TableStartingWithTheEndNeverWalks) {
    HitsComboMoveset moveset;
    HitsFighter f;
    f.fightMotion.finished = 1;  // the battle start's motion has played out: the neutral settles in its idle
    HitsComboFrame(f, 0);
    f.SetComboTable(225);  // no rows known: the end entry first
    const int32_t plays = f.fightMotion.playCount;
    HitsComboStart(f, 10, kCmdBitAttack | kCmdBitHeavy);
    EXPECT_EQ(f.fightMotion.playCount, plays);  // nothing played by the walk
    EXPECT_EQ(f.GetState(), kStateNeutral);
}

TEST(HitsComboWalk, ChangeOfHeldKindEndsTheAttackWithoutANewMotion) {
    HitsComboMoveset moveset;
    HitsFighter f;
    HitsComboFrame(f, kCmdBitAttack);
    ASSERT_EQ(f.fightMotion.motionId, 1007);
    WeaponParamRecord bottle;
    bottle.kind = 3;
    f.m_arms.m_held[0] = &bottle;
    f.fightMotion.SetPropertyOn(3);
    HitsComboFrame(f, kCmdBitAttack);
    EXPECT_EQ(f.fightMotion.motionId, 1007);
    EXPECT_EQ(f.GetComboTable(), 0);
    EXPECT_EQ(f.GetState(), kStateAttack);  // the motion still plays
    f.fightMotion.finished = 1;
    HitsComboFrame(f, 0);
    EXPECT_EQ(f.GetState(), kStateNeutral);
    f.m_arms.m_held[0] = nullptr;
}

// A fighter that logs the auras it asks for.
class HitsChargeFighter : public HitsFighter {
public:
    using HitsFighter::HitsFighter;
    std::vector<int32_t> auras;
    void RequestAura(int32_t kind) override { auras.push_back(kind); }
};

TEST(HitsComboWalk, HoldingTheButtonChargesTheMotion) {
    HitsComboMoveset moveset;
    HitsChargeFighter f;
    HitsComboFrame(f, kCmdBitAttack);
    ASSERT_EQ(f.chargeMotion, 1007);
    f.fightMotion.phases[32] = 2;
    for (int i = 0; i < 5; ++i) HitsComboFrame(f, 0, kCmdBitAttack);
    EXPECT_EQ(f.chargeFrames, 5);
    EXPECT_LT(f.fightMotion.speed, 1.0f);
    EXPECT_TRUE(f.auras.empty());
    // The charge aura shows once, at the twentieth frame.
    for (int i = 0; i < 20; ++i) HitsComboFrame(f, 0, kCmdBitAttack);
    EXPECT_EQ(f.auras, std::vector<int32_t>{1});
    HitsComboFrame(f, 0, 0);  // released: the charge ends
    EXPECT_EQ(f.chargeMotion, 0);
}

}  // namespace

namespace {

TEST(HitsComboWalk, WhenEveryAlternativeIsThePlayingMotionTheEntryReplaysItsOwn) {
    HitsComboMoveset moveset;
    HitsFighter f;
    f.RequestAttack(0);
    f.fightMotion.Play(1007);  // the motion of the only alternative is already playing
    const int32_t plays = f.fightMotion.playCount;
    HitsComboFrame(f, kCmdBitAttack);
    EXPECT_EQ(f.fightMotion.motionId, 1007);
    EXPECT_EQ(f.fightMotion.playCount, plays + 1);
    EXPECT_EQ(f.GetComboTable(), 218);
}

}  // namespace

namespace {

TEST(HitsComboWalk, AnAttackFacesTheLockOnTargetOrTheStick) {
    HitsComboMoveset moveset;
    {
        zelk_test::TestFighterSlots slots;
        HitsFighter f{kRolePlayer};
        HitsFighter enemy;
        slots.Place(0, &f, kRolePlayer);
        slots.Place(1, &enemy);
        enemy.m_position.x = 2.0f;  // on the right, a quarter turn away
        f.lockOnSlot = 1;
        f.comboCount = 1;           // keeps the lock-on through the walk
        HitsComboStart(f, 0, kCmdBitAttack);
        EXPECT_EQ(f.fightMotion.motionId, 1007);
        EXPECT_EQ(f.m_angle & 0xFFFF, 0x4000);
    }
    {
        HitsFighter f;
        f.RequestAttack(0);
        f.inputRecord = FighterInputRecord{};
        f.inputRecord.pressed = f.inputRecord.held = kCmdBitAttack;
        f.inputRecord.stickMagnitude = 1.0f;
        f.inputRecord.stickHeading = 0x8000;
        fighter_test::Frame(f);
        EXPECT_EQ(f.m_angle & 0xFFFF, 0x8000);  // no target: the stick heading
    }
}

}  // namespace

namespace {

TEST(HitsNeutral, AQuickstepPressInNeutralStartsAStep) {
    HitsComboMoveset moveset;
    HitsFighter f;
    HitsComboFrame(f, 0);
    ASSERT_EQ(f.GetState(), kStateNeutral);
    HitsComboFrame(f, kCmdBitStep);
    EXPECT_EQ(f.GetState(), kStateStep);
}

// Until the fighter's model has loaded its neutral state decides nothing: the press waits.
TEST(HitsNeutral, NothingIsDecidedInNeutralUntilTheModelHasLoaded) {
    HitsComboMoveset moveset;
    HitsFighter f;
    ASSERT_NE(f.m_humanDraw, nullptr);
    f.m_humanDraw->m_state = CHumanDraw::kReady - 1;
    HitsComboFrame(f, 0);
    HitsComboFrame(f, kCmdBitStep);
    EXPECT_EQ(f.GetState(), kStateNeutral);
    f.m_humanDraw->m_state = CHumanDraw::kReady;
    HitsComboFrame(f, kCmdBitStep);
    EXPECT_EQ(f.GetState(), kStateStep);
}

// A fighter whose quickstep press and heat mode the test sets.
class HitsCounterFighter : public HitsFighter {
public:
    int32_t stepPressed = 0;
    int32_t heatMode = 0;
    int32_t MatchStepCommand() override { return stepPressed; }
    int32_t IsInHeatMode() const override { return heatMode; }
};

TEST(HitsComboWalk, AQuickstepInsideTheWindowSwitchesTheAttackToACounter) {
    struct Case {
        int32_t skill;
        int32_t heat;
        bool window;
        uint8_t counterKind;
    };
    const Case cases[] = {
        {10, 0, true, 1},   // skill 10 outside heat mode
        {10, 1, true, 0},   // skill 10 does not count in heat mode
        {53, 0, true, 1},
        {53, 1, true, 2},   // skill 53 in heat mode: the heavy counter
        {-1, 0, true, 0},   // no counter skill
        {53, 0, false, 0},  // no window
    };
    for (const Case& c : cases) {
        HitsComboMoveset moveset;
        HitsCounterFighter f;
        f.skills[0] = c.skill;
        f.heatMode = c.heat;
        HitsComboFrame(f, kCmdBitAttack);
        ASSERT_EQ(f.fightMotion.motionId, 1007);
        if (c.window) f.fightMotion.SetPropertyOn(3);
        f.stepPressed = 1;
        HitsComboFrame(f, kCmdBitAttack);
        EXPECT_EQ(f.GetCounterKind(), c.counterKind) << c.skill << " heat " << c.heat;
        if (c.counterKind != 0) {
            // Nothing else runs: the press does not walk the combo.
            EXPECT_EQ(f.fightMotion.motionId, 1007);
            EXPECT_EQ(f.GetComboTable(), 218);
        }
    }
}

}  // namespace


namespace {
namespace hits_combo_charge_burst_test {

// A held charge bursts once at its twentieth frame, where the body stands, with the aura.
TEST(HitsComboWalk, AHeldChargeBurstsAtTheBodyOnItsTwentiethFrame) {
    HitsComboMoveset moveset;
    CActionManager actions;
    CActionManager* before = g_pActionManager;
    g_pActionManager = &actions;
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {34080010});
    {
        HitsChargeFighter f;
        f.SetPosition(EntityVec4{2.0f, 0.0f, -1.5f, 0.0f});
        HitsComboFrame(f, kCmdBitAttack);
        ASSERT_EQ(f.chargeMotion, 1007);
        f.fightMotion.phases[32] = 2;
        for (int i = 0; i < 19; ++i) HitsComboFrame(f, 0, kCmdBitAttack);
        EXPECT_TRUE(ptc->m_played.empty());
        EXPECT_TRUE(f.auras.empty());
        HitsComboFrame(f, 0, kCmdBitAttack);
        ASSERT_EQ(ptc->m_played.size(), 1u);
        EXPECT_EQ(ptc->m_played[0], 34080010u);
        const CPtcInstance* p = zelk_test::last_live_ptc(*ptc);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->m_matrix[12], 2.0f);
        EXPECT_FLOAT_EQ(p->m_matrix[14], -1.5f);
        EXPECT_EQ(f.auras, std::vector<int32_t>{1});
        for (int i = 0; i < 5; ++i) HitsComboFrame(f, 0, kCmdBitAttack);
        EXPECT_EQ(ptc->m_played.size(), 1u);  // once
    }
    actions.DestroyAll();
    g_pActionManager = before;
}

// The turn toward the stick lasts until the combo window opens at the fighter's own window level; a window
// of a level the fighter has not reached does not end it.
TEST(HitsComboWalk, TheTurnToTheStickEndsOnlyWhenTheComboWindowOpens) {
    constexpr uint32_t kTurnToStick = 1u << 30;
    struct Case { int32_t level; bool cleared; };
    const Case cases[] = {{0, true}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        HitsComboMoveset moveset;
        HitsFighter f;
        f.RequestAttack(0);
        f.inputRecord = FighterInputRecord{};
        f.inputRecord.pressed = f.inputRecord.held = kCmdBitAttack;
        f.inputRecord.stickMagnitude = 1.0f;
        f.inputRecord.stickHeading = 0x8000;
        fighter_test::Frame(f);
        ASSERT_EQ(f.GetState(), kStateAttack);
        ASSERT_EQ(f.attackHeading, 0x8000);
        f.attackFlags |= kTurnToStick;  // a swing toward the stick, up to its end part
        f.fightMotion.SetPropertyOn(4);
        f.fightMotion.SetPropertyOn(3, c.level);
        f.AttackLateUpdate();
        EXPECT_EQ((f.attackFlags & kTurnToStick) == 0, c.cleared) << c.level;
    }
}

}  // namespace hits_combo_charge_burst_test
}  // namespace

namespace {
namespace hits_combo_grip_test {

// Combo conditions 18 and 19 ask for the grip of what the hands really hold: 1 and 2; empty hands hold
// neither.
TEST(HitsCombo, GripConditionsReadTheHeldObjectsOwnGrip) {
    struct Case {
        bool holding;
        int32_t grip;
        int32_t want18, want19;
    };
    const Case cases[] = {{true, 1, 1, 0}, {true, 2, 0, 1}, {true, 0, 0, 0}, {false, 0, 0, 0}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        hits_test::HitsFighter f{kRolePlayer};
        slots.Place(0, &f, kRolePlayer);
        ArmsParameter row{};
        row.weapon_class = 3;
        row.grip_kind = c.grip;
        reactive_object bat;
        bat.param = &row;
        if (c.holding) f.HoldObject(&bat, 0, 1);
        EXPECT_EQ(f.TestComboCondition(18, 0), c.want18) << c.holding << " " << c.grip;
        EXPECT_EQ(f.TestComboCondition(19, 0), c.want19) << c.holding << " " << c.grip;
        f.m_arms.Drop(4, 0);
        bat.param = nullptr;
    }
}

}  // namespace hits_combo_grip_test
}  // namespace
