// The revelation screen: what a first showing records, the kind a row's owner chooses, the picture it loads,
// refused rows, and the lifecycle from loading to closing on cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/action/action_pause.h"
#include "src/action/action_revelation.h"
#include "src/cse/layout.h"
#include "src/file/file_tenkei_blog.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/menu/item_model_window.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/cse_projects.h"

namespace {

// The revelation table: rows of (owner, title, body, picture name, suffix).
struct Row {
    std::string owner, title, body, picture, suffix;
};

// Points the global manager, save data, environment and pad table at members of the fixture, so a
// test can change the time of day or press a button by writing to a member. Tests install their
// rows with Table before they call Open.
class RevelationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pSaveData = &save;
        g_UnlockedTrophies = 0;
        g_TrophyUnlockCalls = 0;
        environment = {eWeatherClear, eTimeDay};
        // The previous pointer is kept and given back in TearDown, because the new one refers to a
        // member that dies with the fixture.
        savedEnvironment = g_pEnvironmentIndices;
        g_pEnvironmentIndices = &environment;
        // The lock entries are static and would carry over from one test to the next, so they are
        // cleared both here and in TearDown.
        CActionPauseRoot::s_lock[0] = CActionPauseRoot::s_lock[1] = 0;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        // The pointer is not kept: Frame reaches the device manager through g_pInputDeviceManager,
        // and TearDown deletes it the same way. The pad table is installed before it is made.
        new CActInputDeviceManager();
    }
    void TearDown() override {
        g_pEnvironmentIndices = savedEnvironment;
        // Actions are destroyed while the save data and the device manager they may use are still
        // there; the globals are cleared after that.
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        g_pFileTenkeiBlog = nullptr;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        CActionPauseRoot::s_lock[0] = CActionPauseRoot::s_lock[1] = 0;
    }
    // Installs a revelation table over the rows (loaded in memory, as the boot load leaves it).
    void Table(const std::vector<Row>& rows) {
        std::vector<std::vector<std::string>> cells;
        // A row has eight columns: the owner is column 0, and title, body, picture name and suffix
        // are columns 4 to 7.
        for (const Row& r : rows) cells.push_back({r.owner, "", "", "", r.title, r.body, r.picture, r.suffix});
        auto columns = zelk_test::bin_text_grid(cells, 8);
        // Column 3 holds condition lists and not text, so the text column made for it is replaced
        // by one empty list per row.
        columns[3] = zelk_test::bin_conditions(std::vector<std::vector<uint32_t>>(rows.size(), std::vector<uint32_t>{}));
        // The bytes are kept in a member because table_->table points straight into them.
        bytes_ = zelk_test::write_bin_table(columns, uint32_t(rows.size()));
        ASSERT_TRUE(BinaryTablePrepare(bytes_.data(), uint32_t(bytes_.size())));
        table_ = std::make_unique<CFileTenkeiBlog>("data/boot/none.bin", 2u, 0u);
        // These three fields are set by hand to look like a finished, successful load, so no file
        // has to be read.
        table_->table = bytes_.data();
        table_->loaded = true;
        table_->result = 1;
        g_pFileTenkeiBlog = table_.get();
    }
    CActionTenkeiBlog* Make() { return dynamic_cast<CActionTenkeiBlog*>(CreateAction(kRevelationActionId, nullptr)); }
    uint8_t* Record() { return GetRevelationPlayRecord(); }
    // Plays one frame: the pad state is set, the screen is updated between the device manager's
    // PreUpdate and PostUpdate, and then pending loads and layouts move on. The buttons count as
    // both held and pressed for this frame alone. The screen is looked up anew through Live, since
    // an earlier frame may have ended it.
    void Frame(uint32_t held = 0) {
        pads[0].held = pads[0].pressed = held;
        g_pInputDeviceManager->PreUpdate();
        if (CActionTenkeiBlog* s = Live()) s->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
    }
    static CActionTenkeiBlog* Live() { return dynamic_cast<CActionTenkeiBlog*>(GetActionById(kRevelationActionId)); }

    CActionManager manager;
    EnvironmentIndices environment{};
    EnvironmentIndices* savedEnvironment = nullptr;
    CSaveData save;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    // Declared before table_ and therefore destroyed after it, so the buffer outlives the object
    // that points into it.
    std::string bytes_;
    std::unique_ptr<CFileTenkeiBlog> table_;
};

