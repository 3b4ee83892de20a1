#include "src/tool_src/scenario_selector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/file/file_base.h"
#include "src/input_device_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_val.h"
#include "src/msg/ccc.h"
#include "src/scenario_type_select/scenario_type_select.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/voice.h"
#include "src/story/mission_select.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/scenario_manager/scenario_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using scenario_test::Entry;
using scenario_test::Group;
using zelk_test::ScenarioEntrySpec;
using zelk_test::ScenarioFileSpec;

TEST(SelectorCursor, StepsScrollAndWrapOnlyOnAFreshPress) {
    struct Case {
        const char* what;
        bool up;
        int32_t count, scroll, cursor;
        bool fresh;
        int32_t wantScroll, wantCursor;
    };
    const Case cases[] = {
        {"25 rows, top, fresh up: the last page", true, 25, 0, 0, true, 5, 19},
        {"25 rows, top, repeated up: stays", true, 25, 0, 0, false, 0, 0},
        {"25 rows, bottom, fresh down: back to the top", false, 25, 5, 19, true, 0, 0},
        {"25 rows, bottom, repeated down: stays", false, 25, 5, 19, false, 5, 19},
        {"10 rows, top, up: the last row either way", true, 10, 0, 0, false, 0, 9},
        {"25 rows, row 19 scroll 0: scrolls", false, 25, 0, 19, false, 1, 19},
        {"25 rows, scroll 3 row 0: scrolls back", true, 25, 3, 0, false, 2, 0},
    };
    for (const Case& c : cases) {
        int32_t scroll = c.scroll, cursor = c.cursor;
        if (c.up) CActionSelectorBase::ListCursorUp(&scroll, &cursor, c.count, c.fresh);
        else CActionSelectorBase::ListCursorDown(&scroll, &cursor, c.count, c.fresh);
        EXPECT_EQ(scroll, c.wantScroll) << c.what;
        EXPECT_EQ(cursor, c.wantCursor) << c.what;
    }
}

class ScenarioSelectorTest : public scenario_test::ScenarioManagerTest {
protected:
    void SetUp() override {
        ScenarioManagerTest::SetUp();
        g_SelectorMemory = SelectorMemory{};
        CreateMissionVal();
        g_pActionManager = &actions;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_pFont = &font;
        // Group kinds 0 and 5 are in the first group set, kind 5 alone in the second.
        ScenarioFileSpec s;
        ScenarioEntrySpec tutorial = Named(1, "T", 404);
        ScenarioEntrySpec grey = Named(0, "grey □　プロファイルから消す", 110);
        // A minigame scenario whose story-flag record sets flag (1, 2); the jump to it leaves it the mission
        // stack's scenario.
        ScenarioEntrySpec minigame = Named(4, "MINI", 110);
        minigame.params = zelk_test::scenario_item(16, {1, 2, 1});
        ScenarioEntrySpec kept = Named(0, "KEPT", 110);
        // An adventure scenario that starts on stage 5.
        ScenarioEntrySpec adventure = Named(0, "ADV1", 110);
        adventure.params = zelk_test::scenario_item(11, {5});
        s.groups = {Group(0x0000, 0, {adventure, tutorial, grey, minigame, kept}, "CHAPTER1"),
                    Group(0x0500, 5, {Named(1, "BTL5", 110)}, "SIDE")};
        Scenarios(s);
    }
    void TearDown() override {
        delete selector;
        selector = nullptr;
        actions.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        g_pActionManager = nullptr;
        g_pFont = nullptr;
        g_SelectorMemory = SelectorMemory{};
        DestroyMissionVal();
        ScenarioManagerTest::TearDown();
    }
    static ScenarioEntrySpec Named(int32_t kind, const char* name, int32_t word2) {
        ScenarioEntrySpec e = Entry(kind, word2);
        e.name = name;
        return e;
    }
    void Open() {
        delete selector;
        selector = new CActionScenarioSelector(900, 0, 2, kActionNoParent);
        Frame(0);  // the first update builds the list
    }
    // One frame with `buttons` pressed (and held) on pad 0.
    void Frame(uint32_t buttons, uint32_t held = 0) {
        pads[0].held = buttons | held;
        pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        selector->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
    }
    // The texts drawn by one Draw (the last eight prints).
    std::vector<std::string> Drawn() {
        const int32_t before = font.m_prints;
        selector->Draw();
        std::vector<std::string> out;
        for (int32_t i = before; i < font.m_prints; ++i) out.push_back(font.m_recent[uint32_t(i) % 8u].text);
        return out;
    }
    uint32_t Confirm() const { return 1u << (uint32_t(ConfirmButtonIndex) & 31); }

