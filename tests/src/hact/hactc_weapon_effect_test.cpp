// The weapon effects: wearing and breaking held weapons and weapon nodes, and taking a fighter's weapon
// into a weapon node.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <memory>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_table.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_weapon_effect.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/equipment_durability.h"
#include "tests/src/hact/hactc_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/rop_writer.h"

namespace {
namespace hactc_weffect_test {

// The spawn hook that SetUp installs. It fills in only the key, position and rotation and ignores
// the four trailing integers, so a test that depends on durability or kind has to write those
// fields itself after spawning.
reactive_object* MakeWeaponObject(const uint8_t key[16], const EntityVec4& position, const float rotation[4],
                                  int32_t, int32_t, int32_t, int32_t) {
    auto* o = new reactive_object();
    // The key is a fixed block of 16 bytes, not a terminated string, so it is copied whole and
    // later compared with memcmp over the full 16.
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    for (int i = 0; i < 4; ++i) o->rotation[i] = rotation[i];
    return o;
}

// Builds a definition from pairs of byte offset and 32-bit value, counted from the start of
// HActEffectDef. Words that are not listed stay zero: {{52, 10}} alone sets an amount of 10 and
// leaves the flag at 56 off. Each offset plus 4 must lie within the struct, since nothing checks
// it.
HActEffectDef Def(int32_t type, std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    HActEffectDef d{};
    d.type = type;
    for (auto& w : words) std::memcpy(reinterpret_cast<uint8_t*>(&d) + w.first, &w.second, 4);
    return d;
}

// Holds one small world per case. MakeNode has to run before BindEffect, AddHumanSet or
// AddArmsSet, because all three use the clock and image it creates. Tests that loop over cases
// call TearDown and SetUp themselves, and gtest calls TearDown once more at the end, so both must
// stand being run repeatedly.
class HActcWeaponEffect : public ::testing::Test {
protected:
    // The global manager pointers and the spawn hook are set before the two actions are
    // constructed. The actions are plain pointers that no test deletes; their removal is left to
    // DestroyAll in TearDown.
    void SetUp() override {
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &MakeWeaponObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        // This runs again for every case of a looping test, so registering the same effects
        // repeatedly must be harmless.
        RegisterHActWeaponEffects();
    }
    // The order matters. The effect goes first because it was bound to the play data the clock
    // owns, then the clock, then the actions with their fighters and objects. The globals are
    // cleared last, so that code running during destruction can still reach the managers.
    void TearDown() override {
        effect.reset();
        clock.reset();
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
    }
    // Performs by hand the steps that bring a fighter into play: setup, then its slot bit in both
    // the alive and the active mask.
    Fighter* PlaceFighter() {
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.baseValueA = 100;
        auto* p = new Fighter(r, fighters);
        p->OnSetup();
        fighters->aliveMask |= SlotBit(p->GetSlot());
        fighters->activeMask |= SlotBit(p->GetSlot());
        return p;
    }
    // Puts a new object straight into the given hand by passing Take the object's own weapon data,
    // with no parameter row involved. That keeps the two hands independent, so each can be given
    // its own durability. Durability and kind are written before the Take.
    reactive_object* Held(Fighter* f, int32_t hand, int32_t durability, int32_t kind = 5) {
        uint32_t id = 0;
        reactive_object* o = arms->SpawnObjectByName("PIPE", 0, 0, 0, &id);
        o->durability = durability;
        o->params.kind = kind;
        // The kind is stored twice and narrowed to 8 bits here, so values above 255 would make the
        // two copies differ.
        o->weapon.kind = uint8_t(kind);
        EXPECT_TRUE(f->m_arms.Take(o, &o->weapon, int32_t(o->GetId()), hand, f->GetSlot(), 0));
        return o;
    }
    // A play data over one node of the kind and sub-kind, with an effect record starting at frame 0.
    void MakeNode(int32_t kind, int32_t subKind) {
        hactc_fixture::Element e;
        e.type = kHActElemEffect;
        e.start = 0;
        e.end = 10;
        // The image is a member rather than a local because the play data, the sets and the effect
        // are all handed pointers into it and must not outlive it.
        image = hactc_fixture::MakeNode(9, kind, subKind, {e});
        clock = std::make_unique<hactc_fixture::ClockedPlayData>(image);
    }
    // Address of the single effect record that MakeNode places in the node, 384 bytes from the
    // node's start.
    const uint8_t* Record() const { return image.node() + 384; }
    // Takes ownership before binding, and destroys any effect bound earlier.
    void BindEffect(HActTevEffectBase* made) {
        effect.reset(made);
        HActEventBase::Bind(made, clock->playData.get(), image.node(), Record());
    }
    // All human sets made here share the one slot member, so a second call with another fighter
    // would also redirect the first set. The actor slot is given to the set before it is attached.
    CHActHumanSet* AddHumanSet(Fighter* f) {
        auto* set = new CHActHumanSet();
        slot.fighterSlot = f->GetSlot();
        set->SetActorSlot(&slot);
        set->Attach(clock->playData.get(), image.node());
        clock->playData->sets[int(HActSetKind::kHuman)].push_back(set);
        return set;
    }
    // The new set holds no weapon: a test either calls SetWeapon on it or lets the effect under
    // test fill it.
    CHActArmsSet* AddArmsSet() {
        auto* set = new CHActArmsSet();
        set->Attach(clock->playData.get(), image.node());
        clock->playData->sets[int(HActSetKind::kArms)].push_back(set);
        return set;
    }

