// Internal state of the headless sound kit, shared by its source files (not for callers).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound/kit.h"
#include "platform/sound/output_device.h"

namespace plat::sound {

struct cue_sheet {
    struct cue {
        uint32_t id = 0;
        uint32_t name_at = 0;  // offset of the cue's name in `strings`, or the format's no-name mark
        uint32_t length_ms = 0;
        uint32_t category = 0;
        // The cue's AISAC controls: a range of the sheet's names (cues may share one list).
        uint32_t aisac_first = 0;
        uint32_t aisac_count = 0;
    };
    std::vector<cue> cues;
    // The sheet's string area, copied once; names are offsets of terminated texts in it, so entries that
    // share one long text cost no more than the file does.
    std::string strings;
    // Every AISAC control name of the sheet, as offsets in `strings`.
    std::vector<uint32_t> aisac_names;
    const cue* find(uint32_t id) const;
    const char* text(uint32_t at) const { return strings.data() + at; }
};

struct voice_pool {
    voice_pool_config config;
};

struct player {
    enum class phase : int32_t { idle, started, stopped, error };
    player_config config;
    // What to play.
    bool has_cue = false;
    bool cue_known = false;
    uint32_t cue_id = 0;
    bool has_file = false;
    std::string path;
    uint32_t length_ms = 0;  // 0 = until stopped
    uint32_t channels = 0;
    uint32_t sampling_rate = 0;
    // Where it stands.
    phase state = phase::idle;
    uint32_t playback_id = 0;
    uint64_t start_us = 0;
    uint64_t prep_us = 0;          // the preparation time taken at the start
    uint64_t paused_total_us = 0;  // paused time after the preparation
    bool paused = false;
    uint64_t paused_at_us = 0;
    bool stopping = false;
    uint64_t stop_at_us = 0;
    // Controls.
    float volume = 1.0f, pan_angle = 0.0f, interior_distance = 0.0f, pan_volume = 1.0f, pitch = 0.0f;
    std::vector<std::pair<std::string, float>> aisac, bus_sends;
    std::vector<std::pair<int32_t, int32_t>> settings;
    float band_low = 0.0f, band_high = 1.0f;
    int32_t mode = -1, data_format = 0, channel_count = 0;
    uint32_t starts = 0, stops = 0, immediate_stops = 0, updates = 0, refreshes = 0;
    sample_callback callback = nullptr;
    void* callback_user = nullptr;
};

struct stream_file {
    uint32_t channels = 2;
    uint32_t sampling_rate = 48000;
    uint32_t length_ms = 0;
};

struct kit_state {
    std::recursive_mutex mutex;
    // Library.
    bool initialized = false;
    library_config config;
    int32_t work_size = 0;
    uint32_t main_steps = 0;
    error_callback on_error = nullptr;
    void* on_error_user = nullptr;
    uint32_t errors = 0;
    std::string last_error;
    // Objects.
    std::map<int32_t, bandwidth_config> bandwidth;
    int32_t next_bandwidth = 0;
    std::vector<voice_pool*> pools;
    std::vector<cue_sheet*> sheets;
    std::vector<player*> players;
    uint32_t next_playback = 1;
    // Speakers.
    bool angles_4ch_set = false;
    float angles_4ch[4] = {};
    uint32_t angles_4ch_refused = 0;
    int32_t kit_switch = 0;
    bool system_angles_set = false;
    int32_t system = -1;
    float system_angles[8] = {};
    // Clock and knobs.
    bool real_time = true;
    uint64_t manual_us = 0;
    uint32_t frame_remainder = 0;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    uint64_t prep_us = 0;
    uint64_t release_us = 0;
    bool fail_players = false;
    bool fail_sheets = false;
    std::map<std::string, stream_file> files;
    stream_file_source file_source = nullptr;
    void* file_source_user = nullptr;
    uint32_t file_source_queries = 0;
    // Output device.
    bool device_present = true;
    std::u16string device_id = u"{headless.output.0}";
    device_format device{1, 2, 48000};
    bool fail_enumerator = false;
    bool fail_format = false;
    uint32_t device_queries = 0;
};

kit_state& kit();
uint64_t kit_now_us(const kit_state& k);
// Reports an error to the kit's error callback (the caller holds the mutex).
void kit_report(kit_state& k, const char* message, uint32_t code);
// The status of a player at the kit's current time (the caller holds the mutex).
int32_t kit_player_status(const kit_state& k, const player& p);
// Destroys every object of the kit (the caller holds the mutex).
void kit_destroy_all(kit_state& k);

}  // namespace plat::sound
