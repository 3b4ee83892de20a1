#include "engine/system/shell_util.h"

#include <cpuid.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/packed_string.h"
#include "engine/base/string_func.h"
#include "engine/base/text_encoding.h"
#include "engine/base/wildcard.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"
#include "engine/system/native_path.h"
#include "engine/system/thread_index.h"
#include "engine/system/time.h"
#include "platform/os/known_folder.h"
#include "platform/os/shell_stub.h"
#include "platform/window/window.h"

extern char** environ;

namespace vqd {

namespace {

constexpr uint32_t kOfnHideReadOnly = 0x4;
constexpr uint32_t kOfnPathMustExist = 0x800;
constexpr uint32_t kOfnFileMustExist = 0x1000;
constexpr uint32_t kBrowseFlags = 0x1 | 0x8 | 0x40;  // file-system folders only, ancestors, new style
constexpr uint32_t kLogWorkBytes = 4096;
constexpr uint32_t kLogMaxDiscard = 131072;
constexpr uint32_t kBufferLoadWhole = 0x80000010;  // immediate load of the whole file
constexpr char kVersionBlockJapanese[] = "\\StringFileInfo\\041104b0\\FileVersion";
constexpr char kVersionBlockShiftJis[] = "\\StringFileInfo\\041103a4\\FileVersion";

// Copies text cut to size bytes with its terminator.
void copy_cut(char* out, size_t size, const std::string& text) {
    if (!out || size == 0) return;
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The dialogs leave the current directory as they found it.
class current_dir_keeper {
public:
    current_dir_keeper() { saved_ = getcwd(dir_, sizeof(dir_)) != nullptr; }
    ~current_dir_keeper() {
        if (saved_ && chdir(dir_) != 0) saved_ = false;
    }

private:
    char dir_[kShellPathBytes + 1];
    bool saved_;
};

uint32_t file_dialog(plat::os::ShellDialogCall::Kind kind, char* out_file, const char* title, const char* initial_folder,
                     const char* filter, const char* default_extension) {
    current_dir_keeper keeper;
    plat::os::ShellDialogCall call{};
    call.kind = kind;
    call.title = title ? title : "";
    call.initial_folder = initial_folder ? initial_folder : "";
    call.default_extension = default_extension ? default_extension : "";
    // Entries separated by '|' become terminated strings, the list ends with two terminators.
    call.filter = filter ? filter : "";
    for (char& c : call.filter)
        if (c == '|') c = '\0';
    call.filter.append(2, '\0');
    call.flags = kOfnPathMustExist | kOfnHideReadOnly | (kind == plat::os::ShellDialogCall::kOpenFile ? kOfnFileMustExist : 0);
    std::string chosen;
    if (!plat::os::shell_dialog(call, &chosen)) return kShellFail;
    copy_cut(out_file, kShellPathBytes, chosen);
    return 0;
}

std::string temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && dir[0] ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string utf8_of(const char16_t* text) {
    if (!text) return std::string();
    const int need = utf16_to_utf8(nullptr, 0, text);
    std::string out(static_cast<size_t>(need > 0 ? need : 0) + 1, '\0');
    utf16_to_utf8(out.data(), static_cast<int>(out.size()), text);
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool has_wildcard(const char* name) { return std::strpbrk(name, "*?") != nullptr; }

uint32_t attributes_of(const char* path, const char* name) {
    struct stat st;
    if (::stat(path, &st) != 0) return 0;
    uint32_t a = S_ISDIR(st.st_mode) ? kFileAttributeDirectory : kFileAttributeArchive;
    if (access(path, W_OK) != 0 && errno == EACCES) a |= kFileAttributeReadOnly;
    if (name[0] == '.') a |= kFileAttributeHidden;
    return a;
}

// --- file times

constexpr int64_t kFileTimeEpochOffset = 11644473600;  // seconds from 1601-01-01 to 1970-01-01

// Reads one of a file's times (as the file's reader would: a directory is not opened).
bool file_timestamp(const char* path, uint32_t which, struct timespec* out) {
    const native_path native(path);
    if (!native.ok) return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct statx sx;
    const bool ok = statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0 && !S_ISDIR(sx.stx_mode);
    ::close(fd);
    if (!ok) return false;
    const uint32_t select = which * 2;  // bit 31 drops out
    statx_timestamp t;
    if (select == 0) t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;  // creation, where recorded
    else if (select == 2) t = sx.stx_atime;
    else t = sx.stx_mtime;
    out->tv_sec = t.tv_sec;
    out->tv_nsec = t.tv_nsec;
    if (which & kFileTimeLocal) {
        struct tm local;
        const time_t seconds = out->tv_sec;
        if (!localtime_r(&seconds, &local)) return false;
        out->tv_sec += local.tm_gmtoff;
    }
    return true;
}

// --- CRC-32C

uint32_t crc32c_table[8][256];

void crc32c_init_table() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ ((c & 1) ? 0x82F63B78u : 0);
        crc32c_table[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int t = 1; t < 8; ++t) crc32c_table[t][i] = (crc32c_table[t - 1][i] >> 8) ^ crc32c_table[0][crc32c_table[t - 1][i] & 0xFF];
}

__attribute__((target("sse4.2"))) uint32_t crc32c_hardware(uint32_t crc, const uint8_t* p, size_t n) {
    uint64_t c = crc;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        c = __builtin_ia32_crc32di(c, v);
    }
    uint32_t c32 = static_cast<uint32_t>(c);
    if (n >= 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        c32 = __builtin_ia32_crc32si(c32, v);
        p += 4;
        n -= 4;
    }
    if (n >= 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        c32 = __builtin_ia32_crc32hi(c32, v);
        p += 2;
        n -= 2;
    }
    if (n) c32 = __builtin_ia32_crc32qi(c32, *p);
    return c32;
}

uint32_t crc32c_software(uint32_t crc, const uint8_t* p, size_t n) {
    static const bool ready = (crc32c_init_table(), true);
    (void)ready;
    for (; n >= 8; p += 8, n -= 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= crc;
        crc = crc32c_table[7][lo & 0xFF] ^ crc32c_table[6][(lo >> 8) & 0xFF] ^ crc32c_table[5][(lo >> 16) & 0xFF] ^
              crc32c_table[4][lo >> 24] ^ crc32c_table[3][hi & 0xFF] ^ crc32c_table[2][(hi >> 8) & 0xFF] ^
              crc32c_table[1][(hi >> 16) & 0xFF] ^ crc32c_table[0][hi >> 24];
    }
    while (n--) crc = (crc >> 8) ^ crc32c_table[0][(crc ^ *p++) & 0xFF];
    return crc;
}

// --- program arguments

// Splits parameters into arguments: blanks separate, double quotes group, \" is a quote.
std::vector<std::string> split_arguments(const char* parameters) {
    std::vector<std::string> args;
    if (!parameters) return args;
    const char* p = parameters;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (p[0] == '\\' && p[1] == '"') {
                arg += '"';
                ++p;
            } else if (*p == '"') {
                quoted = !quoted;
            } else {
                arg += *p;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// --- decimal parts of a version

uint32_t leading_decimal(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
    return negative ? 0u - value : value;
}

}  // namespace

// --- window lists

void shell_window_list_free(shell_window_list* list) {
    if (!list) return;
    delete[] list->windows;
    list->windows = nullptr;
    list->capacity = list->count = 0;
}

// One top-level window of the search: a window whose class matches is appended; the search always goes on
// (a list that cannot grow keeps what it has).
void shell_find_windows_callback(const plat::os::TopLevelWindow& w, shell_window_list* out, const char* wanted, uint32_t mode) {
    char name[256] = {};
    if (w.class_name.empty()) return;  // a class that cannot be read
    std::strncpy(name, w.class_name.c_str(), 255);
    str_upper(name);
    const bool match = (mode & 1) ? std::strstr(name, wanted) != nullptr : std::strcmp(name, wanted) == 0;
    if (!match) return;
    if (out->count == out->capacity) {
        uint32_t grow = (out->capacity / 2 + 7) & ~7u;
        if (grow < 8) grow = 8;
        void** bigger = new (std::nothrow) void*[out->capacity + grow];
        if (!bigger) return;
        if (out->count) std::memcpy(bigger, out->windows, out->count * sizeof(void*));
        delete[] out->windows;
        out->windows = bigger;
        out->capacity += grow;
    }
    out->windows[out->count++] = w.window;
}

shell_window_list* shell_find_windows_by_class(shell_window_list* out, const char* pattern, uint32_t mode) {
    if (!out) return out;
    *out = shell_window_list{};
    char wanted[256] = {};
    if (pattern) std::strncpy(wanted, pattern, 255);
    str_upper(wanted);
    for (const plat::os::TopLevelWindow& w : plat::os::top_level_windows()) shell_find_windows_callback(w, out, wanted, mode);
    return out;
}

// --- dialogs

uint32_t shell_browse_folder(char* out_path, void* owner, const char* title, const char* initial_folder) {
    (void)owner;
    current_dir_keeper keeper;
    plat::os::ShellDialogCall call{};
    call.kind = plat::os::ShellDialogCall::kBrowseFolder;
    call.title = title ? title : "";
    call.initial_folder = initial_folder ? initial_folder : "";
    call.flags = kBrowseFlags;
    // With an initial folder the dialog opens on it: the callback selects it once the dialog is up.
    if (initial_folder != nullptr) {
        call.callback = &shell_browse_folder_callback;
        call.callback_data = initial_folder;
    }
    std::string chosen;
    if (!plat::os::shell_dialog(call, &chosen)) return kShellFail;
    copy_cut(out_path, kShellPathBytes, chosen);
    return 0;
}

// Selects the initial folder when the dialog has started, and shows each selected folder's path in the
// dialog's status line.
int32_t shell_browse_folder_callback(void* dialog, uint32_t message, void* item, const char* data) {
    if (message == plat::os::kBrowseInitialized) {
        plat::os::dialog_send_message(dialog, plat::os::kBrowseSetSelection, 1, data);
    } else if (message == plat::os::kBrowseSelChanged) {
        std::string path;
        if (plat::os::shell_item_path(item, &path) && path.size() < kShellPathBytes)
            plat::os::dialog_send_message(dialog, plat::os::kBrowseSetStatusText, 0, path.c_str());
    }
    return 0;
}

uint32_t shell_open_file_dialog(char* out_file, void* owner, const char* title, const char* initial_folder,
                                const char* filter, const char* default_extension) {
    (void)owner;
    return file_dialog(plat::os::ShellDialogCall::kOpenFile, out_file, title, initial_folder, filter, default_extension);
}

uint32_t shell_save_file_dialog(char* out_file, void* owner, const char* title, const char* initial_folder,
                                const char* filter, const char* default_extension) {
    (void)owner;
    return file_dialog(plat::os::ShellDialogCall::kSaveFile, out_file, title, initial_folder, filter, default_extension);
}

// --- folders

packed_string* shell_get_appdata_dir(packed_string* out, void* owner, uint32_t create) {
    char path[kShellPathBytes];
    shell_get_appdata_path(path, owner, create);
    return packed_string_assign(out, path);
}

bool shell_get_appdata_path(char* out, void* owner, uint32_t create) {
    (void)owner;
    (void)create;  // the known folders are made when missing
    if (out) out[0] = '\0';
    for (const plat::os::KnownFolder f : {plat::os::KnownFolder::LocalAppData, plat::os::KnownFolder::RoamingAppData}) {
        const std::string path = plat::os::known_folder_path(f);
        if (path.empty() || path.size() >= kShellPathBytes) continue;
        copy_cut(out, kShellPathBytes, path);
        return true;
    }
    return false;
}

packed_string* shell_get_current_dir(packed_string* out) {
    char dir[kShellPathBytes];
    if (!getcwd(dir, sizeof(dir))) dir[0] = '\0';
    return packed_string_assign(out, dir);
}

// --- file facts

uint32_t file_get_attributes(const char* path) {
    const native_path native(path);
    if (!native.ok || !native.text[0]) return 0;
    std::string full = native.c_str();
    const size_t slash = full.rfind('/');
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    if (!has_wildcard(name.c_str())) return attributes_of(full.c_str(), name.c_str());
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : full.substr(0, slash));
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    uint32_t result = 0;
    while (const dirent* e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        if (wildcard_compare(e->d_name, name.c_str()) != 0) continue;
        result = attributes_of((folder + "/" + e->d_name).c_str(), e->d_name);
        if (result) break;
    }
    closedir(dir);
    return result;
}

uint32_t file_crc32c(const char* path) {
    csl_buffer* buffer = csl_buffer_load(path, kBufferLoadWhole, nullptr);
    if (!buffer) return 0;
    uint32_t crc = 0xFFFFFFFF;
    if (__builtin_cpu_supports("sse4.2")) crc = crc32c_hardware(crc, buffer->data, buffer->size);
    else crc = crc32c_software(crc, buffer->data, buffer->size);
    csl_buffer_release(buffer);
    return ~crc;
}

uint32_t file_get_time(uint64_t* out, const char* path, uint32_t which) {
    struct timespec t;
    if (!out || !file_timestamp(path, which, &t)) return kShellFail;
    *out = static_cast<uint64_t>(t.tv_sec + kFileTimeEpochOffset) * 10000000u + static_cast<uint64_t>(t.tv_nsec) / 100;
    return 0;
}

uint32_t file_get_system_time(system_time* out, const char* path, uint32_t which) {
    struct timespec t;
    if (!out || !file_timestamp(path, which, &t)) return kShellFail;
    struct tm parts;
    const time_t seconds = t.tv_sec;
    if (!gmtime_r(&seconds, &parts)) return kShellFail;
    out->year = static_cast<uint16_t>(parts.tm_year + 1900);
    out->month = static_cast<uint16_t>(parts.tm_mon + 1);
    out->day_of_week = static_cast<uint16_t>(parts.tm_wday);
    out->day = static_cast<uint16_t>(parts.tm_mday);
    out->hour = static_cast<uint16_t>(parts.tm_hour);
    out->minute = static_cast<uint16_t>(parts.tm_min);
    out->second = static_cast<uint16_t>(parts.tm_sec);
    out->milliseconds = static_cast<uint16_t>(t.tv_nsec / 1000000);
    return 0;
}

// --- modules

uint32_t module_get_version_string(const void* module, char* out, uint32_t size, const char* sub_block) {
    if (out && size > 0) out[0] = '\0';
    std::string file;
    if (!module || !plat::os::module_file_name(module, &file)) return kShellFail;
    std::string value;
    const bool found = sub_block ? plat::os::module_version_value(file, sub_block, &value)
                                 : (plat::os::module_version_value(file, kVersionBlockJapanese, &value) ||
                                    plat::os::module_version_value(file, kVersionBlockShiftJis, &value));
    if (!found) return kShellFail;
    if (size > 0) copy_cut(out, size, value);
    return 0;
}

uint32_t module_get_version_number(const void* module) {
    char text[256];
    if (module_get_version_string(module, text, sizeof(text), nullptr) != 0) return 0;
    uint32_t parts[4] = {};
    const char* p = text;
    for (int i = 0; i < 4 && p; ++i) {
        parts[i] = leading_decimal(p) & 0xFF;
        p = std::strchr(p, '.');
        if (p) ++p;
    }
    return parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
}

void module_get_directory(char* out, const void* module) {
    if (!out) return;
    std::string name;
    if (!plat::os::module_file_name(module, &name)) {
        out[0] = '\0';
        return;
    }
    const size_t cut = name.find_last_of("\\/");
    if (cut != std::string::npos) name.resize(cut);
    copy_cut(out, kShellPathBytes, name);
}

// --- shell links

packed_string* shell_resolve_link(packed_string* out, void* window, const char* link_path) {
    (void)window;
    std::string target;
    if (!link_path || !plat::os::shell_link_target(link_path, &target) || target.size() >= 4096)
        return packed_string_assign(out, nullptr);
    return packed_string_assign(out, target.c_str());
}

uint32_t shell_resolve_link_path(char* out, void* window, const char* link_path) {
    (void)window;
    std::string target;
    if (link_path && plat::os::shell_link_target(link_path, &target) && target.size() < kShellPathBytes) {
        copy_cut(out, kShellPathBytes, target);
        return 0;
    }
    copy_cut(out, kShellPathBytes, link_path ? link_path : "");
    return kShellFail;
}

// --- temporary files

uint32_t temp_files_delete(const char16_t* prefix) {
    const std::string folder = temp_folder();
    if (folder.size() >= kShellPathBytes) return 0;
    const std::string pattern = utf8_of(prefix) + "*.tmp";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    uint32_t deleted = 0;
    while (const dirent* e = readdir(dir)) {
        if (wildcard_compare(e->d_name, pattern.c_str()) != 0) continue;
        const std::string path = folder + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++deleted;
    }
    closedir(dir);
    return deleted;
}

uint32_t temp_file_create(char16_t* out_name, const char16_t* prefix) {
    const std::string folder = temp_folder();
    if (!out_name || folder.size() >= kShellPathBytes) return kShellFail;
    // The first three characters of the prefix and a four-digit hexadecimal number.
    std::u16string short_prefix = prefix ? std::u16string(prefix).substr(0, 3) : std::u16string();
    const std::string start = folder + utf8_of(short_prefix.c_str());
    uint32_t unique = static_cast<uint32_t>(time_counter() ^ getpid()) & 0xFFFF;
    for (uint32_t attempt = 0; attempt < 0x10000; ++attempt, unique = (unique + 1) & 0xFFFF) {
        if (unique == 0) continue;
        char name[kShellPathBytes * 2];
        std::snprintf(name, sizeof(name), "%s%04X.tmp", start.c_str(), unique);
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return kShellFail;
        }
        ::close(fd);
        if (utf8_units16(name) >= static_cast<int>(kShellPathBytes)) {
            ::unlink(name);
            return kShellFail;
        }
        utf8_to_utf16(out_name, kShellPathBytes, name);
        return 0;
    }
    return kShellFail;
}

// --- windows

bool shell_drop_files(void* window, const packed_string* names, uint32_t count) {
    size_t total = 0;
    for (uint32_t i = 0; i < count; ++i) total += (names ? names[i].length() : 0) + 1;
    const size_t size = total + 21;
    std::vector<uint8_t> block(size, 0);
    // The drop header: offset of the names, drop point (8, 8), non-client flag, narrow names.
    const uint32_t header[5] = {20, 8, 8, 1, 0};
    std::memcpy(block.data(), header, sizeof(header));
    size_t at = 20;
    for (uint32_t i = 0; i < count; ++i) {
        const char* text = names ? names[i].text() : nullptr;
        const size_t n = text ? std::strlen(text) : 0;
        if (n) std::memcpy(block.data() + at, text, n);
        at += n + 1;
    }
    return plat::os::post_drop_files(window, block.data(), size);
}

bool shell_drop_files_all(const shell_window_list* list, const packed_string* names, uint32_t count) {
    bool result = false;
    if (!list) return result;
    for (uint32_t i = 0; i < list->count; ++i) result = shell_drop_files(list->windows[i], names, count);
    return result;
}

uint32_t window_set_client_size(void* window, int32_t width, int32_t height, void* bar_window) {
    namespace pw = plat::window;
    const auto w = static_cast<pw::Window>(window);
    pw::Rect client;
    if (!pw::get_client_rect(w, &client)) return 0;
    if (width < 0) width = client.right - client.left;
    if (height < 0) height = client.bottom - client.top;
    pw::Rect bar;
    if (bar_window != nullptr && pw::get_window_rect(static_cast<pw::Window>(bar_window), &bar))
        height += bar.bottom - bar.top;
    const auto style = static_cast<uint32_t>(pw::get_window_long(w, pw::kGwlStyle));
    const auto ex_style = static_cast<uint32_t>(pw::get_window_long(w, pw::kGwlExStyle));
    pw::Rect frame{0, 0, width, height};
    pw::adjust_window_rect_ex(&frame, style, pw::get_menu(w) != nullptr, ex_style);
    constexpr uint32_t kPlace = pw::kSwpNoMove | pw::kSwpNoZOrder | pw::kSwpNoActivate;
    const int32_t frame_width = frame.right - frame.left;
    int32_t frame_height = frame.bottom - frame.top;
    pw::set_window_pos(w, nullptr, 0, 0, frame_width, frame_height, kPlace);
    // A menu that wrapped onto a second line takes from the client area: grow by what is missing.
    if (pw::get_client_rect(w, &client) && client.bottom - client.top < height) {
        frame_height += height - (client.bottom - client.top);
        pw::set_window_pos(w, nullptr, 0, 0, frame_width, frame_height, kPlace);
    }
    return 0;
}

bool window_redraw(void* window) {
    // The headless windows keep no picture to invalidate: redrawing is updating.
    return plat::window::update_window(static_cast<plat::window::Window>(window));
}

// --- processor and text

uint32_t cpu_get_signature(uint32_t* signature, uint32_t* features) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    __get_cpuid(1, &a, &b, &c, &d);
    if (signature) *signature = a;
    if (features) *features = c;
    return a;
}

