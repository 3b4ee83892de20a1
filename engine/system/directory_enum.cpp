#include "engine/system/directory_enum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/base/path.h"
#include "engine/base/string_func.h"
#include "engine/system/handle.h"
#include "engine/system/native_path.h"

namespace vqd {

// The record behind a search handle.
struct find_search {
    char tag[4];                 // "HFNF"
    uint32_t archive_directory;  // handle (type 8) of a folder inside an archive, or 0
    DIR* disk_search;            // the system's directory stream, or null
    uint32_t archive_position;   // next archive of the list to report as a folder
    archive_handle_array archives;
    find_entry current;  // the next entry to hand out; kind 0 when none is left
    char pattern[kPathChars];
};

namespace {

isl_allocator* enum_context_allocator() { return g_library_context->current_allocator; }

bool acceptable(const find_search* search) {
    const char* name = search->current.name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return filename_wildcard_compare_b(name, search->pattern) == 0;
}

// Fills the current entry from a directory entry of the disk. Names on this system are at most 255
// bytes, so they always fit the entry.
void store_disk_entry(find_search* search, const dirent* de) {
    find_entry& e = search->current;
    struct stat st;
    const int fd = dirfd(search->disk_search);
    const bool known = fstatat(fd, de->d_name, &st, 0) == 0 || fstatat(fd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        e.kind = 2;
        e.size = 0;
    } else {
        e.kind = 1;
        e.size = known ? static_cast<int64_t>(st.st_size) : 0;
    }
    e.attributes = 1;
    const size_t length = strnlen(de->d_name, sizeof(e.name) - 1);
    std::memcpy(e.name, de->d_name, length);
    e.name[length] = '\0';
    e.name_length = static_cast<uint32_t>(length);
}

void close_disk_search(find_search* search) {
    if (search->disk_search != nullptr) {
        closedir(search->disk_search);
        search->disk_search = nullptr;
    }
}

// Gives back everything the record holds and the record itself.
void destroy_search(find_search* search) {
    close_disk_search(search);
    if (search->archive_directory != 0) archive_dir_close(search->archive_directory);
    isl_allocator* allocator = enum_context_allocator();
    allocator->free(search->archives.items);
    allocator->free(search);
}

find_search* find_lookup(uint32_t handle) {
    auto* search = static_cast<find_search*>(handle_lookup(handle, kHandleTypeFindFile));
    if (search == nullptr || std::memcmp(search->tag, kFindTag, sizeof(kFindTag)) != 0) return nullptr;
    return search;
}

// Makes the handle for a search that has its first entry; 0 (and the record freed) when none is free.
uint32_t publish(find_search* search) {
    const uint32_t handle = handle_alloc(search, kHandleTypeFindFile);
    if (handle == 0) destroy_search(search);
    return handle;
}

}  // namespace

uint32_t find_next(find_search* search) {
    find_entry& e = search->current;

    // 1. The folder inside an archive.
    uint32_t result = kFindFail;
    if (search->archive_directory != 0) {
        for (;;) {
            const uint32_t read = archive_dir_read(search->archive_directory, &e);
            if ((read & 0x80000000u) != 0) {  // exhausted: its failure code stands
                result = read;
                break;
            }
            if (acceptable(search)) return 0;
        }
    }

    // 2. The disk.
    while (search->disk_search != nullptr) {
        const dirent* de = readdir(search->disk_search);
        if (de == nullptr) {
            // The end of the entries, or a failing read: either way the disk has nothing more to give.
            close_disk_search(search);
            break;
        }
        store_disk_entry(search, de);
        if (acceptable(search)) return 0;
    }

    // 3. The archives mounted in the searched folder, each as a folder.
    if (result != 0) {
        while (search->archive_position < search->archives.count) {
            const uint32_t archive_handle = search->archives.items[search->archive_position++];
            // A reference of our own keeps the archive alive while its name is copied, whatever another
            // thread unmounts meanwhile.
            csl_archive* archive = archive_acquire(archive_handle);
            if (archive == nullptr) continue;
            e.kind = 2;
            e.size = 0;
            e.attributes = 2 | ((archive->flags & kArchiveOnMemory) != 0 ? 1 : 0);
            const size_t length = strnlen(archive->name, sizeof(archive->name));
            std::memcpy(e.name, archive->name, length);
            e.name[length] = '\0';
            e.name_length = static_cast<uint32_t>(length);
            archive->release();
            if (acceptable(search)) return 0;
        }
    }

    // 4. Nothing left.
    e.kind = 0;
    e.attributes = 0;
    e.size = -1;
    e.name[0] = '\0';
    e.name_length = 0;
    return result;
}

uint32_t find_open(const char* path) {
    if (path == nullptr) return 0;
    char normal[kPathChars];
    path_normalize(normal, kPathChars, path);
    char directory[kPathChars];
    path_get_part(directory, kPathChars, normal, kPathDirectory);

    auto* search = static_cast<find_search*>(enum_context_allocator()->allocate(sizeof(find_search), 16));
    if (search == nullptr) return 0;
    std::memset(search, 0, sizeof(*search));
    std::memcpy(search->tag, kFindTag, sizeof(kFindTag));
    path_get_part(search->pattern, kPathChars, normal, kPathFileName);

    const uint32_t archive = archive_list_at(directory, &search->archives);
    if (archive != 0) {
        search->archive_directory = archive_dir_open(archive, directory);
    } else {
        const native_path native(directory[0] != '\0' ? directory : ".");
        if (native.ok) search->disk_search = opendir(native.c_str());
        if (search->disk_search != nullptr) {
            if (const dirent* de = readdir(search->disk_search)) {
                store_disk_entry(search, de);
                if (acceptable(search)) return publish(search);
            } else {
                close_disk_search(search);
            }
        }
    }
    if (find_next(search) == 0) return publish(search);
    destroy_search(search);
    return 0;
}

uint32_t find_read(uint32_t handle, find_entry* out) {
    find_search* search = find_lookup(handle);
    if (search == nullptr || search->current.kind == 0) return kFindFail;
    if (out != nullptr) *out = search->current;
    find_next(search);
    return 0;
}

void find_close(uint32_t handle) {
    find_search* search = find_lookup(handle);
    if (search == nullptr) return;
    handle_free(handle);
    destroy_search(search);
}

}  // namespace vqd