    CActionManager actions;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CFont font;
    CActionScenarioSelector* selector = nullptr;
};

TEST_F(ScenarioSelectorTest, OpeningTellsTheMissionScreensAndBuildsTheFirstGroupSet) {
    // Without a current mission the mission screens are not told; with one, they get its type.
    CActionMissionSelect::SetLastMissionType(-1);
    Open();
    EXPECT_EQ(CActionMissionSelect::GetLastMissionType(), -1);
    CMission mission;
    mission.m_kind = 219;
    CMission* saved = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    Open();
    CurrentMissionStandIn = saved;
    EXPECT_EQ(CActionMissionSelect::GetLastMissionType(), 219);
    EXPECT_EQ(GetMissionVal()->afterResetType, 104);
    EXPECT_EQ(selector->listener->m_row, int32_t(CActionSelectorBase::kListenerMenuRow)) << "attached at row 7, then moved";
    EXPECT_EQ(selector->state, CActionSelectorBase::kGroups);
    EXPECT_EQ(selector->groupCount, 2);
    EXPECT_EQ(selector->entryCount, 5);  // the first group's: every kind admitted by "[ ALL ]"
    // R3 switches to the other group set: the list starts again at its first group.
    Frame(1u << 11);
    EXPECT_EQ(selector->groupSetFlag, 1);
    EXPECT_EQ(selector->groupCount, 1);
    const std::vector<std::string> texts = Drawn();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().substr(0, 3), "△") << "the help lines come last";
}

// A selector over a list with no group at all.
class EmptySelector : public CActionScenarioSelector {
public:
    using CActionScenarioSelector::CActionScenarioSelector;
    CScenarioTypeSelect* CreateList(int32_t) override { return new CScenarioTypeSelect(0, 0xFFFFFFFFu, 0); }
};

TEST_F(ScenarioSelectorTest, AnEmptyGroupListIgnoresTheCursorAndConfirm) {
    delete selector;
    selector = new EmptySelector(900, 0, 2, kActionNoParent);
    Frame(0);
    ASSERT_EQ(selector->groupCount, 0);
    for (const uint32_t press : {uint32_t(kPadMenuDown), uint32_t(kPadMenuUp), Confirm()}) {
        Frame(press);
        EXPECT_EQ(selector->state, CActionSelectorBase::kGroups) << press;
        EXPECT_EQ(selector->groupCursor, 0) << press;
        EXPECT_EQ(selector->groupScroll, 0) << press;
    }
}

// Choosing without a current mission leaves the return type the reset would take as it was.
TEST_F(ScenarioSelectorTest, ChoosingWithoutAMissionLeavesTheResetReturnTypeAlone) {
    Open();
    GetMissionVal()->afterResetType = 5;
    Frame(Confirm());
    Frame(Confirm());
    ASSERT_EQ(selector->state, CActionSelectorBase::kClosed);
    EXPECT_EQ(GetMissionVal()->afterResetType, 5);
}

// An empty list: cursor steps and confirm do nothing, and no row -1 is ever used.
TEST_F(ScenarioSelectorTest, AnEmptyEntryListIgnoresTheCursorAndConfirm) {
    Open();
    Frame(1u << 6);  // "[ EVENT ]": the first group holds none
    ASSERT_EQ(selector->entryCount, 0);
    Frame(Confirm());
    ASSERT_EQ(selector->state, CActionSelectorBase::kEntries);
    Frame(kPadMenuDown);
    EXPECT_EQ(selector->entryCursor, 0);
    Frame(kPadMenuUp);
    EXPECT_EQ(selector->entryCursor, 0);
    EXPECT_EQ(selector->entryScroll, 0);
    Frame(Confirm());
    EXPECT_EQ(selector->state, CActionSelectorBase::kEntries) << "nothing to choose";
    EXPECT_EQ(g_SelectorMemory.restore, 0);
    int32_t scroll = 0, cursor = 0;
    CActionSelectorBase::ListCursorUp(&scroll, &cursor, 0, true);
    EXPECT_EQ(cursor, 0);
}

