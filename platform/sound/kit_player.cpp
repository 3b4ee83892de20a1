// The headless sound kit's players and their playbacks: a start prepares for the kit's preparation time,
// then plays for the length of its cue or file (or until stopped), all on the kit's clock.
#include <algorithm>

#include "platform/sound/kit.h"
#include "platform/sound/kit_state.h"
#include "platform/sound/stream_file_format.h"

namespace plat::sound {

namespace {
namespace kit_player {

// Works without any stepping: start, stop and pause only record times, and kit_player_status
// derives the state from the clock whenever it is asked. A cue or file is chosen first, then
// player_start settles length and format and hands out a playback id. The playback calls find a
// player by its latest id, so an older id stops matching once the player starts again. Public
// calls on a player lock the kit's mutex and look the pointer up in the player list before using
// it, which makes calls on destroyed players harmless no-ops or default answers.
constexpr int32_t kPlayerBaseBytes = 512;

using lock_t = std::lock_guard<std::recursive_mutex>;

bool alive(const kit_state& k, const player* p) {
    return p != nullptr && std::find(k.players.begin(), k.players.end(), p) != k.players.end();
}

// The end of the player's preparation on the kit's clock.
uint64_t prep_end_us(const player& p) { return p.start_us + p.prep_us; }

// Microseconds the player has played since its preparation ended, pauses left out.
uint64_t played_us(const kit_state& k, const player& p) {
    // With preparation ending at 100 ms, 50 ms of counted pauses and a clock at 400 ms, the result
    // is 250 ms. A pause that began during preparation gives 0, as its frozen time lies before the
    // end.
    const uint64_t now = p.paused ? p.paused_at_us : kit_now_us(k);
    const uint64_t end = prep_end_us(p);
    const uint64_t since = now > end ? now - end : 0;
    return since > p.paused_total_us ? since - p.paused_total_us : 0;
}

uint32_t le_word(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

player* by_playback(const kit_state& k, uint32_t id) {
    // player_start never hands out 0, so it can stand for "no playback".
    if (id == 0) return nullptr;
    for (player* p : k.players)
        if (p->playback_id == id) return p;
    return nullptr;
}

// Replaces the value of a name already present, so each name appears at most once in the list. A
// null name is stored as the empty string.
void set_named(std::vector<std::pair<std::string, float>>* list, const char* name, float value) {
    const std::string key = name != nullptr ? name : "";
    for (auto& e : *list)
        if (e.first == key) {
            e.second = value;
            return;
        }
    list->emplace_back(key, value);
}

}  // namespace kit_player
}  // namespace

int32_t kit_player_status(const kit_state& k, const player& p) {
    // The stored phase stays at started after a sound has run out; only the clock checks below
    // tell playing from ended.
    switch (p.state) {
        case player::phase::idle:
        case player::phase::stopped: return kStopped;
        case player::phase::error: return kError;
        case player::phase::started: break;
    }
    const uint64_t now = kit_now_us(k);
    // Tested first, so a finished release reads as stopped even during preparation or past the
    // end. Until then a stopping player still reports as preparing, playing or ended.
    if (p.stopping && now >= p.stop_at_us) return kStopped;
    if (now < kit_player::prep_end_us(p)) return kPrep;
    // A length of 0 means no known end, so the player plays until it is stopped.
    if (p.length_ms == 0) return kPlaying;
    // The length is widened before multiplying, because a 32-bit count of microseconds would wrap
    // after about 71 minutes.
    return kit_player::played_us(k, p) >= uint64_t(p.length_ms) * 1000 ? kPlayEnd : kPlaying;
}

int32_t player_work_size(const player_config& config) {
    // Counts at least one path string and takes a negative path length as 0. Two strings of 256
    // bytes need 512 + 2 * 256 = 1024 bytes.
    return kit_player::kPlayerBaseBytes + std::max(config.max_path_strings, 1) * std::max(config.max_path_length, 0);
}

player* create_player(const player_config& config, void* work, int32_t work_size) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!k.initialized || k.fail_players || work == nullptr || work_size < player_work_size(config)) {
        kit_report(k, "player refused", 7);
        return nullptr;
    }
    auto* p = new player;
    p->config = config;
    k.players.push_back(p);
    return p;
}

void destroy_player(player* p) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    auto it = std::find(k.players.begin(), k.players.end(), p);
    if (it == k.players.end()) return;
    k.players.erase(it);
    delete p;
}

void player_set_setting(player* p, int32_t setting, int32_t value) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p)) return;
    for (auto& s : p->settings)
        if (s.first == setting) {
            s.second = value;
            return;
        }
    p->settings.emplace_back(setting, value);
}

