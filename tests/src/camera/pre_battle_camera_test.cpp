// The pre-battle cameras: the automatic connecting shot, the hand-over view, the motion camera and the
// effect data of the authored motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/gs_context.h"
#include "src/auto_motion_cam_base.h"
#include "port/graphics_settings.h"
#include "src/camera/camera_free.h"
#include "src/camera/pre_battle_camera.h"
#include "src/effect/effect_play.h"
#include "src/action/action_fighter_manager.h"
#include "src/file/file_archive_kinds.h"
#include "src/mission/scenario_manager.h"
#include "tests/src/camera/camera_fixture.h"
#include "engine/model/gmt_format.h"
#include "engine/model/motion_object.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/effect_play_recorder.h"
#include "tests/support/pre_battle_effect_writer.h"

namespace {

class PreBattle : public camtest::CameraTest {
protected:
    // A free camera registered with the manager (made current), looking from eye to target.
    CCameraFree* MakeFree(const float* eye, const float* target) {
        auto* free = new CCameraFree();
        const int32_t id = Add(free);
        std::memcpy(free->m_eye, eye, 16);
        std::memcpy(free->m_target, target, 16);
        cameras->SwitchNow(id, 0);
        return free;
    }
    void Place(CCameraBase* c, const float* eye, const float* target) {
        std::memcpy(c->m_eye, eye, 16);
        std::memcpy(c->m_target, target, 16);
    }
};

TEST_F(PreBattle, AutomaticShotRunsFromTheCurrentCameraToTheFreeCameraIn180Frames) {
    const float freeEye[4] = {10, 2, 0, 0}, freeTarget[4] = {0, 1, 0, 0};
    CCameraFree* free = MakeFree(freeEye, freeTarget);
    auto* start = new CCameraStatic();
    const int32_t startId = Add(start);
    const float eye0[4] = {-10, 5, 0, 0}, target0[4] = {0, 0, 5, 0};
    Place(start, eye0, target0);
    cameras->SwitchNow(startId, 0);

    auto* shot = dynamic_cast<CActionPreBtlCamAuto*>(CreateAction(kPreBtlCamAutoId, nullptr));
    ASSERT_NE(shot, nullptr);
    AutoMotionSubject subject{};
    shot->Start(&subject, 1);
    ASSERT_GE(shot->m_cameraId, 0);
    CCameraBase* camera = cameras->FindCamera(shot->m_cameraId);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetKind(), kCameraKindAutoMotion);
    // Time 0 shows the camera current at set-up.
    EXPECT_FLOAT_EQ(camera->m_eye[0], -10.0f);
    EXPECT_FLOAT_EQ(camera->m_target[2], 5.0f);

    cameras->SwitchNow(shot->m_cameraId, 0);
    int frames = 0;
    while (!shot->IsDone() && frames < 400) {
        shot->Update();
        ++frames;
    }
    EXPECT_NEAR(frames, 180, 1);
    EXPECT_EQ(shot->GetDuration(), 90.0f);
    // The last window time is within one step of the free camera's view.
    EXPECT_NEAR(camera->m_eye[0], free->m_eye[0], 0.01f);
    EXPECT_NEAR(camera->m_target[1], free->m_target[1], 0.01f);
    shot->DestroyNow();
    EXPECT_GE(cameras->GetPendingRemovals(), 1u);
}

// Without a free camera at set-up the shot has nowhere to go: switching to it keeps the view where it was,
// and the shot is over at once so that nothing waits for it.
TEST_F(PreBattle, AnAutomaticShotWithoutAFreeCameraIsNotPlayed) {
    auto* start = new CCameraStatic();
    const int32_t startId = Add(start);
    const float eye0[4] = {-10, 5, 0, 0}, target0[4] = {0, 0, 5, 0};
    Place(start, eye0, target0);
    cameras->SwitchNow(startId, 0);
    auto* shot = dynamic_cast<CActionPreBtlCamAuto*>(CreateAction(kPreBtlCamAutoId, nullptr));
    ASSERT_NE(shot, nullptr);
    AutoMotionSubject subject{};
    shot->Start(&subject, 1);
    ASSERT_GE(shot->m_cameraId, 0);
    shot->Switch();
    Frame();
    EXPECT_EQ(cameras->GetCurrentCameraId(), startId);
    EXPECT_FLOAT_EQ(cameras->GetCurrentCamera()->m_eye[0], -10.0f);
    EXPECT_TRUE(shot->IsDone());
    shot->DestroyNow();
}