    CActionManager actions;
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
    // Declared in the order image, clock, effect, so that the reverse order of member destruction
    // agrees with TearDown.
    hactc_fixture::NodeImage image;
    std::unique_ptr<hactc_fixture::ClockedPlayData> clock;
    std::unique_ptr<HActTevEffectBase> effect;
    HActActorSlot slot;
};

}  // namespace hactc_weffect_test
}  // namespace

using hactc_weffect_test::HActcWeaponEffect;

// Hand 1 is worn if it holds something, otherwise hand 0. With the keep flag, the amount must be
// below the lowest durability held in either hand: for 20 against 15 and 40 nothing is worn,
// although the 40 in hand 1 would have lasted.
TEST_F(HActcWeaponEffect, DecreaseWearsTheActorsWeaponUnlessTheKeepFlagWouldBreakIt) {
    struct Case {
        int32_t amount, keep;
        int32_t left, right;  // held durabilities, 0 none
        int32_t wantLeft, wantRight;
    };
    const Case cases[] = {
        {30, 1, 0, 30, 0, 30},     // keep: amount equal to the weakest does nothing
        {10, 1, 0, 30, 0, 20},
        {10, 1, 50, 0, 40, 0},     // only hand 0 held: hand 0
        {10, 0, 50, 40, 50, 30},   // both held: only hand 1 is worn
        {20, 1, 15, 40, 15, 40},   // keep: the weaker hand 0 decides
    };
    for (const Case& c : cases) {
        MakeNode(kHActNodeActor, kHActSubHuman);
        Fighter* f = PlaceFighter();
        reactive_object* left = c.left != 0 ? Held(f, 0, c.left) : nullptr;
        reactive_object* right = c.right != 0 ? Held(f, 1, c.right) : nullptr;
        AddHumanSet(f);
        const HActEffectDef def = hactc_weffect_test::Def(kHActEffectDecreaseArms, {{52, c.amount}, {56, c.keep}});
        BindEffect(CreateHActEffectOfType(kHActEffectDecreaseArms, &def));
        effect->OnStart();
        if (left != nullptr) {
            EXPECT_EQ(left->durability, c.wantLeft) << c.amount << " " << c.keep;
        }
        if (right != nullptr) {
            EXPECT_EQ(right->durability, c.wantRight) << c.amount << " " << c.keep;
        }
        // Rebuilds the world so the next case starts with empty hands. The fighter, objects and
        // sets of this case must not be used after this point.
        TearDown();
        SetUp();
    }
}

