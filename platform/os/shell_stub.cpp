/*
 * Answers shell requests from one shared ShellState that the ShellControl methods fill and read
 * back. Dialogs and dropped blocks are recorded there, while versions, links and windows are plain
 * lookups in what was set before. Each access takes the state's mutex, which is not recursive, so
 * no callback may run under it. The module file name comes from the real system instead, and the
 * edit functions work directly on the caller's EditControl without a lock.
 */
#include "platform/os/shell_stub.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace plat::os {

namespace {

struct ShellState {
    std::mutex mutex;
    // Holds a value while an answer is waiting; an empty path is still an answer, unlike no value.
    std::optional<std::string> dialog_answer;
    std::vector<ShellDialogCall> dialog_calls;
    std::vector<DialogMessage> dialog_messages;
    std::map<std::pair<std::string, std::string>, std::string> versions;
    std::map<std::string, std::string> links;
    std::vector<TopLevelWindow> windows;
    std::set<void*> drop_targets;
    std::vector<std::string> dropped;
};

// Built on first use, so static initialisers in other files can call in at any time.
ShellState& shell_state() {
    static ShellState s;
    return s;
}

}  // namespace

bool shell_dialog(const ShellDialogCall& call, std::string* chosen) {
    ShellState& s = shell_state();
    std::optional<std::string> answer;
    {
        std::lock_guard lock(s.mutex);
        s.dialog_calls.push_back(call);
        // The swap takes the answer and leaves none behind, so a second dialog is cancelled unless
        // a new answer is set.
        answer.swap(s.dialog_answer);
    }
    // The callback runs outside the lock: it sends its messages back to the dialog.
    const bool browse = call.kind == ShellDialogCall::kBrowseFolder && call.callback != nullptr;
    // The state's address serves as an opaque dialog handle. It is the same for every dialog, so
    // recorded messages cannot be told apart by it.
    void* const dialog = &s;
    // The start is announced even when the dialog is then cancelled, and before any selection, so
    // the callback can set its initial folder.
    if (browse) call.callback(dialog, kBrowseInitialized, nullptr, call.callback_data.c_str());
    if (!answer) return false;
    // The item points into the local answer, so a callback must copy the path, for instance with
    // shell_item_path, before this function returns.
    if (browse) call.callback(dialog, kBrowseSelChanged, const_cast<char*>(answer->c_str()), call.callback_data.c_str());
    if (chosen) *chosen = *answer;
    return true;
}

// The text is copied, with null stored as an empty string, so the sender's buffer may go away
// after the call.
void dialog_send_message(void* dialog, uint32_t message, uintptr_t flag, const char* text) {
    ShellState& s = shell_state();
    std::lock_guard lock(s.mutex);
    s.dialog_messages.push_back({dialog, message, flag, text ? text : ""});
}

// A folder dialog's items are the selected folders' paths.
bool shell_item_path(const void* item, std::string* path) {
    const char* text = static_cast<const char*>(item);
    if (text == nullptr || text[0] == '\0') return false;
    if (path) *path = text;
    return true;
}

bool module_version_value(std::string_view module_file, std::string_view sub_block, std::string* value) {
    ShellState& s = shell_state();
    std::lock_guard lock(s.mutex);
    // Both parts must match what set_module_version stored, byte for byte and case included; the
    // module file itself is not opened.
    const auto it = s.versions.find({std::string(module_file), std::string(sub_block)});
    if (it == s.versions.end()) return false;
    if (value) *value = it->second;
    return true;
}

bool shell_link_target(std::string_view link_path, std::string* target) {
    ShellState& s = shell_state();
    std::lock_guard lock(s.mutex);
    const auto it = s.links.find(std::string(link_path));
    if (it == s.links.end()) return false;
    if (target) *target = it->second;
    return true;
}

std::vector<TopLevelWindow> top_level_windows() {
    ShellState& s = shell_state();
    std::lock_guard lock(s.mutex);
    // Returns a copy, so the caller can walk the list without holding the lock.
    return s.windows;
}

bool post_drop_files(void* window, const void* block, size_t size) {
    ShellState& s = shell_state();
    std::lock_guard lock(s.mutex);
    // A null window is refused even if it was passed to accept_drops.
    if (!window || !s.drop_targets.count(window)) return false;
    // The explicit size keeps zero bytes inside the block, which a plain C string copy would cut
    // at.
    s.dropped.emplace_back(static_cast<const char*>(block), size);
    return true;
}

