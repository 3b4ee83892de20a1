// Judging and scoring of the song step: taps, mash notes and long notes against the cursor, grades into the
// score and gauge, and the song clock taken from the backing stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "src/stage/stage_action.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/file/file_archive.h"
#include "port/display_info_request.h"
#include "src/file/file_texture.h"
#include "src/minigame/06Karaoke/karaoke_flashback.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/recording_context.h"

namespace {

using namespace mng_karaoke;
using zelk_test::KaraokeChartSpec;
using zelk_test::KaraokeLineSpec;
using zelk_test::KaraokeNoteSpec;

constexpr float C = kKaraokeJudgeWindow;

// One line on page 0, row 0, one unit over the first second of the song: the cursor is the time in seconds.
KaraokeChartSpec OneLine(std::vector<KaraokeNoteSpec> notes) {
    KaraokeChartSpec spec;
    KaraokeLineSpec line;
    line.notes = std::move(notes);
    line.timings = {{24, 0, 1000}};
    line.endMs = 1000;
    spec.lines = {line};
    return spec;
}

class KaraokePlay : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        MakeGame();
    }
    // The cursor placed on the first line as the song step's cursor search would leave it.
    void At(float last, float now, uint32_t pressed = 0, uint32_t held = 0) {
        game->currentLine = game->lines[0];
        game->lastCursor = last;
        game->cursor = now;
        game->pressedBits = pressed;
        game->heldBits = held;
    }
    KaraokeNote& Note(uint32_t i, uint64_t line = 0) { return game->lines[line]->notes[i]; }
};

TEST_F(KaraokePlay, TapGradesByDistanceAndAWrongButtonNeitherScoresNorMisses) {
    struct Case {
        const char* what;
        float cursor;
        uint32_t pressed;
        int32_t grade;
        bool used;
    };
    const Case cases[] = {
        {"on the note", 0.0f, 0x2, 4, true},
        {"half a window off", 0.5f * C, 0x2, 3, true},
        {"exactly the window off", C, 0x2, 2, true},
        {"just outside", C * 1.01f, 0x2, 0, false},
        {"wrong button", 0.0f, 0x1, 0, false},
        {"two buttons at once", 0.0f, 0x3, 0, false},
        {"no press", 0.0f, 0x0, 0, false},
    };
    for (const Case& c : cases) {
        game->ReleaseSong();
        game->noteWeightTotal = 0;
        LoadChart(OneLine({{0, 0.0f, 0.0f, 1}}));
        game->score = 0.0f;
        At(c.cursor, c.cursor, c.pressed);
        EXPECT_EQ(game->JudgeTap(game->lines[0], 0), c.used) << c.what;
        EXPECT_EQ(Note(0).grade, c.grade) << c.what;
        EXPECT_EQ(game->score > 0.0f, c.grade >= 2) << c.what;
    }
    // A wrong press leaves the note open: it is still hit within its window, and missed once the cursor crosses
    // its far edge unhit.
    game->ReleaseSong();
    LoadChart(OneLine({{0, 0.1f, 0.0f, 1}, {0, 0.2f, 0.0f, 0}}));
    At(0.09f, 0.1f, 0x4);
    game->JudgeFrame();
    EXPECT_EQ(Note(0).grade, 0);
    At(0.1f, 0.1f + 0.5f * C, 0x2);
    game->JudgeFrame();
    EXPECT_EQ(Note(0).grade, 3);
    At(0.2f, 0.2f + C + 0.001f);
    game->JudgeFrame();
    EXPECT_EQ(Note(1).grade, 1);
    EXPECT_EQ(game->gradeCounts[1], 1);  // one grade 3
    EXPECT_EQ(game->gradeCounts[3], 1);  // one miss
}

