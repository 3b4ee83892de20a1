// A fighter's starting object and knock-out drop through the world-weapons action, its grab command, its
// moveset idle and whether it is drawn for its class.
#include <gtest/gtest.h>

#include "src/mission/mission.h"
#include "src/motion/human_motion.h"

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_item.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_input.h"
#include "src/human_draw.h"
#include "src/mesh_human.h"
#include "src/motion/human_motion.h"
#include "src/sixaxis_slot.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/stage/stage_action.h"
#include "tests/src/splash_skeleton.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace fighter_setup_objects_test {

int32_t IdleMoveset(int32_t moveset, int32_t code) { return code == 220 ? 9000 + moveset : 0; }

// A fighter whose protagonist answer, grab target and grab kind are set by the test.
class Subject : public Fighter {
public:
    using Fighter::Fighter;
    int32_t protagonist = 0;
    int32_t grabTarget = -1;
    int32_t grabKind = 0;
    int32_t hookedMoveset = -1;
    int32_t IsProtagonist() const override { return protagonist; }
    int32_t FindGrabTarget(int32_t) override { return grabTarget; }
    int32_t ChooseGrabKind(int32_t) override { return grabKind; }
    void SetMovesetHook(int32_t set) override { hookedMoveset = set; }
};

class FighterSetupObjects : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    }
    void TearDown() override {
        delete fighter;
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
        SetMovesetResolver(nullptr);
    }
    void MakeArms() { arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent); }
    Subject* Make(const FighterSpawnRecord& r, int32_t protagonist = 0) {
        fighter = new Subject(r, fighters);
        fighter->protagonist = protagonist;
        fighter->OnSetup();
        return fighter;
    }
    static FighterSpawnRecord At(uint8_t role, float x, float y, float z) {
        FighterSpawnRecord r = fighter_test::Record(role);
        r.slot = 3;
        r.position[0] = x;
        r.position[1] = y;
        r.position[2] = z;
        return r;
    }
    static bool HasKey(const reactive_object* o, const char* name) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        return std::memcmp(o->params.key, key, 16) == 0;
    }

    CActionManager actions;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
    Subject* fighter = nullptr;
};

TEST_F(FighterSetupObjects, AFighterSplashesOnlyOnAStageWithWater) {
    // A fighter whose skeleton has the splash bones, set up as the spawn sets it up.
    SplashSkeleton skeleton;
    const auto make = [&] {
        fighter = new Subject(At(kRoleEnemy, 0, 0, 0), fighters);
        skeleton.Give(*fighter);
        fighter->OnSetup();
        return fighter;
    };
    const auto drop = [&] {
        SplashSkeleton::Take(*fighter);
        delete fighter;
        fighter = nullptr;
    };
    EXPECT_FALSE(make()->HasWaterSurfaceGenerator()) << "no stage";
    drop();
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    for (const bool water : {false, true}) {
        stage->stageStateFlags = water ? CActionStage::kWaterOn : 0u;
        EXPECT_EQ(make()->HasWaterSurfaceGenerator(), water) << water;
        drop();
    }
}

// In a mission battle on the district stage a fighter set up more than 2.5 above the street is on high
// ground (attribute bit 13); on another stage, lower, or outside a mission battle it is not. A battle
// started on the rooftops puts the fighters standing there on high ground whatever the mission.
TEST_F(FighterSetupObjects, AFighterSetUpOnTheDistrictsRooftopsIsOnHighGround) {
    struct Case {
        int32_t stage;
        float y;
        bool battle;  // the mission runs a battle (its flag 30)
        bool high;
    };
    const Case cases[] = {{ST_HAZURO, 3.0f, true, true},
                          {ST_HAZURO, 2.0f, true, false},
                          {5, 3.0f, true, false},
                          {ST_HAZURO, 3.0f, false, false}};
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    CMissionManager missions;
    CMissionManager* const savedMissions = g_pMissionManager;
    for (const Case& c : cases) {
        stage->m_stageId = c.stage;
        g_pMissionManager = c.battle ? nullptr : &missions;  // a mission without the battle flag
        Make(At(kRoleEnemy, 0.0f, c.y, -80.0f));
        g_pMissionManager = savedMissions;
        EXPECT_EQ((fighter->attributeFlags & (1u << 13)) != 0, c.high) << c.stage << " " << c.y << " " << c.battle;
        // The battle start through the fighter manager.
        fighter->attributeFlags &= ~(1u << 13);
        fighters->aliveMask |= SlotBit(fighter->slot);
        fighters->StartMissionBattle(0);
        EXPECT_EQ((fighter->attributeFlags & (1u << 13)) != 0, c.stage == ST_HAZURO && c.y > 2.5f)
            << "battle start " << c.stage << " " << c.y;
        delete fighter;
        fighter = nullptr;
    }
}

