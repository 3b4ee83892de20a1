// The spot performance of a song and its replay from the gallery, driven frame by frame with the heat-action
// manager's state set as its own steps would leave it.
#include <gtest/gtest.h>

#include <string>

#include "src/hact/hact_manager.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_play_data.h"
#include "src/minigame/06Karaoke/karaoke_flashback.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {

using namespace mng_karaoke;

TEST(KaraokeSpotRequest, SongOneTakesRowFifteenAndOneVisitPlaysAnotherNameThanItsArchive) {
    struct Case {
        int32_t context, song;
        int32_t archive;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, 20291, "MGM_20291"},  {3, 1, 20190, "MGM_20190"},  {15, 1, 20190, "MGM_20190"},
        {15, 7, 20700, "MGM_20700"}, {14, 10, 20730, "MGM_20733"}, {2, 8, 20723, "MGM_20723"},
        {2, 2, 0, ""},               {18, 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KaraokeSpotArchive(c.context, c.song), c.archive) << c.context << " " << c.song;
        char name[32] = "x";
        EXPECT_EQ(KaraokeSpotRequestName(c.context, c.song, name, sizeof name), c.archive != 0) << c.context;
        EXPECT_STREQ(name, c.name) << c.context << " " << c.song;
    }
}

class KaraokeSpotStep : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
        ASSERT_NE(hact, nullptr);
        MakeGame();
        game->context = 0;
        game->songIndex = 0;
        game->fader = new KaraokeFader();
        spot = KaraokeSpotTime(0);
    }
    // One frame of the song at a song time (the last one is the previous frame's), the fader stepped after.
    void At(float ms) {
        game->lastSongTime = game->songTime;
        game->songTime = ms;
        game->SpotStep();
        game->fader->Update();
    }
    void Fade() {
        for (int i = 0; i < 30; ++i) game->fader->Update();
    }
    // Frames of the song at 60 a second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) At(game->songTime + 1000.0f / 60.0f);
    }
    // A heat action in the manager's table with its archive resident: a request for it is taken.
    void AcceptHeatAction(const char* name = "MGM_20291", int32_t archive = 20291) {
        zelk_test::HActCsvSpec table;
        zelk_test::HActCsvEntry entry;
        entry.name = name;
        entry.archiveNo = archive;
        zelk_test::HActCsvActor actor;
        actor.AnyKind();
        actor.selector = 3;  // no fighter needed
        entry.actors.push_back(actor);
        table.entries.push_back(entry);
        tableBytes = zelk_test::write_hact_table(table);
        ASSERT_TRUE(zelk_test::InstallHActTable(hact, tableBytes));
        HACT::ResourceManager* resources = hact->GetResources();
        resources->RequestArchive(entry.archiveNo);
        HActArchiveSlot* slot = resources->FindSlot(entry.archiveNo);
        ASSERT_NE(slot, nullptr);
        slot->loader->loaded = true;  // resident
        hact->m_state = eHActIdle;
        hact->m_flags |= kHActFlagEnabled;
    }
    // The chance taken in the upper zone and the song's heat action asked for at the spot time and begun.
    void BeginPerformance() {
        AcceptHeatAction();  // context 0, song 0
        game->zone = 2;
        game->songTime = spot - 1100.0f;
        At(spot - 990.0f);
        ASSERT_EQ(game->spotState, 3);
        EXPECT_TRUE(game->spotWindow);
        Fade();
        ASSERT_EQ(game->fader->state, 3);
        At(spot + 5.0f);
        ASSERT_TRUE(hact->IsActiveOrReserved());
        ASSERT_EQ(game->spotState, 3);
        hact->m_state = eHActPlay;  // its set-up done, as the manager's own steps leave it
        At(spot + 20.0f);
        ASSERT_EQ(game->spotState, 1);
        EXPECT_TRUE(game->spotCompleted);
        Frames(30);
        ASSERT_EQ(game->spotState, 2);
        // The heat action follows the song at half the frame rate.
        EXPECT_FLOAT_EQ(hact->m_followedFrame, 16.0f);
    }
    CActionHActManager* hact = nullptr;
    std::string tableBytes;
    float spot = 0.0f;
};

