/*
 * Runs the batting film clips, and the pitching machine that throws by them, on movies served from
 * memory. All clips share one movie action: starting a clip makes it the owner, and a clip that
 * has lost the movie can show only a frame copied earlier. Starting only prepares the film, so a
 * test must call StartPreparedFilm or CopyFilmFrame between frames before the movie plays, which
 * RunUntilPlaying and RunFilmTo do. Time passes through the kit's Frame, which updates the movie
 * and then moves its clock.
 */
#include "src/minigame/18BattingCenter/batting_film_player.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_movie.h"
#include "src/minigame/18BattingCenter/batting_film_screen.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_pitcher.h"
#include "src/minigame/18BattingCenter/batting_tables.h"
#include "tests/src/minigame/18BattingCenter/batting_film_kit.h"
#include "engine/gs/texture_handle.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

using batting_test::BattingFilmKit;

namespace {

// Provides a graphics device for the clips' copies, the film kit and one film player. Each film is
// 300 frames long, so that a clip that stops earlier does so by its own end frame and not because
// the film ran out.
class BattingFilms : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        graphics = std::make_unique<zelk_test::ScopedGraphics>();
        films = std::make_unique<BattingFilmKit>();
        for (const char* name : {"pitch_moto", "pitch_moto_wide", "pitching_60fl", "pitching_90fl"})
            BattingFilmKit::AddFilm(name, 300);
        // Made last, after the globals are reset, because the player enters itself in
        // g_Batting.filmPlayer; TearDown removes it first, while the kit and the device still
        // stand.
        player = std::make_unique<MGBattingFilmPlayer>();
    }
    void TearDown() override {
        player.reset();
        films.reset();
        graphics.reset();
        g_Batting = saved;
    }
    // Frames until the movie plays (the board starts a prepared movie once a frame).
    void RunUntilPlaying(int limit = 30) {
        // Gives up without a word after the limit, so callers check the state themselves. The
        // start comes before the test of the state, and the frame after it, so no frame is spent
        // once the movie plays.
        for (int i = 0; i < limit; ++i) {
            StartPreparedFilm();
            if (CActionMovie* m = BattingFilmKit::Movie(); m != nullptr && m->m_state == kMovieStatePlaying) return;
            films->Frame();
        }
    }

    MGBattingGlobals saved;
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    std::unique_ptr<BattingFilmKit> films;
    std::unique_ptr<MGBattingFilmPlayer> player;
};

TEST_F(BattingFilms, AClipInUseIsSharedAndFreedWithItsLastUser) {
    EXPECT_EQ(g_Batting.filmPlayer, player.get());
    MGBattingFilmClip* a = AcquireFilmClip(0);
    ASSERT_NE(a, nullptr);
    EXPECT_GE(a->texture, 0) << "clip 0 keeps a 128 x 256 copy of its frames";
    EXPECT_EQ(vqd::gs_get_texture_width(a->texture), 128u);
    EXPECT_EQ(vqd::gs_get_texture_height(a->texture), 256u);
    // Asking again for a clip in use returns the same object with a count of 2, so every Acquire
    // needs a Release of its own; the first Release below leaves both clips in the list.
    EXPECT_EQ(AcquireFilmClip(0), a);
    EXPECT_EQ(a->refCount, 2u);
    MGBattingFilmClip* b = AcquireFilmClip(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->texture, -1) << "clip 1 has no render size";
    EXPECT_EQ(player->clips.front(), b) << "the newest first";
    ReleaseFilmClip(a);
    EXPECT_EQ(player->clips.size(), 2u) << "one user left";
    ReleaseFilmClip(a);
    EXPECT_EQ(player->clips.size(), 1u);
    ReleaseFilmClip(b);
    EXPECT_TRUE(player->clips.empty());
    // The valid clip numbers are 0 to 5; the ones just outside give null.
    for (int32_t clip : {-1, 6}) EXPECT_EQ(AcquireFilmClip(clip), nullptr) << clip;
}

