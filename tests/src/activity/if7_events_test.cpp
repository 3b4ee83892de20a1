// The battle's two effect events through the game's frames with a real effect-event player: the looping one
// plays over and over, and the watched one, played again at each down effect, gives the duel opponents their
// permission 25 frames into its play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/activity/if7.h"
#include "src/activity/if7_gauges.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "tests/support/csb_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/effect_element_writer.h"

namespace {
namespace if7_events_test {

constexpr int32_t kLoopEvent = 28, kWatchedEvent = 29;

// An event whose one element sets the program float to `value` from 0 to `end`.
std::string EventFile(float value, float end) {
    return zelk_test::write_effect_mep(
        {zelk_test::effect_cmn_element(1056, 0.0f, end, {zelk_test::effect_f32(value)})});
}

class IF7Events : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &manager;
        EffectFileManagerSlot() = &files;
        // The always-loaded archive is still there: its column waits and stays out of the way.
        files.StoreData(kEffectFileArchiveRow, 0, "", 0, "effect_always", true);
        Store(kLoopEvent, EventFile(28.0f, 3.0f));
        Store(kWatchedEvent, EventFile(29.0f, 40.0f));
        events = dynamic_cast<CActEffectEventPlay*>(CreateAction(kEffectEventPlayActionId, nullptr));
        battle = dynamic_cast<CActionIF7*>(CreateAction(kIF7ActionId, nullptr));
        ASSERT_NE(events, nullptr);
        ASSERT_NE(battle, nullptr);
        battle->SetupBattle();
        battle->PlayEvents();
    }
    void TearDown() override {
        manager.DestroyAll();
        EffectFileManagerSlot() = nullptr;
        g_pActionManager = saved;
    }
    void Store(int32_t column, const std::string& file) {
        files.StoreData(kEffectFileMepRow, column, file.data(), uint32_t(file.size()), "event.mep", false);
    }
    // One frame of the game; what the played elements wrote shows in the program float.
    float Frame() {
        g_EffectCmnProgramFloat = 0.0f;
        manager.RunFrame();
        return g_EffectCmnProgramFloat;
    }

    CActionManager manager;
    CActionManager* saved = nullptr;
    CEffectFileManager files;
    zelk_test::CseProjects projects{{{kIF7LayoutName, zelk_test::simple_csb(kIF7ObjCount)}}};
    CActEffectEventPlay* events = nullptr;
    CActionIF7* battle = nullptr;
};

// The looping event, three frames long, plays from the battle's first frames and is played again each time a
// play has ended: over twenty frames it shows in most of them, long after its first play was over.
TEST_F(IF7Events, TheLoopingEventPlaysAgainEachTimeAPlayEnds) {
    ASSERT_TRUE(events->IsStarted(kLoopEvent)) << "its file is there: prepared by the intro";
    EXPECT_FALSE(events->IsPlaying(kLoopEvent)) << "prepared, not yet played";
    int32_t shown = 0, shownLate = 0, restarts = 0;
    float lastElapsed = 0.0f;
    for (int32_t frame = 0; frame < 20; ++frame) {
        const float value = Frame();
        if (value == 28.0f) {
            ++shown;
            if (frame >= 10) ++shownLate;
        }
        // A play that ended starts over from time 0.
        const float elapsed = events->GetElapsed(kLoopEvent);
        if (elapsed < lastElapsed) ++restarts;
        lastElapsed = elapsed;
    }
    EXPECT_GE(shown, 12);
    EXPECT_GE(shownLate, 6) << "still played well after the first play ended";
    EXPECT_GE(restarts, 4);
}

// Each down effect plays the watched event again from its start; the permission comes once, when that play
// reaches time 25, so a second down effect in the middle of a play puts it off to 25 frames after itself.
TEST_F(IF7Events, ADownEffectPlaysTheWatchedEventAgainAndThePermissionComesAtTimeTwentyFive) {
    IF7Mode* mode = &battle->m_mode;
    for (int32_t frame = 0; frame < 5; ++frame) Frame();
    EXPECT_FALSE(events->IsPlaying(kWatchedEvent)) << "prepared by the intro, waiting for a down effect";
    struct Seen {
        int32_t frame;
        float elapsed;
    };
    std::vector<Seen> permissions;
    auto run = [&](int32_t from, int32_t to) {
        for (int32_t frame = from; frame < to; ++frame) {
            Frame();
            if (IF7GetPermission(mode) != 0) permissions.push_back({frame, events->GetElapsed(kWatchedEvent)});
        }
    };
    IF7PlayDownEffect(mode);
    run(0, 10);
    ASSERT_TRUE(events->IsPlaying(kWatchedEvent));
    EXPECT_GT(events->GetElapsed(kWatchedEvent), 5.0f);
    IF7PlayDownEffect(mode);  // ten frames in: the play starts over
    run(10, 60);
    ASSERT_EQ(permissions.size(), 1u);
    EXPECT_GE(permissions[0].frame, 10 + 25);
    EXPECT_LE(permissions[0].frame, 10 + 27);
    EXPECT_GE(permissions[0].elapsed, 25.0f);
}

}  // namespace if7_events_test
}  // namespace