TEST_F(FighterSetupObjects, AStartingObjectIsSpawnedAboveTheFighterAndHeld) {
    MakeArms();
    FighterSpawnRecord r = At(kRoleEnemy, 1.0f, 2.0f, 3.0f);
    std::memcpy(r.subName, "wepip1", 6);
    Make(r);
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    reactive_object* o = arms->GetObject(0);
    EXPECT_TRUE(HasKey(o, "WEPIP1")) << "the key is the upper-cased name";
    EXPECT_EQ(o->request_mode, 3);
    EntityVec4 p;
    o->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 2.1f);
    EXPECT_EQ(fighter->m_arms.GetObjectInHand(0), o) << "a kind without the hand-1 grip mode goes to hand 0";
    EXPECT_EQ(fighter->startingObjectId, int32_t(o->GetId()));
    EXPECT_EQ(fighters->ownedObjectCount, 0) << "only the protagonist's object is recorded";
}

TEST_F(FighterSetupObjects, TheProtagonistsStartingObjectIsOfClassFourAndRecordedWithTheManager) {
    MakeArms();
    FighterSpawnRecord r = At(kRolePlayer, 0.0f, 0.0f, 0.0f);
    std::memcpy(r.subName, "WEBAT00", 8);  // all eight bytes used: no terminator in the record
    Make(r, 1);
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    reactive_object* o = arms->GetObject(0);
    EXPECT_EQ(o->request_mode, 4);
    char name[9] = {};
    std::memcpy(name, "WEBAT00", 8);
    EXPECT_TRUE(HasKey(o, name));
    ASSERT_EQ(fighters->ownedObjectCount, 1);
    EXPECT_EQ(fighters->ownedObjectIds[0], o->GetId());
}

TEST_F(FighterSetupObjects, WithoutASubNameNothingIsSpawned) {
    MakeArms();
    Make(At(kRoleEnemy, 0, 0, 0));
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    EXPECT_EQ(fighter->startingObjectId, -1);
}

TEST_F(FighterSetupObjects, WithoutAWorldWeaponsActionTheHandsStayEmpty) {
    FighterSpawnRecord r = At(kRoleEnemy, 0, 0, 0);
    std::memcpy(r.subName, "WEPIP", 5);
    Make(r);
    EXPECT_EQ(fighter->m_arms.GetObjectInHand(0), nullptr);
    EXPECT_EQ(fighter->m_arms.GetObjectInHand(1), nullptr);
    EXPECT_EQ(fighter->startingObjectId, -1);
}

TEST_F(FighterSetupObjects, AKnockedOutFighterDropsTheModelOfItsDropItem) {
    MakeArms();
    zelk_test::ItemTableTexts items(3);
    items.Set(1, 28, "ACDROP01");
    items.Set(2, 28, "");
    struct Case {
        uint16_t item;
        uint32_t objects;
    };
    const Case cases[] = {
        {1, 1},      // a model: dropped
        {0, 0},      // no item
        {2, 0},      // an item without a model
        {3, 0},      // past the table
        {65535, 0},  // far past it
    };
    for (const Case& c : cases) {
        FighterSpawnRecord r = At(kRoleEnemy, 4.0f, 0.0f, -1.0f);
        r.dropItem = c.item;
        Subject* f = Make(r);
        const uint32_t before = arms->GetObjectCount();
        f->KnockOut();
        ASSERT_EQ(arms->GetObjectCount() - before, c.objects) << c.item;
        if (c.objects != 0) {
            reactive_object* o = arms->GetObject(before);
            EXPECT_TRUE(HasKey(o, "ACDROP01"));
            EntityVec4 p;
            o->GetPosition(&p);
            EXPECT_FLOAT_EQ(p.x, 4.0f);
            EXPECT_FLOAT_EQ(p.z, -1.0f);
        }
        delete fighter;
        fighter = nullptr;
    }
}

