#include "src/action/act_arms_dispose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_superstar.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/entity/wall.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_hits.h"
#include "src/hud/enemy_gauge.h"
#include "src/hud/press_notice.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_actor.h"
#include "src/reactive_object/reactive_object.h"
#include "src/scene/frame_jobs.h"
#include "src/scene/pickup_batch.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_names.h"
#include "src/vosk_physics/actor_shape.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/support/empty_stage_area_io.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/actor_shape_desc_writer.h"
#include "tests/support/rbb_writer.h"
#include "tests/support/rop_writer.h"
#include "tests/support/world_object_payload.h"

namespace {
namespace arms_test {

// The factory of the tests: every key makes an object of a kind row the test owns, built and registered as
// the kind table's factory does, unless the key names "NOKIND". The rows copy a template the test sets.
ArmsParameter g_nextRow;
int32_t g_nextLoading = 0;
int32_t g_created = 0;
std::deque<ArmsParameter> g_rows;  // outlive the objects that point at them

// An object that counts what the manager tells it.
class SpyObject : public reactive_object {
public:
    using reactive_object::reactive_object;
    void OnUnlisted() override {
        ++sleeps;
        reactive_object::OnUnlisted();
    }
    void RefreshBody() override {
        ++proximitySteps;
        reactive_object::RefreshBody();
    }
    void Knock() override {
        ++knocks;
        reactive_object::Knock();
    }
    void Deactivate() override {
        ++deactivations;
        reactive_object::Deactivate();
    }
    void Update() override {
        ++updates;
        reactive_object::Update();
    }
    int32_t sleeps = 0, proximitySteps = 0, knocks = 0, deactivations = 0, updates = 0;
};
SpyObject* Spy(reactive_object* o) { return static_cast<SpyObject*>(o); }

// An object whose kind's files take some set-up steps to arrive.
class LoadingObject : public SpyObject {
public:
    LoadingObject(int32_t steps, const EntityVec4& position, const float rotation[4], const uint8_t key[16],
                  const ArmsParameter* row, int32_t mode)
        : SpyObject(position, rotation, key, row, -1, mode, 1, 1), stepsLeft(steps) {}
    void OnSetup() override {
        reactive_object::OnSetup();
        setup_pending = 1;
    }
    int32_t TryFinishSetup() override { return --stepsLeft > 0 ? 0 : reactive_object::TryFinishSetup(); }
    int32_t stepsLeft;
};

reactive_object* MakeObject(const uint8_t key[16], const EntityVec4& position, const float rotation[4],
                            int32_t mode, int32_t, int32_t, int32_t) {
    char name[17];
    ReadNameKey16(key, name);
    if (std::strcmp(name, "NOKIND") == 0) return nullptr;
    g_rows.push_back(g_nextRow);
    ArmsParameter* row = &g_rows.back();
    std::memcpy(row->name_key, key, 16);
    reactive_object* o = g_nextLoading > 0 ? new LoadingObject(g_nextLoading, position, rotation, key, row, mode)
                                           : new SpyObject(position, rotation, key, row, -1, mode, 1, 1);
    RegisterNamedEntity(o, name);
    ++g_created;
    return o;
}

class ArmsDispose : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &MakeObject;
        g_nextRow = zelk_test::rop_row("ROW");
        g_nextLoading = 0;
        g_created = 0;
        MissionAttributeStandIn = 0xFFFFFFFFu;  // no mission: bits 30 and 31 set
        EscapeMissionStandIn = PursuitMissionStandIn = 0;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_rows.clear();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        CScenarioState::SetNamedFlag(915, 0);
        SetArmsSegmentQuery(nullptr);
    }
    reactive_object* Spawn(const char* name, float x = 0, float y = 0, float z = 0) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        const float identity[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key, EntityVec4{x, y, z, 0}, identity, 0, 1, 1, nullptr);
    }
    reactive_object* Remains(const char* name) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        const float identity[4] = {0, 0, 0, 1};
        return arms->SpawnReplacement(key, EntityVec4{}, identity, 0);
    }
    Fighter* PlacePlayer(float x, float z, int32_t heading) {
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.baseValueA = 100;
        auto* p = new Fighter(r, fighters);
        p->OnSetup();
        p->SetPosition(EntityVec4{x, 0, z, 0});
        p->SetAngle(heading);
        fighters->aliveMask |= SlotBit(0);
        fighters->activeMask |= SlotBit(0);
        fighters->roles[0] = kRolePlayer;
        fighters->playerSlot = 0;
        return p;
    }

    CActionManager actions;
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
};

TEST_F(ArmsDispose, KindKeysHoldFifteenUpperCaseCharactersInSwappedHalves) {
    uint8_t key[16];
    MakeUpperNameKey16("weQeb1008", key);
    // "WEQEB100" reversed, then "8" and seven zeros reversed.
    const uint8_t expected[16] = {'0', '0', '1', 'B', 'E', 'Q', 'E', 'W', 0, 0, 0, 0, 0, 0, 0, '8'};
    EXPECT_EQ(std::memcmp(key, expected, 16), 0);
    MakeUpperNameKey16("ABCDEFGHIJKLMNOPQRS", key);
    char back[17];
    ReadNameKey16(key, back);
    EXPECT_STREQ(back, "ABCDEFGHIJKLMNO");  // 15 characters and a zero
}

TEST_F(ArmsDispose, TheCreationPastTwelveEightyIsRefusedAndChangesNothing) {
    for (uint32_t i = 0; i < kMaxWorldObjects; ++i) ASSERT_NE(Spawn("WEQEB1008"), nullptr) << i;
    const uint32_t counter = arms->nextIdNumber;
    EXPECT_EQ(Spawn("WEQEB1008"), nullptr);
    EXPECT_EQ(arms->nextIdNumber, counter);
    EXPECT_EQ(arms->GetObjectCount(), kMaxWorldObjects);
    EXPECT_EQ(g_created, int32_t(kMaxWorldObjects));  // the factory was not asked
    const float identity[4] = {0, 0, 0, 1};
    uint8_t key[16];
    MakeUpperNameKey16("X", key);
    EXPECT_EQ(arms->SpawnReplacement(key, EntityVec4{}, identity, 0), nullptr);
    EXPECT_EQ(arms->nextIdNumber, counter);
}