// The action manager's frame runs the shot at its own time group's scale: a slowed group stretches the
// shot, a stopped one holds it.
TEST_F(PreBattle, AutomaticShotRunsAtItsOwnTimeScale) {
    const float freeEye[4] = {10, 2, 0, 0}, freeTarget[4] = {0, 1, 0, 0};
    MakeFree(freeEye, freeTarget);
    struct Case {
        int32_t group;
        float scale;
        float perFrame;  // time units (hundredths) per frame
    } cases[] = {{1, 0.5f, 25.0f}, {2, 2.0f, 100.0f}, {0, 0.0f, 0.0f}, {1, 1.0f, 50.0f}};
    for (const Case& c : cases) {
        auto* shot = dynamic_cast<CActionPreBtlCamAuto*>(CreateAction(kPreBtlCamAutoId, nullptr));
        ASSERT_NE(shot, nullptr);
        AutoMotionSubject subject{};
        shot->Start(&subject, 1);
        ASSERT_GE(shot->m_cameraId, 0);
        cameras->SwitchNow(shot->m_cameraId, 0);
        shot->SetTimeGroup(c.group);
        manager->SetTimeScale(c.group, c.scale);
        const int32_t before = shot->m_time;
        for (int frame = 0; frame < 4; ++frame) manager->RunFrame();
        EXPECT_NEAR(float(shot->m_time - before), 4.0f * c.perFrame, 1.0f) << "group " << c.group << " scale " << c.scale;
        manager->SetTimeScale(c.group, 1.0f);
        shot->DestroyNow();
        Frame();
    }
}

TEST_F(PreBattle, ConnectingShotKeepsClearOfThePlayersHeadButNotFarAboveIt) {
    const float freeEye[4] = {1, 1.7f, 0, 0}, freeTarget[4] = {0, 1, 0, 0};
    MakeFree(freeEye, freeTarget);
    auto* start = new CCameraStatic();
    const int32_t startId = Add(start);
    Fighter player;
    fighterSlots.SetPlayer(&player);
    struct Case {
        float height;
        bool deflected;
    } cases[] = {{1.0f, true}, {1.7f, true}, {2.0f, false}};
    for (const Case& c : cases) {
        const float eye0[4] = {-1, c.height, 0, 0}, target0[4] = {0, 1, 0, 0};
        Place(start, eye0, target0);
        CCameraFree* free = dynamic_cast<CCameraFree*>(cameras->FindFreeCamera());
        free->m_eye[1] = c.height;
        cameras->SwitchNow(startId, 0);
        AutoMotionCamRotateConnect shot;
        shot.Setup(nullptr, 0, 100);
        shot.Update(50);  // halfway: the straight path passes through x = 0, on the player's axis
        const float* e = shot.GetEye();
        const float h = c.height <= 1.56f ? 0.0f : 1.56f;
        const float d = std::sqrt(e[0] * e[0] + (c.height <= 1.56f ? 0.0f : (e[1] - h) * (e[1] - h)) + e[2] * e[2]);
        if (c.deflected) {
            EXPECT_NEAR(d, 0.34f, 1e-4f) << c.height;
        }
        else EXPECT_NEAR(e[0], 0.0f, 1e-4f) << c.height;
    }
}