TEST_F(BattingFilms, WithoutATextureForItsCopyAClipCannotBeHad) {
    // TearDown resets this pointer again, which does nothing on an empty one.
    graphics.reset();  // no device: render textures cannot be made
    EXPECT_EQ(AcquireFilmClip(0), nullptr);
    EXPECT_TRUE(player->clips.empty()) << "nothing half made is kept";
    MGBattingFilmClip* direct = AcquireFilmClip(3);
    ASSERT_NE(direct, nullptr) << "a clip without a copy needs no texture";
    ReleaseFilmClip(direct);
}

TEST_F(BattingFilms, TheSecondClipOfTheSameFilmRestartsItAndAnotherFilmReplacesIt) {
    MGBattingFilmClip* pitch = AcquireFilmClip(0);
    MGBattingFilmClip* hit = AcquireFilmClip(1);
    MGBattingFilmClip* wide = AcquireFilmClip(2);
    ASSERT_TRUE(pitch != nullptr && hit != nullptr && wide != nullptr);
    EXPECT_EQ(player->currentFilm, kBattingNoFilm);
    ASSERT_TRUE(StartFilmClip(pitch));
    CActionMovie* movie = BattingFilmKit::Movie();
    ASSERT_NE(movie, nullptr) << "the movie action is made on demand";
    EXPECT_STREQ(movie->GetFileName(), "data/mvusm/pitch_moto.usm");
    RunUntilPlaying();
    // The film is run well past its start so that a restart shows: afterwards the frame number
    // must be below 5 again.
    films->RunFilmTo(40);
    ASSERT_TRUE(IsFilmClipPlaying(pitch));
    // Clips 0 and 1 come from the same film. Keeping the player's address shows that the second
    // start rewinds it instead of loading it anew.
    const CSofdecPlayer* loaded = movie->GetPlayer();

    ASSERT_TRUE(StartFilmClip(hit));
    EXPECT_EQ(movie->GetPlayer(), loaded) << "restarted, not loaded again";
    EXPECT_EQ(movie->m_state, kMovieStatePreparing);
    RunUntilPlaying();
    EXPECT_LT(GetFilmFrame(), 5) << "from its beginning";
    EXPECT_TRUE(IsFilmClipPlaying(hit));
    // The pitch clip no longer heads the list: it reports no film of its own.
    EXPECT_FALSE(OwnsMovie(pitch));
    EXPECT_FALSE(IsFilmClipPlaying(pitch));
    // For a clip that has lost the movie, released and active are both true, so neither says that
    // its film is running; OwnsMovie and IsFilmClipPlaying do.
    EXPECT_TRUE(IsFilmClipReleased(pitch));
    EXPECT_TRUE(IsFilmClipActive(pitch));
    StopFilmClip(pitch);
    EXPECT_TRUE(IsFilmClipPlaying(hit)) << "a stale clip cannot stop the movie";

    ASSERT_TRUE(StartFilmClip(wide));
    EXPECT_STREQ(movie->GetFileName(), "data/mvusm/pitch_moto_wide.usm");
    // This is the number of the film and not of the clip: clip 2 plays film 1.
    EXPECT_EQ(player->currentFilm, 1);
    EXPECT_FALSE(OwnsMovie(hit));
    // A stopped movie holds no player: the same film is played again.
    RunUntilPlaying();
    StopFilmClip(wide);
    EXPECT_TRUE(IsFilmClipReleased(wide));
    ASSERT_TRUE(StartFilmClip(wide));
    RunUntilPlaying();
    EXPECT_TRUE(IsFilmClipPlaying(wide));
    for (MGBattingFilmClip* r : {pitch, hit, wide}) ReleaseFilmClip(r);
}

