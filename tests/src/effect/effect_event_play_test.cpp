// The effect-event action: slots that load their column's file, begin, play for the measured length, are
// triggered, cancelled, paused and released, the pending file releases, the always-started column and the
// heart columns' particle archive, all through the action manager's frames.
#include "src/effect/effect_event_play.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/water_plane.h"
#include "src/file/file_archive_kinds.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/effect_element_writer.h"

namespace {
namespace effect_event_play_test {

using zelk_test::effect_cmn_element;
using zelk_test::effect_f32;

// An event whose element sets the program float to `value` over [0, end) and one ending at `end2`.
std::string EventFile(float value, float end, float end2 = 0.0f) {
    // The 1056 element makes playing visible, as it writes value to the global program float. The
    // 1007 element carries no parameters and only stretches the event: with end 2 and end2 3 the
    // measured length is 3.
    std::vector<zelk_test::effect_element> e = {effect_cmn_element(1056, 0.0f, end, {effect_f32(value)})};
    if (end2 > 0.0f) e.push_back(effect_cmn_element(1007, 0.0f, end2));
    return zelk_test::write_effect_mep(e);
}

// Runs the action inside a real action manager, with the test's temporary directory as working
// directory because event files are opened by relative paths such as
// data/effect/event/thunder05.mep.
class EffectEvents : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        saved = g_pActionManager;
        g_pActionManager = &actions;
        EffectFileManagerSlot() = &effects;
        // The always-loaded archive is still there: column 31 waits.
        effects.StoreData(kEffectFileArchiveRow, 0, "", 0, "effect_always", true);
        play = dynamic_cast<CActEffectEventPlay*>(CreateAction(kEffectEventPlayActionId, nullptr));
        ASSERT_NE(play, nullptr);
        g_EffectCmnProgramFloat = 0.0f;
    }
    // The actions are destroyed while the file manager is still installed, because the event
    // action releases its files through it when it ends.
    void TearDown() override {
        actions.DestroyAll();
        EffectFileManagerSlot() = nullptr;
        g_pActionManager = saved;
        ASSERT_EQ(chdir(cwd), 0);
        Loaders::TearDown();
    }
    // Hands the bytes over as a file that is already loaded, so Play can begin the slot at once
    // without a loader. Tests of the loading path write to the directory instead.
    void Store(int32_t column, const std::string& file) {
        effects.StoreData(kEffectFileMepRow, column, file.data(), uint32_t(file.size()), "event.mep", false);
    }
    // One frame of the game; the program float is cleared first so that a played element shows.
    float Frame() {
        g_EffectCmnProgramFloat = 0.0f;
        actions.RunFrame();
        return g_EffectCmnProgramFloat;
    }

    char cwd[4096] = {};
    CActionManager actions;
    CActionManager* saved = nullptr;
    CEffectFileManager effects;
    CActEffectEventPlay* play = nullptr;
};

TEST_F(EffectEvents, ATriggeredColumnPlaysFromTheFrameAfterItsFileIsReady) {
    // Written to disk rather than stored, so the slot has to go through the loader. The name is
    // the one that belongs to column 5.
    dir.write("data/effect/event/thunder05.mep", EventFile(5.0f, 10.0f));
    play->Play(5, false);
    EXPECT_TRUE(play->IsActive(5));
    EXPECT_TRUE(effects.Exists(kEffectFileMepRow, 5));
    // A trigger that comes before the file is kept: the slot counts as playing while it has not
    // started, and needs no second trigger later.
    play->Trigger(5);
    EXPECT_TRUE(play->IsPlaying(5)) << "from the trigger on";
    EXPECT_FALSE(play->IsStarted(5));
    int frames = 0;
    // The limit keeps a load that never finishes from hanging the test; the assertion after the
    // loop then reports it. The frame in which the slot starts still plays nothing.
    while (!play->IsStarted(5) && frames < 1000) {
        EXPECT_EQ(Frame(), 0.0f) << "nothing plays before the file is ready";
        ++frames;
    }
    ASSERT_TRUE(play->IsStarted(5));
    EXPECT_EQ(play->Slot(5)->endTime, 10.0f);
    EXPECT_EQ(play->Slot(5)->smallList, nullptr) << "the elements are built only while they play";
    // The first playing frame runs the elements at time 0 and then moves the elapsed time on to 1.
    EXPECT_EQ(Frame(), 5.0f);
    EXPECT_EQ(play->GetElapsed(5), 1.0f);
}

