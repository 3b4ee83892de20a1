// The blur that follows the player's face during the chase missions, and the blur's camera-cut reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/entity_module.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/fighter/fighter.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_module.h"
#include "src/render_target/render_target.h"
#include "tests/src/effect/screen_effect_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/recording_context.h"

namespace {

using screen_effect_fixture::ScreenEffects;

constexpr uint32_t kGlowDraws = 10;  // what the post effects draw before the blur

uint32_t Bits(float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, 4);
    return b;
}

// Mask 0 of the screen masks has arrived.
class FaceMaskFiles : public CEffectFileManager {
public:
    bool IsLoaded(int32_t row, int32_t column) const override { return row == 22 && column == 0; }
};

// A chase mission with the player on foot, its motion bound to its body, seen by a camera of the test's kind.
class FaceBlur : public ScreenEffects {
protected:
    void SetUp() override {
        ScreenEffects::SetUp();
        savedEscape = EscapeMissionStandIn;
        savedPursuit = PursuitMissionStandIn;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
        ASSERT_NE(cameras, nullptr);
        player = std::make_unique<Fighter>();
        slots.SetPlayer(player.get());
    }
    void TearDown() override {
        if (EntityModule* m = player->RemoveModuleByName(kHumanMotionModuleName)) delete m;
        slots.Reset();
        EscapeMissionStandIn = savedEscape;
        PursuitMissionStandIn = savedPursuit;
        ScreenEffects::TearDown();
    }
    void BindBody() {
        auto* module = EnsureEntityModule<MotionModule>(player.get(), kHumanMotionModuleName);
        ASSERT_NE(module, nullptr);
        module->human = player.get();
    }
    // A camera of that kind made current; the camera manager owns it.
    template <class C = CCameraStatic, class... A>
    C* UseCamera(A... args) {
        auto* camera = new C(args...);
        cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)), 0);
        return camera;
    }
    static void Place(CCameraBase* camera, const float (&eye)[3], const float (&at)[3]) {
        camera->SetEye(eye);
        camera->SetTarget(at);
        camera->UpdateView();
    }
    void PlacePlayer(float x, float y, float z) { player->SetPositionRaw(EntityVec4{x, y, z, 1.0f}); }
    // One frame of the effects; the blur's draw (its constants and its one draw, if any) is recorded.
    std::vector<zelk_test::recorded_draw> Frame(zelk_test::recording_context& rec) {
        manager.Update();
        manager.LateUpdate();
        manager.DrawPostEffects();
        std::vector<zelk_test::recorded_draw> draws = rec.draws();
        draws.erase(draws.begin(), draws.begin() + std::min<size_t>(kGlowDraws, draws.size()));
        return draws;
    }
    const CScreenEffectBlur* Blur() { return static_cast<const CScreenEffectBlur*>(manager.Effect(kScreenEffectBlur)); }

    int32_t savedEscape = 0, savedPursuit = 0;
    CActionCameraManager* cameras = nullptr;
    std::unique_ptr<Fighter> player;
    zelk_test::TestFighterSlots slots;
};

// While the face blur holds it takes the blur over with its own colour, centre and mode; the fields it does
// not set stay as last frame left them. Outside the chase missions only a boat chase's race holds it.
TEST_F(FaceBlur, TheFaceBlurTakesTheBlurOverOnlyWhileItsConditionHolds) {
    struct Case {
        int32_t escape, pursuit;
        bool bodyLinked;
        int32_t cameraKind;
        bool idleBoatChase;
        bool holds;
    };
    const Case cases[] = {
        {0, 0, true, kCameraKindFree, false, false},  // no mission, no boat chase
        {0, 0, true, kCameraKindFree, true, false},   // a boat chase that is not racing
        {1, 0, true, kCameraKindFree, false, true},
        {0, 1, true, kCameraKindFirstPerson, false, true},
        {1, 0, false, kCameraKindFree, false, false},   // the player's body is not bound
        {1, 0, true, kCameraKindStatic, false, false},  // not the free or the first-person camera
    };
    for (const Case& c : cases) {
        manager.DestroyEffect(kScreenEffectBlur);
        if (CActionBase* chase = GetActionById(kActionIdMgBcGame)) chase->DestroyNow();
        if (EntityModule* m = player->RemoveModuleByName(kHumanMotionModuleName)) delete m;
        EscapeMissionStandIn = PursuitMissionStandIn = 0;
        BlurParams p;
        p.alpha = 40;
        p.red = 10;
        p.centreU = 0.25f;
        p.centreV = 0.75f;
        p.shiftY = 6.0f;
        p.strength = 3.0f;
        p.mode = 1;
        manager.Start(kScreenEffectBlur, &p);
        manager.Update();  // the condition does not hold yet: the record as given
        EXPECT_EQ(Blur()->working.mode, 1u);
        if (c.bodyLinked) BindBody();
        UseCamera(c.cameraKind);
        if (c.idleBoatChase) {
            ASSERT_NE(CreateAction(kActionIdMgBcGame, nullptr), nullptr);
        }
        EscapeMissionStandIn = c.escape;
        PursuitMissionStandIn = c.pursuit;
        EXPECT_EQ(CScreenEffectBlur::FaceBlurHolds(), c.holds) << c.escape << c.pursuit << c.cameraKind;
        manager.Update();
        const BlurParams& w = Blur()->working;
        if (!c.holds) {
            EXPECT_EQ(w.mode, 1u) << c.escape << c.pursuit << c.cameraKind;
            EXPECT_EQ(w.alpha, 40u);
            continue;
        }
        EXPECT_EQ(w.mode, 5u);
        EXPECT_EQ(w.alpha, 255u);
        EXPECT_EQ(w.red, 255u);
        EXPECT_FLOAT_EQ(w.centreV, 0.0f);
        EXPECT_FLOAT_EQ(w.shiftY, 0.0f);
        EXPECT_FLOAT_EQ(w.strength, 1.0f);
        EXPECT_EQ(w.projectPoint, 0);
        EXPECT_FLOAT_EQ(w.centreU, 0.25f) << "kept from last frame";
    }
}

