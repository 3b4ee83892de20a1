/*
 * Checks the pachinko minigame's shell action, which records in a word of the save record whether
 * it was entered with the story flag up or down. The fixture swaps in a fresh save and clears the
 * flag, then each test creates the shell through the action factory and reads the word back.
 */
#include "src/minigame/28Pachi/mini28_pachi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/action/action_fixture.h"

namespace {

class PachinkoShell : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        saved = g_pSaveData;
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
        CScenarioState::SetNamedFlag(kPachinkoStoryFlag, 0);
    }
    void TearDown() override {
        // Shells a test left alive go first, while the test's save is still the current one.
        manager->DestroyAll();
        CScenarioState::SetNamedFlag(kPachinkoStoryFlag, 0);
        g_pSaveData = saved;
        ActionManagerTest::TearDown();
    }
    // One visit through the action factory, as a minigame mission makes it.
    void Visit(bool storyFlag) {
        // The flag has to be set before creation: no frame runs before DestroyNow, so the shell
        // has no later chance to read it.
        CScenarioState::SetNamedFlag(kPachinkoStoryFlag, storyFlag ? 1 : 0);
        CActionBase* shell = CreateAction(kMini28PachiActionId, nullptr);
        ASSERT_NE(dynamic_cast<CActionMini28Pachi*>(shell), nullptr);
        shell->DestroyNow();
    }
    uint32_t Word() const {
        uint32_t w;
        std::memcpy(&w, save->Record() + kPachinkoEntryWordAt, 4);
        return w;
    }
    std::unique_ptr<CSaveData> save;
    CSaveData* saved = nullptr;
};

TEST_F(PachinkoShell, EachVisitAddsTheBitOfItsStoryStateAndKeepsTheOther) {
    struct Case {
        uint32_t before;
        bool flag;
        uint32_t after;
    };
    // Flag down sets bit 2, flag up sets bit 1, by OR: 3 stays 3 on a repeat visit, and 0xF0
    // becomes 0xF1 with its high bits kept.
    const Case cases[] = {
        {0, false, 2}, {0, true, 1}, {1, false, 3}, {2, true, 3}, {3, false, 3}, {0xF0, true, 0xF1},
    };
    for (const Case& c : cases) {
        std::memcpy(save->Record() + kPachinkoEntryWordAt, &c.before, 4);
        Visit(c.flag);
        EXPECT_EQ(Word(), c.after) << c.before << " " << c.flag;
        EXPECT_EQ(PachinkoEntryWord(), c.after);
    }
    // The words beside it are left alone.
    uint32_t next;
    std::memcpy(&next, save->Record() + kPachinkoEntryWordAt + 4, 4);
    EXPECT_EQ(next, 0u);
}

TEST_F(PachinkoShell, TheShellNeverEndsByItselfAndAnswersLikeAnIdleMinigame) {
    auto* shell = dynamic_cast<CActionMini28Pachi*>(CreateAction(kMini28PachiActionId, nullptr));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetPriority(), 9);
    for (int i = 0; i < 600; ++i) manager->RunFrame();
    EXPECT_EQ(GetActionById(kMini28PachiActionId), shell) << "only its mission removes it";
    EXPECT_TRUE(shell->IsReady());
    EXPECT_EQ(shell->GetKind(), kPauseNoOpinion);
    EXPECT_TRUE(shell->CanPause());
    // SetUp left the flag down, so this one creation gives 2, and the 600 frames add nothing.
    EXPECT_EQ(Word(), 2u);
}

TEST_F(PachinkoShell, CreationWithoutGameDataRecordsNothingAndStillMakesTheShell) {
    g_pSaveData = nullptr;
    Visit(true);
    EXPECT_EQ(PachinkoEntryWord(), 0u);
    g_pSaveData = save.get();
    // With a save present the raised flag would have left 1 here.
    EXPECT_EQ(Word(), 0u);
}

}  // namespace