TEST_F(PreBattle, HandOverFreezesTheCurrentViewAndTurnsTheFreeCameraToTheFrozenSide) {
    const float eye[4] = {3, 2, 0, 0}, target[4] = {0, 1, 0, 0};
    CCameraFree* free = MakeFree(eye, target);
    auto* fighters = dynamic_cast<CActionFighterManager*>(CreateAction(3, nullptr));
    ASSERT_NE(fighters, nullptr);
    fighters->activeOpponentMask = SlotBit(1);  // one opponent in the fight
    Fighter player;  // at the origin facing +z; the frozen eye stands at +x
    fighterSlots.SetPlayer(&player);
    auto* connect = dynamic_cast<CActionPreBtlCamConnect*>(CreateAction(kPreBtlCamConnectId, nullptr));
    ASSERT_NE(connect, nullptr);
    CCameraBase* frozen = cameras->FindCamera(connect->m_cameraId);
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->GetKind(), kCameraKindPreBattleStatic);
    EXPECT_FLOAT_EQ(frozen->m_eye[0], 3.0f);
    // (player - eye) x forward = (-3, -2, 0) x (0, 0, 1): y = 3 > 0, so the free camera turns the other way:
    // it comes to rest 5861 units to one side of straight behind the player (heading 0).
    EXPECT_EQ(static_cast<int16_t>(free->m_yaw), static_cast<int16_t>(-5861 - 0x8000));
    fighters->activeOpponentMask = SlotBit(1) | SlotBit(2);  // two opponents
    connect->DestroyNow();
    connect = dynamic_cast<CActionPreBtlCamConnect*>(CreateAction(kPreBtlCamConnectId, nullptr));
    EXPECT_EQ(static_cast<int16_t>(free->m_yaw), static_cast<int16_t>(-0x8000));
}

// Effect data in file order (big-endian words after the header), with elements of the given payload sizes.
std::vector<uint8_t> EffectData(const std::vector<uint32_t>& payloads, uint32_t regionOverride = 0) {
    return zelk_test::write_pre_battle_effects(zelk_test::pre_battle_effect_elements(payloads), regionOverride);
}

TEST_F(PreBattle, PreloadedEffectDataIsSwappedOnceAndEachElementBecomesAnEntry) {
    auto* preload = dynamic_cast<CActionPreloadMotionCam*>(CreateAction(kPreloadMotionCamId, nullptr));
    ASSERT_NE(preload, nullptr);
    const std::vector<uint8_t> file = EffectData({8, 0, 4});
    auto* buffer = static_cast<uint8_t*>(vqd::heap_alloc_tagged(file.size(), __FILE__, __LINE__));
    std::memcpy(buffer, file.data(), file.size());
    preload->SetSecondData(buffer, file.size());

    auto* held = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamHeldId, nullptr));
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(held, nullptr);
    ASSERT_NE(motion, nullptr);
    held->StartFromPreload();
    motion->StartFromPreload();  // uses the same buffer: not swapped again
    EXPECT_EQ(preload->IsSwapped(), 1);
    EXPECT_EQ(preload->IsLinked(), 1);
    ASSERT_EQ(motion->Effects().Count(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const PreBtlEffectEntry& e = motion->Effects().At(i);
        ASSERT_NE(e.player, nullptr);
        EXPECT_EQ(e.player->GetTypeId(), static_cast<int32_t>(1000 + i));
        EXPECT_EQ(e.value, static_cast<int32_t>(70 + i));
        EXPECT_EQ(e.flags, 1u | 2u);
        EXPECT_EQ(e.channel, i & 7u);
    }
    int32_t type = 0;
    std::memcpy(&type, buffer + 32 + 16, 4);
    EXPECT_EQ(type, 1000);  // native after exactly one swap
}

TEST_F(PreBattle, EffectDataWithBadLengthsIsRefusedOrCutAtTheBadElement) {
    zelk_test::ScopedEffectPlayRecorder recorders{1000};  // the entry kept runs on through the refused set-ups
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(motion, nullptr);
    // A region longer than the data: nothing is swapped, no entry made.
    std::vector<uint8_t> tooLong = EffectData({8}, 4096);
    const std::vector<uint8_t> copy = tooLong;
    motion->SetupEffects(tooLong.data(), tooLong.size());
    EXPECT_EQ(motion->Effects().Count(), 0u);
    EXPECT_EQ(tooLong, copy);
    // A payload size that runs past the data ends the walk before that element.
    std::vector<uint8_t> bad = EffectData({4, 8});
    const size_t second = 32 + 32 + 20 + 4;  // header, first element and its block (window head, type, extra)
    bad[second + 20] = 0x7F;            // big-endian payload size of the second element: huge
    motion->SetupEffects(bad.data(), bad.size());
    EXPECT_EQ(motion->Effects().Count(), 1u);
    // A short buffer and a table offset outside the data are refused.
    std::vector<uint8_t> shortData(20, 0);
    motion->SetupEffects(shortData.data(), shortData.size());
    std::vector<uint8_t> farTable = EffectData({});
    farTable[24] = 0x10;  // offset 0x10000020
    motion->SetupEffects(farTable.data(), farTable.size());
    EXPECT_EQ(motion->Effects().Count(), 1u);
}

