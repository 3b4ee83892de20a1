#include "src/camera/camera_manager.h"

#include <gtest/gtest.h>

#include "port/graphics_settings.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/camera/camera_capture.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/reactive_object/reactive_object.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_test.h"
#include "src/camera/main_camera_view.h"
#include "port/display_info_request.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/scene/scene_frame.h"
#include "src/scene/scene_pass.h"
#include "src/scene/visibility_jobs.h"
#include "src/scene/water.h"
#include "src/effect/effect_waterface.h"
#include "src/wanderer/random15.h"
#include "engine/base/angle.h"
#include "tests/src/camera/camera_fixture.h"

namespace {

using camtest::Counting;
using Manager = camtest::CameraTest;

TEST_F(Manager, StartsWithThePermanentCamerasAndReservesTheFreeCameraId) {
    EXPECT_EQ(cameras->GetCurrentCameraId(), 0);
    EXPECT_NE(dynamic_cast<CCameraStatic*>(cameras->GetCurrentCamera()), nullptr);
    EXPECT_NE(dynamic_cast<CCameraTest*>(cameras->FindCamera(1)), nullptr);
    EXPECT_NE(dynamic_cast<CCameraCapture*>(cameras->FindCamera(2)), nullptr);
    EXPECT_EQ(g_CaptureCameraId, 2u);
    EXPECT_STREQ(cameras->FindCamera(0)->GetName(), "CCameraStatic");
    EXPECT_EQ(Add(new Counting()), 4);
    // Every free camera takes the reserved id; each registers its first-person camera first (ids 5 and 6).
    EXPECT_EQ(Add(new CCameraFree()), 3);
    EXPECT_EQ(Add(new CCameraFree()), 3);
    EXPECT_EQ(Add(new Counting()), 7);
}

TEST_F(Manager, AFullIdSpaceOrTableAnswers255AndTheCallerKeepsTheCamera) {
    // Ids 0-254 less the reserved 3: 251 more plain cameras fit after the three permanent ones.
    for (int i = 0; i < 251; ++i) ASSERT_NE(cameras->AddCamera(new Counting()), kCameraIdFailure) << i;
    auto* refused = new Counting();
    EXPECT_EQ(cameras->AddCamera(refused), kCameraIdFailure);
    EXPECT_EQ(refused->GetRegistration(), 0u);
    delete refused;
    // Free cameras share id 3 until the table itself is full.
    EXPECT_EQ(cameras->AddCamera(new CCameraFree()), 3u);
    EXPECT_EQ(cameras->AddCamera(new CCameraFree()), 3u);
    EXPECT_EQ(cameras->GetCameraCount(), 256u);
    auto* free = new CCameraFree();
    EXPECT_EQ(cameras->AddCamera(free), kCameraIdFailure);
    delete free;
    // 255 was never handed out.
    EXPECT_EQ(cameras->FindCamera(255), nullptr);
}

TEST_F(Manager, IdsWrapAndAreReusedOnceFreed) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 251; ++i) ids.push_back(Add(new Counting()));
    EXPECT_EQ(ids.back(), 254);
    cameras->RemoveCamera(ids[10], 0);  // id 14
    cameras->RemoveCamera(ids[3], 0);   // id 7
    // The search goes on from the last id given, wrapping past 254 and skipping the reserved id.
    EXPECT_EQ(Add(new Counting()), 7);
    EXPECT_EQ(Add(new Counting()), 14);
}

TEST_F(Manager, DelayedSwitchesRunInTheSameFrameInOrderOfDelay) {
    auto* a = new Counting();
    auto* b = new Counting();
    const int32_t ia = Add(a), ib = Add(b);
    cameras->RequestSwitch(ib, 1, 5);
    cameras->RequestSwitch(ia, 1, 0);
    Frame();
    EXPECT_EQ(cameras->GetPendingSwitches(), 0u);
    EXPECT_EQ(cameras->GetCurrentCameraId(), ib);
    EXPECT_EQ(a->enters, 1);
    EXPECT_EQ(a->leaves, 1);
    EXPECT_EQ(cameras->GetHistory(0), ib);
    EXPECT_EQ(cameras->GetHistory(1), ia);
}

