// The store client stand-in: start-up and shutdown, callbacks delivered when the program runs them, the
// user and application, the game language, the big-picture flag, controller handles, remote storage kept
// in a folder on disk, achievements kept in a file, and gamepad text input.
//
// Settings (read at start and at reset, overridden by the control side): ZELK_STORE_NOT_RUNNING=1,
// ZELK_STORE_LANGUAGE (default "english"), ZELK_STORE_USER_ID, ZELK_STORE_APP_ID, ZELK_STORE_BIG_PICTURE=1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::store {

// Start-up: false when the store is not running; every interface accessor then answers null.
bool init();
void shutdown();
bool is_running();

// Callbacks: events are queued by the store and handed to the callbacks registered for their id when
// run_callbacks is called, on that thread, in order.
class Callback {
public:
    virtual ~Callback() = default;
    virtual void run(const void* data, size_t size) = 0;
};
void register_callback(Callback* callback, int id);
void unregister_callback(Callback* callback);
void run_callbacks();

constexpr int kUserStatsReceived = 1101;
constexpr int kUserStatsStored = 1102;
constexpr int kUserAchievementStored = 1103;
constexpr int kGamepadTextInputDismissed = 714;
constexpr int32_t kResultOk = 1;
constexpr int32_t kResultFail = 2;

struct UserStatsReceived {
    uint64_t game_id;
    int32_t result;
    uint64_t user_id;
};
struct UserStatsStored {
    uint64_t game_id;
    int32_t result;
};
struct UserAchievementStored {
    uint64_t game_id;
    bool group_achievement;
    char name[128];
    uint32_t current_progress;
    uint32_t max_progress;
};
struct GamepadTextInputDismissed {
    bool submitted;
    uint32_t length;
};

class Apps {
public:
    // The language the game is to use ("english", "japanese", "koreana", "tchinese", ...).
    const char* current_game_language() const;
};

class User {
public:
    uint64_t user_id() const;
    bool logged_on() const;
};

class Utils {
public:
    uint32_t app_id() const;
    bool big_picture_mode() const;
    // Opens the gamepad text entry; only in big-picture mode. The answer arrives as a
    // kGamepadTextInputDismissed callback; the text is then read with entered_gamepad_text.
    bool show_gamepad_text_input(int input_mode, int line_mode, const char* description, uint32_t max_chars,
                                 const char* existing_text);
    uint32_t entered_gamepad_text_length() const;  // with its terminator
    bool entered_gamepad_text(char* out, uint32_t size) const;
};

class Controller {
public:
    bool init();
    bool shutdown();
    // 0 when no controller has that gamepad index.
    uint64_t controller_for_gamepad_index(int index) const;
    // 0 for an unknown handle.
    int input_type_for_handle(uint64_t handle) const;
};

// Files of the user's remote storage: names of plain parts, folders separated by '/' ("save/system.sys");
// a name that is empty, absolute, or holds "." or ".." parts or a backslash is refused. Reads and writes are
// whole files.
class RemoteStorage {
public:
    bool file_exists(const char* name) const;
    int32_t file_size(const char* name) const;  // 0 when missing
    // Bytes read (at most size); 0 when missing.
    int32_t file_read(const char* name, void* data, int32_t size) const;
    // True when the whole buffer was stored.
    bool file_write(const char* name, const void* data, int32_t size);
    bool file_delete(const char* name);
    int64_t file_timestamp(const char* name) const;  // seconds since 1970; 0 when missing
};

class UserStats {
public:
    // Loads the stored achievements; a kUserStatsReceived callback follows.
    bool request_current_stats();
    // False before the stats have been received.
    bool get_achievement(const char* name, bool* achieved) const;
    bool set_achievement(const char* name);
    bool clear_achievement(const char* name);
    // Writes the achievements file: kUserStatsStored, and kUserAchievementStored for each new one.
    bool store_stats();
    // "name" and "desc"; the name itself and "" unless the control side set them. "" for others.
    const char* achievement_display_attribute(const char* name, const char* key) const;
};

Apps* apps();
User* user();
Utils* utils();
Controller* controller();
RemoteStorage* remote_storage();
UserStats* user_stats();

class StoreControl {
public:
    // Shuts down, clears callbacks, events, controllers and knobs, and reads the settings again.
    void reset();
    void set_running(bool running);
    void set_language(const std::string& language);
    void set_user_id(uint64_t id);
    void set_app_id(uint32_t id);
    void set_logged_on(bool on);
    void set_big_picture_mode(bool on);
    void connect_controller(int gamepad_index, uint64_t handle, int input_type);
    void disconnect_controller(int gamepad_index);
    bool controller_initialised() const;
    // Remote storage and achievements live below this folder (default: the roaming application-data
    // folder's "zelk4/store").
    void set_folder(const std::string& folder);
    std::string folder() const;
    std::string achievements_path() const;
    void set_remote_storage_full(bool full);
    void fail_stats_request(bool fail);  // the stats arrive with kResultFail
    // Reads return at most this many bytes (-1: whole reads again).
    void set_short_read(int32_t bytes);
    // Written files get this time stamp and each later one a second more (-1: the file's own time).
    void set_file_clock(int64_t next);
    void set_achievement_attribute(const std::string& name, const std::string& key, const std::string& value);
    // The user closes the gamepad text entry.
    void dismiss_gamepad_text_input(bool submitted, const std::string& text);
    bool gamepad_text_input_open() const;
    // Queues any event for the callbacks of id.
    void post_callback(int id, const void* data, size_t size);
    size_t callbacks_registered() const;
};
StoreControl& control();

}  // namespace plat::store