// An element whose first, second, third or fourth word is -1 ends the table, whatever follows it.
TEST_F(PreBattle, AnyOfTheFirstFourWordsAtMinusOneEndsTheEffectTable) {
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(motion, nullptr);
    std::vector<std::vector<uint8_t>> buffers;  // each set-up's data stays alive: the action keeps using it
    buffers.reserve(4);
    for (int word = 0; word < 4; ++word) {
        std::vector<uint8_t>& data = buffers.emplace_back(EffectData({0, 0, 0}));
        const size_t second = 32 + (32 + 20);  // header, then the first element and its block
        std::memset(&data[second + 4 * word], 0xFF, 4);
        motion->SetupEffects(data.data(), data.size());
        uint32_t pending = 0;  // the entries of earlier set-ups are released
        for (uint32_t i = 0; i < motion->Effects().Count(); ++i) pending += motion->Effects().At(i).flags & 1u;
        EXPECT_EQ(pending, 1u) << word;
    }
}

// The swapped region must lie inside the data: one word too long and the data is refused untouched.
TEST_F(PreBattle, ASwappedRegionOneWordPastTheDataIsRefused) {
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(motion, nullptr);
    std::vector<uint8_t> exact = EffectData({8});
    std::vector<uint8_t> over = EffectData({8}, static_cast<uint32_t>(exact.size() - 16 + 4));
    const std::vector<uint8_t> copy = over;
    motion->SetupEffects(over.data(), over.size());
    EXPECT_EQ(motion->Effects().Count(), 0u);
    EXPECT_EQ(over, copy);
    motion->SetupEffects(exact.data(), exact.size());  // the whole rest of the data is a region of its own
    EXPECT_EQ(motion->Effects().Count(), 1u);
}

// The action's own buffer is swapped once: setting its effects up again reads the same elements.
TEST_F(PreBattle, SettingUpTheSameOwnBufferAgainDoesNotSwapItBack) {
    zelk_test::ScopedEffectPlayRecorder recorders{1000, 1001};
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(motion, nullptr);
    std::vector<uint8_t> data = EffectData({4, 0});
    motion->SetupEffects(data.data(), data.size());
    motion->SetupEffects(data.data(), data.size());
    ASSERT_EQ(motion->Effects().Count(), 4u);
    int32_t type = 0;
    std::memcpy(&type, data.data() + 32 + 16, 4);
    EXPECT_EQ(type, 1000);
}

// Word 6 of an element is its entry's value, word 7 gives the channel (its low three bits) and the second flag
// (bit 3); both are read in the machine's byte order after the swap.
TEST_F(PreBattle, AnElementsValueAndFlagWordsGiveItsEntry) {
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(motion, nullptr);
    struct Case {
        uint32_t value;
        uint8_t word7;
        uint32_t channel, flags;
    };
    const Case kCases[] = {{0x12345678u, 0x0, 0, 1u}, {0x80FF0102u, 0x5, 5, 1u}, {70, 0xF, 7, 1u | 2u},
                           {0xFEDCBA98u, 0xC, 4, 1u | 2u}};
    std::vector<std::vector<uint8_t>> buffers;  // each set-up's data stays alive: the action keeps using it
    buffers.reserve(std::size(kCases));
    for (const Case& c : kCases) {
        std::vector<uint8_t>& data = buffers.emplace_back(EffectData({0}));
        for (int b = 0; b < 4; ++b) data[32 + 24 + b] = static_cast<uint8_t>(c.value >> (24 - 8 * b));
        data[32 + 28 + 3] = c.word7;  // the low byte of the first element's big-endian word 7
        motion->SetupEffects(data.data(), data.size());
        const uint32_t n = motion->Effects().Count();
        ASSERT_GE(n, 1u);
        const PreBtlEffectEntry& e = motion->Effects().At(n - 1);
        EXPECT_EQ(static_cast<uint32_t>(e.value), c.value) << int(c.word7);
        EXPECT_EQ(e.channel, c.channel) << int(c.word7);
        EXPECT_EQ(e.flags & 3u, c.flags) << int(c.word7);
    }
}

