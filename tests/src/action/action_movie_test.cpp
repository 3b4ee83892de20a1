#include "src/action/action_movie.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include <string>
#include <utility>

#include "engine/input/pad_slot.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "port/app_active.h"
#include "src/action/action_manager.h"
#include "src/effect/subtitle.h"
#include "src/file/db_registry.h"
#include "src/file/db_table.h"
#include "src/file/file_manager.h"
#include "src/action/action_common_popup.h"
#include "src/msg/language_index.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_stack.h"
#include "src/save_data/system_data.h"
#include "src/sofdec_player/sofdec_player.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/db_table_writer.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/movie_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/held_mode.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"

namespace {

struct ParamCase {
    const char* name;
    bool atOnce;
    float width, height, volume;
    uint32_t background;
};
constexpr ParamCase kParamCases[] = {
    {"pitch_moto01", true, 256, 256, 0.75f, 0},
    {"ci_jp", false, 0, 0, 1.0f, 0},
    {"darts_intro", true, 640, 400, 0.05f, 0},
    {"c10_0020_uturi", true, 1024, 512, 0.75f, 0},
    {"Advertise", true, 1280, 720, 0.24f, 0xFF000000u},
    {"b0010", true, 1280, 720, 0.75f, 0xFF000000u},
    {"d0320", true, 1280, 720, 0.75f, 0xFF000000u},
    {"b00101", false, 0, 0, 1.0f, 0},
    {"e0010", false, 0, 0, 1.0f, 0},
    {"pachi", true, 512, 256, 0.75f, 0},
    {"spa_room", true, 1024, 512, 0.45f, 0},
    {"training3", true, 256, 256, 0.75f, 0},
    {"title", false, 0, 0, 1.0f, 0},
};

TEST(MovieParams, FirstMatchingRowDecides) {
    for (const ParamCase& c : kParamCases) {
        const MovieParams p = GetMovieParams(c.name);
        EXPECT_EQ(p.startAtOnce, c.atOnce) << c.name;
        if (!c.atOnce) continue;
        EXPECT_EQ(p.width, c.width) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        EXPECT_FLOAT_EQ(p.volume, c.volume) << c.name;
        EXPECT_EQ(p.background, c.background) << c.name;
    }
    EXPECT_EQ(GetMovieVolumePreset(7), -1.0f);
    EXPECT_EQ(GetMovieVolumePreset(5), 1.0f);
}

class ActionMovieTest : public zelk_test::MovieKitFixture {
protected:
    void SetUp() override {
        MovieKitFixture::SetUp();
        graphics = std::make_unique<zelk_test::ScopedGraphics>(!sharedHandles);
        g_pActionManager = &manager;
        g_pSystemData = &systemData;
        g_AppActive = 1;
        ResetMovieSavedVolumeScale();
        *vqd::input_pad_state(0) = vqd::PadState{};
        movie = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr));
        ASSERT_NE(movie, nullptr);
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        g_pSystemData = nullptr;
        g_AppActive = 0;
        CMissionStack::SetScenarioId(0);
        g_MissionGlobals = MissionGlobalsStandIn{};
        *vqd::input_pad_state(0) = vqd::PadState{};
        // The screen fade is game-wide: a fade left running would hold the next test's fades and judges.
        ScreenFadeReset();
        graphics.reset();
        MovieKitFixture::TearDown();
    }
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    bool sharedHandles = false;  // a fixture that runs the file system made the handle table
    // One game frame: the action's update, then the frame counter and the kit clock move on.
    void Frame() {
        movie->Update();
        ++manager.m_totalFrameCounter;
        plat::sound::control().advance_frames(1);
    }
    void PlayToStart(const char* name, int32_t textureMode = 0, uint32_t frames = 600) {
        const std::string folder = std::string(name) == "advertise" ? "data/mvuen/" : "data/mvusm/";
        AddMovie(folder + name + ".usm", {16, 8, 60000, frames});
        movie->Play(name, textureMode, 0);
        for (int i = 0; i < 10 && movie->IsReady() == 0; ++i) Frame();
        ASSERT_EQ(movie->IsReady(), 1);
        movie->Start();
    }
    void SetStart(bool held, bool released) {
        vqd::PadState& pad = *vqd::input_pad_state(0);
        pad.held = held ? 0x100u : 0u;
        pad.released = released ? 0x100u : 0u;
    }
    bool Fading() const { return (movie->GetPlayer()->GetFlags() & kSofdecFading) != 0; }

    CActionManager manager;
    CSystemData systemData;
    CActionMovie* movie = nullptr;
};

