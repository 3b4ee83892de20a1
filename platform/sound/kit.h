// The headless sound kit: library start with its configuration and error callback, the streaming
// bandwidth reservation, voice pools, speaker angles, cue sheets loaded whole from memory, and players for
// cues and streamed files. Nothing is heard: players walk through their status sequence on the kit's clock
// (real time, or a clock the control side steps) and every control they are given can be read back
// (control.h).
#pragma once

#include <cstdint>

namespace plat::sound {

// ---- library
using error_callback = void (*)(const char* message, uint32_t code, void* user);
// Replaces the routine that receives the kit's error reports (null: reports are dropped).
void set_error_callback(error_callback callback, void* user);

struct library_config {
    uint32_t version_words[3] = {};
    float update_frequency[3] = {60.0f, 60.0f, 60.0f};  // the kit carries it in three places
    uint32_t output_sampling_rate = 48000;
    uint32_t output_channels = 2;
    uint32_t capacities[23] = {};  // capacity values in the kit's order
    float capacity_float = 0.0f;
};
// Bytes of work memory the library needs for the configuration (0 for an unusable configuration).
int32_t library_work_size(const library_config& config);
// Starts the library in the caller's work block; false (with an error report) when the block is missing
// or short, or the library already runs.
bool initialize_library(const library_config& config, void* work, int32_t work_size);
// Ends the library: every pool, reservation, cue sheet and player still alive is destroyed.
void finalize_library();
bool is_library_initialized();
// The kit's main-thread step.
void execute_main();

// ---- streaming bandwidth reservation
struct bandwidth_config {
    uint32_t identifier = 0;
    uint32_t max_streams = 8;
    uint32_t max_bit_rate = 0;
    uint32_t max_movie_streams = 0;
    uint32_t reserve_buffers = 0;
};
int32_t bandwidth_work_size(const bandwidth_config& config);
// The reservation's id (0 or above), or -1.
int32_t create_bandwidth(const bandwidth_config& config, void* work, int32_t work_size);
void destroy_bandwidth(int32_t id);

// ---- voice pools
enum class pool_kind : int32_t { standard = 0, adx = 1 };
struct voice_pool_config {
    pool_kind kind = pool_kind::standard;
    uint32_t identifier = 0;
    uint32_t voices = 8;
    uint32_t channels = 2;
    uint32_t max_sampling_rate = 48000;
    bool streaming = false;
    uint32_t sound_renderer = 2;
    int32_t codec = -1;  // -1 any codec
};
struct voice_pool;
int32_t voice_pool_work_size(const voice_pool_config& config);
voice_pool* create_voice_pool(const voice_pool_config& config, void* work, int32_t work_size);
void destroy_voice_pool(voice_pool* pool);

// ---- speakers
// Angles (degrees) of the 4-speaker layout; refused (false) unless surround-left < left < right <
// surround-right.
bool set_speaker_angles_4ch(float left, float right, float surround_left, float surround_right);
void set_kit_switch(int32_t value);
// Eight angles of a speaker system: L, R, C, LFE, SL, SR and two spare.
void set_speaker_system_angles(int32_t system, const float angles[8]);

// ---- cue sheets (held whole from memory; the kit keeps its own copy of what it needs)
struct cue_sheet;
// Work bytes to load the data, or 0 or less when the data is not a cue sheet.
int32_t cue_sheet_work_size(const void* data, int32_t size);
cue_sheet* load_cue_sheet(const void* data, int32_t size, void* work, int32_t work_size);
void release_cue_sheet(cue_sheet* sheet);
int32_t cue_sheet_cue_count(const cue_sheet* sheet);
// The kit's cue id of the index-th cue (in sheet order); false outside the sheet.
bool cue_sheet_cue_id(const cue_sheet* sheet, int32_t index, uint32_t* cue_id);
// The number of AISAC controls of a cue (0 for an unknown cue) and the name of one of them (null outside).
int32_t cue_sheet_aisac_count(const cue_sheet* sheet, uint32_t cue_id);
const char* cue_sheet_aisac_name(const cue_sheet* sheet, uint32_t cue_id, int32_t index);

// ---- players
enum player_status : int32_t { kStopped = 0, kPrep = 1, kPlaying = 2, kPlayEnd = 3, kError = 4 };
struct player_config {
    int32_t voice_allocation = 0;
    int32_t max_path_strings = 1;
    int32_t max_path_length = 0;
    uint8_t options[2] = {0, 0};
};
struct player;
int32_t player_work_size(const player_config& config);
player* create_player(const player_config& config, void* work, int32_t work_size);
void destroy_player(player* p);
void player_set_setting(player* p, int32_t setting, int32_t value);

void player_set_cue(player* p, const cue_sheet* sheet, uint32_t cue_id);
// A streamed file by path (the kit looks it up among the files the control side registered).
void player_set_file(player* p, const char* path);
void player_set_data_format(player* p, int32_t format);
void player_set_channel_count(player* p, int32_t channels);
// Starts what was set; the playback id (never 0). An unknown cue or a missing file ends in status kError.
// A player prepares for the kit's preparation time whether or not it is paused (a paused player holds a
// prepared stream buffered and reports kPlaying); only playing time stops while it is paused.
uint32_t player_start(player* p);
// Stop with the kit's release time / at once.
void player_stop(player* p);
void player_stop_now(player* p);
void player_pause(player* p, bool pause);
bool player_is_paused(const player* p);
int32_t player_status(const player* p);

void player_set_volume(player* p, float volume);
void player_set_pan_angle(player* p, float degrees);
void player_set_interior_distance(player* p, float distance);
void player_set_pan_volume(player* p, float volume);
void player_set_pitch(player* p, float cents);
void player_set_aisac(player* p, const char* name, float value);
void player_set_bus_send(player* p, const char* bus, float level);
void player_set_band_pass(player* p, float low, float high);
void player_set_mode(player* p, int32_t mode);
// Applies the changed parameters to what plays; refreshes the player's playbacks.
void player_update(player* p);
void player_refresh(player* p, int32_t mode);

// A routine the kit calls with the decoded samples of a player (16-bit, one array per channel).
using sample_callback = void (*)(void* user, uint32_t format, uint32_t channels, uint32_t samples,
                                 int16_t* const* data);
void player_set_sample_callback(player* p, sample_callback callback, void* user);
void player_clear_callback(player* p);

// ---- streamed files
// The format of a streamed file: channels, sampling rate and length (0 = plays until stopped).
struct stream_file_info {
    uint32_t channels = 0;
    uint32_t sampling_rate = 0;
    uint32_t length_ms = 0;
};
// Where the kit finds a streamed file that the control side did not register: the routine answers true
// with the file's format when the path names a stream file it can read. Without a source (null) only
// registered files exist.
using stream_file_source = bool (*)(const char* path, stream_file_info* out, void* user);
void set_stream_file_source(stream_file_source source, void* user);
// Reads the header of a stream file in the kit's format (stream_file_format.h); false for anything else.
bool parse_stream_file_header(const void* data, uint32_t size, stream_file_info* out);

// ---- playbacks (by the id player_start returned; an id whose player started again reads as stopped)
int32_t playback_status(uint32_t playback_id);
// Milliseconds played, or -1 when the playback is unknown.
int64_t playback_time_ms(uint32_t playback_id);
struct playback_format {
    uint32_t channels = 0;
    uint32_t sampling_rate = 0;
    int64_t samples = 0;  // length; 0 for an endless playback
};
bool playback_get_format(uint32_t playback_id, playback_format* out);
// Linear level of what the playback outputs (0 while it does not play).
float playback_level(uint32_t playback_id);
// The kit's running sample count of the playback, counted at 96,000 a second of playing time (pauses
// and preparation left out); -1 when the playback is unknown.
int64_t playback_sample_count_96k(uint32_t playback_id);

}  // namespace plat::sound
