// The headless movie kit: a library with a reference to its work block, players that decode the header of
// a movie file in the kit's own format (movie_file_format.h), take a playback work area, prepare, and then
// deliver the frames on the sound kit's clock (the same clock as kit.h) as three 8-bit planes, Y, U and V,
// that the caller copies out. Nothing is shown or heard: every setting a player is given can be read back
// on the control side (the bottom of this file). Every player advances only in the kit's step
// (movie_sync_pass, then movie_execute_pass), once a game frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/movie_file_format.h"

namespace plat::sound {

// ---- library
struct movie_library_config {
    uint32_t words[3] = {};  // 8, 0 and the kit version the caller was built for
};
// The set-up the kit wants before its work size is asked.
void movie_setup();
int32_t movie_library_work_size(const movie_library_config& config);
// False (with an error report through the sound kit's error callback) for a missing or short work block or
// a library that already runs.
bool movie_initialize(const movie_library_config& config, void* work, int32_t work_size);
// Ends the library; every player still alive is destroyed.
void movie_finalize();
bool movie_is_initialized();

// ---- players
// Statuses: the caller relies on kMovieWaitPrep (header decoded, waiting for the playback work),
// kMovieReady (prepared) and kMoviePlayEnd; the others only keep it waiting.
enum movie_status : int32_t {
    kMovieStop = 0,
    kMovieDecodingHeader = 1,
    kMovieWaitPrep = 2,
    kMoviePreparing = 3,
    kMovieReady = 4,
    kMoviePlaying = 5,
    kMoviePlayEnd = 6,
    kMovieStopping = 7,
    kMovieError = 8,
};
// The largest movie the player takes (the default is the kit's largest).
struct movie_player_config {
    uint32_t max_width = kMovieMaxSide;
    uint32_t max_height = kMovieMaxSide;
};
struct movie_player;
int32_t movie_player_work_size(const movie_player_config& config);
// Null (with an error report) when the library is not running or the work block is missing or short.
movie_player* movie_create_player(const movie_player_config& config, void* work, int32_t work_size);
void movie_destroy_player(movie_player* p);
// The two start-up settings: how many decoded frames the player keeps ahead, and how far ahead of the
// clock (in frames) a frame still counts as on time. Recorded only.
void movie_set_buffer_setting(movie_player* p, int32_t frames);
void movie_set_lead_setting(movie_player* p, float frames);
// The file to play (a path the kit opens itself; the caller converts it first).
void movie_set_file(movie_player* p, const char* path);
// Reads the file's header at the next step: kMovieWaitPrep, or kMovieError when the file is missing or is
// not a movie.
void movie_decode_header(movie_player* p);
void movie_set_loop(movie_player* p, bool on);

// The playback work: the video part (frame size and the decoded frames kept) and the audio part.
struct movie_video_params {
    uint32_t width = 0, height = 0, buffered_frames = 0;
};
struct movie_audio_params {
    uint32_t channels = 0, sampling_rate = 0;
};
// False before the header is decoded.
bool movie_get_playback_work_params(movie_player* p, movie_video_params* video, movie_audio_params* audio);
int32_t movie_playback_work_size(movie_player* p, const movie_video_params* video, const movie_audio_params* audio);
void movie_set_playback_work(movie_player* p, const movie_video_params* video, const movie_audio_params* audio,
                             void* work, int32_t work_size);
// Prepares at the next step (reading the header first when the file was set again): kMovieReady, or
// kMovieError without a fitting playback work area or readable file.
void movie_prepare(movie_player* p);

struct movie_info {
    uint32_t width = 0, height = 0;
    uint32_t frame_rate_x1000 = 0;
    uint32_t frame_count = 0;
};
bool movie_get_info(movie_player* p, movie_info* out);
void movie_start(movie_player* p);
void movie_pause(movie_player* p, bool on);
bool movie_is_paused(const movie_player* p);
int32_t movie_get_status(const movie_player* p);

struct movie_frame {
    uint32_t number = 0;
    uint32_t width = 0, height = 0;
};
// The newest decoded frame not yet released; false when there is none.
bool movie_refer_frame(movie_player* p, movie_frame* out);
bool movie_is_frame_on_time(movie_player* p, const movie_frame* frame);
// One destination plane: its memory, its size in bytes and its row pitch.
struct movie_plane {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t pitch = 0;
};
// Copies the frame's Y, U and V planes row by row; false (nothing written, an error report) when a plane's
// pitch is shorter than its row or its size is less than pitch x rows.
bool movie_copy_frame_yuv(movie_player* p, const movie_frame* frame, const movie_plane planes[3]);
void movie_release_frame(movie_player* p, const movie_frame* frame);
// Playing time as a count of units (microseconds, unit 1,000,000); 0 before the start.
void movie_get_time(movie_player* p, uint64_t* count, uint64_t* unit);
void movie_set_volume(movie_player* p, float volume);
// Stops at the next step (kMovieStopping, then kMovieStop).
void movie_stop(movie_player* p);
// Stops and returns when the status is kMovieStop or kMoviePlayEnd; the stand-in finishes the stop on the
// calling thread, so it never waits for a step.
void movie_stop_and_wait(movie_player* p);

// ---- the kit's step over all players
void movie_sync_pass();
void movie_execute_pass();

// ---- where the kit reads movie files
// The routine fills the bytes of the whole file and answers true, or answers false for a missing file.
// Without one the kit reads from the disk.
using movie_file_source = bool (*)(const char* path, std::vector<uint8_t>* out, void* user);
void set_movie_file_source(movie_file_source source, void* user);
// Reads a movie header in the kit's format; false for anything else (the size of the frames that follow is
// checked against the bytes given when `size` covers the whole file and `whole` is set).
bool parse_movie_file_header(const void* data, uint64_t size, bool whole, movie_info* out);

// ---- control side (tests and the headless run)
struct movie_player_info {
    int32_t status = kMovieStop;
    std::string path;
    bool loop = false;
    bool paused = false;
    float volume = 1.0f;
    int32_t buffer_setting = 0;
    float lead_setting = 0.0f;
    bool has_playback_work = false;
    uint32_t frames_copied = 0;
    uint32_t last_copied = 0;
    uint32_t loops = 0;
};
struct movie_kit_info {
    bool initialized = false;
    uint32_t setups = 0;
    uint32_t initializations = 0;
    uint32_t sync_passes = 0;
    uint32_t execute_passes = 0;
    uint32_t players = 0;
};
movie_kit_info movie_kit_state();
movie_player_info movie_player_state(const movie_player* p);
// Back to start: library ended, players destroyed, counters and the file source cleared (also done by
// sound_control::reset).
void movie_kit_reset();

}  // namespace plat::sound
