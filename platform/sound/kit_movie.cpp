// The headless movie kit: players read their whole file when the header is decoded, and deliver frames
// on the sound kit's clock from the start on, pauses left out.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sound/kit_state.h"
#include "platform/sound/movie_kit.h"

namespace plat::sound {

// Runs each movie player as a state machine: requests mostly store a value or a status, and
// movie_execute_pass does the loading and moves playback on. A usual run sets a file, decodes the
// header, hands over playback work, prepares, and starts once the player is ready. While it plays,
// the caller refers to the decoded frame, checks that it is on time, copies it and releases it;
// the release is what lets the movie reach its end. The player list and file source sit in one
// static block under the sound kit's mutex, and a player pointer is looked up in that list before
// use.
struct movie_player {
    movie_player_config config;
    int32_t status = kMovieStop;
    std::string path;
    bool file_changed = false;  // set again since the header was read
    std::vector<uint8_t> data;  // the whole file once read
    movie_info info;
    bool loop = false;
    bool paused = false;
    float volume = 1.0f;
    int32_t buffer_setting = 0;
    float lead_setting = 0.0f;
    bool has_work = false;
    // Playing clock.
    uint64_t start_us = 0;
    uint64_t paused_at_us = 0;
    uint64_t paused_total_us = 0;
    // Frames.
    int64_t decoded = -1;        // newest decoded frame, -1 none
    int64_t last_released = -1;  // newest frame the caller released
    uint32_t frames_copied = 0;
    uint32_t last_copied = 0;
    uint32_t loops = 0;
};

namespace {
namespace kit_movie {

using lock_t = std::lock_guard<std::recursive_mutex>;

constexpr int32_t kMovieLibraryBytes = 2048;
constexpr int32_t kMoviePlayerBytes = 1024;
constexpr uint64_t kMovieTimeUnit = 1000000;
constexpr uint64_t kMaxMovieFileBytes = uint64_t(1) << 31;

// Has no mutex of its own: whoever touches it must hold the one in kit_state. The counters and the
// file source outlive movie_finalize and are cleared only by movie_kit_reset.
struct movie_kit_data {
    bool initialized = false;
    uint32_t setups = 0;
    uint32_t initializations = 0;
    uint32_t sync_passes = 0;
    uint32_t execute_passes = 0;
    std::vector<movie_player*> players;
    movie_file_source source = nullptr;
    void* source_user = nullptr;
};

movie_kit_data& data() {
    static movie_kit_data d;
    return d;
}

// Compares the pointer with the listed ones without following it, so null and destroyed players
// are turned away before any field is read.
bool alive(const movie_player* p) {
    const auto& players = data().players;
    return p != nullptr && std::find(players.begin(), players.end(), p) != players.end();
}

// Builds the word byte by byte, so the result depends on neither the host's byte order nor the
// alignment of b. The bytes 10 27 00 00 (hex) give 10000.
uint32_t le_word(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// One full-size plane plus two of half width and half height, one byte per sample. A 640x480 frame
// takes 307200 + 2 * 76800 = 460800 bytes. The 64-bit casts keep the products from wrapping.
uint64_t frame_bytes(const movie_info& info) {
    return uint64_t(info.width) * info.height + 2 * (uint64_t(info.width / 2) * (info.height / 2));
}

bool read_from_disk(const char* path, std::vector<uint8_t>* out) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    // The size is found by seeking to the end, so the second seek back to the start is needed
    // before reading. A failed step only clears ok, which keeps fclose on every path after a
    // successful open. An empty file counts as read and is turned down later by the header check.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && uint64_t(size) <= kMaxMovieFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(static_cast<size_t>(size));
        ok = size == 0 || std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    return ok;
}

// Reads the player's file and its header; false (status error, reported) when either fails.
bool load_file(kit_state& k, movie_player& p) {
    movie_kit_data& d = data();
    // Dropping the old contents first means a failed load leaves data empty, which other calls
    // take as "no movie loaded".
    p.data.clear();
    bool read = false;
    // A registered source replaces the disk altogether: when it fails, the disk is not tried. An
    // empty path reaches neither and counts as not found.
    if (!p.path.empty()) read = d.source != nullptr ? d.source(p.path.c_str(), &p.data, d.source_user)
                                                     : read_from_disk(p.path.c_str(), &p.data);
    movie_info info;
    // Passing true for whole makes the parser confirm that every frame is present.
    // movie_copy_frame_yuv relies on this, as it checks the frame number but not the data size. A
    // picture larger than the player's configured maximum is refused with the same message as a
    // bad header.
    if (!read || !parse_movie_file_header(p.data.data(), p.data.size(), true, &info) ||
        info.width > p.config.max_width || info.height > p.config.max_height) {
        p.data.clear();
        p.status = kMovieError;
        kit_report(k, read ? "movie file is not a movie" : "movie file not found", 0x100);
        return false;
    }
    p.info = info;
    // Lets a following prepare use the data just loaded instead of reading the file again.
    p.file_changed = false;
    return true;
}

// During a pause the time stands still at paused_at_us; finished pauses are taken off through
// paused_total_us. Started at 1 s, with 2 s of finished pauses and a clock at 6 s, the player has
// played 3 s. Both comparisons give 0 where the unsigned subtraction would wrap.
uint64_t played_us(const kit_state& k, const movie_player& p) {
    const uint64_t now = p.paused ? p.paused_at_us : kit_now_us(k);
    const uint64_t since = now > p.start_us ? now - p.start_us : 0;
    return since > p.paused_total_us ? since - p.paused_total_us : 0;
}

// The frame due at the player's playing time (may be past the last frame); a microsecond early still
// counts, as the clock keeps whole microseconds.
uint64_t due_frame(const kit_state& k, const movie_player& p) {
    // At a rate of 30000 (30 frames a second) frame 1 is due after 33333.3 microseconds. With
    // 33333 played, 33334 * 30000 / 1000000000 gives 1; without the added microsecond it would
    // still give 0. Multiplying before dividing keeps the fraction.
    return (played_us(k, p) + 1) * p.info.frame_rate_x1000 / (kMovieTimeUnit * 1000);
}

// Shared by movie_start and looping. Resetting both frame marks lets frame 0 be offered again,
// since frames up to last_released are held back. Setting paused_at_us to the start makes a player
// started while paused read 0 and counts its pause from here.
void restart_clock(const kit_state& k, movie_player& p) {
    p.start_us = kit_now_us(k);
    p.paused_at_us = p.start_us;
    p.paused_total_us = 0;
    p.decoded = -1;
    p.last_released = -1;
}

void step_player(kit_state& k, movie_player& p) {
    switch (p.status) {
        // On failure load_file has already set the error status, so nothing more is done here.
        case kMovieDecodingHeader:
            if (load_file(k, p)) p.status = kMovieWaitPrep;
            break;
        case kMoviePreparing:
            // Loads only when the path was set since the last successful load or nothing is
            // loaded. A prepare therefore also works without a header decode before it.
            if (p.file_changed || p.data.empty()) {
                if (!load_file(k, p)) break;
            }
            if (!p.has_work) {
                p.status = kMovieError;
                kit_report(k, "movie prepared without playback work", 0x101);
                break;
            }
            p.status = kMovieReady;
            break;
        case kMoviePlaying: {
            // A paused player keeps its decoded frame, so one not yet released can still be
            // referred to.
            if (p.paused) break;
            const uint64_t due = due_frame(k, p);
            const int64_t last = int64_t(p.info.frame_count) - 1;
            // With 100 frames the last is number 99, so this branch starts when frame 100 would be
            // due.
            if (due > uint64_t(last)) {
                // Past the end: once the last frame has been taken the movie ends or starts again.
                if (p.last_released >= last) {
                    if (p.loop) {
                        // The new round starts at the current clock time, so any time run past the
                        // end is not carried over. restart_clock leaves no frame decoded, so
                        // decoded is set to 0 afterwards to offer the first frame in this same
                        // pass.
                        restart_clock(k, p);
                        ++p.loops;
                        p.decoded = 0;
                    } else {
                        p.status = kMoviePlayEnd;
                    }
                } else {
                    // Offers the last frame even when passes came too late to catch its own time.
                    // The player stays in kMoviePlaying until that frame is released.
                    p.decoded = last;
                }
            } else {
                // Jumps straight to the due frame, skipping those in between: at 30 frames a
                // second, passes 100 ms apart move on three frames at a time.
                p.decoded = static_cast<int64_t>(due);
            }
            break;
        }
        // A stop request shows as kMovieStopping until the next pass gets here.
        case kMovieStopping: p.status = kMovieStop; break;
        default: break;
    }
}

}  // namespace kit_movie
}  // namespace

bool parse_movie_file_header(const void* bytes, uint64_t size, bool whole, movie_info* out) {
    if (bytes == nullptr || size < kMovieFileHeaderSize) return false;
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (kit_movie::le_word(b) != kMovieFileMagic || kit_movie::le_word(b + 4) != kMovieFileVersion) return false;
    movie_info info;
    info.width = kit_movie::le_word(b + 8);
    info.height = kit_movie::le_word(b + 12);
    info.frame_rate_x1000 = kit_movie::le_word(b + 16);
    info.frame_count = kit_movie::le_word(b + 20);
    // Even sides make the half-size planes come out exact, and a side of at least 2 gives them at
    // least one sample each way.
    const auto side_ok = [](uint32_t v) { return v >= 2 && v <= kMovieMaxSide && v % 2 == 0; };
    if (!side_ok(info.width) || !side_ok(info.height)) return false;
    if (info.frame_rate_x1000 == 0 || info.frame_rate_x1000 > kMovieMaxRate) return false;
    if (info.frame_count == 0 || info.frame_count > kMovieMaxFrames) return false;
    // The subtraction cannot wrap, as size was checked against the header size above. With whole
    // false the header alone is enough. Ten frames of 640x480 need 4608000 bytes after the header;
    // extra bytes at the end are accepted.
    if (whole && size - kMovieFileHeaderSize < kit_movie::frame_bytes(info) * info.frame_count) return false;
    // Written only after all checks, so a refused header leaves the caller's struct unchanged.
    if (out != nullptr) *out = info;
    return true;
}

void movie_setup() {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    ++kit_movie::data().setups;
}

int32_t movie_library_work_size(const movie_library_config&) { return kit_movie::kMovieLibraryBytes; }

bool movie_initialize(const movie_library_config& config, void* work, int32_t work_size) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    kit_movie::movie_kit_data& d = kit_movie::data();
    if (d.initialized) {
        kit_report(k, "movie library already initialized", 0x110);
        return false;
    }
    if (work == nullptr || work_size < movie_library_work_size(config)) {
        kit_report(k, "movie library work missing or too small", 0x111);
        return false;
    }
    // The real kit needs the sound library first; it only warns.
    if (!k.initialized) kit_report(k, "movie library started before the sound library", 0x112);
    d.initialized = true;
    ++d.initializations;
    return true;
}