TEST_F(ScenarioSelectorTest, TheFilterStepsBackFromAllToEvent) {
    Open();
    Frame(1u << 6);  // L1
    EXPECT_EQ(g_SelectorMemory.filterIndex, 3);
    EXPECT_EQ(selector->entryCount, 0) << "no event scenario in the first group";
    Frame(1u << 7);  // R1
    EXPECT_EQ(g_SelectorMemory.filterIndex, 0);
    EXPECT_EQ(selector->entryCount, 5);
}

TEST_F(ScenarioSelectorTest, AChosenScenarioIsJumpedToSelectedAndRememberedForTheNextMenu) {
    Open();
    Frame(Confirm());
    ASSERT_EQ(selector->state, CActionSelectorBase::kEntries);
    Frame(kPadMenuDown);  // the tutorial, row 1
    ASSERT_EQ(selector->entryCursor, 1);
    Frame(1u << 7);  // R1: protagonist 1
    Frame(Confirm());
    EXPECT_EQ(selector->state, CActionSelectorBase::kClosed);
    EXPECT_EQ(g_pScenarioManager->GetCurrentScenario(), int32_t(0x00000001));
    EXPECT_EQ(g_SelectorMemory.restore, 1);
    // The next menu opens on the same entry, in the entry list.
    Open();
    EXPECT_EQ(selector->state, CActionSelectorBase::kEntries);
    EXPECT_EQ(selector->entryCursor, 1);
    EXPECT_EQ(selector->protagonist, 1);
    EXPECT_EQ(g_SelectorMemory.restore, 0);
}

TEST_F(ScenarioSelectorTest, AGreyEntryIgnoresConfirmAndCancelReturnsToTheGroups) {
    Open();
    Frame(Confirm());
    Frame(kPadMenuDown);
    Frame(kPadMenuDown);
    ASSERT_EQ(selector->entryCursor, 2);
    EXPECT_FALSE(selector->IsItemSelectable(0, 2));
    EXPECT_EQ(CActionSelectorBase::GetItemColor(0x00000002u), 0xFF808080u);
    Frame(Confirm());
    EXPECT_EQ(selector->state, CActionSelectorBase::kEntries) << "nothing chosen";
    EXPECT_EQ(g_SelectorMemory.restore, 0);
    Frame(1u << (uint32_t(CancelButtonIndex) & 31));
    EXPECT_EQ(selector->state, CActionSelectorBase::kGroups);
}

// Choosing a minigame scenario replays the story flags of the scenario the mission stack keeps, the one just
// jumped to (each flag at once to its opposite, its recorded value queued); holding L2, R2 and back also raises
// named flags 1 and 2.
TEST_F(ScenarioSelectorTest, AMinigameScenarioReplaysTheKeptScenariosFlags) {
    const int32_t savedStage = CMissionStack::GetStageId();
    for (const bool minigame : {false, true}) {
        Open();
        CScenarioState::SetFlag(1, 2, 1);
        CScenarioState::DiscardQueuedFlags();
        CScenarioState::SetNamedFlag(1, 0);
        Frame(Confirm());
        ASSERT_EQ(selector->state, CActionSelectorBase::kEntries);
        if (minigame) {
            for (int i = 0; i < 3; ++i) Frame(kPadMenuDown);
        }
        // A stage left from before: the minigame choice clears it, the adventure one takes its own stage.
        CMissionStack::SetStageId(7);
        Frame(Confirm(), minigame ? (1u << 4 | 1u << 5 | 1u << 9) : 0u);
        ASSERT_EQ(selector->state, CActionSelectorBase::kClosed) << minigame;
        EXPECT_EQ(CScenarioState::TestFlag(1, 2, 0) != 0, minigame) << "set to the opposite at once";
        EXPECT_EQ(CScenarioState::QueuedCount() > 0, minigame) << "the recorded value waits in the queue";
        EXPECT_EQ(CScenarioState::TestNamedFlag(1, 1) != 0, minigame);
        EXPECT_EQ(CMissionStack::GetStageId(), minigame ? -1 : 5) << minigame;
        CScenarioState::DiscardQueuedFlags();
        g_SelectorMemory = SelectorMemory{};
    }
    CMissionStack::SetStageId(savedStage);
}