TEST_F(BattingFilms, AClipOwnsTheMovieOnlyUpToItsEndFrame) {
    MGBattingFilmClip* hit = AcquireFilmClip(3);  // 110 frames
    ASSERT_TRUE(StartFilmClip(hit));
    RunUntilPlaying();
    // The end frame belongs to the clip: at 109 it is not at its end, at 110 it is at its end and
    // still owns the movie, and at 111 it has lost it, although the film itself runs on.
    films->RunFilmTo(109);
    EXPECT_FALSE(IsFilmAtEnd());
    EXPECT_TRUE(IsFilmClipPlaying(hit));
    films->RunFilmTo(110);
    EXPECT_TRUE(IsFilmAtEnd());
    EXPECT_TRUE(OwnsMovie(hit)) << "the end frame itself is still the clip's";
    films->RunFilmTo(111);
    EXPECT_FALSE(OwnsMovie(hit));
    EXPECT_FALSE(IsFilmClipPlaying(hit));
    EXPECT_EQ(GetClipEndFrame(hit), 110);
    ReleaseFilmClip(hit);
}

TEST_F(BattingFilms, ClipsDrawFromTheMovieWhileTheyOwnItAndFromTheirCopyAfterwards) {
    MGBattingFilmClip* pitch = AcquireFilmClip(2);
    MGBattingFilmClip* hit = AcquireFilmClip(3);
    // The rectangle holds left, top, right and bottom as fractions of the texture, so {0, 0, 0.5,
    // 1} is the left half.
    float rect[4];
    EXPECT_EQ(GetFilmClipTexture(pitch, rect), kBattingNoFilmTexture) << "no film yet, no copy";
    ASSERT_TRUE(StartFilmClip(pitch));
    RunUntilPlaying();
    films->RunFilmTo(3);
    const int32_t movieTexture = BattingFilmKit::Movie()->GetMovieTexture();
    ASSERT_GE(movieTexture, 0);
    struct Case {
        const char* what;
        MGBattingFilmClip* clip;
        int32_t texture;
        float rect[4];
    };
    {
        const Case owning[] = {{"the pitch half of the movie", pitch, movieTexture, {0, 0, 0.5f, 1}},
                               {"a clip that does not own it", hit, kBattingNoFilmTexture, {0, 0, 1, 1}}};
        for (const Case& c : owning) {
            // A clip with nothing to show still gets its rectangle set, to the whole texture, so
            // the values of an earlier call do not linger.
            EXPECT_EQ(GetFilmClipTexture(c.clip, rect), c.texture) << c.what;
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rect[k], c.rect[k]) << c.what << " " << k;
        }
    }
    // The board's pass copies the pitch half into the clip's own texture.
    {
        zelk_test::recording_context recorder;
        // Draws the left half of the movie over the whole 128 by 256 copy and sets hasFrame. The
        // copy holds just that half, which is why it is later shown with the full rectangle.
        CopyFilmFrame();
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].width(), 128.0f);
        EXPECT_FLOAT_EQ(quads[0].height(), 256.0f);
        EXPECT_FLOAT_EQ(quads[0].uv[2], 0.5f);
        EXPECT_EQ(pitch->hasFrame, 1u);
    }
    // Taking the movie away from the pitch clip makes it fall back on its copy, which had to be
    // made while it was still the owner.
    ASSERT_TRUE(StartFilmClip(hit));
    RunUntilPlaying();
    films->RunFilmTo(3);
    const Case after[] = {{"the hit half, drawn directly", hit, BattingFilmKit::Movie()->GetMovieTexture(), {0.5f, 0, 1, 1}},
                          {"the pitch's last copied frame", pitch, pitch->texture, {0, 0, 1, 1}}};
    for (const Case& c : after) {
        EXPECT_EQ(GetFilmClipTexture(c.clip, rect), c.texture) << c.what;
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rect[k], c.rect[k]) << c.what << " " << k;
    }
    {
        zelk_test::recording_context recorder;
        CopyFilmFrame();
        EXPECT_TRUE(zelk_test::immediate_quads(recorder).empty()) << "the head clip has no copy to make";
    }
    ReleaseFilmClip(pitch);
    ReleaseFilmClip(hit);
}