void movie_finalize() {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    kit_movie::movie_kit_data& d = kit_movie::data();
    // Players that were not destroyed go with the library, and pointers to them then fail the
    // alive check.
    for (movie_player* p : d.players) delete p;
    d.players.clear();
    d.initialized = false;
}

bool movie_is_initialized() {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    return kit_movie::data().initialized;
}

int32_t movie_player_work_size(const movie_player_config&) { return kit_movie::kMoviePlayerBytes; }

movie_player* movie_create_player(const movie_player_config& config, void* work, int32_t work_size) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    kit_movie::movie_kit_data& d = kit_movie::data();
    if (!d.initialized) {
        kit_report(k, "movie player created without the movie library", 0x120);
        return nullptr;
    }
    if (work == nullptr || work_size < movie_player_work_size(config)) {
        kit_report(k, "movie player work missing or too small", 0x121);
        return nullptr;
    }
    auto* p = new movie_player;
    p->config = config;
    // The list owns the player; movie_destroy_player and movie_finalize are where it is deleted.
    // The caller's work area does not hold it.
    d.players.push_back(p);
    return p;
}

void movie_destroy_player(movie_player* p) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    auto& players = kit_movie::data().players;
    const auto it = std::find(players.begin(), players.end(), p);
    if (it == players.end()) return;
    players.erase(it);
    delete p;
}