int utf8_to_sjis_4096(char* out, const char* text) { return utf8_to_sjis(out, 4096, text); }

packed_string* packed_string_assign(packed_string* handle, const char* text) {
    if (!handle) return handle;
    const size_t length = text ? std::strlen(text) : 0;
    void* old_block = packed_block(handle->handle);
    if (length == 0) {
        if (old_block) ::operator delete(old_block);
        handle->handle = 0;
        return handle;
    }
    const int64_t capacity = static_cast<int64_t>(packed_block_size(handle->handle)) - 5;
    if (!old_block || capacity < static_cast<int64_t>(length)) {
        const size_t size = (length + 20) & ~size_t{15};
        void* block = ::operator new(size, std::nothrow);
        if (!block) return handle;
        // The text may live in the old block: it is copied before that block goes.
        const uint32_t n = static_cast<uint32_t>(length);
        std::memcpy(block, &n, 4);
        std::memcpy(static_cast<char*>(block) + 4, text, length + 1);
        if (old_block) ::operator delete(old_block);
        handle->handle = packed_make_handle(block, size);
        return handle;
    }
    const uint32_t n = static_cast<uint32_t>(length);
    std::memcpy(old_block, &n, 4);
    std::memmove(static_cast<char*>(old_block) + 4, text, length + 1);
    return handle;
}

