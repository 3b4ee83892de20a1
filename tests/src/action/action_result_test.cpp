#include "src/action/action_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/story_screen_texts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/input_device_manager.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/save_data/game_data_stats.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/string_tbl/text_tables.h"
#include "src/action/gallery_scene_list.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/gallery_scenarios.h"
#include "src/file/file_item.h"
#include "src/file/file_pause_item.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/held_mode.h"

namespace {

// Object 0 with the title, label and value text nodes (24-46), the opening animation 0 and the closing
// animation 2 (two frames each).
zelk_test::CsbProjectSpec ResultLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    std::vector<int> nodes;
    for (int n = 24; n <= 46; ++n) nodes.push_back(n);
    p.objects.push_back(zelk_test::csb_tree(nodes, kCsbNodeText));
    p.objects.back().anims = {zelk_test::CsbAnimSpec{0, 0, 2, {}}, zelk_test::CsbAnimSpec{2, 0, 2, {}}};
    return p;
}

class ResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pSaveData = &save;
        g_pSystemData = &system;
        g_pFont = &font;
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        texts = std::make_unique<zelk_test::ScopedDbTextTables>(zelk_test::DbTextCells{
            {{1, 62}, "Easy"}, {{1, 63}, "Normal"}, {{1, 64}, "Hard"}, {{1, 65}, "Legend"},
            {{1, 66}, "${value}"}, {{1, 67}, "${value}%"}, {{1, 69}, "${value}km"}});
        ASSERT_TRUE(texts->Ready());
        for (int i = 0; i < 10; ++i) ResultRankLetterTexts[i] = kGrades[i];
    }
    void TearDown() override {
        texts.reset();
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        for (auto& t : ResultRankLetterTexts) t = "";
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        g_pFont = nullptr;
        g_pSystemData = nullptr;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
    }
    CActionResult* Make() {
        auto* r = dynamic_cast<CActionResult*>(CreateAction(kResultActionId, nullptr));
        EXPECT_NE(r, nullptr);
        return r;
    }
    void Frame(CActionResult* r, uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        r->PostUpdate();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        zelk_test::CseProjects::Frames(1);
    }
    std::string Value(CActionResult* r, int32_t row, uint32_t v, uint32_t* colour = nullptr) {
        char text[260];
        uint32_t c = 0xFFFFFFFFu;
        r->FormatValue(row, v, text, sizeof text, &c, 1.0f);
        if (colour != nullptr) *colour = c;
        return text;
    }
    static constexpr const char* kGrades[10] = {"G0", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"};
    // The icon picture of the clear bonus's item, for the tests that give the item an icon path.
    zelk_test::CseProjects projects{{{kResultLayout, ResultLayout()}}, {zelk_test::ParMember{"icon.dds", zelk_test::small_dds(), 0, -1}}};
    CActionManager manager;
    CSaveData save;
    CSystemData system;
    CFont font;
    vqd::pad_state pads[vqd::kPadStateCount] = {};
    std::unique_ptr<zelk_test::ScopedDbTextTables> texts;
};

// Difficulty d in the save data's image.
void SetDifficulty(CSaveData& save, uint8_t d) {
    std::vector<uint8_t> image(CSaveData::kImageSize);
    save.WriteImage(image.data());
    image[game_data::kDifficultyAt] = d;
    save.ReadImage(image.data(), image.size());
}

TEST_F(ResultTest, ValuesAreShownInTheirRowsFormats) {
    CScenarioState::SetNamedFlag(3, 1);
    CActionResult* r = Make();
    r->Setup(0);
    zelk_test::CseProjects::Pump();
    // Every row counted, the mood row too: its grade shows.
    for (int i = 0; i < 400 && r->GetCurrentRow() < kResultRows; ++i) Frame(r, 1u << ConfirmButtonIndex);
    ASSERT_EQ(r->GetCurrentRow(), kResultRows);
    struct Case {
        int32_t row;
        uint32_t v;
        const char* want;
    };
    const Case kCases[] = {
        {5, 123456, "100.000km"},  // capped at 100 km
        {5, 5000, " 5.000km"},
        {8, 100000, "100%"},
        {8, 55500, "55.50%"},
        {8, 42000, " 42%"},
        {9, 216000, "1:00"},
        {9, 3599, "0:00"},
        {9, 216000 * 2 + 3600 * 5, "2:05"},
        {0, 1, "Normal"},
        {0, 7, "Legend"},  // beyond the names: the last one, never a template
        {3, 12, "12"},
        {10, 399, "G0"},
        {10, 400, "G1"},
        {10, 10999, "G8"},
        {10, 11000, "G9"},
        {10, 40000, "G0"},  // above 32,767 reads negative
    };
    for (const Case& c : kCases) EXPECT_EQ(Value(r, c.row, c.v), c.want) << c.row << " " << c.v;
}

