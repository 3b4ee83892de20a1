/*
 * Plays small movies held in memory through the movie player from header to end, loop, stop or
 * error. The fixture installs a file source that looks paths up in a shared map and starts the
 * library on work memory it owns. A test puts movie bytes in that map, makes a player, decodes the
 * header, hands over playback work, prepares and then starts. Requests are carried out by Step,
 * and the tests move the movie clock by advancing frames on the sound control.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/sound/control.h"
#include "platform/sound/kit.h"
#include "platform/sound/movie_kit.h"
#include "tests/support/movie_writer.h"

namespace {

namespace ps = plat::sound;

// The file source gets only a path, so the map is shared through this one static; SetUp empties it
// to keep one test's movies out of the next.
std::map<std::string, std::string>& MovieFiles() {
    static std::map<std::string, std::string> files;
    return files;
}

// A path that is not in the map returns false, which is how the "missing" case below comes about.
bool ReadMovieFile(const char* path, std::vector<uint8_t>* out, void*) {
    const auto it = MovieFiles().find(path);
    if (it == MovieFiles().end()) return false;
    out->assign(it->second.begin(), it->second.end());
    return true;
}

// The buffers given to the library and its players are members here, so they live until after
// TearDown has reset the control.
class MovieKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ps::control().reset();
        MovieFiles().clear();
        ps::set_movie_file_source(&ReadMovieFile, nullptr);
        ps::movie_setup();
        // The size is asked for the same default configuration that the initialisation gets; a
        // different one there could need more memory.
        libraryWork.resize(static_cast<size_t>(ps::movie_library_work_size({})));
        ASSERT_TRUE(ps::movie_initialize({}, libraryWork.data(), static_cast<int32_t>(libraryWork.size())));
    }
    void TearDown() override { ps::control().reset(); }

    void Step() {
        // One pair of passes is enough for a header decode or a preparation to finish, and Prepare
        // relies on that when it checks the status right after a single Step.
        ps::movie_sync_pass();
        ps::movie_execute_pass();
    }

    ps::movie_player* NewPlayer(const std::string& path) {
        const ps::movie_player_config config;
        // Each player keeps a pointer into its own buffer. When the outer vector grows it moves
        // the inner ones, and their data stays at the same address, so earlier players are not
        // disturbed.
        handleWork.emplace_back(static_cast<size_t>(ps::movie_player_work_size(config)));
        ps::movie_player* p = ps::movie_create_player(config, handleWork.back().data(),
                                                      static_cast<int32_t>(handleWork.back().size()));
        ps::movie_set_file(p, path.c_str());
        return p;
    }

    // Header, playback work and preparation, as a player does them.
    void Prepare(ps::movie_player* p) {
        // The playback work size depends on the video and audio parameters, so it is asked only
        // once the header has brought the player to kMovieWaitPrep. A failed ASSERT leaves this
        // helper only, not the test that called it.
        ps::movie_decode_header(p);
        Step();
        ASSERT_EQ(ps::movie_get_status(p), ps::kMovieWaitPrep);
        ps::movie_video_params video;
        ps::movie_audio_params audio;
        ASSERT_TRUE(ps::movie_get_playback_work_params(p, &video, &audio));
        // There is a single playback buffer: preparing a second player in the same test could move
        // it away from the first.
        playbackWork.resize(static_cast<size_t>(ps::movie_playback_work_size(p, &video, &audio)));
        ps::movie_set_playback_work(p, &video, &audio, playbackWork.data(), static_cast<int32_t>(playbackWork.size()));
        ps::movie_prepare(p);
        Step();
        ASSERT_EQ(ps::movie_get_status(p), ps::kMovieReady);
    }

    std::vector<uint8_t> libraryWork, playbackWork;
    std::vector<std::vector<uint8_t>> handleWork;
};

TEST_F(MovieKitTest, PlaysEveryFrameInOrderOnTheClockAndEnds) {
    MovieFiles()["m.usm"] = zelk_test::write_test_movie({16, 8, 60000, 10});
    ps::movie_player* p = NewPlayer("m.usm");
    Prepare(p);
    ps::movie_info info;
    ASSERT_TRUE(ps::movie_get_info(p, &info));
    EXPECT_EQ(info.width, 16u);
    EXPECT_EQ(info.height, 8u);
    ps::movie_start(p);
    std::vector<uint32_t> seen;
    // Planes with a pitch wider than a row: the rows land at the pitch and the padding stays untouched.
    std::vector<uint8_t> y(20 * 8, 0xEE), u(12 * 4, 0xEE), v(12 * 4, 0xEE);
    // Each plane is pointer, size and pitch. Luma has 8 rows of 20 bytes, 160 in all; the chroma
    // planes have half the width and height, 4 rows of 12, or 48.
    const ps::movie_plane planes[3] = {{y.data(), 160, 20}, {u.data(), 48, 12}, {v.data(), 48, 12}};
    // The limit of 40 passes makes a player that never ends fail the status check instead of
    // hanging the test.
    for (int frame = 0; frame < 40 && ps::movie_get_status(p) != ps::kMoviePlayEnd; ++frame) {
        Step();
        ps::movie_frame f;
        if (ps::movie_refer_frame(p, &f) && ps::movie_is_frame_on_time(p, &f)) {
            ASSERT_TRUE(ps::movie_copy_frame_yuv(p, &f, planes));
            seen.push_back(f.number);
            EXPECT_EQ(y[0], zelk_test::movie_pixel(f.number, 0, 0, 0));
            // Index 155 is the last pixel of the last row, found by the pitch of 20; byte 16 of
            // the first row is the first padding byte.
            EXPECT_EQ(y[7 * 20 + 15], zelk_test::movie_pixel(f.number, 0, 7, 15));
            EXPECT_EQ(y[16], 0xEE);
            EXPECT_EQ(u[3 * 12 + 7], zelk_test::movie_pixel(f.number, 1, 3, 7));
            EXPECT_EQ(v[12], zelk_test::movie_pixel(f.number, 2, 1, 0));
            ps::movie_release_frame(p, &f);
        }
        // The clock moves after the pass, so the first Step sees time zero and frame 0 is not
        // passed over.
        ps::control().advance_frames(1);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ps::movie_get_status(p), ps::kMoviePlayEnd);
}

TEST_F(MovieKitTest, APausedPlayerHoldsItsFrameAndTime) {
    MovieFiles()["m.usm"] = zelk_test::write_test_movie({16, 8, 60000, 10});
    ps::movie_player* p = NewPlayer("m.usm");
    Prepare(p);
    ps::movie_start(p);
    // Two frames go by before the first Step, so the player passes over frames 0 and 1 and shows
    // frame 2.
    ps::control().advance_frames(2);
    Step();
    ps::movie_pause(p, true);
    ps::control().advance_frames(30);
    Step();
    ps::movie_frame f;
    ASSERT_TRUE(ps::movie_refer_frame(p, &f));
    EXPECT_EQ(f.number, 2u);
    uint64_t count = 0, unit = 0;
    ps::movie_get_time(p, &count, &unit);
    EXPECT_EQ(unit, 1000000u);
    // The 30 paused frames do not count: the time stays near 33333 of 1000000 units. After
    // resuming, one more frame gives number 3, not 33.
    EXPECT_NEAR(static_cast<double>(count) / unit, 2.0 / 60.0, 1e-5);
    ps::movie_pause(p, false);
    ps::control().advance_frames(1);
    Step();
    ASSERT_TRUE(ps::movie_refer_frame(p, &f));
    EXPECT_EQ(f.number, 3u);
}

TEST_F(MovieKitTest, ALoopingMovieStartsAgainAfterItsLastFrame) {
    MovieFiles()["m.usm"] = zelk_test::write_test_movie({4, 4, 60000, 3});
    ps::movie_player* p = NewPlayer("m.usm");
    ps::movie_set_loop(p, true);
    Prepare(p);
    ps::movie_start(p);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 8; ++i) {
        Step();
        ps::movie_frame f;
        if (ps::movie_refer_frame(p, &f)) {
            seen.push_back(f.number);
            ps::movie_release_frame(p, &f);
        }
        ps::control().advance_frames(1);
    }
    EXPECT_EQ(ps::movie_get_status(p), ps::kMoviePlaying);
    EXPECT_GE(ps::movie_player_state(p).loops, 1u);
    ASSERT_GE(seen.size(), 5u);
    // With three frames the numbers run 0, 1, 2 and then 0 again, so the fourth one seen proves
    // the wrap.
    EXPECT_EQ(seen[3], 0u);
}

TEST_F(MovieKitTest, BadOrMissingFilesEndInTheErrorStatus) {
    std::string truncated = zelk_test::write_test_movie({16, 8, 60000, 2});
    truncated.resize(truncated.size() - 1);
    std::string odd = zelk_test::write_test_movie({16, 8, 60000, 1});
    odd[8] = 15;  // an odd width
    std::string noFrames = zelk_test::write_test_movie({16, 8, 60000, 1});
    noFrames[20] = 0;
    std::string badRate = zelk_test::write_test_movie({16, 8, 60000, 1});
    // The rate of 60000 does not fit in one byte, so all four are cleared; for the frame count of
    // 1, clearing one byte was enough.
    badRate[16] = badRate[17] = badRate[18] = badRate[19] = 0;
    MovieFiles()["truncated"] = truncated;
    MovieFiles()["odd"] = odd;
    MovieFiles()["noframes"] = noFrames;
    MovieFiles()["badrate"] = badRate;
    MovieFiles()["short"] = "MOVI";
    for (const char* path : {"missing", "truncated", "odd", "noframes", "badrate", "short"}) {
        ps::movie_player* p = NewPlayer(path);
        ps::movie_decode_header(p);
        Step();
        EXPECT_EQ(ps::movie_get_status(p), ps::kMovieError) << path;
        // The output pointer is null, so the refusal has to come before anything is written to it.
        EXPECT_FALSE(ps::movie_get_info(p, nullptr)) << path;
    }
}

TEST_F(MovieKitTest, RefusesADestinationShorterThanPitchTimesRows) {
    MovieFiles()["m.usm"] = zelk_test::write_test_movie({16, 8, 60000, 2});
    ps::movie_player* p = NewPlayer("m.usm");
    Prepare(p);
    ps::movie_start(p);
    Step();
    ps::movie_frame f;
    ASSERT_TRUE(ps::movie_refer_frame(p, &f));
    std::vector<uint8_t> y(16 * 8), u(8 * 4), v(8 * 4);
    const ps::movie_plane shortPitch[3] = {{y.data(), 128, 15}, {u.data(), 32, 8}, {v.data(), 32, 8}};
    // Only the last plane is too small, by one byte, so a check of the luma plane alone would let
    // this through.
    const ps::movie_plane shortSize[3] = {{y.data(), 128, 16}, {u.data(), 32, 8}, {v.data(), 31, 8}};
    const ps::movie_plane fits[3] = {{y.data(), 128, 16}, {u.data(), 32, 8}, {v.data(), 32, 8}};
    EXPECT_FALSE(ps::movie_copy_frame_yuv(p, &f, shortPitch));
    EXPECT_FALSE(ps::movie_copy_frame_yuv(p, &f, shortSize));
    EXPECT_TRUE(ps::movie_copy_frame_yuv(p, &f, fits));
}

TEST_F(MovieKitTest, StopAndWaitFinishesWithoutAStepAndPreparationNeedsWork) {
    MovieFiles()["m.usm"] = zelk_test::write_test_movie({16, 8, 60000, 2});
    ps::movie_player* p = NewPlayer("m.usm");
    Prepare(p);
    ps::movie_start(p);
    // No Step follows: the stopped status must already be there when the call returns.
    ps::movie_stop_and_wait(p);
    EXPECT_EQ(ps::movie_get_status(p), ps::kMovieStop);
    ps::movie_player* q = NewPlayer("m.usm");
    ps::movie_decode_header(q);
    Step();
    ps::movie_prepare(q);  // no playback work given
    Step();
    EXPECT_EQ(ps::movie_get_status(q), ps::kMovieError);
}

TEST_F(MovieKitTest, PlayersNeedTheLibraryAndEndWithIt) {
    ps::movie_player* p = NewPlayer("m.usm");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ps::movie_kit_state().players, 1u);
    ps::movie_finalize();
    EXPECT_EQ(ps::movie_kit_state().players, 0u);
    const ps::movie_player_config config;
    // The work memory has the full size, so the null player can only come from the library having
    // been finalised.
    std::vector<uint8_t> work(static_cast<size_t>(ps::movie_player_work_size(config)));
    EXPECT_EQ(ps::movie_create_player(config, work.data(), static_cast<int32_t>(work.size())), nullptr);
}

}  // namespace