TEST_F(RevelationTest, FirstShowingsCountUpToTenAndAwardTheTrophyFromTheThird) {
    Table({{"blogger", "t", "b", "q", "_x"}});
    for (int32_t n = 1; n <= 12; ++n) {
        g_TrophyUnlockCalls = 0;
        CActionTenkeiBlog* s = Make();
        // A first argument of 0 makes this a first showing, even for a row that was opened before:
        // all twelve rounds use row 0 and still count.
        ASSERT_NE(s->Open(0, 0), nullptr);
        // The count stops at 10, so rounds 11 and 12 leave it there.
        EXPECT_EQ(Record()[kRevelationCountAt], n < 10 ? n : 10) << n;
        // The unlock call is repeated at every showing from the third on, not made just once; the
        // counter is reset in each round to show this.
        EXPECT_EQ(g_TrophyUnlockCalls, n >= 3 ? 1 : 0) << n;
        s->DestroyNow();
    }
    EXPECT_NE(g_UnlockedTrophies & (uint64_t(1) << kRevelationTrophy), 0u);
}

TEST_F(RevelationTest, TheFirstShowingRecordsTheTimeVariantAndAShowingAgainWritesNothing) {
    Table({{"a", "", "", "p0", ""}, {"a", "", "", "p1", ""}, {"a", "", "", "p2", ""}, {"a", "", "", "p3", ""}});
    const struct {
        int32_t timeOfDay, variant;
    } cases[] = {{1, 0}, {2, 1}, {0, 2}, {3, 0}};
    for (int32_t row = 0; row < 4; ++row) {
        environment.timeOfDay = uint32_t(cases[row].timeOfDay);
        // 7 is none of the expected variants, so a written 0 can be told from a byte that was left
        // alone.
        Record()[kRevelationVariantAt + row] = 7;
        CActionTenkeiBlog* s = Make();
        s->Open(0, row);
        EXPECT_EQ(Record()[kRevelationVariantAt + row], cases[row].variant) << row;
        s->DestroyNow();
    }
    Record()[kRevelationCountAt] = 0;
    g_TrophyUnlockCalls = 0;
    // Time 2 would record variant 1, while row 2 holds variant 2 from its first showing at time 0.
    // Finding 2 afterwards therefore proves that Open with 1 wrote nothing.
    environment.timeOfDay = 2;
    CActionTenkeiBlog* again = Make();
    again->Open(1, 2);
    EXPECT_EQ(Record()[kRevelationVariantAt + 2], 2);  // the variant of the first showing stays
    EXPECT_EQ(Record()[kRevelationCountAt], 0);
    EXPECT_EQ(g_TrophyUnlockCalls, 0);
}

TEST_F(RevelationTest, TheOwnerChoosesTheKindAndTheCarvingNameTheStatue) {
    Table({{ProtagonistNameTexts[1], "", "", "", ""},
           {ProtagonistNameTexts[2], "", "", "", ""},
           {ProtagonistNameTexts[3], "", "", "", ""},
           {"", "", "", "", ""}});
    const RevelationKind kinds[4] = {RevelationKind::Phone, RevelationKind::Carving, RevelationKind::Notebook, RevelationKind::Blog};
    for (int32_t row = 0; row < 4; ++row) {
        CActionTenkeiBlog* s = Make();
        CCSEObjAll* layout = s->Open(1, row);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(s->Kind(), kinds[row]) << row;
        EXPECT_STREQ(layout->GetName(), RevelationLayoutName(kinds[row]));
        s->DestroyNow();
    }
    // The number at the end of the name picks the model: 01 gives 985, 04 gives 988 and 05 gives
    // 989, which is 984 plus the number.
    EXPECT_EQ(RevelationStatueModel("eITEM_ID_tenkei_statue01"), 985);
    EXPECT_EQ(RevelationStatueModel("eITEM_ID_tenkei_statue04"), 988);
    EXPECT_EQ(RevelationStatueModel("eITEM_ID_tenkei_statue05"), 989);
    EXPECT_EQ(RevelationStatueModel(""), 989);
}

TEST_F(RevelationTest, RowsWithoutAPlayRecordByteAreRefusedAndTheScreenCloses) {
    Table({{"a", "", "", "p", ""}});
    for (int32_t row : {-1, 12, 100}) {
        CActionTenkeiBlog* s = Make();
        EXPECT_EQ(s->Open(0, row), nullptr) << row;
        // A refused Open leaves the screen in existence; its next Update is what ends it, so s
        // must not be used after this line.
        s->Update();
        EXPECT_EQ(Live(), nullptr) << row;
    }
    // The range runs from the first variant byte up to and including the count, so a refused row
    // must have changed neither.
    for (uint32_t at = kRevelationVariantAt; at <= kRevelationCountAt; ++at) EXPECT_EQ(Record()[at], 0) << at;
}

