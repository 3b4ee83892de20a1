// The karaoke visit's contexts and songs: the context the story chooses, the performance index, the file
// names of a song, the end-of-song record, and the song load's waits.
#include "src/minigame/06Karaoke/karaoke_songs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/gs/texture_handle.h"
#include "src/action/action_event.h"
#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "src/file/file_archive.h"
#include "src/file/file_texture.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_ranking.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/karaoke_record_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"

namespace {

using namespace mng_karaoke;

// The named slots these tests set, cleared again after each test.
constexpr int32_t kTouchedSlots[] = {570, 588, 589, 590, 1359, 1360, 1390, 1393, 1394, 3, 14, 15, 16, 18, 117, 135, 154, 171, 188, 205, 222, 240, 258, 276, 602,
                                     1015, 1016, 1017, 1018, 1239, 1240, 1241};
// Flags are set through static calls and outlive the game object, so a value left behind would
// reach the next test. A test that sets another slot has to add its number to the list above.
void ClearSlots() {
    for (int32_t n : kTouchedSlots) CScenarioState::SetNamedFlag(n, 0);
}

// Each row sets its slots and compares the context chosen from them. Rows with more than one slot
// check precedence: 1239 with 171 gives 11 and not the 4 that 171 gives alone, and adding 1017 to
// 1240 and 1016 turns 12 into 13.
TEST(KaraokeContext, TheStoryFlagsChooseTheContextAndNoneLeavesTheFirstProtagonistAlone) {
    struct Case {
        const char* name;
        std::vector<int32_t> slots;
        int32_t context;
    } cases[] = {
        {"no flag", {}, 15},
        {"slot 171", {171}, 4},
        {"slot 276", {276}, 10},
        {"slot 1239 before the rest", {1239, 171}, 11},
        {"1240 with 1017", {1240, 1017, 1016}, 13},
        {"1240 with 1016", {1240, 1016}, 12},
        {"1241", {1241, 188}, 0},
        {"the first of the table", {258, 188}, 1},
        {"slot 18", {18}, 17},
    };
    for (const Case& c : cases) {
        // Rows must not add up: without this, slot 171 from the second row would still be set when
        // the row for slot 276 runs.
        ClearSlots();
        for (int32_t n : c.slots) CScenarioState::SetNamedFlag(n, 1);
        EXPECT_EQ(ChooseKaraokeContext(), c.context) << c.name;
    }
    // This is a plain test without a fixture, so nothing else clears the slots of the last row.
    ClearSlots();
}

// The lookup falls back step by step, and the rows follow that order: a fixed special case, the
// context's own row, then for listed contexts the first row of the song. Index 23 is the answer
// when there is no performance, as for context 10.
TEST(KaraokeContext, PerformanceIndexFollowsItsRulesInOrder) {
    struct Case {
        int32_t context, song, index;
    } cases[] = {
        {0, 0, 4},     // the special case
        {2, 8, 9},     // an own row
        {3, 7, 0},     // no row of its own or of its protagonist: context 3 is listed, so the song's first row
        {16, 9, 10},   // listed context: the first row of the song
        {10, 9, 23},   // context 10 has no performance
        {10, 10, 23},
        {15, 1, 1},
        {12, 9, 19},
    };
    for (const Case& c : cases) EXPECT_EQ(KaraokePerformanceIndex(c.context, c.song), c.index) << c.context << "," << c.song;
    // A context without performances gives sheet 0 for songs 0 to 10, so 0 has to be read as no
    // sheet and not as a sheet number.
    for (int32_t song = 0; song < 11; ++song) EXPECT_EQ(KaraokeSongCueSheet(10, song), 0u) << song;
    EXPECT_EQ(KaraokeSongCueSheet(15, 0), 588u);
    EXPECT_EQ(KaraokeSongCueSheet(17, 10), 1377u);
    EXPECT_EQ(KaraokeSongCueSheet(2, 10), 1455u);
}

// A chart name is put together from the song, a singer's name for certain pairs of context and
// song, and "_easy" for difficulty 0. Context 12 with song 9 at difficulty 0 uses all three parts,
// while context 4 with song 8 at difficulty 1 has the song's name alone.
TEST(KaraokeSongFiles, ChartNamesByContextSongAndDifficulty) {
    struct Case {
        int32_t context, song, difficulty;
        const char* path;
    } cases[] = {
        {15, 1, 0, "data/minigame/karaoke/karaoke_enka.bin"},  // song 1 is never easy
        {15, 0, 0, "data/minigame/karaoke/karaoke_idol_easy.bin"},
        {15, 0, 1, "data/minigame/karaoke/karaoke_idol.bin"},
        {14, 10, 1, "data/minigame/karaoke/karaoke_tamsel_cadance.bin"},
        {12, 9, 0, "data/minigame/karaoke/karaoke_lumira_carock_easy.bin"},
        {13, 8, 1, "data/minigame/karaoke/karaoke_lumira_duet.bin"},
        {16, 10, 1, "data/minigame/karaoke/karaoke_sekimon_cadance.bin"},
        {6, 9, 0, "data/minigame/karaoke/karaoke_minegawa_carock_easy.bin"},
        {4, 8, 1, "data/minigame/karaoke/karaoke_duet.bin"},
    };
    char path[kKaraokePathChars];
    for (const Case& c : cases) {
        // The path is only worth comparing if one was written, so a refused name ends the test
        // here.
        ASSERT_TRUE(KaraokeChartPath(path, sizeof(path), c.context, c.song, c.difficulty));
        EXPECT_STREQ(path, c.path) << c.context << "," << c.song;
    }
    // Outside the tables and too small a buffer: no name, never a truncated one.
    EXPECT_FALSE(KaraokeChartPath(path, sizeof(path), 18, 0, 1));
    // The buffer still held the duet chart from the last row, so the empty string shows that a
    // refused call clears the buffer and does not leave an old name in it.
    EXPECT_STREQ(path, "");
    // Songs run from 0 to 10, so 11 is the first one past the end, as 18 is for the contexts in
    // the check above.
    EXPECT_FALSE(KaraokeChartPath(path, sizeof(path), 0, 11, 1));
    // The directory part "data/minigame/karaoke/" alone takes 22 characters, so 20 cannot hold
    // even the start of the name.
    char small[20];
    EXPECT_FALSE(KaraokeChartPath(small, sizeof(small), 15, 0, 1));
    EXPECT_STREQ(small, "");
}

// The backing depends on the song alone in these rows, while the vocal follows the singer the
// context brings. Only the duet, song 8, fills the second vocal. With the variant set, context 4
// takes the "vas" vocal for song 0, but context 14 keeps the tamsel one.
TEST(KaraokeSongFiles, StreamsByContextAndSong) {
    struct Case {
        int32_t context, song;
        bool variant;
        const char *backing, *vocal, *vocal2;
    } cases[] = {
        {4, 1, false, "enka_kara", "enka_vocal_hodan", ""},
        {16, 7, false, "hodan_kara", "hodan_vocal_hodan", ""},
        {0, 6, false, "tamsel_kara", "tamsel_vocal_tamsel", ""},
        {14, 0, false, "idol_kara", "idol_vocal_tamsel", ""},
        {4, 0, true, "idol_kara", "idol_vas", ""},  // with the story variant the partner's own vocal decides
        {14, 0, true, "idol_kara", "idol_vocal_tamsel", ""},
        {15, 8, false, "duet_kara", "duet_vas", "duet_vocal_hodan"},
        {11, 8, false, "duet_kara", "duet_vocal_lumira", "duet_vocal_sekimon"},
        {8, 3, false, "ballade_kara", "ballade_vocal_hostess08", ""},
        {8, 4, false, "party_kara", "party_vas", ""},
    };
    // Cuts the directory and the four characters of the extension, so
    // "data/sound/stream/karaoke/ballade_kara.adx" compares as "ballade_kara". An empty path stays
    // empty, which is how a row states that there is no second vocal.
    const auto name = [](const char* path) {
        const std::string p = path;
        if (p.empty()) return std::string();
        const std::string stem = p.substr(p.rfind('/') + 1);
        return stem.substr(0, stem.size() - 4);
    };
    for (const Case& c : cases) {
        KaraokeStreamPaths streams;
        ASSERT_TRUE(KaraokeSongStreams(&streams, c.context, c.song, c.variant));
        EXPECT_EQ(name(streams.backing), c.backing) << c.context << "," << c.song;
        EXPECT_EQ(name(streams.vocal), c.vocal) << c.context << "," << c.song;
        EXPECT_EQ(name(streams.vocal2), c.vocal2) << c.context << "," << c.song;
        // A reverse search that may only match at position 0 is a test for a prefix. It covers the
        // directory, which the lambda above has cut away.
        EXPECT_EQ(std::string(streams.backing).rfind("data/sound/stream/karaoke/", 0), 0u);
    }
    // A singer tag too long for a file name gives no streams rather than a cut name.
    const char* kept = g_KaraokeSingerTags[12];
    // The table entry is swapped for a pointer into this string, so the string has to live until
    // the old entry is put back. The checks in between use EXPECT, which lets the test go on to
    // that restore even when one fails.
    const std::string longTag(300, 'x');
    g_KaraokeSingerTags[12] = longTag.c_str();
    KaraokeStreamPaths streams;
    EXPECT_FALSE(KaraokeSongStreams(&streams, 8, 3, false));
    // The backing's name carries no singer tag and would fit, yet it is emptied too: the call
    // gives a whole set of names or none.
    EXPECT_STREQ(streams.backing, "");
    EXPECT_STREQ(streams.vocal, "");
    g_KaraokeSingerTags[12] = kept;
}

TEST(KaraokeRecord, FinalScoreRoundsUpThenDownToTensAndTiersFollow) {
    struct Case {
        float score;
        int32_t final;
        int32_t tier;
    } cases[] = {{754.3f, 750, 2}, {900.0f, 900, 0}, {899.0f, 890, 1}, {649.0f, 640, 4},
                 {0.0f, 0, 4},     {-5.0f, 0, 4},    {1000.0f, 1000, 0}, {849.01f, 850, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(KaraokeFinalScore(c.score), c.final) << c.score;
        // The tier is taken from the row's expected score and not from the call above, so a
        // rounding error does not show up as a tier error as well.
        EXPECT_EQ(KaraokeScoreTierOf(c.final), c.tier) << c.score;
    }
    // The tier limits also hold for scores that are not multiples of ten: 899 is still below the
    // 900 of tier 0.
    EXPECT_EQ(KaraokeScoreTierOf(899), 1);
    EXPECT_EQ(KaraokeScoreTierOf(649), 4);
}

// Writes a record block with good and bad values and reads it back through the accessors. A song
// number out of range comes back as -1 and a score above 1000 as 1000, so callers can index and
// print without checking again.
TEST(KaraokeRecord, StoredRankingRowsAreReadWithinTheirRanges) {
    zelk_test::KaraokeRecordSpec spec;
    // Context 27 comes back unchanged, although the chart names stop at context 17. The reader
    // limits the song and the score, not this field.
    spec.ranking[0] = {27, 5, 970};
    spec.ranking[1] = {3, 200, 4000};  // a song and a score no song word can hold
    spec.songs[2] = {4, 700, 950};
    spec.flashbackMask = 0x80000000u;
    const std::vector<uint8_t> block = zelk_test::write_karaoke_record(spec);
    const KaraokeRankingRow first = KaraokeRankingAt(block.data(), 0);
    EXPECT_EQ(first.context, 27);
    EXPECT_EQ(first.song, 5);
    EXPECT_EQ(first.score, 970);
    const KaraokeRankingRow bad = KaraokeRankingAt(block.data(), 1);
    EXPECT_EQ(bad.song, -1);
    EXPECT_EQ(bad.score, 1000);
    // An index past the stored rows gives the same -1 as a row with a bad song, so a caller has a
    // single value to test for.
    EXPECT_EQ(KaraokeRankingAt(block.data(), 10).song, -1);
    // A song's word packs the times sung in the low 8 bits, the last score from bit 8 and the best
    // score from bit 20. Shifting by 20 therefore leaves the 950 of the spec.
    EXPECT_EQ(KaraokeSongWord(block.data(), 2) >> 20, 950u);
    // Song 11 does not exist, and its word reads as 0, the same as a song that has not been sung.
    EXPECT_EQ(KaraokeSongWord(block.data(), 11), 0u);
    EXPECT_EQ(KaraokeFlashbackMask(block.data()), 0x80000000u);
}

// The first word is built by hand as 3 times, last 720, best 950. The shifts bind tighter than the
// bitwise or, so no brackets are needed. A word of 0 shows the text for none in both score places
// and not a score of 0.
TEST(KaraokeRecords, TheDeveloperLineShowsTimesLastAndBestOrNoneBeforeTheFirstSong) {
    char text[96];
    EXPECT_STREQ(KaraokeSongRecordText(3u | 720u << 8 | 950u << 20, text, sizeof text),
                 "歌唱回数:3回 前回得点:720 最高得点:950");
    EXPECT_STREQ(KaraokeSongRecordText(0u, text, sizeof text), "歌唱回数:0回 前回得点:なし 最高得点:なし");
    char shortText[8];
    // The line is much longer than eight bytes, so this call has to cut it. The check is that the
    // last byte of the buffer is the terminator.
    KaraokeSongRecordText(255u, shortText, sizeof shortText);
    EXPECT_EQ(shortText[sizeof shortText - 1], '\0') << "cut to the buffer";
}

// Fixture for tests that run the karaoke game object. On top of the base fixture it supplies save
// data with an empty karaoke record, no unlocked trophies, cleared story slots and a reset screen
// fade. These are globals, so TearDown puts them back in the reverse order.
class KaraokeVisit : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        ClearSlots();
        // The global points into this fixture object, so TearDown has to null it before the
        // fixture is destroyed.
        g_pSaveData = &save;
        // Section 21 holds the karaoke record. Zeroed, it reads as no song sung and no flashback
        // seen, which is what tests that write no record of their own start from.
        std::memset(save.Section(21), 0, 92);
        // The unlocked trophies are a global bit set. The old value is kept and restored so that a
        // trophy won in one test is not found by another.
        trophies = g_UnlockedTrophies;
        g_UnlockedTrophies = 0;
        ScreenFadeReset();
    }
    void TearDown() override {
        ScreenFadeReset();
        g_UnlockedTrophies = trophies;
        g_pSaveData = nullptr;
        ClearSlots();
        KaraokeTest::TearDown();
    }
    // Runs a state's update, the screen fade stepping with it, until the state requests another one.
    int32_t UpdateUntilRequest(void (MiniGameKaraoke::*update)()) {
        // The state count is not a state, so it serves as the mark for nothing requested yet. The
        // first real request ends the loop. After 1000 frames without one the mark itself is
        // returned, so a stuck state fails the caller's comparison and does not hang the run.
        game->requested = eKaraokeStateCount;
        for (int i = 0; i < 1000 && game->requested == eKaraokeStateCount; ++i) {
            (game->*update)();
            // States that fade the screen wait for the fade to finish. Without this step the fade
            // would stand still and they would not request the next state.
            ScreenFadeUpdate();
        }
        return game->requested;
    }
    CSaveData save;
    uint64_t trophies = 0;
};