TEST_F(HActcWeaponEffect, DecreaseWearsThroughTheHandsSoPairsStayEvenAndThePlayerEarnsTheBreak) {
    // The actor picks the object up as a fighter does (by its row): a paired kind brings its second piece
    // into the other hand.
    struct Case {
        const char* what;
        uint8_t weaponType;
        int32_t rowPoints, durability, amount;
        // Set for both single-weapon cases, so what separates them is the break itself: 10 - 10 =
        // 0 earns the row's 25 points and one count, while 40 - 10 = 30 earns neither.
        bool fromRecord;
        int32_t wantWorn, wantPartner;  // the partner's, -1 when there is none
        int64_t wantPoints;
        int32_t wantCounted;
    };
    const Case cases[] = {
        {"paired, worn", 11, 0, 40, 10, false, 30, 30, 0, 0},
        {"single, broken by the player", 1, 25, 10, 10, true, 0, -1, 25, 1},
        {"single, worn", 1, 25, 40, 10, true, 30, -1, 0, 0},
    };
    for (const Case& c : cases) {
        MakeNode(kHActNodeActor, kHActSubHuman);
        Fighter* f = PlaceFighter();
        ArmsParameter row = zelk_test::rop_row("PIPE");
        row.weapon_class = c.weaponType;
        row.durability = 100;
        row.points = c.rowPoints;
        uint32_t id = 0;
        reactive_object* worn = arms->SpawnObjectByName("PIPE", 0, 0, 0, &id);
        // The row is swapped in before the pick-up, because its weapon class decides whether a
        // partner appears: class 11 brings one, class 1 does not.
        worn->param = &row;
        worn->durability = c.durability;
        if (c.fromRecord) worn->state2 |= kObj2FromRecord;
        // A different overload from the one Held uses: it gets no weapon data and so works from
        // the object's row.
        f->m_arms.Take(worn, uint8_t(f->GetSlot()), 1, 0, 0);
        ASSERT_EQ(f->m_arms.GetObjectInHand(1), worn) << c.what;
        reactive_object* partner = f->m_arms.GetObjectInHand(0);
        ASSERT_EQ(partner != nullptr, c.wantPartner >= 0) << c.what;
        AddHumanSet(f);
        // Both totals are global, so they are zeroed just before the effect and again after the
        // checks, to keep cases and other tests from adding to each other.
        g_protagonistPoints = 0;
        ReactiveObjectBreakCounters::counted = 0;
        // The keep flag at 56 stays 0, which lets an amount of 10 use up a durability of 10. With
        // the flag set, that equal amount would do nothing.
        const HActEffectDef def = hactc_weffect_test::Def(kHActEffectDecreaseArms, {{52, c.amount}});
        BindEffect(CreateHActEffectOfType(kHActEffectDecreaseArms, &def));
        effect->OnStart();
        EXPECT_EQ(worn->durability, c.wantWorn) << c.what;
        if (partner != nullptr) {
            // The partner's durability is never set by the test and the row says 100, yet it must
            // end at 30, the same as the worn piece.
            EXPECT_EQ(partner->durability, c.wantPartner) << c.what;
        }
        EXPECT_EQ(g_protagonistPoints, c.wantPoints) << c.what;
        EXPECT_EQ(ReactiveObjectBreakCounters::counted, c.wantCounted) << c.what;
        g_protagonistPoints = 0;
        ReactiveObjectBreakCounters::counted = 0;
        TearDown();  // the objects go before the row they point at
        SetUp();
    }
}

TEST_F(HActcWeaponEffect, DeferredBreakActsWhenTheHeatActionEnds) {
    MakeNode(kHActNodeActor, kHActSubArms);
    CHActArmsSet* set = AddArmsSet();
    uint32_t id = 0;
    reactive_object* w = arms->SpawnObjectByName("BAT", 0, 0, 0, &id);
    set->SetWeapon(w, CHActArmsSet::kModeGenerated, CHActArmsSet::kSubLeave, nullptr, 7, 0);
    // The 1 at offset 52 is what defers the break. The next test leaves that word at 0 and sees
    // the break happen within OnStart.
    const HActEffectDef def = hactc_weffect_test::Def(kHActEffectBreakArms, {{52, 1}});
    BindEffect(CreateHActEffectOfType(kHActEffectBreakArms, &def));
    effect->OnStart();  // deferred: registered, not applied
    EXPECT_EQ(w->state & kObjBroken, 0u);
    ASSERT_EQ(clock->playData->registeredEffects.size(), 1u);
    EXPECT_EQ(clock->playData->registeredEffects[0], effect.get());
    // The test plays the part of the ending heat action here, calling the registered effect
    // through its HActEffectLast base.
    static_cast<HActEffectLast*>(effect.get())->ApplyAtEnd();
    EXPECT_NE(w->state & kObjBroken, 0u);
    // The set must let go of the weapon once it is broken, not keep pointing at it.
    EXPECT_EQ(set->GetWeapon(), nullptr);
    // The list holds a plain pointer to the effect, and TearDown destroys the effect before the
    // play data. Emptying the list first leaves no dangling entry behind.
    clock->playData->registeredEffects.clear();
}