TEST_F(KaraokePlay, OnePressJudgesOneNoteOnly) {
    // Two taps on one spot, and the first note of the next row waiting just past the line's end.
    KaraokeChartSpec spec = OneLine({{0, 0.5f, 0.0f, 0}, {0, 0.5f, 0.0f, 0}});
    KaraokeLineSpec next;
    next.row = 1;
    next.notes = {{0, 0.0f, 0.0f, 0}};
    next.timings = {{24, 1000, 2000}};
    spec.lines.push_back(next);
    LoadChart(spec);
    game->songTime = 600.0f;
    At(0.49f, 0.5f, 0x1);
    game->JudgeFrame();
    EXPECT_EQ(Note(0).grade, 4);
    EXPECT_EQ(Note(1).grade, 0);
    At(0.5f, 0.5f, 0x1);
    game->JudgeFrame();
    EXPECT_EQ(Note(1).grade, 4);
    // Near the end of the line a press takes the next row's first note early, but only when no note of this
    // line took it.
    At(0.99f, 1.0f, 0x1);
    game->JudgeFrame();
    EXPECT_EQ(Note(0, 1).grade, 4);
}

TEST_F(KaraokePlay, MashGradeTruncatesTheExpectedCountTimesItsRatio) {
    struct Case {
        float fraction4;  // with one second of window and one press expected a second, e x word 8 = fraction4
        int32_t presses;
        int32_t grade;
    };
    const Case cases[] = {
        {0.9f, 1, 4},  // trunc(0.9) = 0: one press is above it
        {1.1f, 1, 3},  // trunc(1.1) = 1: not above; above trunc(e x word 9) = 0
        {1.1f, 2, 4},
        {0.9f, 0, 1},  // no press: a miss
    };
    for (const Case& c : cases) {
        KaraokeChartSpec spec = OneLine({{1, 0.1f, 0.5f, 0}});
        spec.mashPerSecond = 1;
        spec.fraction4 = c.fraction4;
        spec.fraction3 = 0.5f;
        game->ReleaseSong();
        LoadChart(spec);
        KaraokeNote& note = Note(0);
        note.windowTime = 0.0f;
        note.closeTime = 1000.0f;
        note.presses = c.presses;
        EXPECT_EQ(game->MashGrade(note), c.grade) << c.fraction4 << " " << c.presses;
    }
    // Through the song step: the window opens when the cursor reaches it, each matching press counts, and the
    // note is graded when the cursor crosses its end.
    KaraokeChartSpec spec = OneLine({{1, 0.1f, 0.5f, 0}});
    spec.mashPerSecond = 2;
    spec.fraction4 = 1.0f;
    spec.fraction3 = 0.5f;
    game->ReleaseSong();
    LoadChart(spec);
    game->songTime = 100.0f;
    At(0.09f, 0.1f, 0x1);
    EXPECT_TRUE(game->JudgeMash(game->lines[0], 0));
    game->songTime = 300.0f;
    At(0.29f, 0.3f, 0x2);  // another button: not counted
    EXPECT_FALSE(game->JudgeMash(game->lines[0], 0));
    game->songTime = 600.0f;
    At(0.49f, 0.5f);
    game->JudgeMash(game->lines[0], 0);
    EXPECT_EQ(Note(0).presses, 1);
    EXPECT_FLOAT_EQ(Note(0).closeTime - Note(0).windowTime, 500.0f);
    EXPECT_EQ(Note(0).grade, 3);  // e = 1: trunc(1 x 1.0) = 1 is not passed; trunc(0.5) = 0 is
}

TEST_F(KaraokePlay, LongNoteGradesTheHeldShareOfItsSpan) {
    struct Case {
        float release;
        int32_t grade;
    };
    const float span = 0.5f + 2.0f * C;
    const Case cases[] = {{0.2f + 0.51f * span, 4}, {0.2f + 0.3f * span, 3}, {0.2f + 0.1f * span, 2}};
    for (const Case& c : cases) {
        game->ReleaseSong();
        LoadChart(OneLine({{2, 0.2f, 0.7f, 3}}));
        At(0.19f, 0.2f, 0x8, 0x8);
        EXPECT_TRUE(game->JudgeLong(game->lines[0], 0));
        At(0.2f, c.release - 0.01f, 0, 0x8);
        EXPECT_FALSE(game->JudgeLong(game->lines[0], 0));  // still held
        At(c.release - 0.01f, c.release, 0, 0);
        EXPECT_TRUE(game->JudgeLong(game->lines[0], 0));
        EXPECT_EQ(Note(0).presses, c.grade) << c.release;
    }
    // Never pressed: a miss once the cursor is past the window.
    game->ReleaseSong();
    LoadChart(OneLine({{2, 0.2f, 0.7f, 3}}));
    At(0.7f, 0.75f);
    game->JudgeLong(game->lines[0], 0);
    EXPECT_EQ(Note(0).presses, 1);
}