// Calls the end of a song directly on a prepared record and reads the stored block back. The first
// song leaves one of the eleven unsung, and the second call fills that gap.
TEST_F(KaraokeVisit, TheEndOfASongRecordsTheRoundedScoreTheFlashbackAndTheTrophyOnceEverySongIsSung) {
    MakeGame();
    zelk_test::KaraokeRecordSpec spec;
    // Song 3 gets an empty entry and the other ten are marked as sung once with a score of 10, so
    // one more song decides the trophy.
    for (int s = 0; s < 11; ++s) spec.songs[s] = s == 3 ? zelk_test::KaraokeRecordSpec::Song{} : zelk_test::KaraokeRecordSpec::Song{1, 10, 10};
    const std::vector<uint8_t> block = zelk_test::write_karaoke_record(spec);
    std::memcpy(save.Section(21), block.data(), block.size());
    // Song 1 sung with a partner is recorded as the protagonist's own (context 15).
    game->context = 4;
    game->songIndex = 1;
    game->score = 754.3f;
    game->spotCompleted = true;
    game->SingingExit();
    EXPECT_EQ(game->finalScore, 750);
    EXPECT_EQ(game->rankingPosition, 0);
    const KaraokeRankingRow row = KaraokeRankingAt(save.Section(21), 0);
    EXPECT_EQ(row.context, 15);
    EXPECT_EQ(row.song, 1);
    EXPECT_EQ(row.score, 750);
    // The stored word was 1 time, last 10, best 10. The call adds one to the count, overwrites the
    // last score and raises the best, giving 2, 750 and 750.
    EXPECT_EQ(KaraokeSongWord(save.Section(21), 1), 2u | 750u << 8 | 750u << 20);
    // The mask counts performances from the top bit down: performance 0 is bit 31, so performance
    // 1 is bit 30. The bit is set here because spotCompleted was true.
    EXPECT_EQ(KaraokeFlashbackMask(save.Section(21)), 1u << 30);  // performance 1
    EXPECT_EQ(g_UnlockedTrophies & (1ull << kKaraokeKingAchievement), 0u);  // song 3 never sung
    // Song 3, even with a low score, completes the set.
    game->songIndex = 3;
    // 12 is stored as 10. The trophy asks whether each song has been sung, not how well.
    game->score = 12.0f;
    game->spotCompleted = false;
    game->SingingExit();
    EXPECT_NE(g_UnlockedTrophies & (1ull << kKaraokeKingAchievement), 0u);
}