TEST_F(ActionMovieTest, PlaysAStoryMovieToItsEnd) {
    PlayToStart("b0010", 0, 10);
    EXPECT_STREQ(movie->GetFileName(), "data/mvusm/b0010.usm");
    EXPECT_FLOAT_EQ(movie->GetPlayer()->GetVolumeScale(), 0.75f);
    EXPECT_EQ(movie->m_state, kMovieStatePlaying);
    for (int i = 0; i < 30 && movie->IsFinished() == 0; ++i) Frame();
    EXPECT_EQ(movie->IsFinished(), 1);
    EXPECT_EQ(movie->GetCurrentFrame(), 9);
    movie->Release();
    EXPECT_EQ(movie->GetPlayer(), nullptr);
    EXPECT_EQ(movie->GetCurrentFrame(), 0);
}

TEST_F(ActionMovieTest, ChoosesTheFileFromTheName) {
    movie->Play("ci_jp", 0, 0);
    EXPECT_STREQ(movie->GetFileName(), "data/mvuen/ci_us.usm");
    EXPECT_EQ(movie->m_state, kMovieStateHeadPending);
    EXPECT_EQ(movie->IsIntroMovie(), 1);
    Frame();  // no file manager: the head counts as read
    EXPECT_EQ(movie->m_state, kMovieStatePreparing);
    ASSERT_NE(movie->GetPlayer(), nullptr);
    EXPECT_EQ(movie->GetPlayer()->GetDisplayWidth(), 0.0f);
    movie->Release();
    movie->Play("Advertise", 0, 0);  // the table lower-cases, the path test does not
    EXPECT_STREQ(movie->GetFileName(), "data/mvusm/Advertise.usm");
    EXPECT_EQ(movie->m_state, kMovieStatePreparing);
    movie->Play("b0010", 0, 0);  // played over a movie still held: the old player goes
    EXPECT_EQ(plat::sound::movie_kit_state().players, 1u);
    movie->Release();
    movie->Play(std::string(300, 'x').c_str(), 0, 0);  // does not fit the path: nothing plays
    EXPECT_EQ(movie->GetPlayer(), nullptr);
    EXPECT_EQ(movie->m_state, kMovieStateFinished);
}

TEST_F(ActionMovieTest, HoldingStartFor181UpdatesAsksOnceAndOnlyYesSkips) {
    PlayToStart("b0010");
    SetStart(true, false);
    for (int i = 0; i < 180; ++i) Frame();
    EXPECT_EQ(movie->GetPopup(), nullptr);
    SetStart(false, false);  // released at 180: counting starts again
    Frame();
    EXPECT_EQ(movie->GetHoldCounter(), 0u);
    SetStart(true, false);
    for (int i = 0; i < 180; ++i) Frame();
    EXPECT_EQ(movie->GetPopup(), nullptr);
    Frame();  // the 181st
    ASSERT_NE(movie->GetPopup(), nullptr);
    EXPECT_EQ(movie->GetSkipRequest(), -1);
    auto* popup = dynamic_cast<CActionCommonPopup*>(movie->GetPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_kind, 3);
    EXPECT_EQ(popup->m_openFlags, 7);
    movie->OnPopupClosed(0);
    EXPECT_EQ(movie->GetSkipRequest(), -1);
    EXPECT_FALSE(Fading());
    SetStart(false, false);
    Frame();
    // A new request and a yes.
    SetStart(true, false);
    for (int i = 0; i < 181; ++i) Frame();
    ASSERT_NE(movie->GetPopup(), nullptr);
    movie->OnPopupClosed(1);
    EXPECT_EQ(movie->GetSkipRequest(), 1);
    SetStart(false, false);
    Frame();
    EXPECT_TRUE(Fading());
    EXPECT_EQ(movie->GetSkipRequest(), 0);
}