// With the free camera the blur centres on the face and grows while the camera keeps swinging toward it:
// the swing eases toward 1 by a tenth a frame, and the amount follows swing and gate together.
TEST_F(FaceBlur, APanDollyBlurCentresOnTheFaceAndGrowsWithTheCamerasSwing) {
    FaceMaskFiles files;
    CEffectFileManager* savedFiles = EffectFileManagerSlot();
    EffectFileManagerSlot() = &files;
    EscapeMissionStandIn = 1;
    BindBody();
    PlacePlayer(0.0f, 0.0f, 0.0f);  // without a motion the face is where the player stands
    CCameraStatic* camera = UseCamera(kCameraKindFree);
    const float at[3] = {0.0f, 0.0f, 0.0f};
    manager.EnsureEffect(kScreenEffectBlur);
    std::vector<float> swings, amounts;
    for (int frame = 0; frame < 4; ++frame) {
        const float eye[3] = {0.0f, 0.0f, 10.0f - 0.5f * float(frame)};  // half a unit nearer each frame
        Place(camera, eye, at);
        zelk_test::recording_context rec;
        const auto draws = Frame(rec);
        ASSERT_EQ(draws.size(), 1u) << frame;
        EXPECT_EQ(draws[0].count, 6u) << "the fan";
        EXPECT_EQ(draws[0].stride, 32u) << "through the face mask";
        uint32_t colour = 0;
        std::memcpy(&colour, draws[0].vertices.data() + 12, 4);
        EXPECT_EQ(colour, 0xFFFFFFFFu);
        const vqd::render_context* ctx = rec.context();
        uint32_t maskValue = 0;
        std::memcpy(&maskValue, &ctx->ps_registers[224].v[0], 4);
        EXPECT_EQ(maskValue, Bits(5.0f)) << frame;
        if (frame == 0) continue;  // last frame's view is not this camera's yet
        EXPECT_NEAR(ctx->ps_registers[208].v[0], 0.5f, 1e-5) << frame;  // the face in the middle
        EXPECT_NEAR(ctx->ps_registers[208].v[1], 0.5f, 1e-5) << frame;
        EXPECT_NEAR(ctx->ps_registers[209].v[0], 0.0f, 1e-5) << "no sideways move";
        amounts.push_back(ctx->ps_registers[209].v[2]);
        swings.push_back(ctx->ps_registers[209].v[3]);
        float centre[2];
        std::memcpy(centre, draws[0].vertices.data(), sizeof centre);
        EXPECT_FLOAT_EQ(centre[0], 0.5f * CRenderTarget::GetCurrentWidth());
    }
    ASSERT_EQ(swings.size(), 3u);
    EXPECT_NEAR(swings[0], 0.1f, 1e-5);
    EXPECT_NEAR(swings[1], 0.19f, 1e-5);
    EXPECT_NEAR(swings[2], 0.271f, 1e-5);
    // The gate eases toward the eye's half-unit move (0.05, 0.095, 0.1355); the amount is 0.75 x 4 x gate x
    // swing, handed over negated.
    const float expected[3] = {-0.015f, -0.05415f, -0.1101915f};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(amounts[i], expected[i], 1e-4) << i;
    EffectFileManagerSlot() = savedFiles;
}