// Runs the game frame by frame from its creation to the main menu, with slot 171 choosing context
// 4, and checks what the setup states left behind.
TEST_F(KaraokeVisit, AVisitStartsInItsContextWithItsSingersAndFirstSong) {
    MountData();
    CScenarioState::SetNamedFlag(171, 1);
    CScenarioState::SetNamedFlag(602, 1);  // not the first visit
    MakeGame();
    // The limit of 60 frames turns a visit that gets stuck into a failure of the next assertion
    // instead of an endless loop.
    for (int i = 0; i < 60 && game->current != eKaraokeMainMenu; ++i) Frame();
    ASSERT_EQ(game->current, eKaraokeMainMenu);
    EXPECT_EQ(game->context, 4u);
    EXPECT_EQ(game->songIndex, 5u);
    EXPECT_EQ(game->partnerSheet, 1555u);
    ASSERT_NE(game->singers[0], nullptr);
    ASSERT_NE(game->singers[1], nullptr);
    EXPECT_EQ(game->singers[0]->m_model, 0x630035u);
    EXPECT_EQ(game->singers[1]->m_model, 0x630050u);
    // With a partner the two singers take neighbouring places. The place ending in 34 is the
    // partner's here, while a player alone takes it in the free visit.
    EXPECT_EQ(game->singers[0]->m_locator, 0x1630033u);
    EXPECT_EQ(game->singers[1]->m_locator, 0x1630034u);
}

// Creating the game already writes the story's slots: the outcome starts as 590, and a running
// challenge starts as failed in 1394. A visit that is broken off therefore leaves a valid result,
// and only a good enough song changes it later.
TEST_F(KaraokeVisit, AVisitStartsWithThePlainOutcomeAndAnOpenChallengeCountedAsFailed) {
    struct Case {
        const char* what;
        int32_t challenge;  // 0 none
        int32_t failure;
    };
    const Case cases[] = {{"no challenge", 0, 0}, {"first challenge", 1359, 1}, {"third challenge", 1390, 1}};
    for (const Case& c : cases) {
        ClearSlots();
        // These stand for the outcome of an earlier visit. Creating the game has to clear them, or
        // two outcome slots would be set at once.
        CScenarioState::SetNamedFlag(588, 1);
        CScenarioState::SetNamedFlag(589, 1);
        if (c.challenge != 0) CScenarioState::SetNamedFlag(c.challenge, 1);
        MakeGame();
        EXPECT_EQ(CScenarioState::TestNamedFlag(570, 1), 1) << c.what;
        EXPECT_EQ(CScenarioState::TestNamedFlag(588, 1), 0) << c.what;
        EXPECT_EQ(CScenarioState::TestNamedFlag(589, 1), 0) << c.what;
        EXPECT_EQ(CScenarioState::TestNamedFlag(590, 1), 1) << c.what;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.failure) << c.what;
        // The game is deleted in each pass because the slots are written at creation, so the next
        // row needs a new one.
        MiniGameKaraoke::DeleteInstance(&game);
    }
    CScenarioState::SetNamedFlag(570, 0);
}