// Left leaves the menu: from the groups through the mission parameter, from the entries through the scenario
// manager's index 104.
TEST_F(ScenarioSelectorTest, LeftClosesTheMenuFromEitherList) {
    // Without a mission manager the parameter lands on the current mission.
    ASSERT_EQ(g_pMissionManager, nullptr);
    CMission mission;
    CMission* const savedMission = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    Open();
    Frame(kPadMenuLeft);
    CurrentMissionStandIn = savedMission;
    EXPECT_EQ(selector->state, CActionSelectorBase::kClosed);
    EXPECT_EQ(mission.m_param, 104) << "back to the mission select";
    Open();
    Frame(Confirm());
    Frame(kPadMenuLeft);
    EXPECT_EQ(selector->state, CActionSelectorBase::kClosed);
    ASSERT_FALSE(manager->m_indexSelections.empty());
    EXPECT_EQ(manager->m_indexSelections.back(), 104);
    ASSERT_FALSE(manager->m_kindSelections.empty());
    EXPECT_EQ(manager->m_kindSelections.back(), 104);
}

// Where and how Draw prints each line, in print order: the filter label and the protagonist at the right, the
// group rows (the cursor row cyan, dim while the entries are chosen), the entry rows, the note of the entry
// list and the help lines. The font keeps the last eight prints.
TEST_F(ScenarioSelectorTest, DrawPlacesEachLineWithItsSizeColourAndAlpha) {
    struct Line {
        std::string text;
        int32_t x, y, align, size;
        uint32_t colour;
        int32_t alpha;
    };
    const auto padded = [](const char* t) {
        char line[260];
        std::snprintf(line, sizeof line, "%-10s", t);
        return std::string(line);
    };
    const std::string protagonist = ProtagonistNameTexts[0] != nullptr ? ProtagonistNameTexts[0] : "";
    const std::vector<Line> help = {
        {padded("R3 Grue3"), 1024, 592, 9, 16, 0xFFFFFFFFu, -1},
        {padded(CActionSelectorBase::kTexts[7]), 1024, 576, 9, 16, 0xFFFFFFFFu, -1},
        {padded(CActionSelectorBase::kTexts[9]), 1024, 544, 9, 16, 0xFFFFFFFFu, -1},
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
    };
    std::vector<Case> cases = {
        {"groups, the cursor on the second",
         {{"[ ALL ]", 1152, 128, 20, 16, 0xFFFFFFFFu, -1},
          {protagonist, 1152, 160, 20, 32, 0xFF8000FFu, -1},
          {"CHAPTER1", 128, 128, 9, 24, 0xFFFFFFFFu, 255},
          {"SIDE", 128, 152, 9, 24, 0xFFFFFF00u, 255},
          {"(BTL) BTL5", 384, 128, 9, 24, 0x80FF8080u, 128}}},
        {"entries of the second group",
         {{protagonist, 1152, 160, 20, 32, 0xFF8000FFu, -1},
          {"CHAPTER1", 128, 128, 9, 24, 0x80FFFFFFu, 128},
          {"SIDE", 128, 152, 9, 24, 0x80FFFF00u, 128},
          {"(BTL) BTL5", 384, 128, 9, 24, 0xFFFFFF00u, 255},
          {padded(CActionSelectorBase::kTexts[6]), 1024, 528, 9, 16, 0xFFFFFFFFu, -1}}},
    };
    for (Case& c : cases) c.lines.insert(c.lines.end(), help.begin(), help.end());

    Open();
    Frame(kPadMenuDown);
    ASSERT_EQ(selector->groupCursor, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0]) {
            Frame(Confirm());
            ASSERT_EQ(selector->state, CActionSelectorBase::kEntries);
        }
        const int32_t before = font.m_prints;
        selector->Draw();
        const int32_t printed = font.m_prints - before;
        ASSERT_GE(printed, int32_t(c.lines.size()));
        ASSERT_LE(c.lines.size(), 8u);
        // The last prints of this Draw, against the table's lines.
        for (size_t k = 0; k < c.lines.size(); ++k) {
            const Line& w = c.lines[k];
            const CFont::PrintRecord& r = font.m_recent[uint32_t(font.m_prints - int32_t(c.lines.size()) + int32_t(k)) % 8u];
            SCOPED_TRACE(w.text);
            EXPECT_EQ(std::string(r.text), w.text.substr(0, sizeof r.text - 1));
            EXPECT_EQ(r.x, w.x);
            EXPECT_EQ(r.y, w.y);
            EXPECT_EQ(r.align, w.align);
            EXPECT_EQ(r.size, w.size);
            EXPECT_EQ(r.colour, w.colour);
            EXPECT_EQ(r.alpha, w.alpha);
        }
    }
}