TEST_F(HActcWeaponEffect, BreakOnAnActorBreaksBothHandsAndEmptyHandsDoNothing) {
    MakeNode(kHActNodeActor, kHActSubPlacedHuman);
    Fighter* f = PlaceFighter();
    reactive_object* left = Held(f, 0, 100);
    reactive_object* right = Held(f, 1, 100);
    AddHumanSet(f);
    const HActEffectDef def = hactc_weffect_test::Def(kHActEffectBreakArms, {});
    BindEffect(CreateHActEffectOfType(kHActEffectBreakArms, &def));
    effect->OnStart();
    // Hand 1 breaks first; without a broken form or an equipment slot that lets go of both hands, so the
    // object in hand 0 is put down whole.
    EXPECT_NE(right->state & kObjBroken, 0u);
    EXPECT_EQ(left->state & kObjBroken, 0u);
    EXPECT_EQ(left->state & kObjHeld, 0u);
    EXPECT_EQ(f->m_arms.GetHeldMask(), 0u);
    // The object from hand 0 still exists unbroken, so this second start shows that the effect
    // looks at what the hands hold now, not at what they held before.
    effect->OnStart();  // nothing left to break
    EXPECT_EQ(left->state & kObjBroken, 0u);
}

TEST_F(HActcWeaponEffect, NodesOtherThanActorsAndWeaponsDoNothing) {
    struct Case {
        int32_t kind, subKind;
    };
    const Case cases[] = {{kHActNodeCamera, 0}, {kHActNodeActor, kHActSubCustomArms}, {kHActNodeCustomObj, 0}};
    for (const Case& c : cases) {
        MakeNode(c.kind, c.subKind);
        CHActArmsSet* set = AddArmsSet();
        uint32_t id = 0;
        reactive_object* w = arms->SpawnObjectByName("BAT", 0, 0, 0, &id);
        w->durability = 100;
        // The node is given a real weapon so that a wrongly applied effect would show, as 100 - 10
        // = 90.
        set->SetWeapon(w, CHActArmsSet::kModeGenerated, CHActArmsSet::kSubLeave, nullptr, 7, 0);
        const HActEffectDef def = hactc_weffect_test::Def(kHActEffectDecreaseArms, {{52, 10}});
        BindEffect(CreateHActEffectOfType(kHActEffectDecreaseArms, &def));
        effect->OnStart();
        EXPECT_EQ(w->durability, 100) << c.kind << " " << c.subKind;
        TearDown();
        SetUp();
    }
}