TEST_F(ArmsDispose, IdsWrapInSixteenBitsAndSkipIdsInUse) {
    arms->nextIdNumber = 0xFFFF;
    reactive_object* a = Spawn("A");
    reactive_object* b = Spawn("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetId(), 0x3700FFFFu);
    EXPECT_EQ(b->GetId(), 0x37000000u);
    // An entity of another manager holds the next id: it is skipped.
    reactive_object stranger;
    stranger.SetObjectId(0x37000001u);
    reactive_object* c = Spawn("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetId(), 0x37000002u);
    // A caller's own free id is kept, a used one replaced.
    uint8_t key[16];
    MakeUpperNameKey16("D", key);
    const float identity[4] = {0, 0, 0, 1};
    uint32_t wanted = 0x37001234u;
    ASSERT_NE(arms->SpawnObjectAt(key, EntityVec4{}, identity, 0, 1, 1, &wanted), nullptr);
    EXPECT_EQ(wanted, 0x37001234u);
    wanted = 0x37001234u;
    ASSERT_NE(arms->SpawnObjectAt(key, EntityVec4{}, identity, 0, 1, 1, &wanted), nullptr);
    EXPECT_EQ(wanted, 0x37000003u);
}

TEST_F(ArmsDispose, FactoryRefusalCreatesNothing) {
    EXPECT_EQ(Spawn("NOKIND"), nullptr);
    EXPECT_EQ(arms->GetObjectCount(), 0u);
}

TEST_F(ArmsDispose, TheRemainsPastThreeTwentyStartTheOldestVanishing) {
    std::vector<reactive_object*> remains;
    for (uint32_t i = 0; i < kRemainsPoolNodes; ++i) remains.push_back(Remains("BROKEN"));
    EXPECT_EQ(arms->GetFreeRemainsNodes(), 0u);
    for (reactive_object* r : remains) EXPECT_EQ(r->lifetime, 0.0f);
    remains[1]->lifetime = 5.0f;  // already vanishing: left as it is
    reactive_object* next = Remains("BROKEN");
    EXPECT_EQ(remains[0]->lifetime, 60.0f);
    reactive_object* after = Remains("BROKEN");
    EXPECT_EQ(remains[1]->lifetime, 5.0f);
    EXPECT_EQ(remains[2]->lifetime, 0.0f);
    const std::vector<int32_t> ids = arms->RemainsIds();
    ASSERT_EQ(ids.size(), kRemainsPoolNodes);
    EXPECT_EQ(ids.front(), int32_t(remains[2]->GetId()));
    EXPECT_EQ(ids[ids.size() - 2], int32_t(next->GetId()));
    EXPECT_EQ(ids.back(), int32_t(after->GetId()));
    // Removing registered remains gives their node back.
    EXPECT_EQ(arms->DeleteEntity(after), 1);
    EXPECT_EQ(arms->GetFreeRemainsNodes(), 1u);
}

TEST_F(ArmsDispose, TheMissionsUnboundedBattleBoxIsLimitedInHeightOnTheRoofStages) {
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    CMissionCommand command(nullptr);
    struct Case {
        int32_t stage;
        bool withWall;  // a battle-area wall that holds no walls yet gives the same unbounded box
        float centreY, halfY;
    };
    const Case cases[] = {
        {84, false, 54.0f, 46.0f},
        {86, false, 54.0f, 46.0f},
        {86, true, 54.0f, 46.0f},
        {85, false, 0.0f, 3.4028235e38f},
    };
    for (const Case& c : cases) {
        stage->m_stageId = c.stage;
        CActBattleAreaLimitWall* wall =
            c.withWall ? new CActBattleAreaLimitWall(kBattleAreaWallActionId, 11, 2, kActionNoParent) : nullptr;
        command.ResetBattleArea();
        EXPECT_EQ(arms->activeBoxCentre[1], c.centreY) << c.stage;
        EXPECT_EQ(arms->activeBoxHalfExtents[1], c.halfY) << c.stage;
        if (wall != nullptr) wall->DestroyNow();
    }
    stage->m_stageId = 84;
    // A battle (attribute bit 30 without 31): the objects are not fixed in place and can wake.
    MissionAttributeStandIn = 0x40000000u;
    reactive_object* low = Spawn("LOW", 0, 7.9f, 0);
    reactive_object* high = Spawn("HIGH", 0, 50.0f, 0);
    reactive_object* sky = Spawn("SKY", 0, 100.5f, 0);
    command.ResetBattleArea();
    EXPECT_FALSE(arms->IsAwake(low));
    EXPECT_TRUE(arms->IsAwake(high));
    EXPECT_FALSE(arms->IsAwake(sky));
    // A box bounded in any one of x, y, z is kept as given.
    const float centre[4] = {0, 0, 0, 0};
    const float narrow[4] = {1e6f, 1e6f, 10.0f, 0};
    arms->SetActiveBox(centre, narrow);
    EXPECT_EQ(arms->activeBoxHalfExtents[1], 1e6f);
}

TEST_F(ArmsDispose, ABattleBoxWakesOnlyWhatLiesInsideOrIsForced) {
    MissionAttributeStandIn = 0x40000000u;  // a battle: nothing is fixed in place
    reactive_object* inside = Spawn("IN", 1, 0, 1);
    reactive_object* outside = Spawn("OUT", 20, 0, 0);
    g_nextRow.object_class = kKindCategoryMotionObject;
    reactive_object* motion = Spawn("MOTION", 30, 0, 0);
    const float centre[4] = {0, 0, 0, 0};
    const float half[4] = {5, 5, 5, 0};
    arms->SetActiveBox(centre, half);
    EXPECT_TRUE(arms->IsAwake(inside));
    EXPECT_FALSE(arms->IsAwake(outside));
    EXPECT_TRUE(arms->IsAwake(motion));
    EXPECT_EQ(Spy(outside)->sleeps, 1);  // everything slept first
    arms->WakeObject(outside, 0);
    EXPECT_FALSE(arms->IsAwake(outside));
    arms->WakeObject(outside, 1);
    EXPECT_TRUE(arms->IsAwake(outside));
    const float grown[4] = {50, 50, 50, 0};
    arms->SetActiveBox(centre, grown);
    EXPECT_TRUE(arms->IsAwake(outside));
    // Never-wake objects stay asleep even when forced.
    outside->state |= kObjRetired;
    arms->SetActiveBox(centre, grown);
    EXPECT_FALSE(arms->IsAwake(outside));
}

TEST_F(ArmsDispose, InModeThreeAnOutsideObjectSleepsWhenItsSetUpCompletes) {
    MissionAttributeStandIn = 0x40000000u;  // a mission without bit 31: mode 3
    arms->Update();
    ASSERT_EQ(arms->mode, 3);
    EXPECT_EQ(arms->frozen, 1);
    g_nextLoading = 2;
    reactive_object* plain = Spawn("PLAIN", 3, 0, 0);
    g_nextRow.object_class = kKindCategoryMotionObject;
    reactive_object* motion = Spawn("MOTION", 3, 0, 0);
    g_nextRow.object_class = 0;
    reactive_object* stay = Spawn("STAY", 3, 0, 0);
    stay->state |= kObjWantsUpdates;
    ASSERT_TRUE(arms->IsAwake(plain));  // loading objects are always woken
    arms->Update();  // still loading
    EXPECT_TRUE(arms->IsAwake(plain));
    arms->Update();  // set-up completes
    EXPECT_FALSE(arms->IsAwake(plain));
    EXPECT_TRUE(arms->IsAwake(motion));
    EXPECT_TRUE(arms->IsAwake(stay));
    EXPECT_EQ(Spy(motion)->proximitySteps, 0);  // frozen: no proximity step
    EXPECT_EQ(Spy(motion)->updates, 2);
}

TEST_F(ArmsDispose, TheProximityStepWakesADormantObjectNearAFighterUnlessTheManagerIsFrozen) {
    PlacePlayer(0.5f, 0.0f, 0);
    struct Case {
        uint32_t attributes;
        int32_t mode;
        bool wakes;
    };
    // Bit 31 without bit 30: mode 1, outside free roam; neither: mode 3, frozen.
    for (const Case& c : {Case{0x80000000u, 1, true}, Case{0x00000000u, 3, false}}) {
        SCOPED_TRACE(c.mode);
        MissionAttributeStandIn = c.attributes;
        arms->Update();
        ASSERT_EQ(arms->mode, c.mode);
        g_nextRow.object_class = kKindCategoryMotionObject;  // stays awake in every mode
        reactive_object* o = Spawn("NEAR", 0, 0, 0);
        ASSERT_TRUE(arms->IsAwake(o));
        ops::ActorShape* noBody = nullptr;
        o->body_block.bodies = &noBody;  // set up, with no body yet
        o->body_block.count = 1;
        o->state |= kObjDormant;
        arms->Update();
        EXPECT_EQ((o->state & kObjDormant) == 0, c.wakes);
        ops::DestroyActorShape(noBody);
        o->body_block.bodies = nullptr;
        o->body_block.count = 0;
    }
}

TEST_F(ArmsDispose, ModesFollowTheMissionAndSetTheWakeMargin) {
    struct Case {
        uint32_t attributes;
        int32_t escape;
        int32_t mode;
        float margin;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 0, 1, 2.0f}, {0xFFFFFFFFu, 1, 2, 7.0f}, {0x40000000u, 0, 3, 2.0f}, {0x40000000u, 1, 2, 7.0f}};
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        EscapeMissionStandIn = c.escape;
        arms->Update();
        EXPECT_EQ(arms->mode, c.mode) << c.attributes << " " << c.escape;
        EXPECT_EQ(arms->wakeMargin, c.margin);
    }
    EscapeMissionStandIn = 0;
}

// A manager that notes the kinds its update hands to the entity recording.
class RecordingArms : public CActArmsDispose {
public:
    using CActArmsDispose::CActArmsDispose;
    void DispatchRecorded(uint32_t kind) override { dispatched.push_back(kind); }
    std::vector<uint32_t> dispatched;
};

// Every frame hands kind 13 to the entity recording, except while the manager is frozen: the frame that
// enters mode 3 still dispatches (the mode is taken after the dispatch), the frames after it do not.
TEST_F(ArmsDispose, EachFrameHandsItsKindToTheRecordingUnlessFrozen) {
    arms->DestroyNow();
    auto* recording = new RecordingArms(kArmsDisposeActionId, 11, 2, kActionNoParent);
    arms = recording;
    recording->Update();
    EXPECT_EQ(recording->dispatched, std::vector<uint32_t>{13u});
    MissionAttributeStandIn = 0;  // attribute bit 31 clear: mode 3
    recording->Update();
    EXPECT_EQ(recording->frozen, 1);
    recording->Update();
    EXPECT_EQ(recording->dispatched, (std::vector<uint32_t>{13u, 13u}));
    MissionAttributeStandIn = 0xFFFFFFFFu;
    recording->Update();  // leaves mode 3 only after this frame's dispatch
    recording->Update();
    EXPECT_EQ(recording->dispatched, (std::vector<uint32_t>{13u, 13u, 13u}));
}

