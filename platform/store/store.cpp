/*
 * Answers a game store client's calls from one State guarded by one mutex, plus files in a local
 * folder: cloud files under "remote" and a text list of achievements. The small interface objects
 * hold no data of their own, and the accessors hand them out only between a successful init() and
 * shutdown(). Results that arrive later (stats received or stored, text input closed) are queued
 * as events and reach registered callbacks when run_callbacks() is called. Achievements can be
 * read or changed only after a successful request_current_stats(), and changes reach the disk only
 * in store_stats(). StoreControl drives the same State from outside, to set what the store
 * answers, post events and put everything back to its defaults.
 */
#include "platform/store/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/os/known_folder.h"
#include "platform/os/system_allocator.h"

namespace plat::store {
namespace {

// The store's state lives as long as the process and is read by its exit-time destructor, after the
// game heap is gone: it takes its memory from the C runtime.
using String = plat::os::SystemString;
template <typename T>
using Vector = plat::os::SystemVector<T>;
template <typename T>
using Deque = plat::os::SystemDeque<T>;
template <typename K, typename V>
using Map = plat::os::SystemMap<K, V>;
using StringSet = plat::os::SystemSet<String>;

// A queued callback: the id selects the listeners and data is a byte copy of the payload, so the
// payload the caller built may go out of scope before delivery.
struct Event {
    int id;
    Vector<uint8_t> data;
};

// One connected controller, stored under its gamepad index; handle 0 doubles as the answer for
// "none connected".
struct ControllerEntry {
    uint64_t handle;
    int input_type;
};

// Everything the store remembers. Public functions take mu themselves and the mutex is not
// recursive, so code that already holds it may call only the lock-held helpers, never another
// public function.
struct State {
    std::mutex mu;
    // settings
    bool running_setting = true;
    String language = "english";
    uint64_t user_id = 0x0110000100000001ull;
    uint32_t app_id = 1000;
    bool logged_on = true;
    bool big_picture = false;
    String folder;  // empty: the default
    bool storage_full = false;
    bool stats_fail = false;
    int32_t short_read = -1;   // >= 0: reads return at most this many bytes
    int64_t file_clock = -1;   // >= 0: the time stamp the next written file gets (then one more)
    Map<String, int64_t> stamps;
    // run state
    bool running = false;
    bool controller_init = false;
    Map<int, ControllerEntry> controllers;
    // Pairs of listener and event id, in order of registration, which is also the order in which
    // they are called for an event.
    Vector<std::pair<Callback*, int>> callbacks;
    Deque<Event> events;
    bool stats_received = false;
    // The achievements as the game sees them now; they differ from `stored` between a set or clear
    // and the next successful store_stats().
    StringSet achieved;
    StringSet stored;  // as last written
    Map<String, Map<String, String>> attributes;
    String attribute_answer;  // keeps the last answer readable
    bool text_input_open = false;
    // Text of the last dismissed input, empty after a cancelled one; it stays readable until the
    // next dismissal or reset.
    String entered_text;
};

// Built on first use, so it does not depend on the order in which globals of other source files
// are initialised. Use settled() instead, unless the settings are just being read.
State& state() {
    static State s;
    return s;
}

// Only the exact text "1" switches a flag on; "true", "10" or an unset variable all count as off.
bool env_flag(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] == '1' && v[1] == '\0';
}

// Lock held: settings from the environment.
void read_settings(State& s) {
    s.running_setting = !env_flag("ZELK_STORE_NOT_RUNNING");
    const char* language = std::getenv("ZELK_STORE_LANGUAGE");
    s.language = language && language[0] ? language : "english";
    // User and app id change only when their variable is set, so a caller that wants defaults must
    // assign them first, as reset() does. Text that is not a number gives 0.
    if (const char* v = std::getenv("ZELK_STORE_USER_ID")) s.user_id = std::strtoull(v, nullptr, 10);
    if (const char* v = std::getenv("ZELK_STORE_APP_ID")) s.app_id = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    s.big_picture = env_flag("ZELK_STORE_BIG_PICTURE");
}

// Reads the environment in its constructor, so that a single static instance does it once. It must
// go through state(): calling settled() here would re-enter the initialisation of that same
// static.
struct SettingsOnce {
    SettingsOnce() {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mu);
        read_settings(s);
    }
};