TEST_F(KaraokePlay, ScoreAndGaugeStayInsideTheirBounds) {
    KaraokeChartSpec spec = OneLine({{0, 0.5f, 0.0f, 0}});
    spec.scoreMax = 1000;
    spec.gaugeMax = 100;
    spec.change4 = 30;
    spec.change1 = -70;
    LoadChart(spec);
    // One tap of weight 2 out of 2: every grade-4 tap is worth 2 x 1000 / 2 x 1.0.
    EXPECT_FLOAT_EQ(game->points[4], 1000.0f);
    struct Step {
        int32_t kind, grade;
        float score;
        int32_t gauge;
    };
    game->score = 0.0f;
    game->gauge = 50;
    const Step steps[] = {
        {0, 4, 1000.0f, 80}, {1, 4, 1000.0f, 100}, {0, 1, 1000.0f, 30}, {0, 1, 1000.0f, 0}, {2, 0, 1000.0f, 0},
    };
    for (const Step& s : steps) {
        game->ApplyGrade(s.kind, s.grade);
        EXPECT_FLOAT_EQ(game->score, s.score);
        EXPECT_EQ(game->gauge, s.gauge);
    }
    EXPECT_EQ(game->gradeCounts[0], 2);
    EXPECT_EQ(game->gradeCounts[3], 2);
}

TEST_F(KaraokePlay, NoNoteWeightGivesScoreScaleZero) {
    struct Case {
        const char* what;
        KaraokeChartSpec spec;
    };
    KaraokeChartSpec empty = OneLine({});
    KaraokeChartSpec refused = OneLine({{0, 0.5f, 0.0f, 0}});
    refused.unitTicks = 0;
    KaraokeChartSpec unknown = OneLine({{5, 0.5f, 0.0f, 0}});
    for (const Case& c : {Case{"no notes", empty}, Case{"refused chart", refused}, Case{"unknown kinds", unknown}}) {
        game->ReleaseSong();
        game->noteWeightTotal = 0;
        LoadChart(c.spec);
        EXPECT_EQ(game->noteWeightTotal, 0u) << c.what;
        EXPECT_EQ(game->scoreScale, 0.0f) << c.what;
        game->score = 0.0f;
        game->ApplyGrade(0, 4);
        EXPECT_EQ(game->score, 0.0f) << c.what;
        EXPECT_FALSE(std::isnan(game->score)) << c.what;
        EXPECT_EQ(report.problems != 0, c.spec.unitTicks == 0) << c.what;
    }
}

TEST_F(KaraokePlay, TheSongEndsOnlyOnceTheSpotFadeHasGivenTheScreenBack) {
    KaraokeChartSpec spec = OneLine({{0, 0.5f, 0.0f, 1}});
    KaraokeLineSpec second;
    second.page = 1;
    second.timings = {{24, 1000, 2000}};
    second.showMs = 1000;
    second.endMs = 2000;
    spec.lines.push_back(second);
    LoadChart(spec);
    game->backingStream = sound.PrepareStream("data/sound/stream/karaoke/song.adx");
    game->current = game->requested = eKaraokeSinging;
    game->SingingEnter();
    sound.streams[0].seconds = 1.5f;
    game->SingingUpdate();
    ASSERT_EQ(game->page, 1);
    // The stream ends while a spot performance fades back from white.
    game->spotState = 4;
    ASSERT_NE(game->fader, nullptr);
    game->fader->current = 0xFFFFFFFFu;
    game->fader->Start(2, 0);
    sound.StopStream(game->backingStream, 0);
    delete game->packLoader;  // the frame step runs the song (no pack in this test)
    game->packLoader = nullptr;
    int frames = 0;
    for (; frames < 60 && game->requested == eKaraokeSinging; ++frames) {
        const int32_t faderBefore = game->fader->state;
        Frame();
        if (game->requested == eKaraokeSinging) { EXPECT_NE(faderBefore, 0) << frames; }
    }
    EXPECT_EQ(game->requested, eKaraokeScoring);
    EXPECT_EQ(game->fader->state, 0);
    EXPECT_EQ(game->spotState, 0);
    EXPECT_GE(frames, 29);  // the 30-frame fade runs out first
}