TEST_F(EffectEvents, APlayEndsWhenItsElapsedTimeReachesTheEndAndCanBeTriggeredAgain) {
    Store(7, EventFile(7.0f, 2.0f, 3.0f));  // the longest element ends at 3
    play->Play(7, false);
    ASSERT_TRUE(play->IsStarted(7)) << "a loaded file begins in Play";
    EXPECT_FALSE(play->IsPlaying(7));
    EXPECT_EQ(Frame(), 0.0f) << "started, not triggered";
    play->Trigger(7);
    // The three frames run at times 0, 1 and 2. The first element covers [0, 2), so it shows
    // twice; the third frame plays only the longer one and brings the elapsed time to 3, which
    // ends the play and sets the time back to 0.
    EXPECT_EQ(Frame(), 7.0f);
    EXPECT_EQ(Frame(), 7.0f);
    EXPECT_EQ(Frame(), 0.0f) << "past the first element's end";
    EXPECT_FALSE(play->IsPlaying(7)) << "elapsed 3 is the end";
    EXPECT_EQ(play->GetElapsed(7), 0.0f);
    EXPECT_TRUE(play->IsActive(7)) << "without automatic release it stays ready";
    play->Trigger(7);
    EXPECT_EQ(Frame(), 7.0f);
}

// Column 32 holds up to 256 elements, the others 16: a seventeenth element plays only there.
TEST_F(EffectEvents, OnlyTheLastColumnPlaysMoreThanSixteenElements) {
    // Sixteen fillers use up the smaller limit, so the element that writes 9 is the seventeenth.
    // Column 5 drops it and reads 0, column 32 plays it.
    std::vector<zelk_test::effect_element> elements(16, effect_cmn_element(1007, 0.0f, 4.0f));
    elements.push_back(effect_cmn_element(1056, 0.0f, 4.0f, {effect_f32(9.0f)}));
    const std::string file = zelk_test::write_effect_mep(elements);
    for (int32_t column : {5, 32}) {
        Store(column, file);
        play->Play(column, false);
        play->Trigger(column);
        EXPECT_EQ(Frame(), column == 32 ? 9.0f : 0.0f) << column;
    }
}

TEST_F(EffectEvents, TriggeringAgainKeepsTheTimeAndCancelRestartsIt) {
    Store(3, EventFile(3.0f, 20.0f));
    play->Play(3, false);
    play->Trigger(3);
    Frame();
    Frame();
    // Triggering a slot that already plays must not restart it: two frames before and one after
    // give 3, where a restart would give 1.
    play->Trigger(3);
    Frame();
    EXPECT_EQ(play->GetElapsed(3), 3.0f);
    // Unlike a repeated trigger, Cancel ends the elements and clears the time but leaves the slot
    // ready, so the next trigger counts from 0 again.
    play->Cancel(3);
    EXPECT_FALSE(play->IsPlaying(3));
    EXPECT_EQ(play->Slot(3)->smallList, nullptr) << "its elements end";
    EXPECT_EQ(play->GetElapsed(3), 0.0f);
    play->Trigger(3);
    Frame();
    EXPECT_EQ(play->GetElapsed(3), 1.0f);
    // Paused slots keep their time.
    play->Pause(3);
    EXPECT_EQ(Frame(), 0.0f);
    EXPECT_EQ(play->GetElapsed(3), 1.0f);
    play->Resume(3);
    EXPECT_EQ(Frame(), 3.0f);
}

TEST_F(EffectEvents, AReleasedColumnEndsAtOnceAndItsFileGoesInTheNextPass) {
    Store(5, EventFile(5.0f, 20.0f));
    play->Play(5, false);
    play->Trigger(5);
    Frame();
    ASSERT_NE(play->Slot(5)->smallList, nullptr);
    // Release works in two steps. The slot and its elements end right here, while the file is only
    // noted as pending and is freed during the next frame.
    play->Release(5);
    EXPECT_FALSE(play->IsActive(5));
    EXPECT_EQ(play->Slot(5)->smallList, nullptr);
    // A pending release is reported as the column's own number, and -1 means there is none.
    EXPECT_EQ(play->PendingRelease(5), 5);
    EXPECT_TRUE(effects.Exists(kEffectFileMepRow, 5));
    EXPECT_EQ(Frame(), 0.0f);
    EXPECT_FALSE(effects.Exists(kEffectFileMepRow, 5));
    EXPECT_EQ(play->PendingRelease(5), -1);
    // Played again before the next pass, a column keeps its file.
    Store(12, EventFile(12.0f, 20.0f));
    play->Play(12, false);
    play->Release(12);
    // Playing the column again withdraws the pending release. Without that, the next frame would
    // free the file under a running slot.
    play->Play(12, false);
    Frame();
    EXPECT_TRUE(effects.Exists(kEffectFileMepRow, 12));
    EXPECT_EQ(play->PendingRelease(12), -1);
    // A free slot and column 31 are not released.
    play->Release(6);
    EXPECT_EQ(play->PendingRelease(6), -1);
    Store(31, EventFile(31.0f, 20.0f));
    play->Play(31, false);
    // Column 31 is the always-started one, so the call is ignored and the slot stays active.
    play->Release(31);
    EXPECT_TRUE(play->IsActive(31));
}