TEST_F(ResultTest, FullCompletionPulsesAndTheMoodRowHidesWithoutItsFlag) {
    CActionResult* r = Make();
    r->Setup(0);
    uint32_t colour = 0;
    Value(r, 8, 99000, &colour);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    manager.m_frameCounter = 120 + 45;  // the pulse's low point: UI colour 20
    Value(r, 8, 100000, &colour);
    EXPECT_EQ(colour, 0xFF000000u | (GetUiColor(20) & 0x00FFFFFFu));
    manager.m_frameCounter = 15;  // its high point: white
    Value(r, 8, 100000, &colour);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(Value(r, 10, 5000), "");  // named flag 3 clear
}

TEST_F(ResultTest, RowsReadTheGameAndCountUpAfterThirtyFrames) {
    // The statistics are the record's: the tallies of section 9, the completion record's event tallies, the
    // heat-action finishes of the protagonist being played and the distance walked.
    save.WriteS32(game_data::kTallySectionAt + 4 + 4 * game_data::kTallyEasyContinues, 2);
    save.WriteS32(game_data::kTallySectionAt + 4 + 4 * game_data::kTallyContinues, 5);
    save.m_image[game_data::kCompletionAt + game_data::kCollisionTallyAt] = 7;
    save.m_image[game_data::kCompletionAt + game_data::kFlaggedObjectTallyAt] = 3;
    save.CountHeatFinish();
    save.SetOdometer(1234.9f);
    CActionResult* r = Make();
    r->Setup(0);
    EXPECT_EQ(r->GetRow(1).value, 2u);
    EXPECT_EQ(r->GetRow(2).value, 5u);
    EXPECT_EQ(r->GetRow(3).value, 7u);
    EXPECT_EQ(r->GetRow(4).value, 3u);
    EXPECT_EQ(r->GetRow(5).value, 1234u);
    EXPECT_EQ(r->GetRow(6).value, 1u);
    EXPECT_EQ(r->GetRow(0).steps, 0u);
    EXPECT_EQ(r->GetRow(10).cue, -1);
    zelk_test::CseProjects::Pump();
    Frame(r);  // builds and starts the layout
    Frame(r);
    EXPECT_EQ(r->GetState(), 2);
    for (int i = 0; i < 30; ++i) Frame(r);
    EXPECT_EQ(r->GetCurrentRow(), 1);
    for (int i = 0; i < 26; ++i) Frame(r);  // 20 counting frames, then the sound and five phases
    EXPECT_EQ(r->GetCurrentRow(), 2);
    EXPECT_EQ(r->GetRow(1).shown, 20u);
    Frame(r, 1u << ConfirmButtonIndex);  // confirm ends the row being counted at once
    EXPECT_EQ(r->GetRow(2).shown, r->GetRow(2).steps);
}

TEST_F(ResultTest, TheRecordsViewClosesOnCancelAndNeverPays) {
    const int32_t before = save.GetCounter(0);
    CActionResult* r = Make();
    r->Setup(0);
    zelk_test::CseProjects::Pump();
    for (int i = 0; i < 400 && r->GetCurrentRow() < kResultRows; ++i) Frame(r, 1u << ConfirmButtonIndex);
    ASSERT_EQ(r->GetCurrentRow(), kResultRows);
    Frame(r, 1u << CancelButtonIndex);
    EXPECT_EQ(r->GetState(), 8);
    for (int i = 0; i < 10 && r->IsClosed() == 0; ++i) Frame(r);
    EXPECT_EQ(r->IsClosed(), 1);
    EXPECT_EQ(GetActionById(kResultActionId), r);  // stays alive for the next opening
    EXPECT_EQ(save.GetCounter(0), before);
    r->Cleanup();
    EXPECT_EQ(r->GetState(), 8);
    r->Setup(0);  // opens again with a new layout
    EXPECT_EQ(r->IsClosed(), 0);
    EXPECT_NE(r->GetLayout(), nullptr);
}