// The karaoke room on a stage: the game holds the stage's event textures back while it runs, hands the lyrics
// texture to the room's screens every singing frame and gives the stage its own look back at the end.
using KaraokeRoomStage = zelk_test::KaraokeTest;
TEST_F(KaraokeRoomStage, TheRoomsScreensShowTheLyricsWhileTheStageKeepsItsEventTexturesBack) {
    auto* stage = new CActionStage(7, 2, 2, kActionNoParent);
    MakeGame();
    EXPECT_EQ(stage->texturePacks.texturePackSuppress, 1);
    LoadChart(OneLine({{0, 0.5f, 0.0f, 1}}));
    game->backingStream = sound.PrepareStream("data/sound/stream/karaoke/song.adx");
    game->lyricsTexture = 77;
    game->SingingEnter();
    game->SingingUpdate();
    EXPECT_EQ(stage->GetMeshPartValue(0), 77);
    MiniGameKaraoke::DeleteInstance(&game);
    EXPECT_EQ(stage->GetMeshPartValue(0), 0);
    EXPECT_EQ(stage->texturePacks.texturePackSuppress, 0);
}

TEST_F(KaraokePlay, SongClockIsTheBackingStreamsTimeAndAStreamThatFailsNeverEndsTheSong) {
    KaraokeChartSpec spec = OneLine({{0, 0.5f, 0.0f, 1}});
    KaraokeLineSpec second;
    second.page = 1;
    second.timings = {{24, 1000, 2000}};
    second.showMs = 1000;
    second.endMs = 2000;
    spec.lines.push_back(second);
    LoadChart(spec);
    game->backingStream = sound.PrepareStream("data/sound/stream/karaoke/song.adx");
    game->current = game->requested = eKaraokeSinging;
    game->SingingEnter();
    ASSERT_TRUE(sound.IsStreamStarted(game->backingStream));
    sound.streams[0].seconds = 0.25f;
    game->SingingUpdate();
    EXPECT_FLOAT_EQ(game->songTime, 250.0f);
    EXPECT_NEAR(game->cursor, 0.25f, 1e-6f);
    EXPECT_EQ(game->lastSongTime, 0.0f);
    // A press on the note as the clock reaches it.
    sound.streams[0].seconds = 0.5f;
    game->pressedBits = 0x2;
    game->SingingUpdate();
    EXPECT_EQ(Note(0).grade, 4);
    // The stream stops on page 0: the song goes on; once the cursor has reached a later page, it ends.
    game->pressedBits = 0;
    sound.StopStream(game->backingStream, 0);
    game->SingingUpdate();
    EXPECT_EQ(game->requested, eKaraokeSinging);
    game->SingingEnter();
    sound.streams[0].seconds = 1.5f;
    game->SingingUpdate();
    EXPECT_EQ(game->page, 1);
    sound.StopStream(game->backingStream, 0);
    game->SingingUpdate();
    EXPECT_EQ(game->requested, eKaraokeScoring);

    // A backing stream that never starts leaves the clock at 0: nothing is judged and the song does not end.
    game->ReleaseSong();
    LoadChart(OneLine({{0, 0.0f, 0.0f, 1}}));
    game->backingStream = sound.PrepareStream("data/sound/stream/karaoke/broken.adx");
    sound.streams.back().fails = true;
    game->requested = eKaraokeSinging;
    game->SingingEnter();
    for (int i = 0; i < 5; ++i) game->SingingUpdate();
    EXPECT_EQ(game->songTime, 0.0f);
    EXPECT_EQ(game->requested, eKaraokeSinging);
}