TEST_F(Manager, RemovalRequestsOfProtectedOrUnknownIdsAreDropped) {
    cameras->RequestRemove(0, 0, 0);
    cameras->RequestRemove(1, 0, 0);
    cameras->RequestRemove(77, 0, 0);
    EXPECT_EQ(cameras->GetPendingRemovals(), 0u);
    cameras->RemoveCamera(0, 0);
    EXPECT_NE(cameras->FindCamera(0), nullptr);
}

TEST_F(Manager, RemovingTheCurrentCameraBringsBackThePreviousOne) {
    auto* a = new Counting();
    auto* b = new Counting();
    const int32_t ia = Add(a), ib = Add(b);
    cameras->SetCurrentCamera(ia, 0);
    cameras->SetCurrentCamera(ib, 0);
    EXPECT_EQ(cameras->GetPreviousId(), ia);
    // A pending removal suppresses the camera's update but not its view.
    cameras->RequestRemove(ib, 0, 0);
    cameras->UpdateCameraFrame(b);
    EXPECT_EQ(b->updates, 0);
    EXPECT_EQ(b->views, 1);
    Frame();
    EXPECT_EQ(cameras->FindCamera(ib), nullptr);
    EXPECT_EQ(cameras->GetCurrentCameraId(), ia);
    EXPECT_EQ(a->updates, 1);
}

TEST_F(Manager, SwitchingToTheCurrentIdOnlyReappliesTheClipsAndUnknownIdsChangeNothing) {
    auto* a = new Counting();
    const int32_t ia = Add(a);
    cameras->SetCurrentCamera(ia, 0);
    a->SetNearClip(5.0f);
    a->SetFarClip(6.0f);
    cameras->SetCurrentCamera(ia, 1);
    EXPECT_EQ(a->enters, 1);
    EXPECT_FLOAT_EQ(a->m_near, 0.1f);
    EXPECT_FLOAT_EQ(a->m_far, 1000.0f);
    cameras->SetCurrentCamera(200, 1);
    EXPECT_EQ(cameras->GetCurrentCameraId(), ia);
    EXPECT_EQ(a->leaves, 0);
}