TEST(BattingFilmClips, EachCourseHasItsPitchClips) {
    struct Case {
        int32_t course, a, b;
    };
    const Case cases[] = {{kBattingEasy, 2, 3}, {kBattingNormal, 2, 3}, {kBattingHard, 0, 1},
                          {kBattingUltraHard, 0, 1}, {kBattingKing, 2, 3}, {kBattingRanking, 5, 3}};
    for (const Case& c : cases) {
        // The first clip shows the pitch and the second the hit. These are plain lookups by
        // course, so the test needs neither a player nor a movie.
        EXPECT_EQ(GetPitchClipA(c.course), c.a) << c.course;
        EXPECT_EQ(GetPitchClipB(c.course), c.b) << c.course;
    }
    // The zeros belong to clips 1 and 3, the hit clips, in which no ball is let go.
    const int32_t release[kBattingClipCount] = {184, 0, 184, 0, 30, 62};
    for (int32_t clip = 0; clip < kBattingClipCount; ++clip) EXPECT_EQ(GetClipReleaseFrame(clip), release[clip]) << clip;
}

// The machine throws each ball at its clip's release frame and is ready again once the film has stopped.
TEST_F(BattingFilms, TheMachineLetsTheBallGoAtTheReleaseFrameOfItsClip) {
    struct Case {
        int32_t course;
        int32_t release;
    };
    // The frames follow from the tables above: the easy course pitches with clip 2, released at
    // 184, and the ranking course with clip 5, released at 62.
    const Case cases[] = {{kBattingEasy, 184}, {kBattingRanking, 62}};
    for (const Case& c : cases) {
        g_Batting.course = c.course;
        std::unique_ptr<MGBattingPitcherMovie> machine(MGBattingPitcherMovie::Create(MGBattingPlacement{}));
        ASSERT_NE(machine, nullptr);
        // The second pitch shows that the machine can be started again after the first has run
        // out.
        for (int pitch = 0; pitch < 2; ++pitch) {
            ASSERT_TRUE(machine->StartPitch());
            int32_t before = -1, atRelease = -1;
            for (int i = 0; i < 400 && !machine->IsReleased(); ++i) {
                // The frame is read before Update, so it is the one the machine itself sees. The
                // last frame without a release must lie below the table's number, and the frame of
                // the release must equal it.
                const int32_t seen = GetFilmFrame();
                machine->Update(0.5f);
                (machine->IsReleased() ? atRelease : before) = seen;
                StartPreparedFilm();
                films->Frame();
            }
            ASSERT_TRUE(machine->IsReleased()) << c.course;
            EXPECT_LT(before, c.release) << c.course;
            EXPECT_EQ(atRelease, c.release) << c.course;
            // Sequence 1 means ready for a pitch. The film is already playing here, so this loop
            // has no need to start it.
            for (int i = 0; i < 400 && machine->sequence != 1; ++i) {
                machine->Update(0.5f);
                films->Frame();
            }
            EXPECT_EQ(machine->sequence, 1) << c.course;
            EXPECT_EQ(BattingFilmKit::Movie()->GetPlayer(), nullptr) << "the 300-frame film stopped at the clip's end";
        }
    }
}

TEST_F(BattingFilms, AFilmThatNeverComesUpIsGivenUpAndTheBallGoesAsWithoutPictures) {
    // The old kit must go before the new one is made. Assigning directly would destroy it
    // afterwards, and its destructor would put back the earlier action manager and reset the sound
    // kit beneath the new one.
    films.reset();
    films = std::make_unique<BattingFilmKit>();  // no film files
    std::unique_ptr<MGBattingPitcherMovie> machine(MGBattingPitcherMovie::Create(MGBattingPlacement{}));
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(machine->StartPitch());
    int frames = 0;
    for (; frames < 200 && !machine->IsReleased(); ++frames) {
        machine->Update(0.5f);
        StartPreparedFilm();
        films->Frame();
    }
    EXPECT_TRUE(machine->IsReleased());
    // The wait is bounded on both sides: the ball may not go before the patience has run out, and
    // must go within two frames of it.
    EXPECT_GT(frames, MGBattingFilmScreen::kStartPatience - 1);
    EXPECT_LE(frames, MGBattingFilmScreen::kStartPatience + 2);
    // The release and the return to readiness take separate updates; with no film to wait for, one
    // more is enough.
    machine->Update(0.5f);
    EXPECT_EQ(machine->sequence, 1) << "ready for the next pitch";
    EXPECT_TRUE(machine->StartPitch());
}

}  // namespace