TEST_F(KaraokePlay, TheGaugeZoneMovesTheSingerAndTheVocalVolume) {
    KaraokeChartSpec spec = OneLine({{0, 0.5f, 0.0f, 0}});
    spec.gaugeMax = 200;
    spec.upperPercent = 70;  // 140
    spec.lowerPercent = 25;  // 50
    LoadChart(spec);
    EXPECT_EQ(game->upperThreshold, 140);
    EXPECT_EQ(game->lowerThreshold, 50);
    KaraokeSinger singer;
    game->activeSinger = &singer;
    struct Step {
        int32_t gauge, reactionBefore;
        int32_t zone, reaction, volume;
    };
    const Step steps[] = {
        {100, 0, 1, 4, 80},   // entering the middle zone: reaction 4 at once
        {100, 3, 1, 4, 80},   // staying there corrects 3 or 5 to 4
        {100, 2, 1, 2, 80},   // ... and leaves any other reaction
        {140, 4, 2, 3, 100},  // the upper zone changes 4 or 5 to 3
        {140, 2, 2, 2, 100},
        {49, 2, 0, 5, 30},    // entering the lower zone: 5 at once
        {10, 4, 0, 5, 30},
    };
    for (const Step& s : steps) {
        game->gauge = s.gauge;
        singer.SetReaction(s.reactionBefore);
        game->UpdateZone();
        EXPECT_EQ(game->zone, s.zone) << s.gauge;
        EXPECT_EQ(singer.GetReaction(), s.reaction) << s.gauge << " " << s.reactionBefore;
        EXPECT_EQ(game->vocalVolumeTarget, s.volume) << s.gauge;
    }
    game->activeSinger = nullptr;
    // The song step fades the vocals to the target.
    game->vocalStream = sound.PrepareStream("vocal.adx");
    game->backingStream = sound.PrepareStream("backing.adx");
    game->SingingEnter();
    game->gauge = 10;
    game->UpdateZone();
    game->SingingUpdate();
    EXPECT_EQ(sound.streams[0].volume, 30);
}

// Every song of a visit starts by entering the zone its starting gauge lies in, whatever zone the song before
// it ended in: the singer takes that zone's reaction at once.
TEST_F(KaraokePlay, EachSongOfAVisitEntersItsStartingZoneAfresh) {
    KaraokeChartSpec spec = OneLine({{0, 0.5f, 0.0f, 0}});
    spec.gaugeMax = 200;
    spec.upperPercent = 70;  // 140
    spec.lowerPercent = 25;  // 50
    KaraokeSinger singer;
    game->activeSinger = &singer;
    struct Case {
        const char* what;
        int32_t gaugeStart;
        int32_t reaction, volume;
    };
    const Case cases[] = {
        {"middle zone", 100, 4, 80},
        {"lower zone", 20, 5, 30},
    };
    for (const Case& c : cases) {
        for (int32_t song = 0; song < 2; ++song) {
            LoadChart(spec);
            game->gaugeStart = c.gaugeStart;
            singer.SetReaction(2);  // as the singer stands between songs
            game->SingingEnter();
            EXPECT_EQ(singer.GetReaction(), c.reaction) << c.what << " song " << song;
            EXPECT_EQ(game->vocalVolumeTarget, c.volume) << c.what << " song " << song;
            // The song is sung out in the zone it started in.
            game->UpdateZone();
            game->SingingExit();
        }
    }
    game->activeSinger = nullptr;
}