// Drives the chooser with prepared input and follows the slot it sets. The chooser stands in for
// the story, so what it sets has to go away together with the game.
TEST_F(KaraokeVisit, TheDevelopersChooserWrapsSetsTheChosenStorySlotAndClearsItWithTheGame) {
    MakeGame();
    KaraokeMenuInput up, down, confirm;
    up.up = true;
    down.down = true;
    confirm.confirm = true;
    game->DeveloperSelectEnter();
    // Going up from row 0 lands on 17, the last of the 18 rows, and going down from there returns
    // to 0.
    game->DeveloperSelectStep(up);
    EXPECT_EQ(game->developerRow, 17);
    game->DeveloperSelectStep(down);
    EXPECT_EQ(game->developerRow, 0);
    for (int i = 0; i < 3; ++i) game->DeveloperSelectStep(down);
    game->requested = eKaraokeStateCount;
    game->DeveloperSelectStep(confirm);
    const int32_t slot = kKaraokeContexts[3].storySlot;
    EXPECT_EQ(game->context, 3u);
    EXPECT_EQ(game->requested, eKaraokePlaceSingers);
    EXPECT_EQ(CScenarioState::TestNamedFlag(slot, 1), 1);
    // Deleting the game has to take back the slot the chooser set, or the next visit would find
    // its context already chosen.
    MiniGameKaraoke::DeleteInstance(&game);
    EXPECT_EQ(CScenarioState::TestNamedFlag(slot, 1), 0);

    // The row of context 10 is the story variant of context 12; a slot already set is left to the story.
    CScenarioState::SetNamedFlag(1018, 1);
    MakeGame();
    // The row is written directly instead of stepping down ten times. Context 10 has no
    // performances of its own, so its row starts context 12 with the variant turned on.
    game->developerRow = 10;
    game->DeveloperSelectStep(confirm);
    EXPECT_EQ(game->context, 12u);
    EXPECT_TRUE(game->storyVariant);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1016, 1), 1);
    MiniGameKaraoke::DeleteInstance(&game);
    // Only what the chooser set itself is cleared: 1016 was clear before and goes back to clear,
    // while 1018 was set before the game was made and stays.
    EXPECT_EQ(CScenarioState::TestNamedFlag(1016, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1018, 1), 1);
}

// Two conditions are missing at first and are met one after the other, so the test shows that
// neither is enough alone.
TEST_F(KaraokeVisit, SetupWaitsForTheStagesPlayerAndTheTalkLayerBeforePlacingAnyone) {
    MountData();
    CScenarioState::SetNamedFlag(602, 1);
    registry.UnregisterId(player);  // the stage has not put the player in yet
    conversation->state = 0;        // and the talk data is still loading
    MakeGame();
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(game->current, eKaraokeSetup);
    registry.RegisterId(player);
    // The player is back but the talk layer is not ready. Ten frames without a change of state
    // show that the second condition is checked too.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(game->current, eKaraokeSetup);
    conversation->state = kCCCCStateBuilt;
    for (int i = 0; i < 40 && game->current != eKaraokeMainMenu; ++i) Frame();
    ASSERT_EQ(game->current, eKaraokeMainMenu);
    // The singer uses the very object the stage registered. The ownership flag is 0 so that the
    // singer does not count as its owner.
    EXPECT_EQ(game->singers[0]->GetHuman(), player);  // the stage's person sings, borrowed
    EXPECT_EQ(game->singers[0]->m_ownsHuman, 0);
}

// Setup asks for the room's sheets and starts the ambience, then stays in its state until sheet
// 475 has loaded. The refused sheet 151 must not block it, since it would not arrive at all.
TEST_F(KaraokeVisit, TheRoomHoldsItsSheetsAndAmbienceAndWaitsForTheAwaitedSheetBeforePlacingAnyone) {
    MountData();
    CScenarioState::SetNamedFlag(602, 1);
    sound.pending.insert(475);  // the awaited sheet is still loading
    sound.refused.insert(151);  // one the sound layer cannot take: not held, not waited for
    MakeGame();
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(game->current, eKaraokeSetup);
    // The requested state is checked as well as the current one, which rules out a change that is
    // already on its way.
    EXPECT_EQ(game->requested, eKaraokeSetup);
    // A sheet counts as held from the moment it is asked for, so 475 shows one hold although it is
    // still loading.
    for (uint32_t sheet : {3u, 1458u, 475u}) EXPECT_EQ(sound.SheetHolds(sheet), 1) << sheet;
    EXPECT_EQ(sound.SheetHolds(151), 0);
    ASSERT_NE(game->ambienceStream, kKaraokeNoStream);
    EXPECT_EQ(sound.Find(game->ambienceStream)->path, kKaraokeAmbiencePath);
    EXPECT_TRUE(sound.Find(game->ambienceStream)->started);

    sound.pending.clear();
    for (int i = 0; i < 40 && game->current != eKaraokeMainMenu; ++i) Frame();
    ASSERT_EQ(game->current, eKaraokeMainMenu);
    MiniGameKaraoke::DeleteInstance(&game);
    EXPECT_TRUE(sound.sheets.empty());  // every sheet the visit held is let go
}

// A song load waits for several things at once. The test meets the others, so that the cue sheet
// is the only one left, and then lets it arrive.
TEST_F(KaraokeVisit, ASongWaitsForItsSheetAndLetsItGoWhenTheSongEnds) {
    const std::vector<uint8_t> chart = zelk_test::write_karaoke_chart(zelk_test::KaraokeChartSpec{});
    MountData({{"karaoke_tamsel.bin", std::string(chart.begin(), chart.end()), 0, -1},
               {"artwork_back_tamsel.dds", zelk_test::small_dds(1), 0, -1}});
    zelk_test::ScopedGraphics graphics(false);  // the artwork becomes a texture
    MakeGame();
    zelk_test::CseProjects::Pump();  // the pack is mounted
    game->layoutMain = new CCSEObjAll("pjs_mg_karaoke", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(*game->layoutMain, 0));
    game->context = 0;
    game->songIndex = 6;  // performance 2: sheet 1458
    game->difficulty = 1;
    ASSERT_EQ(KaraokeSongCueSheet(0, 6), 1458u);
    sound.pending.insert(1458);
    game->SongLoadEnter();
    EXPECT_EQ(game->songCueSheet, 1458u);
    // Sheet 1458 is also one of the room's sheets. Setup has not run in this test, so the single
    // hold comes from the song load alone.
    EXPECT_EQ(sound.SheetHolds(1458), 1);
    zelk_test::CseProjects::Pump();
    sound.Find(game->backingStream)->started = true;
    game->requested = eKaraokeStateCount;
    // The load also holds the screen for more than 120 frames, so 200 updates run past that and
    // leave only the pending sheet in the way.
    for (int i = 0; i < 200; ++i) game->SongLoadUpdate();
    EXPECT_EQ(game->requested, eKaraokeStateCount);  // held back by the sheet alone
    sound.pending.clear();
    for (int i = 0; i < 200 && game->requested != eKaraokeSinging; ++i) game->SongLoadUpdate();
    EXPECT_EQ(game->requested, eKaraokeSinging);
    game->SingingExit();
    EXPECT_EQ(game->songCueSheet, 0u);
    EXPECT_EQ(sound.SheetHolds(1458), 0);
    // The graphics object is a local and goes at the end of this test, before the fixture's
    // TearDown. Leaving the game to TearDown would free its textures too late.
    MiniGameKaraoke::DeleteInstance(&game);  // its textures go while the graphics are up
}