// The way into the state for all public functions: the first call applies the environment and
// later ones only return the state, so values set through StoreControl are not overwritten.
State& settled() {
    static SettingsOnce once;
    return state();
}

// Lock held. The payload is copied byte by byte, so T must be a plain struct without pointers it
// owns; listeners get the same bytes and sizeof(T) back in run().
template <typename T>
void queue_event(State& s, int id, const T& payload) {
    Event e{id, Vector<uint8_t>(sizeof(T))};
    std::memcpy(e.data.data(), &payload, sizeof(T));
    s.events.push_back(std::move(e));
}

// Lock held. The folder set by the control side wins over the user's roaming folder. An empty
// result means there is nowhere to store, and the path helpers pass it on instead of building a
// path from the root.
std::string folder_locked(const State& s) {
    if (!s.folder.empty()) return std::string(s.folder.data(), s.folder.size());
    const std::string roaming = plat::os::known_folder_path(plat::os::KnownFolder::RoamingAppData);
    return roaming.empty() ? std::string() : roaming + "/zelk4/store";
}

// A name may hold folders ("save/system.sys"), separated by '/'; every part must be a plain name, so
// that no name reaches outside the storage folder.
bool valid_name(const char* name) {
    // At most 255 bytes for the whole name, folders included.
    if (!name || !name[0] || std::strlen(name) > 255) return false;
    if (std::strchr(name, '\\') != nullptr) return false;
    // Checks the parts between slashes one at a time. "save/system.sys" gives "save" and
    // "system.sys" and passes; "/a", "a//b" and "a/" each have an empty part and fail, as does
    // "a/../b".
    for (const char* part = name;;) {
        const char* end = std::strchr(part, '/');
        const size_t n = end != nullptr ? size_t(end - part) : std::strlen(part);
        if (n == 0 || (n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.')) return false;
        if (end == nullptr) return true;
        part = end + 1;
    }
}

// Lock held; the name must have passed valid_name(), since it is appended unchanged. Empty when
// there is no base folder.
std::string remote_path(const State& s, const char* name) {
    const std::string base = folder_locked(s);
    return base.empty() ? std::string() : base + "/remote/" + name;
}

// Writes all of size bytes to the open descriptor, across short writes and interruptions.
bool write_all(int fd, const void* data, size_t size) {
    // With size 0 the loop does not run, so a null pointer is fine for an empty file.
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress counts as a failure too; otherwise the loop could spin
        // forever.
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Makes a rename inside the folder durable; a folder that cannot be opened or synced is not an error of the
// write itself (the new file is complete either way).
void sync_folder(const std::string& folder) {
    // An empty folder means the path had no folder part, so the file lies in the current
    // directory.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes a file whole: into a temporary file first, which reaches the disk before it is renamed over the old
// one, so that a crash or power loss leaves either the old file or the new one, never a part of either.
bool write_whole(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // An error here is not checked on its own: without the folder, the open below fails and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The temporary file sits beside the target, because a rename replaces a file in one step only
    // within the same file system.
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The sync has to come before the rename; the other way round, a power loss could leave the
    // new name on a file whose data never reached the disk.
    bool ok = write_all(fd, data, size) && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failed write, and its own error also fails
    // the whole write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    // Only after this is the rename itself, an entry in the folder, asked onto the disk.
    sync_folder(folder);
    return true;
}

// Accepts 1 to 127 bytes without spaces or control characters. That also shuts out line breaks,
// which the achievements file uses to separate names. The cast keeps bytes above 127, as in UTF-8,
// from counting as negative and being refused.
bool valid_achievement(const char* name) {
    if (!name || !name[0] || std::strlen(name) >= 128) return false;
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ') return false;
    return true;
}

std::string achievements_file(const State& s) {
    const std::string base = folder_locked(s);
    return base.empty() ? std::string() : base + "/achievements.txt";
}

// One achieved name per line.
StringSet load_achievements(const std::string& path) {
    StringSet names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Accepts files saved with Windows line ends; the leftover carriage return would otherwise
        // make each name invalid.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (valid_achievement(line.c_str())) names.insert(String(line.data(), line.size()));
    }
    return names;
}

// One object per interface for the whole process, so a pointer handed out earlier still points to
// an existing object after shutdown().
Apps g_apps;
User g_user;
Utils g_utils;
Controller g_controller;
RemoteStorage g_remote;
UserStats g_stats;

// Gives the object only while the store runs, null before init() and after shutdown(). The test
// happens at the time of the call, so callers should ask again rather than keep the pointer as
// proof that the store runs.
template <typename T>
T* when_running(T* object) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.running ? object : nullptr;
}

}  // namespace

bool init() {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    // The setting is taken over only here: set_running() changes what the next init() answers, not
    // a store that already runs.
    s.running = s.running_setting;
    return s.running;
}

void shutdown() {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.running = false;
    s.controller_init = false;
    // Undelivered events are dropped, but registered callbacks stay and work again after the next
    // init().
    s.events.clear();
    // Achievement calls refuse until the stats are requested again.
    s.stats_received = false;
}

bool is_running() {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.running;
}

// Duplicates are kept: an object registered twice for one id runs twice per event. One object may
// also listen to several ids.
void register_callback(Callback* callback, int id) {
    if (!callback) return;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.callbacks.emplace_back(callback, id);
}

// Removes the object under all its ids at once; one that is not registered is ignored.
void unregister_callback(Callback* callback) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.callbacks.erase(std::remove_if(s.callbacks.begin(), s.callbacks.end(),
                                     [callback](const auto& c) { return c.first == callback; }),
                      s.callbacks.end());
}