TEST_F(KaraokePlay, TheFailureCueIsThePartnersThirdCueExceptInQuietVisits) {
    struct Case {
        uint32_t context, song;
        bool plays;
    };
    for (const Case& c : {Case{0, 0, true}, Case{10, 0, false}, Case{15, 0, false}, Case{3, 1, false}, Case{3, 7, false},
                          Case{3, 8, true}}) {
        KaraokeChartSpec spec = OneLine({{0, 0.9f, 0.0f, 1}});
        spec.gaugeStart = 0;
        game->ReleaseSong();
        LoadChart(spec);
        game->context = c.context;
        game->songIndex = c.song;
        game->partnerSheet = 0x2a;
        game->SingingEnter();
        sound.cues.clear();
        game->SingingUpdate();
        EXPECT_EQ(game->failureCounter, 1);
        EXPECT_EQ(sound.cues.size(), c.plays ? 1u : 0u) << c.context << " " << c.song;
        if (c.plays && !sound.cues.empty()) { EXPECT_EQ(sound.cues[0], 0x2a0003u); }
    }
}

TEST_F(KaraokePlay, AnEmptyGaugeFailsTheSongAndEndsItAfter301Frames) {
    KaraokeChartSpec spec = OneLine({{0, 0.9f, 0.0f, 1}});
    spec.gaugeStart = 0;
    LoadChart(spec);
    game->backingStream = sound.PrepareStream("b.adx");
    game->vocalStream = sound.PrepareStream("v.adx");
    game->SingingEnter();
    game->current = game->requested = eKaraokeSinging;
    game->SingingUpdate();
    EXPECT_EQ(game->failureCounter, 1);
    EXPECT_EQ(sound.streams[1].stopFrames, 0);  // the vocals stop at once
    int frames = 1;
    while (game->requested == eKaraokeSinging && frames < 400) {
        game->SingingUpdate();
        ++frames;
        if (game->failureCounter == kKaraokeFailStopFrame) { EXPECT_EQ(sound.streams[0].stopFrames, 180); }
    }
    EXPECT_EQ(game->requested, eKaraokeScoring);
    EXPECT_EQ(frames, 302);  // 301 frames after the one that failed
}

}  // namespace

namespace {

class KaraokeSingingDraw : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        MountData();
        MakeGame();
        game->layoutMain = new CCSEObjAll("pjs_mg_karaoke", 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*game->layoutMain, 0));
        game->SongLoadEnter();
        // Only the song screens are wanted here: the tests bring their own chart, streams and artwork.
        delete game->chartLoader;
        game->chartLoader = nullptr;
        delete game->artwork;
        game->artwork = nullptr;
        game->backingStream = game->vocalStream = game->vocalStream2 = mng_karaoke::kKaraokeNoStream;
        sound.streams.clear();
    }
    void TearDown() override {
        for (uint64_t i = 0; i < game->lineCount; ++i)
            if (game->lines[i]->picture != nullptr) game->lines[i]->picture->texture = -1;  // not a real texture
        KaraokeTest::TearDown();
    }
};