// With no story slot set the context is 15, the free visit without a partner. Because slot 602 is
// still clear, the visit goes through the introduction once and sets the slot.
TEST_F(KaraokeVisit, TheFirstFreeVisitHasOnlyThePlayerAndPassesTheIntroduction) {
    MountData();
    MakeGame();
    bool introduced = false;
    for (int i = 0; i < 60 && game->current != eKaraokeMainMenu; ++i) {
        Frame();
        // The introduction is over by the time the menu opens, so the state is sampled in each
        // frame instead of after the loop.
        introduced |= game->current == eKaraokeIntroduction;
    }
    ASSERT_EQ(game->current, eKaraokeMainMenu);
    EXPECT_TRUE(introduced);
    EXPECT_EQ(CScenarioState::TestNamedFlag(602, 1), 1);
    EXPECT_EQ(game->context, 15u);
    EXPECT_EQ(game->songIndex, 1u);
    EXPECT_EQ(game->singers[1], nullptr);
    EXPECT_EQ(game->singers[0]->m_locator, 0x1630034u);
}

// Each row leaves out one file or the buffered stream and runs the load until it asks for another
// state. A missing file ends the visit, while a stream that is not ready yet only keeps it
// waiting.
TEST_F(KaraokeVisit, SongLoadMakesTheSongsFilesAndAFileThatCannotBeReadEndsTheVisit) {
    // Context 8, song 3: its chart, its artwork and (in the chart) one lyric picture, each present or not, and
    // its backing stream buffered (playing) or not yet.
    struct Case {
        const char* what;
        bool chart, artwork, picture, backingPlays;
        int32_t requested;
    } cases[] = {
        {"every file", true, true, true, true, eKaraokeSinging},
        {"backing not yet playing", true, true, true, false, eKaraokeSongLoad},
        {"no chart", false, true, true, true, eKaraokeExit},
        {"no artwork", true, false, true, true, eKaraokeExit},
        {"no lyric picture", true, true, false, true, eKaraokeExit},
    };
    for (const Case& c : cases) {
        zelk_test::KaraokeChartSpec spec;
        zelk_test::KaraokeLineSpec line;
        // One note, one timing and one picture name are enough for the load to count one line and
        // go on to fetch a picture that the chart itself names.
        line.notes = {{0, 0.5f, 0.0f, 0, 0}};
        line.timings = {{24, 0, 1000}};
        line.picture = "lyric_0.dds";
        spec.lines = {line};
        const std::vector<uint8_t> chart = zelk_test::write_karaoke_chart(spec);
        std::vector<zelk_test::ParMember> files;
        // A file that should be missing is simply not put into the archive, so the loader meets a
        // real failed read.
        if (c.chart) files.push_back({"karaoke_ballade.bin", std::string(chart.begin(), chart.end()), 0, -1});
        if (c.artwork) files.push_back({"artwork_back_ballade.dds", zelk_test::small_dds(1), 0, -1});
        if (c.picture) files.push_back({"lyric_0.dds", zelk_test::small_dds(2), 0, -1});
        MountData(files);
        // Held by pointer so that it can be destroyed inside the pass, after the game and its
        // textures but before the next row.
        auto graphics = std::make_unique<zelk_test::ScopedGraphics>(false);  // the pictures become textures
        MakeGame();
        zelk_test::CseProjects::Pump();  // the pack is mounted
        game->layoutMain = new CCSEObjAll("pjs_mg_karaoke", 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*game->layoutMain, 0));
        game->context = 8;
        game->songIndex = 3;
        game->difficulty = 1;
        game->SongLoadEnter();
        ASSERT_NE(game->chartLoader, nullptr);
        EXPECT_STREQ(game->chartLoader->path, "data/minigame/karaoke/karaoke_ballade.bin");
        ASSERT_NE(game->artwork, nullptr);
        ASSERT_EQ(sound.streams.size(), 2u);
        EXPECT_EQ(sound.streams.back().path, "data/sound/stream/karaoke/ballade_kara.adx");  // the backing last
        EXPECT_EQ(game->backingStream, 2);
        EXPECT_NE(game->marker, nullptr);
        sound.Find(game->backingStream)->buffered = c.backingPlays;
        // The loop runs while the request stays at the load's own state, as it does in a frame
        // without a decision. In the row with the unbuffered stream it stops at the limit of 200,
        // and the request is still the same.
        game->requested = eKaraokeSongLoad;
        int frames = 0;
        for (; game->requested == eKaraokeSongLoad && frames < 200; ++frames) {
            // The file jobs move forward only when pumped. Without this the load would wait for
            // its files until the limit.
            zelk_test::CseProjects::Pump();
            game->SongLoadUpdate();
        }
        EXPECT_EQ(game->requested, c.requested) << c.what;
        if (c.requested == eKaraokeSinging) {
            EXPECT_EQ(game->lineCount, 1u);
            EXPECT_GT(frames, 120);  // every file in, then the two-second hold
            // The artwork that covers the screen as the song starts is clamped at its edges (address mode 3).
            ASSERT_GE(game->artwork->texture, 0);
            // Each direction has its address mode in three bits, starting at bit 3. Shifting by 3
            // and masking with 0x3F takes both, and mode 3 in each gives 27.
            EXPECT_EQ((vqd::gs_texture_sampler_word(game->artwork->texture) >> 3) & 0x3F, 3u | 3u << 3);
            EXPECT_EQ(game->chartLoader, nullptr);
        }
        // The order matters: the game frees its textures while the graphics are still up, then the
        // graphics go, and the archive and layouts are released last. The streams are cleared so
        // that the next row counts two again.
        MiniGameKaraoke::DeleteInstance(&game);
        graphics.reset();
        sound.streams.clear();
        vqd::archive_unmount(packMount);
        packMount = 0;
        delete layouts;
        layouts = nullptr;
    }
}

// A stream that was never opened cannot become ready, so waiting for it would not end. The load
// has to tell this apart from a stream that is only not buffered yet.
TEST_F(KaraokeVisit, ASongWithoutABackingStreamEndsTheVisitInsteadOfWaiting) {
    MakeGame();
    game->context = 15;
    game->songIndex = 0;
    game->SongLoadEnter();
    // Both loaders are removed and nulled so that no file is outstanding and the missing stream
    // alone decides the result of the single update.
    delete game->chartLoader;
    game->chartLoader = nullptr;
    delete game->artwork;
    game->artwork = nullptr;
    game->backingStream = kKaraokeNoStream;
    game->requested = eKaraokeSongLoad;
    game->SongLoadUpdate();
    EXPECT_EQ(game->requested, eKaraokeExit);
}

