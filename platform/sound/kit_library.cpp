// The headless sound kit's library, streaming reservation, voice pools and speaker settings.
#include <algorithm>

#include "platform/sound/kit.h"
#include "platform/sound/kit_state.h"

namespace plat::sound {

namespace {
namespace kit_library {

// Keeps one process-wide state, reached through kit(), which the calls that fetch it lock before
// they read or change it. A caller asks a work-size function how many bytes a config needs, then
// passes a work area at least that large to the matching create or initialize call. That area is
// only checked for presence and size; pools live on the heap and are listed in the state.
// Reservations and pools need the library initialized first, and finalizing deletes whatever is
// still listed. Refusals go through kit_report.
constexpr int32_t kLibraryBaseBytes = 4096;
constexpr int32_t kBandwidthBytes = 1024;
constexpr int32_t kPoolVoiceBytes = 256;

// The work-size functions answer 0 for a config they reject, so the test for needed > 0 turns such
// a config into a refusal however large the work area is.
bool work_fits(const void* work, int32_t work_size, int32_t needed) {
    return work != nullptr && needed > 0 && work_size >= needed;
}

}  // namespace kit_library
}  // namespace

kit_state& kit() {
    static kit_state k;
    return k;
}

// Does not lock, so the caller holds the mutex. In manual mode time moves only when manual_us is
// changed; otherwise the steady clock is used, which setting the system time does not disturb.
uint64_t kit_now_us(const kit_state& k) {
    if (!k.real_time) return k.manual_us;
    const auto elapsed = std::chrono::steady_clock::now() - k.epoch;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

// The callback runs inside the reporting call, while that call still holds the mutex. The mutex is
// recursive, so the callback can call the kit again on the same thread without deadlocking.
void kit_report(kit_state& k, const char* message, uint32_t code) {
    ++k.errors;
    k.last_error = message;
    if (k.on_error != nullptr) k.on_error(message, code, k.on_error_user);
}

// The lists are emptied after the deletes so that later pointer searches cannot find a freed
// object. Pointers that callers still hold are dead from here on.
void kit_destroy_all(kit_state& k) {
    for (player* p : k.players) delete p;
    for (cue_sheet* s : k.sheets) delete s;
    for (voice_pool* v : k.pools) delete v;
    k.players.clear();
    k.sheets.clear();
    k.pools.clear();
    k.bandwidth.clear();
}

void set_error_callback(error_callback callback, void* user) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    k.on_error = callback;
    k.on_error_user = user;
}

int32_t library_work_size(const library_config& config) {
    if (config.output_channels == 0 || config.output_sampling_rate == 0) return 0;
    // Two output channels need 4096 + 2 * 64 = 4224 bytes.
    return kit_library::kLibraryBaseBytes + static_cast<int32_t>(config.output_channels) * 64;
}

bool initialize_library(const library_config& config, void* work, int32_t work_size) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    if (k.initialized) {
        kit_report(k, "library already initialized", 1);
        return false;
    }
    if (!kit_library::work_fits(work, work_size, library_work_size(config))) {
        kit_report(k, "library work area missing or too small", 2);
        return false;
    }
    k.initialized = true;
    k.config = config;
    k.work_size = work_size;
    k.main_steps = 0;
    return true;
}

void finalize_library() {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    kit_destroy_all(k);
    k.initialized = false;
    k.work_size = 0;
}

bool is_library_initialized() {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    return k.initialized;
}

void execute_main() {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    ++k.main_steps;
}

int32_t bandwidth_work_size(const bandwidth_config& config) {
    return config.max_streams == 0 ? 0 : kit_library::kBandwidthBytes + static_cast<int32_t>(config.max_streams) * 32;
}

int32_t create_bandwidth(const bandwidth_config& config, void* work, int32_t work_size) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    if (!k.initialized || !kit_library::work_fits(work, work_size, bandwidth_work_size(config))) {
        kit_report(k, "bandwidth reservation refused", 3);
        return -1;
    }
    // Ids count up and are not reused after destroy_bandwidth; -1 is the refusal value.
    const int32_t id = k.next_bandwidth++;
    k.bandwidth[id] = config;
    return id;
}

void destroy_bandwidth(int32_t id) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    k.bandwidth.erase(id);
}

int32_t voice_pool_work_size(const voice_pool_config& config) {
    if (config.voices == 0 || config.channels == 0) return 0;
    // Eight voices of two channels need 8 * 2 * 256 = 4096 bytes.
    return static_cast<int32_t>(config.voices * config.channels) * kit_library::kPoolVoiceBytes;
}

voice_pool* create_voice_pool(const voice_pool_config& config, void* work, int32_t work_size) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    if (!k.initialized || !kit_library::work_fits(work, work_size, voice_pool_work_size(config))) {
        kit_report(k, "voice pool refused", 4);
        return nullptr;
    }
    auto* pool = new voice_pool{config};
    k.pools.push_back(pool);
    return pool;
}

void destroy_voice_pool(voice_pool* pool) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    // Only pointer values are compared, so null or an already destroyed pool ends here without
    // being dereferenced.
    auto it = std::find(k.pools.begin(), k.pools.end(), pool);
    if (it == k.pools.end()) return;
    k.pools.erase(it);
    delete pool;
}

bool set_speaker_angles_4ch(float left, float right, float surround_left, float surround_right) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    // The angles must rise strictly: -110, -30, 30, 110 passes, while two equal angles fail.
    // Writing the test as a negated chain also refuses NaN, and a refusal leaves the stored angles
    // as they were.
    if (!(surround_left < left && left < right && right < surround_right)) {
        ++k.angles_4ch_refused;
        kit_report(k, "speaker angles out of order", 5);
        return false;
    }
    k.angles_4ch_set = true;
    // The stored order is left, right, surround left, surround right, not the rising order checked
    // above.
    k.angles_4ch[0] = left;
    k.angles_4ch[1] = right;
    k.angles_4ch[2] = surround_left;
    k.angles_4ch[3] = surround_right;
    return true;
}

void set_kit_switch(int32_t value) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    k.kit_switch = value;
}

void set_speaker_system_angles(int32_t system, const float angles[8]) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    k.system_angles_set = true;
    k.system = system;
    // Reads eight floats, so the caller's array must hold that many.
    std::copy(angles, angles + 8, k.system_angles);
}

}  // namespace plat::sound
