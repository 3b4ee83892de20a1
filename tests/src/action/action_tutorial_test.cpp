// The tutorial window: triggers and the open delay with its notice, count steps and their points, the
// bonus records, time-outs, and the functions other subsystems ask.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_tutorial.h"
#include "src/fighter/fighter.h"
#include "src/file/file_tutorial.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_popup.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "src/story/tutorial_window.h"
#include "tests/support/cse_projects.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/tutorial_ultimate_writer.h"

namespace {

// Each object has four top-level groups (node ids 0x00000, 0x10000, 0x20000, 0x30000, at half alpha) with
// the numbered nodes the window addresses under each: boxes 2 and 3 (200 wide), text and marker nodes 4, 5,
// 15 and 16.
constexpr float kBoxWidth = 200.0f;
constexpr int32_t kGroupAlpha = 0x80;

zelk_test::CsbProjectSpec TutorialLayout(int objects) {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int o = 0; o < objects; ++o) {
        zelk_test::CsbObjectSpec object;
        for (int sibling = 0; sibling < 4; ++sibling) {
            zelk_test::CsbNodeSpec group;
            group.kind = kCsbNodeGroup;
            group.colour = uint32_t(kGroupAlpha) << 24 | 0xFFFFFFu;
            const int16_t parent = int16_t(object.nodes.size());
            object.nodes.push_back(group);
            for (uint8_t number : {2, 3, 4, 5, 15, 16}) {
                zelk_test::CsbNodeSpec n;
                n.parent = parent;
                n.number = number;
                n.kind = number <= 3 ? kCsbNodePicture : kCsbNodeText;
                n.width = number <= 3 ? kBoxWidth : 16.0f;
                n.x = 10.0f * number;
                object.nodes.push_back(n);
            }
        }
        for (uint8_t a : {0, 1, 3}) object.anims.push_back(zelk_test::CsbAnimSpec{a, 0, 2, {}});
        p.objects.push_back(object);
    }
    return p;
}

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pSaveData = &save;
        mission.m_state = eMissionRunning;
        CurrentMissionStandIn = &mission;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        CScenarioState::s_exists = true;
        CScenarioState::DiscardQueuedFlags();
    }
    void TearDown() override {
        manager.DestroyAll();
        for (uint32_t m : mounts_) vqd::archive_unmount(m);
        CurrentMissionStandIn = nullptr;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
    }
    // Writes the table as the language's tutorial file, makes the window and runs it until it is ready.
    CActionTutorial* Open(const std::vector<zelk_test::TutorialRow>& rows) {
        packs_.push_back(zelk_test::write_par({zelk_test::ParMember{"tutorial.bin", zelk_test::write_tutorial_table(rows), 0, -1}}));
        const std::string folder = std::string("data/scenario") + GetLanguageSuffix();
        for (uint32_t m : mounts_) vqd::archive_unmount(m);
        mounts_.clear();
        mounts_.push_back(vqd::archive_mount(folder.c_str(), packs_.back().data(), packs_.back().size(), 0, vqd::kArchiveOnMemory));
        auto* w = dynamic_cast<CActionTutorial*>(CreateAction(kTutorialActionId, nullptr));
        EXPECT_NE(w, nullptr);
        for (int i = 0; i < 20 && w != nullptr && !w->IsReady(); ++i) Frame(w);
        EXPECT_TRUE(w != nullptr && w->IsReady());
        return w;
    }
    void Frame(CActionTutorial* w) {
        zelk_test::CseProjects::Pump();
        w->PostUpdate();
        zelk_test::CseProjects::Frames(1);
    }
    // Frames until the window shows a record (at most n).
    int Until(CActionTutorial* w, int n, bool (*done)(CActionTutorial*)) {
        int frames = 0;
        while (frames < n && !done(w)) {
            Frame(w);
            ++frames;
        }
        return frames;
    }
    uint32_t Points() { return save.GetProtagonistRecord(4)->GetExperience(); }

    std::deque<std::string> packs_;
    std::vector<uint32_t> mounts_;
    CActionManager manager;
    CSaveData save;
    CMission mission;
    zelk_test::CseProjects projects{{{"pjs_tutorial", TutorialLayout(5)}, {"pjs_tutorial_bg", TutorialLayout(1)}}};
};