// In a heat action the knocked-out fighter is carried by the human its motion follows, and its drop falls
// where that human stands.
TEST_F(FighterSetupObjects, AKnockOutInAHeatActionDropsWhereTheCarrierStands) {
    MakeArms();
    zelk_test::ItemTableTexts items(2);
    items.Set(1, 28, "ACDROP01");
    struct Case {
        int32_t state;
        bool linked;
        float x, z;
    };
    const Case cases[] = {
        {15, true, 8.0f, 2.0f}, {16, true, 8.0f, 2.0f}, {0, true, 4.0f, -1.0f}, {15, false, 4.0f, -1.0f},
    };
    for (const Case& c : cases) {
        FighterSpawnRecord cr = At(kRoleEnemy, 8.0f, 0.0f, 2.0f);
        cr.slot = 4;
        Subject carrier(cr, fighters);
        carrier.OnSetup();
        FighterSpawnRecord r = At(kRoleEnemy, 4.0f, 0.0f, -1.0f);
        r.dropItem = 1;
        Subject* f = Make(r);
        // Both stand on motions of their own, which the link joins.
        Motion::HumanMotion own{f, -1}, lead{&carrier, -1};
        f->m_motion = &own;
        carrier.m_motion = &lead;
        f->SetPosition(EntityVec4{4.0f, 0.0f, -1.0f, 0.0f});
        carrier.SetPosition(EntityVec4{8.0f, 0.0f, 2.0f, 0.0f});
        if (c.linked) own.SetLeader(&lead);
        f->state = c.state;
        const uint32_t before = arms->GetObjectCount();
        f->KnockOut();
        ASSERT_EQ(arms->GetObjectCount() - before, 1u) << c.state;
        EntityVec4 p;
        arms->GetObject(before)->GetPosition(&p);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.state << " " << c.linked;
        EXPECT_FLOAT_EQ(p.z, c.z) << c.state << " " << c.linked;
        own.SetLeader(nullptr);
        f->m_motion = nullptr;
        carrier.m_motion = nullptr;
        delete fighter;
        fighter = nullptr;
    }
}

TEST_F(FighterSetupObjects, TryGrabRequestsPhaseTwoOnlyWhenTheKindHasIt) {
    Subject* f = Make(At(kRoleEnemy, 0, 0, 0));
    EXPECT_EQ(f->TryGrab(), 255) << "no target";
    EXPECT_EQ(f->pendingGrabKind, 0);
    f->grabTarget = 5;
    f->grabKind = 5;  // a lying grab that only throws: no hold
    EXPECT_EQ(f->TryGrab(), 0);
    EXPECT_EQ(f->pendingGrabKind, 0);
    f->grabKind = 1;
    EXPECT_EQ(f->TryGrab(), 1);
    EXPECT_EQ(f->pendingGrabKind, 1);
    EXPECT_EQ(f->pendingGrabPhase, 2);
    EXPECT_EQ(f->pendingGrabPartner, 5);
}

TEST_F(FighterSetupObjects, PlayMovesetIdlePlaysEntry220AndResetsNeutral) {
    SetMovesetResolver(&IdleMoveset);
    Subject* f = Make(At(kRoleEnemy, 0, 0, 0));
    f->moveset = 17;
    f->neutralMode = 5;
    f->PlayMovesetIdle();
    EXPECT_EQ(f->fightMotion.motionId, 9017);
    EXPECT_EQ(f->hookedMoveset, 17);
    EXPECT_EQ(f->neutralMode, 0);
}

TEST_F(FighterSetupObjects, LookingAroundWithTheUnlockedFirstPersonCameraPassesOnlyItsButton) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* eye = new CCameraFirstPerson();
    cameras->SwitchNow(int32_t(cameras->AddCamera(eye)), 0);
    Subject* f = Make(At(kRolePlayer, 0, 0, 0));
    CSIXAXISSlot slot;
    FighterController listener(f);
    listener.m_slot = &slot;
    slot.m_state.left_x = 1.0f;
    slot.m_state.held = slot.m_state.pressed = 0x0004 | 0x0800;  // attack and the look-around button
    listener.OnInput();
    EXPECT_EQ(f->inputRecord.held, 1u << 12);
    EXPECT_EQ(f->inputRecord.stickMagnitude, 0.0f);
    eye->m_frozen = 1;  // a locked camera: the buttons reach the fighter
    listener.OnInput();
    EXPECT_EQ(f->inputRecord.held, (1u << 12) | 1u);
    EXPECT_GT(f->inputRecord.stickMagnitude, 0.9f);
    listener.m_slot = nullptr;
}