zelk_test::CsbProjectSpec RevelationLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int o = 0; o < 3; ++o) {
        p.objects.push_back(zelk_test::csb_tree({1}));
        // Animations 0 and 2 last two frames each, which lets the screen open and close well
        // within the 30-frame limits of the loops below.
        p.objects.back().anims.push_back(zelk_test::CsbAnimSpec{0, 0, 2, {}});
        p.objects.back().anims.push_back(zelk_test::CsbAnimSpec{2, 0, 2, {}});
    }
    return p;
}

TEST_F(RevelationTest, AMissingPictureIsShownAbsentAndCancelClosesTheScreen) {
    zelk_test::CseProjects projects{{{"pjs_tenkei_keitai", RevelationLayout()}}};
    CreateAction(104, nullptr);  // the pause root: the screen locks it while it loads
    Table({{ProtagonistNameTexts[1], "title", "body", "nothere", "_s"}});
    environment.timeOfDay = 0;
    CActionTenkeiBlog* s = Make();
    s->Open(0, 0);
    // The loops are bounded, so a screen that gets stuck shows up as a failed check and not as a
    // hang.
    for (int i = 0; i < 30 && s->Picture() == nullptr; ++i) Frame();
    ASSERT_NE(s->Picture(), nullptr);
    // The path is built from the picture name, a digit for the variant and the suffix: time 0
    // gives variant 2, hence "nothere" + "2" + "_s".
    EXPECT_STREQ(s->PicturePath(), "data/2d/cse/tenkei/nothere2_s.dds");
    for (int i = 0; i < 30 && !s->IsReady(); ++i) Frame();
    // The picture does not exist: it has loaded with result 0, and the screen goes on without it.
    ASSERT_TRUE(s->IsReady());
    EXPECT_EQ(s->Picture()->result, 0);
    // The pause lock is checked after one more frame, once the screen is ready, because it is
    // given up in an update.
    Frame();
    EXPECT_FALSE(s->HoldsPauseLock());
    EXPECT_EQ(CActionPauseRoot::IsPauseLocked(), 0);
    // Cancel only starts the closing. The screen is still alive after this frame and goes by
    // itself in one of the next ones.
    Frame(1u << CancelButtonIndex);
    ASSERT_NE(Live(), nullptr);
    EXPECT_TRUE(Live()->IsClosing());
    for (int i = 0; i < 30 && Live() != nullptr; ++i) Frame();
    EXPECT_EQ(Live(), nullptr);
}

TEST_F(RevelationTest, ThePauseLockOfAnotherOwnerIsLeftAlone) {
    zelk_test::CseProjects projects{{{"pjs_tenkei_keitai", RevelationLayout()}}};
    CreateAction(104, nullptr);
    // The lock is taken before the screen is made, so the screen finds it set and must neither
    // claim it nor release it when it becomes ready.
    CActionPauseRoot::SetPauseLock(1);  // someone else's lock
    Table({{ProtagonistNameTexts[1], "", "", "nothere", ""}});
    CActionTenkeiBlog* s = Make();
    s->Open(1, 0);
    for (int i = 0; i < 30 && !s->IsReady(); ++i) Frame();
    Frame();
    EXPECT_FALSE(s->HoldsPauseLock());
    EXPECT_EQ(CActionPauseRoot::IsPauseLocked(), 1);
}

}  // namespace

#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"

namespace {

// The talk behind the screen is frozen: it neither advances nor draws until the screen goes, and then plays on.
TEST_F(RevelationTest, TheTalkBehindTheScreenNeitherAdvancesNorDrawsUntilItGoes) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    CMsgPlay player;
    talk->talkPlayer = &player;
    // Making the screen is enough to freeze the talk; Open is not called in this test.
    CActionTenkeiBlog* screen = Make();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(player.active, 0) << "frozen";
    EXPECT_EQ(player.visible, 0) << "hidden";
    screen->DestroyNow();
    EXPECT_EQ(player.active, 1);
    EXPECT_EQ(player.visible, 1);
    // The player is a local variable and the talk lives on until TearDown, so the pointer is taken
    // back before the player goes out of scope.
    talk->talkPlayer = nullptr;
}

}  // namespace