TEST_F(KaraokeSpotStep, OutsideTheUpperZoneAtTheChanceTheSongHasNoPerformance) {
    game->zone = 1;
    game->songTime = spot - 1100.0f;
    At(spot - 990.0f);
    EXPECT_EQ(game->spotState, 0);
    EXPECT_TRUE(game->spotWindow);
    game->zone = 2;  // too late
    At(spot - 900.0f);
    At(spot + 10.0f);
    EXPECT_EQ(game->spotState, 0);
    EXPECT_EQ(game->fader->state, 0);
}

TEST_F(KaraokeSpotStep, AHeatActionThatCannotStartGivesTheScreenBackUncounted) {
    game->zone = 2;
    game->songTime = spot - 1100.0f;
    At(spot - 990.0f);
    Fade();
    At(spot + 10.0f);  // no table: the heat action is refused
    EXPECT_EQ(game->spotState, 0);
    EXPECT_EQ(game->fader->state, 2);
    EXPECT_FALSE(game->spotCompleted);
}

// With the song's heat action in the table and its archive resident, the request at the spot time is taken:
// the screen stays white while the manager sets it up, and once it plays the screen fades back and the
// performance counts.
TEST_F(KaraokeSpotStep, AnAcceptedHeatActionHoldsTheWhiteScreenUntilItPlaysAndThenCounts) {
    AcceptHeatAction();  // context 0, song 0
    game->zone = 2;
    game->songTime = spot - 1100.0f;
    At(spot - 990.0f);
    Fade();
    ASSERT_EQ(game->fader->state, 3);
    At(spot + 5.0f);
    EXPECT_TRUE(hact->IsActiveOrReserved());
    EXPECT_EQ(game->spotState, 3);
    EXPECT_EQ(game->fader->state, 3);
    EXPECT_FALSE(game->spotCompleted);
    // The manager takes a few frames to set the heat action up: the screen waits white.
    Frames(10);
    EXPECT_EQ(game->spotState, 3);
    EXPECT_EQ(game->fader->state, 3);
    hact->m_state = eHActPlay;  // its set-up done, as the manager's own steps leave it
    Frames(1);
    EXPECT_EQ(game->spotState, 1);
    EXPECT_TRUE(game->spotCompleted);
    EXPECT_EQ(game->fader->state, 2);
    hact->m_state = eHActIdle;
}

TEST_F(KaraokeSpotStep, DroppingOutOfTheUpperZoneEndsThePerformanceEarlyAndUncounted) {
    BeginPerformance();
    game->zone = 1;
    Frames(1);
    EXPECT_EQ(game->spotState, 4);
    EXPECT_FALSE(game->spotCompleted);
    EXPECT_EQ(game->fader->state, 1);
    Frames(30);
    EXPECT_EQ(game->spotState, 0);
    EXPECT_EQ(game->fader->state, 2);
    EXPECT_FALSE(game->spotCompleted);
}