void movie_set_buffer_setting(movie_player* p, int32_t frames) {
    kit_movie::lock_t lock(kit().mutex);
    if (kit_movie::alive(p)) p->buffer_setting = frames;
}

void movie_set_lead_setting(movie_player* p, float frames) {
    kit_movie::lock_t lock(kit().mutex);
    if (kit_movie::alive(p)) p->lead_setting = frames;
}

void movie_set_file(movie_player* p, const char* path) {
    kit_movie::lock_t lock(kit().mutex);
    if (!kit_movie::alive(p)) return;
    // A null path is kept as an empty one, which fails at the next load. Data already loaded stays
    // in use until a header decode or a prepare runs.
    p->path = path != nullptr ? path : "";
    p->file_changed = true;
}

void movie_decode_header(movie_player* p) {
    kit_movie::lock_t lock(kit().mutex);
    // Only asks for the work: the file is read in the next movie_execute_pass, so the caller polls
    // movie_get_status for kMovieWaitPrep or kMovieError.
    if (kit_movie::alive(p)) p->status = kMovieDecodingHeader;
}

void movie_set_loop(movie_player* p, bool on) {
    kit_movie::lock_t lock(kit().mutex);
    if (kit_movie::alive(p)) p->loop = on;
}

bool movie_get_playback_work_params(movie_player* p, movie_video_params* video, movie_audio_params* audio) {
    kit_movie::lock_t lock(kit().mutex);
    // Non-empty data means the header was accepted, because load_file clears it on failure; info
    // is valid then.
    if (!kit_movie::alive(p) || p->data.empty()) return false;
    if (video != nullptr) *video = movie_video_params{p->info.width, p->info.height, 3};
    if (audio != nullptr) *audio = movie_audio_params{2, 48000};
    return true;
}

