#include "src/fighter/fighter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "src/effect/entity_module.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/fighter/fighter_lines.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_motion_effects.h"
#include "src/motion/human_motion.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/kctd_writer.h"

namespace {

using fighter_test::Record;

TEST(Fighter, ConstructionTakesTheRecordsValues) {
    FighterSpawnRecord r = Record(kRoleNamedEnemy, 250, "0123456789012345678901234567890");  // 31 characters
    r.flags = kSpawnBattleFlag27;
    r.baseFlags = 0x40;
    r.slot = 7;
    r.entityNumber = 1234;
    r.position[1] = 2.5f;
    r.heading = 0x4000;
    Fighter f(r);
    EXPECT_STREQ(f.name, "0123456789012345678901234567890");
    EXPECT_EQ(f.GetSlot(), 7);
    EXPECT_EQ(f.GetRole(), kRoleNamedEnemy);
    EXPECT_TRUE(f.IsNamedEnemy());
    EXPECT_EQ(f.GetEntityNumber(), 1234);
    EXPECT_TRUE(f.IsSpawnFlag6());
    EXPECT_TRUE(f.IsBattleFlag27());
    EXPECT_TRUE(f.IsNewThisFrame());
    EXPECT_EQ(f.GetState(), kFighterStateNone);
    EXPECT_EQ(f.GetMoveset(), 233);
    EXPECT_EQ(f.GetStepSpeedPercent(), 550);
    EXPECT_EQ(f.GetAngle(), 0x4000);
    EXPECT_FLOAT_EQ(f.m_position.y, 2.5f);
    auto* module = dynamic_cast<CHActInterfaceFighter*>(f.FindModuleByName("CHActInterfaceFighter"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetFighter(), &f);
}

// The fighter is a person of the scene: drawn with its record's model, and one of the live humans the
// visible manager prepares and draws (a fighter outside that list would never be ready to show).
TEST(Fighter, IsALiveHumanDrawnWithTheRecordsModel) {
    FighterSpawnRecord r = Record();
    MakeNameKey(r.modelKey, "c_am_thug");
    const uint32_t before = LiveHumanList.count;
    auto* f = new Fighter(r);
    // Without the model tables loaded the draw resolves the record's unknown model to the default one.
    EXPECT_STREQ(reinterpret_cast<const char*>(f->GetDraw()->m_modelKey) + 2, "c_em_default");
    EXPECT_EQ(LiveHumanList.count, before + 1);
    EXPECT_EQ(LiveHumanList.last, f);
    delete f;
    EXPECT_EQ(LiveHumanList.count, before);
    for (const Human* h = LiveHumanList.first; h != nullptr; h = h->m_nextLive) EXPECT_NE(h, f);
}

TEST(Fighter, AFullLengthDisplayNameIsCutToThirtyOneCharacters) {
    FighterSpawnRecord r{};
    std::memset(r.displayName, 'x', sizeof r.displayName);  // no terminator in the record
    Fighter f(r);
    EXPECT_EQ(std::strlen(f.name), 31u);
}

TEST(Fighter, SetUpGivesAFighterAtZeroHealthOnePoint) {
    Fighter f(Record(kRoleEnemy, 0));
    f.stateFlags |= kStateFlagDead | kStateFlagKnockedOut;
    f.OnSetup();
    EXPECT_EQ(f.GetHealth(), 1);
    EXPECT_FALSE(f.IsDead());
    EXPECT_EQ(f.stateFlags & kStateFlagKnockedOut, 0u);
    EXPECT_EQ(f.GetRequestedState(), 0);
    EXPECT_EQ(f.stepValue, 0);
}

TEST(Fighter, SnapshotCarriesHealthSlotsAndFlags) {
    FighterSpawnRecord r = Record(kRoleEnemy, 80);
    r.slot = 4;
    Fighter f(r);
    f.OnSetup();
    f.status->hp = 30;
    f.stateFlags |= kStateFlagLeaving;
    f.timedGuardHit = 1;
    Fighter::Snapshot s;
    EXPECT_EQ(f.FillSnapshot(&s), 1);
    EXPECT_EQ(s.hp, 30);
    EXPECT_EQ(s.maxHp, 80);
    EXPECT_EQ(s.slot, 4);
    EXPECT_EQ(s.lastAttackerSlot, 255);
    EXPECT_EQ(s.flags, (1u << 31) | (1u << 30) | (1u << 25));
}

// The snapshot's matrix is the motion's world matrix: a fighter turned a quarter shows its turned axes.
TEST(Fighter, SnapshotCarriesTheMotionsWorldMatrix) {
    Fighter f(Record(kRoleEnemy, 80));
    f.m_motion = new Motion::HumanMotion(&f, 0);
    f.OnSetup();
    const float at[4] = {1, 2, 3, 0};
    f.m_motion->SetPositionAndHeading(at, 0x4000);
    Fighter::Snapshot s;
    f.FillSnapshot(&s);
    const float* world = f.m_motion->GetWorldMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(s.matrix[r][c], world[4 * r + c]) << r << " " << c;
    EXPECT_NEAR(s.matrix[0][0], 0.0f, 1e-5f) << "turned";
    EXPECT_FLOAT_EQ(s.matrix[3][0], 1.0f);
    EXPECT_FLOAT_EQ(s.matrix[3][2], 3.0f);
    delete f.m_motion;
    f.m_motion = nullptr;
}

// Bit 25 of the snapshot is the answer of the fighter's first module: set without modules, cleared while the
// first module keeps the fighter hidden.
TEST(Fighter, SnapshotBit25FollowsTheFirstModulesAnswer) {
    struct Module : EntityModule {
        int32_t ForwardQuery() override { return answer; }
        int32_t answer = 1;
    };
    Fighter f(Record(kRoleEnemy, 80));
    f.OnSetup();
    Fighter::Snapshot s;
    f.FillSnapshot(&s);
    EXPECT_NE(s.flags & (1u << 25), 0u) << "no module";
    auto* module = new Module;
    uint8_t key[32];
    AttachEntityModule(&f, key, "Module", module);
    for (int32_t answer : {0, 1, 7}) {
        module->answer = answer;
        f.FillSnapshot(&s);
        EXPECT_EQ((s.flags & (1u << 25)) != 0, answer != 0) << answer;
    }
    RemoveEntityModule(&f, "Module");
}

TEST(Fighter, PlacementIsSavedAndRestored) {
    Fighter f(Record());
    f.SetPosition(EntityVec4{1, 2, 3, 0});
    f.SetAngle(0x1234);
    f.SavePlacement();
    f.SetPosition(EntityVec4{9, -80, 9, 0});
    f.SetAngle(0);
    f.airborneFrames = 200;
    f.RestorePlacement();
    EntityVec4 p;
    f.GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_EQ(f.GetAngle(), 0x1234);
    EXPECT_EQ(f.GetAirborneFrames(), 0);
    EXPECT_TRUE(f.stateFlags & kStateFlagPlacementRestored);
}

// A restored placement drops onto the ground within 100 below the saved point, unless the fighter was
// placed from an entity (then its saved height stands); with no ground in reach the saved point stands.
TEST(Fighter, ARestoredPlacementLandsOnTheGroundBelowUnlessPlacedFromAnEntity) {
    // A floor at height 0 over [0, 4] x [0, 4].
    std::vector<uint8_t> block = zelk_test::write_kctd(
        zelk_test::kctd_single_leaf({{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}}, {{0, 1, 2}, {2, 1, 3}}, {}));
    const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
    ASSERT_NE(set, ct::kInvalidHandle);
    struct Case {
        uint32_t flags;
        float x, y, expectedY;
    };
    const Case cases[] = {
        {0, 1, 2.5f, 0.0f},                  // lands
        {kSpawnTookEntity, 1, 2.5f, 2.5f},   // keeps the entity's height
        {0, 1, 120.0f, 120.0f},              // the ground is more than 100 below
        {0, 9, 2.5f, 2.5f},                  // nothing below
    };
    for (const Case& c : cases) {
        FighterSpawnRecord r = Record();
        r.flags = c.flags;
        Fighter f(r);
        f.SetPosition(EntityVec4{c.x, c.y, 1, 0});
        f.SavePlacement();
        f.SetPosition(EntityVec4{9, -80, 9, 0});
        f.RestorePlacement();
        EntityVec4 p;
        f.GetPosition(&p);
        EXPECT_FLOAT_EQ(p.y, c.expectedY) << c.flags << " " << c.x << " " << c.y;
        EXPECT_FLOAT_EQ(p.x, c.x);
    }
    ct::remove(set);
}

// The motion-effect step binds a fighter's effect list to its skeleton, except the training dummy's: it
// answers 5 and leaves its list as it is (a spent entry is not even swept out).
TEST(Fighter, TheTrainingDummyBindsNoMotionEffects) {
    for (uint8_t role : {kRoleEnemy, kRoleMannequin}) {
        Fighter f(Record(role));
        f.OnSetup();
        HumanEffectList list;
        list.count = 1;  // one entry whose player is gone: binding sweeps it out
        const int32_t answer = f.PlayMotionEffectList(&list, 1.0f);
        EXPECT_EQ(answer, role == kRoleMannequin ? 5 : 0) << int(role);
        EXPECT_EQ(list.GetCount(), role == kRoleMannequin ? 1u : 0u) << int(role);
    }
}

bool g_blockEverything = false;
uint32_t g_lastClass = 0;
bool ScriptedLine(const float*, const float*, uint32_t collisionClass) {
    g_lastClass = collisionClass;
    return g_blockEverything;
}

TEST(Fighter, LinesOfSightAskTheCollisionClassOfTheQuestion) {
    const FighterLineQuery before = SetFighterLineQuery(&ScriptedLine);
    Fighter a(Record()), b(Record());
    g_blockEverything = false;
    EXPECT_TRUE(a.HasLineOfSightTo(&b, 0));
    EXPECT_EQ(g_lastClass, 4u);
    EXPECT_TRUE(a.HasClearLineTo(&b));
    EXPECT_EQ(g_lastClass, 19u);
    const float ahead[3] = {0, 0, 1};
    EXPECT_FALSE(a.IsPathBlocked(ahead));
    EXPECT_EQ(g_lastClass, 1u);
    g_blockEverything = true;
    EXPECT_TRUE(a.IsPathBlocked(ahead));
    EXPECT_FALSE(a.HasLineOfSightTo(&b, 0));
    EXPECT_FALSE(a.HasLineOfSightTo(nullptr, 0));
    EXPECT_FALSE(a.HasLineOfSightToSlot(3, 0));  // no manager: no fighter in that slot
    SetFighterLineQuery(before);
}

TEST(FighterKindTable, ProtagonistRowsAndTheTableBounds) {
    EXPECT_EQ(GetFighterKindCount(), 178u);
    const char* names[4] = {"HODAN", "SEKIMON", "TORIGAI", "MINEGAWA"};
    for (uint32_t k = 0; k < 4; ++k) {
        const FighterKindEntry* e = GetFighterKindEntry(k);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->kindName, names[k]);
        EXPECT_EQ(e->role, 1);
        EXPECT_EQ(e->baseValueA, 1000);
        EXPECT_EQ(e->height, 185);
        EXPECT_EQ(e->classValue, 9 + k);
        EXPECT_EQ(e->level, 10);
    }
    int roleCount[7] = {};
    for (uint32_t k = 0; k < GetFighterKindCount(); ++k) ++roleCount[GetFighterKindTable()[k].role];
    EXPECT_EQ(roleCount[2], 30);
    EXPECT_EQ(roleCount[4], 130);
    EXPECT_EQ(roleCount[3], 13);
    EXPECT_EQ(roleCount[6], 1);
    EXPECT_EQ(GetFighterKindEntry(178), nullptr);
}

TEST(Fighter, SmallQuestionsOfInputGrabsAndTheInteractionPoint) {
    Fighter f(Record());
    f.OnSetup();
    fighter_test::Frame(f);
    f.inputRecord.pressed = 1u << 12;
    EXPECT_TRUE(f.IsCommand12());
    EXPECT_FALSE(f.IsCommand7OrState23());
    EXPECT_TRUE(f.CanBeGrabbed());
    f.protectFlags |= 1u << 22;
    EXPECT_FALSE(f.CanBeGrabbed());
    f.SetPosition(EntityVec4{1, 0, 1, 0});
    f.SetAngle(0x4000);
    EntityVec4 p = f.GetInteractionPoint();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.w, 0.72f);
    f.neutralMode = 5;
    p = f.GetInteractionPoint();
    EXPECT_NEAR(p.x, 3.0f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
}

TEST(Fighter, OnlyAPadDrivenFighterAnswersTheCameraButtonAndStickQueries) {
    struct Case {
        int32_t inputMode;
        bool padDriven;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        Fighter f(Record());
        f.SetInputMode(c.inputMode);
        f.inputRecord.held = 1u << 4;  // pad 0x40 only
        f.returnButtonHeld = 1;
        f.m_cameraStick[0] = 0.5f;
        EXPECT_EQ(f.IsButtonPressed4(), c.padDriven ? 1 : 0) << c.inputMode;
        EXPECT_EQ(f.IsButtonPressed5(), 0) << c.inputMode;
        EXPECT_EQ(f.IsReturnButtonHeld(), c.padDriven ? 1 : 0) << c.inputMode;
        EXPECT_FLOAT_EQ(f.GetStickZ(), c.padDriven ? 0.5f : 0.0f) << c.inputMode;
        f.inputRecord.held = 1u << 5;  // pad 0x80 only
        EXPECT_EQ(f.IsButtonPressed4(), 0) << c.inputMode;
        EXPECT_EQ(f.IsButtonPressed5(), c.padDriven ? 1 : 0) << c.inputMode;
    }
}

// The pad accessors answer only for a pad-driven fighter; "triggered" reads the pressed mask on the first
// pad (input mode 2) and the held mask on the second (mode 3).
TEST(Fighter, ThePadAccessorsReadTheHeldOrPressedButtonsByInputMode) {
    struct Case {
        int32_t inputMode;
        uint16_t held, pressed;
        int32_t p0, p6, p7, t6, t7;
    };
    const Case cases[] = {
        {1, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0},
        {2, 1u << 0, 0, 1, 0, 0, 0, 0},
        {2, 1u << 6, 1u << 7, 0, 1, 0, 0, 1},
        {3, 1u << 6, 1u << 7, 0, 1, 0, 1, 0},
        {3, 1u << 7, 0, 0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        Fighter f(Record());
        f.SetInputMode(c.inputMode);
        f.inputRecord.held = c.held;
        f.inputRecord.pressed = c.pressed;
        EXPECT_EQ(f.IsButtonPressed0(), c.p0) << c.inputMode << " " << c.held;
        EXPECT_EQ(f.IsButtonPressed6(), c.p6) << c.inputMode << " " << c.held;
        EXPECT_EQ(f.IsButtonPressed7(), c.p7) << c.inputMode << " " << c.held;
        EXPECT_EQ(f.IsButtonTriggered6(), c.t6) << c.inputMode << " " << c.held;
        EXPECT_EQ(f.IsButtonTriggered7(), c.t7) << c.inputMode << " " << c.held;
    }
}

// A plain fighter (neither player nor enemy) takes moveset 120 whatever it picks up.
TEST(Fighter, APlainFighterTakesMoveset120WhenItsHandsChange) {
    Fighter f(Record());
    f.OnSetup();
    EXPECT_EQ(f.moveset, 233);
    reactive_object bottle;
    WeaponParamRecord params;
    params.kind = 1;
    ASSERT_TRUE(f.m_arms.Take(&bottle, &params, 9, 1, 1, 1));
    f.RefreshMoveset();  // the hands record's change step
    EXPECT_EQ(f.moveset, 120);
    f.m_arms.Drop(HumanArmsSlots::kBothHands, 1);
}

// Once released, a fighter's hands record no longer tells the fighter of changes: letting go of an object
// afterwards leaves the fighter's input history alone (a live fighter's moveset refresh clears it).
TEST(Fighter, AReleasedFighterNoLongerHearsOfItsHandsChanging) {
    for (bool released : {false, true}) {
        Fighter f(Record());
        f.OnSetup();
        if (released) f.ReleaseAttachments();
        reactive_object bottle;
        WeaponParamRecord params;
        params.kind = 1;
        ASSERT_TRUE(f.m_arms.Take(&bottle, &params, 9, 1, 1, 1));
        f.inputRecord.pressed = 0x1234;
        f.PushInputHistory();
        f.m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        bool kept = false;
        for (const FighterInputRecord& r : f.inputHistory) kept = kept || r.pressed == 0x1234;
        EXPECT_EQ(kept, released) << released;
    }
}

}  // namespace