// Hands out the queued events in order, on the calling thread. The lock is held only while the
// lists are read, never during run(), so a callback may call back into the store, including
// registering and unregistering.
void run_callbacks() {
    State& s = settled();
    Deque<Event> events;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (!s.running) return;
        // Taking the whole queue means an event queued by a callback waits for the next call, so
        // callbacks that queue events cannot keep this loop going forever.
        events.swap(s.events);
    }
    for (const Event& e : events) {
        // Listeners are copied per event, since a callback may change the list while it is walked.
        // One registered during an event misses that event but gets later ones of the same batch.
        std::vector<Callback*> targets;
        {
            std::lock_guard<std::mutex> lock(s.mu);
            for (const auto& [cb, id] : s.callbacks)
                if (id == e.id) targets.push_back(cb);
        }
        for (Callback* cb : targets) {
            // A callback may unregister another one while the event is handed out.
            bool still = false;
            {
                std::lock_guard<std::mutex> lock(s.mu);
                for (const auto& [registered, id] : s.callbacks) still = still || (registered == cb && id == e.id);
            }
            if (still) cb->run(e.data.data(), e.data.size());
        }
    }
}

const char* Apps::current_game_language() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    // The pointer leads into the state and holds until the language is set again or the store is
    // reset; copy the text to keep it longer.
    return s.language.c_str();
}

uint64_t User::user_id() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.user_id;
}

bool User::logged_on() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.logged_on;
}

uint32_t Utils::app_id() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.app_id;
}

bool Utils::big_picture_mode() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.big_picture;
}

// The arguments are ignored. Input opens only in big picture mode and only one at a time; it stays
// open until dismiss_gamepad_text_input() closes it and queues the event.
bool Utils::show_gamepad_text_input(int, int, const char*, uint32_t, const char*) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.big_picture || s.text_input_open) return false;
    s.text_input_open = true;
    return true;
}

