/*
 * Keeps one process-wide table of named library files, which the control side fills and lookups
 * read under a single mutex. Loading a file hands out the address of its table entry as the
 * handle, and an entry-point lookup walks that entry's exports. A count of loads decides what
 * replacing or removing a file does: with nothing loaded the old entry is erased, otherwise it is
 * just emptied so that handles to it still point at something.
 */
#include "platform/gpu/interface_library.h"

#include <list>
#include <mutex>
#include <string>
#include <utility>

namespace plat::gpu {

struct interface_library_tag {
    std::string file_name;
    std::vector<std::pair<std::string, interface_entry>> exports;
};

namespace {

struct library_files {
    std::mutex lock;
    // A list, so that a loaded library's handle stays valid while other files come and go.
    std::list<interface_library_tag> files;
    // One total for all files, not one per file, so a load of one file also keeps a replaced entry
    // of another file from being erased.
    int loaded = 0;
};

library_files& files() {
    static library_files f;
    return f;
}

}  // namespace

interface_library load_interface_library(const char* file_name) {
    if (file_name == nullptr) return nullptr;
    library_files& f = files();
    std::lock_guard<std::mutex> g(f.lock);
    for (interface_library_tag& file : f.files) {
        if (file.file_name != file_name) continue;
        ++f.loaded;
        return &file;
    }
    return nullptr;
}

interface_entry interface_library_entry(interface_library library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    std::lock_guard<std::mutex> g(files().lock);
    for (const auto& [entry_name, entry] : library->exports)
        if (entry_name == name) return entry;
    return nullptr;
}

void free_interface_library(interface_library library) {
    if (library == nullptr) return;
    library_files& f = files();
    std::lock_guard<std::mutex> g(f.lock);
    // The count stops at zero, so a surplus call leaves it unchanged.
    if (f.loaded > 0) --f.loaded;
}

void provide_interface_library(const char* file_name, const std::vector<interface_library_export>& exports) {
    if (file_name == nullptr) return;
    library_files& f = files();
    std::lock_guard<std::mutex> g(f.lock);
    for (auto it = f.files.begin(); it != f.files.end(); ++it) {
        if (it->file_name != file_name) continue;
        if (f.loaded == 0) f.files.erase(it);
        else it->exports.clear();  // a loaded library keeps its handle; its entry points go
        break;
    }
    if (exports.empty()) return;
    interface_library_tag file{file_name, {}};
    for (const interface_library_export& e : exports)
        if (e.name != nullptr) file.exports.emplace_back(e.name, e.entry);
    // Goes to the front so that a search by name meets it before an emptied entry of the same
    // name.
    f.files.push_front(std::move(file));
}

int interface_libraries_loaded() {
    std::lock_guard<std::mutex> g(files().lock);
    return files().loaded;
}

void reset_interface_libraries() {
    library_files& f = files();
    std::lock_guard<std::mutex> g(f.lock);
    f.files.clear();
    f.loaded = 0;
}

}  // namespace plat::gpu
