// The human event play: the elements of one human event-effect file played on a human, at the time
// accumulated before each update, with the event play as the parent the elements see.
#include "src/effect/effect_human_event_play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/human.h"
#include "src/stage/human_event_effect.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/effect_play_recorder.h"
#include "tests/support/recording_context.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace human_event_play_test {

constexpr int32_t kType = 1005;

class HumanEventPlayTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
    }
    void TearDown() override {
        // The actions are destroyed first and the file requests waited for next, so that both are
        // finished when the base fixture takes its own parts down.
        manager_->DestroyAll();
        files_->WaitAll();
        SoundCoreTest::TearDown();
    }
    // The event action with file 0 loaded from `elements` records.
    CActionEffectHumanEventMan* EventAction(size_t elements) {
        std::vector<zelk_test::effect_element> list;
        for (size_t i = 0; i < elements; ++i) list.push_back(zelk_test::effect_cmn_element(kType, 0.0f, 100.0f));
        dir_.write("data/ev/test.mep", zelk_test::write_effect_mep(list));
        // The cast gives null both when no action was created and when it is of another type, so
        // callers assert on the result before they set up a play.
        auto* action = dynamic_cast<CActionEffectHumanEventMan*>(CreateAction(kHumanEventEffectActionId, nullptr));
        if (action == nullptr) return nullptr;
        action->LoadEventFile("data/ev/test.mep", 0);
        // The wait makes sure the file request is finished before a test calls Setup for file 0,
        // which would otherwise race with the load.
        files_->WaitAll();
        return action;
    }
};

TEST_F(HumanEventPlayTest, ElementsPlayAtTheTimeBeforeEachUpdateWithThePlayAsTheirParent) {
    // The recorder has to exist before Setup creates the players: the unchecked static_cast to
    // RecordingEffectPlay below holds only for players made while kType is being recorded.
    zelk_test::ScopedEffectPlayRecorder recorder({kType});
    ASSERT_NE(EventAction(2), nullptr);
    Human human;
    CEffectHumanEventPlay play;
    play.Setup(&human, 0);
    ASSERT_TRUE(play.HasList());
    ASSERT_EQ(play.effects->GetCount(), 2u);
    EXPECT_FLOAT_EQ(play.GetTime(), 0.0f);
    play.SetTime(3.0f);
    // The second argument is the effect factor and not a time step. The element sees 3.0, the time
    // before the update, and only then does the clock move on by the action manager's scaled
    // delta.
    play.Update(&human, 0.25f);
    auto* first = static_cast<zelk_test::RecordingEffectPlay*>(play.effects->items[0].player);
    EXPECT_EQ(first->updates, 1);
    EXPECT_FLOAT_EQ(first->lastTime, 3.0f);
    EXPECT_EQ(first->lastParent, &play);
    EXPECT_FLOAT_EQ(play.GetEffectFactor(), 0.25f);
    // The top bit of the id is set, so the literal is unsigned and has to be cast to compare with
    // the signed id.
    EXPECT_EQ(play.GetKindId(), int32_t(0xE584BF6Au));
    EXPECT_FLOAT_EQ(play.GetTime(), 3.0f + g_pActionManager->GetScaledDeltaTime(0));
    // Without a human the elements do not play, but the time still runs.
    const float before = play.GetTime();
    play.Update(nullptr, 1.0f);
    EXPECT_EQ(first->updates, 1);
    EXPECT_FLOAT_EQ(play.GetTime(), before + g_pActionManager->GetScaledDeltaTime(0));
}

TEST_F(HumanEventPlayTest, TheListHoldsEightElementsAndAMissingFileLeavesItEmpty) {
    zelk_test::ScopedEffectPlayRecorder recorder({kType});
    ASSERT_NE(EventAction(9), nullptr);
    Human human;
    CEffectHumanEventPlay play;
    play.Setup(&human, 0);
    EXPECT_EQ(play.effects->GetCount(), 8u);  // the ninth record is not added
    play.Setup(&human, 5);                    // no file 5
    // After a set-up without a file the list object exists but holds nothing; only ReleaseList
    // makes HasList false. With an empty list the update leaves the clock at 0, unlike an update
    // without a human.
    EXPECT_TRUE(play.HasList());
    EXPECT_TRUE(play.IsEmpty());
    play.Update(&human, 1.0f);
    EXPECT_FLOAT_EQ(play.GetTime(), 0.0f);
    play.ReleaseList();
    EXPECT_FALSE(play.HasList());
}

TEST_F(HumanEventPlayTest, AFlashMadeFromAnInitialisedRequestDrawsTheDefaultRimAtOnceAndHolds) {
    Human human;
    HumanFlashRequest r;
    // Set before the init to show that the init overwrites it. The human and its draw are filled
    // in afterwards for the same reason.
    r.autoMode = 1;
    InitHumanFlashRequest(&r);
    r.human = &human;
    r.draw = human.GetDraw();
    EffectHumanFlash* f = CreateHumanFlashEffect(r);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->intensity, 1.0f) << "the default flash has no fade-in";
    EffectHumanFlashMngr* m = EffectHumanFlashMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    zelk_test::recording_context rec;
    m->RunPass(7);
    // The pointer looks into the recorder's context, so `rec` must stay alive while the two rows,
    // registers 224 and 225, are read.
    const vqd::float4* c = &rec.context()->vs_registers[224];
    const float want[2][4] = {{4.0f, 0.0f, 5.0f, 0.5f}, {1.0f, 1.2f, 2.0f, 0.0f}};
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[row].v[k], want[row][k], 1e-5f) << row << "," << k;
    // The request was cleared to auto mode 0: the flash stays lit until something ends it.
    for (int frame = 0; frame < 30; ++frame) m->IsActive();
    EXPECT_EQ(m->flashes.next_owner(), f);
    EXPECT_FLOAT_EQ(f->intensity, 1.0f);
    // A flash that holds is not removed by stepping, so the test deletes it itself while its human
    // still exists.
    delete f;

    HumanFlashRequest empty;
    InitHumanFlashRequest(&empty);
    // The first request got its flash data from the init alone, so the null must be written after
    // the init.
    empty.data = nullptr;
    EXPECT_EQ(CreateHumanFlashEffect(empty), nullptr) << "a request without flash data is refused";
}

}  // namespace human_event_play_test
}  // namespace