uint32_t Utils::entered_gamepad_text_length() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    // Counts the terminator, as entered_gamepad_text() needs room for it: "abc" gives 4 and no
    // text gives 1.
    return static_cast<uint32_t>(s.entered_text.size() + 1);
}

bool Utils::entered_gamepad_text(char* out, uint32_t size) const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    // Nothing is written when the buffer is too small; the text is never cut.
    if (!out || size < s.entered_text.size() + 1) return false;
    std::memcpy(out, s.entered_text.c_str(), s.entered_text.size() + 1);
    return true;
}

bool Controller::init() {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.controller_init = true;
    return true;
}

bool Controller::shutdown() {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.controller_init = false;
    return true;
}

uint64_t Controller::controller_for_gamepad_index(int index) const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.controllers.find(index);
    // A connected controller stays hidden, with handle 0, until Controller::init() has been
    // called.
    return s.controller_init && it != s.controllers.end() ? it->second.handle : 0;
}

// Looks up by handle rather than index; 0 for an unknown handle or for handle 0. Unlike the index
// lookup, it does not ask for init().
int Controller::input_type_for_handle(uint64_t handle) const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    for (const auto& [index, c] : s.controllers)
        if (handle && c.handle == handle) return c.input_type;
    return 0;
}

bool RemoteStorage::file_exists(const char* name) const {
    if (!valid_name(name)) return false;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    std::error_code ec;
    // Only regular files count, so a folder such as "save" answers false.
    return std::filesystem::is_regular_file(remote_path(s, name), ec);
}

int32_t RemoteStorage::file_size(const char* name) const {
    if (!valid_name(name)) return 0;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    std::error_code ec;
    const auto size = std::filesystem::file_size(remote_path(s, name), ec);
    // Sizes that do not fit the signed 32-bit result answer 0, as a missing file does;
    // file_exists() tells a missing file from an empty one.
    if (ec || size > 0x7FFFFFFF) return 0;
    return static_cast<int32_t>(size);
}

int32_t RemoteStorage::file_read(const char* name, void* data, int32_t size) const {
    if (!valid_name(name) || !data || size <= 0) return 0;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    std::ifstream in(remote_path(s, name), std::ios::binary);
    if (!in) return 0;
    // Lets a test see partial reads: with a limit of 10, a request for 64 bytes returns at most
    // 10.
    if (s.short_read >= 0 && size > s.short_read) size = s.short_read;
    in.read(static_cast<char*>(data), size);
    // The bytes actually read, which is less than asked when the file is shorter.
    return static_cast<int32_t>(in.gcount());
}

bool RemoteStorage::file_write(const char* name, const void* data, int32_t size) {
    // Null data is allowed only with size 0, which writes an empty file.
    if (!valid_name(name) || size < 0 || (!data && size > 0)) return false;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.storage_full) return false;
    const std::string path = remote_path(s, name);
    if (path.empty() || !write_whole(path, data, static_cast<size_t>(size))) return false;
    // With the clock at 100, the next two written files get 100 and 101. With the clock off, an
    // older stamp for this name is removed, so that the file's time on disk shows again.
    if (s.file_clock >= 0)
        s.stamps[name] = s.file_clock++;
    else
        s.stamps.erase(name);
    return true;
}

bool RemoteStorage::file_delete(const char* name) {
    if (!valid_name(name)) return false;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    std::error_code ec;
    // The stamp goes with the file, so a file later created under this name does not inherit it.
    s.stamps.erase(name);
    return std::filesystem::remove(remote_path(s, name), ec);
}

int64_t RemoteStorage::file_timestamp(const char* name) const {
    if (!valid_name(name)) return 0;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    struct stat st {};
    // The file must exist before its stamp is looked at, so a stamp whose file has vanished from
    // the disk still answers 0.
    if (::stat(remote_path(s, name).c_str(), &st) != 0) return 0;
    if (const auto it = s.stamps.find(name); it != s.stamps.end()) return it->second;
    return static_cast<int64_t>(st.st_mtime);
}