// A blur made during a frame takes that frame's view as the last one seen, so its very first pan-dolly draw
// already places the face through a view: a view shifted half a screen to the right puts the face there.
TEST_F(FaceBlur, APanDollyBlurDrawnAsSoonAsItIsMadePlacesTheFaceThroughTheFramesView) {
    FaceMaskFiles files;
    CEffectFileManager* savedFiles = EffectFileManagerSlot();
    EffectFileManagerSlot() = &files;
    EscapeMissionStandIn = 1;
    BindBody();
    PlacePlayer(0.0f, 0.0f, 0.0f);
    CCameraStatic* camera = UseCamera(kCameraKindFree);
    const float eye[3] = {0.0f, 0.0f, 10.0f};
    const float at[3] = {0.0f, 0.0f, 0.0f};
    Place(camera, eye, at);
    zelk_test::recording_context rec;
    const float shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    vqd::gs_set_view_matrix(shifted);
    manager.EnsureEffect(kScreenEffectBlur);
    const auto draws = Frame(rec);
    ASSERT_EQ(draws.size(), 1u);
    // Half of the view's x on either side of the centre: 0.5 + 0.5 x 0.5.
    EXPECT_NEAR(rec.context()->ps_registers[208].v[0], 0.75f, 1e-5);
    EXPECT_NEAR(rec.context()->ps_registers[208].v[1], 0.5f, 1e-5);
    EffectFileManagerSlot() = savedFiles;
}

// The pan-dolly blur needs two units between the eye and the look-at and the face blur itself; a mode-5 frame
// without them draws nothing.
TEST_F(FaceBlur, APanDollyBlurDrawsOnlyWithRoomBeforeTheCameraAndWhileTheFaceBlurHolds) {
    struct Case {
        float distance;
        int32_t escape;
        size_t draws;
    };
    const Case cases[] = {{10.0f, 1, 1}, {1.5f, 1, 0}, {10.0f, 0, 0}};
    BindBody();
    CCameraStatic* camera = UseCamera(kCameraKindFree);
    for (const Case& c : cases) {
        manager.DestroyEffect(kScreenEffectBlur);
        BlurParams p;
        p.mode = 5;  // asked for by an animation when the face blur does not hold
        manager.Start(kScreenEffectBlur, &p);
        EscapeMissionStandIn = c.escape;
        const float eye[3] = {0.0f, 0.0f, c.distance};
        const float at[3] = {0.0f, 0.0f, 0.0f};
        Place(camera, eye, at);
        zelk_test::recording_context rec;
        EXPECT_EQ(Frame(rec).size(), c.draws) << c.distance << " " << c.escape;
    }
}

// Looking back in the first-person view the blur streams from the side the player runs away from, as strong
// as the run is fast, through the look-back mask.
TEST_F(FaceBlur, LookingBackTheBlurStreamsFromTheSideAndFollowsThePlayersRun) {
    struct Case {
        int32_t lookMode;
        float centreU;
        float maskX;  // in units of the target's width
    };
    const Case cases[] = {{1, 0.0f, -0.5f}, {2, 1.0f, 0.5f}};
    EscapeMissionStandIn = 1;
    BindBody();
    auto* camera = UseCamera<CCameraFirstPerson>();
    for (const Case& c : cases) {
        manager.DestroyEffect(kScreenEffectBlur);
        manager.EnsureEffect(kScreenEffectBlur);
        camera->m_lookMode = c.lookMode;
        const float eye[3] = {0.0f, 1.6f, 0.0f};
        const float at[3] = {0.0f, 1.6f, 5.0f};
        Place(camera, eye, at);
        std::vector<float> amounts, swings;
        for (int frame = 0; frame < 3; ++frame) {
            PlacePlayer(0.0f, 0.0f, 1.0f - 0.257f * float(frame));
            zelk_test::recording_context rec;
            const auto draws = Frame(rec);
            ASSERT_EQ(draws.size(), 1u) << c.lookMode << " " << frame;
            const vqd::render_context* ctx = rec.context();
            EXPECT_FLOAT_EQ(ctx->ps_registers[208].v[0], c.centreU) << c.lookMode;
            EXPECT_FLOAT_EQ(ctx->ps_registers[208].v[1], 0.5f) << c.lookMode;
            EXPECT_FLOAT_EQ(ctx->ps_registers[209].v[0], 0.0f) << c.lookMode;
            EXPECT_FLOAT_EQ(ctx->ps_registers[209].v[1], 0.0f) << c.lookMode;
            uint32_t maskValue = 0;
            std::memcpy(&maskValue, &ctx->ps_registers[224].v[0], 4);
            EXPECT_EQ(maskValue, Bits(1.0f)) << c.lookMode;
            amounts.push_back(ctx->ps_registers[209].v[2]);
            swings.push_back(ctx->ps_registers[209].v[3]);
        }
        EXPECT_FLOAT_EQ(amounts[0], 0.0f) << "no earlier place to run from";
        EXPECT_NEAR(amounts[1], 0.75f, 1e-4) << c.lookMode;
        EXPECT_NEAR(amounts[2], 0.75f, 1e-4) << c.lookMode;
        EXPECT_NEAR(swings[0], 0.1f, 1e-5);
        EXPECT_NEAR(swings[2], 0.271f, 1e-5);
        const CScreenEffectBlur* blur = Blur();
        EXPECT_FLOAT_EQ(blur->faceMask.x, c.maskX * CRenderTarget::GetCurrentWidth()) << c.lookMode;
        EXPECT_FLOAT_EQ(blur->faceMask.scale, 800.0f);
        EXPECT_NEAR(blur->previousRoot[2], 1.0f - 0.514f, 1e-6) << "the run is kept for the next frame";
    }
}