TEST_F(ResultTest, TheGameResultGrantsTheClearBonusByDifficultyAndEndsItself) {
    struct Case {
        uint32_t changes;
        int32_t bonus;
    };
    const Case kCases[] = {{0, 2000000}, {1, 1000000}};
    SetDifficulty(save, 1);
    CSystemData::SetClearFlag(&system, 1, true);  // a clear on record: no post-clear notice
    // One opened movie scene of a gallery group, which the end of the result records for the gallery.
    CScenarioManager scenarios;
    zelk_test::AddOpenGalleryMovie(scenarios);
    CScenarioManager* savedScenarios = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    for (const Case& c : kCases) {
        save.WriteS32(game_data::kTallySectionAt + 4 + 4 * game_data::kTallyEasyContinues, int32_t(c.changes));
        const int32_t before = save.GetCounter(0);
        system.m_viewed[0] = 0;
        OpenGameResult();
        auto* r = dynamic_cast<CActionResult*>(GetActionById(kResultActionId));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetMode(), 1);
        EXPECT_EQ(GetTalkState().blockCount, 1);  // no talk starts over it
        OpenGameResult();  // a second call changes nothing
        EXPECT_EQ(r->GetState(), 1);
        zelk_test::CseProjects::Pump();
        for (int i = 0; i < 400 && r->GetState() != 3; ++i) Frame(r, 1u << ConfirmButtonIndex);
        ASSERT_EQ(r->GetState(), 3);
        for (int i = 0; i < 400 && r->GetState() == 3; ++i) Frame(r, 1u << ConfirmButtonIndex);
        EXPECT_EQ(save.GetCounter(0) - before, c.bonus) << c.changes;
        for (int i = 0; i < 400 && GetActionById(kResultActionId) != nullptr; ++i) Frame(r);
        EXPECT_EQ(GetActionById(kResultActionId), nullptr);  // killed itself
        EXPECT_EQ(system.m_viewed[0], 0x80000000u);
        manager.FlushDestroyQueue();
        EXPECT_EQ(GetTalkState().blockCount, 0);
    }
    g_pScenarioManager = savedScenarios;
}

TEST_F(ResultTest, AFirstClearOnHardAddsTheNewDifficultyOnce) {
    SetDifficulty(save, 2);
    ASSERT_EQ(save.GetDifficulty(), 2);
    CSystemData::SetClearFlag(&system, 1, true);
    OpenGameResult();
    auto* r = dynamic_cast<CActionResult*>(GetActionById(kResultActionId));
    ASSERT_NE(r, nullptr);
    zelk_test::CseProjects::Pump();
    for (int i = 0; i < 800 && r->GetState() != 7; ++i) Frame(r, 1u << ConfirmButtonIndex);
    ASSERT_EQ(r->GetState(), 7);
    EXPECT_EQ(system.TestMilestoneFlags(kResultDifficultyAddedFlag), 1);
    for (int i = 0; i < 179; ++i) Frame(r, 1u << ConfirmButtonIndex);  // input ignored for 180 frames
    EXPECT_EQ(r->GetState(), 7);
    for (int i = 0; i < 3; ++i) Frame(r, 1u << ConfirmButtonIndex);
    EXPECT_EQ(r->GetState(), 8);
}

// The clear bonus's icon swings in turning and shrinking, and comes to rest upright at its own size on
// (640, 240).
// The item that stands for the clear bonus given the icon picture of the layout pack, for as long as it lives.
struct BonusIconPath {
    BonusIconPath() {
        paths[489] = "data/2d/cse/icon.dds";
        CFileItem::IconPathsStandIn = paths;
        CFileItem::IconPathCountStandIn = 490;
    }
    ~BonusIconPath() {
        CFileItem::IconPathsStandIn = savedPaths;
        CFileItem::IconPathCountStandIn = savedCount;
    }
    const char* paths[490] = {};
    const char* const* savedPaths = CFileItem::IconPathsStandIn;
    const uint32_t savedCount = CFileItem::IconPathCountStandIn;
};