void player_set_cue(player* p, const cue_sheet* sheet, uint32_t cue_id) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p)) return;
    // Cue and file exclude each other, and player_start tests the file first, so has_file must be
    // cleared here for the cue to be used.
    p->has_cue = true;
    p->has_file = false;
    p->path.clear();
    p->cue_id = cue_id;
    // The sheet is looked up by pointer value before it is followed, so a destroyed or null sheet
    // merely gives an unknown cue. The error is reported at player_start, not here.
    const bool known_sheet = std::find(k.sheets.begin(), k.sheets.end(), sheet) != k.sheets.end();
    const cue_sheet::cue* c = known_sheet ? sheet->find(cue_id) : nullptr;
    p->cue_known = c != nullptr;
    // Copied now, so a later start does not need the sheet.
    p->length_ms = c != nullptr ? c->length_ms : 0;
    p->channels = 2;
    p->sampling_rate = 48000;
}

void player_set_file(player* p, const char* path) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p)) return;
    p->has_cue = false;
    p->cue_known = false;
    p->has_file = true;
    // Only the path is kept; whether the file exists is settled at player_start.
    p->path = path != nullptr ? path : "";
}

void player_set_data_format(player* p, int32_t format) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (kit_player::alive(k, p)) p->data_format = format;
}

void player_set_channel_count(player* p, int32_t channels) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (kit_player::alive(k, p)) p->channel_count = channels;
}

uint32_t player_start(player* p) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p)) return 0;
    uint32_t id = k.next_playback++;
    // When the counter wraps round to 0 another number is drawn, because 0 is the answer for a
    // failed call.
    if (id == 0) id = k.next_playback++;
    p->playback_id = id;
    ++p->starts;
    p->stopping = false;
    p->start_us = kit_now_us(k);
    // The preparation time is copied, so changing the kit's setting affects later starts and not
    // this one.
    p->prep_us = k.prep_us;
    p->paused_total_us = 0;
    // A pause set earlier survives the start. Moving its time to the new start keeps an old pause
    // time from being used in the new playback.
    if (p->paused) p->paused_at_us = p->start_us;
    if (p->has_file) {
        auto f = k.files.find(p->path);
        stream_file_info found;
        // Files listed in the kit win; the file source is asked, and the query counted, only for a
        // path that is not listed.
        bool known = f != k.files.end();
        if (known) {
            found = {f->second.channels, f->second.sampling_rate, f->second.length_ms};
        } else if (k.file_source != nullptr) {
            ++k.file_source_queries;
            known = k.file_source(p->path.c_str(), &found, k.file_source_user);
        }
        if (known) {
            p->length_ms = found.length_ms;
            p->channels = found.channels;
            p->sampling_rate = found.sampling_rate;
            p->state = player::phase::started;
        } else {
            // The id is still returned below, so playback_status can report kError for it.
            p->state = player::phase::error;
            kit_report(k, "stream file not found", 8);
        }
    } else if (p->has_cue && p->cue_known) {
        p->state = player::phase::started;
    } else {
        p->state = player::phase::error;
        kit_report(k, "cue not found", 9);
    }
    return id;
}

void player_stop(player* p) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p)) return;
    ++p->stops;
    // Only the first stop sets the end of the release; stopping again while it runs neither
    // extends it nor cuts it short.
    if (p->state == player::phase::started && k.release_us > 0 && !p->stopping) {
        p->stopping = true;
        p->stop_at_us = kit_now_us(k) + k.release_us;
    } else if (!p->stopping) {
        p->state = player::phase::stopped;
    }
}

void player_stop_now(player* p) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p)) return;
    ++p->immediate_stops;
    // Drops a release in progress, so its end time plays no further part.
    p->stopping = false;
    p->state = player::phase::stopped;
}

void player_pause(player* p, bool pause) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p) || p->paused == pause) return;
    const uint64_t now = kit_now_us(k);
    if (pause) {
        p->paused_at_us = now;
    } else {
        // Only a pause after the preparation holds playing time back: a paused player still prepares.
        const uint64_t from = std::max(p->paused_at_us, kit_player::prep_end_us(*p));
        // With preparation ending at 100 ms, a pause from 40 ms to 150 ms holds back only 50 ms.
        // One that ends before 100 ms adds nothing.
        if (now > from) p->paused_total_us += now - from;
    }
    p->paused = pause;
}

bool player_is_paused(const player* p) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    return kit_player::alive(k, p) && p->paused;
}

int32_t player_status(const player* p) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    return kit_player::alive(k, p) ? kit_player_status(k, *p) : kStopped;
}

// Expands to a complete setter that takes the lock, checks the player and stores the value without
// a range check.
#define ZELK_PLAYER_FLOAT_SETTER(fn, field)          \
    void fn(player* p, float value) {                \
        kit_state& k = kit();                        \
        kit_player::lock_t lock(k.mutex);            \
        if (kit_player::alive(k, p)) p->field = value; \
    }
ZELK_PLAYER_FLOAT_SETTER(player_set_volume, volume)
ZELK_PLAYER_FLOAT_SETTER(player_set_pan_angle, pan_angle)
ZELK_PLAYER_FLOAT_SETTER(player_set_interior_distance, interior_distance)
ZELK_PLAYER_FLOAT_SETTER(player_set_pan_volume, pan_volume)
ZELK_PLAYER_FLOAT_SETTER(player_set_pitch, pitch)
#undef ZELK_PLAYER_FLOAT_SETTER