int32_t movie_playback_work_size(movie_player* p, const movie_video_params* video, const movie_audio_params* audio) {
    kit_movie::lock_t lock(kit().mutex);
    if (!kit_movie::alive(p) || video == nullptr || audio == nullptr) return 0;
    // Room for the decoded frames the player keeps, plus a little for the sound.
    const uint64_t frame = uint64_t(video->width) * video->height * 3 / 2;
    // For 640x480 and three buffered frames this is 460800 * 3 + 4096 = 1386496 bytes. A buffer
    // count of 0 is treated as one frame.
    const uint64_t size = frame * (video->buffered_frames != 0 ? video->buffered_frames : 1) + 4096;
    // A size that does not fit the signed return type becomes 0, which movie_set_playback_work
    // takes as a refusal.
    return size > 0x7FFFFFFF ? 0 : static_cast<int32_t>(size);
}

void movie_set_playback_work(movie_player* p, const movie_video_params* video, const movie_audio_params* audio,
                             void* work, int32_t work_size) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    if (!kit_movie::alive(p)) return;
    // Locks the mutex a second time on this thread, which works because it is recursive.
    const int32_t needed = movie_playback_work_size(p, video, audio);
    // Assigned on every call, so a later call with unfit work also withdraws work accepted
    // earlier, and the next prepare then fails.
    p->has_work = work != nullptr && needed > 0 && work_size >= needed;
    if (!p->has_work) kit_report(k, "movie playback work missing or too small", 0x130);
}

void movie_prepare(movie_player* p) {
    kit_movie::lock_t lock(kit().mutex);
    // Accepted in any status, which is how a stopped or ended player is made ready to play again.
    if (kit_movie::alive(p)) p->status = kMoviePreparing;
}