TEST_F(ArmsDispose, ABrokenObjectStaysUntilItsBreakSoundStops) {
    reactive_object* plain = Spawn("PLAIN");
    reactive_object* broken = Spawn("BROKEN");
    const uint32_t plainId = plain->GetId();
    plain->state |= kObjDisposeRequested;
    broken->state |= kObjDisposeRequested | kObjBroken;
    broken->soundStatus = 1;
    arms->Update();
    EXPECT_EQ(arms->GetObjectCount(), 1u);
    EXPECT_EQ(arms->GetObject(0), broken);
    EXPECT_EQ(registry.FindById(plainId), nullptr);
    EXPECT_TRUE(broken->state & kObjRemovalStarted);
    EXPECT_EQ(Spy(broken)->deactivations, 1);
    EXPECT_NE(broken->state & kObjSwitchedOff, 0u);
    broken->soundStatus = 2;
    arms->Update();
    EXPECT_EQ(arms->GetObjectCount(), 1u);
    broken->soundStatus = 0;
    arms->Update();
    EXPECT_EQ(arms->GetObjectCount(), 0u);
}

TEST_F(ArmsDispose, RemovedObjectsLeaveEveryListThatPointsAtThem) {
    reactive_object* a = Spawn("A");
    reactive_object* b = Spawn("B");
    arms->AddPlacedObject(a);
    arms->AddEffectObject(a);
    arms->AddPlacedObject(b);
    arms->AddChipLink(a);
    a->state |= kObjDisposeRequested;
    arms->Update();
    EXPECT_EQ(arms->GetPlacedObjectCount(), 1u);
    EXPECT_EQ(arms->GetPlacedObject(0), b);
    EXPECT_TRUE(arms->effectObjects.empty());
    EXPECT_EQ(arms->GetChipLinkCount(), 1u);
    EXPECT_EQ(arms->GetChipLink(0), nullptr);  // the weak link reads null
    EXPECT_EQ(arms->DeleteEntity(b), 1);
    EXPECT_EQ(arms->GetPlacedObjectCount(), 0u);
    reactive_object stranger;
    EXPECT_EQ(arms->DeleteEntity(&stranger), 0);
}

TEST_F(ArmsDispose, AFifthReleasedObjectIsRefusedAndARepeatMovesToTheEnd) {
    std::vector<reactive_object*> objects;
    for (int i = 0; i < 5; ++i) objects.push_back(Spawn("R"));
    EXPECT_EQ(arms->AddReleasedObject(objects[0]), 1);
    EXPECT_EQ(arms->AddReleasedObject(objects[1]), 1);
    EXPECT_EQ(arms->AddReleasedObject(objects[2]), 1);
    EXPECT_EQ(arms->AddReleasedObject(objects[0]), 1);
    EXPECT_EQ(arms->releasedCount, 3u);
    EXPECT_EQ(arms->releasedObjectIds[2], int32_t(objects[0]->GetId()));
    EXPECT_EQ(arms->AddReleasedObject(objects[3]), 1);
    EXPECT_EQ(arms->AddReleasedObject(objects[4]), 0);
    EXPECT_FALSE(arms->IsReleasedObject(objects[4]));
    // Ids whose object stopped flying leave one a frame.
    for (reactive_object* o : objects) o->state |= kObjFlying;
    objects[1]->state &= ~kObjFlying;
    objects[2]->state &= ~kObjFlying;
    arms->Update();
    EXPECT_FALSE(arms->IsReleasedObject(objects[1]));
    EXPECT_TRUE(arms->IsReleasedObject(objects[2]));
    arms->Update();
    EXPECT_FALSE(arms->IsReleasedObject(objects[2]));
    EXPECT_TRUE(arms->IsReleasedObject(objects[0]));
}

TEST_F(ArmsDispose, TheFocusIsTheNearestObjectInFrontOfThePlayer) {
    PlacePlayer(0, 0, 0);  // facing +z
    g_nextRow.flags_a = kKindCanPickUp;
    g_nextRow.durability = 5;
    reactive_object* side = Spawn("SIDE", 2, 0, 0);
    reactive_object* behind = Spawn("BEHIND", 0, 0, -1);
    reactive_object* far = Spawn("FAR", 0, 0, 12.5f);
    reactive_object* nearer = Spawn("NEAR", 0.5f, 0, 3);
    reactive_object* farther = Spawn("FARTHER", 0, 0, 6);
    EXPECT_EQ(arms->FindFocusObject(), nearer);
    EXPECT_EQ(nearer->highlight, 2);
    EXPECT_EQ(farther->highlight, 3);
    EXPECT_EQ(side->highlight, kHighlightNone);
    EXPECT_EQ(behind->highlight, kHighlightNone);
    EXPECT_EQ(far->highlight, kHighlightNone);
    // A blocked line of sight drops an object.
    SetArmsSegmentQuery([](const float*, const float* to, uint32_t mask) { return mask == 0x400 && to[2] < 4.0f; });
    EXPECT_EQ(arms->FindFocusObject(), farther);
    // The durability panel (the enemy gauge's weapon panel) shows whole points, rounded up.
    auto* gauge = new CActionEnemyGauge(kEnemyGaugeActionId, 18, 10, kActionNoParent);
    farther->durability = 31;
    arms->Update();
    EXPECT_EQ(arms->focusedObjectId, int32_t(farther->GetId()));
    const EnemyGaugeSlot& panel = gauge->Slot(0);
    ASSERT_TRUE(panel.open);
    EXPECT_EQ(panel.kind, kBattleGaugeWeapon);
    EXPECT_EQ(panel.id, farther->GetId());
    EXPECT_EQ(panel.value, 4);
    EXPECT_EQ(panel.maximum, 5);
    // Once it broke away, the panel shows 0 one last time.
    farther->durability = 0;
    farther->state |= kObjSwitchedOff;
    arms->Update();
    EXPECT_TRUE(panel.open);
    EXPECT_EQ(panel.value, 0);
    EXPECT_EQ(gauge->OpenSlotCount(), 1);
    EXPECT_EQ(arms->focusedObjectId, 0);
}

TEST_F(ArmsDispose, TheStoryFlagsMakeTheFirstCandidateTheFocus) {
    g_nextRow.flags_a = kKindCanPickUp;
    Spawn("FIRST", 100, 0, 100)->state |= kObjPinned;
    reactive_object* second = Spawn("SECOND", 200, 0, 200);
    CScenarioState::SetNamedFlag(915, 1);
    EXPECT_EQ(arms->FindFocusObject(), second);  // no player needed, no distance test
}

TEST_F(ArmsDispose, PickupCandidatesComeFromTheFightersTable) {
    reactive_object* taken = Spawn("A");
    reactive_object* good = Spawn("B");
    taken->state |= kObjSwitchedOff;
    arms->pickupTables[3][0] = {int32_t(taken->GetId()), 5};
    arms->pickupTables[3][1] = {int32_t(good->GetId()), 7};
    arms->pickupTables[3][2] = {-1, 0};
    good->proximityFighters = 1u << 3;
    auto* arrow = new CActionArrow(kArrowActionId, 18, 2, kActionNoParent);
    ArmsPickupCandidate out;
    EXPECT_TRUE(arms->FindPickupCandidate(&out, 3, 0, 0, 1));
    EXPECT_EQ(out.object, good);
    EXPECT_EQ(out.code, 7);
    EXPECT_EQ(good->highlight, 2);
    EXPECT_EQ(arrow->FrameRequests().size(), 1u);
    EXPECT_TRUE(arms->FindPickupCandidate(&out, 3, 0, 0, 1));
    EXPECT_EQ(arrow->FrameRequests().size(), 1u);  // once a frame for all fighters
    arms->pickupTables[3][1].code = 0;  // a candidate with code 0 does not count
    EXPECT_FALSE(arms->FindPickupCandidate(&out, 3, 0, 0, 0));
    EXPECT_FALSE(arms->FindPickupCandidate(&out, 32, 0, 0, 0));
    EXPECT_FALSE(arms->FindPickupCandidate(&out, -1, 0, 0, 0));
}