TEST_F(ActionMovieTest, QuickRuleSkipsAdvertisementsAtOnceAndNeverTheCompanyMovies) {
    systemData.m_options[0] = 1;
    PlayToStart("advertise");
    SetStart(false, true);
    Frame();
    EXPECT_TRUE(Fading());
    EXPECT_EQ(movie->GetPopup(), nullptr);
    movie->Release();

    AddMovie("data/mvuen/ci_us.usm", {16, 8, 60000, 600});
    movie->Play("ci_us", 0, 0);
    SetStart(false, false);
    for (int i = 0; i < 10 && movie->IsReady() == 0; ++i) Frame();
    movie->Start();
    SetStart(false, true);
    Frame();
    EXPECT_FALSE(Fading());
    EXPECT_EQ(movie->GetPopup(), nullptr);
    EXPECT_EQ(movie->GetSkipRequest(), 0);
    movie->Release();

    SetStart(false, false);
    PlayToStart("b0020");
    SetStart(false, true);
    Frame();
    EXPECT_NE(movie->GetPopup(), nullptr);
    EXPECT_FALSE(Fading());
}

TEST_F(ActionMovieTest, WithoutAPopupToAskTheMovieIsNotSkipped) {
    // The menu list is full: no popup can be opened.
    MenuActionList& list = GetMenuActionList();
    const MenuActionList saved = list;
    PlayToStart("b0010");
    for (int32_t i = 0; i < MenuActionList::kCapacity; ++i) {
        list.entries[i].action = movie;
        list.entries[i].id = kMovieActionId;
    }
    list.count = MenuActionList::kCapacity;
    SetStart(true, false);
    for (int i = 0; i < 181; ++i) Frame();
    EXPECT_EQ(movie->GetPopup(), nullptr);
    EXPECT_EQ(movie->GetSkipRequest(), 0);
    SetStart(false, false);
    Frame();
    EXPECT_FALSE(Fading());
    list = saved;
}

TEST_F(ActionMovieTest, ADestroyedMovieLeavesItsPopupWithoutACallback) {
    PlayToStart("b0010");
    SetStart(true, false);
    for (int i = 0; i < 181; ++i) Frame();
    auto* popup = dynamic_cast<CActionCommonPopup*>(movie->GetPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetCallback(), static_cast<CActionCommonPopupCallback*>(movie));
    movie->DestroyNow();
    movie = nullptr;
    ASSERT_EQ(GetActionById(kCommonPopupId), popup);
    EXPECT_EQ(popup->GetCallback(), nullptr);
    EXPECT_EQ(popup->m_closeRequested, 1);
}

TEST_F(ActionMovieTest, StartDoesNothingDuringATextureModeMovieOrTheNoSkipScenario) {
    systemData.m_options[0] = 1;
    PlayToStart("b0010", 1);
    EXPECT_NE(movie->GetMovieTexture(), -1);
    SetStart(false, true);
    Frame();
    EXPECT_EQ(movie->GetPopup(), nullptr);
    movie->Release();
    CMissionStack::SetScenarioId(CMissionStack::kNoSkipScenario);
    PlayToStart("b0010");
    Frame();
    EXPECT_EQ(movie->GetPopup(), nullptr);
}