void player_set_aisac(player* p, const char* name, float value) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (kit_player::alive(k, p)) kit_player::set_named(&p->aisac, name, value);
}

void player_set_bus_send(player* p, const char* bus, float level) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (kit_player::alive(k, p)) kit_player::set_named(&p->bus_sends, bus, level);
}

void player_set_band_pass(player* p, float low, float high) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p)) return;
    p->band_low = low;
    p->band_high = high;
}

void player_set_mode(player* p, int32_t mode) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (kit_player::alive(k, p)) p->mode = mode;
}

void player_update(player* p) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (kit_player::alive(k, p)) ++p->updates;
}

void player_refresh(player* p, int32_t /*mode*/) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (kit_player::alive(k, p)) ++p->refreshes;
}

void player_set_sample_callback(player* p, sample_callback callback, void* user) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    if (!kit_player::alive(k, p)) return;
    p->callback = callback;
    p->callback_user = user;
}

void player_clear_callback(player* p) { player_set_sample_callback(p, nullptr, nullptr); }

int32_t playback_status(uint32_t playback_id) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    const player* p = kit_player::by_playback(k, playback_id);
    return p != nullptr ? kit_player_status(k, *p) : kStopped;
}

int64_t playback_time_ms(uint32_t playback_id) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    const player* p = kit_player::by_playback(k, playback_id);
    // -1 means there is no started playback, which the caller can tell from 0, the answer during
    // preparation.
    if (p == nullptr || p->state != player::phase::started) return -1;
    uint64_t played = kit_player::played_us(k, *p) / 1000;
    // The clock runs on after the end, so the time is held at the length; a length of 0 sets no
    // limit.
    if (p->length_ms != 0) played = std::min<uint64_t>(played, p->length_ms);
    return static_cast<int64_t>(played);
}

int64_t playback_sample_count_96k(uint32_t playback_id) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    const player* p = kit_player::by_playback(k, playback_id);
    if (p == nullptr || p->state != player::phase::started) return -1;
    uint64_t played = kit_player::played_us(k, *p);
    if (p->length_ms != 0) played = std::min<uint64_t>(played, uint64_t(p->length_ms) * 1000);
    // Counts 96 samples per millisecond whatever the sound's own rate: 10500 microseconds give
    // 1008. Multiplying first keeps the part below a millisecond, which playback_time_ms drops.
    return static_cast<int64_t>(played * 96 / 1000);
}

void set_stream_file_source(stream_file_source source, void* user) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    k.file_source = source;
    k.file_source_user = user;
}

bool parse_stream_file_header(const void* data, uint32_t size, stream_file_info* out) {
    if (data == nullptr || size < kStreamFileHeaderSize || out == nullptr) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    const uint32_t channels = kit_player::le_word(b + 8);
    const uint32_t rate = kit_player::le_word(b + 12);
    const uint32_t samples = kit_player::le_word(b + 16);
    // Nothing is written to out until these checks and the range checks below have passed.
    if (kit_player::le_word(b) != kStreamFileMagic || kit_player::le_word(b + 4) != kStreamFileVersion) return false;
    if (channels == 0 || channels > kStreamFileMaxChannels || rate == 0 || rate > kStreamFileMaxRate) return false;
    out->channels = channels;
    out->sampling_rate = rate;
    // A length of a few milliseconds or more is kept whole; the product fits 64 bits.
    out->length_ms = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(samples) * 1000 / rate, 0xFFFFFFFFu));
    // Ten samples at 48000 Hz round down to 0 ms, which kit_player_status would take as a sound
    // without end, so any non-empty file lasts at least 1 ms.
    if (samples != 0 && out->length_ms == 0) out->length_ms = 1;
    return true;
}

bool playback_get_format(uint32_t playback_id, playback_format* out) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    const player* p = kit_player::by_playback(k, playback_id);
    if (p == nullptr || p->state != player::phase::started || out == nullptr) return false;
    out->channels = p->channels;
    out->sampling_rate = p->sampling_rate;
    // Derived from whole milliseconds, so it can differ slightly from the file's own count: 1500
    // ms at 48000 Hz gives 72000. An unknown length gives 0.
    out->samples = int64_t(p->length_ms) * p->sampling_rate / 1000;
    return true;
}

float playback_level(uint32_t playback_id) {
    kit_state& k = kit();
    kit_player::lock_t lock(k.mutex);
    const player* p = kit_player::by_playback(k, playback_id);
    // Silent while paused, preparing, ended or stopped. During a release the status is still
    // playing, so the full volume is returned.
    if (p == nullptr || p->paused || kit_player_status(k, *p) != kPlaying) return 0.0f;
    return p->volume;
}

}  // namespace plat::sound