bool movie_get_info(movie_player* p, movie_info* out) {
    kit_movie::lock_t lock(kit().mutex);
    if (!kit_movie::alive(p) || p->data.empty()) return false;
    if (out != nullptr) *out = p->info;
    return true;
}

void movie_start(movie_player* p) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    // A start before kMovieReady is dropped, not remembered, so the caller must wait for that
    // status and then start.
    if (!kit_movie::alive(p) || p->status != kMovieReady) return;
    kit_movie::restart_clock(k, *p);
    p->status = kMoviePlaying;
}

void movie_pause(movie_player* p, bool on) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    // Repeating the current state must do nothing: a second pause would move paused_at_us forward
    // and count the time already paused as played.
    if (!kit_movie::alive(p) || p->paused == on) return;
    const uint64_t now = kit_now_us(k);
    if (on) {
        p->paused_at_us = now;
    } else if (now > p->paused_at_us) {
        p->paused_total_us += now - p->paused_at_us;
    }
    p->paused = on;
}

bool movie_is_paused(const movie_player* p) {
    kit_movie::lock_t lock(kit().mutex);
    return kit_movie::alive(p) && p->paused;
}

int32_t movie_get_status(const movie_player* p) {
    kit_movie::lock_t lock(kit().mutex);
    return kit_movie::alive(p) ? p->status : kMovieError;
}

bool movie_refer_frame(movie_player* p, movie_frame* out) {
    kit_movie::lock_t lock(kit().mutex);
    // The same frame is offered again and again until it is released. With decoded and
    // last_released both 7 there is nothing to offer until a pass decodes 8.
    if (!kit_movie::alive(p) || out == nullptr || p->decoded < 0 || p->decoded <= p->last_released) return false;
    out->number = static_cast<uint32_t>(p->decoded);
    out->width = p->info.width;
    out->height = p->info.height;
    return true;
}

bool movie_is_frame_on_time(movie_player* p, const movie_frame* frame) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    if (!kit_movie::alive(p) || frame == nullptr) return false;
    // Worked out from the clock at this moment, not from the last pass. During a pause the due
    // frame stands still.
    return p->status == kMoviePlaying && frame->number <= kit_movie::due_frame(k, *p);
}

bool movie_copy_frame_yuv(movie_player* p, const movie_frame* frame, const movie_plane planes[3]) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    // The frame comes from the caller and may stem from a file loaded earlier, so its number is
    // checked against the current movie before it becomes an offset.
    if (!kit_movie::alive(p) || frame == nullptr || planes == nullptr || p->data.empty() ||
        frame->number >= p->info.frame_count)
        return false;
    const uint32_t widths[3] = {p->info.width, p->info.width / 2, p->info.width / 2};
    const uint32_t rows[3] = {p->info.height, p->info.height / 2, p->info.height / 2};
    // All three planes are checked before anything is copied, so a refusal leaves the destination
    // untouched. The size must cover the full pitch of every row, the last included: 480 rows at a
    // pitch of 1024 need 491520 bytes even for a width of 640.
    for (int i = 0; i < 3; ++i) {
        if (planes[i].data == nullptr || planes[i].pitch < widths[i] ||
            uint64_t(planes[i].size) < uint64_t(planes[i].pitch) * rows[i]) {
            kit_report(k, "movie frame destination too small", 0x140);
            return false;
        }
    }
    // Frames lie back to back after the header at a fixed size, so frame 2 of a 640x480 movie
    // starts 921600 bytes past it.
    const uint8_t* src = p->data.data() + kMovieFileHeaderSize + kit_movie::frame_bytes(p->info) * frame->number;
    for (int i = 0; i < 3; ++i) {
        // Source rows are packed tightly while destination rows lie a pitch apart, so the copy
        // goes row by row and leaves the padding alone.
        for (uint32_t r = 0; r < rows[i]; ++r) std::memcpy(planes[i].data + uint64_t(r) * planes[i].pitch, src + uint64_t(r) * widths[i], widths[i]);
        src += uint64_t(widths[i]) * rows[i];
    }
    ++p->frames_copied;
    p->last_copied = frame->number;
    return true;
}

