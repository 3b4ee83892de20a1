// Small utilities over the operating system's shell: dialogs, special folders and the current directory,
// file attributes, times and checksums, version resources, shell links, running programs, temporary files,
// windows of the desktop, the processor signature, and a text log shown in an edit control. Results are 0
// for success and E_FAIL for failure unless stated. Paths are UTF-8.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vqd {

struct packed_string;

constexpr uint32_t kShellFail = 0x80004005;  // E_FAIL
constexpr uint32_t kShellPathBytes = 260;

// File attribute bits reported by vqd::file_get_attributes.
constexpr uint32_t kFileAttributeReadOnly = 0x1;
constexpr uint32_t kFileAttributeHidden = 0x2;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeArchive = 0x20;

// Which time vqd::file_get_time reads: 0 creation, 1 last access, anything else last write; bit 31 gives
// local time.
constexpr uint32_t kFileTimeLocal = 0x80000000;

// A calendar time with milliseconds.
struct system_time {
    uint16_t year;
    uint16_t month;
    uint16_t day_of_week;  // 0 Sunday
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

// A growable list of window handles; grows by half its capacity rounded up to 8 entries (at least 8).
struct shell_window_list {
    void** windows;
    uint32_t capacity;
    uint32_t count;
};
void shell_window_list_free(shell_window_list* list);

// Dialogs (modal on the calling thread); E_FAIL when cancelled. Paths out are 260 bytes.
uint32_t shell_browse_folder(char* out_path, void* owner, const char* title, const char* initial_folder);
int32_t shell_browse_folder_callback(void* dialog, uint32_t message, void* item, const char* data);
// The filter's entries are separated by '|'.
uint32_t shell_open_file_dialog(char* out_file, void* owner, const char* title, const char* initial_folder,
                                const char* filter, const char* default_extension);
uint32_t shell_save_file_dialog(char* out_file, void* owner, const char* title, const char* initial_folder,
                                const char* filter, const char* default_extension);

// Top-level windows whose class equals the pattern (letters compared case-blind), or contains it with
// bit 0 of mode set. Fills and returns out.
shell_window_list* shell_find_windows_by_class(shell_window_list* out, const char* pattern, uint32_t mode);

// The user's local application-data folder, else the roaming one.
packed_string* shell_get_appdata_dir(packed_string* out, void* owner, uint32_t create);
bool shell_get_appdata_path(char* out, void* owner, uint32_t create);
packed_string* shell_get_current_dir(packed_string* out);

// Attributes of the first entry matching the path (its last part may hold '*' and '?'); 0 when none.
uint32_t file_get_attributes(const char* path);
// CRC-32C of the whole file; 0 when it cannot be read.
uint32_t file_crc32c(const char* path);
uint32_t file_get_system_time(system_time* out, const char* path, uint32_t which);
// The time in 100-nanosecond units since 1601-01-01.
uint32_t file_get_time(uint64_t* out, const char* path, uint32_t which);

// A module's version resource (null module: E_FAIL); without a sub-block, the file version.
uint32_t module_get_version_string(const void* module, char* out, uint32_t size, const char* sub_block);
// The version as four bytes a.b.c.d (each part cut to 8 bits), 0 on failure.
uint32_t module_get_version_number(const void* module);
// The directory of a module's file (null: the program), without its last separator; empty when unknown.
void module_get_directory(char* out, const void* module);

packed_string* shell_resolve_link(packed_string* out, void* window, const char* link_path);
// On failure the link path itself is copied out.
uint32_t shell_resolve_link_path(char* out, void* window, const char* link_path);

// Deletes the files prefix*.tmp of the temporary folder; the number deleted.
uint32_t temp_files_delete(const char16_t* prefix);
// Creates a new empty file of a unique name in the temporary folder; its path in out_name (260 units).
uint32_t temp_file_create(char16_t* out_name, const char16_t* prefix);

// Posts the names as a file drop to the window(s); false when it could not be delivered.
bool shell_drop_files(void* window, const packed_string* names, uint32_t count);
bool shell_drop_files_all(const shell_window_list* list, const packed_string* names, uint32_t count);
// Sizes a window (without moving it) so that its client area is width x height plus the height of the
// bar window when one is given; a negative side keeps the current client size. Returns 0.
uint32_t window_set_client_size(void* window, int32_t width, int32_t height, void* bar_window);
// Redraws the whole window at once; false for a handle that is not a live window.
bool window_redraw(void* window);

// CPUID leaf 1: EAX to signature, ECX to features (each when not null); returns EAX.
uint32_t cpu_get_signature(uint32_t* signature, uint32_t* features);
int utf8_to_sjis_4096(char* out, const char* text);
// Stores text in the handle's block, reusing it when it is large enough (operator new blocks); an absent
// or empty text frees the block and clears the handle.
packed_string* packed_string_assign(packed_string* handle, const char* text);

// A text log shown in an edit control; any thread may append.
struct text_log {
    void* window;
    char* buffer;
    uint32_t capacity;
    uint32_t discard;  // bytes dropped from the front when the buffer is full
    uint32_t length;
    uint32_t shown;    // bytes the control already holds
    uint8_t pending;
    uint32_t lock;     // recursive lock word

    void clear();
    // UTF-8 text, converted to Shift-JIS; line feeds become CR LF.
    void append(const char* text);
    void append_raw(const char* text);
    void flush();
};
text_log* text_log_create(void* window, uint32_t capacity);
void text_log_destroy(text_log* log);
void text_log_printf(text_log* log, const char* format, ...);
void text_log_vprintf(text_log* log, const char* format, va_list args);
void text_log_printf_raw(text_log* log, const char* format, ...);
void text_log_vprintf_raw(text_log* log, const char* format, va_list args);

}  // namespace vqd

namespace put {

// Runs a program with the parameters split into arguments (no shell); waits for its end when the low byte
// of wait is set. 0 or E_FAIL.
uint32_t shell_execute(const char* file, const char* parameters, uint32_t wait);

}  // namespace put