// A cut also lets every active human start its motion at once, fully faded in; a blended entry does not.
TEST_F(Manager, ACutSwitchMarksTheFrameAndABlendedBaseEntryDoesNot) {
    CActEntityManager registry;
    CActEntityManager* const savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    auto owned = std::make_unique<Human>(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    Human& human = *owned;
    human.SetFlags(human.GetFlags() | kEntityFlagActive);
    ASSERT_NE(registry.AddUpdate(&human), nullptr);
    human.m_fade = 0.5f;
    const int32_t ia = Add(new Counting()), ib = Add(new Counting());
    cameras->RequestSwitch(ia, 0, 0);
    Frame();
    EXPECT_EQ(cameras->m_cut, 1);
    EXPECT_EQ(StageCameraCutFlag, 1);
    EXPECT_EQ(human.m_fade, 1.0f);
    Frame();
    EXPECT_EQ(cameras->m_cut, 0);
    human.m_fade = 0.5f;
    cameras->RequestSwitch(ib, 1, 0);
    Frame();
    EXPECT_EQ(cameras->m_cut, 0);
    EXPECT_EQ(human.m_fade, 0.5f);
    registry.RemoveUpdate(&human);
    owned.reset();
    g_pEntityManager = savedRegistry;
}

TEST_F(Manager, OnlyTheCurrentCameraUpdatesUnlessAFirstPersonCameraIsCurrent) {
    auto* a = new Counting();
    auto* follower = new Counting();
    follower->m_flagWord |= kCameraFlagUpdateWithFirstPerson;
    const int32_t ia = Add(a);
    Add(follower);
    auto* fp = new Counting(kCameraKindFirstPerson);
    const int32_t ifp = Add(fp);
    cameras->SetCurrentCamera(ia, 0);
    Frame();
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(follower->updates, 0);
    cameras->SetCurrentCamera(ifp, 0);
    Frame();
    EXPECT_EQ(fp->updates, 1);
    EXPECT_EQ(follower->updates, 1);
    EXPECT_EQ(a->updates, 1);
    // A pause keeps the current camera moving.
    cameras->OnPauseUpdate(1);
    EXPECT_EQ(fp->updates, 2);
}

TEST_F(Manager, TheViewOfTheCurrentCameraReachesTheSceneCameras) {
    auto* a = new Counting();
    const int32_t ia = Add(a);
    const float eye[4] = {0, 0, 5, 0}, target[4] = {0, 0, 0, 0};
    a->SetEye(eye);
    a->SetTarget(target);
    cameras->SetCurrentCamera(ia, 0);
    Frame();
    // Looking down -z from z = 5: the view moves the eye to the origin.
    EXPECT_NEAR(a->m_view[14], -5.0f, 1e-5f);
    for (int32_t c = 0; c < kSceneCameraCount; ++c) EXPECT_NEAR(SceneCameras.view[c][14], -5.0f, 1e-5f) << c;
    // A display narrower than the output aspect narrows the picture's projection by the ratio.
    const float render = Brix::get_render_aspect();
    const float output = Brix::graphics_settings::instance().get_output_aspect(false);
    const float scale = render < output ? render / output : 1.0f;
    for (int32_t c = 0; c < kSceneCameraCount; ++c)
        EXPECT_NEAR(SceneCameras.projection[c][5], scale / std::tan(0.87266463f * 0.5f), 1e-4f) << c;
}

// The main camera's sight is the current camera's view volume: in front of it a sphere is seen, behind it
// or far to the side it is not, and a sphere just off the edge is seen once its radius reaches in.
TEST_F(Manager, TheMainCameraSeesWhatIsInTheCurrentCamerasViewVolume) {
    CCullingFOV volume;
    CCullingFOV* saved = g_pCullingFOV;
    g_pCullingFOV = &volume;
    auto* a = new Counting();
    const int32_t ia = Add(a);
    const float eye[4] = {0, 0, 5, 0}, target[4] = {0, 0, 0, 0};
    a->SetEye(eye);
    a->SetTarget(target);
    cameras->SetCurrentCamera(ia, 0);
    Frame();
    struct Case {
        float x, y, z, radius;
        bool seen;
    };
    const Case cases[] = {
        {0, 0, 0, 0.3f, true},     // straight ahead
        {0, 0, 10, 1.0f, false},   // behind the eye
        {40, 0, 0, 1.0f, false},   // far off to the side
        {40, 0, 0, 40.0f, true},   // its radius reaches into the view
    };
    for (const Case& c : cases) {
        const float centre[3] = {c.x, c.y, c.z};
        EXPECT_EQ(IsSphereSeenByMainCamera(centre, c.radius), c.seen) << c.x << " " << c.z << " " << c.radius;
    }
    g_pCullingFOV = nullptr;
    const float ahead[3] = {0, 0, 0};
    EXPECT_FALSE(IsSphereSeenByMainCamera(ahead, 1.0f));  // no view volume: nothing is seen
    g_pCullingFOV = saved;
}

// On a display narrower than the output the view volume is widened, but the size test of the visibility
// kernels keeps the current camera's own projection scale: the camera's view set-up packs that one.
TEST_F(Manager, OnANarrowDisplayTheSizeTestKeepsTheCamerasOwnProjectionScale) {
    CCullingFOV volume;
    CCullingFOV* savedVolume = g_pCullingFOV;
    g_pCullingFOV = &volume;
    const bool ownSet = g_pOccluderSet == nullptr;
    if (ownSet) OccluderSet::Create();
    const Brix::display_size_values savedSize = Brix::display_size;
    Brix::display_size = {1000.0f, 1000.0f, 0.001f, 0.001f};
    ASSERT_LT(Brix::get_render_aspect(), Brix::graphics_settings::instance().get_output_aspect(false));
    auto* a = new Counting();
    const int32_t ia = Add(a);
    const float eye[4] = {0, 0, 5, 0}, target[4] = {0, 0, 0, 0};
    a->SetEye(eye);
    a->SetTarget(target);
    cameras->SetCurrentCamera(ia, 0);
    Frame();
    ASSERT_NE(g_pPackedView, nullptr);
    const float cameraScale = 1.0f / std::tan(a->GetFov() * 0.5f);
    const float volumeScale = volume.m_planeY[3] / volume.m_planeZ[3];
    EXPECT_LT(volumeScale, cameraScale - 0.01f) << "the volume is the wider";
    EXPECT_NEAR(g_pPackedView->negScreenScale[0], -cameraScale, 1e-4f);
    Brix::display_size = savedSize;
    if (ownSet) OccluderSet::Destroy();
    g_pCullingFOV = savedVolume;
}

// Either display flag keeps the culling view at the camera's own field of view on a narrow display; the
// picture's projection narrows by the aspect ratio all the same.
TEST_F(Manager, EitherDisplayFlagKeepsTheCullingViewFromWidening) {
    CCullingFOV volume;
    CCullingFOV* savedVolume = g_pCullingFOV;
    g_pCullingFOV = &volume;
    const Brix::display_size_values savedSize = Brix::display_size;
    Brix::display_size = {1000.0f, 1000.0f, 0.001f, 0.001f};
    const float render = Brix::get_render_aspect();
    const float output = Brix::graphics_settings::instance().get_output_aspect(false);
    ASSERT_LT(render, output);
    auto* a = new Counting();
    const int32_t ia = Add(a);
    const float eye[4] = {0, 0, 5, 0}, target[4] = {0, 0, 0, 0};
    a->SetEye(eye);
    a->SetTarget(target);
    cameras->SetCurrentCamera(ia, 0);
    const float cameraScale = 1.0f / std::tan(a->GetFov() * 0.5f);
    struct Case {
        uint8_t viewAspect, platform;
        bool widened;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {1, 1, false}};
    for (const Case& c : cases) {
        g_CameraCullingDisplayFlags = {c.viewAspect, c.platform};
        Frame();
        const float volumeScale = volume.m_planeY[3] / volume.m_planeZ[3];
        if (c.widened)
            EXPECT_LT(volumeScale, cameraScale - 0.01f) << int(c.viewAspect) << int(c.platform);
        else
            EXPECT_NEAR(volumeScale, cameraScale, 1e-3f) << int(c.viewAspect) << int(c.platform);
        EXPECT_NEAR(a->m_projection[5], cameraScale * render / output, 1e-4f) << int(c.viewAspect) << int(c.platform);
    }
    g_CameraCullingDisplayFlags = {};
    Brix::display_size = savedSize;
    g_pCullingFOV = savedVolume;
}

// The visibility pass runs inside the current camera's view hook: a camera that adds to the hook finds the
// occluders already rebuilt for its new view, and the far limit follows.
TEST_F(Manager, TheViewHookRunsTheVisibilityPassForTheNewView) {
    struct Hooked : Counting {
        void OnViewSet(const float* view) override {
            CCameraBase::OnViewSet(view);
            packedZ = g_pPackedView != nullptr ? g_pPackedView->view[3][2] : 0.0f;
        }
        float packedZ = 0.0f;
    };
    CCullingFOV volume;
    CCullingFOV* savedVolume = g_pCullingFOV;
    g_pCullingFOV = &volume;
    const float savedLimit = g_CullFarLimit;
    const bool ownSet = g_pOccluderSet == nullptr;
    if (ownSet) OccluderSet::Create();
    ASSERT_NE(g_pPackedView, nullptr);
    auto* a = new Hooked();
    const int32_t ia = Add(a);
    const float target[4] = {0, 0, 0, 0};
    a->SetTarget(target);
    cameras->SetCurrentCamera(ia, 0);
    for (const float z : {5.0f, 9.0f}) {
        const float eye[4] = {0, 0, z, 0};
        a->SetEye(eye);
        Frame();
        EXPECT_NEAR(a->packedZ, -z, 1e-5f);
        EXPECT_NEAR(a->m_view[14], -z, 1e-5f);
    }
    a->SetFarClip(30.0f);
    Frame();
    EXPECT_EQ(g_CullFarLimit, -30.0f);
    if (ownSet) OccluderSet::Destroy();
    g_CullFarLimit = savedLimit;
    g_pCullingFOV = savedVolume;
}

// p x m (row vector on the left, row layout), w = 1.
std::array<float, 4> TransformPoint(const float* m, const std::array<float, 3>& p) {
    std::array<float, 4> out{};
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    return out;
}

// The reflection plane and the ripple manager belong to the stage; every test leaves them as it found them.
struct ManagerWater : camtest::CameraTest {
    void SetUp() override {
        camtest::CameraTest::SetUp();
        WaterState::Reset();
    }
    void TearDown() override {
        WaterState::Reset();
        DestroyWaterfaceEffect();
        camtest::CameraTest::TearDown();
    }
};

TEST_F(ManagerWater, TheReflectionCameraSeesTheWorldMirroredInTheWaterPlane) {
    auto* a = new Counting();
    const int32_t ia = Add(a);
    const float eye[4] = {1, 3, 6, 0}, target[4] = {0, 1, 0, 0};
    a->SetEye(eye);
    a->SetTarget(target);
    cameras->SetCurrentCamera(ia, 0);
    WaterState::EnableReflection(0);
    WaterState::SetWaterLevel(1.0f);
    Frame();
    // A point seen by the reflection camera sits where the main camera sees its mirror image (y -> 2 - y).
    const std::array<float, 3> points[] = {{0, 4, -2}, {3, 1, 0}, {-2, -0.5f, 7}};
    for (const auto& p : points) {
        const auto reflected = TransformPoint(SceneCameras.view[1], p);
        const auto mirrored = TransformPoint(SceneCameras.view[0], {p[0], 2.0f - p[1], p[2]});
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(reflected[k], mirrored[k], 1e-4f) << p[0] << " " << p[1] << " " << k;
    }
    for (int k = 0; k < 16; ++k) EXPECT_EQ(SceneCameras.projection[1][k], SceneCameras.projection[0][k]) << k;

    // A reflection camera of its own: its view (the data block) is mirrored, and it sees from 0.1 to 100 only.
    CCameraStatic own;
    const float ownEye[4] = {0, 2, -4, 0}, ownTarget[4] = {0, 2, -10, 0};
    std::memcpy(own.m_eye, ownEye, sizeof ownEye);
    std::memcpy(own.m_target, ownTarget, sizeof ownTarget);
    own.UpdateView();
    uint32_t block[16];
    std::memcpy(block, own.m_view, sizeof block);
    WaterState::SetReflectionCamera(block);
    Frame();
    for (const auto& p : points) {
        const auto reflected = TransformPoint(SceneCameras.view[1], p);
        const auto mirrored = TransformPoint(own.m_view, {p[0], 2.0f - p[1], p[2]});
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(reflected[k], mirrored[k], 1e-4f) << p[0] << " " << p[1] << " " << k;
    }
    // Reversed depth: view distance 0.1 lands on 1, distance 100 on 0.
    const float* proj = SceneCameras.projection[1];
    for (const auto& [distance, depth] : {std::pair{0.1f, 1.0f}, std::pair{100.0f, 0.0f}}) {
        const float z = -distance * proj[10] + proj[14];
        const float w = -distance * proj[11] + proj[15];
        EXPECT_NEAR(z / w, depth, 1e-4f) << distance;
    }
    EXPECT_NEAR(proj[5], 1.0f / std::tan(a->GetFov() * 0.5f), 1e-4f);

    // Once the stage lets the reflection go, the slot follows the main view again.
    WaterState::DisableReflection(0);
    Frame();
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(SceneCameras.view[1][k], SceneCameras.view[0][k]) << k;
        EXPECT_EQ(SceneCameras.projection[1][k], SceneCameras.projection[0][k]) << k;
    }
}