// A fighter's neutral pick-up search shows a guide arrow of kind 2 over each object near it, once a frame
// for all fighters, strong over the candidate when the near mask has the fighter; the arrow, updating
// after the fighters, keeps them for the frame's draw, and the next frame starts with none.
TEST_F(ArmsDispose, TheNeutralPickUpSearchShowsGuideArrowsOverTheObjectsNearTheFighter) {
    g_nextRow.flags_a = kKindCanPickUp;
    Fighter* player = PlacePlayer(0.0f, 0.0f, 0);
    player->inputMode = 2;  // a pad-driven fighter highlights what it can take
    reactive_object* candidate = Spawn("NEAR", 1.0f, 0.0f, 2.0f);
    reactive_object* other = Spawn("OTHER", -1.0f, 0.0f, 3.0f);
    candidate->bounds = EntityVec4{0.5f, 0.5f, 0.5f, 0.5f};
    // Turned a quarter about y, its off-centre reference point lies along x from its position.
    candidate->centre_offset[2] = 0.6f;
    candidate->rotation[1] = candidate->rotation[3] = 0.70710678f;
    candidate->proximityFighters = candidate->proximityFighters2 = 1u;
    other->proximityFighters = 1u;
    arms->pickupTables[0][0] = {int32_t(candidate->GetId()), 0x7FFFFFFF};
    arms->pickupTables[0][1] = {-1, 0};
    player->FindNeutralPickUp();  // no arrow action: highlights only
    auto* arrow = new CActionArrow(kArrowActionId, 18, 2, kActionNoParent);
    arrow->Update();
    EXPECT_TRUE(arrow->FrameRequests().empty());

    player->FindNeutralPickUp();
    player->FindNeutralPickUp();  // a second search in the same frame adds none
    arrow->Update();
    const std::vector<ArrowRequest>& shown = arrow->FrameRequests();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, kGuideArrowKind);
    EXPECT_NEAR(shown[0].position[0], 1.6f, 1e-5f);
    EXPECT_NEAR(shown[0].position[1], 0.5f, 1e-5f);
    EXPECT_NEAR(shown[0].position[2], 2.0f, 1e-5f);
    EXPECT_TRUE(shown[0].strong);
    EXPECT_FLOAT_EQ(shown[0].scale, 1.0f);
    EXPECT_FALSE(shown[1].strong);  // not the candidate
    arrow->Draw();
    EXPECT_TRUE(arrow->FrameRequests().empty());
    // Next frame the search shows them again.
    ++actions.m_totalFrameCounter;
    player->FindNeutralPickUp();
    arrow->Update();
    EXPECT_EQ(arrow->FrameRequests().size(), 2u);
    // A frame whose arrows were never drawn does not leave them to the next.
    ++actions.m_totalFrameCounter;
    arrow->Update();
    EXPECT_TRUE(arrow->FrameRequests().empty());
}