zelk_test::TutorialRow Task(int32_t trigger, int32_t delay, int32_t count, int32_t points) {
    zelk_test::TutorialRow r;
    r.triggerGroup = 5;
    r.triggerBit = trigger;
    r.finishGroup = 6;
    r.finishBit = trigger;
    r.mainText = "main";
    r.requiredCount = count;
    r.countText = count != 0 ? "left %d" : "";
    r.points = points;
    r.openDelay = delay;
    return r;
}

TEST_F(TutorialTest, TheNoticeLeadsTheOpeningByFortyStepsOrShowsAtOnceForShortDelays) {
    struct Case {
        int32_t delay;
        int noticeAfter, openAfter;
    };
    // The notice shows on the step after the first 40 of a 100-step delay; the window on the step after the
    // delay has run out.
    for (const Case& c : {Case{100, 41, 100}, Case{20, 0, 20}}) {
        CScenarioState::SetFlag(5, 0, 0);
        CActionTutorial* w = Open({Task(0, c.delay, 1, 0)});
        ASSERT_NE(w, nullptr);
        CScenarioState::SetFlag(5, 0, 1);  // the scenario state reports the new flag
        EXPECT_EQ(w->PendingRecord(), 0);
        int frames = 0;
        while (frames < 200 && w->NoticeShown() == 0) {
            Frame(w);
            ++frames;
        }
        EXPECT_EQ(frames, c.noticeAfter) << c.delay;
        EXPECT_EQ(w->NoticeCues(), 1);
        frames += Until(w, 200, [](CActionTutorial* t) { return t->IsShowing(); });
        EXPECT_EQ(frames, c.openAfter + 1) << c.delay;  // the frame after the delay has run out opens it
        EXPECT_EQ(IsTutorialShowing(), true);
        w->DestroyNow();
    }
}

TEST_F(TutorialTest, CountStepsCompleteTheTaskOnceAndPayItsPointsOnce) {
    CActionTutorial* w = Open({Task(1, 0, 3, 500)});
    CScenarioState::SetFlag(5, 1, 1);
    Until(w, 10, [](CActionTutorial* t) { return t->IsShowing(); });
    ASSERT_TRUE(w->IsShowing());
    EXPECT_EQ(GetTutorialTextCount(), 2);
    int32_t record = -1, required = 0;
    GetTutorialRecord(&record, &required);
    EXPECT_EQ(record, 0);
    EXPECT_EQ(required, 3);
    const uint32_t before = Points();
    for (int i = 0; i < 2; ++i) AdvanceTutorial();
    EXPECT_EQ(CanFinishTutorial(), 0);
    AdvanceTutorial();
    EXPECT_EQ(w->CountCues(), 3);
    EXPECT_EQ(CanFinishTutorial(), 1);
    EXPECT_EQ(Points() - before, 500u);
    // A fourth report plays nothing and pays nothing more.
    AdvanceTutorial();
    EXPECT_EQ(w->CountCues(), 3);
    EXPECT_EQ(Points() - before, 500u);
    CloseTutorial();
    Until(w, 20, [](CActionTutorial* t) { return t->State() == 0; });
    EXPECT_EQ(w->CurrentRecord(), -1);
    EXPECT_EQ(CScenarioState::TestFlag(6, 1, 1), 1);  // the finish flag
}

TEST_F(TutorialTest, FinishingRecordThreeWithTheFightersClearAddsTheBonusRecord) {
    std::vector<zelk_test::TutorialRow> rows;
    for (int32_t n = 0; n < 5; ++n) rows.push_back(Task(n, 0, 1, 100 * (n + 1)));
    CActionTutorial* w = Open(rows);  // no fighter manager: the fighters are clear
    CScenarioState::SetFlag(5, 3, 1);
    Until(w, 10, [](CActionTutorial* t) { return t->IsShowing(); });
    const uint32_t before = Points();
    AdvanceTutorial();
    EXPECT_EQ(Points() - before, 400u + 500u);
    EXPECT_EQ(IsTutorialSucceeded(), 1);  // the bonus credit, without a result value
}