TEST_F(ActionMovieTest, LosingTheFocusTwiceKeepsTheFirstSavedVolume) {
    PlayToStart("b0010");
    g_AppActive = 0;
    Frame();
    EXPECT_FLOAT_EQ(GetMovieSavedVolumeScale(), 0.75f);
    EXPECT_EQ(movie->GetPlayer()->GetVolumeScale(), 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(GetMovieSavedVolumeScale(), 0.75f);
    g_AppActive = 1;
    Frame();
    EXPECT_FLOAT_EQ(movie->GetPlayer()->GetVolumeScale(), 0.75f);
    EXPECT_EQ(GetMovieSavedVolumeScale(), -1.0f);
}

TEST_F(ActionMovieTest, TheSyncClockStallsToMinusOneOnThe181stEqualReading) {
    PlayToStart("b0010");
    movie->SetPause(1);
    float last = 0.0f;
    for (int i = 0; i < 180; ++i) last = movie->GetSyncFrame();
    EXPECT_GE(last, 0.0f);
    EXPECT_EQ(movie->GetSyncFrame(), -1.0f);
}

TEST_F(ActionMovieTest, PauseModesPauseTheMovie) {
    PlayToStart("b0010");
    OnGameModeChangedForMovie(0, 3);
    EXPECT_NE(movie->GetPlayer()->GetFlags() & kSofdecPauseA, 0u);
    OnGameModeChangedForMovie(3, 11);  // leaving the pause menu wins over the new mode
    EXPECT_EQ(movie->GetPlayer()->GetFlags() & (kSofdecPauseA | kSofdecPauseB), 0u);
    OnGameModeChangedForMovie(0, 11);
    EXPECT_NE(movie->GetPlayer()->GetFlags() & kSofdecPauseB, 0u);
    OnGameModeChangedForMovie(11, 0);
    EXPECT_EQ(movie->GetPlayer()->GetFlags() & kSofdecPauseB, 0u);
}

TEST_F(ActionMovieTest, QuickSkipFlagIsTakenAtConstruction) {
    manager.DestroyAll();
    g_MissionGlobals.specialFlag = 0x102;
    auto* a = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr));
    EXPECT_EQ(a->GetQuickSkip(), 2);
    manager.DestroyAll();
    g_MissionGlobals.specialFlag = 0;
    systemData.m_options[0] = 1;
    CMissionStack::SetScenarioId(CMissionStack::kNoSkipScenario);
    a = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr));
    EXPECT_EQ(a->GetQuickSkip(), 0);
    manager.DestroyAll();
    CMissionStack::SetScenarioId(0);
    a = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr));
    EXPECT_EQ(a->GetQuickSkip(), 1);
    movie = a;
}

// The movie action over a running file system, with the database table of the subtitle texts loaded.
class ActionMovieSubtitleTest : public ActionMovieTest {
protected:
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(zelk_test::ScopedGraphics::kHandles), 0u);
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        sharedHandles = true;
        ActionMovieTest::SetUp();
        files = new CFileManager(16);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        LanguageIndexStandIn = 1;
        char path[260];
        DbTablePath(path, 4);
        const std::string prefix = "data/db.vosk/";
        ASSERT_EQ(std::string(path).rfind(prefix, 0), 0u) << path;
        pack = zelk_test::write_par({{std::string(path).substr(prefix.size()), Table()}});
        archive = vqd::archive_mount("data/db.vosk", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(archive, 0u);
        auto* db = static_cast<CActionDB*>(CreateAction(kActionIdDb, nullptr));
        ASSERT_NE(db, nullptr);
        db->Resize(kDbTableCount);
        // The table is checked as at boot: a fixture not in the file's layout fails here.
        DbSetSchemaCheck(4, &DbSchemaMsgReplacer);
        DbRequestTable(4, vqd::cfunctor_function{}, nullptr, 2);
        ASSERT_TRUE(zelk_test::eventually([this] {
            files->Update();
            return !files->HasPendingRequests();
        }));
        ASSERT_NE(DbGetTableRef(4).header, nullptr);
        ASSERT_NE(DbGetTableRef(4).header->flags & kDbFlagVerified, 0u);
        g_LastSubtitleLine = SubtitleLineRecord{};
    }
    void TearDown() override {
        ActionMovieTest::TearDown();
        LanguageIndexStandIn = 3;
        g_LastSubtitleLine = SubtitleLineRecord{};
        if (archive != 0) vqd::archive_unmount(archive);
        delete files;
        g_pFileManager = nullptr;
        vqd::file_system_stop();
        vqd::handle_table_release();
    }
    // The db table 4 the test runs with.
    virtual std::string Table() const { return MessageTable(); }
    // Two rows, each with its caption table in column 1 (at the record's first bytes, none here) and a text in
    // the column "message": row 1's text is the subtitle.
    static std::string MessageTable() {
        zelk_test::DbFileWriter w;
        zelk_test::DbTableSpec t;
        t.row_major = true;
        t.table_id = 4;
        t.row_count = 2;
        t.column_names = {"message", "entries"};
        t.strings = {"not this one", "the subtitled line"};
        t.fields = {{kDbRowString, 8, 0}, {kDbRowNested, 0, 0}};
        for (uint32_t r = 0; r < 2; ++r) {
            std::string record(16, '\0');
            zelk_test::db_put<uint64_t>(record, 8, r);
            t.records.push_back(record);
        }
        w.set_root(w.add_table(t));
        return w.bytes;
    }
    // Plays up to the frame and draws once; whether a subtitle line was drawn.
    bool DrawsAtFrame(int32_t frame) {
        while (movie->GetCurrentFrame() < frame) Frame();
        EXPECT_EQ(movie->GetCurrentFrame(), frame);
        const int before = g_LastSubtitleLine.lines;
        movie->Draw();
        return g_LastSubtitleLine.lines != before;
    }

    CFileManager* files = nullptr;
    std::string pack;
    uint32_t archive = 0;
};

