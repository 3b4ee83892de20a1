// The prompts, the quiz and the counter as they use a live heat-action manager: its pause and its pending
// condition flags.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/action/action_manager.h"
#include "src/hact/hact_counter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_prompt.h"
#include "src/hact/hact_quiz.h"
#include "src/action/action_tenkei_select.h"
#include "src/file/file_manager.h"
#include "src/string_tbl/file_string_tbl.h"
#include "tests/src/hact/hactd_input_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/string_tbl_writer.h"

namespace {

// The string table as the boot load leaves it: 128 tables (too few to bind the text tables), the texts given
// in table 127. The loader is made with no file manager, so it only takes the bytes the test hands it.
class ScopedStringTableFile {
public:
    // Entries below a given index are filled with empty strings by the resize: index 54 grows the
    // table to 55 entries. The previous global table is remembered and replaced only after the
    // bytes have been loaded.
    explicit ScopedStringTableFile(const std::vector<std::pair<uint32_t, std::string>>& texts127) {
        zelk_test::StringTableTexts tables(128);
        for (const auto& [index, text] : texts127) {
            if (tables[127].size() <= index) tables[127].resize(index + 1);
            tables[127][index] = text;
        }
        bytes_ = zelk_test::write_string_table(tables);
        CFileManager* files = g_pFileManager;
        g_pFileManager = nullptr;
        file_ = std::make_unique<CFileStringTbl>("data/boot/string_tbl.bin", 2u, 1u);
        g_pFileManager = files;
        file_->externalBuffer = true;
        file_->buffer = bytes_.data();
        file_->size = uint32_t(bytes_.size());
        file_->result = 1;
        file_->OnLoaded(file_->size, 1, 0);
        saved_ = g_pFileStringTbl;
        g_pFileStringTbl = file_.get();
    }
    // The global is put back first, and then the members are destroyed in reverse order, so the
    // loader goes before the bytes its buffer points to. Keep bytes_ declared ahead of file_.
    ~ScopedStringTableFile() { g_pFileStringTbl = saved_; }

private:
    std::string bytes_;
    std::unique_ptr<CFileStringTbl> file_;
    CFileStringTbl* saved_ = nullptr;
};

class HactdWithManager : public HactdInputTest {
protected:
    // The action manager must be installed globally before CreateAction is called, since the
    // heat-action manager is made as one of its actions. The last check makes sure that code
    // looking up the current manager gets this one.
    void SetUp() override {
        HactdInputTest::SetUp();
        m_actions = new CActionManager();
        g_pActionManager = m_actions;
        m_actions->m_framesPerSecond = 60;
        m_manager = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerActionIdForTests, nullptr));
        ASSERT_NE(m_manager, nullptr);
        ASSERT_EQ(GetHActManager(), m_manager);
    }
    void TearDown() override {
        // The actions are destroyed while their manager is still alive and still installed. This
        // also ends the heat-action manager, so m_manager must not be used afterwards.
        m_actions->DestroyAll();
        delete m_actions;
        g_pActionManager = nullptr;
        HactdInputTest::TearDown();
    }
    static constexpr int32_t kHActManagerActionIdForTests = 112;
    CActionManager* m_actions = nullptr;
    CActionHActManager* m_manager = nullptr;
};

// pauseTaken records whether the prompt itself holds the pause. That is why opening the same
// prompt again takes nothing more, and why the prompt gives back the pause when it reaches its
// held state. SetPause can take it again from there, and Release then returns it.
TEST_F(HactdWithManager, APromptTakesThePauseOnceAndAHeldPromptGivesItBack) {
    HActCSEPlayInfo& p = m_manager->m_prompt;
    p.Open("pjs_test", 0, kHActPromptPause, nullptr);
    EXPECT_TRUE(m_manager->IsPaused());
    EXPECT_EQ(p.pauseTaken, 1);
    p.Open("pjs_test", 0, kHActPromptPause, nullptr);  // kept: replayed, the pause is not taken again
    EXPECT_EQ(p.pauseTaken, 1);
    for (int i = 0; i < 3; ++i) {
        LayoutFrame();
        p.Update();
    }
    ASSERT_EQ(p.state, HActCSEPlayInfo::kHeld);
    EXPECT_FALSE(m_manager->IsPaused());
    EXPECT_EQ(p.pauseTaken, 0);
    p.SetPause(1);
    EXPECT_TRUE(m_manager->IsPaused());
    p.Release();
    EXPECT_FALSE(m_manager->IsPaused());
}

