// Control side of the headless sound kit: the kit's clock, timing and failure knobs, the streamed files
// that exist, the output device, and read-back of everything the kit was told, for tests and the headless
// run.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound/kit.h"
#include "platform/sound/output_device.h"

namespace plat::sound {

// What a player was last told, and where it stands.
struct player_info {
    int32_t status = kStopped;
    bool paused = false;
    bool has_cue = false;
    uint32_t cue_id = 0;
    std::string path;
    float volume = 1.0f;
    float pan_angle = 0.0f;
    float interior_distance = 0.0f;
    float pan_volume = 1.0f;
    float pitch = 0.0f;
    std::vector<std::pair<std::string, float>> aisac;     // in the order first set
    std::vector<std::pair<std::string, float>> bus_sends;  // in the order first set
    std::vector<std::pair<int32_t, int32_t>> settings;
    float band_pass_low = 0.0f, band_pass_high = 1.0f;
    int32_t mode = -1;
    int32_t data_format = 0;
    int32_t channel_count = 0;
    uint32_t playback_id = 0;
    uint32_t starts = 0, stops = 0, immediate_stops = 0, updates = 0, refreshes = 0;
    bool has_sample_callback = false;

    float aisac_value(const std::string& name, float missing = -1.0f) const;
    float bus_send(const std::string& name, float missing = -1.0f) const;
};

struct library_info {
    bool initialized = false;
    library_config config;
    int32_t work_size = 0;
    uint32_t main_steps = 0;
    bool has_error_callback = false;
};

struct speaker_info {
    bool angles_4ch_set = false;
    float angles_4ch[4] = {};
    uint32_t angles_4ch_refused = 0;
    int32_t kit_switch = 0;
    bool system_angles_set = false;
    int32_t system = -1;
    float system_angles[8] = {};
};

class sound_control {
public:
    // Ends the library and everything in it, and returns every knob to its default: manual clock at 0,
    // no preparation or release time, no stream files, one default output device (48 kHz stereo).
    void reset();

    // ---- clock (manual after reset; the program's default is real time)
    void use_real_time(bool on);
    void advance_us(uint64_t microseconds);
    void advance_frames(uint32_t frames);  // 60 frames a second
    uint64_t now_us() const;
    // How long a started player prepares before it plays, and how long a released stop keeps sounding.
    void set_prep_time_us(uint64_t microseconds);
    void set_release_time_us(uint64_t microseconds);

    // ---- knobs and injected failures
    void fail_player_creation(bool on);
    void fail_cue_sheet_load(bool on);
    // Puts a player into the kit's error status.
    void set_player_error(player* p);

    // ---- streamed files (by the path a player is given; others are asked of the kit's file source)
    void add_stream_file(const std::string& path, uint32_t channels, uint32_t sampling_rate, uint32_t length_ms);
    void remove_stream_file(const std::string& path);
    // How often the kit asked its stream-file source (kit.h) for a file it did not have registered.
    uint32_t stream_source_queries() const;

    // ---- read-back
    library_info library() const;
    speaker_info speakers() const;
    std::vector<voice_pool_config> voice_pools() const;
    std::vector<bandwidth_config> bandwidth_reservations() const;
    uint32_t cue_sheet_count() const;
    uint32_t player_count() const;
    player_info player_state(const player* p) const;
    uint32_t error_count() const;
    std::string last_error() const;

    // Calls the player's sample callback with the samples (one array per channel); false when the player
    // has none. Any thread may call it.
    bool feed_samples(player* p, const std::vector<std::vector<int16_t>>& channels);
    // The same with 32-bit float samples (format word 1).
    bool feed_float_samples(player* p, const std::vector<std::vector<float>>& channels);

    // ---- output device
    void set_output_device(const std::u16string& id, const device_format& format);
    void unplug_output_device();
    void fail_device_enumerator(bool on);
    void fail_format_read(bool on);
    uint32_t device_queries() const;
};

sound_control& control();

}  // namespace plat::sound