bool module_file_name(const void* module, std::string* name) {
    char path[4096];
    if (!module) {
        const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (n <= 0) return false;
        // readlink adds no terminating zero, so the length must come from its result.
        if (name) name->assign(path, static_cast<size_t>(n));
        return true;
    }
    // A module is a handle from the dynamic loader.
    link_map* map = nullptr;
    // The loader lists the main program under an empty name, so a handle to it gives false here;
    // passing null is the way to ask for it.
    if (dlinfo(const_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !map->l_name[0])
        return false;
    if (name) *name = map->l_name;
    return true;
}

// Clamps both ends to the text and puts them in order, as edit_replace_selection relies on. With
// the text "hello", (3, -1) selects 3 to 5, (4, 1) selects 1 to 4, and (-1, -1) puts an empty
// selection at 5, ready for appending.
void edit_set_selection(void* window, long start, long end) {
    auto* edit = static_cast<EditControl*>(window);
    if (!edit) return;
    const size_t length = edit->text.size();
    const size_t s = start < 0 ? length : std::min(static_cast<size_t>(start), length);
    const size_t e = end < 0 ? length : std::min(static_cast<size_t>(end), length);
    edit->selection_start = std::min(s, e);
    edit->selection_end = std::max(s, e);
}

// The selection must lie within the text, or std::string::replace throws. Replacing 1 to 3 of
// "abcdef" with "X" gives "aXdef" and an empty selection at 2, so repeated calls insert one text
// after another.
void edit_replace_selection(void* window, const char* text) {
    auto* edit = static_cast<EditControl*>(window);
    if (!edit) return;
    const std::string inserted = text ? text : "";
    edit->text.replace(edit->selection_start, edit->selection_end - edit->selection_start, inserted);
    edit->selection_start = edit->selection_end = edit->selection_start + inserted.size();
}

void edit_set_text(void* window, const char* text) {
    auto* edit = static_cast<EditControl*>(window);
    if (!edit) return;
    edit->text = text ? text : "";
    // The old selection could reach past the end of a shorter new text, so it goes back to the
    // start.
    edit->selection_start = edit->selection_end = 0;
}

// Holds one answer, not a queue: a second call before the next dialog replaces the first.
void ShellControl::answer_next_dialog(std::string path) {
    std::lock_guard lock(shell_state().mutex);
    shell_state().dialog_answer = std::move(path);
}

std::vector<ShellDialogCall> ShellControl::dialog_calls() const {
    std::lock_guard lock(shell_state().mutex);
    return shell_state().dialog_calls;
}

std::vector<DialogMessage> ShellControl::dialog_messages() const {
    std::lock_guard lock(shell_state().mutex);
    return shell_state().dialog_messages;
}

void ShellControl::set_module_version(std::string module_file, std::string sub_block, std::string value) {
    std::lock_guard lock(shell_state().mutex);
    shell_state().versions[{std::move(module_file), std::move(sub_block)}] = std::move(value);
}

void ShellControl::set_link_target(std::string link_path, std::string target) {
    std::lock_guard lock(shell_state().mutex);
    shell_state().links[std::move(link_path)] = std::move(target);
}

void ShellControl::add_window(void* window, std::string class_name) {
    std::lock_guard lock(shell_state().mutex);
    shell_state().windows.push_back({window, std::move(class_name)});
}

void ShellControl::accept_drops(void* window) {
    std::lock_guard lock(shell_state().mutex);
    shell_state().drop_targets.insert(window);
}

std::vector<std::string> ShellControl::dropped_blocks() const {
    std::lock_guard lock(shell_state().mutex);
    return shell_state().dropped;
}

// Resets every field under one lock, so no thread sees a half-cleared state. A field added to
// ShellState needs its reset here too, or it carries over into the next test.
void ShellControl::clear() {
    ShellState& s = shell_state();
    std::lock_guard lock(s.mutex);
    s.dialog_answer.reset();
    s.dialog_calls.clear();
    s.dialog_messages.clear();
    s.versions.clear();
    s.links.clear();
    s.windows.clear();
    s.drop_targets.clear();
    s.dropped.clear();
}

ShellControl& shell_control() {
    static ShellControl control;
    return control;
}

}  // namespace plat::os