TEST_F(TutorialTest, ThePointsNoticeShowsTheExperienceTextForFourSecondsWithTheLanguagesNumber) {
    struct Case {
        int language;
        const char* expected;
    };
    // The text and the language go back as they were, however the test ends.
    struct Restore {
        const char* format = ExperiencePointsFormatText;
        int language = GetLanguageIndex();
        ~Restore() {
            ExperiencePointsFormatText = format;
            SetLanguageIndex(language);
        }
    } restore;
    ExperiencePointsFormatText = "Tester gains %d EXP (100%%)";
    for (const Case& c : {Case{0, "Tester gains 1500 EXP (100%)"}, Case{3, "Tester gains 1,500 EXP (100%)"}}) {
        SetLanguageIndex(c.language);
        ASSERT_NE(CreateAction(kCCCCActionId, nullptr), nullptr);
        CActionTutorial* w = Open({Task(2, 0, 1, 1500)});
        CScenarioState::SetFlag(5, 2, 1);
        Until(w, 10, [](CActionTutorial* t) { return t->IsShowing(); });
        ASSERT_TRUE(w->IsShowing());
        AdvanceTutorial();  // the fighters' report of the one counted action
        const CMsgPopup* notice = nullptr;
        for (const CCCC::PopupSlot& s : GetCCCC()->popupSlots)
            if (s.popup != nullptr && s.popup->IsNotice()) notice = s.popup;
        ASSERT_NE(notice, nullptr) << c.language;
        EXPECT_STREQ(notice->textBuffer, c.expected);
        EXPECT_FLOAT_EQ(notice->request.duration, 4.0f);
        manager.DestroyAll();
        CScenarioState::SetFlag(5, 2, 0);
    }
}

TEST_F(TutorialTest, ATaskWithoutACountEndsOnTheFirstUpdateWithNoFighterAttackingOrDown) {
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    FighterSpawnRecord record;
    record.slot = 1;
    auto* opponent = new Fighter(record, fighters);
    fighters->aliveMask |= SlotBit(1);
    fighters->activeMask |= SlotBit(1);
    CActionTutorial* w = Open({Task(5, 0, 0, 0)});
    CScenarioState::SetFlag(5, 5, 1);
    for (int32_t blocking : {int32_t(kStateAttack), int32_t(kStateDown)}) {
        opponent->state = blocking;
        for (int i = 0; i < 5; ++i) Frame(w);
        EXPECT_TRUE(w->IsShowing()) << blocking;
        EXPECT_EQ(CanFinishTutorial(), 0) << blocking;
    }
    opponent->state = kStateNeutral;
    Frame(w);
    EXPECT_EQ(w->State(), 2);  // closing
    Until(w, 20, [](CActionTutorial* t) { return t->State() == 0; });
    EXPECT_EQ(CScenarioState::TestFlag(6, 5, 1), 1);  // the finish flag
}

TEST_F(TutorialTest, ATimedOutTaskWithStepsLeftCountsAsFailedAndNoLaterTriggerRestoresIt) {
    // A prepared story state with the timers; the window is told which counter times the tutorials.
    zelk_test::ScenarioStateDesc desc;
    for (int g = 0; g < 7; ++g) desc.groups.push_back({"G" + std::to_string(g), {"A", "B", "C", "D"}});
    desc.timers = {{"T0"}, {"T1"}, {"T2"}};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    struct Restore {
        ~Restore() {
            g_TutorialTimerCounter = -1;
            CScenarioState::Destroy();
        }
    } restore;
    constexpr int32_t kTimer = 2, kLimit = 10;
    g_TutorialTimerCounter = kTimer;
    zelk_test::TutorialRow timed = Task(0, 0, 3, 100);
    timed.timeLimit = kLimit;
    CActionTutorial* w = Open({timed, Task(1, 0, 1, 0)});
    CScenarioState::SetFlag(5, 0, 1);
    Until(w, 10, [](CActionTutorial* t) { return t->IsShowing(); });
    ASSERT_TRUE(w->IsShowing());
    EXPECT_EQ(CScenarioState::IsTimerRunning(kTimer), 1);  // the opening starts the timer
    AdvanceTutorial();  // one of three steps done
    CScenarioState::SetValue32(kTimer, 2 * kLimit - 1);
    Frame(w);
    EXPECT_EQ(GetTutorialTextCount(), 2) << "not yet timed out";
    CScenarioState::SetValue32(kTimer, 2 * kLimit);
    Frame(w);
    EXPECT_EQ(GetTutorialTextCount(), 0) << "timed out";
    EXPECT_EQ(CScenarioState::IsTimerRunning(kTimer), 0);
    EXPECT_EQ(w->NotFailed(), 0);
    EXPECT_EQ(IsTutorialSucceeded(), 0);
    // A later trigger and a reset leave the failure as it is.
    CScenarioState::SetFlag(5, 1, 1);
    ResetTutorial();
    Until(w, 10, [](CActionTutorial* t) { return t->IsShowing(); });
    AdvanceTutorial();
    EXPECT_EQ(IsTutorialSucceeded(), 0);
}