// Leaving the load state places the singers, and the place depends on who sings. The same song 8
// puts the player in different spots in contexts 4, 15 and 17, and in context 17 nobody is the
// active singer.
TEST_F(KaraokeVisit, SingersTakeTheirPlacesForTheSong) {
    MakeGame();
    struct Case {
        uint32_t context, song;
        uint32_t playerSpot;
        int32_t playerReaction;
        int32_t active;  // 0 the player, 1 the partner, -1 none
    } cases[] = {
        {4, 1, 0x1630038, 2, 0},
        {15, 8, 0x1630038, 9, 0},
        {16, 8, 0x1630038, 9, 0},
        {17, 8, 0x1630034, 1, -1},
        {4, 8, 0x1A90000, 9, 0},
        {4, 5, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // The singers are replaced for each row so that no place or reaction from the previous row
        // can pass as a result. On the first pass the pointers may be null, which delete accepts.
        delete game->singers[0];
        delete game->singers[1];
        game->singers[0] = new KaraokeSinger(0, 1);
        // Contexts from 15 up are free visits and have no partner.
        game->singers[1] = c.context < 15 ? new KaraokeSinger(2, 2) : nullptr;
        game->context = c.context;
        game->songIndex = c.song;
        game->SongLoadExit();
        EXPECT_EQ(game->singers[0]->m_locator, c.playerSpot) << c.context << "," << c.song;
        EXPECT_EQ(game->singers[0]->GetReaction(), c.playerReaction) << c.context << "," << c.song;
        KaraokeSinger* active = c.active < 0 ? nullptr : game->singers[c.active];
        EXPECT_EQ(game->activeSinger, active) << c.context << "," << c.song;
    }
    // These checks read the singers of the last row, context 4 with song 5, where the partner
    // sings and the player looks on. A row added after it would change what they test.
    EXPECT_EQ(game->singers[1]->m_locator, 0x1630038u);
    EXPECT_EQ(game->singers[1]->GetReaction(), 2);
    EXPECT_EQ(game->singers[0]->m_lookAt, 0x1630037u);
}

// Walks the end of a visit by hand in the order the game takes it: end of song, ranking, closing
// talk, leaving. The outcome slots are compared only at the end of that path.
TEST_F(KaraokeVisit, APartnerVisitEndsWithItsChallengesAndOutcomeByScore) {
    MakeGame();
    struct Case {
        float score;
        int32_t challenge;
        int32_t success, failure;
        int32_t outcomeSlot;  // the one outcome slot set
    } cases[] = {
        {754.3f, 1359, 1, 0, 589},  // 750 reaches the 750 challenge, tier 2
        {849.0f, 1360, 0, 1, 589},  // 840 misses 850
        {955.0f, 1390, 1, 0, 588},  // tier 0
        {600.0f, 0, 0, 0, 590},     // no challenge running; tier 4
    };
    for (const Case& c : cases) {
        ClearSlots();
        if (c.challenge != 0) CScenarioState::SetNamedFlag(c.challenge, 1);
        // Repeats what creating the game does for an open challenge. The game is made once for all
        // rows here, so that step would otherwise be missing.
        CScenarioState::SetNamedFlag(1394, c.challenge != 0 ? 1 : 0);  // set when the game began
        game->context = 3;  // a partner who never asks for another song
        game->songIndex = 5;
        game->score = c.score;
        // The same game serves all rows and the outcome builds up from song to song, so it has to
        // start at 0 again.
        game->visitOutcome = 0;
        game->SingingExit();
        game->RankingEnter();
        EXPECT_EQ(game->returnState, eKaraokeAfterTalk);
        game->AfterTalkEnter();
        // The challenge is judged on the rounded score. 754.3 counts as 750 and just passes, which
        // sets 1393 and clears 1394. 849 counts as 840, misses 850 and leaves the failure set.
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.success) << c.score;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.failure) << c.score;
        EXPECT_EQ(UpdateUntilRequest(&MiniGameKaraoke::AfterTalkUpdate), eKaraokeLeave);
        game->LeaveEnter();
        EXPECT_EQ(game->camera->m_shot, 4);
        EXPECT_EQ(UpdateUntilRequest(&MiniGameKaraoke::LeaveUpdate), eKaraokeExit);
        // All three slots are read, so a second outcome left set is caught as well as a missing
        // one.
        for (int32_t slot : {588, 589, 590})
            EXPECT_EQ(CScenarioState::TestNamedFlag(slot, 1), slot == c.outcomeSlot ? 1 : 0) << c.score << " slot " << slot;
    }
}

// The ranking board decides where to go next, partly from the number of songs sung in this visit.
// A free visit allows a second song and then leaves.
TEST_F(KaraokeVisit, AFreeVisitGoesBackToTheMenuAfterItsFirstSongAndLeavesAfterTheSecond) {
    MakeGame();
    game->context = 16;
    game->songIndex = 8;
    game->score = 500.0f;
    game->SingingExit();
    game->RankingEnter();
    EXPECT_EQ(game->returnState, eKaraokeMainMenu);
    game->SingingExit();
    game->RankingEnter();
    EXPECT_EQ(game->returnState, eKaraokeLeave);
    // The ranking opened from the menu returns there.
    game->RankingEnter();
    EXPECT_EQ(game->returnState, eKaraokeMainMenu);
    EXPECT_TRUE(game->returningToMenu);
}

// The first half checks how the outcome of a duet is added to an earlier one. The second checks
// the partner's offer of another song, once accepted and once declined.
TEST_F(KaraokeVisit, ADuetAfterTalkFoldsTheOutcomeAndAPartnerMayAskForAnotherSong) {
    MakeGame();
    game->context = 4;
    game->songIndex = 8;
    game->finalScore = 900;
    game->visitOutcome = 1;
    game->RankingEnter();  // opened from the menu: no song has ended
    // Set by hand in place of an ended song. The board opened just before it had no such mark, and
    // only this second one leads on to the duet's talk.
    game->songEnded = true;
    game->RankingEnter();
    EXPECT_EQ(game->returnState, eKaraokeAfterTalkDuet);
    game->AfterTalkDuetEnter();
    EXPECT_EQ(game->visitOutcome, 2);  // 1 + 2 is above 2
    // Context 4 asks again after a good score when the talk's answer is 0.
    game->songIndex = 5;
    // 760 is good enough for the offer, and the answer 0 accepts it. The visit returns to the song
    // list with song 1 already selected, and againFlag records that the offer was taken.
    game->finalScore = 760;
    game->AfterTalkEnter();
    game->menuChoice = 0;
    EXPECT_EQ(UpdateUntilRequest(&MiniGameKaraoke::AfterTalkUpdate), eKaraokeSongSelect);
    EXPECT_TRUE(game->againFlag);
    EXPECT_EQ(game->songIndex, 1u);
    game->menuChoice = 1;
    game->finalScore = 950;
    game->AfterTalkEnter();
    EXPECT_EQ(UpdateUntilRequest(&MiniGameKaraoke::AfterTalkUpdate), eKaraokeLeave);
    EXPECT_EQ(game->visitOutcome, 1);  // a declined offer turns the best outcome into the middle one
}

// The visit's menus with a conversation host whose talk runs until the test lets it end.
class KaraokeMenus : public KaraokeVisit {
protected:
    // The game is made but no frame is run, so tests enter the menu states directly. The window
    // layout that the setup would load is built here instead, because the menus need it.
    void SetUp() override {
        KaraokeVisit::SetUp();
        MountData();
        MakeGame();
        game->layoutWindow = new CCSEObjAll("pjs_mg_karaoke_window", 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*game->layoutWindow));
        talk = conversation;
    }
    // The pause request is what the game reads as a running talk. It stays as set until the test
    // changes it, so a test decides how long a talk lasts.
    void TalkBusy(bool busy) { talk->pauseRequestA = busy ? 1 : 0; }
    // The window closes on a choice, as if confirmed and its closing animation played.
    void Choose(int32_t choice) {
        // Only the window's result is written here. The game acts on it in its next update, so a
        // caller has to run that update before checking anything.
        ASSERT_NE(game->window, nullptr);
        game->window->choice = choice;
        game->window->state = 4;
    }
    CCCC* talk = nullptr;
};