// The stage moves the ripple area while its water is on; the camera manager's own frame leaves it alone.
TEST_F(ManagerWater, TheCameraFramesLeaveTheRippleAreaToTheStage) {
    WaterState::SetWaterLevel(0.0f);
    WaterState::SetRippleAreaSize(20.0f);
    CRippleManager::Create();
    auto* a = new Counting();
    auto* b = new Counting();
    const int32_t ia = Add(a), ib = Add(b);
    const float eyeA[4] = {0, 5, 0, 0}, targetA[4] = {0, 5, -10, 0};
    const float eyeB[4] = {4, 2, 0, 0}, targetB[4] = {9, 2, 0, 0};
    a->SetEye(eyeA);
    a->SetTarget(targetA);
    b->SetEye(eyeB);
    b->SetTarget(targetB);
    const CRippleManager* m = CRippleManager::Get();
    ASSERT_NE(m, nullptr);

    g_Random15State = 0;
    for (const int32_t id : {ia, ib}) {
        cameras->SetCurrentCamera(id, 0);
        Frame();
        const float* c = m->m_centres[m->m_current];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c[k], 0.0f) << id << " " << k;
    }
    EXPECT_EQ(g_Random15State, 0u) << "no jitter was drawn";
}

reactive_object* MakeHideTestObject(const uint8_t*, const EntityVec4& position, const float*, int32_t, int32_t, int32_t,
                                    int32_t) {
    auto* o = new reactive_object();
    o->SetPosition(position);
    return o;
}