// A following pan blur has nothing to follow in the frame after a camera cut: a view turned away (view
// vectors' dot product below 0.8), or an eye or a look-at that jumped more than two units, clears the motion
// history, and the blur draws nothing that frame. A small turn keeps it.
TEST_F(ScreenEffects, ACameraCutClearsTheBlursMotionHistory) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)), 0);
    struct Case {
        float eye[3], at[3];
        size_t draws;
    };
    const Case cases[] = {
        {{1.0f, 1.0f, 10.0f}, {1.5f, 1.0f, 0.0f}, 1},    // a small turn
        {{1.0f, 1.0f, 10.0f}, {11.0f, 1.0f, 10.0f}, 0},  // turned a quarter round
        {{4.0f, 1.0f, 10.0f}, {4.0f, 1.0f, 0.0f}, 0},    // the eye and the look-at jumped sideways
        {{1.0f, 1.0f, 10.0f}, {1.0f, 1.0f, 2.5f}, 0},    // the look-at jumped toward the eye
    };
    // Off the axes: the history counts only once the remembered eye has an x and a y.
    const float eye[3] = {1.0f, 1.0f, 10.0f};
    const float ahead[3] = {1.0f, 1.0f, 0.0f};
    for (const Case& c : cases) {
        manager.DestroyEffect(kScreenEffectBlur);
        BlurParams p;
        p.mode = 3;
        p.alpha = 128;
        p.shiftX = 10.0f;
        p.followCamera = 1;
        manager.Start(kScreenEffectBlur, &p);
        camera->SetEye(eye);
        camera->SetTarget(ahead);
        camera->UpdateView();
        manager.Update();
        {
            zelk_test::recording_context rec;
            manager.DrawEffect(kScreenEffectBlur);  // remembers the camera
        }
        camera->SetEye(c.eye);
        camera->SetTarget(c.at);
        camera->UpdateView();
        manager.Update();
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectBlur);
        EXPECT_EQ(rec.draws().size(), c.draws) << c.at[0] << " " << c.at[2];
        const auto* blur = static_cast<const CScreenEffectBlur*>(manager.Effect(kScreenEffectBlur));
        if (c.draws == 0) {
            for (float v : blur->blurVector) EXPECT_EQ(v, 0.0f) << c.at[0];
            EXPECT_FLOAT_EQ(blur->previousEye[0], c.eye[0]) << "the new camera is remembered";
            EXPECT_FLOAT_EQ(blur->previousLookAt[2], c.at[2]);
        }
    }
}

// The whole-screen focus blur lays the blurred copy (target 14) over the scene as a plain textured quad: the
// built-in 2-D shaders, not the blur pass's, and no depth test.
TEST_F(ScreenEffects, AWholeScreenFocusBlurLaysTheBlurredCopyOverTheSceneAsItIs) {
    FocusBlurParams p;
    p.focusMode = 3;
    p.nearAlpha = 255;
    manager.Start(kScreenEffectFocusBlur, &p);
    manager.Update();
    zelk_test::recording_context rec;
    rec.context()->ps_index = 99;
    rec.context()->vs_index = 99;
    manager.DrawEffect(kScreenEffectFocusBlur);
    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), 4u);  // the down-sample, the two blur passes, the copy laid over
    EXPECT_EQ(draws.back().count, 4u);
    float corner[3][6];
    std::memcpy(corner, draws.back().vertices.data(), sizeof corner);
    EXPECT_FLOAT_EQ(corner[2][0], CRenderTarget::GetWidth(40));
    EXPECT_FLOAT_EQ(corner[2][1], CRenderTarget::GetHeight(40));
    EXPECT_EQ(rec.context()->vs_index, vqd::kSys2dVertexShader);
    EXPECT_EQ(rec.context()->ps_index, effect_draw::kScreenTexturePixelStage);
}

}  // namespace