// A payload must lie inside the table with its header: one running even a byte past the end ends the walk.
TEST_F(PreBattle, APayloadRunningPastTheTableEndsTheWalk) {
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(motion, nullptr);
    std::vector<uint8_t> data = EffectData({0, 0});
    const size_t second = 32 + 32 + 20;
    const uint32_t rest = static_cast<uint32_t>(data.size() - second - 32);  // what follows its header
    const uint32_t payload = rest + 1;
    for (int b = 0; b < 4; ++b) data[second + 20 + b] = static_cast<uint8_t>(payload >> (24 - 8 * b));
    motion->SetupEffects(data.data(), data.size());
    EXPECT_EQ(motion->Effects().Count(), 1u);
}

// A new buffer handed to the preload is unprepared: the next set-up swaps it again.
TEST_F(PreBattle, ANewPreloadBufferIsSwappedAgain) {
    auto* preload = dynamic_cast<CActionPreloadMotionCam*>(CreateAction(kPreloadMotionCamId, nullptr));
    ASSERT_NE(preload, nullptr);
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(motion, nullptr);
    const std::vector<uint8_t> file = EffectData({0});
    for (int round = 0; round < 2; ++round) {
        auto* buffer = static_cast<uint8_t*>(vqd::heap_alloc_tagged(file.size(), __FILE__, __LINE__));
        std::memcpy(buffer, file.data(), file.size());
        preload->SetSecondData(buffer, file.size());
        EXPECT_EQ(preload->IsSwapped(), 0) << round;
        motion->StartFromPreload();
        EXPECT_EQ(preload->IsSwapped(), 1) << round;
        int32_t type = 0;
        std::memcpy(&type, buffer + 32 + 16, 4);
        EXPECT_EQ(type, 1000) << round;
    }
}

TEST_F(PreBattle, ASecondSetUpReleasesTheEarlierEntriesWhichPlayOutAtFrameMinusOne) {
    zelk_test::ScopedEffectPlayRecorder recorders{1000, 1001};  // they run until they are fed frame -1
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    std::vector<uint8_t> a = EffectData({0});
    std::vector<uint8_t> b = EffectData({0, 0});
    motion->SetupEffects(a.data(), a.size());
    motion->SetupEffects(b.data(), b.size());
    ASSERT_EQ(motion->Effects().Count(), 3u);
    EXPECT_EQ(motion->Effects().At(0).flags & 1u, 0u);
    EXPECT_EQ(motion->Effects().At(1).flags & 1u, 1u);
    const_cast<PreBtlEffectList&>(motion->Effects()).Update(5.0f);  // the released one runs out
    EXPECT_EQ(motion->Effects().Count(), 3u);
    const_cast<PreBtlEffectList&>(motion->Effects()).Update(6.0f);
    EXPECT_EQ(motion->Effects().Count(), 2u);
}

std::vector<uint8_t> TwoKeyPath(float rate, int keys, const float* secondTarget) {
    zelk_test::cmt_spec spec;
    zelk_test::cmt_path path;
    path.rate = rate;
    path.flags = zelk_test::kCmtFlagLookAt;
    for (int k = 0; k < keys; ++k) {
        const float eye[3] = {static_cast<float>(k), 0, 0};
        const float forward[3] = {static_cast<float>(k), 0, -10};
        const float* target = (secondTarget != nullptr && k % 2 == 1) ? secondTarget : forward;
        path.keys.push_back(zelk_test::cmt_look_at_key(eye, 0.8f, target, 0));
    }
    spec.paths.push_back(path);
    return zelk_test::cmt_build(spec);
}

// The engine's graphics context holds the registry of camera clips; a bare one serves when none was started.
class EngineContextScope {
public:
    EngineContextScope() {
        if (vqd::g_gs_context == nullptr) {
            context_ = new vqd::gs_context();
            vqd::g_gs_context = context_;
        }
    }
    ~EngineContextScope() {
        if (context_ != nullptr) vqd::g_gs_context = nullptr;
        delete context_;
    }
    EngineContextScope(const EngineContextScope&) = delete;
    EngineContextScope& operator=(const EngineContextScope&) = delete;

private:
    vqd::gs_context* context_ = nullptr;
};