TEST_F(KaraokeSingingDraw, TheSungRowCarriesTheBarAndTheOthersTheirBacksAndPicturesTakeThePartsColour) {
    KaraokeChartSpec spec;
    KaraokeLineSpec sung;
    sung.notes = {{0, 0.8f, 0.0f, 1, 1}};  // the partner's note
    sung.timings = {{24, 0, 1000}};
    sung.picture = "lyric_0";
    KaraokeLineSpec waiting = sung;
    waiting.row = 2;
    waiting.notes = {{0, 0.2f, 0.0f, 0, 0}};
    waiting.timings = {{24, 1000, 2000}};
    waiting.picture.clear();
    spec.lines = {sung, waiting};
    LoadChart(spec);
    zelk_test::CseProjects::Pump();
    ASSERT_NE(game->lines[0]->picture, nullptr);
    game->lines[0]->picture->texture = 7;
    game->backingStream = sound.PrepareStream("song.adx");
    game->SingingEnter();
    sound.streams[0].seconds = 0.5f;
    game->SingingUpdate();
    ASSERT_NE(game->lines[0]->notes[0].mark, nullptr);  // the marks appeared when the clock passed the line's show time
    ASSERT_NE(game->lines[1]->notes[0].mark, nullptr);
    EXPECT_FLOAT_EQ(game->lines[0]->notes[0].mark->x, 921.6f * 0.8f + 120.0f);
    EXPECT_FLOAT_EQ(game->lines[0]->notes[0].mark->y, 115.2f + 50.0f + 16.0f);

    zelk_test::recording_context recorder;
    game->SingingDraw();
    EXPECT_EQ(game->timingBar->IsHidden(), 0);
    EXPECT_FALSE(game->timingBar->barPartner->IsHidden());
    EXPECT_TRUE(game->timingBar->barMain->IsHidden());
    EXPECT_FLOAT_EQ(game->timingBar->y, 115.2f + 50.0f + 16.0f);
    EXPECT_NEAR(game->timingBar->cursor, 0.5f, 1e-6f);
    EXPECT_EQ(game->timingBacks[2]->IsHidden(), 0);
    EXPECT_EQ(game->timingBacks[0]->IsHidden(), 1);
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].colour[0], 0xFFFF8080u);

    // With the lyrics texture, the open lines are drawn into it as well, at half the layout position, and the
    // target bound before comes back.
    ASSERT_EQ(game->lyricsTexture, -1);  // no device here: the game made none
    game->lyricsTexture = 9;
    recorder.clear();
    vqd::gs_bind_render_target(3, 0);
    const uint64_t boundBefore = recorder.context()->bound_target_key;
    game->SingingDraw();
    const std::vector<zelk_test::DrawnQuad> both = zelk_test::immediate_quads(recorder);
    EXPECT_EQ(recorder.context()->bound_target_key, boundBefore);
    game->lyricsTexture = -1;
    ASSERT_EQ(both.size(), 2u);
    recorder.clear();
    DrawWipedTexture(60.0f, 25.0f, 0.9f, 0.9f, 7, 0xFFFF8080u, game->cursor, 0.0f);
    const std::vector<zelk_test::DrawnQuad> expected = zelk_test::immediate_quads(recorder);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(both[1].colour[0], 0xFFFF8080u);
    EXPECT_FLOAT_EQ(both[1].left(), expected[0].left());
    EXPECT_FLOAT_EQ(both[1].top(), expected[0].top());
    EXPECT_FLOAT_EQ(both[1].right(), expected[0].right());

    // An empty gauge draws no lyric picture.
    recorder.clear();
    game->gauge = 0;
    game->SingingDraw();
    EXPECT_TRUE(zelk_test::immediate_quads(recorder).empty());
}

// The notes' button glyphs are printed into their labels while the notes are on the lanes; a failed song
// takes every note off the lanes, glyphs with them, for the frames it still runs.
TEST_F(KaraokeSingingDraw, AFailedSongShowsNoButtonGlyphs) {
    KaraokeChartSpec spec;
    KaraokeLineSpec line;
    line.notes = {{0, 0.8f, 0.0f, 1, 0}, {0, 0.9f, 0.0f, 2, 0}};
    line.timings = {{24, 0, 1000}};
    spec.lines = {line};
    LoadChart(spec);
    CFont font;
    zelk_test::CseProjects::Pump();
    font.UpdatePages();
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    game->backingStream = sound.PrepareStream("song.adx");
    game->SingingEnter();
    sound.streams[0].seconds = 0.5f;
    game->SingingUpdate();
    ASSERT_NE(game->lines[0]->notes[0].mark, nullptr);
    const auto glyphsPrinted = [&] {
        const int32_t before = font.m_prints;
        game->SingingDraw();
        int32_t glyphs = 0;
        for (int32_t i = 0; i < std::min(font.m_prints - before, 8); ++i)
            glyphs += std::string(font.m_recent[i].text).find(",Karaoke>") != std::string::npos ? 1 : 0;
        return glyphs;
    };
    EXPECT_EQ(glyphsPrinted(), 2);
    game->gauge = 0;
    game->SingingUpdate();
    ASSERT_EQ(game->failureCounter, 1);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(glyphsPrinted(), 0) << frame;
        game->SingingUpdate();
    }
    g_pFont = savedFont;
}

