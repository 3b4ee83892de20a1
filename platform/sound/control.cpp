// Control side of the headless sound kit.
#include "platform/sound/control.h"

#include <algorithm>

#include "platform/sound/kit_state.h"
#include "platform/sound/movie_kit.h"

namespace plat::sound {

namespace {
namespace sound_control_impl {

using lock_t = std::lock_guard<std::recursive_mutex>;

// Linear scan that returns the first match. The lists are vectors of pairs rather than maps
// because player_info keeps them in the order the names were first set.
float find_named(const std::vector<std::pair<std::string, float>>& list, const std::string& name, float missing) {
    for (const auto& e : list)
        if (e.first == name) return e.second;
    return missing;
}

}  // namespace sound_control_impl
}  // namespace

// Looks in the copy held by this snapshot, so it needs no lock and does not see values set on the
// player later. With the default missing value, a control really set to -1 reads the same as one
// never set; pass another value where that matters.
float player_info::aisac_value(const std::string& name, float missing) const {
    return sound_control_impl::find_named(aisac, name, missing);
}
float player_info::bus_send(const std::string& name, float missing) const {
    return sound_control_impl::find_named(bus_sends, name, missing);
}

// Built on the first call, which C++ makes thread-safe. The object holds no data of its own: every
// method works on the shared kit() state under its mutex.
sound_control& control() {
    static sound_control c;
    return c;
}

// The lock is held from the first line to the last, so another thread taking it sees the kit
// either before or after the reset, not half cleared.
void sound_control::reset() {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    movie_kit_reset();
    kit_destroy_all(k);
    k.initialized = false;
    k.config = library_config{};
    k.work_size = 0;
    k.main_steps = 0;
    k.on_error = nullptr;
    k.on_error_user = nullptr;
    k.errors = 0;
    k.last_error.clear();
    k.next_bandwidth = 0;
    // Starts at 1 because player_start promises an id that is never 0.
    k.next_playback = 1;
    k.angles_4ch_set = false;
    k.angles_4ch_refused = 0;
    k.kit_switch = 0;
    k.system_angles_set = false;
    k.system = -1;
    // Back to the manual clock at 0. The real-time epoch needs no clearing, since
    // use_real_time(true) computes it afresh.
    k.real_time = false;
    k.manual_us = 0;
    k.frame_remainder = 0;
    k.prep_us = 0;
    k.release_us = 0;
    k.fail_players = false;
    k.fail_sheets = false;
    k.files.clear();
    // With the registered files and the source both gone, no streamed file exists until one of
    // them is set again.
    k.file_source = nullptr;
    k.file_source_user = nullptr;
    k.file_source_queries = 0;
    k.device_present = true;
    k.device_id = u"{headless.output.0}";
    k.device = device_format{1, 2, 48000};
    k.fail_enumerator = false;
    k.fail_format = false;
    k.device_queries = 0;
}

void sound_control::use_real_time(bool on) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // Asking for the mode already in force leaves the epoch and the manual time untouched.
    if (k.real_time == on) return;
    // The clock goes on from where it stands, whichever way it is driven.
    const uint64_t now = kit_now_us(k);
    // The mode flips only after the time was read, so that the reading belongs to the clock being
    // left.
    k.real_time = on;
    if (on) {
        // Places the epoch in the past by the time already elapsed. With now at 2,500,000 the
        // epoch lies 2.5 seconds back, so counting from it continues at 2,500,000 instead of 0.
        k.epoch = std::chrono::steady_clock::now() - std::chrono::microseconds(now);
    } else {
        k.manual_us = now;
    }
}

void sound_control::advance_us(uint64_t microseconds) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // Ignored in real time. The frame remainder is left alone, so microsecond steps can be mixed
    // with advance_frames without losing its fraction.
    if (!k.real_time) k.manual_us += microseconds;
}