// --- text log

namespace {

// Copies text into work with every line feed preceded by a carriage return; a byte of 0x80 or above goes
// with the byte after it (a Shift-JIS pair). The bytes written.
uint32_t log_line_ends(char* work, uint32_t room, const char* text) {
    uint32_t n = 0;
    for (const char* p = text; *p && n + 1 < room; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            if (n + 2 >= room) break;
            work[n++] = '\r';
            work[n++] = '\n';
        } else if (c >= 0x80 && p[1]) {
            if (n + 2 >= room) break;
            work[n++] = *p++;
            work[n++] = *p;
        } else {
            work[n++] = *p;
        }
    }
    work[n] = '\0';
    return n;
}

void log_add(text_log* log, const char* text) {
    if (!log || !log->buffer || !text) return;
    char work[kLogWorkBytes];
    uint32_t n = log_line_ends(work, sizeof(work), text);
    recursive_lock_acquire(&log->lock);
    // Drop from the front until the text fits; a text larger than the whole log is cut to it.
    while (log->length > 0 && log->length + n + 1 >= log->capacity) {
        uint32_t drop = log->discard < log->length ? log->discard : log->length;
        if (drop == 0) drop = log->length;
        std::memmove(log->buffer, log->buffer + drop, log->length - drop + 1);
        log->length -= drop;
        log->shown = 0;
    }
    if (n + 1 >= log->capacity) n = log->capacity >= 2 ? log->capacity - 2 : 0;
    std::memcpy(log->buffer + log->length, work, n);
    log->length += n;
    log->buffer[log->length] = '\0';
    log->pending = 1;
    spin_unlock_recursive(&log->lock);
    log->flush();
}

}  // namespace