// A first-person eye hides the world objects within 5 sideways and 10 up or down of it, skips those never
// woken, on their way out or hidden already, and brings back exactly what it hid.
TEST_F(Manager, AFirstPersonEyeHidesTheObjectsAroundItAndRestoresThemOnce) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    g_ReactiveObjectFactory = &MakeHideTestObject;
    auto* arms = dynamic_cast<CActArmsDispose*>(CreateAction(kArmsDisposeActionId, nullptr));
    ASSERT_NE(arms, nullptr);
    struct Case {
        float x, y, z;
        uint32_t flags;
        bool hidden;
    } cases[] = {
        {4.9f, 0, -4.9f, 0, true},
        {0, 9.5f, 0, 0, true},          // tall reach
        {0, -9.5f, 0, 0, true},
        {5.5f, 0, 0, 0, false},
        {0, 0, -5.5f, 0, false},
        {0, 10.5f, 0, 0, false},
        {1, 0, 1, kObjRetired, false},
        {1, 0, 1, kObjDisposeRequested, false},
    };
    std::vector<reactive_object*> objects;
    const float identity[4] = {0, 0, 0, 1};
    const uint8_t key[16] = {'B', 'O', 'X'};
    for (const Case& c : cases) {
        reactive_object* o = arms->SpawnObjectAt(key, EntityVec4{10 + c.x, c.y, 20 + c.z, 0}, identity, 0, 1, 1,
                                                 nullptr);
        ASSERT_NE(o, nullptr);
        o->state = c.flags;
        objects.push_back(o);
    }
    // One hidden by someone else beforehand stays hidden afterwards.
    reactive_object* already = arms->SpawnObjectAt(key, EntityVec4{10, 0, 20, 0}, identity, 0, 1, 1, nullptr);
    already->state = kObjHeldLook;
    // The anchor is the centre offset turned with the object: half a turn about y brings an object standing
    // 6 away back to 4 away, and its draw object is hidden with it; an unturned twin stays 8 away.
    const float halfTurn[4] = {0, 1, 0, 0};
    reactive_object* turned = arms->SpawnObjectAt(key, EntityVec4{16, 0, 20, 0}, halfTurn, 0, 1, 1, nullptr);
    reactive_object* straight = arms->SpawnObjectAt(key, EntityVec4{16, 0, 20, 0}, identity, 0, 1, 1, nullptr);
    for (reactive_object* o : {turned, straight}) {
        o->centre_offset[0] = 2.0f;
        o->state = 0;
    }
    std::memcpy(turned->rotation, halfTurn, sizeof halfTurn);
    turned->CreateRenderFromModel(nullptr);
    straight->CreateRenderFromModel(nullptr);
    ASSERT_NE(turned->RenderRecord(), nullptr);
    ASSERT_NE(straight->RenderRecord(), nullptr);
    straight->RenderRecord()->m_options = kMeshOptShadowPerMesh;
    const float eye[4] = {10, 0, 20, 0};
    cameras->HideObjectsNear(eye);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ((objects[i]->state & kObjHeldLook) != 0, cases[i].hidden) << i;
    EXPECT_NE(turned->state & kObjHeldLook, 0u);
    EXPECT_EQ(turned->RenderRecord()->m_options, kMeshOptFixedOpacity) << "its render record keeps it faded out";
    EXPECT_EQ(straight->state & kObjHeldLook, 0u);
    EXPECT_EQ(straight->RenderRecord()->m_options, kMeshOptShadowPerMesh);
    EXPECT_EQ(cameras->m_hiddenObjects.size(), 4u);
    cameras->RestoreHiddenObjects();
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->state & kObjHeldLook, 0u) << i;
    EXPECT_EQ(turned->state & kObjHeldLook, 0u);
    EXPECT_EQ(turned->RenderRecord()->m_options, 0u);
    EXPECT_NE(already->state & kObjHeldLook, 0u);
    EXPECT_TRUE(cameras->m_hiddenObjects.empty());
    arms->DestroyNow();
    g_ReactiveObjectFactory = nullptr;
    g_pEntityManager = nullptr;
}

}  // namespace
