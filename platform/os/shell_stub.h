// Stand-ins for shell services this system has no counterpart for: folder and file dialogs, version
// resources, shell links, other programs' top-level windows, dropping files onto a window, and the edit
// control a text log is shown in. By default dialogs are cancelled and lookups find nothing; the control
// side lets tests give answers and read back what was asked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::os {

// A folder dialog's callback: (dialog, message, item, data). It is told when the dialog has started
// (kBrowseInitialized, no item) and when the selection changed (kBrowseSelChanged, the selected item).
using BrowseCallback = int32_t (*)(void* dialog, uint32_t message, void* item, const char* data);
constexpr uint32_t kBrowseInitialized = 1;
constexpr uint32_t kBrowseSelChanged = 2;
// Messages a folder dialog's callback sends to the dialog.
constexpr uint32_t kBrowseSetStatusText = 1124;  // text: the status line
constexpr uint32_t kBrowseSetSelection = 1127;   // flag TRUE, text: the folder to select

// A folder or file dialog as it was asked for. The filter holds its terminators ('\0' between entries).
struct ShellDialogCall {
    enum Kind { kBrowseFolder, kOpenFile, kSaveFile } kind;
    std::string title;
    std::string initial_folder;
    std::string filter;
    std::string default_extension;
    uint32_t flags;
    BrowseCallback callback = nullptr;  // folder dialogs only
    std::string callback_data;
    // File dialogs: the owner window, the application instance, the filter entry shown first (1-based,
    // 0 for the caller's own) and the characters of the caller's name buffer.
    void* owner = nullptr;
    void* instance = nullptr;
    uint32_t filter_index = 0;
    uint32_t max_file = 0;
};

// Runs a dialog modally: the chosen path, or false when cancelled (always, unless an answer is set). A
// folder dialog with a callback tells it of its start and, when a folder is chosen, of that selection.
bool shell_dialog(const ShellDialogCall& call, std::string* chosen);

// A message sent to a running dialog by its callback.
struct DialogMessage {
    void* dialog;
    uint32_t message;
    uintptr_t flag;
    std::string text;
};
void dialog_send_message(void* dialog, uint32_t message, uintptr_t flag, const char* text);
// The file-system path of a folder dialog's item; false when the item has none.
bool shell_item_path(const void* item, std::string* path);

// The version resource value at sub_block of a module file; false when there is none.
bool module_version_value(std::string_view module_file, std::string_view sub_block, std::string* value);

// The target of a shell link; false when the link cannot be resolved.
bool shell_link_target(std::string_view link_path, std::string* target);

// The top-level windows of the desktop and their class names (none by default).
struct TopLevelWindow {
    void* window;
    std::string class_name;
};
std::vector<TopLevelWindow> top_level_windows();

// Posts a file-drop block to a window; false when the window is not there (the caller keeps the block).
bool post_drop_files(void* window, const void* block, size_t size);

// The file name of a loaded module (null: the program itself); false when it cannot be read.
bool module_file_name(const void* module, std::string* name);

// A multi-line edit control: a text and a selection. Windows that are edit controls are EditControl
// objects; text logs write into them through the three calls below (null windows are ignored).
struct EditControl {
    std::string text;
    size_t selection_start = 0;
    size_t selection_end = 0;
};
// end < 0 selects to the end of the text.
void edit_set_selection(void* window, long start, long end);
void edit_replace_selection(void* window, const char* text);
void edit_set_text(void* window, const char* text);

class ShellControl {
public:
    // The next dialog returns this path instead of being cancelled (once).
    void answer_next_dialog(std::string path);
    std::vector<ShellDialogCall> dialog_calls() const;
    std::vector<DialogMessage> dialog_messages() const;
    void set_module_version(std::string module_file, std::string sub_block, std::string value);
    void set_link_target(std::string link_path, std::string target);
    void add_window(void* window, std::string class_name);
    // Windows that accept dropped files; the blocks posted to them are kept.
    void accept_drops(void* window);
    std::vector<std::string> dropped_blocks() const;
    void clear();
};
ShellControl& shell_control();

}  // namespace plat::os