text_log* text_log_create(void* window, uint32_t capacity) {
    auto* log = new (std::nothrow) text_log{};
    if (!log) return nullptr;
    log->window = window;
    log->buffer = capacity ? static_cast<char*>(mem_alloc(capacity, 16)) : nullptr;
    log->capacity = log->buffer ? capacity : 0;
    if (log->buffer) log->buffer[0] = '\0';
    log->discard = capacity / 4 < kLogMaxDiscard ? capacity / 4 : kLogMaxDiscard;
    log->pending = 1;
    return log;
}

void text_log_destroy(text_log* log) {
    if (!log) return;
    if (log->buffer) mem_free(log->buffer);
    delete log;
}

void text_log::clear() {
    recursive_lock_acquire(&lock);
    plat::os::edit_set_text(window, "");
    length = 0;
    shown = 0;  // the control is empty now
    if (buffer) buffer[0] = '\0';
    spin_unlock_recursive(&lock);
}

void text_log::append(const char* text) {
    if (!buffer || !text) return;
    char converted[kLogWorkBytes];
    utf8_to_sjis(converted, sizeof(converted), text);
    log_add(this, converted);
}

void text_log::append_raw(const char* text) { log_add(this, text); }

void text_log::flush() {
    recursive_lock_acquire(&lock);
    if (pending && buffer) {
        // After bytes were dropped from the front the control is refilled whole, not appended to.
        if (shown == 0) plat::os::edit_set_selection(window, 0, -1);
        else plat::os::edit_set_selection(window, shown, shown);
        plat::os::edit_replace_selection(window, buffer + shown);
        shown = length;
        pending = 0;
    }
    spin_unlock_recursive(&lock);
}

