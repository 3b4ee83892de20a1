// The club's scene actors with real humans: their motions play on the test skeleton's bank, and the
// cabaret manager finds them through the entity registry by the ids of its parameters.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/cloth_human.h"
#include "src/cloth_obj.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/action/screen_fade.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/01Cabaret/club_gaze.h"
#include "src/minigame/01Cabaret/club_gaze_hits.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/motion/bone_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/look_solver.h"
#include "src/wanderer/ai_chip.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/support/col_data_writer.h"

namespace {

class ClubActorsOnStage : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        LiveHumanList = {nullptr, nullptr, 0};
        g_pActionManager = &actions;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        cabaret = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
        ASSERT_NE(cabaret, nullptr);
        cabaret->param.club = 0;
        // The player (role 0) and the waiter (role 2) of the first club.
        for (int32_t i = 0; i < 2; ++i) {
            actors[i] = new Human(EntityVec4{float(i), 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
            actors[i]->CreateRenderPasses();  // the set-up makes its motion
            actors[i]->SetIdFromValue(0x640010u + uint32_t(i));
            registry.RegisterId(actors[i]);
            ASSERT_NE(actors[i]->m_motion, nullptr);
        }
        cabaret->param.clubRoles[0][0] = int32_t(0x640010u);
        cabaret->param.clubRoles[0][2] = int32_t(0x640011u);
    }
    void TearDown() override {
        AIChipRunner::SetCurrentOwner(nullptr);
        g_FrameRateRatioInverse = savedFrameRatio_;
        actions.DestroyAll();
        for (Entity*& e : anchors_) {
            delete e;
            e = nullptr;
        }
        g_pActionManager = nullptr;
        for (Human*& h : actors) {
            delete h;
            h = nullptr;
        }
        g_pEntityManager = nullptr;
        LiveHumanList = {nullptr, nullptr, 0};
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    // The scene's actor list: the roles given.
    void SceneOf(int32_t scene, std::initializer_list<int32_t> roles) {
        CabaretSceneSetting& s = cabaret->param.scenes[scene];
        s.actorCount = 0;
        for (int32_t role : roles) s.actors[s.actorCount++].role = role;
        cabaret->currentScene = scene;
    }
    static bool Shown(const Human* h) { return (h->GetFlags() & kEntityFlagHidden) == 0; }
    // An anchor the club stage places: a registered entity at a position with a 16-bit heading.
    int32_t Anchor(float x, float y, float z, int32_t heading) {
        auto* e = new Entity();
        e->SetPosition(EntityVec4{x, y, z, 1});
        e->SetAngle(heading);
        const uint32_t id = 0x640100u + uint32_t(anchorCount_);
        e->SetIdFromValue(id);
        registry.RegisterId(e);
        anchors_[anchorCount_++] = e;
        return int32_t(id);
    }
    // A sofa or pan set-up (8 and above belong to the current hostess): eye and target anchors, the target's
    // heading its field of view, the eye's heading (read in degrees) its pair's pan time in seconds.
    void PlaceSetup(int32_t setup, const float eye[3], const float target[3], float fovDegrees, float panSeconds) {
        const auto angle = [](float degrees) { return int32_t(std::lround(degrees * 65536.0f / 360.0f)); };
        const int32_t e = Anchor(eye[0], eye[1], eye[2], angle(panSeconds));
        const int32_t t = Anchor(target[0], target[1], target[2], angle(fovDegrees));
        if (setup < 8) {
            cabaret->param.clubCameraEye[0][setup] = e;
            cabaret->param.clubCameraTarget[0][setup] = t;
        } else {
            cabaret->param.hostessCameraEye[0][setup - 8] = e;
            cabaret->param.hostessCameraTarget[0][setup - 8] = t;
        }
    }
    // A frame of the club visit's loop while a scene runs (a phase without work of its own).
    void VisitFrame() {
        cabaret->flags |= kCabaretReady;
        cabaret->phase = 3;
        cabaret->PostUpdate();
    }

    float savedFrameRatio_ = g_FrameRateRatioInverse;
    Entity* anchors_[8] = {};
    int32_t anchorCount_ = 0;
    CActionCameraManager* cameras = nullptr;
    HumanMotionServices saved_;
    CActEntityManager registry;
    CActionManager actions;
    CActCabaretManager* cabaret = nullptr;
    Human* actors[2] = {};
};

TEST_F(ClubActorsOnStage, TheScenesActorsAreShownTheOthersHiddenAndNoOldRequestCutsIn) {
    Human* player = actors[0];
    Human* waiter = actors[1];
    player->SetHidden(0);
    waiter->SetHidden(1);
    player->m_motion->requestFlags |= Motion::kRequestCut | Motion::kRequestSubBlend;
    player->m_motion->pendingId = 3;
    waiter->m_motion->pendingId = 3;
    SceneOf(kSceneNormalTalk, {0});
    ASSERT_TRUE(cabaret->SetUpSceneActors());
    EXPECT_TRUE(Shown(player));
    EXPECT_FALSE(Shown(waiter)) << "an actor the scene leaves out is switched off";
    EXPECT_EQ(player->m_motion->requestFlags & (Motion::kRequestCut | Motion::kRequestSubBlend), 0u);
    EXPECT_EQ(player->m_motion->pendingId, 0);
    EXPECT_EQ(waiter->m_motion->pendingId, 3) << "only the scene's own actors drop their requests";

    // The next scene takes the waiter in and leaves the player out.
    SceneOf(kSceneOrderBoy, {2});
    ASSERT_TRUE(cabaret->SetUpSceneActors());
    EXPECT_FALSE(Shown(player));
    EXPECT_TRUE(Shown(waiter));
    // A scene that names an actor who is not there cannot be set up.
    SceneOf(kSceneNormalTalk, {0, 3});
    EXPECT_FALSE(cabaret->SetUpSceneActors());
}

TEST_F(ClubActorsOnStage, TheLookWeightReachesTheMotionsUpperController) {
    Human* player = actors[0];
    struct Case {
        int32_t kind;
        float value;
        float kind1After;
    };
    // Kinds outside 0-3 change nothing.
    for (const Case& c : {Case{1, 0.2f, 0.2f}, Case{1, 1.01f, 1.01f}, Case{4, 9.0f, 1.01f}, Case{-1, 9.0f, 1.01f}}) {
        player->SetMotionBlendValue(c.kind, c.value);
        EXPECT_FLOAT_EQ(player->m_motion->upperBlendValues[1], c.kind1After) << c.kind;
    }
    player->SetMotionBlendValue(3, 0.5f);
    EXPECT_FLOAT_EQ(player->m_motion->upperBlendValues[3], 0.5f);
    EXPECT_FLOAT_EQ(player->m_motion->upperBlendValues[1], 1.01f) << "each kind has its own value";

    // The look weight is the head look's rate: the player's full weight keeps about the usual pace, a
    // hostess's glance of 0.2 eases in slowly.
    auto* head = dynamic_cast<Motion::LookSolver*>(player->m_motion->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    for (float weight : {1.01f, 0.2f}) {
        player->SetMotionBlendValue(1, weight);
        EXPECT_FLOAT_EQ(head->stiffness, weight / 8.0f) << weight;
    }
}

TEST_F(ClubActorsOnStage, TheSceneCameraTakesItsSetUpsFieldOfViewAsAnAngleAndPansToThePairedSetUp) {
    g_FrameRateRatioInverse = 1.0f;
    cabaret->param.currentHostess = 0;
    const float eyeA[3] = {0.0f, 1.0f, 5.0f}, targetA[3] = {0.0f, 1.0f, 0.0f};
    const float eyeB[3] = {2.0f, 1.0f, 5.0f}, targetB[3] = {2.0f, 1.0f, 0.0f};
    PlaceSetup(8, eyeA, targetA, 40.0f, 0.0f);
    PlaceSetup(9, eyeB, targetB, 60.0f, 1.0f);  // the pair pans over one second
    SceneOf(kSceneNormalTalk, {0});
    cabaret->param.scenes[kSceneNormalTalk].cameraSetup = 8;
    const CCameraBase* camera = cabaret->presentation.camera;
    ASSERT_NE(camera, nullptr) << "the manager films with a camera of its own";
    EXPECT_STREQ(camera->GetName(), "CCameraStatic");
    ASSERT_TRUE(cabaret->SetSceneCamera());
    EXPECT_NEAR(camera->GetFovDegrees(), 40.0f, 0.01f);
    EXPECT_NEAR(camera->m_tanHalfFov, std::tan(20.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_FLOAT_EQ(camera->m_eye[2], 5.0f);

    // Half way through the pan the view stands between the two set-ups, the field of view included.
    for (int32_t frame = 0; frame <= 30; ++frame) VisitFrame();
    EXPECT_NEAR(camera->GetFovDegrees(), 50.0f, 0.05f);
    EXPECT_NEAR(camera->m_tanHalfFov, std::tan(25.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_NEAR(camera->m_eye[0], 1.0f, 1e-3f);
    EXPECT_NEAR(camera->m_target[0], 1.0f, 1e-3f);
}

TEST_F(ClubActorsOnStage, TheWaitersCutInMovesFromTheCurrentSetUpsOwnView) {
    g_FrameRateRatioInverse = 1.0f;
    cabaret->param.currentHostess = 0;
    const float eyeA[3] = {0.0f, 1.0f, 5.0f}, eyeB[3] = {4.0f, 1.0f, 5.0f}, eyeC[3] = {0.0f, 3.0f, 5.0f};
    const float target[3] = {0.0f, 1.0f, 0.0f};
    PlaceSetup(8, eyeA, target, 40.0f, 0.0f);
    PlaceSetup(9, eyeB, target, 40.0f, 1.0f);
    PlaceSetup(7, eyeC, target, 40.0f, 0.0f);  // "HAIZARA", the waiter's set-up
    SceneOf(kSceneNormalTalk, {0});
    cabaret->param.scenes[kSceneNormalTalk].cameraSetup = 8;
    ASSERT_TRUE(cabaret->SetSceneCamera());
    // Half way into the cut-in, long after the pan of set-up 8 would have reached 9 (the pan moves the one
    // camera timer on by a frame first).
    cabaret->cutInCamera = 7;
    cabaret->presentation.cameraTimer = 150.0f;
    VisitFrame();
    const float b = CabaretSmoothStep(151.0f / 300.0f);
    const CCameraBase* camera = cabaret->presentation.camera;
    EXPECT_NEAR(camera->m_eye[0], 0.0f, 1e-4f) << "the cut-in leaves from set-up 8 itself, not from the pan";
    EXPECT_NEAR(camera->m_eye[1], 1.0f + 2.0f * b, 1e-4f);
}

namespace club_motions {
// The motion property data of the test bank knows the club's motions under these ids.
int32_t Ids(const char* name) {
    static constexpr struct {
        const char* name;
        int32_t id;
    } kIds[] = {{"P_sitsofaR_tlk_yes", 4}, {"F_cab_sitsofa_tlk_he_kamae", 1}, {"M_stand_tlk_haizara", 2}};
    for (const auto& e : kIds)
        if (std::strcmp(e.name, name) == 0) return e.id;
    return 0;
}
}  // namespace club_motions

TEST_F(ClubActorsOnStage, AGestureBringsItsMotionsLooksAndEveryMotionIsPlayedAsItsActorsChips) {
    Human* player = actors[0];
    Human* waiter = actors[1];
    cabaret->presentation.motions.Build(club_motions::Ids);
    SceneOf(kSceneNormalTalk, {0, 2});
    cabaret->param.scenes[kSceneNormalTalk].actors[0].motion = 2;  // "P_sitsofaR_tlk_yes", no looks
    cabaret->param.scenes[kSceneNormalTalk].actors[1].motion = 2;
    ASSERT_TRUE(cabaret->SetUpSceneActors());
    cabaret->StartSceneMotions();
    EXPECT_EQ(AIChipRunner::CurrentOwner(), waiter) << "the last actor started owns the chips";
    Frame(player->m_motion);
    ASSERT_EQ(player->m_motion->GetMotionId(), 4);
    EXPECT_EQ(cabaret->actors[0].eyeYaw, 0);

    // A talk gesture plays another motion of the table, whose looks come with it on the next frame.
    PlayCabaretGesture(cabaret, player, "F_cab_sitsofa_tlk_he_kamae", false);
    EXPECT_EQ(AIChipRunner::CurrentOwner(), player);
    Frame(player->m_motion);
    ASSERT_EQ(player->m_motion->GetMotionId(), 1);
    VisitFrame();
    EXPECT_EQ(cabaret->actors[0].eyeYaw, -40);
    EXPECT_EQ(cabaret->actors[0].eyePitch, -25);
    EXPECT_EQ(cabaret->actors[0].headYaw, -7);

    // A look a script holds stays through the motion change.
    CabaretSetScriptHeadLook(*cabaret, 0, 20, 0);
    PlayCabaretGesture(cabaret, player, "P_sitsofaR_tlk_yes", false);
    Frame(player->m_motion);
    VisitFrame();
    EXPECT_EQ(cabaret->actors[0].headYaw, 20);
    EXPECT_EQ(cabaret->actors[0].eyeYaw, 0) << "the eye look was free and follows the motion";
}

TEST_F(ClubActorsOnStage, OnlyTheScenesActorsMotionsRaiseTheirEvents) {
    Human* waiter = actors[1];
    cabaret->presentation.motions.Build(club_motions::Ids);
    for (const bool waiterInScene : {false, true}) {
        const bool ashtray = waiterInScene;
        // The waiter changes the ashtray (motion 36) whether or not the scene has him.
        waiter->m_motion->RequestMotion(2);
        Frame(waiter->m_motion);
        ASSERT_EQ(waiter->m_motion->GetMotionId(), 2);
        if (waiterInScene) SceneOf(kSceneNormalTalk, {0, 2});
        else SceneOf(kSceneNormalTalk, {0});
        for (int32_t i = 0; i < cabaret->param.scenes[kSceneNormalTalk].actorCount; ++i)
            cabaret->param.scenes[kSceneNormalTalk].actors[i].motion = 36;
        cabaret->flags &= ~kCabaretAshtrayFlags;
        cabaret->presentation.tableSlots[4].visible = false;
        VisitFrame();
        EXPECT_EQ(cabaret->presentation.tableSlots[4].visible, ashtray) << waiterInScene;
        EXPECT_EQ((cabaret->flags & 0x10000u) != 0, ashtray) << waiterInScene;
    }
}

// A cloth part of a given kind with nothing to simulate.
class ClubClothPart : public CClothObjChara {
public:
    explicit ClubClothPart(int32_t kind) : CClothObjChara(ClothSimParam{}), kind_(kind) {}
    int32_t GetKind() override { return kind_; }

private:
    int32_t kind_;
};

TEST_F(ClubActorsOnStage, TheScenesPoseTunesTheHostesssSkirtAndSpringsAndThePlayersHair) {
    Human* hostess = new Human(EntityVec4{2, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    hostess->CreateRenderPasses();
    hostess->SetIdFromValue(0x640012u);
    registry.RegisterId(hostess);
    cabaret->param.currentHostess = 0;
    cabaret->param.castA[0] = int32_t(0x640012u);
    Human* player = actors[0];
    ASSERT_NE(hostess->m_humanDraw, nullptr);
    ASSERT_NE(player->m_humanDraw, nullptr);
    CClothHuman* cloth = hostess->m_humanDraw->GetCloth();
    CClothHuman* playerCloth = player->m_humanDraw->GetCloth();
    ASSERT_NE(cloth, nullptr);
    ASSERT_NE(playerCloth, nullptr);
    auto* skirt = new ClubClothPart(10);
    auto* spring = new ClubClothPart(11);
    auto* hair = new ClubClothPart(6);
    ASSERT_TRUE(cloth->Add(skirt));
    ASSERT_TRUE(cloth->Add(spring));
    ASSERT_TRUE(playerCloth->Add(hair));
    MakeNameKey(player->m_humanDraw->m_modelKey, "c_am_minegawa_185");
    struct Case {
        int32_t scene;
        float skirt[4];
        uint8_t on;
        float hair;
    };
    const Case cases[] = {{kSceneGreeting, {0.2f, 0.75f, 0, 0}, 0, 0.34f},
                          {kSceneNormalTalk, {0, 0, 0.04f, 0.04f}, 1, 0.385f},
                          {kSceneLeaveShop, {0.2f, 0.75f, 0, 0}, 0, 0.34f}};
    for (const Case& c : cases) {
        SceneOf(c.scene, {0, 1});
        ASSERT_TRUE(cabaret->SetUpSceneActors()) << c.scene;
        for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(skirt->m_poseParams[i], c.skirt[i]) << c.scene << " p" << i;
        EXPECT_EQ(skirt->m_poseSwitch, c.on) << c.scene;
        EXPECT_GT(spring->m_poseParams[0], 0.0f) << "the spring part takes its row of the table";
        EXPECT_FLOAT_EQ(hair->m_poseParams[2], c.hair) << c.scene;
        EXPECT_FLOAT_EQ(hair->m_poseParams[3], c.hair) << c.scene;
    }
    // Another man's model keeps his hair as it is.
    hair->m_poseParams[2] = 0.0f;
    MakeNameKey(player->m_humanDraw->m_modelKey, "c_em_a");
    SceneOf(kSceneNormalTalk, {0, 1});
    ASSERT_TRUE(cabaret->SetUpSceneActors());
    EXPECT_FLOAT_EQ(hair->m_poseParams[2], 0.0f);
    actions.DestroyAll();
    delete hostess;
}

TEST_F(ClubActorsOnStage, EverySceneStartDrawsTheHostessAndTheHelpHostessAtTwiceTheirColourScale) {
    struct Restore {
        ScreenFadeState fade = g_ScreenFade;
        ~Restore() { g_ScreenFade = fade; }
    } restore;
    Human* women[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        women[i] = new Human(EntityVec4{float(i + 2), 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
        women[i]->CreateRenderPasses();
        women[i]->SetIdFromValue(0x640012u + uint32_t(i));
        registry.RegisterId(women[i]);
        ASSERT_NE(women[i]->m_humanDraw, nullptr);
    }
    cabaret->param.currentHostess = 0;
    cabaret->param.castA[0] = int32_t(0x640012u);
    cabaret->param.clubRoles[0][3] = int32_t(0x640013u);
    for (int32_t position = 0; position < 4; ++position)
        cabaret->param.positionAnchors[0][position] = Anchor(float(position), 0, 0, 0);
    g_ScreenFade.alpha = 1.0f;
    g_ScreenFade.target = 1.0f;
    g_ScreenFade.mode = 0;
    for (const int32_t scene : {kSceneGreeting, kSceneNormalTalk}) {
        CabaretSceneSetting& s = cabaret->param.scenes[scene];
        s.actorCount = 4;
        for (int32_t role = 0; role < 4; ++role) s.actors[role] = {role, role, 0, kCabaretPropNone};
        for (Human* h : {actors[0], actors[1], women[0], women[1]}) h->m_humanDraw->m_colourScale = 1.0f;
        cabaret->nextScene = scene;
        ASSERT_TRUE(cabaret->StartSceneFaded()) << scene;
        EXPECT_FLOAT_EQ(women[0]->m_humanDraw->m_colourScale, 2.0f) << "hostess, scene " << scene;
        EXPECT_FLOAT_EQ(women[1]->m_humanDraw->m_colourScale, 2.0f) << "help hostess, scene " << scene;
        EXPECT_FLOAT_EQ(actors[0]->m_humanDraw->m_colourScale, 1.0f) << "the player keeps his, scene " << scene;
        EXPECT_FLOAT_EQ(actors[1]->m_humanDraw->m_colourScale, 1.0f) << "the waiter keeps his, scene " << scene;
    }
    actions.DestroyAll();
    for (Human* h : women) {
        registry.UnregisterId(h);
        delete h;
    }
}

// The gaze test's pick through the hostess on stage: three spheres on one spot of her face, an upper arm
// (record 0), a hand (1) and a thigh (2). The arm is not gazed at hostess 1 before her second gaze test, arm
// and hand not while she plays either of the two hot motions that keep her arms before her.
TEST_F(ClubActorsOnStage, ThePickPassesOverTheArmsOfHostessOneBeforeHerSecondTestAndInTheHotMotions) {
    struct Restore {
        CSaveData* data = g_pSaveData;
        ~Restore() { g_pSaveData = data; }
    } restore;
    CSaveData data;
    data.ResetGameData();
    g_pSaveData = &data;
    Human* hostess = new Human(EntityVec4{2, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    hostess->CreateRenderPasses();
    hostess->SetIdFromValue(0x640012u);
    registry.RegisterId(hostess);
    ASSERT_NE(hostess->m_motion, nullptr);
    cabaret->param.castA[0] = cabaret->param.castA[1] = int32_t(0x640012u);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, cabaret));
    ASSERT_NE(gaze, nullptr);
    std::vector<zelk_test::ColDataEntry> spheres(kGazeHitRecords, zelk_test::ColDataEntry{0, 0, 0, 0, 0, 0.0f});
    spheres[0] = {13, 0, 0, 0, 0, 0.3f};
    spheres[1] = {16, 0, 0, 0, 0, 0.3f};
    spheres[2] = {18, 0, 0, 0, 0, 0.3f};
    const std::string image = zelk_test::write_col_data(spheres);
    ASSERT_EQ(ParseGazeHitData(reinterpret_cast<const uint8_t*>(image.data()), image.size(), gaze->records),
              GazeHitParse::kOk);
    // The gaze camera looks at her face from two units before it.
    float face[16];
    ASSERT_TRUE(CabaretBoneWorld(hostess, "face", face));
    for (int32_t i = 0; i < 3; ++i) {
        gaze->cameraTarget[i] = face[12 + i];
        gaze->cameraEye[i] = face[12 + i] + (i == 2 ? -2.0f : 0.0f);
    }
    struct Case {
        int32_t hostess;
        bool secondTest;  // her record says her second gaze test has been played
        int32_t motion;   // 0: the motion she plays on stage
        int32_t gazed;
    };
    const Case cases[] = {
        {0, false, 0, 0},    {1, false, 0, 1},    {1, true, 0, 0},     {0, false, 4331, 2},
        {0, false, 4329, 2}, {1, true, 4330, 0},  {1, false, 4331, 2}, {1, true, 4327, 0},
    };
    for (const Case& c : cases) {
        cabaret->param.currentHostess = c.hostess;
        HostessSaveRecord record(GetHostessRecordBytes(c.hostess));
        if (c.secondTest) record.Set(kHostessGaze56);
        else record.Clear(kHostessGaze56);
        hostess->m_motion->pendingId = c.motion;
        gaze->PickGazedPart();
        EXPECT_EQ(gaze->core.gazed, c.gazed) << "hostess " << c.hostess << ", motion " << c.motion;
        EXPECT_EQ(gaze->core.gazedPart, spheres[size_t(c.gazed)].part);
    }
    hostess->m_motion->pendingId = 0;
    actions.DestroyAll();
    registry.UnregisterId(hostess);
    delete hostess;
}

TEST_F(ClubActorsOnStage, TheHostessWhoSeesThePlayerOutStandsByTheStanceOfHerLeaveTalk) {
    // The game data and the screen fade this test sets go back as they were, however it ends.
    struct Restore {
        CSaveData* data = g_pSaveData;
        ScreenFadeState fade = g_ScreenFade;
        ~Restore() {
            g_pSaveData = data;
            g_ScreenFade = fade;
            CScenarioState::SetNamedFlag(HostessStoryTable[0][kStoryCurrent], 0);
        }
    } restore;
    CSaveData data;
    data.ResetGameData();
    g_pSaveData = &data;
    Human* hostess = new Human(EntityVec4{9, 0, 9, 1}, 0, 1, "c_et_cb01_001", 0, -1);
    hostess->CreateRenderPasses();
    hostess->SetIdFromValue(0x640012u);
    registry.RegisterId(hostess);
    cabaret->param.castA[0] = int32_t(0x640012u);
    // The leave-shop anchors of the player and the hostess.
    cabaret->param.positionAnchors[0][10] = Anchor(5, 0, 5, 0);
    cabaret->param.positionAnchors[0][11] = Anchor(9, 0, 9, 0);
    CabaretSceneSetting& s = cabaret->param.scenes[kSceneLeaveShop];
    s.actorCount = 2;
    s.actors[0] = {0, 10, 0, 0};
    s.actors[1] = {1, 11, 17, 0};
    CScenarioState::SetNamedFlag(HostessStoryTable[0][kStoryCurrent], 1);
    cabaret->SelectCurrentHostess();
    ASSERT_EQ(cabaret->param.currentHostess, 0);
    HostessSaveRecord(GetHostessRecordBytes(0)).SetAffection(30);  // her leave talk is 99
    // The payment talk came before: its talk number must not decide where she stands.
    cabaret->currentScene = kScenePaymentTalk;
    cabaret->ChooseSceneTalk();
    cabaret->DecideNextScene();
    cabaret->nextScene = kSceneLeaveShop;
    g_ScreenFade.alpha = 1.0f;
    g_ScreenFade.target = 1.0f;
    g_ScreenFade.mode = 0;
    ASSERT_TRUE(cabaret->StartSceneFaded());
    EXPECT_EQ(cabaret->talkNumber, 99);
    // Stance 0 of hostess 0: 1.2 in front of the player's anchor, facing him.
    EntityVec4 p;
    hostess->GetPosition(&p);
    EXPECT_NEAR(p.x, 5.0f, 1e-4f);
    EXPECT_NEAR(p.z, 6.2f, 1e-4f);
    EXPECT_EQ(hostess->GetAngle() & 0xFFFF, 0x8000);

    actions.DestroyAll();
    registry.UnregisterId(hostess);
    delete hostess;
}

}  // namespace
