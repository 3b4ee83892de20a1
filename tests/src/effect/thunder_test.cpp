// Thunder: the kind's archive is asked for once, its three events start when it has arrived (loaded, or
// already handed on), a dropped request does not leave the kind stuck, each running event is stopped after
// its random time, and the timers stand still while the eye and the look-at point are both under cover.
#include "src/effect/thunder.h"

#include <gtest/gtest.h>

#include <string>

#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/effect_file_manager.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage/ranges_fixture.h"
#include "tests/support/effect_element_writer.h"

namespace {
namespace thunder_test {

// An effect-file table whose archives of row 24 count as loaded once the test says they arrived (their
// loads need the file system).
class ArchiveFiles : public CEffectFileManager {
public:
    bool IsLoaded(int32_t row, int32_t column) const override {
        if (row == kEffectFileArchiveRow && column >= 0 && column < 8 && arrived[column] && Exists(row, column)) return true;
        return CEffectFileManager::IsLoaded(row, column);
    }
    bool arrived[8] = {};
};

class Thunder : public ranges_test::RangesFixture {
protected:
    void SetUp() override {
        RangesFixture::SetUp();
        savedRandom = g_Random15State;
        g_Random15State = 77;
        EffectFileManagerSlot() = &files;
        // The always-loaded archive is still there, so the event action's column 31 waits.
        files.StoreData(kEffectFileArchiveRow, 0, "", 0, "effect_always", true);
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        play = dynamic_cast<CActEffectEventPlay*>(CreateAction(kEffectEventPlayActionId, nullptr));
        thunder = dynamic_cast<CActThunder*>(CreateAction(kThunderActionId, nullptr));
        ASSERT_NE(play, nullptr);
        ASSERT_NE(thunder, nullptr);
        // Events 0-8: one element playing for 100 frames each.
        const std::string event = zelk_test::write_effect_mep({zelk_test::effect_cmn_element(1007, 0.0f, 100.0f)});
        for (int32_t n = 0; n < kThunderEventCount; ++n)
            files.StoreData(kEffectFileMepRow, n, event.data(), uint32_t(event.size()), "thunder", false);
    }
    void TearDown() override {
        // The event action and thunder go with every action; the range checks were the stage's and go with it.
        manager->DestroyAll();
        ranges = nullptr;
        EffectFileManagerSlot() = nullptr;
        g_Random15State = savedRandom;
        RangesFixture::TearDown();
    }
    void Frame() {
        thunder->PostUpdate();
        play->PostUpdate();
    }
    void Arrive(int32_t column) {
        files.arrived[column] = true;
        ASSERT_TRUE(files.IsLoaded(kEffectFileArchiveRow, column));
    }
    bool Requested(int32_t column) const { return files.Exists(kEffectFileArchiveRow, column); }