// The search skips what may not be taken now: a held, flying, pinned or broken object, a spent one of a
// kind with uses, and a kind whose row refuses this taker (the player, other fighters, or the limit).
TEST_F(ArmsDispose, PickupSearchSkipsObjectsThatAreNotFreeOrNotAllowed) {
    struct Case {
        const char* what;
        uint32_t state;
        uint32_t flagsA, flagsB;
        uint8_t weaponClass;
        int32_t uses;
        int32_t byPlayer, ignoreLimit;
        bool found;
    };
    const Case cases[] = {
        {"free", 0, 0, 0, 0, -1, 1, 0, true},
        {"held", kObjHeld, 0, 0, 0, -1, 1, 0, false},
        {"flying", kObjFlying, 0, 0, 0, -1, 1, 0, false},
        {"pinned", kObjPinned, 0, 0, 0, -1, 1, 0, false},
        {"broken", kObjBroken, 0, 0, 0, -1, 1, 0, false},
        {"spent launcher", 0, 0, 0, 10, 0, 1, 0, false},
        {"launcher with a use", 0, 0, 0, 10, 1, 1, 0, true},
        {"not for the player", 0, 0, 0x4000, 0, -1, 1, 0, false},
        {"not for the player, another fighter", 0, 0, 0x4000, 0, -1, 0, 0, true},
        {"not for others", 0, 0, 0x2000, 0, -1, 0, 0, false},
        {"limited", 0, 0x100000, 0, 0, -1, 1, 0, false},
        {"limited, limit ignored", 0, 0x100000, 0, 0, -1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_nextRow.flags_a = c.flagsA;
        g_nextRow.flags_b = c.flagsB;
        g_nextRow.weapon_class = c.weaponClass;
        reactive_object* o = Spawn("CANDIDATE");
        ASSERT_NE(o, nullptr);
        o->state |= c.state;
        o->uses = c.uses;
        arms->pickupTables[3][0] = {int32_t(o->GetId()), 7};
        arms->pickupTables[3][1] = {-1, 0};
        ArmsPickupCandidate out;
        EXPECT_EQ(arms->FindPickupCandidate(&out, 3, c.byPlayer, c.ignoreLimit, 0), c.found);
        EXPECT_EQ(out.object == o, c.found);
        o->state &= ~c.state;
        arms->DeleteEntity(o);
    }
}

// The objects file their proximity queries after the update; the next frame's update reads which fighters
// reached them and fills each fighter's candidate table from the batch, so the pick-up search finds them.
TEST_F(ArmsDispose, ProximityQueriesOfOneFrameFeedTheNextFramesPickUpSearch) {
    ctt::empty_collision_world();
    ASSERT_EQ(FrameTasksInit(kFrameTaskCapacity), 0u);
    ClosePickupBatch();
    g_nextRow.flags_a = kKindCanPickUp;
    reactive_object* nearby = Spawn("NEARBY", 1.0f, 0, 0);
    reactive_object* reachable = Spawn("REACHABLE", 3.0f, 0, 0);
    reactive_object* hidden = Spawn("HIDDEN", 0.5f, 0, 0);
    hidden->state |= kObjSwitchedOff;

    arms->PostUpdate();
    EXPECT_NE(nearby->queryHandle, 0);
    EXPECT_NE(reachable->queryHandle, 0);
    EXPECT_EQ(hidden->queryHandle, 0);
    const PickupFighter fighter = {{0, 0, 0}, 3};
    SubmitPickupBatchWith(&fighter, 1);
    FrameJobsClose();
    arms->Update();

    EXPECT_EQ(nearby->proximityFighters, 1u << 3);
    EXPECT_EQ(nearby->proximityFighters2, 1u << 3);
    EXPECT_EQ(reachable->proximityFighters, 1u << 3);
    EXPECT_EQ(reachable->proximityFighters2, 0u);
    EXPECT_EQ(hidden->proximityFighters, 0u);
    EXPECT_EQ(arms->pickupTables[3][0].objectId, int32_t(nearby->GetId()));
    EXPECT_EQ(arms->pickupTables[3][0].code, 2);  // near
    EXPECT_EQ(arms->pickupTables[3][1].objectId, int32_t(reachable->GetId()));
    EXPECT_EQ(arms->pickupTables[3][1].code, 1);  // reachable only
    EXPECT_EQ(arms->pickupTables[3][2].objectId, -1);
    ArmsPickupCandidate out;
    EXPECT_TRUE(arms->FindPickupCandidate(&out, 3, 0, 0, 0));
    EXPECT_EQ(out.object, nearby);
    EXPECT_EQ(out.code, 2);
    EXPECT_FALSE(arms->FindPickupCandidate(&out, 4, 0, 0, 0));  // a fighter the batch did not see

    ClosePickupBatch();
    FrameTasksShutdown();
}

TEST_F(ArmsDispose, BoxesCollectWhatLiesInsideAndOrientedBoxesTurnFirst) {
    reactive_object* a = Spawn("A", 1, 0, 0);
    reactive_object* b = Spawn("B", 0, 0, 3);
    b->state |= kObjRetired;
    std::vector<reactive_object*> out{nullptr, nullptr};
    ArmsBox box;
    box.half[0] = box.half[1] = box.half[2] = 4.0f;
    EXPECT_EQ(arms->CollectInBox(&out, box, 0), 1);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(arms->CollectInBox(&out, box, 1), 2);
    // A thin box along x turned a quarter turn about y covers the z axis.
    ArmsOrientedBox turned;
    turned.half[0] = 4.0f;
    turned.half[1] = 1.0f;
    turned.half[2] = 0.5f;
    turned.rotation[1] = 0.70710678f;
    turned.rotation[3] = 0.70710678f;
    EXPECT_EQ(arms->CollectInOrientedBox(&out, turned, 1), 1);
    EXPECT_EQ(out[0], b);
}

TEST_F(ArmsDispose, SpheresCollectObjectsWhoseBoundingSpheresTouchThem) {
    // The query sphere sits at (10, 0, 0) with radius 2; each object lies on the x axis with a bounding radius.
    struct Case {
        float x, radius;
        uint32_t flags;
        bool found, foundWithAll;
    };
    const Case cases[] = {
        {13.0f, 1.0f, 0, true, true},              // the spheres touch exactly: boundary inside
        {13.01f, 1.0f, 0, false, false},           // just apart
        {7.5f, 0.0f, 0, false, false},             // a point outside the radius (no model yet)
        {11.0f, 0.0f, kObjRestricted, true, true},  // fixed in place still stands in the way
        {10.0f, 0.5f, kObjRetired, false, true},
        {9.0f, 0.5f, kObjDisposeRequested, false, true},
    };
    std::vector<reactive_object*> made;
    for (const Case& c : cases) {
        reactive_object* o = Spawn("OBJ", c.x, 0, 0);
        ASSERT_NE(o, nullptr);
        o->bounds = EntityVec4{c.radius, c.radius, c.radius, c.radius};
        o->state |= c.flags;
        made.push_back(o);
    }
    const float centre[3] = {10.0f, 0.0f, 0.0f};
    for (int32_t all : {0, 1}) {
        std::vector<reactive_object*> out{nullptr};
        const int32_t n = arms->CollectObjectsInSphere(&out, centre, 2.0f, all);
        EXPECT_EQ(n, int32_t(out.size()));
        std::vector<reactive_object*> expected;
        for (size_t i = 0; i < made.size(); ++i)
            if (all ? cases[i].foundWithAll : cases[i].found) expected.push_back(made[i]);
        EXPECT_EQ(out, expected) << "all " << all;
    }
    // The world centre is the centre offset turned by the rotation: a quarter turn about y carries an
    // offset along z onto x.
    reactive_object* turned = Spawn("OBJ", 20.0f, 0, 0);
    turned->centre_offset[2] = -8.5f;
    turned->rotation[1] = turned->rotation[3] = 0.70710678f;
    turned->bounds = EntityVec4{0.5f, 0.5f, 0.5f, 0.5f};
    const float far[3] = {20.0f, 0.0f, 0.0f};
    std::vector<reactive_object*> out;
    EXPECT_EQ(arms->CollectObjectsInSphere(&out, far, 2.0f, 0), 0) << "its position alone is not its centre";
    const float shifted[3] = {11.5f, 0.0f, 0.0f};
    arms->CollectObjectsInSphere(&out, shifted, 0.1f, 0);
    EXPECT_NE(std::find(out.begin(), out.end(), turned), out.end());
    EXPECT_EQ(arms->CollectObjectsInSphere(&out, centre, -1.0f, 1), 0) << "a negative radius holds nothing";
    EXPECT_TRUE(out.empty());
}

TEST_F(ArmsDispose, PlacementRecordsMakeFadingObjectsAndBadRecordsMakeNothing) {
    WorldObjectPayload p;
    p.position[0] = 1.0f;
    p.name = "weqeb1008ABCDEF";  // the name field ends at byte 27: eleven characters are read
    WorldObjectRecord good(0x37000400u, p);
    auto* o = dynamic_cast<reactive_object*>(arms->CreateEntity(&good.record));
    ASSERT_NE(o, nullptr);
    char name[17];
    ReadNameKey16(o->params.key, name);
    EXPECT_STREQ(name, "WEQEB1008AB");
    EXPECT_EQ(o->GetId(), 0x37000400u);
    EXPECT_EQ(o->request_mode, 2);
    EXPECT_TRUE(o->state2 & kObj2FromRecord);
    EXPECT_EQ(o->GetPlacementRecord(), &good.record);
    o->FadeInStep();
    EXPECT_TRUE(o->state2 & kObj2FadingIn) << "nothing fades before the model is there to be drawn";
    o->CreateRenderFromModel(nullptr);
    ASSERT_NE(o->RenderRecord(), nullptr);
    EXPECT_EQ(o->Alpha(), 0.0f) << "the model is made clear";
    // Sixty steps of 1/60 add up to 0.9999997 in single precision: the fade ends on the 61st.
    for (int i = 0; i < 60; ++i) o->FadeInStep();
    EXPECT_TRUE(o->state2 & kObj2FadingIn);
    EXPECT_NEAR(o->RenderRecord()->m_maxOpacity, 1.0f, 1e-6f) << "the render record draws with the faded alpha";
    o->FadeInStep();
    EXPECT_FALSE(o->state2 & kObj2FadingIn);

    p.size = 35;  // truncated
    WorldObjectRecord shortRecord(0x37000401u, p);
    EXPECT_EQ(arms->CreateEntity(&shortRecord.record), nullptr);
    p.size = 36;
    p.position[0] = 50.0f;
    WorldObjectRecord outside(0x37000402u, p);
    const float centre[4] = {0, 0, 0, 0};
    const float half[4] = {5, 5, 5, 0};
    arms->SetActiveBox(centre, half);
    EXPECT_EQ(arms->CreateEntity(&outside.record), nullptr);
    EXPECT_EQ(arms->GetObjectCount(), 1u);
}

// A record of an area that the stage has loaded but not made ready yet makes nothing; a ready area, an area
// the stage does not hold and a record without an area make their object.
TEST_F(ArmsDispose, PlacementRecordsOfALoadedAreaThatIsNotReadyMakeNothing) {
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    stage::CStageArea* areas[2] = {};
    const char* names[2] = {"AR12/ar12.txt", "AR13/ar13.txt"};
    for (int32_t i = 0; i < 2; ++i) {
        stage::StageProfileEntry entry;
        entry.name = names[i];
        auto area = std::make_unique<stage::CStageArea>(&stage->streaming, "ST_TEST", entry, nullptr,
                                                        std::make_unique<zelk_test::EmptyStageAreaIo>(), "STID_ST_TEST");
        areas[i] = area.get();
        stage->streaming.AddArea(std::move(area));
    }
    ASSERT_EQ(areas[0]->areaId, 12);
    ASSERT_EQ(areas[1]->areaId, 13);
    areas[0]->state = 5;  // loaded and set up
    areas[1]->state = 3;  // its blocks being made
    areas[1]->want = 1;
    struct Case {
        int32_t area;
        bool made;
    };
    const Case cases[] = {{12, true}, {13, false}, {40, true}, {-1, true}};
    std::deque<WorldObjectRecord> records;  // the objects keep pointing at their records
    uint32_t id = 0x37000500u;
    auto create = [&](int32_t area) {
        WorldObjectPayload p;
        p.name = "weqeb1008";
        p.areaId = area;
        return arms->CreateEntity(&records.emplace_back(id++, p).record);
    };
    for (const Case& c : cases) EXPECT_EQ(create(c.area) != nullptr, c.made) << "area " << c.area;
    EXPECT_EQ(arms->GetObjectCount(), 3u);
    for (const int32_t loading : {0, 1, 2, 4, 6, 7}) {
        areas[1]->state = loading;
        EXPECT_EQ(create(13), nullptr) << "wanted, state " << loading;
    }
    areas[1]->state = 5;
    EXPECT_NE(create(13), nullptr) << "the area has become ready";
    areas[0]->state = 2;
    areas[0]->want = areas[0]->active = 0;
    EXPECT_NE(create(12), nullptr) << "an area nobody wants loaded holds nothing back";
}

// Clearing the battle area on the district: a weapon lying at one of the two home spots is taken away when
// the caller asks for it, else it starts vanishing; weapons elsewhere, held ones, ones already vanishing and
// any weapon off the district are left to the wall test (no walls here, so they stay).
TEST_F(ArmsDispose, ClearingTheBattleAreaTakesOrFadesTheWeaponsAtTheirHomeSpots) {
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    enum Want { kStays, kFades, kGoes };
    struct Case {
        const char* what;
        const char* name;
        float x, y, z;
        int32_t stageId;
        int32_t removeHome;
        bool held;
        float lifetime;
        Want want;
    };
    const Case cases[] = {
        {"first home, kept", "wepez0047", 113.93f, 3.14f, -91.11f, 0, 0, false, 0.0f, kFades},
        {"first home, removed", "wepez0047", 113.93f, 3.14f, -91.11f, 0, 1, false, 0.0f, kGoes},
        {"second home, 0.4 off", "weqeb6010", -101.89f, 0.0f, 13.69f, 0, 1, false, 0.0f, kGoes},
        {"second home, 0.6 off", "weqeb6010", -101.69f, 0.0f, 13.69f, 0, 1, false, 0.0f, kStays},
        {"the other kind's home", "weqeb6010", 113.93f, 3.14f, -91.11f, 0, 1, false, 0.0f, kStays},
        {"off the district", "wepez0047", 113.93f, 3.14f, -91.11f, 5, 1, false, 0.0f, kStays},
        {"held", "wepez0047", 113.93f, 3.14f, -91.11f, 0, 1, true, 0.0f, kStays},
        {"already vanishing", "wepez0047", 113.93f, 3.14f, -91.11f, 0, 1, false, 30.0f, kStays},
    };
    reactive_object* alone = Spawn("wepez0047", 113.93f, 3.14f, -91.11f);
    ASSERT_NE(alone, nullptr);
    arms->ClearObjectsInArea(1);
    EXPECT_EQ(arms->GetObjectCount(), 1u) << "without the battle-area walls nothing is cleared";
    arms->DeleteEntity(alone);
    new CActBattleAreaLimitWall(kBattleAreaWallActionId, 10, 2, kActionNoParent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage->m_stageId = c.stageId;
        reactive_object* o = Spawn(c.name, c.x, c.y, c.z);
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->state & kObjWeapon);
        if (c.held) o->state |= kObjHeld;
        o->lifetime = c.lifetime;
        const uint32_t id = o->GetId();
        arms->ClearObjectsInArea(c.removeHome);
        if (c.want == kGoes) {
            EXPECT_EQ(arms->GetObjectCount(), 0u);
            EXPECT_EQ(registry.FindById(id), nullptr);
            continue;
        }
        ASSERT_EQ(arms->GetObjectCount(), 1u);
        EXPECT_EQ((o->state & kObjRestricted) != 0, c.want == kFades);
        EXPECT_EQ(o->lifetime, c.want == kFades ? 60.0f : c.lifetime);
        arms->DeleteEntity(o);
    }
}