// A counted task that times out ends on the next frame: its finish flag is set, so a task chained to that flag
// opens right after; without one the window re-arms and stays up, the limit no longer applying.
TEST_F(TutorialTest, ACountedTaskThatTimedOutSetsItsFinishFlagOnceSoAChainedTaskOpens) {
    zelk_test::ScenarioStateDesc desc;
    for (int g = 0; g < 7; ++g) desc.groups.push_back({"G" + std::to_string(g), {"A", "B", "C", "D"}});
    desc.timers = {{"T0"}, {"T1"}, {"T2"}};
    struct Restore {
        ~Restore() {
            g_TutorialTimerCounter = -1;
            CScenarioState::Destroy();
        }
    } restore;
    constexpr int32_t kTimer = 1, kLimit = 10;
    g_TutorialTimerCounter = kTimer;
    for (const bool chained : {true, false}) {
        SCOPED_TRACE(chained ? "chained" : "alone");
        std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        zelk_test::TutorialRow timed = Task(0, 0, 3, 0);
        timed.timeLimit = kLimit;
        zelk_test::TutorialRow next = Task(2, 0, 1, 0);
        next.triggerGroup = chained ? 6 : 4;  // the timed task's finish flag is (6, 0)
        next.triggerBit = 0;
        CActionTutorial* w = Open({timed, next});
        CScenarioState::SetFlag(5, 0, 1);
        Until(w, 10, [](CActionTutorial* t) { return t->IsShowing(); });
        ASSERT_TRUE(w->IsShowing());
        CScenarioState::SetValue32(kTimer, 2 * kLimit);
        Frame(w);  // the time-out: the timer is invalidated
        EXPECT_EQ(w->State(), 1);
        EXPECT_EQ(CScenarioState::TestFlag(6, 0, 1), 0);
        Frame(w);  // the task ends
        EXPECT_EQ(CScenarioState::TestFlag(6, 0, 1), 1) << "the finish flag of the timed-out task";
        for (int i = 0; i < 6; ++i) {
            Frame(w);
            EXPECT_EQ(w->State(), 1) << i;
            EXPECT_EQ(w->CurrentRecord(), chained ? 1 : 0) << i;
        }
        manager.DestroyAll();
        CScenarioState::Destroy();
    }
}

// The width a box node has as its object evaluates it.
float BoxWidth(CSEObj* o, uint32_t node) {
    float size[2] = {0.0f, 0.0f};
    o->AttachNodeSize(node, size, 1);
    o->Evaluate();
    return size[0];
}

TEST_F(TutorialTest, OpeningFitsTheBoxesToTheirTextsAndTheTextsTakeTheLayoutsAlpha) {
    struct Case {
        int language;
        float mainShare;  // the part of the main text's width its box takes
    };
    CFont font;
    struct Restore {
        int language = GetLanguageIndex();
        ~Restore() {
            g_pFont = nullptr;
            SetLanguageIndex(language);
        }
    } restore;
    g_pFont = &font;
    const char* kMain = "Tester presses the button to go on";
    for (const Case& c : {Case{0, 1.0f}, Case{2, 0.95f}}) {
        SetLanguageIndex(c.language);
        zelk_test::TutorialRow row = Task(4, 0, 2, 0);
        row.mainText = kMain;
        CActionTutorial* w = Open({row});
        CScenarioState::SetFlag(5, 4, 1);
        Until(w, 10, [](CActionTutorial* t) { return t->IsShowing(); });
        ASSERT_TRUE(w->IsShowing());
        CSEObj* mainBox = w->Layout()->GetObj(2);
        CSEObj* counterBox = w->Layout()->GetObj(1);
        mainBox->SetupFontFromNode(0x20004, 0);
        const float mainWidth = float(int32_t((font.GetTextWidthAnyDevice(kMain) - 52.0f) * c.mainShare));
        counterBox->SetupFontFromNode(0x10005, 0);
        const float countWidth = font.GetTextWidth("left 2") - 52.0f;
        ASSERT_GT(mainWidth, 0.0f);
        EXPECT_NEAR(BoxWidth(mainBox, 0x20002), mainWidth, 1.0f) << c.language;
        EXPECT_NEAR(BoxWidth(counterBox, 0x10002), countWidth, 0.01f) << c.language;
        // The box's end follows its right edge.
        EXPECT_NEAR(mainBox->FindNode(0x20003)->offsetX, kBoxWidth - mainWidth, 1.0f) << c.language;

        font.m_alpha = 255;
        w->Draw();
        EXPECT_EQ(font.m_alpha, kGroupAlpha) << "the counter line is drawn at the main box's alpha";
        EXPECT_STREQ(font.m_lastText, "left 2");
        manager.DestroyAll();
        CScenarioState::SetFlag(5, 4, 0);
    }
}