TEST_F(ActionMovieSubtitleTest, TheOneSubtitledLineShowsFromFrame766To903) {
    systemData.m_options[5] = 1;
    PlayToStart("D0390", 0, 1000);
    EXPECT_FALSE(DrawsAtFrame(765));
    EXPECT_TRUE(DrawsAtFrame(766));
    EXPECT_STREQ(g_LastSubtitleLine.text, "the subtitled line");
    EXPECT_EQ(g_LastSubtitleLine.alpha, 1.0f);
    EXPECT_TRUE(DrawsAtFrame(903));
    EXPECT_FALSE(DrawsAtFrame(904));
}

TEST_F(ActionMovieSubtitleTest, NoSubtitleWithoutTheOptionInJapaneseOrInAnotherMovie) {
    struct Case {
        const char* name;
        int32_t option;
        int language;
    } cases[] = {
        {"D0390", 0, 1},  // option 5 off
        {"D0390", 1, 0},  // Japanese
        {"D0390", 1, 3},  // any other language
        {"d0390", 1, 2},  // the path test is case-sensitive
    };
    for (const Case& c : cases) {
        systemData.m_options[5] = c.option;
        LanguageIndexStandIn = c.language;
        PlayToStart(c.name, 0, 1000);
        EXPECT_FALSE(DrawsAtFrame(800)) << c.name << " " << c.option << " " << c.language;
        movie->Release();
    }
}

// The movie action with db table 4 holding the caption texts of the one captioned movie: the entries of
// row 25's caption table, named by their caption keys, with their texts in the column "message"; row 24 holds
// a decoy under one of the same keys.
class ActionMovieCaptionTest : public ActionMovieSubtitleTest {
protected:
    void SetUp() override {
        ActionMovieSubtitleTest::SetUp();
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = nullptr;
        ActionMovieSubtitleTest::TearDown();
    }
    std::string Table() const override {
        return zelk_test::WriteDbCaptionTable4({
            {24, std::string(9, '?'), "another row's words"},
            {25, std::string(10, '?'), "not this one"},  // one '?' too many for key 0
            {25, std::string(9, '?'), "first words"},
            {25, std::string(4, '?') + " " + std::string(6, '?'), "two\nlines"},
            {25, std::string(14, '?'), "words below"},
            {25, std::string(11, '?') + " " + std::string(12, '?'), "last words"},
        });
    }
    // Starts the movie (read through the file manager first: it is not one that starts at once).
    bool StartMovie(const char* name, uint32_t frames) {
        AddMovie(std::string("data/mvusm/") + name + ".usm", {16, 8, 60000, frames});
        movie->Play(name, 0, 0);
        for (int i = 0; i < 20 && movie->IsReady() == 0; ++i) {
            files->Update();
            Frame();
        }
        if (movie->IsReady() == 0) return false;
        movie->Start();
        return true;
    }
    // Plays up to the frame and draws once; the prints the font made.
    int32_t PrintsAtFrame(int32_t frame) {
        for (int i = 0; i < 6000 && movie->GetCurrentFrame() < frame; ++i) Frame();
        EXPECT_EQ(movie->GetCurrentFrame(), frame);
        const int32_t before = font.m_prints;
        movie->Draw();
        return font.m_prints - before;
    }
    CFont font;
};