TEST_F(ArmsDispose, RemoveAllEmptiesEveryListAndCountsTheObjects) {
    Spawn("A");
    Remains("B");
    arms->AddStagePartLink(nullptr, 5);
    EXPECT_EQ(arms->DeleteAllEntities(), 2);
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    EXPECT_EQ(arms->GetAwakeCount(), 0u);
    EXPECT_EQ(arms->GetFreeRemainsNodes(), kRemainsPoolNodes);
    EXPECT_TRUE(arms->stagePartLinks.empty());
    EXPECT_EQ(arms->mode, 0);
}

TEST_F(ArmsDispose, KnockingHitsAwakeObjectsWithinTheRadiusAndHeight) {
    reactive_object* near = Spawn("NEAR", 1, 0, 0);
    reactive_object* high = Spawn("HIGH", 1, 2, 0);
    reactive_object* far = Spawn("FAR", 3, 0, 0);
    const float centre[4] = {0, 0, 0, 0};
    arms->KnockObjectsInRadius(centre, 2.0f);
    EXPECT_EQ(Spy(near)->knocks, 1);
    EXPECT_EQ(Spy(high)->knocks, 0);
    EXPECT_EQ(Spy(far)->knocks, 0);
}

// Every place test takes the object's reference point turned with the object: a quarter turn about y
// carries an offset of -8.5 along z onto x, so an object at (20, 0, 0) is found at (11.5, 0, 0) and not at
// (20, 0, -8.5).
TEST_F(ArmsDispose, BoxesFocusAndKnocksFindAnObjectAtItsTurnedReferencePoint) {
    MissionAttributeStandIn = 0x40000000u;  // a battle: nothing is fixed in place
    g_nextRow.flags_a = kKindCanPickUp;
    reactive_object* turned = Spawn("TURNED", 20.0f, 0, 0);
    turned->centre_offset[2] = -8.5f;
    turned->rotation[1] = turned->rotation[3] = 0.70710678f;
    const float at[4] = {11.5f, 0, 0, 0};
    const float half[4] = {1, 1, 1, 0};

    std::vector<reactive_object*> out;
    ArmsBox box;
    std::memcpy(box.centre, at, sizeof box.centre);
    std::memcpy(box.half, half, sizeof box.half);
    EXPECT_EQ(arms->CollectInBox(&out, box, 0), 1);
    ArmsOrientedBox oriented;
    std::memcpy(oriented.centre, at, sizeof oriented.centre);
    std::memcpy(oriented.half, half, sizeof oriented.half);
    EXPECT_EQ(arms->CollectInOrientedBox(&out, oriented, 0), 1);

    arms->SetActiveBox(at, half);
    EXPECT_TRUE(arms->IsAwake(turned)) << "inside the battle box";
    arms->KnockObjectsInRadius(at, 1.0f);
    EXPECT_EQ(Spy(turned)->knocks, 1);

    PlacePlayer(11.5f, -3.0f, 0);  // facing +z, the turned point 3 ahead, the position far behind
    EXPECT_EQ(arms->FindFocusObject(), turned);
}

TEST_F(ArmsDispose, TheArenaRatingKeepsAtMostEightWeaponsLyingInTheRingOfTheWeaponLimitMission) {
    auto* rating = new CActionSuperstar(kSuperstarActionId, 8, 2, kActionNoParent);
    CMission mission;
    mission.m_number = 413;
    CurrentMissionStandIn = &mission;
    std::vector<reactive_object*> weapons;
    for (int i = 0; i < 11; ++i) {
        reactive_object* o = Spawn("WEAPON");
        ASSERT_NE(o, nullptr);
        o->state |= kObjWeapon;
        weapons.push_back(o);
    }
    weapons[0]->state |= kObjFlying;     // in the air: not lying
    weapons[1]->state |= kObjHeld;  // kept: not counted
    rating->Update();
    for (reactive_object* o : weapons) EXPECT_EQ(o->lifetime, 0.0f) << "another mission";
    // Mission 414, before the rating starts: nine lie, the oldest of them starts to vanish; then eight lie.
    mission.m_number = 414;
    rating->Update();
    EXPECT_EQ(weapons[2]->lifetime, 60.0f);
    for (int i : {0, 1, 3, 10}) EXPECT_EQ(weapons[i]->lifetime, 0.0f) << i;
    rating->Update();
    for (int i = 3; i < 11; ++i) EXPECT_EQ(weapons[i]->lifetime, 0.0f) << i;
    // A weapon that is not a weapon object does not count.
    weapons[0]->state &= ~kObjFlying;
    weapons[3]->state &= ~kObjWeapon;
    rating->Start();
    rating->Update();
    for (int i = 0; i < 11; ++i) EXPECT_EQ(weapons[i]->lifetime, i == 2 ? 60.0f : 0.0f) << i;
    weapons[3]->state |= kObjWeapon;
    rating->Update();
    EXPECT_EQ(weapons[0]->lifetime, 60.0f) << "nine lie again: the oldest goes";
    CurrentMissionStandIn = nullptr;
}

TEST_F(ArmsDispose, FightersSeeTheAwakeObjectsThroughTheHitServices) {
    g_nextRow.durability = 1;
    g_nextRow.flags_a = 1u << 15;  // breakable
    g_nextRow.weapon_class = 3;
    reactive_object* bottle = Spawn("BOTTLE", 1, 0, 0);
    g_nextRow.durability = -1;
    g_nextRow.flags_a = 1u << 21;  // kickable
    g_nextRow.weapon_class = 0;
    g_nextRow.object_class = 6;
    reactive_object* crate = Spawn("CRATE", 0, 0, 2);
    ASSERT_NE(bottle, nullptr);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(bottle->durability, 10) << "ten times the row's durability";
    ASSERT_TRUE(arms->IsAwake(bottle));

    uint32_t ids[8];
    ASSERT_EQ(ListHitObjects(ids, 8), 2);
    EXPECT_EQ(ids[0], bottle->GetId());
    EXPECT_EQ(ids[1], crate->GetId());
    EXPECT_EQ(ListHitObjects(ids, 1), 1) << "the capacity bounds the list";

    HitObjectView v;
    ASSERT_TRUE(FindHitObject(bottle->GetId(), &v));
    EXPECT_EQ(v.kind, 3);
    EXPECT_EQ(v.breakable, 1);
    EXPECT_EQ(v.kickable, 0);
    EXPECT_EQ(v.ownStrikeCue, 0) << "flag 20 is not set";
    EXPECT_EQ(v.row, bottle->param) << "its kind's row, for its hit particle";
    EXPECT_EQ(v.moving, 0);
    EXPECT_EQ(v.point[0], 1.0f);
    ASSERT_TRUE(FindHitObject(crate->GetId(), &v));
    EXPECT_EQ(v.kickable, 1);
    EXPECT_EQ(v.paramType, 6);
    EXPECT_EQ(v.durabilityParam, -1);
    EXPECT_FALSE(FindHitObject(0x12345678u, &v));
    // A breakable row with flag 20 sounds its own hit cue when struck; flag 20 alone does not.
    for (const uint32_t flags : {(1u << 15) | (1u << 20), 1u << 20}) {
        g_nextRow.flags_a = flags;
        reactive_object* vase = Spawn("VASE", 5, 0, 5);
        ASSERT_NE(vase, nullptr);
        ASSERT_TRUE(FindHitObject(vase->GetId(), &v));
        EXPECT_EQ(v.ownStrikeCue, flags & (1u << 15) ? 1 : 0) << std::hex << flags;
    }

    // A strike that wears the bottle out breaks it and names the striker; a kick sends the crate off.
    StrikeHitObject(bottle->GetId(), -10, nullptr, 0.0f, 0.0f, 2);
    EXPECT_NE(bottle->state & kObjBroken, 0u);
    EXPECT_EQ(arms->breakerMask, 1u << 2);
    EXPECT_EQ(bottle->strikerFighters, 1u << 2);
    const float dir[3] = {0.0f, 0.0f, 1.0f};
    StrikeHitObject(crate->GetId(), 0, dir, 54.0f, 0.3f, 1);
    EXPECT_NE(crate->state & kObjFlying, 0u);
    EXPECT_FLOAT_EQ(crate->velocity[2], 0.25f);
    EXPECT_FLOAT_EQ(crate->velocity[1], 0.3f);
    EXPECT_EQ(crate->HolderFighterSlot(), 1);
    ASSERT_TRUE(FindHitObject(crate->GetId(), &v));
    EXPECT_EQ(v.moving, 1);

    // A flying object remembers whom it struck until its next flight.
    NotifyHitObjectStruck(crate->GetId(), 4);
    ASSERT_TRUE(FindHitObject(crate->GetId(), &v));
    EXPECT_EQ(v.struckMask, 1u << 4);
    crate->Kick(dir);
    ASSERT_TRUE(FindHitObject(crate->GetId(), &v));
    EXPECT_EQ(v.struckMask, 0u);

    // Without the manager no object exists for the fighters.
    const uint32_t id = crate->GetId();
    actions.DestroyAll();
    arms = nullptr;
    EXPECT_FALSE(FindHitObject(id, &v));
    EXPECT_EQ(ListHitObjects(ids, 8), 0);
}