// A listener above the menu's row that takes left, L2, R2 and back for itself each poll.
class SelectorButtonTaker final : public CSIXAXISListener {
public:
    static constexpr uint32_t kTaken = kPadMenuLeft | 1u << 4 | 1u << 5 | 1u << 9;
    void SetupMasks() override { GetInputState()->claim->buttons &= ~static_cast<int32_t>(kTaken); }
};

// Buttons that a listener above takes reach the menu neither as left (leaving it) nor as the L2 + R2 + back
// debug start of a chosen scenario.
TEST_F(ScenarioSelectorTest, ButtonsTakenByAListenerAboveAreNotReadByTheMenu) {
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        SelectorButtonTaker* taker = nullptr;
        if (taken) {
            taker = new SelectorButtonTaker();
            CActInputDeviceManager::AttachListener(0, taker, 0);
        }
        Open();
        Frame(kPadMenuLeft);
        EXPECT_EQ(selector->state, taken ? CActionSelectorBase::kGroups : CActionSelectorBase::kClosed);
        Open();
        Frame(Confirm());
        ASSERT_EQ(selector->state, CActionSelectorBase::kEntries);
        Frame(kPadMenuLeft);
        EXPECT_EQ(selector->state, taken ? CActionSelectorBase::kEntries : CActionSelectorBase::kClosed);
        Open();
        CScenarioState::SetNamedFlag(1, 0);
        CScenarioState::SetNamedFlag(2, 0);
        Frame(Confirm());
        Frame(Confirm(), 1u << 4 | 1u << 5 | 1u << 9);  // the first entry, with L2, R2 and back held
        ASSERT_EQ(selector->state, CActionSelectorBase::kClosed);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1, 1) != 0, !taken);
        EXPECT_EQ(CScenarioState::TestNamedFlag(2, 1) != 0, !taken);
        CScenarioState::DiscardQueuedFlags();
        g_SelectorMemory = SelectorMemory{};
        delete taker;
    }
}

TEST_F(ScenarioSelectorTest, TheTutorialTagFollowsTheListsAlpha) {
    Open();
    // The tutorial row: dim while the groups are chosen, bright in the entry list.
    const auto tutorialRow = [&]() -> std::string {
        const int32_t before = font.m_prints;
        selector->Draw();
        for (int32_t i = before; i < font.m_prints; ++i) {
            if (font.m_prints - i > 8) continue;  // the ring keeps the last eight
            const std::string t = font.m_recent[uint32_t(i) % 8u].text;
            if (t.find("T<Color") != std::string::npos) return t;
        }
        return "";
    };
    EXPECT_EQ(tutorialRow().substr(0, 30), "(BTL) T<Color:255,255,255,128>");
    Frame(Confirm());
    ASSERT_EQ(selector->state, CActionSelectorBase::kEntries);
    EXPECT_EQ(tutorialRow().substr(0, 30), "(BTL) T<Color:255,255,255,255>");
    // Kind colours, red in the low byte.
    EXPECT_EQ(CActionSelectorBase::GetItemColor(0x00000000u), 0xFF4040FFu);
    EXPECT_EQ(CActionSelectorBase::GetItemColor(0x00000001u), 0xFFFF8080u);
}

// The actions the menu works with, present: the enemy-placement manager (101) and the conversation action
// (37), with the game's file manager for a request that nobody steps.
class ScenarioSelectorHelpers : public ScenarioSelectorTest {
protected:
    struct Files : zelk_test::SoundCoreTest {
        void Start() { SetUp(); }
        void Stop() { TearDown(); }
        void TestBody() override {}
    };
    void SetUp() override {
        ScenarioSelectorTest::SetUp();
        if (HasFatalFailure()) return;
        files.Start();
        if (HasFatalFailure()) return;
        dispose = new CActionDisposeManager(kDisposeManagerActionId, 10, 2, kActionNoParent);
        talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    }
    void TearDown() override {
        delete pending;
        pending = nullptr;
        ScenarioSelectorTest::TearDown();
        files.Stop();
    }
    Files files;
    CActionDisposeManager* dispose = nullptr;
    CCCC* talk = nullptr;
    CFileBase* pending = nullptr;
};