    ArchiveFiles files;
    CActionCameraManager* cameras = nullptr;
    CActEffectEventPlay* play = nullptr;
    CActThunder* thunder = nullptr;
    uint32_t savedRandom = 0;
};

TEST_F(Thunder, TimersStartBetweenFiveAndTwentySeconds) {
    for (float t : thunder->timers) {
        EXPECT_GE(t, 300.0f);
        EXPECT_LE(t, 1200.0f);
    }
    g_Random15State = 10;
    thunder->ResetTimer(1);
    const uint32_t r = (10u * 85u + 127u) & 0x7FFFu;
    EXPECT_FLOAT_EQ(thunder->timers[1], float(r) / 32767.0f * 900.0f + 300.0f);
}

TEST_F(Thunder, AKindIsRequestedOnceAndStartsItsThreeEventsWhenItsArchiveArrives) {
    thunder->Request(1);
    EXPECT_TRUE(Requested(4));
    EXPECT_EQ(thunder->filePending, 1);
    // The same kind again asks for nothing: a request dropped meanwhile is not made again.
    files.Release(kEffectFileArchiveRow, 4);
    thunder->Request(1);
    EXPECT_FALSE(Requested(4));
    thunder->requestedKind = -1;
    thunder->filePending = 0;
    thunder->Request(1);
    ASSERT_TRUE(Requested(4));
    Arrive(4);
    Frame();
    EXPECT_EQ(thunder->currentKind, 1);
    EXPECT_EQ(thunder->filePending, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(thunder->events[i], 3 + i);
        EXPECT_TRUE(play->IsStarted(3 + i));
        EXPECT_TRUE(play->IsPlaying(3 + i));
    }
    EXPECT_FALSE(play->IsActive(0));
}

TEST_F(Thunder, AnArchiveAlreadyHandedOnCountsAsArrivedAndKindTwoStartsNothing) {
    thunder->Request(0);
    ASSERT_TRUE(Requested(3));
    // The effect-file table releases a loaded archive in the frame it finished: requested and now absent.
    files.Release(kEffectFileArchiveRow, 3);
    Frame();
    EXPECT_EQ(thunder->currentKind, 0);
    EXPECT_TRUE(play->IsStarted(0));
    thunder->Request(2);
    Frame();
    EXPECT_EQ(thunder->currentKind, 0);
    EXPECT_FALSE(play->IsActive(6));
}

TEST_F(Thunder, ADroppedRequestLeavesNoKindWaiting) {
    thunder->Request(0);
    ASSERT_TRUE(Requested(3));
    // Kind 1 while kind 0 still loads, with kind 1's events already running: kind 0's file is dropped and
    // nothing new is asked for.
    play->Play(3, false);
    thunder->Request(1);
    EXPECT_FALSE(Requested(3));
    EXPECT_FALSE(Requested(4));
    EXPECT_EQ(thunder->filePending, 0);
    // Kind 0 can be asked for again, and starts.
    thunder->Request(0);
    EXPECT_TRUE(Requested(3));
    Arrive(3);
    Frame();
    EXPECT_EQ(thunder->currentKind, 0);
}

TEST_F(Thunder, ATimerBelowZeroStopsItsEventOnceAndTheSlotIsThenSkipped) {
    thunder->Request(0);
    Arrive(3);
    Frame();
    ASSERT_EQ(thunder->currentKind, 0);
    thunder->timers[0] = 0.5f;
    const float other = thunder->timers[1];
    Frame();
    EXPECT_FLOAT_EQ(thunder->timers[0], -0.5f);
    EXPECT_FLOAT_EQ(thunder->timers[1], other - 1.0f);
    EXPECT_FALSE(play->IsStopping(0));
    Frame();
    EXPECT_TRUE(play->IsStopping(0));
    EXPECT_FALSE(play->IsPlaying(0)) << "the event action ends the play";
    const float fresh = thunder->timers[0];
    EXPECT_GE(fresh, 300.0f);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(thunder->timers[0], fresh) << "skipped while stopping";
    EXPECT_TRUE(play->IsPlaying(1));
}

TEST_F(Thunder, TimersStandStillOnlyWhileEyeAndLookAtAreBothUnderCover) {
    thunder->Request(0);
    Arrive(3);
    Frame();
    // One cover range (kind 8) around the origin.
    Load({Box(1, 0, 0, 5, 0, {{8, 0}})});
    ranges->Update();  // the stage frame picks the active range group
    CCameraBase* camera = cameras->GetCurrentCamera(1);
    ASSERT_NE(camera, nullptr);
    struct Case {
        const char* what;
        float eye[3], target[3];
        bool runs;
    };
    const Case cases[] = {
        {"both inside", {0, 0, 0}, {1, 0, 1}, false},
        {"eye inside, look-at outside", {0, 0, 0}, {20, 0, 0}, true},
        {"eye outside, look-at inside", {20, 0, 0}, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            camera->m_eye[k] = c.eye[k];
            camera->m_target[k] = c.target[k];
        }
        const float before = thunder->timers[2];
        Frame();
        EXPECT_EQ(thunder->timers[2] < before, c.runs) << c.what;
    }
}

TEST_F(Thunder, DestroyingTheActionReleasesItsEventsOnceTheyHaveFinished) {
    thunder->Request(0);
    Arrive(3);
    Frame();
    play->Cancel(1);  // event 1 no longer plays; 0 and 2 still do
    thunder->DestroyNow();
    EXPECT_FALSE(play->IsActive(1));
    EXPECT_TRUE(play->IsActive(0));
    for (int i = 0; i < 120; ++i) play->PostUpdate();
    EXPECT_FALSE(play->IsActive(0));
    EXPECT_FALSE(play->IsActive(2));
}

}  // namespace thunder_test
}  // namespace