TEST_F(ResultTest, TheRewardIconTurnsAsItSwingsInAndRestsUpright) {
    zelk_test::ScopedGraphics graphics(false);
    zelk_test::ScopedBatchList batch;
    const BonusIconPath icon_path;
    SetDifficulty(save, 0);
    CSystemData::SetClearFlag(&system, 1, true);
    OpenGameResult();
    auto* r = dynamic_cast<CActionResult*>(GetActionById(kResultActionId));
    ASSERT_NE(r, nullptr);
    zelk_test::CseProjects::Pump();
    ASSERT_NE(r->GetRewardPicture(), nullptr);
    ASSERT_GE(r->GetRewardPicture()->texture, 0);
    for (int i = 0; i < 400 && r->GetState() != 3; ++i) Frame(r, 1u << ConfirmButtonIndex);
    ASSERT_EQ(r->GetState(), 3);
    const auto icon = [&]() -> zelk_test::DrawnQuad {
        batch.clear();
        r->Draw();
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.texture == r->GetRewardPicture()->texture) return q;
        ADD_FAILURE() << "no icon drawn";
        return {};
    };
    // Three frames into the swing: turned off the upright (its left edge is not vertical) and still larger.
    for (int i = 0; i < 3; ++i) Frame(r);
    const zelk_test::DrawnQuad swinging = icon();
    EXPECT_EQ(swinging.priority, 0x6000);
    EXPECT_GT(std::fabs(swinging.x[0] - swinging.x[1]), 1.0f) << "the icon turns while it swings in";
    const float edge = std::hypot(swinging.x[1] - swinging.x[0], swinging.y[1] - swinging.y[0]);
    EXPECT_GT(edge, 192.0f);
    // From the tenth frame on: upright, 192 wide, centred where it swung to.
    for (int i = 0; i < 8; ++i) Frame(r);
    const zelk_test::DrawnQuad rest = icon();
    EXPECT_NEAR(rest.x[0], rest.x[1], 0.5f);
    EXPECT_NEAR(rest.width(), 192.0f, 0.5f);
    EXPECT_NEAR(rest.centreX(), 640.0f, 1.0f);
    EXPECT_NEAR(rest.centreY(), 240.0f, 1.0f);
    // The screen's picture goes back while the graphics that made its texture still stand.
    batch.clear();
    r->DestroyNow();
}

// The clear bonus's line names the amount: in the western text the whole sum with its separators where the
// template takes the number, in the others the number of ten-thousands the text is written around.
TEST_F(ResultTest, TheBonusLineNamesTheWholeWesternSumAndTheTenThousandsElsewhere) {
    const BonusIconPath icon_path;
    // The language and the template are given back however the test ends.
    struct Restore {
        const char* const savedTemplate = RewardMessageTexts[0];
        const int savedLanguage = GetLanguageIndex();
        ~Restore() {
            SetLanguageIndex(savedLanguage);
            RewardMessageTexts[0] = savedTemplate;
        }
    } restore;
    RewardMessageTexts[0] = "Bonus: %d!";
    struct Case {
        int language;
        uint8_t difficulty;
        const char* line;
    };
    const Case kCases[] = {{3, 1, "Bonus: 2,000,000!"}, {3, 3, "Bonus: 5,000,000!"}, {0, 1, "Bonus: 200!"}};
    CSystemData::SetClearFlag(&system, 1, true);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        SetLanguageIndex(c.language);
        SetDifficulty(save, c.difficulty);
        OpenGameResult();
        auto* r = dynamic_cast<CActionResult*>(GetActionById(kResultActionId));
        ASSERT_NE(r, nullptr);
        zelk_test::CseProjects::Pump();
        ASSERT_NE(r->GetRewardPicture(), nullptr);
        for (int i = 0; i < 400 && r->GetState() != 3; ++i) Frame(r, 1u << ConfirmButtonIndex);
        ASSERT_EQ(r->GetState(), 3);
        // Once the list has faded out behind the bonus, the line is the screen's only print.
        for (int i = 0; i < 6; ++i) Frame(r);
        ASSERT_EQ(r->GetFade(), 0.0f);
        font.m_prints = 0;
        r->Draw();
        ASSERT_EQ(font.m_prints, 1);
        EXPECT_STREQ(font.m_recent[0].text, c.line);
        r->DestroyNow();
        manager.FlushDestroyQueue();
    }
}

}  // namespace

// Driven by the manager's frame, the records view opens in the modes it lives under, mode 17 among them, and
// holds still under a popup or a menu window.
TEST_F(ResultTest, TheRecordsViewStepsThroughTheFrameInTheModesItLivesUnder) {
    const struct {
        uint32_t mode;
        bool steps;
    } cases[] = {{0, true}, {17, true}, {3, false}, {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        if (c.mode != 0) zelk_test::HoldMode(manager, c.mode);
        CActionResult* r = Make();
        ASSERT_NE(r, nullptr);
        r->Setup(0);
        zelk_test::CseProjects::Pump();
        const int32_t opened = r->GetState();
        for (int i = 0; i < 3; ++i) {
            manager.RunFrame();
            zelk_test::CseProjects::Frames(1);
        }
        EXPECT_EQ(r->GetState() != opened, c.steps);
        r->DestroyNow();
        if (c.mode != 0) zelk_test::ReleaseMode(manager);
    }
}
