#include "src/action/action_home_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_costume_change.h"
#include "src/action/static_values.h"
#include "src/costume_table.h"
#include "src/cse/font.h"
#include "src/string_tbl/text_tables.h"
#include "src/menu/protagonist_models.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/input_device_manager.h"
#include "src/mission/scenario_manager.h"
#include "src/sixaxis_slot.h"
#include "tests/src/action/action_fixture.h"

namespace {

// A home-menu window whose answers the test scripts; it counts the home menu's calls.
struct ScriptedWindow : CActionHomeMenuBase {
    using CActionHomeMenuBase::CActionHomeMenuBase;
    void Setup(int32_t mode) override {
        ++setups;
        lastSetup = mode;
    }
    int32_t IsClosed() override { return closed; }
    void Cleanup() override { ++cleanups; }
    int32_t GetResult() override { return result; }
    int32_t CanClose() override { return canClose; }
    int32_t closed = 0, result = 0, canClose = 1;
    int setups = 0, cleanups = 0, lastSetup = -1;
};

TEST(HideoutCamera, TheSwayRisesHoldsFallsAndRests) {
    const struct {
        int32_t frame;
        float blend;
    } cases[] = {{0, 0.0f}, {600, 0.5f}, {1200, 1.0f}, {1350, 1.0f}, {1500, 1.0f}, {2100, 0.5f}, {2700, 0.0f}, {2999, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(HideoutCameraBlend(c.frame), c.blend) << c.frame;
}

const float* TwoLabelsOnStage5(const char* label) {
    static const float kFront[3] = {0, 0, 0}, kBeside[3] = {10, 0, 0};
    if (std::strcmp(label, HideoutReturnPositions[1].label) == 0) return kFront;
    if (std::strcmp(label, HideoutReturnPositions[2].label) == 0) return kBeside;
    return nullptr;
}

TEST(HideoutCamera, TheNearestLabelledPositionOfTheStageIsTheWayBack) {
    ASSERT_EQ(HideoutReturnPositions[1].stageId, 5);
    ASSERT_EQ(HideoutReturnPositions[2].stageId, 5);
    const struct {
        float x, y;
        int32_t stage, entry;
    } cases[] = {
        {2, 50, 5, 1},    // horizontally nearest the first (height does not count)
        {8, 0, 5, 2},
        {5, 0, 5, 2},     // a tie goes to the later entry
        {1000, 0, 5, 0},  // none close enough
        {2, 0, 87, 0},    // the stage's entry has no position
    };
    for (const auto& c : cases) {
        const float at[3] = {c.x, c.y, 0};
        EXPECT_EQ(ChooseHideoutReturnEntry(c.stage, at, &TwoLabelsOnStage5), c.entry) << c.x << " " << c.stage;
    }
    EXPECT_EQ(FindHideoutEntry(5), &HideoutReturnPositions[1]);
    EXPECT_EQ(FindHideoutEntry(-1), nullptr);
}

class HomeWindow : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        manager->DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        ActionManagerTest::TearDown();
    }
    // Puts a scripted window in place of home window slot i.
    ScriptedWindow* Script(CActionHomeWindow* home, int32_t i) {
        if (CActionBase* old = manager->GetById(CActionHomeWindow::kWindowIds[i])) old->DestroyNow();
        auto* w = new ScriptedWindow(CActionHomeWindow::kWindowIds[i], 18, 10, kHomeWindowActionId);
        home->m_windows[i] = w;
        return w;
    }
    void Step(CActionHomeWindow* home, uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        home->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(HomeWindow, AChosenWindowGetsItsSetupValueAndOneCleanupWhenItCloses) {
    OpenHomeWindow();
    auto* home = dynamic_cast<CActionHomeWindow*>(manager->GetById(kHomeWindowActionId));
    ASSERT_NE(home, nullptr);
    OpenHomeWindow();  // one home menu only
    EXPECT_EQ(manager->GetById(kHomeWindowActionId), home);
    EXPECT_EQ(home->GetKind(), 2);
    ScriptedWindow* save = Script(home, 0);
    ScriptedWindow* costume = Script(home, 4);
    Step(home, 1u << ConfirmButtonIndex);  // cursor 0: the save window, set up with 1
    EXPECT_EQ(save->setups, 1);
    EXPECT_EQ(save->lastSetup, 1);
    EXPECT_EQ(home->OpenWindowIndex(), 0);
    Step(home, 1u << ConfirmButtonIndex);  // input goes to the open window, not the menu
    EXPECT_EQ(save->setups, 1);
    save->closed = 1;
    Step(home);
    Step(home);
    EXPECT_EQ(save->cleanups, 1);
    EXPECT_EQ(home->OpenWindowIndex(), -1);
    // Up from the first window wraps to the costume window, set up with 0.
    Step(home, 0x10000000u);
    Step(home, 1u << ConfirmButtonIndex);
    EXPECT_EQ(costume->lastSetup, 0);
    EXPECT_EQ(home->OpenWindowIndex(), 4);
}

TEST_F(HomeWindow, AWindowThatTakesOverStartsOpenAndOneThatMayNotCloseKeepsTheMenu) {
    OpenHomeWindow();
    auto* home = dynamic_cast<CActionHomeWindow*>(manager->GetById(kHomeWindowActionId));
    ASSERT_NE(home, nullptr);
    ScriptedWindow* movies = Script(home, 2);
    movies->result = 1;
    home->OnFirstFrame();
    EXPECT_EQ(home->OpenWindowIndex(), 2);
    EXPECT_EQ(movies->setups, 0);
    movies->closed = 1;
    Step(home);
    EXPECT_EQ(home->OpenWindowIndex(), -1);
    // Cancel closes the menu only once every window may close; the way back goes to the scenario manager.
    CScenarioManager scenario;
    g_pScenarioManager = &scenario;
    movies->canClose = 0;
    Step(home, 1u << CancelButtonIndex);
    EXPECT_EQ(home->GetFlags() & kActionFlagKilled, 0u);
    movies->canClose = 1;
    Step(home, 1u << CancelButtonIndex);
    EXPECT_NE(home->GetFlags() & kActionFlagKilled, 0u);
    EXPECT_EQ(scenario.m_returnLabel, HideoutReturnPositions[0].label);
    g_pScenarioManager = nullptr;
}

}  // namespace

namespace {

TEST_F(HomeWindow, TheMenuDrawsItsFiveRowsWithTheCursorRowLitAndNothingWhileAWindowIsOpen) {
    const char* saved[CActionHomeWindow::kWindowCount];
    const char* const texts[CActionHomeWindow::kWindowCount] = {"save", "exchange", "movies", "records", "costume"};
    for (int32_t i = 0; i < CActionHomeWindow::kWindowCount; ++i) {
        saved[i] = HomeMenuTexts[i];
        HomeMenuTexts[i] = texts[i];
    }
    CFont font;
    g_pFont = &font;
    OpenHomeWindow();
    auto* home = dynamic_cast<CActionHomeWindow*>(manager->GetById(kHomeWindowActionId));
    ASSERT_NE(home, nullptr);
    home->m_cursor = 3;
    home->Draw();
    ASSERT_EQ(font.m_prints, CActionHomeWindow::kWindowCount);
    for (int32_t i = 0; i < CActionHomeWindow::kWindowCount; ++i) {
        const CFont::PrintRecord& row = font.m_recent[i];
        EXPECT_STREQ(row.text, texts[i]);
        EXPECT_EQ(row.y, CActionHomeWindow::kRowY + i * CActionHomeWindow::kRowPitch) << i;
        EXPECT_EQ(row.colour, i == 3 ? CActionHomeWindow::kCursorRowColour : CActionHomeWindow::kRowColour) << i;
    }
    Script(home, 0);
    ASSERT_TRUE(home->OpenWindow(0));
    home->Draw();
    EXPECT_EQ(font.m_prints, CActionHomeWindow::kWindowCount);
    g_pFont = nullptr;
    for (int32_t i = 0; i < CActionHomeWindow::kWindowCount; ++i) HomeMenuTexts[i] = saved[i];
}

class CostumeWindow : public HomeWindow {
protected:
    void SetUp() override {
        HomeWindow::SetUp();
        g_pSaveData = &save;
        savedProtagonist = ProtagonistStandIn;
        for (int32_t p = 0; p < 4; ++p) SetSavedCostume(p, kCostumeDefault);
        TakeCostumeChanged(Section());
    }
    void TearDown() override {
        ProtagonistStandIn = savedProtagonist;
        g_pSaveData = nullptr;
        HomeWindow::TearDown();
    }
    uint8_t* Section() { return save.Section(kCostumeChoiceSection); }
    // The costume window the home menu made as its child.
    CActionCostumeChange* Window(CActionHomeWindow* home) {
        return dynamic_cast<CActionCostumeChange*>(home->Window(4));
    }
    void StepWindow(CActionCostumeChange* w, uint32_t pressed) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        w->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    CSaveData save;
    int32_t savedProtagonist = 0;
};

TEST_F(CostumeWindow, TheChoiceOfTheCurrentProtagonistIsStoredAndRaisesTheChangedFlagOnlyWhenItDiffers) {
    ProtagonistStandIn = 2;
    OpenHomeWindow();
    auto* home = dynamic_cast<CActionHomeWindow*>(manager->GetById(kHomeWindowActionId));
    ASSERT_NE(home, nullptr);
    CActionCostumeChange* w = Window(home);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IsClosed(), 0);
    // Down twice from the own clothes, confirm: costume 2 of protagonist 2.
    ASSERT_TRUE(home->OpenWindow(4));
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->m_person, 2);
    EXPECT_EQ(w->m_cursor, 0);
    StepWindow(w, 1u << ConfirmButtonIndex);  // the press that opened it is not a choice
    EXPECT_TRUE(w->IsOpen());
    StepWindow(w, kPadMenuDown);
    StepWindow(w, kPadMenuDown);
    StepWindow(w, 1u << ConfirmButtonIndex);
    EXPECT_EQ(w->IsClosed(), 1);
    EXPECT_EQ(GetCostumeChoice(Section(), 2), 2);
    EXPECT_STREQ(GetSavedCostumeModel(2), GetCostumeTableEntry(2, 2));
    EXPECT_EQ(GetCostumeChoice(Section(), 0), kCostumeDefault);  // the others keep theirs
    EXPECT_EQ(TakeCostumeChanged(Section()), 1);
    // The choice is the protagonist's special costume, which names the player's model from now on.
    EXPECT_STREQ(GetSpecialCostume(2), GetCostumeTableEntry(2, 2));
    EXPECT_STREQ(CMissionCommand(nullptr).GetStagePlayerModelName(5, 2), GetCostumeTableEntry(2, 2));
    EXPECT_EQ(GetSpecialCostume(0), nullptr);  // the default clothes are no special costume
    // The home menu cleans the window up and can open it again, on the costume worn now.
    Step(home);
    EXPECT_EQ(home->OpenWindowIndex(), -1);
    EXPECT_EQ(w->IsClosed(), 0);
    ASSERT_TRUE(home->OpenWindow(4));
    EXPECT_EQ(w->m_cursor, 2);
    // Up past the own clothes wraps to the last costume; cancel stores nothing.
    StepWindow(w, 0);
    StepWindow(w, kPadMenuUp);
    StepWindow(w, kPadMenuUp);
    StepWindow(w, kPadMenuUp);
    EXPECT_EQ(w->m_cursor, 3);
    StepWindow(w, 1u << CancelButtonIndex);
    EXPECT_EQ(w->IsClosed(), 1);
    EXPECT_EQ(GetCostumeChoice(Section(), 2), 2);
    EXPECT_EQ(TakeCostumeChanged(Section()), 0);
    // Choosing the own clothes stores the default choice; choosing what is worn raises nothing.
    Step(home);
    ASSERT_TRUE(home->OpenWindow(4));
    StepWindow(w, 0);
    StepWindow(w, kPadMenuUp);
    StepWindow(w, kPadMenuUp);
    StepWindow(w, 1u << ConfirmButtonIndex);
    EXPECT_EQ(GetCostumeChoice(Section(), 2), kCostumeDefault);
    EXPECT_EQ(TakeCostumeChanged(Section()), 1);
    Step(home);
    ASSERT_TRUE(home->OpenWindow(4));
    StepWindow(w, 0);
    StepWindow(w, 1u << ConfirmButtonIndex);
    EXPECT_EQ(TakeCostumeChanged(Section()), 0);
}

}  // namespace