TEST_F(KaraokeSpotStep, APerformanceKeptInTheZoneToItsEndCounts) {
    BeginPerformance();
    game->spotEndFrame = 50.0f;  // the screen whitens 30 frames before the end
    int frames = 0;
    while (game->spotState == 2 && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(game->spotState, 4);
    EXPECT_FLOAT_EQ(hact->m_followedFrame, 20.0f);
    Frames(30);
    EXPECT_EQ(game->spotState, 0);
    EXPECT_TRUE(game->spotCompleted);
}

TEST_F(KaraokeSpotStep, ASongEndedInTheMiddleOfAPerformanceFinishesItsHeatAction) {
    BeginPerformance();
    CHActPlayData play(0, nullptr, hact);
    hact->m_playData = &play;
    hact->m_flags &= ~kHActFlagClockJump;
    // The pause prompt ends the song: the game leaves the song for the judges' panel (the language pack
    // plays no part here).
    delete game->packLoader;
    game->packLoader = nullptr;
    game->current = eKaraokeSinging;
    game->requested = eKaraokeScoring;
    for (int i = 0; i < 3 && game->current != eKaraokeScoring; ++i) game->FrameUpdate();
    EXPECT_EQ(game->current, eKaraokeScoring);
    EXPECT_NE(hact->m_flags & kHActFlagClockJump, 0u) << "the heat action jumps to its end";
    hact->m_playData = nullptr;
    hact->m_state = eHActIdle;
}

TEST_F(KaraokeSpotStep, OnlyOwnVisitsAndTwoSongsOfTheFirstFreeVisitHaveASpotStep) {
    struct Case {
        uint32_t context, song;
        bool step;
    };
    const Case cases[] = {{14, 0, true}, {15, 1, true}, {15, 7, true}, {15, 0, false}, {16, 1, false}};
    for (const Case& c : cases) {
        game->context = c.context;
        game->songIndex = c.song;
        game->spotState = 0;
        game->spotWindow = false;
        game->zone = 2;
        spot = KaraokeSpotTime(int32_t(c.song));
        game->songTime = spot - 1100.0f;
        At(spot - 990.0f);
        EXPECT_EQ(game->spotState == 3, c.step) << c.context << " " << c.song;
    }
}

// A replay asks for its heat action only once the performance's vocal has its data in, so the two start
// together.
TEST_F(KaraokeSpotStep, AReplayWaitsForItsVocalToPlayBeforeAskingForTheHeatAction) {
    AcceptHeatAction();  // context 0, song 0
    game->flashbackContext = 0;
    game->flashbackSong = 0;
    game->FlashBackPlayEnter();
    ASSERT_NE(game->spotVocal, -1);
    sound.Find(game->spotVocal)->buffered = false;
    Fade();
    ASSERT_EQ(game->fader->state, 3);
    for (int i = 0; i < 10; ++i) game->FlashBackPlayUpdate();
    EXPECT_EQ(game->stateStep, 0);
    EXPECT_FALSE(hact->IsActiveOrReserved());
    EXPECT_EQ(game->fader->state, 3) << "the screen stays white while the vocal buffers";
    sound.Find(game->spotVocal)->buffered = true;
    game->FlashBackPlayUpdate();
    EXPECT_EQ(game->stateStep, 1);
    EXPECT_TRUE(hact->IsActiveOrReserved());
    game->FlashBackPlayExit();
}

TEST_F(KaraokeSpotStep, HoldingTheSkipButtonEndsAReplay) {
    for (uint32_t held : {0u, 0x100u}) {
        game->flashbackContext = 0;
        game->flashbackSong = 0;
        game->FlashBackPlayEnter();
        ASSERT_NE(game->spotVocal, -1);
        Fade();
        // The replay's heat action has begun (the archive and the table are the heat-action manager's).
        game->stateStep = 1;
        hact->m_state = eHActPlay;
        game->FlashBackPlayUpdate();
        ASSERT_EQ(game->spotState, 1);
        ASSERT_TRUE(sound.IsStreamStarted(game->spotVocal));
        Fade();
        sound.Find(game->spotVocal)->seconds = 0.5f;
        game->FlashBackPlayUpdate();
        ASSERT_EQ(game->spotState, 2);
        hact->m_clockCurrent = 50.0f;
        sound.Find(game->spotVocal)->seconds = 0.6f;
        game->padHeld = held;
        game->FlashBackPlayUpdate();
        EXPECT_EQ(game->spotState, held != 0 ? 4 : 2) << held;
        if (held != 0) {
            EXPECT_EQ(sound.Find(game->spotVocal)->stopFrames, 60);
        }
        game->FlashBackPlayExit();
        hact->m_state = eHActIdle;
    }
}

}  // namespace