// False, with no event, only when the user is not logged on. A request that is set to fail still
// returns true and reports the failure in the event, so callers must read the result there.
bool UserStats::request_current_stats() {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.logged_on) return false;
    UserStatsReceived received{s.app_id, s.stats_fail ? kResultFail : kResultOk, s.user_id};
    if (!s.stats_fail) {
        // Reloading replaces both sets from the file, so achievements set but not yet stored are
        // lost. A failed request leaves them as they were.
        s.achieved = s.stored = load_achievements(achievements_file(s));
        s.stats_received = true;
    }
    queue_event(s, kUserStatsReceived, received);
    return true;
}

bool UserStats::get_achievement(const char* name, bool* achieved) const {
    if (!valid_achievement(name) || !achieved) return false;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.stats_received) return false;
    *achieved = s.achieved.count(name) != 0;
    return true;
}

// Changes memory only; store_stats() writes it and announces it. Setting a name twice has no
// further effect.
bool UserStats::set_achievement(const char* name) {
    if (!valid_achievement(name)) return false;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.stats_received) return false;
    s.achieved.insert(name);
    return true;
}

bool UserStats::clear_achievement(const char* name) {
    if (!valid_achievement(name)) return false;
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.stats_received) return false;
    s.achieved.erase(name);
    return true;
}

// Writes the complete list, then queues the stored event, followed by one event for each
// achievement new since the last write. With A stored and A and B achieved, the file gets both
// names but only B is announced.
bool UserStats::store_stats() {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.stats_received) return false;
    std::string text;
    for (const String& name : s.achieved) {
        text.append(name.data(), name.size());
        text += '\n';
    }
    const std::string path = achievements_file(s);
    const bool ok = !path.empty() && write_whole(path, text.data(), text.size());
    queue_event(s, kUserStatsStored, UserStatsStored{s.app_id, ok ? kResultOk : kResultFail});
    // The request itself was accepted, so a failed write is reported through the event just
    // queued. `stored` stays unchanged, and the next successful call still announces the new
    // names.
    if (!ok) return true;
    for (const String& name : s.achieved) {
        if (s.stored.count(name)) continue;
        UserAchievementStored stored{};
        stored.game_id = s.app_id;
        // Names longer than the event's field are cut, always with a terminator.
        std::snprintf(stored.name, sizeof stored.name, "%s", name.c_str());
        queue_event(s, kUserAchievementStored, stored);
    }
    // Cleared achievements leave `stored` here as well, so earning one again later is announced
    // again.
    s.stored = s.achieved;
    return true;
}

// A set attribute wins; without one, the key "name" answers with the achievement's own name and
// other keys with an empty text. The answer is never null, and it is overwritten by the next
// successful lookup, so copy it before asking again.
const char* UserStats::achievement_display_attribute(const char* name, const char* key) const {
    if (!name || !key) return "";
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.attributes.find(name);
    if (it != s.attributes.end()) {
        auto value = it->second.find(key);
        if (value != it->second.end()) {
            s.attribute_answer = value->second;
            return s.attribute_answer.c_str();
        }
    }
    if (std::strcmp(key, "name") == 0) {
        s.attribute_answer = name;
        return s.attribute_answer.c_str();
    }
    return "";
}

Apps* apps() { return when_running(&g_apps); }
User* user() { return when_running(&g_user); }
Utils* utils() { return when_running(&g_utils); }
Controller* controller() { return when_running(&g_controller); }
RemoteStorage* remote_storage() { return when_running(&g_remote); }
UserStats* user_stats() { return when_running(&g_stats); }