TEST_F(HActcWeaponEffect, ControlTakesAnyHeldWeaponAndHoldsItAtTheNode) {
    MakeNode(kHActNodeActor, kHActSubArms);
    Fighter* f = PlaceFighter();
    reactive_object* w = Held(f, 1, 100, 9);
    AddHumanSet(f);
    CHActArmsSet* set = AddArmsSet();
    const HActEffectDef def =
        hactc_weffect_test::Def(kHActEffectControlFighterArms, {{52, 0}, {56, 63}, {60, -1}, {64, 0}, {68, 1}});
    BindEffect(CreateHActEffectOfType(kHActEffectControlFighterArms, &def));
    effect->OnStart();
    ASSERT_EQ(set->GetWeapon(), w);
    // The set records both the fighter and the hand-back mode, while the fighter's held mask drops
    // to 0: the weapon has one holder at a time.
    EXPECT_EQ(set->m_subMode, CHActArmsSet::kSubHandBack);
    EXPECT_EQ(set->GetOwner(), f);
    EXPECT_EQ(f->m_arms.GetHeldMask(), 0u);

    // Update takes the node's transform from the top of this thread's matrix stack, so the test
    // pushes a matrix of its own and pops it afterwards to leave the stack as it was. Elements 12
    // and 14 are the x and z translation.
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_TRUE(stack->push());
    stack->load_identity();
    stack->top[12] = 4.0f;
    stack->top[14] = -2.0f;
    // Starting the effect only hands the weapon over; placing it is left to Update.
    EXPECT_EQ(w->placedSwitch, 0);
    effect->Update();  // every later frame: the weapon follows the node, marked as placed
    stack->pop();
    EXPECT_EQ(w->placedSwitch, 1);
    EntityVec4 at;
    w->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.z, -2.0f);
    // An identity rotation gives the quaternion (0, 0, 0, 1), so the last component is 1.
    EXPECT_FLOAT_EQ(w->rotation[3], 1.0f);
    // A node turned a quarter about the vertical turns the drawn weapon with it, with no swing left over.
    ASSERT_TRUE(stack->push());
    const float quarter[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4, 0, -2, 1};
    stack->load(quarter);
    effect->Update();
    stack->pop();
    // A quarter turn about y has a quaternion y component of sin(45°) = 0.7071068. The absolute
    // value is compared because a quaternion and its negative describe the same rotation.
    EXPECT_NEAR(std::fabs(w->rotation[1]), 0.7071068f, 1e-5f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(w->draw_rotation[i], w->rotation[i]) << i;
        EXPECT_FLOAT_EQ(w->prev_rotation[i], w->rotation[i]) << i;
    }
}

// A generating control effect makes the weapon its definition names (the text at +32 of the heat-action
// table) and hands it to the node's weapon set, to be left in the world afterwards or removed by the flag at
// +56; a definition naming nothing makes none.
TEST_F(HActcWeaponEffect, GenerateMakesTheNamedWeaponAndKeepsOrRemovesItByItsFlag) {
    struct Case {
        const char* model;
        int32_t leave;
        bool made;
        int32_t subMode;
    };
    const Case cases[] = {{"BAT", 1, true, CHActArmsSet::kSubLeave},
                          {"BAT", 0, true, CHActArmsSet::kSubDelete},
                          {"", 1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.model << "' leave " << c.leave);
        auto* manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        // The weapon's name is text stored in the table, which the numeric words of Def cannot
        // supply. The definition is therefore written into a complete table and read back from it.
        zelk_test::HActCsvEffect fx;
        fx.name = "gen";
        fx.type = kHActEffectControlGenerateArms;
        fx.names[0] = c.model;
        fx.params[1] = uint32_t(c.leave);  // +56
        zelk_test::HActCsvEntry entry;
        entry.name = "h_gen";
        entry.effects = {fx};
        zelk_test::HActCsvSpec spec;
        spec.entries = {entry};
        std::string bytes = zelk_test::write_hact_table(spec);
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, bytes));
        const HActTableView& view = manager->GetResources()->GetTableView();
        uint32_t n = 0;
        const HActEffectDef* def = view.GetEffectDefs(view.GetEntry(0), &n);
        ASSERT_EQ(n, 1u);
        MakeNode(kHActNodeActor, kHActSubArms);
        // The play data is pointed at the manager holding the table before the effect starts, so
        // that the definition's name can be looked up there.
        clock->playData->m_manager = manager;
        CHActArmsSet* set = AddArmsSet();
        BindEffect(CreateHActEffectOfType(kHActEffectControlGenerateArms, def));
        effect->OnStart();
        reactive_object* w = set->GetWeapon();
        // Fatal on a mismatch, because the branch below dereferences the weapon whenever one is
        // expected.
        ASSERT_EQ(w != nullptr, c.made);
        if (c.made) {
            uint8_t key[16];
            MakeUpperNameKey16("BAT", key);
            EXPECT_EQ(std::memcmp(w->params.key, key, 16), 0);
            EXPECT_EQ(set->m_mode, CHActArmsSet::kModeGenerated);
            EXPECT_EQ(set->m_subMode, c.subMode);
        } else {
            // With an empty name the set stays in its initial mode even though the leave flag is
            // 1.
            EXPECT_EQ(set->m_mode, CHActArmsSet::kModeNone);
        }
        TearDown();
        SetUp();
    }
}