// The caption of the frame's row, in its parentheses, centred at x 640: lower rows at y 534, the others at 66,
// or at 78 for a text taller than 40; language 2 prints smaller. Between the rows, in Japanese, with option 5
// off or in another movie nothing is printed.
TEST_F(ActionMovieCaptionTest, TheFramesRowChoosesTheCaptionTextItsPlaceAndItsSize) {
    struct Case {
        const char* name;
        int32_t option;
        int language;
        int32_t frame;
        const char* text;  // null: nothing printed
        int32_t y, size, pitch;
    };
    const Case kCases[] = {
        {"c03_0010", 1, 1, 700, nullptr, 0, 0, 0},
        {"c03_0010", 1, 1, 708, "(first words)", 66, 36, 40},
        {"c03_0010", 1, 1, 984, "(two\nlines)", 78, 36, 40},
        {"c03_0010", 1, 2, 1377, "(two\nlines)", 78, 34, 38},
        {"c03_0010", 1, 2, 1378, "(words below)", 534, 34, 38},
        {"c03_0010", 1, 1, 1620, nullptr, 0, 0, 0},
        {"c03_0010", 1, 3, 2231, "(words below)", 534, 36, 40},
        {"c03_0010", 1, 3, 2700, "()", 66, 36, 40},  // key 6 has no row in the table: an empty text
        {"c03_0010", 1, 1, 4515, "(last words)", 534, 36, 40},
        {"c03_0010", 1, 2, 5040, "(last words)", 534, 34, 38},
        {"c03_0010", 1, 1, 5041, nullptr, 0, 0, 0},
        {"c03_0010", 1, 0, 800, nullptr, 0, 0, 0},  // Japanese
        {"c03_0010", 0, 1, 800, nullptr, 0, 0, 0},  // option 5 off
        {"c03_0020", 1, 1, 800, nullptr, 0, 0, 0},  // another movie
    };
    for (const Case& c : kCases) {
        systemData.m_options[5] = c.option;
        LanguageIndexStandIn = c.language;
        ASSERT_TRUE(StartMovie(c.name, 5100)) << c.name;
        const int32_t prints = PrintsAtFrame(c.frame);
        movie->Release();
        if (c.text == nullptr) {
            EXPECT_EQ(prints, 0) << c.name << " " << c.option << " " << c.language << " " << c.frame;
            continue;
        }
        ASSERT_EQ(prints, 1) << c.frame;
        EXPECT_STREQ(font.m_lastText, c.text) << c.frame;
        const CFont::PrintRecord& r = font.m_recent[(font.m_prints - 1) % 8];
        EXPECT_EQ(r.x, 640) << c.frame;
        EXPECT_EQ(r.y, c.y) << c.frame;
        EXPECT_EQ(r.colour, 0xFFFFFFFFu) << c.frame;
        EXPECT_EQ(font.m_size, c.size) << c.frame;
        EXPECT_EQ(font.m_linePitch, c.pitch) << c.frame;
        EXPECT_EQ(font.m_edgeColour, 0x000000FFu) << c.frame;
        EXPECT_EQ(font.m_style, 2) << c.frame;
        EXPECT_EQ(font.m_align, 18) << c.frame;
        EXPECT_EQ(font.m_z, 20480.0f) << c.frame;
    }
}

}  // namespace

// Driven by the manager's frame, a playing movie goes on looking after its player under a popup (it goes
// silent when the window loses the focus there too) and holds still under a menu window.
TEST_F(ActionMovieTest, UnderAPopupThePlayingMovieStillFollowsTheFocus) {
    PlayToStart("b0010");
    manager.RunFrame();  // the first-frame set-up
    const struct {
        uint32_t mode;
        bool steps;
    } cases[] = {{0, true}, {3, true}, {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        if (c.mode != 0) zelk_test::HoldMode(manager, c.mode);
        g_AppActive = 0;
        manager.RunFrame();
        EXPECT_EQ(movie->GetPlayer()->GetVolumeScale() == 0.0f, c.steps);
        g_AppActive = 1;
        if (c.mode != 0) zelk_test::ReleaseMode(manager);
        manager.RunFrame();
        ASSERT_FLOAT_EQ(movie->GetPlayer()->GetVolumeScale(), 0.75f);
    }
}