// A placed object turns by its record's angles: the heading (at 12) about y, the X tilt (at 32) about x and
// the Z tilt (at 34) about z; applying the stored state turns it back the same way.
TEST_F(ArmsDispose, PlacementRecordsTurnTheObjectByTheirHeadingAndTilts) {
    const float h = std::sqrt(0.5f);  // a quarter turn: sin and cos of its half
    struct Case {
        int16_t heading, tiltX, tiltZ;
        float q[4];
    };
    const Case cases[] = {{0x4000, 0, 0, {0, h, 0, h}}, {0, 0x4000, 0, {h, 0, 0, h}}, {0, 0, 0x4000, {0, 0, h, h}}};
    std::deque<WorldObjectRecord> records;
    uint32_t id = 0x37000600u;
    for (const Case& c : cases) {
        WorldObjectPayload p;
        p.name = "weqeb1008";
        p.heading = c.heading;
        p.tiltX = c.tiltX;
        p.tiltZ = c.tiltZ;
        auto* o = dynamic_cast<reactive_object*>(arms->CreateEntity(&records.emplace_back(id++, p).record));
        ASSERT_NE(o, nullptr);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(o->rotation[i], c.q[i], 1e-4f) << c.heading << c.tiltX << c.tiltZ << i;
        o->rotation[0] = o->rotation[1] = o->rotation[2] = 0.0f;
        o->rotation[3] = 1.0f;
        arms->ApplyState(o);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(o->rotation[i], c.q[i], 1e-4f) << "applied, " << i;
    }
}

// Applying the stored state reads only a whole payload: an object bound to a record cut short stays where it is.
TEST_F(ArmsDispose, ApplyingTheStateOfARecordCutShortLeavesTheObjectAlone) {
    WorldObjectPayload p;
    p.name = "weqeb1008";
    p.position[0] = 3.0f;
    WorldObjectRecord good(0x37000700u, p);
    auto* o = dynamic_cast<reactive_object*>(arms->CreateEntity(&good.record));
    ASSERT_NE(o, nullptr);
    p.position[0] = 9.0f;
    p.size = 35;
    WorldObjectRecord cut(0x37000700u, p);
    o->SetPlacementRecord(&cut.record);
    arms->ApplyState(o);
    EntityVec4 at;
    o->GetPosition(&at);
    EXPECT_EQ(at.x, 3.0f);
}

// Objects retired or asked to go never wake, whatever wakes them: a forced wake, or a mode change that wakes
// every object; a plain object comes back by either.
TEST_F(ArmsDispose, RetiredOrDisposedObjectsNeverWake) {
    MissionAttributeStandIn = 0;  // a mission that neither hides nor fixes objects: a mode change wakes them all
    const float centre[4] = {0, 0, 0, 0};
    const float half[4] = {5, 5, 5, 0};
    for (const uint32_t bit : {0u, kObjRetired, kObjDisposeRequested}) {
        reactive_object* o = Spawn("GONE", 20, 0, 0);
        arms->SetActiveBox(centre, half);  // everything sleeps; the object lies outside the box
        ASSERT_FALSE(arms->IsAwake(o));
        o->state |= bit;
        arms->WakeObject(o, 1);
        EXPECT_EQ(arms->IsAwake(o), bit == 0) << bit;
        arms->SetMode(1);
        EXPECT_EQ(arms->IsAwake(o), bit == 0) << bit;
        arms->DeleteEntity(o);
    }
}

// Removing everything forgets the mode: the next frame sets it afresh, so a frozen world that a battle box
// had thawed freezes again.
TEST_F(ArmsDispose, AfterRemoveAllTheNextFrameSetsTheModeAgain) {
    MissionAttributeStandIn = 0x40000000u;  // mode 3
    arms->Update();
    ASSERT_EQ(arms->frozen, 1);
    const float centre[4] = {0, 0, 0, 0};
    const float half[4] = {5, 5, 5, 0};
    arms->SetActiveBox(centre, half);
    ASSERT_EQ(arms->frozen, 0);
    arms->DeleteAllEntities();
    arms->Update();
    EXPECT_EQ(arms->mode, 3);
    EXPECT_EQ(arms->frozen, 1);
}

}  // namespace arms_test
}  // namespace

namespace {

using arms_test::ArmsDispose;

// On the arena the "RESUD" objects show only while their front faces the camera; without a camera they all
// show, and elsewhere the update leaves them as they are.
TEST_F(ArmsDispose, OnTheArenaResudObjectsShowOnlyWhileTheyFaceTheCamera) {
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    reactive_object* board = Spawn("RESUD_BOARD", 0, 0, 5);
    reactive_object* plain = Spawn("WEBOTTLE", 0, 0, 5);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(plain, nullptr);
    const float s = std::sqrt(0.5f);
    struct Case {
        int32_t stageId;
        bool camera;
        float rotation[4];
        bool wasShown;
        bool shown;
    } const cases[] = {
        {kArenaStage, true, {0, 0, 0, 1}, true, false},   // its front points away from the eye
        {kArenaStage, true, {0, 1, 0, 0}, false, true},   // turned round: it faces the eye
        {kArenaStage, true, {0, s, 0, s}, true, false},   // side on is not facing
        {kArenaStage, false, {0, 0, 0, 1}, false, true},  // no camera: shown
        {kArenaStage - 1, true, {0, 1, 0, 0}, false, false},  // another stage: left alone
    };
    CActionCameraManager* cameras = nullptr;
    for (const Case& c : cases) {
        if (c.camera && cameras == nullptr) {
            cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
            ASSERT_NE(cameras, nullptr);
            cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(new CCameraStatic())));  // identity view
        } else if (!c.camera && cameras != nullptr) {
            cameras->DestroyNow();
            actions.FlushDestroyQueue();
            cameras = nullptr;
        }
        stage->m_stageId = c.stageId;
        std::memcpy(board->rotation, c.rotation, sizeof board->rotation);
        board->SetVisible(c.wasShown);
        plain->SetVisible(true);
        arms->Update();
        EXPECT_EQ(board->IsVisible(), c.shown) << c.stageId << " " << c.rotation[1];
        EXPECT_TRUE(plain->IsVisible());
    }
}

TEST_F(ArmsDispose, TheDifficultysSceneIsShownOnTheStoryStagesThatHaveOne) {
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    char stid[64];
    ASSERT_TRUE(stage::StageScenarioName(5, stid, sizeof stid));
    for (int32_t scene = 0; scene < 3; ++scene) {
        CScenarioState::s_bitNames[scene].group = 6;
        CScenarioState::s_bitNames[scene].bit = 1 + scene;
        std::snprintf(CScenarioState::s_bitNames[scene].name, sizeof CScenarioState::s_bitNames[scene].name, "%.40s_SCN%03d",
                      stid, 150 + scene);
    }
    struct Case {
        int32_t stageId;
        uint8_t difficulty;
        int32_t show;
        bool preset;  // all three scene flags set before
        bool want[3];
    } const cases[] = {
        {5, 1, 1, false, {false, true, false}},
        {5, 0, 1, true, {true, false, false}},
        {5, 3, 1, false, {false, false, true}},
        {5, 1, 0, true, {false, false, false}},  // hidden: only cleared
        {4, 1, 1, true, {true, true, true}},     // a stage without the variant is left alone
    };
    for (const Case& c : cases) {
        stage->m_stageId = c.stageId;
        stage->sceneFlagGroup[c.stageId] = 6;
        g_gameDifficultyStandIn = c.difficulty;
        for (int32_t scene = 0; scene < 3; ++scene) CScenarioState::SetFlag(6, 1 + scene, c.preset);
        arms->SetDifficultySceneVariant(c.show);
        for (int32_t scene = 0; scene < 3; ++scene)
            EXPECT_EQ(CScenarioState::TestFlag(6, 1 + scene, 1) != 0, c.want[scene])
                << c.stageId << " " << int(c.difficulty) << " " << scene;
    }
    g_gameDifficultyStandIn = 1;
    for (int32_t scene = 0; scene < 3; ++scene) {
        CScenarioState::SetFlag(6, 1 + scene, false);
        CScenarioState::s_bitNames[scene] = {};
    }
}

}  // namespace