TEST_F(ScenarioSelectorHelpers, OpeningDropsTheEncounterDataAndTheFirstFrameGivesA2DDrawNode) {
    ASSERT_NE(talk, nullptr);
    dispose->loadRequested = 1;
    dispose->participantCount = 3;
    Open();
    EXPECT_EQ(dispose->loadRequested, 0) << "the encounter data went";
    EXPECT_EQ(dispose->participantCount, 0);
    actions.RunPendingFirstFrames();
    uint32_t passes = 0;
    for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
        const PassNodeList& list = actions.m_passLists[pass];
        for (uint32_t i = 0; i < list.count; ++i)
            if (list.nodes[i]->GetOwner() == selector) passes |= 1u << pass;
    }
    EXPECT_EQ(passes, 0x400000u) << "the 2-D pass 22 alone";
}

// Confirm waits for the files before it looks at the entry: a grey entry is not chosen, yet the wait has run.
// Choosing a scenario resets the conversation's HUD hiding.
TEST_F(ScenarioSelectorHelpers, ConfirmWaitsForTheFilesEvenOnAGreyEntry) {
    ASSERT_NE(talk, nullptr);
    Open();
    Frame(Confirm());
    Frame(kPadMenuDown);
    Frame(kPadMenuDown);
    ASSERT_EQ(selector->entryCursor, 2);
    ASSERT_FALSE(selector->IsItemSelectable(0, 2));
    pending = new CFileBase("data/none.bin", 11, kFileLoadAlloc, 0);
    ASSERT_EQ(pending->result, -1);
    talk->hudHideCount = 2;
    Frame(Confirm());
    EXPECT_EQ(selector->state, CActionSelectorBase::kEntries) << "nothing chosen";
    EXPECT_NE(pending->result, -1) << "the file wait ran";
    EXPECT_EQ(talk->hudHideCount, 2) << "a grey entry resolves no scenario";
    // The first entry is chosen: its scenario is resolved, which ends the HUD hiding.
    Frame(kPadMenuUp);
    Frame(kPadMenuUp);
    Frame(Confirm());
    ASSERT_EQ(selector->state, CActionSelectorBase::kClosed);
    EXPECT_EQ(talk->hudHideCount, 0);
}

// The menu under the pointer: keyboard and mouse are the active device, and the system sheet (1) is loaded so
// that the cursor cue really plays. Ten groups; the first holds 25 scenarios, more than a page of 20.
class ScenarioSelectorMouse : public ScenarioSelectorTest {
protected:
    struct Sound : zelk_test::SoundCoreTest {
        void Start() {
            SetUp();
            if (::testing::Test::HasFatalFailure()) return;
            WriteSheet("sys_cues", zelk_test::numbered_cues(2));
            InstallTable({{1, "sys_cues"}});
            ASSERT_EQ(snd_cue::LoadSheet(1, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(1));
        }
        void Stop() { TearDown(); }
        void TestBody() override {}
    };
    void SetUp() override {
        ScenarioSelectorTest::SetUp();
        if (HasFatalFailure()) return;
        ScenarioFileSpec s;
        std::vector<ScenarioEntrySpec> many;
        for (int i = 0; i < 25; ++i) many.push_back(Named(0, "MANY", 110));
        s.groups.push_back(Group(0x0000, 0, many, "G0"));
        for (uint32_t g = 1; g < 10; ++g) s.groups.push_back(Group(g << 8, 0, {Named(0, "ONE", 110)}, "G"));
        // Handed over before the sound's file manager exists, which would start loading it again.
        Scenarios(s);
        sound.Start();
        if (HasFatalFailure()) return;
        savedKeyboard = g_pInputKeyboard.load();
        savedMouse = g_pInputMouse.load();
        g_pInputKeyboard.store(&keyboard);
        g_pInputMouse.store(&mouse);
        keyboard.SetActiveDevice(1);
    }
    void TearDown() override {
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
        ScenarioSelectorTest::TearDown();
        sound.Stop();
    }
    // One frame of the mouse: a wheel step up (+1), down (-1) or none, the pointer at (x, y).
    void MouseFrame(int32_t wheel, int32_t x, int32_t y) {
        mouse.m_changed = 1;
        mouse.m_wheelUp = wheel > 0 ? 1.0f : 0.0f;
        mouse.m_wheelDown = wheel < 0 ? 1.0f : 0.0f;
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        Frame(0);
        mouse.m_wheelUp = mouse.m_wheelDown = 0.0f;
    }
    int32_t CursorCues() const {
        int32_t n = 0;
        for (int32_t i = 0; i < 256; ++i)
            if (const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(i); v != nullptr && v->m_cueId == 0x00010001u) ++n;
        return n;
    }