// The hiding is part of the game's general frame and not of one state. The test therefore parks
// the game in the finished state, where no menu code touches the objects.
TEST_F(KaraokeMenus, WhileATalkRunsTheWindowsTwoObjectsAreHiddenAgainEveryFrame) {
    game->SetupExit();
    ASSERT_NE(game->windowObjects[0], nullptr);
    game->current = game->requested = eKaraokeFinished;
    // The frame has to get past the loading of the pack first, so up to 20 frames are run before
    // the objects are shown.
    for (int i = 0; i < 20 && !game->packLoader->loaded; ++i) Frame();
    game->ShowWindowObjects();
    Frame();
    EXPECT_FALSE(game->windowObjects[0]->IsHidden());  // no talk: left as the state showed them
    TalkBusy(true);
    Frame();
    EXPECT_TRUE(game->windowObjects[0]->IsHidden());
    EXPECT_TRUE(game->windowObjects[1]->IsHidden());
    TalkBusy(false);
}

// Steps through a partner visit's menu: the greeting, the window, each choice, the room's talk and
// the talk before the song list. A running talk has to hold back whatever follows it.
TEST_F(KaraokeMenus, APartnerTalksBeforeTheMenuOpensAndEachChoiceLeadsToItsState) {
    game->context = 4;
    game->partnerModel = 0x630050;
    // The partner is built by hand because the setup that would place one has not run.
    game->singers[1] = new KaraokeSinger(2, 0x630050);
    TalkBusy(true);
    // Requests are counted from here, so only the new talk is measured, whatever was asked before.
    const int32_t before = talk->m_talkRequests;
    game->MainMenuEnter();
    ASSERT_EQ(talk->m_talkRequests, before + 1);
    EXPECT_EQ(talk->m_lastTalk.speaker, 0x630050);
    EXPECT_EQ(talk->m_lastTalk.variant, 0);
    EXPECT_EQ(talk->m_lastTalk.number, 16);
    game->MainMenuUpdate();
    EXPECT_EQ(game->window, nullptr);  // not while the partner talks
    TalkBusy(false);
    game->MainMenuUpdate();
    ASSERT_NE(game->window, nullptr);
    EXPECT_EQ(game->fontMode, 2);
    struct Case {
        int32_t choice, state;
    } cases[] = {{5, eKaraokeExit},   {4, eKaraokeMenuTalk},  {1, eKaraokeRanking}, {2, eKaraokeRequestRanking},
                 {3, eKaraokeSongTalk}, {0, eKaraokeSongTalk}};
    for (const Case& c : cases) {
        // The update that handled the last choice also closed the window. One more update opens it
        // again, since no talk is running.
        if (game->window == nullptr) game->MainMenuUpdate();
        Choose(c.choice);
        game->requested = eKaraokeStateCount;
        game->MainMenuUpdate();
        EXPECT_EQ(game->requested, c.state) << "choice " << c.choice;
        // The choice is kept as the cursor, so the menu opens on the same entry when the player
        // comes back.
        EXPECT_EQ(game->menuCursor, c.choice);
        EXPECT_EQ(game->window, nullptr);
    }
    // The room's talk, then back to the menu without the partner's talk again.
    game->MenuTalkEnter();
    EXPECT_EQ(talk->m_lastTalk.speaker, 0x1630085);
    EXPECT_EQ(talk->m_lastTalk.number, 17);
    TalkBusy(true);
    game->requested = eKaraokeStateCount;
    game->MenuTalkUpdate();
    // While the talk is running the update must not request anything, so the mark set before it is
    // still there.
    EXPECT_EQ(game->requested, eKaraokeStateCount);
    TalkBusy(false);
    game->MenuTalkUpdate();
    EXPECT_EQ(game->requested, eKaraokeMainMenu);
    EXPECT_TRUE(game->returningToMenu);
    const int32_t requests = talk->m_talkRequests;
    game->MainMenuEnter();
    // returningToMenu is set by now, and it makes the menu skip the partner's greeting. The count
    // of requests therefore stays the same.
    EXPECT_EQ(talk->m_talkRequests, requests);
    // The partner's talk before the song list.
    game->SongTalkEnter();
    EXPECT_EQ(talk->m_lastTalk.variant, 1);
    EXPECT_EQ(UpdateUntilRequest(&MiniGameKaraoke::SongTalkUpdate), eKaraokeSongSelect);
}

// The list is finished twice, and the partner's sheet still has a single hold. A second hold would
// keep the sheet loaded after the game lets go once.
TEST_F(KaraokeMenus, TheFirstChosenSongLoadsThePartnersSheetOnceForTheVisit) {
    game->context = 4;
    for (int song = 0; song < 2; ++song) {
        game->SongSelectEnter();
        ASSERT_NE(game->musicSelect, nullptr);
        // State 5 marks a list that has finished with a choice. Setting it skips the input and the
        // animation.
        game->musicSelect->state = 5;
        game->SongSelectUpdate();
        EXPECT_EQ(game->requested, eKaraokeSongLoad);
    }
    EXPECT_EQ(game->partnerSheet, 1555u);
    EXPECT_EQ(sound.SheetHolds(1555), 1);
    MiniGameKaraoke::DeleteInstance(&game);
    EXPECT_EQ(sound.SheetHolds(1555), 0);
}

// The mark's visibility is set again on each update from whether an event action exists, so it
// returns by itself when the scene ends.
TEST_F(KaraokeMenus, TheSongListsDecisionMarkStaysHiddenWhileACutSceneRuns) {
    game->context = 15;
    game->SongSelectEnter();
    KaraokeCSEMusicSelect* select = game->musicSelect;
    ASSERT_NE(select, nullptr);
    // The list opens over several frames and takes no part in the test before it reaches state 1.
    // The pump moves its files forward.
    for (int i = 0; i < 50 && select->state == 0; ++i) {
        game->SongSelectUpdate();
        zelk_test::CseProjects::Pump();
    }
    ASSERT_EQ(select->state, 1);
    KaraokeMenuInput confirm;
    confirm.confirm = true;
    select->Step(confirm);  // the song
    select->Step(confirm);  // the style: the decision mark comes up
    ASSERT_EQ(select->state, 2);
    ASSERT_NE(select->decision, nullptr);
    game->SongSelectUpdate();
    EXPECT_FALSE(select->decision->IsHidden());
    // Creating the action is enough to count as a running scene. It has to be destroyed through
    // the manager and not deleted directly.
    auto* scene = new CActionEvent(kActionIdEvent, 2, 2, kActionNoParent);
    game->SongSelectUpdate();
    EXPECT_TRUE(select->decision->IsHidden());
    manager->DestroyAction(scene);
    game->SongSelectUpdate();
    EXPECT_FALSE(select->decision->IsHidden());
}

