// The template and control effects: what each registered type does when the framework lets it act.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/hact/hact_button_effect.h"
#include "src/hact/hact_control_effects.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_element.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_template_effects.h"
#include "src/hact/hact_template_effects_defs.h"
#include "src/hud/press_notice.h"
#include "src/human_render.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"
#include "tests/src/hact/hactd_input_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/hact_effect_def_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace {
namespace hactd_effects {

using zelk_test::HactEffectDefSpec;

// The manager words the play data and the effects read and write.
struct Words {
    float current = 0.0f, next = 0.0f, previous = -kHActFrameEpsilon;
    int32_t whole = 0;
    uint32_t flags = 0, conditions = 0, pending = 0;
    int32_t active = 1;
    // The clock reference holds addresses inside this object, so a test steers the play data just
    // by writing to its words. The object must therefore stay in place for as long as the play
    // data uses it; a test that needs a fresh clock assigns a new value into the same object
    // instead of making another.
    HActClockRef Ref() {
        HActClockRef r;
        r.current = &current;
        r.next = &next;
        r.previous = &previous;
        r.wholeFrame = &whole;
        r.flags = &flags;
        r.conditionFlags = &conditions;
        r.pendingConditions = &pending;
        r.active = &active;
        return r;
    }
};

// One effect made from one definition, bound to a type-9 record of the given range.
struct Made {
    // The definition bytes and the record live beside the effect because the effect is created
    // from a pointer to the first and bound to a pointer to the second. The destructor body
    // deletes the effect before the vectors release their storage, so neither pointer outlives its
    // target while the effect exists.
    std::vector<uint8_t> def;
    std::vector<uint8_t> record = std::vector<uint8_t>(kHActElementRecordBytes, 0);
    HActTevEffectBase* effect = nullptr;
    ~Made() { delete effect; }
};

// Registers the template and control effects for one test and gives them play data driven by the
// test's own clock words. A test fills a definition, calls Make, sets the condition words or the
// frame, and then calls the effect's methods directly, with no manager running.
class HactdEffects : public HactdInputTest {
protected:
    void SetUp() override {
        HactdInputTest::SetUp();
        RegisterHActTemplateEffects();
        RegisterHActControlEffects();
        m_play = new CHActPlayData(0, m_slots, nullptr);
        m_play->SetClock(m_words.Ref());
        std::memset(m_node, 0, sizeof m_node);
    }
    void TearDown() override {
        // Tests allocate the human sets with new and push them into the play data without keeping
        // them, so they are freed here. The list is emptied before the play data is deleted, which
        // leaves no pointers to freed sets for its destructor to meet.
        for (HActEventBase* s : m_play->sets[static_cast<int>(HActSetKind::kHuman)]) delete s;
        m_play->sets[static_cast<int>(HActSetKind::kHuman)].clear();
        delete m_play;
        // Back to the framework's defaults, so that other tests of the program see the table they expect.
        for (int32_t t = 0; t < kHActEffectTypeCount; ++t) RegisterHActEffectType(t, nullptr);
        for (int32_t k : {kHActEffectForceShadow, kHActEffectVibration, kHActEffectDrawOff})
            RegisterHActSubKindEffect(k, nullptr);
        HactdInputTest::TearDown();
    }
    // Creates the effect through the registered type table, then binds it to the play data, node
    // and record. Only the element kind, sub-kind, start and end are overwritten in the record, so
    // a test can put type-specific fields there before the call. A failed assertion here returns
    // from this helper only, not from the test that called it.
    void Make(Made& m, const HactEffectDefSpec& spec, float start = 10.0f, float end = 20.0f) {
        m.def = zelk_test::WriteHactEffectDefs({spec}, false);
        std::memcpy(m.record.data() + 8, &kHActElemEffect, 4);
        const int32_t named = kHActEffectNamed;
        std::memcpy(m.record.data() + 16, &named, 4);
        std::memcpy(m.record.data() + 272, &start, 4);
        std::memcpy(m.record.data() + 276, &end, 4);
        m.effect = CreateHActEffectOfType(spec.type, reinterpret_cast<const HActEffectDef*>(m.def.data()));
        ASSERT_NE(m.effect, nullptr);
        HActEventBase::Bind(m.effect, m_play, m_node, m.record.data());
    }
    // Shifts the old frame into the previous word before storing the new one, so an effect can see
    // that a frame was crossed. After At(14.0) and At(14.5), previous is 14.0 and current is 14.5.
    void At(float frame) {
        m_words.previous = m_words.current;
        m_words.current = frame;
    }