TEST_F(KaraokeSingingDraw, TheLanesLyricPictureFollowsTheDisplaysAspectAndSize) {
    KaraokeChartSpec spec;
    KaraokeLineSpec sung;
    sung.notes = {{0, 0.8f, 0.0f, 1, 1}};
    sung.timings = {{24, 0, 1000}};
    sung.picture = "lyric_0";
    spec.lines = {sung};
    LoadChart(spec);
    zelk_test::CseProjects::Pump();
    ASSERT_NE(game->lines[0]->picture, nullptr);
    game->lines[0]->picture->texture = 7;
    game->backingStream = sound.PrepareStream("song.adx");
    game->SingingEnter();
    sound.streams[0].seconds = 0.5f;
    game->SingingUpdate();
    const Brix::display_size_values saved = Brix::display_size;
    const float savedAspect = Brix::display_aspect;
    // Row 0 of a solo song is the layout point (120, 50), drawn at 1.8 times on a 1280 x 720 display.
    struct Case {
        uint32_t width, height;
        float x, y, scaleX, scaleY;
    } cases[] = {
        {1280, 720, 120.0f, 50.0f, 1.8f, 1.8f},
        {1920, 1080, 180.0f, 75.0f, 2.7f, 2.7f},
        {800, 600, 120.0f, 127.5f, 1.8f, 1.125f},       // letterboxed: the page is squeezed upright
        {2560, 1080, 500.0f, 75.0f, 2.7f, 2.7f},        // pillarboxed
        {1200, 600, 166.66667f, 50.0f, 1.5f, 1.5f},     // pillarboxed and small
    };
    for (const Case& c : cases) {
        Brix::record_display_size(c.width, c.height);
        zelk_test::recording_context recorder;
        game->SingingDraw();
        const std::vector<zelk_test::DrawnQuad> drawn = zelk_test::immediate_quads(recorder);
        recorder.clear();
        DrawWipedTexture(c.x, c.y, c.scaleX, c.scaleY, 7, 0xFFFF8080u, game->cursor, 0.0f);
        const std::vector<zelk_test::DrawnQuad> expected = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(drawn.size(), 1u) << c.width;
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_NEAR(drawn[0].left(), expected[0].left(), 1e-3f) << c.width;
        EXPECT_NEAR(drawn[0].top(), expected[0].top(), 1e-3f) << c.width;
        EXPECT_NEAR(drawn[0].right(), expected[0].right(), 1e-3f) << c.width;
        EXPECT_NEAR(drawn[0].bottom(), expected[0].bottom(), 1e-3f) << c.width;
    }
    Brix::display_size = saved;
    Brix::display_aspect = savedAspect;
}

TEST_F(KaraokeSingingDraw, TheArtworkCoversTheScreenUntilItsEndTime) {
    LoadChart(KaraokeChartSpec{});
    game->songIndex = 4;  // artwork until frame 90 at 30 a second: 3000 ms
    game->artwork = new CFileTexture("data/2d/picture/no_such_artwork.dds", 10, 0, true, 0, 0, 0, false);
    zelk_test::CseProjects::Pump();
    ASSERT_TRUE(game->artwork->loaded);
    game->artwork->texture = 3;
    game->backingStream = sound.PrepareStream("song.adx");
    game->SingingEnter();
    struct Case {
        float last, now;
        size_t quads;
    };
    for (const Case& c : {Case{0.0f, 100.0f, 1}, Case{2900.0f, 2966.6f, 1}, Case{2966.6f, 2980.0f, 0}}) {
        zelk_test::recording_context recorder;
        game->lastSongTime = c.last;
        game->songTime = c.now;
        game->SingingDraw();
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(quads.size(), c.quads) << c.now;
        if (c.quads == 1) { EXPECT_FLOAT_EQ(quads[0].width(), 1280.0f); }
    }
    // Not while the backing stream has not started.
    sound.StopStream(game->backingStream, 0);
    zelk_test::recording_context recorder;
    game->lastSongTime = 0.0f;
    game->songTime = 10.0f;
    game->SingingDraw();
    EXPECT_TRUE(zelk_test::immediate_quads(recorder).empty());
    game->artwork->texture = -1;
}

}  // namespace