TEST_F(HactdWithManager, TheTutorialTakesThePauseOnlyWhenNobodyHoldsIt) {
    // With the pause already held, the tutorial is shown without taking it, so its Release must
    // leave the pause alone. Once the manager lets go, the same request does take it.
    m_manager->TakePause();
    m_manager->m_tutorial.RequestTutorial("a", "b");
    EXPECT_EQ(m_manager->m_tutorial.pauseTaken, 0);
    EXPECT_TRUE(m_manager->IsTutorialShown());
    m_manager->m_tutorial.Release();
    EXPECT_FALSE(m_manager->IsTutorialShown());
    EXPECT_TRUE(m_manager->IsPaused());  // still the manager's own
    m_manager->ReleasePause();
    m_manager->m_tutorial.RequestTutorial("a", "b");
    EXPECT_EQ(m_manager->m_tutorial.pauseTaken, 1);
    EXPECT_TRUE(m_manager->IsPaused());
}

TEST_F(HactdWithManager, TheQuizPausesAndWritesTheOutcomeMasks) {
    struct Case {
        int32_t answer;
        uint32_t want;
    };
    // Right: set 0x1, clear 0x10; wrong: set 0x2, clear 0x20; the pending word starts at 0x30.
    const Case cases[] = {{1, 0x21}, {0, 0x12}};
    for (const Case& c : cases) {
        // The word is reset for each answer. Parameter 0 names answer 1 as the right one, so that
        // cursor gives (0x30 & ~0x10) | 0x1 = 0x21, and cursor 0 gives (0x30 & ~0x20) | 0x2 =
        // 0x12.
        m_manager->m_pendingConditionFlags = 0x30;
        CActionTenkeiSelect* screen = dynamic_cast<CActionTenkeiSelect*>(CreateAction(kTenkeiSelectActionId, nullptr));
        ASSERT_NE(screen, nullptr);
        auto* q = dynamic_cast<CActionHActQuiz*>(CreateAction(kHActQuizActionId, m_manager));
        ASSERT_NE(q, nullptr);
        HActEffectDefFields d;
        d.set1 = 0x1, d.clear1 = 0x10, d.set2 = 0x2, d.clear2 = 0x20;
        d.params[0] = 1;
        d.params[1] = 10;
        q->Start(d);
        EXPECT_TRUE(m_manager->IsPaused());
        q->Update();
        q->Update();
        // The selection screen is finished by hand instead of through input. The quiz needs two
        // updates from here: it is still paused after the first, and after the second the masks
        // are written and the pause is returned.
        screen->state = kTenkeiSelectFinished;
        screen->cursor = c.answer;
        q->Update();
        EXPECT_TRUE(m_manager->IsPaused());
        q->Update();
        EXPECT_EQ(m_manager->m_pendingConditionFlags, c.want) << c.answer;
        EXPECT_FALSE(m_manager->IsPaused());
        q->DestroyNow();
        screen->DestroyNow();
    }
}

class HactdFullHeatFighter : public Fighter {
public:
    float GetHeat() const override { return 7000.0f; }
};

TEST_F(HactdWithManager, TheCounterExplainsOnceThenWritesSuccessOrFailure) {
    ScopedStringTableFile strings({{54, "Counter"}, {55, "Press when it flashes"}});
    HactdFullHeatFighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    for (const bool succeed : {true, false}) {
        m_manager->m_pendingConditionFlags = 0x30;
        auto* c = dynamic_cast<CActionHActCounter*>(CreateAction(kHActCounterActionId, m_manager));
        ASSERT_NE(c, nullptr);
        HActEffectDefFields d;
        d.set1 = 0x1, d.clear1 = 0x10, d.set2 = 0x2, d.clear2 = 0x20;
        d.params[1] = 1;
        d.params[3] = 10;
        c->StartCounter(d, 1);
        EXPECT_TRUE(m_manager->IsPaused());
        zelk_test::CseProjects::Pump();  // the counter's layout arrives
        c->Update();
        EXPECT_TRUE(m_manager->IsTutorialShown());
        EXPECT_STREQ(m_manager->m_tutorial.firstText, "Counter");
        // State 1 holds for as long as the tutorial is shown, so repeated updates must not move
        // the counter on. Releasing the tutorial below lets it continue.
        for (int i = 0; i < 5; ++i) c->Update();
        EXPECT_EQ(c->currentState, 1);  // waits while the tutorial is up
        m_manager->m_tutorial.Release();
        int i = 0;
        // The limit of 200 turns a counter that never reaches state 9 into a failed assertion
        // instead of an endless loop. The press is chosen from the input state left by the last
        // update, so a button goes down only while the window is open.
        for (; i < 200 && c->currentState != 9; ++i) {
            uint32_t press = 0;
            if (c->input.state == HActButtonInput::kWindowOpen) {
                const uint32_t right = kHActButtonBits[kHActCounterFinalButton];
                press = succeed ? right : 0x2;
            }
            PadFrame(press);
            c->Update();
        }
        ASSERT_EQ(c->currentState, 9) << succeed;
        EXPECT_EQ(m_manager->m_pendingConditionFlags, succeed ? 0x21u : 0x12u);
        // Reaching state 9 writes the outcome bits, but the pause is returned only by the update
        // after it.
        c->Update();
        EXPECT_FALSE(m_manager->IsPaused());
        c->DestroyNow();
    }
}

}  // namespace