TEST_F(PreBattle, MotionCameraAdvancesByItsRateHalvesInMissionType221AndEndsAtTheLastFrame) {
    EngineContextScope engine;
    std::vector<uint8_t> data = TwoKeyPath(30.0f, 61, nullptr);
    auto* camera = new CCameraMotion();
    Add(camera);
    ASSERT_TRUE(camera->LoadCameraMotion(data.data(), data.size()));
    EXPECT_EQ(camera->GetEndFrame(), 60.0f);
    const float origin[4] = {100, 0, 0, 0};
    camera->SetEye(origin);
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetFrame(), 0.5f);
    EXPECT_NEAR(camera->m_eye[0], 100.0f, 1e-4f);
    CMission mission221;
    mission221.m_kind = 221;
    CurrentMissionStandIn = &mission221;
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetFrame(), 0.75f);
    CurrentMissionStandIn = nullptr;
    camera->SetFrame(59.9f);
    EXPECT_FALSE(camera->IsFinished());
    camera->Update();
    EXPECT_TRUE(camera->IsFinished());
    const float last = camera->GetFrame();
    camera->Update();  // at the end it keeps its last view
    EXPECT_EQ(camera->GetFrame(), last);
    camera->SetFrame(10.0f);
    camera->Pause();
    camera->Update();
    EXPECT_EQ(camera->GetFrame(), 10.0f);
    camera->ReleaseMotion();  // before the engine context goes
}

// At the end of the camera motion the effects are fed end frame - 0.01, so an effect whose window closes on
// the last frame still plays its last frame; the frames before are fed as they are.
TEST_F(PreBattle, TheMotionActionFeedsItsEffectsJustBeforeTheLastFrame) {
    EngineContextScope engine;
    zelk_test::ScopedEffectPlayRecorder recorders{1000};
    auto* motion = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(motion, nullptr);
    std::vector<uint8_t> path = TwoKeyPath(30.0f, 11, nullptr);  // end frame 10
    motion->CreateCamera(path.data(), path.size());
    std::vector<uint8_t> effects = EffectData({0});  // one element playing frames 0 to 10
    motion->SetupEffects(effects.data(), effects.size());
    motion->Start();
    Frame();
    ASSERT_EQ(motion->IsCurrent(), 1);
    CCameraMotion* camera = motion->GetCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->GetEndFrame(), 10.0f);
    struct Case {
        float frame, fed;
    } cases[] = {{4.0f, 4.0f}, {9.995f, 9.99f}, {10.0f, 9.99f}};
    for (const Case& c : cases) {
        camera->SetFrame(c.frame);
        motion->Update();
        ASSERT_EQ(motion->Effects().Count(), 1u);
        auto* recorder = zelk_test::AsRecorder(motion->Effects().At(0).player);
        ASSERT_NE(recorder, nullptr);
        EXPECT_NEAR(recorder->lastTime, c.fed, 1e-4f) << c.frame;
    }
    motion->DestroyNow();
    Frame();
}

// The step follows game time: with the display at half rate a type-221 mission is not slowed, and while game
// time stands still the motion stands still too.
TEST_F(PreBattle, MotionCameraStepFollowsGameTime) {
    EngineContextScope engine;
    std::vector<uint8_t> data = TwoKeyPath(30.0f, 61, nullptr);
    auto* camera = new CCameraMotion();
    Add(camera);
    ASSERT_TRUE(camera->LoadCameraMotion(data.data(), data.size()));
    CMission mission221;
    mission221.m_kind = 221;
    CurrentMissionStandIn = &mission221;
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    const int32_t savedFps = settings.get_fps_mode(false);
    struct Case {
        int32_t fpsMode;  // 0: the game steps twice per drawn frame
        float groupScale;
        float advance;
    };
    const Case cases[] = {
        {1, 1.0f, 0.25f},  // halved in mission 221
        {0, 1.0f, 0.5f},   // not halved with the double step
        {1, 0.0f, 0.0f},   // game time frozen
        {1, 2.0f, 0.5f},
    };
    for (const Case& c : cases) {
        settings.set_fps_mode(c.fpsMode, false);
        manager->m_groupScale[0] = c.groupScale;
        camera->SetFrame(10.0f);
        camera->Update();
        EXPECT_FLOAT_EQ(camera->GetFrame(), 10.0f + c.advance) << c.fpsMode << " " << c.groupScale;
    }
    settings.set_fps_mode(savedFps, false);
    manager->m_groupScale[0] = 1.0f;
    CurrentMissionStandIn = nullptr;
    camera->ReleaseMotion();
}