// Follows a free visit through the menu, the flashback, the song list and back, and ends with the
// return after a song. Choice 3 leads to the flashback here, where a partner visit has a talk.
TEST_F(KaraokeMenus, AFreeVisitOffersTheFlashbackAndTheSongListHandsOverTheSongAndStyle) {
    zelk_test::KaraokeRecordSpec spec;
    spec.songs[8] = {2, 700, 820};
    spec.flashbackMask = 0x80000000u;  // performance 0 seen: the player's talk takes variant 0
    const std::vector<uint8_t> block = zelk_test::write_karaoke_record(spec);
    // The record has to be in place before the menu is entered, because the choice of the player's
    // talk depends on the flashback mask.
    std::memcpy(save.Section(21), block.data(), block.size());
    game->context = 16;
    game->playerModel = 0xA90004;
    game->MainMenuEnter();
    EXPECT_EQ(talk->m_lastTalk.speaker, 0xA90004);
    EXPECT_EQ(talk->m_lastTalk.variant, 0);
    EXPECT_EQ(game->menuChoice, 0);
    game->MainMenuUpdate();
    Choose(3);
    game->MainMenuUpdate();
    EXPECT_EQ(game->requested, eKaraokeFlashBack);
    game->MainMenuUpdate();
    Choose(0);
    game->MainMenuUpdate();
    EXPECT_EQ(game->requested, eKaraokeSongSelect);  // no talk before the list in a free visit
    game->SongSelectEnter();
    ASSERT_NE(game->musicSelect, nullptr);
    // Contexts 15 and 16 do not share one list: context 16 offers three songs, so the list's first
    // row is song 8 and not song 0.
    EXPECT_EQ(game->musicSelect->count, 3);  // 8, 9 and 10
    game->musicSelect->style = 1;
    game->musicSelect->state = 5;
    game->SongSelectUpdate();
    EXPECT_EQ(game->requested, eKaraokeSongLoad);
    EXPECT_EQ(game->songIndex, 8u);
    EXPECT_EQ(game->difficulty, 1u);
    // The best score comes from the song's word, the 820 of the spec, and not from the last score
    // of 700.
    EXPECT_EQ(game->previousBest, 820);
    EXPECT_EQ(game->musicSelect, nullptr);
    // A cancelled list goes back to the menu.
    game->SongSelectEnter();
    game->musicSelect->cancelled = 1;
    game->SongSelectUpdate();
    EXPECT_EQ(game->requested, eKaraokeMainMenu);
    EXPECT_TRUE(game->returningToMenu);
    // Back from leaving after a free visit's song: the covered room fades in before the player's talk.
    game->returningToMenu = false;
    ScreenFadeStart(60, 1.0f, kScreenFadeDefaultPriority);
    while (MiniGameKaraoke::FadeRamping()) ScreenFadeUpdate();
    const int32_t requests = talk->m_talkRequests;
    game->MainMenuEnter();
    // Step 0 means that the room is still covered. The talk waits for step 1, or the player would
    // speak behind a black screen.
    EXPECT_EQ(game->stateStep, 0);
    EXPECT_EQ(talk->m_talkRequests, requests);
    EXPECT_EQ(game->camera->m_shot, 0);
    for (int i = 0; i < 100 && game->stateStep == 0; ++i) {
        game->MainMenuUpdate();
        ScreenFadeUpdate();
    }
    EXPECT_EQ(game->stateStep, 1);
    EXPECT_EQ(talk->m_talkRequests, requests + 1);
    EXPECT_TRUE(ScreenFadeIsClear());
}

// Sings one song into an empty record, so both boards have a known first row: song 4 with 900
// points, and song 4 sung once.
TEST_F(KaraokeMenus, TheBoardsShowTheRecordsAndLeadOnOnceClosed) {
    game->context = 15;
    game->songIndex = 4;
    game->score = 905.0f;
    game->SingingExit();  // ranks first on an empty record
    ASSERT_EQ(game->rankingPosition, 0);
    game->RankingEnter();
    ASSERT_NE(game->ranking, nullptr);
    EXPECT_EQ(game->ranking->fromMenu, 0);
    EXPECT_EQ(game->ranking->entries[0].score, 900);
    EXPECT_EQ(game->ranking->entries[0].song, 4);
    // The row of the score just made is marked, using the position found at the end of the song.
    // The second row shows that the mark does not spread.
    EXPECT_EQ(game->ranking->entries[0].highlight, 1);
    EXPECT_EQ(game->ranking->entries[1].highlight, 0);
    // The state's frames (its update, then the layouts' pass): a number of them, or until the game moves on.
    auto run = [&](void (MiniGameKaraoke::*update)(), int frames) {
        // Clearing the request first lets the loop stop on a new one. The layout frames are part
        // of the loop because the boards wait for their animations, which would not move
        // otherwise.
        game->requested = eKaraokeStateCount;
        for (int i = 0; i < frames && game->requested == eKaraokeStateCount; ++i) {
            (game->*update)();
            zelk_test::CseProjects::Pump();
            zelk_test::CseProjects::Frames(1);
        }
    };
    KaraokeMenuInput close;
    close.confirm = true;
    run(&MiniGameKaraoke::RankingUpdate, 10);
    EXPECT_EQ(game->requested, eKaraokeStateCount);  // the board is still up
    ASSERT_NE(game->ranking, nullptr);
    ASSERT_EQ(game->ranking->state, 1);
    // Closing only starts the animation here. The board is removed, and the next state requested,
    // in the frames that follow.
    game->ranking->Step(close);
    run(&MiniGameKaraoke::RankingUpdate, 100);  // it closes as its rows' closing animation ends
    EXPECT_EQ(game->requested, eKaraokeMainMenu);  // after the free visit's first song
    EXPECT_EQ(game->ranking, nullptr);
    // The songs by times sung, from the menu.
    game->RequestRankingEnter();
    ASSERT_NE(game->requestRanking, nullptr);
    EXPECT_EQ(game->requestRanking->entries[0].song, 4);
    EXPECT_EQ(game->requestRanking->entries[0].count, 1);
    run(&MiniGameKaraoke::RequestRankingUpdate, 10);
    ASSERT_NE(game->requestRanking, nullptr);
    ASSERT_EQ(game->requestRanking->state, 1);
    // The flag is set on entering this board, since it can only have been opened from the menu.
    // That way the partner's or player's talk is not repeated afterwards.
    EXPECT_TRUE(game->returningToMenu);
    game->requestRanking->Step(close);
    run(&MiniGameKaraoke::RequestRankingUpdate, 100);
    EXPECT_EQ(game->requested, eKaraokeMainMenu);
    EXPECT_TRUE(game->returningToMenu);
    EXPECT_EQ(game->requestRanking, nullptr);
}

// The visit may finish only under a fully covered screen, so the fade has to be complete by the
// time the finished state is requested.
TEST_F(KaraokeMenus, LeavingFadesOutAndThenFinishes) {
    game->ExitEnter();
    EXPECT_EQ(UpdateUntilRequest(&MiniGameKaraoke::ExitUpdate), eKaraokeFinished);
    EXPECT_TRUE(ScreenFadeIsOpaque());
    ScreenFadeReset();
}

}  // namespace