TEST_F(EffectEvents, AFileStillLoadingIsFreedOnceItHasArrived) {
    dir.write("data/effect/event/hana_flash.mep", EventFile(1.0f, 5.0f));
    play->Play(15, false);
    // The load is still under way, so the release stays pending across frames until the file can
    // be freed.
    play->Release(15);
    EXPECT_EQ(play->PendingRelease(15), 15);
    int frames = 0;
    while (effects.Exists(kEffectFileMepRow, 15) && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(effects.Exists(kEffectFileMepRow, 15));
    EXPECT_EQ(play->PendingRelease(15), -1);
    // A file that never arrives (it failed) is freed too.
    play->Play(16, false);
    play->Release(16);
    frames = 0;
    while (effects.Exists(kEffectFileMepRow, 16) && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(effects.Exists(kEffectFileMepRow, 16));
}

TEST_F(EffectEvents, AnAutomaticPlayStartsAtOnceAndReleasesItselfAtItsEnd) {
    Store(21, EventFile(21.0f, 2.0f));
    play->Play(21, true);
    EXPECT_TRUE(play->IsPlaying(21)) << "the flag is set before the loaded file begins";
    EXPECT_EQ(Frame(), 21.0f);
    // This frame brings the elapsed time to 2, the end, and the slot releases itself within it.
    // The file follows one frame later, as after a manual Release.
    EXPECT_EQ(Frame(), 21.0f);
    EXPECT_FALSE(play->IsActive(21));
    EXPECT_EQ(Frame(), 0.0f);
    EXPECT_FALSE(effects.Exists(kEffectFileMepRow, 21));
    // An empty file ends after one update.
    Store(22, zelk_test::write_effect_mep({}));
    play->Play(22, true);
    Frame();
    EXPECT_FALSE(play->IsActive(22));
}

TEST_F(EffectEvents, TheSlotTransformIsTheCurrentMatrixOfItsElements) {
    WaterPlaneObject plane;
    // The global points at a local object, so it has to be cleared before the test returns.
    WaterPlaneObject::Instance() = &plane;
    Store(4, zelk_test::write_effect_mep(
                 {effect_cmn_element(1038, 0.0f, 10.0f, {0, effect_f32(1), 0, 0, 0, 0})}));
    play->Play(4, false);
    // The translation sits in elements 12 to 14, so this matrix lifts by 5 along y. The plane's
    // distance term then reads -5, as in y - 5 = 0.
    float lifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
    play->SetTransform(4, lifted);
    play->Trigger(4);
    Frame();
    EXPECT_EQ(plane.m_plane[3], -5.0f);
    WaterPlaneObject::Instance() = nullptr;
}

TEST_F(EffectEvents, TheAlwaysColumnStartsOnceItsArchiveIsGone) {
    Store(31, EventFile(31.0f, 5.0f));
    Frame();
    EXPECT_FALSE(play->IsActive(31));
    // While the archive exists column 31 stays free. Once it is gone, the next frame starts the
    // column without a Play call, but does not trigger it.
    effects.Release(kEffectFileArchiveRow, 0);
    Frame();
    EXPECT_TRUE(play->IsStarted(31));
    EXPECT_FALSE(play->IsPlaying(31));
}

TEST_F(EffectEvents, TheHeartColumnsWaitForTheStageParticleArchive) {
    auto* particles = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
    Store(25, EventFile(25.0f, 5.0f));
    // Body 123 is put into the stage archive's slot beforehand, so that the end of the test can
    // show the release dropping it.
    zelk_test::add_ptc_bodies(*particles, {123}, CActionPtcMan::kStageArchiveSlot);
    // The event file is already stored, so the particle archive that Play requests is the only
    // thing the slot still waits for.
    play->Play(25, true);
    ASSERT_NE(particles->m_archives[CActionPtcMan::kStageArchiveSlot], nullptr);
    EXPECT_NE(std::string(particles->m_archives[CActionPtcMan::kStageArchiveSlot]->path).find("ptc_arc/qqm.par"),
              std::string::npos);
    particles->m_archives[CActionPtcMan::kStageArchiveSlot]->loaded = false;  // its file still on its way
    EXPECT_FALSE(play->IsStarted(25)) << "the archive still loads";
    particles->m_archives[CActionPtcMan::kStageArchiveSlot]->loaded = true;
    Frame();
    EXPECT_TRUE(play->IsStarted(25));
    EXPECT_EQ(particles->m_archives[CActionPtcMan::kStageArchiveSlot], nullptr) << "its loader freed";
    // Releasing the column also gives up the particles it brought in; like the event file, they
    // are checked after the next frame.
    play->Release(25);
    Frame();
    EXPECT_EQ(particles->FindBody(123), nullptr) << "the stage archive's bodies dropped";
}

TEST_F(EffectEvents, EndingTheActionReleasesEveryEventFile) {
    Store(1, EventFile(1.0f, 5.0f));
    Store(2, EventFile(2.0f, 5.0f));
    play->Play(1, false);
    // Column 2 was stored but never played, and its file goes as well, so the clean-up covers
    // stored event files and not just active slots.
    play->DestroyNow();
    EXPECT_FALSE(effects.Exists(kEffectFileMepRow, 1));
    EXPECT_FALSE(effects.Exists(kEffectFileMepRow, 2));
    EXPECT_EQ(GetEffectEventPlay(), nullptr);
}

}  // namespace effect_event_play_test
}  // namespace