void text_log_vprintf(text_log* log, const char* format, va_list args) {
    if (!log || !format) return;
    char text[kLogWorkBytes];
    vsnprintf(text, sizeof(text), format, args);
    log->append(text);
}

void text_log_printf(text_log* log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_log_vprintf(log, format, args);
    va_end(args);
}

void text_log_vprintf_raw(text_log* log, const char* format, va_list args) {
    if (!log || !format) return;
    char text[kLogWorkBytes];
    vsnprintf(text, sizeof(text), format, args);
    log->append_raw(text);
}

void text_log_printf_raw(text_log* log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_log_vprintf_raw(log, format, args);
    va_end(args);
}

}  // namespace vqd

// --- running programs

namespace put {

uint32_t shell_execute(const char* file, const char* parameters, uint32_t wait) {
    vqd::debug_print("[!vqd_lib         !]%s() %s %s\n", "put::shell_execute", file ? file : "", parameters ? parameters : "");
    if (!file || !file[0]) return vqd::kShellFail;
    std::vector<std::string> args = vqd::split_arguments(parameters);
    args.insert(args.begin(), file);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, file, nullptr, nullptr, argv.data(), environ) != 0) return vqd::kShellFail;
    if ((wait & 0xFF) == 0) {
        // Nobody waits for it: a helper collects its exit so that no finished process is left behind.
        std::thread([pid] {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return 0;
    }
    for (;;) {
        int status;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) break;
        vqd::sleep(100);
    }
    return 0;
}

}  // namespace put