namespace {
namespace arms_walk_test {

using zelk_test::rop_row;
using zelk_test::RopSpec;

// The kind table's objects, made of the real rows, counting the post-updates the owner gives them.
class CountedObject : public reactive_object {
public:
    using reactive_object::reactive_object;
    void PostUpdate() override {
        ++postUpdates;
        reactive_object::PostUpdate();
        // As an object that retires itself in its post-update would: it leaves the update list there and then.
        if (retiresInPostUpdate)
            if (CActArmsDispose* arms = GetArmsDispose()) arms->SleepObjectById(GetId());
        // As an object that retires another and leaves a piece behind would (a blast beside them, say).
        if (CActArmsDispose* arms = GetArmsDispose(); arms != nullptr && sleepsInPostUpdate != nullptr)
            arms->SleepObjectById(sleepsInPostUpdate->GetId());
        if (spawnsInPostUpdate) spawnsInPostUpdate();
    }
    int32_t postUpdates = 0;
    bool retiresInPostUpdate = false;
    reactive_object* sleepsInPostUpdate = nullptr;
    std::function<void()> spawnsInPostUpdate;
};
CountedObject* Counted(reactive_object* o) { return static_cast<CountedObject*>(o); }

reactive_object* MakeCounted(const uint8_t key[16], const EntityVec4& position, const float rotation[4],
                             int32_t mode, int32_t loadUser, int32_t spawnArg, int32_t) {
    const int32_t kind = GetReactiveObjectKindIndex(key);
    const ArmsParameter* row = kind >= 0 ? GetReactiveObjectRow(kind) : nullptr;
    if (row == nullptr) return nullptr;
    char name[17];
    ReadNameKey16(key, name);
    reactive_object* o = new CountedObject(position, rotation, key, row, kind, mode, loadUser, spawnArg);
    RegisterNamedEntity(o, name);
    return o;
}

class AwakeWalk : public robj_test::World {
protected:
    void SetUp() override {
        World::SetUp();
        g_ReactiveObjectFactory = &MakeCounted;
    }
    void TearDown() override {
        g_ReactiveObjectFactory = nullptr;
        World::TearDown();
    }
    reactive_object* Spawn(const char* name, float x) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key.data(), EntityVec4{x, 0, 0, 0}, rotation, 1, 0, 0, nullptr);
    }
    // A world of pipes only, in the mode where every object stays awake.
    void StartPipes() {
        RopSpec spec;
        spec.rows = {rop_row("WEPIPE")};
        Start(spec);
        MissionAttributeStandIn = 0xC0000000u;
    }
    // A fresh list of `count` pipes, set up and updated once, in the order they were spawned.
    std::vector<reactive_object*> ListPipes(int count) {
        arms->DeleteAllEntities();
        arms->Update();
        std::vector<reactive_object*> listed;
        for (int n = 0; n < count; ++n) listed.push_back(Spawn("wepipe", float(n)));
        Settle();
        arms->Update();
        return listed;
    }
};

// A dropped bottle that breaks as it lands, first on a full update list: the pieces and the broken form it
// leaves join the list during the post-update walk. Every object listed when the walk began is post-updated
// once, the ones after the bottle included, and the newcomers wait for their first update next frame.
TEST_F(AwakeWalk, ObjectsWokenByALandingBreakJoinTheListWithoutUpsettingThePostUpdateWalk) {
    RopSpec spec;
    ArmsParameter bottle = rop_row("WEBOTTLE", 0);
    bottle.durability = 1;
    bottle.weapon_class = 1;
    bottle.fragment_kind = 1;
    bottle.broken_forms[0] = 2;
    spec.rows = {bottle, rop_row("SHARDS"), rop_row("WENECK"), rop_row("WEPIPE")};
    spec.models = {robj_test::NamedModel("webottle")};
    spec.models[0].rigid_body =
        zelk_test::rbb_build({zelk_test::RbbShape{zelk_test::desc_box({0, 0.1f, 0}, {0.05f, 0.1f, 0.05f})}}, false, -1, {});
    Start(spec, false, {"webottle"});
    MissionAttributeStandIn = 0xC0000000u;  // a battle outside chases: nothing is fixed, bodies stay on
    struct Case {
        const char* name;
        uint32_t neighbours;
    };
    // One neighbour: the list's second entry is the first word the allocator reuses once the buffer is freed.
    const Case cases[] = {{"one neighbour", 1}, {"three neighbours", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arms->DeleteAllEntities();
        arms->Update();  // the mode settles first: a change of mode sends every object to sleep
        reactive_object* o = Spawn("webottle", 0.0f);
        ASSERT_NE(o, nullptr);
        std::vector<reactive_object*> neighbours;
        for (uint32_t n = 0; n < c.neighbours; ++n) neighbours.push_back(Spawn("wepipe", 2.0f + float(n)));
        Settle();
        arms->Update();
        ASSERT_EQ(arms->GetAwakeObjectCount(), 1 + c.neighbours);
        ASSERT_EQ(arms->GetAwakeObject(0), o);
        o->TakeIntoHand(4);
        o->Release(1);
        arms->Update();
        ASSERT_NE(o->state & kObjLandingPending, 0u);
        ASSERT_NE(o->MainActor(), nullptr) << "the dropped bottle falls with a body";
        o->MainActor()->state |= robj_actor::kContactAny;
        // The list is exactly full: the first newcomer moves it.
        arms->awakeObjects.shrink_to_fit();
        ASSERT_EQ(arms->awakeObjects.capacity(), arms->awakeObjects.size());
        std::vector<int32_t> before;
        for (reactive_object* n : neighbours) before.push_back(Counted(n)->postUpdates);
        const int32_t bottleBefore = Counted(o)->postUpdates;

        arms->PostUpdate();

        EXPECT_NE(o->state & kObjBroken, 0u) << "the landing cost the bottle its last point";
        EXPECT_EQ(Counted(o)->postUpdates, bottleBefore + 1);
        for (size_t n = 0; n < neighbours.size(); ++n)
            EXPECT_EQ(Counted(neighbours[n])->postUpdates, before[n] + 1) << "neighbour " << n;
        reactive_object* pieces = nullptr;
        reactive_object* form = nullptr;
        for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
            reactive_object* f = arms->GetObject(i);
            if (f->state & kObjFragment) pieces = f;
            if (f->kind == 2) form = f;
        }
        ASSERT_NE(pieces, nullptr);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(arms->IsAwake(pieces));
        EXPECT_TRUE(arms->IsAwake(form));
        EXPECT_EQ(Counted(pieces)->postUpdates, 0) << "no post-update before its first update";
        EXPECT_EQ(Counted(form)->postUpdates, 0);
        // The next frame walks the grown list: the newcomers' first update, then their first post-update.
        arms->Update();
        arms->PostUpdate();
        EXPECT_EQ(Counted(pieces)->postUpdates, 1);
        EXPECT_EQ(Counted(form)->postUpdates, 1);
    }
}

// An object that leaves the update list during its post-update: the walk goes on with the one that moved into
// its place, so none after it is skipped, whether the leaver is first, in the middle or last.
TEST_F(AwakeWalk, AnObjectLeavingTheListInItsPostUpdateSkipsNoneAfterIt) {
    StartPipes();
    for (uint32_t leaver = 0; leaver < 3; ++leaver) {
        SCOPED_TRACE(leaver);
        const std::vector<reactive_object*> listed = ListPipes(3);
        ASSERT_EQ(arms->GetAwakeObjectCount(), 3u);
        for (uint32_t n = 0; n < 3; ++n) ASSERT_EQ(arms->GetAwakeObject(n), listed[n]);
        Counted(listed[leaver])->retiresInPostUpdate = true;
        arms->PostUpdate();
        for (uint32_t n = 0; n < 3; ++n) EXPECT_EQ(Counted(listed[n])->postUpdates, 1) << "object " << n;
        EXPECT_EQ(arms->GetAwakeObjectCount(), 2u);
        EXPECT_FALSE(arms->IsAwake(listed[leaver]));
    }
}

// The first object's post-update retires a later one and leaves a new one behind: the walk post-updates the
// rest of those listed when it began, not the later one that left, and leaves the newcomer for the next frame.
TEST_F(AwakeWalk, AnObjectThatRetiresALaterOneAndSpawnsAnotherLeavesTheNewcomerForTheNextFrame) {
    StartPipes();
    const std::vector<reactive_object*> listed = ListPipes(3);
    ASSERT_EQ(arms->GetAwakeObjectCount(), 3u);
    reactive_object* newcomer = nullptr;
    Counted(listed[0])->sleepsInPostUpdate = listed[2];
    Counted(listed[0])->spawnsInPostUpdate = [&] { newcomer = Spawn("wepipe", 9.0f); };
    arms->PostUpdate();
    Counted(listed[0])->sleepsInPostUpdate = nullptr;
    Counted(listed[0])->spawnsInPostUpdate = nullptr;
    ASSERT_NE(newcomer, nullptr);
    ASSERT_TRUE(arms->IsAwake(newcomer));
    EXPECT_EQ(Counted(listed[0])->postUpdates, 1);
    EXPECT_EQ(Counted(listed[1])->postUpdates, 1);
    EXPECT_EQ(Counted(listed[2])->postUpdates, 0) << "retired before its turn";
    EXPECT_EQ(Counted(newcomer)->postUpdates, 0) << "woken during the walk: its turn is next frame";
}

}  // namespace arms_walk_test
}  // namespace