    Words m_words;
    HActActorSlot m_slots[18] = {};
    CHActPlayData* m_play = nullptr;
    uint8_t m_node[64];
};

TEST_F(HactdEffects, SituationBitsAreNumberedFromTheTop) {
    struct Case {
        int32_t p;
        uint32_t bit;
    };
    // The last two rows show that the number wraps at 32 in both directions: 33 gives the same bit
    // as 1, which is 0x40000000, and -1 gives the same bit as 31, which is 0x1.
    const Case cases[] = {{0, 0x80000000u}, {31, 0x1u}, {33, 0x40000000u}, {-1, 0x1u}};
    for (const Case& c : cases) EXPECT_EQ(HActSituationBit(c.p), c.bit) << c.p;
}

TEST_F(HactdEffects, ButtonOfParameterOne) {
    // Parameters 0 to 3 swap the first two buttons and keep the others, and 4 to 7 repeat that
    // pattern. The values tried on either side of the handled range, -1 and 9, fall back to button
    // 1.
    const int32_t want[] = {1, 0, 2, 3, 1, 0, 2, 3};
    for (int32_t p1 = 0; p1 < 8; ++p1) EXPECT_EQ(HActButtonForParam(p1), want[p1]) << p1;
    EXPECT_EQ(HActButtonForParam(-1), 1);
    EXPECT_EQ(HActButtonForParam(9), 1);
    // Parameter 8 draws the button at random, so the generator state is fixed first. From 0 the
    // next state is 0 * 85 + 127 = 127, whose low two bits give button 3. Checking the state as
    // well proves that exactly this one step was taken.
    g_Random15State = 0;
    const int32_t drawn = HActButtonForParam(8);
    EXPECT_EQ(drawn, int32_t((0u * 85u + 127u) & 0x7FFFu) & 3);
    EXPECT_EQ(g_Random15State, 127u);
}

class HactdDamageFighter : public Fighter {
public:
    explicit HactdDamageFighter(int32_t k) { kind = k; }
};

TEST_F(HactdEffects, DamageOfTypeZero) {
    zelk_test::TestFighterSlots fighters;
    HactdDamageFighter player(1), enemy(7), boss(15), other(3);
    fighters.Place(0, &player, kRolePlayer);
    fighters.Place(1, &enemy, kRoleEnemy);
    fighters.Place(2, &boss, kRoleEnemy);
    fighters.Place(3, &other, kRoleEnemy);
    // Human set 0 is played by fighter slot 0 (the player), set 1 by slot 3.
    HActActorSlot attacker[2];
    attacker[0].fighterSlot = 0;
    attacker[1].fighterSlot = 3;
    for (HActActorSlot& s : attacker) {
        auto* set = new HActEventBase();
        set->BindActorSlot(&s);
        m_play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(set);
    }
    // The p names count from one while the array counts from zero, so p2 is stored in params[1].
    // p2 selects the attacker's human set, p3 is the mode, and p4 and p5 feed the first and second
    // flags of the result.
    struct Case {
        const char* what;
        int32_t p2, p3, p4, p5;
        const Fighter* target;
        float scale0, scale1;
        HActDamageCall want;
        uint32_t attackerWeapon = 0;  // the weapon kind the player held when its state was captured (0 none)
    };
    // With p2 at -1 or past the two sets there is no attacker: the slot is 255 and the scales are
    // not applied, even with a second scale of 2. The multipliers stack, so the row with both the
    // second scale and the weapon gives 300 * 2 * 1.5 = 900. The kind-15 row passes p4 = 0 and p5
    // = 1 but expects first = 1 and second = 0, so merely copying the parameters would fail it.
    const Case cases[] = {
        {"no attacker: unscaled", -1, 0, 0, 0, &enemy, 1.0f, 2.0f, {300, 255, 0, 0, 0, 0}},
        {"mode 1, attacker holding a kind-13 weapon: x1.5", 0, 1, 0, 0, &other, 1.0f, 1.0f, {450, 0, 0, 0, 0, 0}, 13},
        {"mode 2, attacker holding a kind-13 weapon: x1.5", 0, 2, 0, 0, &other, 1.0f, 1.0f, {450, 0, 0, 0, 0, 0}, 13},
        {"mode 1, attacker holding another kind", 0, 1, 0, 0, &other, 1.0f, 1.0f, {300, 0, 0, 0, 0, 0}, 12},
        {"mode 1, attacker empty-handed", 0, 1, 0, 0, &other, 1.0f, 1.0f, {300, 0, 0, 0, 0, 0}},
        {"mode 0 ignores the weapon", 0, 0, 0, 0, &other, 1.0f, 1.0f, {300, 0, 0, 0, 0, 0}, 13},
        {"mode 1 after the second scale", 0, 1, 0, 0, &enemy, 1.0f, 2.0f, {900, 0, 0, 0, 0, 0}, 13},
        {"set index past the sets: none", 2, 0, 0, 0, &enemy, 1.0f, 2.0f, {300, 255, 0, 0, 0, 0}},
        {"player on a listed kind: second scale", 0, 0, 0, 1, &enemy, 1.0f, 1.5f, {450, 0, 0, 1, 0, 0}},
        {"scales still 0: no damage", 0, 0, 0, 0, &enemy, 0.0f, 0.0f, {0, 0, 0, 0, 0, 0}},
        {"mode 3 raises flag A", 0, 3, 0, 0, &other, 1.0f, 1.0f, {300, 0, 0, 0, 1, 0}},
        {"mode 5 raises flag B", 0, 5, 0, 0, &other, 1.0f, 1.0f, {300, 0, 0, 0, 0, 1}},
        {"two enemies, listed attacker: x1.5", 1, 0, 0, 0, &other, 1.0f, 1.0f, {300, 3, 0, 0, 0, 0}},
        {"kind 15: -1 with the flags forced", -1, 0, 0, 1, &boss, 1.0f, 1.0f, {-1, 255, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        HActEffectDefFields d;
        d.params[0] = 300;
        d.params[1] = uint32_t(c.p2);
        d.params[2] = uint32_t(c.p3);
        d.params[3] = uint32_t(c.p4);
        d.params[4] = uint32_t(c.p5);
        m_play->effectPair[0] = c.scale0;
        m_play->effectPair[1] = c.scale1;
        // The weapon is read from the fighter's captured state, which lives on from row to row.
        // Both words are cleared first, or a kind-13 weapon set by one row would still raise the
        // damage in the next.
        CHActFighterState* held = GetHActInterfaceFighter(&player)->GetState();
        held->weaponBits[0] = held->weaponBits[1] = 0;
        if (c.attackerWeapon != 0) held->SetWeaponBit(c.attackerWeapon);
        const HActDamageCall got = HActComputeDamage(d, m_play, c.target);
        EXPECT_EQ(got.damage, c.want.damage) << c.what;
        EXPECT_EQ(got.attackerSlot, c.want.attackerSlot) << c.what;
        EXPECT_EQ(got.first, c.want.first) << c.what;
        EXPECT_EQ(got.second, c.want.second) << c.what;
        EXPECT_EQ(got.flagA, c.want.flagA) << c.what;
        EXPECT_EQ(got.flagB, c.want.flagB) << c.what;
    }
    // Attacker slot 3 is of kind 3 (not listed): the two-enemy rule leaves the damage alone; with a listed
    // attacker it is raised by half.
    other.kind = 99;
    HActEffectDefFields d;
    // The scales are still 1.0 and the weapon bits still clear from the last row of the table, so
    // the rise from 300 to 450 comes from the two-enemy rule alone.
    d.params[0] = 300;
    d.params[1] = 1;
    EXPECT_EQ(HActComputeDamage(d, m_play, &enemy).damage, 450);
}

TEST_F(HactdEffects, DamageOfTypeZeroHandsItsModeFlagsToTheFighter) {
    zelk_test::TestFighterSlots fighters;
    HactdDamageFighter player(1), target(3);
    fighters.Place(0, &player, kRolePlayer);
    fighters.Place(1, &target, kRoleEnemy);
    player.SetAbility(71, 1);  // flag A raises the damage by half with it
    HActActorSlot actor;
    actor.fighterSlot = 1;
    auto* set = new HActEventBase();
    set->Attach(m_play, m_node);  // the actor of the effect's node
    set->BindActorSlot(&actor);
    m_play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(set);
    // Human set 1, on a node of its own, is played by the player: the attacker.
    HActActorSlot attacker;
    attacker.fighterSlot = 0;
    uint8_t attackerNode[64] = {};
    // A first byte of 1 makes this node differ from the fixture's zeroed node in content as well
    // as in address, so looking up the effect's own node leads to the target's set and not to the
    // attacker's.
    attackerNode[0] = 1;
    auto* attackerSet = new HActEventBase();
    attackerSet->Attach(m_play, attackerNode);
    attackerSet->BindActorSlot(&attacker);
    m_play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(attackerSet);
    m_play->effectPair[0] = m_play->effectPair[1] = 1.0f;
    struct Case {
        uint32_t mode;
        uint16_t damage;
        uint8_t option4;
    };
    // The target is not reset between rounds, so the expected 300, 450, 300 also show that the
    // effect stores its damage instead of adding to what is there. Mode 3 gives 300 * 1.5 through
    // ability 71, while mode 5 leaves the damage alone and passes its flag on as option 4.
    for (const Case& c : {Case{0, 300, 0}, Case{3, 450, 0}, Case{5, 300, 1}}) {
        HactEffectDefSpec s;
        s.name = "damage";
        s.type = 0;
        s.params[0] = 300;
        s.params[1] = 1;  // the attacker's set
        s.params[2] = c.mode;
        Made m;
        Make(m, s);
        m.effect->OnStart();
        EXPECT_EQ(target.delayedDamage, c.damage) << c.mode;
        EXPECT_EQ(target.heatDamageOption4, c.option4) << c.mode;
    }
}

TEST_F(HactdEffects, ATargetWeakToTheHeatActionTakesTheFirstScale) {
    zelk_test::TestFighterSlots fighters;
    HactdDamageFighter player(1), ally(3), named(7);
    fighters.Place(0, &player, kRolePlayer);
    fighters.Place(1, &ally, kRoleEnemy);
    fighters.Place(2, &named, kRoleNamedEnemy);
    HActActorSlot attacker[2];
    attacker[0].fighterSlot = 0;
    attacker[1].fighterSlot = 1;
    for (HActActorSlot& s : attacker) {
        auto* set = new HActEventBase();
        set->BindActorSlot(&s);
        m_play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(set);
    }
    // This is the index of the running heat action, and a target counts as weak when its
    // hactWeakEntry equals it. The two scales differ so that the result tells which one was used:
    // a base of 100 gives 200 with the first, 300 with the second and 100 with neither.
    m_play->entryIndex = 5;
    m_play->effectPair[0] = 2.0f;
    m_play->effectPair[1] = 3.0f;
    struct Case {
        const char* what;
        int32_t p2;
        int32_t weakEntry;
        uint8_t attackerTests, targetTests;
        int32_t want;
    };
    // For the player the weakness alone is enough, and it is tested before the kind list that
    // would otherwise give 300. Another attacker needs bit 1 in its own role tests and bit 2 in
    // the target's as well as the weakness; when one of these is missing the damage stays at 100.
    const Case cases[] = {
        {"player on a weak side-4 target: first scale before the kind list", 0, 5, 0, 0, 200},
        {"weak to another heat action: the listed kind's second scale", 0, 6, 0, 0, 300},
        {"other attacker passing both role tests on a weak target", 1, 5, 1, 2, 200},
        {"the attacker fails its role test", 1, 5, 0, 2, 100},
        {"the target fails its role test", 1, 5, 1, 0, 100},
        {"both pass, target not weak", 1, -1, 1, 2, 100},
    };
    for (const Case& c : cases) {
        named.hactWeakEntry = c.weakEntry;
        ally.hactRoleTests = c.attackerTests;
        named.hactRoleTests = c.targetTests;
        HActEffectDefFields d;
        d.params[0] = 100;
        d.params[1] = uint32_t(c.p2);
        EXPECT_EQ(HActComputeDamage(d, m_play, &named).damage, c.want) << c.what;
    }
}

TEST_F(HactdEffects, ConditionEffectsWriteThePendingWord) {
    CScenarioState::SetFlag(3, 4, true);
    CScenarioState::s_counters[5] = 7;
    struct Case {
        const char* what;
        int32_t type;
        uint32_t p2, p3, p4;
        uint32_t want;  // pending word, starting from 0xF0
    };
    // Each pair clears its bits and sets its own: the first gives (0xF0 & ~0x10) | 0x1 = 0xE1, the
    // second (0xF0 & ~0x20) | 0x2 = 0xD2. Type 14 compares the flag with p2, so an unset flag can
    // be the expected one too. Type 50 counts a counter equal to the threshold as reached, as 7
    // against 7 shows. A counter number of -1 applies neither pair.
    const Case cases[] = {
        {"flag set as expected: first pair", 14, 1, 3, 4, 0xE1},
        {"flag not as expected: second pair", 14, 0, 3, 4, 0xD2},
        {"counter reached: first pair", 50, 7, 0, 5, 0xE1},
        {"counter below: second pair", 50, 8, 0, 5, 0xD2},
        {"unresolved counter: nothing", 50, 0, 0, uint32_t(-1), 0xF0},
    };
    for (const Case& c : cases) {
        m_words.pending = 0xF0;
        HactEffectDefSpec s;
        s.name = "c";
        s.type = c.type;
        s.set1 = 0x1, s.clear1 = 0x10, s.set2 = 0x2, s.clear2 = 0x20;
        s.params[1] = c.p2;
        s.params[2] = c.p3;
        s.params[3] = c.p4;
        Made m;
        Make(m, s);
        m.effect->OnStart();
        EXPECT_EQ(m_words.pending, c.want) << c.what;
    }
    // Flags and counters are static and outlive the fixture, so they are put back by hand; a later
    // test would otherwise start with this flag set and counter 5 at 7.
    CScenarioState::SetFlag(3, 4, false);
    CScenarioState::s_counters[5] = 0;
}

TEST_F(HactdEffects, ScenarioCounterEffectAddsOrClears) {
    CScenarioState::s_counters[6] = 10;
    HactEffectDefSpec s;
    s.name = "n";
    s.type = 51;
    // Only the low half of the parameter counts, so the set upper bits must not reach the sum: 10
    // + 3 = 13.
    s.params[1] = 0xFFFF0003u;  // 3 as 16 bits
    s.params[3] = 6;
    Made add;
    Make(add, s);
    add.effect->OnStart();
    EXPECT_EQ(CScenarioState::s_counters[6], 13);
    // A low half of zero is a command to clear the counter, not an addition of nothing, so 13
    // becomes 0 although the full 32-bit value is not zero.
    s.params[1] = 0x10000u;  // 0 as 16 bits
    Made clear;
    Make(clear, s);
    clear.effect->OnStart();
    EXPECT_EQ(CScenarioState::s_counters[6], 0);
    s.params[3] = uint32_t(-1);
    s.params[1] = 5;
    Made none;
    Make(none, s);
    none.effect->OnStart();  // unresolved: no counter changes, nothing is overrun
    EXPECT_EQ(CScenarioState::s_counters[0], 0);
}

TEST_F(HactdEffects, ScenarioCounterEffectChangesTheLiveStatesCounter) {
    // The live state is built while a temporary save data object is installed. At the end the
    // state is destroyed first and the saved pointer restored after it, so the state goes away
    // while that temporary object still exists.
    CSaveData* savedData = g_pSaveData;
    auto save = std::make_unique<CSaveData>();
    g_pSaveData = save.get();
    zelk_test::ScenarioStateDesc desc;
    desc.groups.push_back({"MAIN", {"START"}});
    desc.timers = {{"T0"}, {"T1"}, {"T2"}};
    // Three timers and three counters make number 2 valid in both lists, so a write to the wrong
    // list would show up as a changed timer value. The upper limit of 20 on C2 is what the last
    // row runs into.
    desc.counters = {{"C0", -100, 100}, {"C1", -100, 100}, {"C2", 0, 20}};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    struct Case {
        const char* what;
        uint32_t p2;
        int32_t before, want;
    };
    // Read as signed 16 bits, 0xFFFE is -2, so 10 becomes 8. In the last row 10 + 15 = 25 is cut
    // to the counter's maximum of 20.
    const Case cases[] = {
        {"adds p2", 0xFFFF0003u, 10, 13},
        {"p2 as 16 bits is negative", 0xFFFEu, 10, 8},
        {"0 as 16 bits clears", 0x10000u, 10, 0},
        {"the counter's limits hold", 15, 10, 20},
    };
    for (const Case& c : cases) {
        CScenarioState::SetCounter(2, c.before);
        CScenarioState::SetValue32(2, 77);  // the timer of the same number is another record
        HactEffectDefSpec s;
        s.name = "n";
        s.type = 51;
        s.params[1] = c.p2;
        s.params[3] = 2;
        Made m;
        Make(m, s);
        m.effect->OnStart();
        EXPECT_EQ(CScenarioState::GetCounter(2), c.want) << c.what;
        EXPECT_EQ(CScenarioState::GetValue32(2), 77u) << c.what;
    }
    CScenarioState::Destroy();
    g_pSaveData = savedData;
}

TEST_F(HactdEffects, EffectsActOnlyWhenTheirConditionsHold) {
    HactEffectDefSpec s;
    s.name = "d";
    s.type = 1;
    s.required = 0x6;
    s.params[0] = zelk_test::HactParamFloat(0.25f);
    s.params[1] = zelk_test::HactParamFloat(0.75f);
    Made m;
    Make(m, s);
    // Bit 0x1 shares nothing with the required mask 0x6, so OnStart returns without effect and the
    // scale keeps its initial 1.0. The condition is tested inside OnStart, which is why a direct
    // call is enough to check it.
    m_words.conditions = 0x1;
    m.effect->OnStart();
    EXPECT_FLOAT_EQ(m_play->effectPair[0], 1.0f);
    m_words.conditions = 0x4;  // one of the required bits is enough
    m.effect->OnStart();
    EXPECT_FLOAT_EQ(m_play->effectPair[0], 0.25f);
    EXPECT_FLOAT_EQ(m_play->effectPair[1], 0.75f);
}

TEST_F(HactdEffects, TheQuizNeedsEveryRequiredBit) {
    HactEffectDefSpec s;
    s.name = "q";
    s.type = 30;
    s.required = 0x6;
    s.excluded = 0x1;
    Made m;
    Make(m, s);
    auto* quiz = dynamic_cast<HActEffectBase*>(m.effect);
    ASSERT_NE(quiz, nullptr);
    // Here 0x4 covers one of the two bits in 0x6 and is refused, although the same value lets the
    // type-1 effect act. The quiz therefore follows a rule of its own and must not be folded into
    // the shared test.
    m_words.conditions = 0x4;
    EXPECT_FALSE(quiz->IsEnabled());
    m_words.conditions = 0x7;  // the excluded mask is not read
    EXPECT_TRUE(quiz->IsEnabled());
}

TEST_F(HactdEffects, SkipAndRepeatRequestOneJumpAFrame) {
    HactEffectDefSpec skip;
    skip.name = "s";
    skip.type = 7;
    HactEffectDefSpec repeat = skip;
    repeat.type = 9;
    Made a, b, c;
    Make(a, skip, 10.0f, 30.0f);
    Make(b, repeat, 5.0f, 12.0f);
    Make(c, skip, 10.0f, 50.0f);
    // The skip effect clears the press notice when the play data carries this flag, so the flag is
    // set and a notice shown before the jump is made.
    m_play->flags |= kHActPlayClearPress;
    m_press.ShowOne();
    a.effect->OnStart();
    EXPECT_NE(m_words.flags & kHActFlagClockJump, 0u);
    EXPECT_FLOAT_EQ(m_words.next, 30.0f);
    EXPECT_TRUE(m_press.Cleared());
    c.effect->OnStart();  // a jump is pending: the second branch does nothing
    EXPECT_FLOAT_EQ(m_words.next, 30.0f);
    // Clearing the flags stands for the jump having been carried out. Without it the repeat effect
    // would find a jump still pending. A skip jumps to its end when it starts, while a repeat
    // jumps to its start when it ends, hence 5.
    m_words.flags = 0;
    b.effect->OnEnd();
    EXPECT_FLOAT_EQ(m_words.next, 5.0f);
}

TEST_F(HactdEffects, ButtonEffectSetUpFromItsDefinition) {
    struct Case {
        int32_t type, p1, p2;
        int32_t window;
        int32_t wantButton, wantMash, wantSound;
        uint32_t wantAttempt;
    };
    // Lead-in and window are given in heat-action frames and doubled for the input: p2 = 3 and a
    // window of 10 become 6 and 20. A p1 of 4 or more means mashing, with the button taken from
    // the same map, so 7 is button 3. Only the mashing rows get an attempt number, a series length
    // and a required press count; the others keep 0.
    const Case cases[] = {
        {5, 0, 3, 10, 1, 0, 0, 0},
        {5, 4, 3, 10, 1, 1, 0, 1},
        {6, 7, 2, 8, 3, 1, 1, 1},
        {5, 2, 0, 0, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        HactEffectDefSpec s;
        s.name = "b";
        s.type = c.type;
        s.params[0] = uint32_t(c.p1);
        s.params[1] = uint32_t(c.p2);
        s.params[2] = 2;
        s.params[4] = 6;
        s.anySuccess = 1;
        Made m;
        // The window length comes from the record and not from the definition, so it has to be in
        // place before Make binds the effect.
        std::memcpy(m.record.data() + kHActButtonWindowOffset, &c.window, 4);
        Make(m, s);
        auto* b = dynamic_cast<HActButtonEffect*>(m.effect);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->input.button, c.wantButton) << c.p1;
        EXPECT_EQ(b->input.leadIn, uint32_t(2 * c.p2));
        EXPECT_EQ(b->input.windowEnd, uint32_t(2 * c.window));
        EXPECT_EQ(b->input.mash, c.wantMash) << c.p1;
        EXPECT_EQ(b->input.mashSuccessSound, c.wantSound) << c.p1;
        EXPECT_EQ(b->attempt, c.wantAttempt);
        EXPECT_EQ(b->seriesLength, c.wantMash != 0 ? 2 : 0);
        EXPECT_EQ(b->input.requiredPresses, c.wantMash != 0 ? 6u : 0u);
    }
}

TEST_F(HactdEffects, AFailedAttemptOfASeriesJumpsBackAndRestarts) {
    for (const int32_t anySuccess : {0, 1}) {
        // The assignment resets the values but keeps the addresses that the play data's clock
        // reference holds. It also drops the jump flag and pending bits of the previous round.
        m_words = Words{};
        HactEffectDefSpec s;
        s.name = "b";
        s.type = 5;
        s.params[0] = 4;  // mash, button 1
        s.params[1] = 1;  // lead-in 1
        s.params[2] = 2;  // two attempts
        s.params[4] = 50;
        s.anySuccess = anySuccess;
        s.set2 = 0x8;
        Made m;
        const int32_t window = 2;
        std::memcpy(m.record.data() + kHActButtonWindowOffset, &window, 4);
        Make(m, s, 10.0f, 14.0f);
        auto* b = dynamic_cast<HActButtonEffect*>(m.effect);
        ASSERT_NE(b, nullptr);
        // Two game frames a heat-action frame: the prompt starts at 10, opens at 10.5 and times out at 11.5.
        float f = 10.0f;
        for (int i = 0; i < 4; ++i, f += 0.5f) {
            At(f);
            b->OnFrame();
        }
        EXPECT_EQ(b->input.result, HActButtonInput::kFailure);
        // Without anySuccess one failed attempt decides the series, so the failure bits are
        // written at once. With it another attempt remains, and nothing may be written yet.
        EXPECT_EQ(m_words.pending, anySuccess == 0 ? 0x8u : 0u) << anySuccess;
        // The loop goes on from 12.0 to 14.0, where 14.0 is the end frame itself. The retry has to
        // wait until the clock has gone past the end, so no jump may be requested here.
        for (; f <= 14.0f; f += 0.5f) {
            At(f);
            b->OnFrame();
        }
        EXPECT_EQ(m_words.flags & kHActFlagClockJump, 0u);
        At(14.5f);  // past the end by half a frame
        b->OnFrame();
        if (anySuccess == 0) {
            EXPECT_EQ(b->attempt, 1u);
            EXPECT_EQ(m_words.flags & kHActFlagClockJump, 0u);
        } else {
            EXPECT_EQ(b->attempt, 2u);
            EXPECT_NE(m_words.flags & kHActFlagClockJump, 0u);
            // The jump goes to 10 + 1 = 11 and not back to frame 10, and the input starts over in
            // its lead-in for the second attempt.
            EXPECT_FLOAT_EQ(m_words.next, 11.0f);  // start + p2
            EXPECT_EQ(b->input.state, HActButtonInput::kLeadIn);
        }
    }
}

TEST_F(HactdEffects, ForcedShadowIgnoresDrawModesAboveFifteen) {
    struct Case {
        uint16_t mode;
        bool raises;
        uint16_t requests;
    };
    // A draw mode up to 15 requests the bit 1 << mode in a 16-bit word, so 9 gives 0x200 and 15
    // gives 0x8000. Modes 3 and 9 also raise the draw-state bit, while 4 and 15 only make the
    // request. From 16 on the bit would not fit, and the effect does nothing.
    const Case cases[] = {{3, true, 0x8}, {9, true, 0x200}, {4, false, 0x10}, {15, false, 0x8000}, {16, false, 0},
                          {0xFFFF, false, 0}};
    for (const Case& c : cases) {
        HumanRenderFlags = 0;
        HActDrawObjectBase owner;
        std::vector<uint8_t> record(kHActElementRecordBytes, 0);
        const int32_t sub = kHActEffectForceShadow;
        std::memcpy(record.data() + 8, &kHActElemEffect, 4);
        std::memcpy(record.data() + 16, &sub, 4);
        std::memcpy(record.data() + 20, &c.mode, 2);
        HActElementBase* e = CreateTevEffect(&owner, m_play, m_node, record.data());
        ASSERT_NE(e, nullptr);
        e->Update();
        EXPECT_EQ((HumanRenderFlags & kHActHumanDrawStateBit) != 0, c.raises) << c.mode;
        EXPECT_EQ(owner.m_drawModeRequests, c.requests) << c.mode;
        delete e;
    }
    HumanRenderFlags = 0;
}

TEST_F(HactdEffects, DrawOffHidesItsOwnerDuringTheRange) {
    HActDrawObjectBase owner;
    owner.m_visible = 1;
    std::vector<uint8_t> record(kHActElementRecordBytes, 0);
    const int32_t sub = kHActEffectDrawOff;
    std::memcpy(record.data() + 16, &sub, 4);
    HActElementBase* e = CreateTevEffect(&owner, m_play, m_node, record.data());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_phase, kHActPhasePlain);
    e->OnStart();
    EXPECT_EQ(owner.m_visible, 0);
    // Making the owner visible again between the calls proves that Update hides it anew each time
    // and does not rely on what OnStart did.
    owner.m_visible = 1;
    e->Update();
    EXPECT_EQ(owner.m_visible, 0);
    delete e;
}

}  // namespace hactd_effects
}  // namespace