// Returns the state to its defaults, then applies the environment again. Callbacks are forgotten
// too and must be registered anew, and init() must be called again. Files on the disk are left
// alone.
void StoreControl::reset() {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.running = false;
    s.controller_init = false;
    s.controllers.clear();
    s.callbacks.clear();
    s.events.clear();
    s.stats_received = false;
    s.achieved.clear();
    s.stored.clear();
    s.attributes.clear();
    s.text_input_open = false;
    s.entered_text.clear();
    s.folder.clear();
    s.storage_full = false;
    s.stats_fail = false;
    s.short_read = -1;
    s.file_clock = -1;
    s.stamps.clear();
    s.logged_on = true;
    s.user_id = 0x0110000100000001ull;
    s.app_id = 1000;
    // Has to come after the assignments above: it sets the ids only when their variables exist,
    // and would be overwritten if it ran earlier.
    read_settings(s);
}

void StoreControl::set_running(bool running) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.running_setting = running;
}

void StoreControl::set_language(const std::string& language) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.language.assign(language.data(), language.size());
}

void StoreControl::set_user_id(uint64_t id) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.user_id = id;
}

void StoreControl::set_app_id(uint32_t id) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.app_id = id;
}

void StoreControl::set_logged_on(bool on) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.logged_on = on;
}

void StoreControl::set_big_picture_mode(bool on) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.big_picture = on;
}

void StoreControl::connect_controller(int gamepad_index, uint64_t handle, int input_type) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    // Connecting at an index already in use replaces the controller there.
    s.controllers[gamepad_index] = {handle, input_type};
}

void StoreControl::disconnect_controller(int gamepad_index) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.controllers.erase(gamepad_index);
}

bool StoreControl::controller_initialised() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.controller_init;
}

void StoreControl::set_folder(const std::string& folder) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    // An empty text goes back to the default folder. Files are not moved, and loaded achievements
    // stay until the next stats request.
    s.folder.assign(folder.data(), folder.size());
}

std::string StoreControl::folder() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return folder_locked(s);
}

std::string StoreControl::achievements_path() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return achievements_file(s);
}

void StoreControl::set_remote_storage_full(bool full) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.storage_full = full;
}

void StoreControl::set_short_read(int32_t bytes) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    // A negative value lifts the limit; 0 makes reads return nothing.
    s.short_read = bytes;
}

void StoreControl::set_file_clock(int64_t next) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    // A negative value turns the clock off; stamps already given stay until their file is written
    // again or deleted.
    s.file_clock = next;
}

void StoreControl::fail_stats_request(bool fail) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.stats_fail = fail;
}

void StoreControl::set_achievement_attribute(const std::string& name, const std::string& key,
                                             const std::string& value) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    s.attributes[String(name.data(), name.size())][String(key.data(), key.size())].assign(value.data(), value.size());
}

// Ends an open input as the player would; without one it does nothing and queues no event.
// Submitting "abc" queues a length of 4, and cancelling clears the text and queues a length of 1.
void StoreControl::dismiss_gamepad_text_input(bool submitted, const std::string& text) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.text_input_open) return;
    s.text_input_open = false;
    // The text is in place before the event is queued, so a listener can fetch it straight from
    // its callback.
    s.entered_text.assign(submitted ? text.data() : "", submitted ? text.size() : 0);
    queue_event(s, kGamepadTextInputDismissed,
                GamepadTextInputDismissed{submitted, static_cast<uint32_t>(s.entered_text.size() + 1)});
}

bool StoreControl::gamepad_text_input_open() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.text_input_open;
}

// Queues raw bytes for the listeners of this id; they arrive with the next run_callbacks() while
// the store runs. Null data with a size above 0 gives that many zero bytes.
void StoreControl::post_callback(int id, const void* data, size_t size) {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    Event e{id, Vector<uint8_t>(size)};
    if (size && data) std::memcpy(e.data.data(), data, size);
    s.events.push_back(std::move(e));
}

// Counts registrations, not objects: one object listening to two ids counts as 2.
size_t StoreControl::callbacks_registered() const {
    State& s = settled();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.callbacks.size();
}

StoreControl& control() {
    static StoreControl c;
    return c;
}

}  // namespace plat::store