// The sampled eye, target and up are turned about the vertical by the heading, then moved by the origin.
TEST_F(PreBattle, MotionCameraTurnsItsPathByTheHeadingAboutTheOrigin) {
    EngineContextScope engine;
    std::vector<uint8_t> data = TwoKeyPath(60.0f, 3, nullptr);  // key k: eye (k, 0, 0), target (k, 0, -10)
    auto* camera = new CCameraMotion();
    Add(camera);
    ASSERT_TRUE(camera->LoadCameraMotion(data.data(), data.size()));
    const float origin[4] = {100, 5, 0, 0};
    camera->SetEye(origin);
    camera->SetHeading(0x4000);  // a quarter turn: (x, z) becomes (z, -x)
    camera->Pause();
    camera->SetFrame(1.0f);
    camera->Update();
    EXPECT_NEAR(camera->m_eye[0], 100.0f, 1e-4f);
    EXPECT_NEAR(camera->m_eye[1], 5.0f, 1e-4f);
    EXPECT_NEAR(camera->m_eye[2], -1.0f, 1e-4f);
    EXPECT_NEAR(camera->m_target[0], 90.0f, 1e-4f);
    EXPECT_NEAR(camera->m_target[2], -1.0f, 1e-4f);
    EXPECT_NEAR(camera->m_up[1], 1.0f, 1e-4f);
    camera->ReleaseMotion();
}

// A camera made from an action's data keeps playing after the action frees or reloads that data, while it
// waits for its removal.
TEST_F(PreBattle, MotionCameraOutlivesTheDataItWasMadeFrom) {
    EngineContextScope engine;
    auto* action = dynamic_cast<CActionPreBtlCamMotion*>(CreateAction(kPreBtlCamMotionId, nullptr));
    ASSERT_NE(action, nullptr);
    std::vector<uint8_t> data = TwoKeyPath(60.0f, 3, nullptr);
    action->CreateCamera(data.data(), data.size());
    CCameraMotion* camera = action->GetCamera();
    ASSERT_NE(camera, nullptr);
    const int32_t id = static_cast<int32_t>(camera->GetCameraId());
    std::fill(data.begin(), data.end(), uint8_t(0xCD));  // the loaded buffer is overwritten, then gone
    data.clear();
    data.shrink_to_fit();
    action->RemoveCamera();  // removal is only requested: the camera still plays this frame
    camera->Pause();
    camera->SetFrame(1.5f);
    camera->Update();
    EXPECT_NEAR(camera->m_eye[0], 1.5f, 1e-4f);
    EXPECT_NEAR(camera->m_target[2], -10.0f, 1e-4f);
    Frame();
    EXPECT_EQ(cameras->FindCamera(id), nullptr);
}

TEST_F(PreBattle, MotionCameraDoesNotSweepThroughACut) {
    EngineContextScope engine;
    const float behind[3] = {1, 0, 10};  // key 1 looks the opposite way
    std::vector<uint8_t> data = TwoKeyPath(60.0f, 3, behind);
    auto* camera = new CCameraMotion();
    Add(camera);
    ASSERT_TRUE(camera->LoadCameraMotion(data.data(), data.size()));
    camera->Pause();
    camera->SetFrame(0.5f);
    camera->Update();
    EXPECT_NEAR(camera->m_eye[0], 0.0f, 1e-4f);  // frame 0 holds
    camera->SetFrame(0.2f);
    camera->Update();
    EXPECT_NEAR(camera->m_eye[0], 0.2f, 1e-4f);  // near a key it interpolates
    camera->SetFrame(0.8f);
    camera->Update();
    EXPECT_NEAR(camera->m_eye[0], 0.8f, 1e-4f);
    camera->ReleaseMotion();

    // Without a cut the middle of a step interpolates like any other frame.
    std::vector<uint8_t> smooth = TwoKeyPath(60.0f, 3, nullptr);
    ASSERT_TRUE(camera->LoadCameraMotion(smooth.data(), smooth.size()));
    camera->Pause();
    camera->SetFrame(1.5f);
    camera->Update();
    EXPECT_NEAR(camera->m_eye[0], 1.5f, 1e-4f);
    camera->ReleaseMotion();
}