TEST_F(FighterSetupObjects, ShownForClassByRoleCameraAndLeader) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Subject* f = Make(At(kRolePlayer, 0, 0, 0));
    EXPECT_FALSE(f->IsShownForClass()) << "no camera";
    auto* eye = new CCameraFirstPerson();
    const int32_t eyeId = int32_t(cameras->AddCamera(eye));
    const int32_t freeId = int32_t(cameras->AddCamera(new CCameraFree()));
    const int32_t fixedId = int32_t(cameras->AddCamera(new CCameraStatic()));
    cameras->SwitchNow(freeId, 0);
    EXPECT_TRUE(f->IsShownForClass());
    cameras->SwitchNow(eyeId, 0);
    EXPECT_TRUE(f->IsShownForClass());
    eye->m_frozen = 1;
    EXPECT_FALSE(f->IsShownForClass()) << "a locked first-person camera";
    cameras->SwitchNow(fixedId, 0);
    EXPECT_FALSE(f->IsShownForClass());

    struct Case {
        uint8_t role;
        int8_t leader;
        bool shown;
    };
    const Case cases[] = {
        {kRoleMannequin, -1, false}, {kRoleEnemy, 3, false}, {kRoleNamedEnemy, 3, false},
        {kRoleEnemy, 4, true},       {kRoleNpc, 3, true},   {kRoleChaser, -1, true},
    };
    for (const Case& c : cases) {
        f->role = c.role;
        fighters->secondSlot = c.leader;
        EXPECT_EQ(f->IsShownForClass(), c.shown) << int(c.role) << " leader " << int(c.leader);
    }
}

// A fighter a quarter unit in front of the current camera (inside its near limit of 0.5) fades out by the
// class rule when the frame's visibility update runs: the player under the free camera and an ordinary
// enemy do, the player under a fixed camera and the designated leader stay fully drawn, as every plain
// human does.
TEST_F(FighterSetupObjects, AFighterTooNearTheCameraFadesOnlyWhereItsClassAllowsIt) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    const int32_t freeId = int32_t(cameras->AddCamera(new CCameraFree()));
    const int32_t fixedId = int32_t(cameras->AddCamera(new CCameraStatic()));
    struct Case {
        const char* what;
        uint8_t role;
        int32_t camera;
        int8_t leader;
        float fade;
    };
    const Case cases[] = {
        {"player, free camera", kRolePlayer, freeId, -1, 0.75f},
        {"player, fixed camera", kRolePlayer, fixedId, -1, 1.0f},
        {"enemy", kRoleEnemy, freeId, -1, 0.75f},
        {"the designated leader", kRoleEnemy, freeId, 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cameras->SwitchNow(c.camera, 0);
        CCameraBase* camera = cameras->GetCurrentCamera();
        ASSERT_NE(camera, nullptr);
        // The view at the world origin looking down -z: the fighter's depth is its own z.
        for (int i = 0; i < 16; ++i) camera->m_view[i] = i % 5 == 0 ? 1.0f : 0.0f;
        fighters->secondSlot = c.leader;
        delete fighter;
        Subject* f = Make(At(c.role, 0, 0, -0.25f));
        ASSERT_NE(f->GetDraw(), nullptr);
        CHumanDraw::UpdateLoadState(f->GetDraw());
        f->GetDraw()->m_bounds[3] = 1.0f;
        f->m_lodLevel = 1;
        f->m_fade = 1.0f;
        f->UpdateVisibility(camera, 1 | 4);
        ASSERT_NEAR(f->m_cameraDepth, -0.25f, 1e-4f);
        EXPECT_FLOAT_EQ(f->m_fade, c.fade);
    }
    fighters->secondSlot = -1;
    g_HumanCameraKind = 0;
}

}  // namespace fighter_setup_objects_test
}  // namespace