void sound_control::advance_frames(uint32_t frames) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    if (k.real_time) return;
    // 1,000,000 / 60 microseconds a frame, the remainder carried so that 60 frames are one second exactly.
    const uint64_t total = uint64_t(frames) * 1000000u + k.frame_remainder;
    // One frame at a time from remainder 0 gives 16,666 (remainder 40), 16,667 (remainder 20) and
    // 16,667 (remainder 0): 50,000 microseconds for three frames. The product is widened to 64
    // bits first, as 32 bits would overflow from 4,295 frames on.
    k.manual_us += total / 60;
    k.frame_remainder = static_cast<uint32_t>(total % 60);
}

uint64_t sound_control::now_us() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    return kit_now_us(k);
}

void sound_control::set_prep_time_us(uint64_t microseconds) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    k.prep_us = microseconds;
}

void sound_control::set_release_time_us(uint64_t microseconds) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    k.release_us = microseconds;
}

// The flag stays in force for later calls until it is switched off here or by reset().
void sound_control::fail_player_creation(bool on) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    k.fail_players = on;
}

void sound_control::fail_cue_sheet_load(bool on) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    k.fail_sheets = on;
}

void sound_control::set_player_error(player* p) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // The pointer is compared with the live players before it is used, so null or an already
    // destroyed player is ignored rather than dereferenced.
    if (std::find(k.players.begin(), k.players.end(), p) == k.players.end()) return;
    p->state = player::phase::error;
    p->stopping = false;
}

void sound_control::add_stream_file(const std::string& path, uint32_t channels, uint32_t sampling_rate,
                                    uint32_t length_ms) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // The path is the key exactly as given. Registering it again replaces the earlier format, and
    // a length of 0 means the file plays until stopped.
    k.files[path] = stream_file{channels, sampling_rate, length_ms};
}

void sound_control::remove_stream_file(const std::string& path) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    k.files.erase(path);
}

library_info sound_control::library() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // Filled under a single lock, so the fields belong to the same moment. Of the error callback
    // only its presence is reported.
    library_info info;
    info.initialized = k.initialized;
    info.config = k.config;
    info.work_size = k.work_size;
    info.main_steps = k.main_steps;
    info.has_error_callback = k.on_error != nullptr;
    return info;
}

speaker_info sound_control::speakers() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    speaker_info info;
    // Read the angles only when their flag is set: reset() clears the flag but does not touch the
    // arrays, which are copied here either way.
    info.angles_4ch_set = k.angles_4ch_set;
    std::copy(k.angles_4ch, k.angles_4ch + 4, info.angles_4ch);
    info.angles_4ch_refused = k.angles_4ch_refused;
    info.kit_switch = k.kit_switch;
    info.system_angles_set = k.system_angles_set;
    info.system = k.system;
    std::copy(k.system_angles, k.system_angles + 8, info.system_angles);
    return info;
}

std::vector<voice_pool_config> sound_control::voice_pools() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    std::vector<voice_pool_config> out;
    // Copies the configurations, so the result stays usable after the pools are destroyed.
    for (const voice_pool* p : k.pools) out.push_back(p->config);
    return out;
}

std::vector<bandwidth_config> sound_control::bandwidth_reservations() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    std::vector<bandwidth_config> out;
    // Only the configurations are returned; the key of each entry is dropped.
    for (const auto& e : k.bandwidth) out.push_back(e.second);
    return out;
}

uint32_t sound_control::stream_source_queries() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    return k.file_source_queries;
}

bool sound_control::feed_float_samples(player* p, const std::vector<std::vector<float>>& channels) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // The order matters: p->callback is read only once p is known to be a live player.
    if (std::find(k.players.begin(), k.players.end(), p) == k.players.end() || p->callback == nullptr) return false;
    // The callback receives non-const pointers, so it gets a private copy and cannot change the
    // caller's samples.
    std::vector<std::vector<float>> copy = channels;
    std::vector<int16_t*> data;
    size_t samples = copy.empty() ? 0 : copy[0].size();
    // Iterates by reference because the stored pointers must point into copy, which lives until
    // the callback returns. The sample count shrinks to the shortest channel: 480 and 300 samples
    // are passed on as 300, keeping every array readable to the given count.
    for (auto& c : copy) {
        samples = std::min(samples, c.size());
        // The callback reads the arrays by the format word it is given (1: 32-bit floats).
        data.push_back(reinterpret_cast<int16_t*>(c.data()));
    }
    // An empty channel list still makes the call, with 0 channels and 0 samples, and returns true.
    p->callback(p->callback_user, 1, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(samples), data.data());
    return true;
}