// A plain track: the eye from row 0's first channel group, the target from its second, both moved by the
// origin; one frame per game frame, and the end at the track's frame count.
TEST_F(PreBattle, MotionCameraPlaysAPlainTrackToItsFrameCount) {
    EngineContextScope engine;
    zelk_test::gmt_motion m;
    m.name = "cam";
    m.length = 4;
    m.key_times = {{0, 4}};
    m.nodes = {{"camera",
                {zelk_test::gmt_track{0, 0, 6, 0, zelk_test::gmt_floats({0, 2, 10, 4, 2, 10})},
                 zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 1, 0, 0, 1, -8})}}}};
    zelk_test::gmt_spec spec;
    spec.motions = {m};
    std::vector<uint8_t> file = zelk_test::gmt_build(spec);
    ASSERT_EQ(vqd::cgs_gmt_link(file.data(), file.size()), 0);
    vqd::cgs_motion* track = vqd::cgs_motion_create(file.data(), file.size(), 0);
    ASSERT_NE(track, nullptr);

    auto* camera = new CCameraMotion();
    Add(camera);
    const float origin[4] = {100, 0, 0, 0};
    camera->SetEye(origin);
    EXPECT_TRUE(camera->IsFinished());  // nothing to play yet
    camera->SetTrack(track);
    EXPECT_FALSE(camera->IsFinished());
    struct Row {
        float eyeX, targetZ;
    } rows[] = {{100, 0}, {101, -2}, {102, -4}, {103, -6}};
    for (const Row& r : rows) {
        camera->Update();
        EXPECT_NEAR(camera->m_eye[0], r.eyeX, 1e-4f);
        EXPECT_NEAR(camera->m_eye[1], 2.0f, 1e-4f);
        EXPECT_NEAR(camera->m_eye[2], 10.0f, 1e-4f);
        EXPECT_NEAR(camera->m_target[0], 100.0f, 1e-4f);
        EXPECT_NEAR(camera->m_target[2], r.targetZ, 1e-4f);
    }
    EXPECT_TRUE(camera->IsFinished());
    camera->Update();  // at the end the last view stays
    EXPECT_NEAR(camera->m_eye[0], 103.0f, 1e-4f);
    EXPECT_EQ(camera->GetFrame(), 4.0f);
    camera->ReleaseMotion();
    EXPECT_TRUE(camera->IsFinished());
    vqd::cgs_motion_release(track);
}

// The preload opens the archive the current scenario names; "rnd" (the automatic camera) or no name opens none.
TEST_F(PreBattle, ThePreloadOpensTheArchiveTheScenarioNames) {
    CScenarioManager scenarios;
    CScenarioManager::Group group;
    group.scenarios.resize(3);
    group.scenarios[0].texts[4] = "street_a";
    group.scenarios[1].texts[4] = "rnd";
    scenarios.m_groups.push_back(group);
    g_pScenarioManager = &scenarios;
    struct Case {
        int32_t scenario;
        const char* path;
    } cases[] = {{0, "data/pre_btl_cam/street_a.par"}, {1, nullptr}, {2, nullptr}};
    for (const Case& c : cases) {
        scenarios.SetCurrentScenario(c.scenario);
        auto* preload = dynamic_cast<CActionPreloadMotionCam*>(CreateAction(kPreloadMotionCamId, nullptr));
        ASSERT_NE(preload, nullptr);
        if (c.path == nullptr) {
            EXPECT_EQ(preload->m_archive, nullptr) << c.scenario;
            EXPECT_EQ(preload->IsReady(), 1);
        } else {
            ASSERT_NE(preload->m_archive, nullptr);
            EXPECT_NE(std::strstr(preload->m_archive->path, c.path), nullptr) << preload->m_archive->path;
        }
        preload->DestroyNow();
    }
    g_pScenarioManager = nullptr;
}

}  // namespace