// Record 43 stands in for a task not built yet: its window shows the fixed apology instead of the record's
// text, waits for the player, and one press of the confirm button on the main pad closes it.
TEST_F(TutorialTest, ThePlaceholderTaskShowsItsFixedTextAndClosesOnOneConfirmPress) {
    CFont font;
    vqd::library_context* c = vqd::g_library_context;
    ASSERT_NE(c, nullptr);
    vqd::PadState pads[vqd::kPadStateCount] = {};
    struct Restore {
        vqd::library_context* c;
        ~Restore() {
            g_pFont = nullptr;
            c->input_device_table = nullptr;
            c->input_device_count = 0;
        }
    } restore{c};
    g_pFont = &font;
    c->input_device_table = pads;
    c->input_device_count = vqd::kPadStateCount;

    std::vector<zelk_test::TutorialRow> rows;
    for (int32_t n = 0; n < kTutorialPlaceholderRecord; ++n) rows.push_back(Task(n % 32, 0, 1, 0));
    zelk_test::TutorialRow placeholder = Task(0, 0, 1, 0);
    placeholder.triggerGroup = 7;  // a trigger of its own
    placeholder.finishGroup = 8;
    placeholder.mainText = "the record's own text";
    rows.push_back(placeholder);
    CActionTutorial* w = Open(rows);
    CScenarioState::SetFlag(7, 0, 1);
    Until(w, 10, [](CActionTutorial* t) { return t->IsShowing(); });
    ASSERT_TRUE(w->IsShowing());
    ASSERT_EQ(w->CurrentRecord(), kTutorialPlaceholderRecord);

    font.m_prints = 0;
    w->Draw();
    bool fixedText = false;
    for (int32_t i = 0; i < font.m_prints && i < 8; ++i)
        fixedText = fixedText || std::strncmp(font.m_recent[i].text, "未実装です。", std::strlen("未実装です。")) == 0;
    EXPECT_TRUE(fixedText) << "first print: " << font.m_recent[0].text;

    for (int i = 0; i < 30; ++i) Frame(w);
    EXPECT_EQ(w->State(), 1) << "it waits for the press";
    pads[0].pressed = pads[0].held = 1u << ConfirmButtonIndex;
    Frame(w);
    pads[0].pressed = pads[0].held = 0;
    EXPECT_EQ(w->State(), 2);  // closing
    Until(w, 20, [](CActionTutorial* t) { return t->State() == 0; });
    EXPECT_EQ(w->CurrentRecord(), -1);
    EXPECT_EQ(CScenarioState::TestFlag(8, 0, 1), 1);  // the finish flag
}

TEST_F(TutorialTest, WithoutAWindowTheFunctionsAnswerTheirDefaults) {
    EXPECT_EQ(TutorialAllowsHud(), 1);
    EXPECT_EQ(IsTutorialSucceeded(), 1);
    EXPECT_EQ(CheckTutorialDone(1), 0);
    EXPECT_EQ(CanFinishTutorial(), 0);
    EXPECT_EQ(GetTutorialTextCount(), 0);
    int32_t record = 77;
    GetTutorialRecord(&record, nullptr);
    EXPECT_EQ(record, 77);
    NotifyTutorialFlagSet(5, 0);
}

}  // namespace