uint32_t sound_control::cue_sheet_count() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    return static_cast<uint32_t>(k.sheets.size());
}

uint32_t sound_control::player_count() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    return static_cast<uint32_t>(k.players.size());
}

player_info sound_control::player_state(const player* p) const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    player_info info;
    // An unlisted player yields the defaults, with status kStopped, so this result alone does not
    // tell a destroyed player from an idle one.
    if (std::find(k.players.begin(), k.players.end(), p) == k.players.end()) return info;
    // The status is worked out by kit_player_status from the kit and the player, not copied from
    // the stored phase.
    info.status = kit_player_status(k, *p);
    info.paused = p->paused;
    info.has_cue = p->has_cue;
    info.cue_id = p->cue_id;
    info.path = p->path;
    info.volume = p->volume;
    info.pan_angle = p->pan_angle;
    info.interior_distance = p->interior_distance;
    info.pan_volume = p->pan_volume;
    info.pitch = p->pitch;
    // Copied in full, so the snapshot does not change when the player is given new values.
    info.aisac = p->aisac;
    info.bus_sends = p->bus_sends;
    info.settings = p->settings;
    info.band_pass_low = p->band_low;
    info.band_pass_high = p->band_high;
    info.mode = p->mode;
    info.data_format = p->data_format;
    info.channel_count = p->channel_count;
    info.playback_id = p->playback_id;
    info.starts = p->starts;
    info.stops = p->stops;
    info.immediate_stops = p->immediate_stops;
    info.updates = p->updates;
    info.refreshes = p->refreshes;
    info.has_sample_callback = p->callback != nullptr;
    return info;
}

uint32_t sound_control::error_count() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    return k.errors;
}

std::string sound_control::last_error() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // Returned by value: the copy is made while the lock is still held, so a later error report
    // cannot alter it.
    return k.last_error;
}

bool sound_control::feed_samples(player* p, const std::vector<std::vector<int16_t>>& channels) {
    kit_state& k = kit();
    // The callback runs under the kit's lock, so a player cannot lose it (or be destroyed) mid-call.
    sound_control_impl::lock_t lock(k.mutex);
    // Same lookup as feed_float_samples: false for an unlisted player or one without a callback,
    // and nothing is called.
    if (std::find(k.players.begin(), k.players.end(), p) == k.players.end() || p->callback == nullptr) return false;
    std::vector<std::vector<int16_t>> copy = channels;
    std::vector<int16_t*> data;
    size_t samples = copy.empty() ? 0 : copy[0].size();
    for (auto& c : copy) {
        samples = std::min(samples, c.size());
        data.push_back(c.data());
    }
    // Format word 0 marks 16-bit samples, which the int16_t pointers describe directly. The
    // callback runs on the calling thread, and because the mutex is recursive it may call kit
    // functions that take the lock again.
    p->callback(p->callback_user, 0, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(samples), data.data());
    return true;
}

void sound_control::set_output_device(const std::u16string& id, const device_format& format) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // Setting a device also plugs it back in after unplug_output_device().
    k.device_present = true;
    k.device_id = id;
    k.device = format;
}

void sound_control::unplug_output_device() {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    // Only the presence flag changes; the id and format stay stored until set_output_device() or
    // reset() overwrites them.
    k.device_present = false;
}

void sound_control::fail_device_enumerator(bool on) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    k.fail_enumerator = on;
}

void sound_control::fail_format_read(bool on) {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    k.fail_format = on;
}

uint32_t sound_control::device_queries() const {
    kit_state& k = kit();
    sound_control_impl::lock_t lock(k.mutex);
    return k.device_queries;
}

}  // namespace plat::sound