namespace {
namespace hactd_effects {

TEST_F(HactdEffects, EveryFrameEffectsSkipTheirStartFrame) {
    zelk_test::TestFighterSlots fighters;
    HactdDamageFighter player(1);
    fighters.SetPlayer(&player);
    HactEffectDefSpec s;
    s.name = "chase";
    s.type = 36;
    Made m;
    Make(m, s);
    // Start and update are called by hand so the two can be told apart: the start must leave the
    // delayed damage at 0, and the first update after it deals some.
    m.effect->OnStart();
    EXPECT_EQ(player.delayedDamage, 0);
    m.effect->Update();
    EXPECT_GT(player.delayedDamage, 0);
}

}  // namespace hactd_effects
}  // namespace

namespace {
namespace hactd_effects {

TEST_F(HactdEffects, HandIKIsOffInsideTheRangeWhileTheConditionHolds) {
    HactEffectDefSpec s;
    s.name = "ik";
    s.type = 35;
    s.excluded = 0x4;
    Made m;
    Make(m, s, 10.0f, 20.0f);
    struct Case {
        float frame;
        uint32_t conditions;
        bool off;
    };
    // The range includes its start and excludes its end: hand IK is off at 10.0 and 19.5 but on
    // again at 20.0. The last row is well inside the range, yet the excluded bit 0x4 keeps hand IK
    // on.
    const Case cases[] = {{9.0f, 0, false}, {10.0f, 0, true}, {19.5f, 0, true}, {20.0f, 0, false}, {15.0f, 0x4, false}};
    for (const Case& c : cases) {
        m_words.conditions = c.conditions;
        At(c.frame);
        EXPECT_EQ(m.effect->IsHandIKOff(), c.off) << c.frame << " " << c.conditions;
    }
}

}  // namespace hactd_effects
}  // namespace