    Sound sound;
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputKeyboard* savedKeyboard = nullptr;
    InputMouse* savedMouse = nullptr;
};

// The wheel wraps at either end of a list; hovering a row selects it and plays the cursor cue only when the
// row changes. Rows are 23 high with a gap of 1 from y 130; the group list spans x 130-350, the entries 390-940.
TEST_F(ScenarioSelectorMouse, TheWheelWrapsAndHoverSelectsWithACueOnlyOnAChange) {
    struct Case {
        const char* what;
        bool entries;
        int32_t scroll, cursor, wheel, x, y;
        int32_t wantScroll, wantCursor, wantCues;
    };
    const int32_t off = 0;  // the pointer off both lists
    const Case cases[] = {
        {"10 groups, group 0, wheel up: group 9", false, 0, 0, 1, off, off, 0, 9, 0},
        {"10 groups, group 4, wheel down: back to group 0", false, 0, 4, -1, off, off, 0, 0, 0},
        {"hover group row 4 from group 0", false, 0, 0, 0, 200, 130 + 4 * 24 + 5, 0, 4, 1},
        {"hover the group row already selected", false, 0, 4, 0, 200, 130 + 4 * 24 + 5, 0, 4, 0},
        {"hover the gap's far side: row 5", false, 0, 4, 0, 200, 130 + 5 * 24, 0, 5, 1},
        {"pointer left of the group list", false, 0, 4, 0, 100, 130 + 5 * 24, 0, 4, 0},
        {"25 entries, top, wheel up: the last page", true, 0, 0, 1, off, off, 5, 19, 0},
        {"25 entries, scroll 3, wheel up: scrolls back", true, 3, 7, 1, off, off, 2, 7, 0},
        {"25 entries, scroll 2, wheel down: scrolls on", true, 2, 7, -1, off, off, 3, 7, 0},
        {"25 entries, scroll 4, wheel down: onto the last page", true, 4, 7, -1, off, off, 5, 7, 0},
        {"25 entries, last page, wheel down: the top", true, 5, 19, -1, off, off, 0, 0, 0},
        {"hover entry row 12", true, 0, 0, 0, 600, 130 + 12 * 24 + 1, 0, 12, 1},
        {"pointer right of the entry list", true, 0, 3, 0, 950, 130 + 12 * 24 + 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        Open();
        if (c.entries) {
            Frame(Confirm());
            ASSERT_EQ(selector->state, CActionSelectorBase::kEntries) << c.what;
            ASSERT_EQ(selector->entryCount, 25) << c.what;
            selector->entryScroll = c.scroll;
            selector->entryCursor = c.cursor;
        } else {
            ASSERT_EQ(selector->groupCount, 10) << c.what;
            selector->groupScroll = c.scroll;
            selector->groupCursor = c.cursor;
        }
        const int32_t cuesBefore = CursorCues();
        MouseFrame(c.wheel, c.x, c.y);
        EXPECT_EQ(c.entries ? selector->entryScroll : selector->groupScroll, c.wantScroll) << c.what;
        EXPECT_EQ(c.entries ? selector->entryCursor : selector->groupCursor, c.wantCursor) << c.what;
        EXPECT_EQ(CursorCues() - cuesBefore, c.wantCues) << c.what;
        snd_cue::StopEverything();
    }
    // A mouse that did nothing this frame leaves the list alone.
    Open();
    selector->groupCursor = 3;
    mouse.m_changed = 0;
    mouse.m_wheelUp = 1.0f;
    Frame(0);
    mouse.m_wheelUp = 0.0f;
    EXPECT_EQ(selector->groupCursor, 3);
}

}  // namespace