void movie_release_frame(movie_player* p, const movie_frame* frame) {
    kit_movie::lock_t lock(kit().mutex);
    if (!kit_movie::alive(p) || frame == nullptr) return;
    // Keeps the highest number, so releasing an older frame late does not bring a newer one back.
    if (int64_t(frame->number) > p->last_released) p->last_released = frame->number;
}

void movie_get_time(movie_player* p, uint64_t* count, uint64_t* unit) {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    const bool running = kit_movie::alive(p) && (p->status == kMoviePlaying || p->status == kMoviePlayEnd);
    // Counts microseconds, so 2500000 over the unit of 1000000 reads as 2.5 seconds. Outside
    // playing and play end the count is 0.
    if (count != nullptr) *count = running ? kit_movie::played_us(k, *p) : 0;
    if (unit != nullptr) *unit = kit_movie::kMovieTimeUnit;
}

void movie_set_volume(movie_player* p, float volume) {
    kit_movie::lock_t lock(kit().mutex);
    if (kit_movie::alive(p)) p->volume = volume;
}

void movie_stop(movie_player* p) {
    kit_movie::lock_t lock(kit().mutex);
    if (!kit_movie::alive(p) || p->status == kMovieStop) return;
    p->status = kMovieStopping;
    // Without this a pause would carry over and hold the next start at time 0.
    p->paused = false;
}

void movie_stop_and_wait(movie_player* p) {
    kit_movie::lock_t lock(kit().mutex);
    if (!kit_movie::alive(p)) return;
    // An ended player keeps kMoviePlayEnd. Any other running state goes to kMovieStop at once,
    // with no pass needed in between.
    if (p->status == kMovieStop || p->status == kMoviePlayEnd) return;
    p->status = kMovieStop;
    p->paused = false;
}

void movie_sync_pass() {
    kit_movie::lock_t lock(kit().mutex);
    ++kit_movie::data().sync_passes;
}

void movie_execute_pass() {
    kit_state& k = kit();
    kit_movie::lock_t lock(k.mutex);
    kit_movie::movie_kit_data& d = kit_movie::data();
    ++d.execute_passes;
    // Files are read inside this loop with the mutex held, so kit calls on other threads wait
    // while a movie loads.
    for (movie_player* p : d.players) kit_movie::step_player(k, *p);
}

void set_movie_file_source(movie_file_source source, void* user) {
    kit_movie::lock_t lock(kit().mutex);
    // Both values change under one lock, so a load cannot pair one source with another's user
    // pointer. A null source goes back to reading from disk.
    kit_movie::data().source = source;
    kit_movie::data().source_user = user;
}

movie_kit_info movie_kit_state() {
    kit_movie::lock_t lock(kit().mutex);
    const kit_movie::movie_kit_data& d = kit_movie::data();
    return movie_kit_info{d.initialized, d.setups, d.initializations, d.sync_passes, d.execute_passes,
                          static_cast<uint32_t>(d.players.size())};
}

movie_player_info movie_player_state(const movie_player* p) {
    kit_movie::lock_t lock(kit().mutex);
    movie_player_info info;
    if (!kit_movie::alive(p)) {
        info.status = kMovieError;
        return info;
    }
    info.status = p->status;
    info.path = p->path;
    info.loop = p->loop;
    info.paused = p->paused;
    info.volume = p->volume;
    info.buffer_setting = p->buffer_setting;
    info.lead_setting = p->lead_setting;
    info.has_playback_work = p->has_work;
    info.frames_copied = p->frames_copied;
    info.last_copied = p->last_copied;
    info.loops = p->loops;
    return info;
}

void movie_kit_reset() {
    kit_movie::lock_t lock(kit().mutex);
    // Must come before the block is replaced: overwriting the list first would lose the players
    // without deleting them.
    movie_finalize();
    kit_movie::data() = kit_movie::movie_kit_data{};
}

}  // namespace plat::sound
