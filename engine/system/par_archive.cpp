/*
 * Turns archive files into objects reached by handle and, unless told not to, through the virtual
 * file tree. An archive comes in three kinds: the whole file in memory, the header block alone, or
 * the header block with its names packed. All routes meet in attach_header, which checks and
 * converts the block: archive_mount is given one, archive_load_sync reads one, and
 * archive_open_async advances a step per file event with load_state as its memory. Names are found
 * by binary search over sorted tables. Waiting for files and telling owners happen outside the
 * archive lock.
 */
#include "engine/system/par_archive.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/base/path.h"
#include "engine/system/critical_section.h"
#include "engine/system/file_cache.h"
#include "engine/system/file_request.h"
#include "engine/system/handle.h"
#include "engine/system/lock_word.h"
#include "engine/system/shell_hooks.h"
#include "engine/system/virtual_file_tree.h"

namespace vqd {

namespace {

constexpr uint32_t kFail = kArchiveFail;
constexpr uint32_t kDirectoryTag = 0x44524148;  // "HARD"
constexpr uint32_t kFirstRead = 2048;

uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }

// Copies the four bytes, so any alignment will do. The offset is not checked here; callers compare
// it with the block length first.
uint32_t word_at(const void* block, uint64_t offset, bool swap) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + offset, 4);
    return swap ? swap32(v) : v;
}

void swap_words(void* at, uint32_t count) {
    auto* w = static_cast<uint32_t*>(at);
    for (uint32_t i = 0; i < count; ++i) w[i] = swap32(w[i]);
}

isl_allocator* context_allocator() { return g_library_context->current_allocator; }

// Null for a handle of another type or a dead one. The pointer stays good while the archive lock
// or a reference is held.
csl_archive* archive_lookup(uint32_t handle) { return static_cast<csl_archive*>(handle_lookup(handle, kHandleTypeArchive)); }

// Length of a stored 64-byte name (63 at most: the 64th byte is the terminator's place).
uint32_t name_length(const char* name) { return static_cast<uint32_t>(strnlen(name, kParNameBytes - 1)); }

// Returns the full length even when the text is cut, so a caller can detect truncation: "texture"
// into a buffer of 5 gives "text" and 7. A null buffer just asks for the length.
uint32_t copy_out(const char* text, uint32_t length, char* buffer, uint32_t capacity) {
    if (buffer != nullptr && capacity != 0) {
        const uint32_t n = std::min(length, capacity - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return length;
}

// The mount path of an archive file: the given one, or the file's path without its extension.
void mount_path_of(char* out, const char* path, const char* mount_path) {
    // A given mount path keeps its dots; the extension is cut just from a path derived from the
    // file's own.
    if (mount_path != nullptr) {
        path_normalize(out, kPathChars, mount_path);
        return;
    }
    path_normalize(out, kPathChars, path);
    char* dot = std::strrchr(out, '.');
    char* slash = std::strrchr(out, '/');
    // The dot must follow the last slash: "data/chara.par" becomes "data/chara", while
    // "data.v2/chara" stays whole.
    if (dot != nullptr && (slash == nullptr || dot > slash)) *dot = '\0';
}

// The in-memory flag wins when both kind flags are set. A constructor reports failure by leaving
// the handle 0; such an object is destroyed here, so callers get a complete archive or null.
csl_archive* create_kind(const char* path, uint32_t flags) {
    csl_archive* archive = nullptr;
    if (flags & kArchiveOnMemory)
        archive = new csl_archive_on_memory(path);
    else if (flags & kArchiveCompact)
        archive = new csl_archive_compact(path);
    else
        archive = new csl_archive_standard(path);
    if (archive != nullptr && archive->handle == 0) {
        archive->destroy(kDeleteFree);
        archive = nullptr;
    }
    return archive;
}

// Deferred work of a load step, done once the archive lock is left.
struct load_end {
    uint32_t close_file = 0;
    bool close_sync = false;
    uint8_t queue_index = 0;
    // Set when the load has finished or failed. Steps that merely start another read leave it
    // false, so the owner hears nothing until the end.
    bool ended = false;
    archive_load_callback callback = nullptr;
    uint32_t handle = 0;
    uint32_t flags = 0;
    uint64_t user_value = 0;
};

// Set by the load steps of the archive being served on this thread.
thread_local load_end* t_load_end = nullptr;

// Waits for pending requests on the file before closing it, directly or through the request queue.
// Waiting is the reason callers leave the archive lock first: the file's event handler takes that
// lock too.
void close_archive_file(uint32_t file, bool sync, uint8_t queue_index) {
    if (file == 0) return;
    file_request_wait(file);
    if (sync)
        file_close(file);
    else
        file_request_close(file, nullptr, 0, queue_index);
}

uint64_t bytes_read(uint32_t file) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return 0;
    rw_lock_read(&o->lock);
    // The object may have been given to another file between the lookup and the lock, so its
    // handle is compared again under the lock.
    const uint64_t done = o->handle == file ? o->done : 0;
    spin_unlock_read(&o->lock);
    return done;
}

// Capacity grows by half, rounded up to a multiple of 16: 0 becomes 16, 16 becomes 32, 32 becomes
// 48. When the allocation fails the array stays as it was and the value is not added.
void grow_array(archive_handle_array* array, uint32_t value) {
    if (array->count == array->capacity) {
        uint32_t capacity = array->capacity + (array->capacity + 1) / 2;
        capacity = (capacity + 15) & ~15u;
        if (capacity < 16) capacity = 16;
        auto* items = static_cast<uint32_t*>(context_allocator()->allocate(sizeof(uint32_t) * capacity, 16));
        if (items == nullptr) return;
        if (array->items != nullptr) {
            std::memcpy(items, array->items, sizeof(uint32_t) * array->count);
            context_allocator()->free(array->items);
        }
        array->items = items;
        array->capacity = capacity;
    }
    array->items[array->count++] = value;
}

// State of one open directory. It holds the archive's handle, not a reference, so an archive can
// be unmounted while a directory on it is open; reads then fail at archive_acquire.
struct archive_directory {
    uint32_t tag;
    uint32_t archive;
    uint32_t folder;
    uint32_t position;
};

}  // namespace

// ---------------------------------------------------------------- construction and lifetime

// mem_alloc returns null rather than throwing; the class's new is non-throwing so a null skips the
// constructor.
void* csl_archive::operator new(size_t size) noexcept { return mem_alloc(size, 16); }
void csl_archive::operator delete(void* block) { mem_free(block); }

// The count starts at 1 for the creator, the reference archive_unmount later gives back. The
// context's allocator is a starting value: loads given another one replace it, so that the block
// is freed through the allocator it came from.
csl_archive::csl_archive(const char* mount_path, uint32_t kind_flags)
    : link{},
      reference_count(1),
      flags(kind_flags),
      handle(0),
      file(0),
      name{},
      node(nullptr),
      header(nullptr),
      names(nullptr),
      folders(nullptr),
      files(nullptr),
      allocator(context_allocator()),
      size(0),
      load_state(0),
      queue_index(0),
      load_callback(nullptr),
      user_value(0),
      path{},
      folder_total(0),
      file_total(0),
      block_size(0),
      file_bytes(0) {
    path_record record;
    path_record_build(&record, mount_path);
    std::memcpy(name, record.last, sizeof(name));
    // The array was zero-filled above and its last byte is left out of the copy, so the path stays
    // terminated even when it is cut.
    if (mount_path != nullptr) std::memcpy(path, mount_path, strnlen(mount_path, sizeof(path) - 1));
    handle = handle_alloc(this, kHandleTypeArchive);
}

csl_archive::~csl_archive() {
    if (flags & kArchiveInTree) vfs_leave(this);
    // release zeroes the handle before it destroys the object, so it is not freed a second time
    // here.
    if (handle != 0) {
        handle_free(handle);
        handle = 0;
    }
    // Without kArchiveOwns the block and the file belong to the caller and are left alone.
    if (flags & kArchiveOwns) {
        // A pending request may still be filling the block: it ends before the file closes and the block
        // goes.
        close_archive_file(file, (flags & kArchiveCloseSync) != 0, queue_index);
        file = 0;
        if (header != nullptr) allocator->free(header);
    }
    header = nullptr;
}

// Gives one reference back and returns how many remain. The count changes under the archive lock,
// so one caller alone sees it reach 0 and destroys the archive; after that the pointer must not be
// used.
int32_t csl_archive::release() {
    archive_lock();
    const int32_t remaining = --reference_count;
    if (remaining > 0) {
        archive_unlock();
        return remaining;
    }
    // Out of the tree and unnamed while the lock is held, so no archive_lookup can meet the dying archive; the
    // file is waited for after the lock is left.
    if (flags & kArchiveInTree) vfs_leave(this);
    handle_free(handle);
    handle = 0;
    archive_unlock();
    destroy(kDeleteFree);
    return 0;
}

namespace {

// Runs the destructor of the exact kind, then lets the flags decide about the memory: keeping has
// precedence over freeing, and with neither flag the block is left as it is.
template <typename Kind>
void destroy_kind(Kind* archive, uint32_t deletion_flags) {
    archive->~Kind();
    if (deletion_flags & kDeleteKeepMemory)
        EmptyHandler(archive, sizeof(Kind));
    else if (deletion_flags & kDeleteFree)
        csl_archive::operator delete(archive);
}

}  // namespace

void csl_archive_on_memory::destroy(uint32_t deletion_flags) { destroy_kind(this, deletion_flags); }
void csl_archive_standard::destroy(uint32_t deletion_flags) { destroy_kind(this, deletion_flags); }
void csl_archive_compact::destroy(uint32_t deletion_flags) { destroy_kind(this, deletion_flags); }

csl_archive_on_memory::csl_archive_on_memory(const char* mount_path) : csl_archive(mount_path, kArchiveOnMemory) {}

csl_archive_standard::csl_archive_standard(const char* mount_path, uint32_t kind_flags)
    : csl_archive(mount_path, kind_flags), section(nullptr) {
    auto* cs = static_cast<critical_section*>(mem_alloc(sizeof(critical_section), 16));
    if (cs != nullptr && critical_section_init(cs) != 0) {
        section = cs;
    } else {
        if (cs != nullptr) mem_free(cs);
        // Without its section the archive cannot serve reads: it is refused at creation.
        if (handle != 0) handle_free(handle);
        handle = 0;
    }
}

csl_archive_standard::~csl_archive_standard() {
    // Null when the constructor could not set it up; the object then has handle 0 and create_kind
    // destroys it at once.
    if (section != nullptr) {
        critical_section_delete(static_cast<critical_section*>(section));
        mem_free(section);
    }
}

csl_archive_compact::csl_archive_compact(const char* mount_path) : csl_archive_standard(mount_path, kArchiveCompact) {}

// ---------------------------------------------------------------- parsing

uint32_t csl_archive::parse_header(void* block, uint64_t length, uint64_t data_limit) {
    // Gives 0 for a freshly converted block, 1 for one converted earlier and kFail for a refused
    // one. The block is changed in place, so it must be writable and outlive the archive's use of
    // it. A data_limit of 0 switches off the check of member extents.
    if (block == nullptr || length < kParHeaderBytes) return kFail;
    auto* h = static_cast<par_header*>(block);
    if (h->magic != kParMagic) return kFail;
    // A converted block is already in native order, so its words are read unswapped whatever
    // byte_order says.
    const bool parsed = h->parsed == kParParsedMark;
    const bool swap = !parsed && h->byte_order != 0;

    // Every count, offset, range and extent is checked before anything is changed, so a block that is
    // refused is left as it was read.
    const uint64_t folder_count_v = word_at(block, 16, swap);
    const uint64_t folder_offset = word_at(block, 20, swap);
    const uint64_t file_count_v = word_at(block, 24, swap);
    const uint64_t file_offset = word_at(block, 28, swap);
    // The fields are 32 bits wide and the sums 64, so these additions cannot wrap and slip under
    // the length checks.
    const uint64_t entries = folder_count_v + file_count_v;
    // Folder 0 is the root where every search begins, so a block without folders is refused.
    if (folder_count_v == 0 || kParNameBytes * entries > 0xFFFFFFFFull) return kFail;
    const uint64_t names_end = kParHeaderBytes + kParNameBytes * entries;
    const uint64_t folders_end = folder_offset + kParRecordBytes * folder_count_v;
    const uint64_t files_end = file_offset + kParRecordBytes * file_count_v;
    if (names_end > length || folders_end > length || files_end > length) return kFail;
    // build_compact moves the tables down into the name area and relies on both starting behind
    // it.
    if (folder_offset < names_end || file_offset < names_end) return kFail;
    if ((folder_offset | file_offset) % 8 != 0) return kFail;
    // Two ranges overlap when each starts before the other ends. With no files the file table is
    // empty, so there is nothing to overlap.
    if (file_count_v != 0 && folder_offset < files_end && file_offset < folders_end) return kFail;

    auto* base = static_cast<uint8_t*>(block);
    for (uint64_t i = 0; i < folder_count_v; ++i) {
        const uint64_t at = folder_offset + i * kParRecordBytes;
        const uint64_t count = word_at(block, at, swap);
        const uint64_t first = word_at(block, at + 4, swap);
        const uint64_t files_in = word_at(block, at + 8, swap);
        const uint64_t first_file = word_at(block, at + 12, swap);
        // The searches index the tables from these ranges without further checks. With 10 folders,
        // a first child of 8 and a count of 3 reach 11 and are refused.
        if (first + count > folder_count_v || first_file + files_in > file_count_v) return kFail;
    }
    uint64_t data_end = 0;
    for (uint64_t i = 0; i < file_count_v; ++i) {
        const uint64_t at = file_offset + i * kParRecordBytes;
        const uint64_t stored = word_at(block, at + 8, swap);
        // The low four bits of the word at 20 are bits 32 to 35 of the offset: 1 there with 0x800
        // in the low word gives 0x100000800. The other bits of that word are masked off.
        const uint64_t offset = (uint64_t{word_at(block, at + 20, swap) & 0xF} << 32) | word_at(block, at + 12, swap);
        if (data_limit != 0 && offset + stored > data_limit) return kFail;
        data_end = std::max(data_end, offset + stored);
    }

    // Nothing can fail from here on, so the members are set together. names holds one 64-byte cell
    // per entry, the folders first and the files after them.
    header = block;
    block_size = length;
    folder_total = static_cast<uint32_t>(folder_count_v);
    file_total = static_cast<uint32_t>(file_count_v);
    names = base + kParHeaderBytes;
    folders = base + folder_offset;
    files = base + file_offset;
    if (parsed) return 1;

    if (swap) {
        // The first eight bytes are not swapped: the magic is compared as it stands and the marks
        // are single bytes. The words from byte 8 to 31 are turned, leaving the tables for later.
        swap_words(base + 8, 2);
        swap_words(base + 16, 4);
    }
    for (uint64_t i = 0; i < entries; ++i) {
        char* cell = static_cast<char*>(names) + i * kParNameBytes;
        // Just ASCII capitals change, up to the terminator. The binary searches need each folder's
        // entries ascending in this lowered form; nothing here sorts them.
        for (uint32_t k = 0; k < kParNameBytes && cell[k] != '\0'; ++k)
            if (cell[k] >= 'A' && cell[k] <= 'Z') cell[k] = static_cast<char>(cell[k] + ('a' - 'A'));
    }
    if (swap) {
        swap_words(folders, static_cast<uint32_t>(folder_count_v * 8));
        if (file_count_v != 0) swap_words(files, static_cast<uint32_t>(file_count_v * 8));
    }
    // Rounds the end of the last member up to a whole sector, which works because the sector size
    // is a power of two. The result is split into a low word and a high byte.
    data_end = (data_end + kParSector - 1) & ~uint64_t{kParSector - 1};
    h->end_low = static_cast<uint32_t>(data_end);
    h->end_high = static_cast<uint8_t>(data_end >> 32);
    h->byte_order = 0;
    // With this mark set and byte_order cleared, a second parse of the same block returns 1 before
    // swapping anything, which would undo the conversion.
    h->parsed = kParParsedMark;
    return 0;
}

// Adopts a block that already holds a copy of the current one at a new address; nothing is copied
// here. Calling it with the current block is a no-op, as after a reallocation that did not move.
uint32_t csl_archive::rebase_header(void* block) {
    if (block == nullptr || static_cast<par_header*>(block)->magic != kParMagic) return kFail;
    if (block == header) return 0;
    // All inner pointers shift by the same distance: with the header going from 0x1000 to 0x5000
    // the distance is 0x4000, and a table at 0x1100 is then at 0x5100.
    const intptr_t delta = static_cast<uint8_t*>(block) - static_cast<uint8_t*>(header);
    folders = static_cast<uint8_t*>(folders) + delta;
    if (files != nullptr) files = static_cast<uint8_t*>(files) + delta;
    if (names != nullptr) {
        names = static_cast<uint8_t*>(names) + delta;
    } else {
        // Without names the archive is compact, and its records hold absolute addresses of name
        // remainders, which must shift too. They are reached through the tables already moved
        // above. A remainder of 0 marks a name of at most four bytes and stays 0.
        auto* fr = static_cast<par_folder_entry*>(folders);
        for (uint32_t i = 0; i < folder_total; ++i)
            if (fr[i].compact_remainder != 0) fr[i].compact_remainder += static_cast<uint64_t>(delta);
        auto* fl = static_cast<par_file_entry*>(files);
        for (uint32_t i = 0; i < file_total; ++i)
            if (fl[i].reserved24 != 0) fl[i].reserved24 += static_cast<uint64_t>(delta);
    }
    header = block;
    return 0;
}

// Shrinks the block in place. A name is split into its first four bytes, kept in the record, and a
// remainder packed without padding; the tables then slide down behind the remainders. Returns the
// new length, to which the caller can cut the block. It must run once per block and needs the
// folder table before the file table.
uint32_t csl_archive_compact::build_compact() {
    auto* base = static_cast<uint8_t*>(header);
    uint8_t* const area = base + kParHeaderBytes;
    auto* fo = static_cast<par_folder_entry*>(folders);
    auto* fi = static_cast<par_file_entry*>(files);
    // The remainders are packed over the name area from its start; each is written no further than the
    // name it comes from, so names still to be read are intact.
    uint8_t* cursor = area;
    auto pack = [&](const char* name, uint32_t* prefix, uint64_t* remainder) -> uint32_t {
        const uint32_t length = name_length(name);
        std::memcpy(prefix, name, 4);
        *remainder = 0;
        // For "texture" the prefix takes "text" and three bytes, "ure", are packed. The prefix is
        // copied first because packing may overwrite the start of the same name, and source and
        // target can overlap, hence memmove.
        if (length > 4) {
            std::memmove(cursor, name + 4, length - 4);
            *remainder = reinterpret_cast<uint64_t>(cursor);
            cursor += length - 4;
        }
        return length;
    };
    for (uint32_t i = 0; i < folder_total; ++i) {
        const char* name_i = static_cast<const char*>(names) + uint64_t{i} * kParNameBytes;
        fo[i].compact_length = pack(name_i, &fo[i].compact_prefix, &fo[i].compact_remainder);
    }
    for (uint32_t i = 0; i < file_total; ++i) {
        const char* name_i = static_cast<const char*>(names) + (uint64_t{folder_total} + i) * kParNameBytes;
        const uint32_t length = pack(name_i, &fi[i].reserved16, &fi[i].reserved24);
        // The length, 63 at most, goes into the top byte of offset_high. The lower 24 bits, which
        // include the upper bits of the member's offset, are kept.
        fi[i].offset_high = (fi[i].offset_high & 0x00FFFFFF) | (length << 24);
        fi[i].flags |= kParFileCompactRecord;
    }
    const uint64_t packed = static_cast<uint64_t>(cursor - area);
    // The tables start on the next multiple of 32 behind the packed bytes, so 40 packed bytes put
    // them at 64. A name gives up at most 59 of its 64 bytes, so this point does not pass the old
    // name area's end.
    uint8_t* tables = area + ((packed + 31) & ~uint64_t{31});
    const uint64_t folder_bytes = uint64_t{folder_total} * kParRecordBytes;
    const uint64_t file_bytes_v = uint64_t{file_total} * kParRecordBytes;
    // Folder table first: each move goes down and never over a table still to be moved.
    std::memmove(tables, fo, folder_bytes);
    if (file_total != 0) std::memmove(tables + folder_bytes, fi, file_bytes_v);
    auto* h = static_cast<par_header*>(header);
    h->folder_offset = static_cast<uint32_t>(tables - base);
    h->file_offset = static_cast<uint32_t>(tables + folder_bytes - base);
    folders = tables;
    files = tables + folder_bytes;
    // Null names are the sign of the compact form for compare_folder, compare_file and
    // rebase_header.
    names = nullptr;
    block_size = static_cast<uint64_t>(tables + folder_bytes + file_bytes_v - base);
    return static_cast<uint32_t>(block_size);
}

// The block is the whole file, so its length is also the limit for member extents. The file
// argument is not needed.
uint32_t csl_archive_on_memory::attach_header(void* block, uint64_t length, uint32_t) {
    const uint32_t result = parse_header(block, length, length);
    if (result == kFail) return kFail;
    size = static_cast<par_header*>(block)->end_low;
    return result;
}

uint32_t csl_archive_standard::attach_header(void* block, uint64_t length, uint32_t archive_file) {
    file = archive_file;
    // The file's size is asked for when no load step has stored it yet. If it stays 0,
    // parse_header skips the extent check.
    if (file_bytes == 0 && archive_file != 0) {
        const int64_t n = file_get_size(archive_file);
        if (n > 0) file_bytes = static_cast<uint64_t>(n);
    }
    const uint32_t result = parse_header(block, length, file_bytes);
    if (result == kFail) return kFail;
    size = static_cast<uint32_t>(length);
    return result;
}

uint32_t csl_archive_compact::attach_header(void* block, uint64_t length, uint32_t archive_file) {
    const uint32_t result = csl_archive_standard::attach_header(block, length, archive_file);
    if (result == kFail) return kFail;
    // A block that was compacted before has no names left to pack; the compact form needs the folder
    // table before the file table.
    if (result == 1 || static_cast<const par_header*>(block)->folder_offset > static_cast<const par_header*>(block)->file_offset) {
        header = nullptr;
        names = folders = files = nullptr;
        folder_total = file_total = 0;
        return kFail;
    }
    // size becomes the compacted length while the block still has its old allocation; the loaders
    // reallocate to size afterwards.
    size = build_compact();
    return 0;
}

// ---------------------------------------------------------------- records and names

const par_folder_entry* csl_archive::folder_record(uint32_t folder) const {
    // The header is null before a block is attached and after a failed load, so the queries built
    // on this answer 0 or an empty name instead of reading a table.
    if (header == nullptr || folder >= folder_total) return nullptr;
    return static_cast<const par_folder_entry*>(folders) + folder;
}

const par_file_entry* csl_archive::file_record(uint32_t index) const {
    if (header == nullptr || index >= file_total) return nullptr;
    return static_cast<const par_file_entry*>(files) + index;
}

uint32_t csl_archive::folder_count(uint32_t folder) {
    const par_folder_entry* f = folder_record(folder);
    return f != nullptr ? f->folder_count : 0;
}

// The children of a folder lie side by side, so the i-th is first_folder + i. i is not checked
// against the count. A missing folder gives 0, which is also the root's number.
uint32_t csl_archive::child_folder(uint32_t folder, uint32_t i) {
    const par_folder_entry* f = folder_record(folder);
    return f != nullptr ? f->first_folder + i : 0;
}

uint32_t csl_archive::file_count(uint32_t folder) {
    const par_folder_entry* f = folder_record(folder);
    return f != nullptr ? f->file_count : 0;
}

uint32_t csl_archive::child_file(uint32_t folder, uint32_t i) {
    const par_folder_entry* f = folder_record(folder);
    return f != nullptr ? f->first_file + i : 0;
}

uint32_t csl_archive::child_folder_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) {
    const par_folder_entry* f = folder_record(folder);
    // In the compact form names is null and this version would give an empty name; that kind
    // overrides it and rebuilds the text from the record.
    if (f == nullptr || i >= f->folder_count || names == nullptr) return copy_out("", 0, buffer, capacity);
    const char* n = static_cast<const char*>(names) + uint64_t{f->first_folder + i} * kParNameBytes;
    return copy_out(n, name_length(n), buffer, capacity);
}

uint32_t csl_archive::child_file_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) {
    const par_folder_entry* f = folder_record(folder);
    if (f == nullptr || i >= f->file_count || names == nullptr) return copy_out("", 0, buffer, capacity);
    // File names follow all folder names: with 2 folders, file 1 is cell 3, at byte 192 of the
    // name area.
    const char* n = static_cast<const char*>(names) + (uint64_t{folder_total} + f->first_file + i) * kParNameBytes;
    return copy_out(n, name_length(n), buffer, capacity);
}

namespace {
// Joins prefix and remainder again. Zero-filling first terminates the text, since the length is
// held to 63 in a 64-byte buffer.
uint32_t compact_name(char* out, uint32_t prefix, uint32_t length, uint64_t remainder) {
    std::memset(out, 0, kParNameBytes);
    length = std::min<uint32_t>(length, kParNameBytes - 1);
    std::memcpy(out, &prefix, std::min<uint32_t>(length, 4));
    if (length > 4 && remainder != 0) std::memcpy(out + 4, reinterpret_cast<const void*>(remainder), length - 4);
    return length;
}
}  // namespace

// The child's own record is fetched first, because in the compact form the name parts sit in it
// and not in a separate name area.
uint32_t csl_archive_compact::child_folder_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) {
    const par_folder_entry* f = folder_record(folder);
    const par_folder_entry* c = f != nullptr && i < f->folder_count ? folder_record(f->first_folder + i) : nullptr;
    if (c == nullptr) return copy_out("", 0, buffer, capacity);
    char text[kParNameBytes];
    const uint32_t length = compact_name(text, c->compact_prefix, c->compact_length, c->compact_remainder);
    return copy_out(text, length, buffer, capacity);
}

uint32_t csl_archive_compact::child_file_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) {
    const par_folder_entry* f = folder_record(folder);
    const par_file_entry* c = f != nullptr && i < f->file_count ? file_record(f->first_file + i) : nullptr;
    if (c == nullptr) return copy_out("", 0, buffer, capacity);
    char text[kParNameBytes];
    const uint32_t length = compact_name(text, c->reserved16, c->offset_high >> 24, c->reserved24);
    return copy_out(text, length, buffer, capacity);
}

uint32_t csl_archive::file_size(uint32_t index) {
    const par_file_entry* e = file_record(index);
    return e != nullptr ? e->unpacked_size : 0;
}

// ---------------------------------------------------------------- searching

namespace {

// Key against a compact entry: the first four bytes as a big-endian number, then the rest of the entry's
// name, then the lengths.
int compare_compact(const char* key, uint32_t prefix, uint32_t length, uint64_t remainder) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&prefix);
    // Read as a big-endian number the first four characters compare just as memcmp would order
    // them, so the compact form can be searched in the order of the full names.
    const uint32_t entry_prefix = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    const auto* k = reinterpret_cast<const uint8_t*>(key);
    const uint32_t key_prefix = uint32_t{k[0]} << 24 | uint32_t{k[1]} << 16 | uint32_t{k[2]} << 8 | k[3];
    if (key_prefix != entry_prefix) return key_prefix < entry_prefix ? -1 : 1;
    length = std::min<uint32_t>(length, kParNameBytes - 1);
    if (length > 4 && remainder != 0) {
        // The key must have 64 readable bytes, filled with zeros behind its end. Key "abcd"
        // against entry "abcde" compares 0 with 'e' here and comes out lower.
        const int c = std::memcmp(key + 4, reinterpret_cast<const void*>(remainder), length - 4);
        if (c != 0) return c;
    }
    const int key_length = static_cast<int>(strnlen(key, kParNameBytes));
    // Reached when the key begins with the entry's whole name: "abcdefg" against "abcde" gives 7 -
    // 5 = 2, so the longer key sorts after it.
    return key_length - static_cast<int>(length);
}

}  // namespace

// With full names all 64 bytes take part, padding included, so key and cell must both be
// zero-filled behind the terminator for equal names to match.
int csl_archive::compare_folder(const char* key, uint32_t folder) const {
    if (names != nullptr)
        return std::memcmp(key, static_cast<const char*>(names) + uint64_t{folder} * kParNameBytes, kParNameBytes);
    const par_folder_entry& f = static_cast<const par_folder_entry*>(folders)[folder];
    return compare_compact(key, f.compact_prefix, f.compact_length, f.compact_remainder);
}

int csl_archive::compare_file(const char* key, uint32_t index) const {
    if (names != nullptr)
        return std::memcmp(key, static_cast<const char*>(names) + (uint64_t{folder_total} + index) * kParNameBytes,
                           kParNameBytes);
    const par_file_entry& f = static_cast<const par_file_entry*>(files)[index];
    return compare_compact(key, f.reserved16, f.offset_high >> 24, f.reserved24);
}

namespace {

// Ascending order: a key below the middle entry continues in [low, mid), above it in [mid + 1, high).
template <typename Compare>
bool binary_search(uint32_t count, Compare compare, uint32_t* found) {
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high) {
        // Of 5 entries, 2 is tried first; a key above it leads to 4, and one below that to 3.
        // Written as low plus half the distance, the sum cannot overflow.
        const uint32_t mid = low + (high - low) / 2;
        const int c = compare(mid);
        if (c == 0) {
            *found = mid;
            return true;
        }
        if (c < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return false;
}

}  // namespace

// The same search over any sorted table whose records have the archive's record size. Returns the
// matching record, or null when there is none or the table is null.
const void* archive_bsearch(const void* records, uint32_t count, const void* key,
                            int (*compare)(const void* key, const void* record)) {
    uint32_t found = 0;
    const auto* base = static_cast<const uint8_t*>(records);
    if (records == nullptr ||
        !binary_search(count, [&](uint32_t i) { return compare(key, base + uint64_t{i} * kParRecordBytes); }, &found))
        return nullptr;
    return base + uint64_t{found} * kParRecordBytes;
}

// Walks the components from first up to, but not including, end, starting at the root. Gives 0
// when found, 1 when a component is missing and kFail without a header. An empty range finds the
// root itself.
uint32_t csl_archive::find_folder(const path_components* parts, uint32_t first, uint32_t end, uint32_t* folder) {
    if (header == nullptr) return kFail;
    uint32_t current = 0;
    for (uint32_t i = first; i < end; ++i) {
        const par_folder_entry* f = folder_record(current);
        uint32_t found = 0;
        if (f == nullptr ||
            !binary_search(f->folder_count, [&](uint32_t k) { return compare_folder(parts->names[i], f->first_folder + k); },
                           &found))
            return 1;
        current = f->first_folder + found;
    }
    if (folder != nullptr) *folder = current;
    return 0;
}

uint32_t csl_archive::find_file(const path_components* parts, uint32_t first, uint32_t* index) {
    if (header == nullptr) return kFail;
    if (first >= parts->count) return 1;
    uint32_t folder = 0;
    // All components but the last are folders: for "chara/face/a.dds" two are walked and "a.dds"
    // is searched among the files of the folder reached.
    const uint32_t walked = find_folder(parts, first, parts->count - 1, &folder);
    if (walked != 0) return walked;
    const par_folder_entry* f = folder_record(folder);
    uint32_t found = 0;
    const char* key = parts->names[parts->count - 1];
    if (f == nullptr || !binary_search(f->file_count, [&](uint32_t k) { return compare_file(key, f->first_file + k); }, &found))
        return 1;
    if (index != nullptr) *index = f->first_file + found;
    return 0;
}

uint32_t csl_archive::find(const char* relative, uint32_t* index) {
    if (header == nullptr) return kFail;
    path_components parts;
    parts.count = 0;
    // A path without components names no file, so it counts as not found.
    if (path_split(&parts, relative) <= 0) return 1;
    return find_file(&parts, 0, index);
}

// ---------------------------------------------------------------- loading

int64_t par_header_size(const void* first, uint32_t length) {
    if (first == nullptr || length < kParHeaderBytes) return -1;
    const auto* h = static_cast<const par_header*>(first);
    if (h->magic != kParMagic) return -1;
    const bool swap = h->parsed != kParParsedMark && h->byte_order != 0;
    const uint64_t entries = uint64_t{word_at(first, 16, swap)} + word_at(first, 24, swap);
    if (kParNameBytes * entries > 0xFFFFFFFFull) return -1;
    // Assumes the names and both tables lie directly behind the header, one cell and one record
    // per entry. At 64 and 32 bytes, 5 entries add 480. This just tells a loader how much to read;
    // parse_header checks the real offsets.
    const uint64_t total = kParHeaderBytes + (kParNameBytes + kParRecordBytes) * entries;
    if (total > 0xFFFFFFFFull) return -1;
    return static_cast<int64_t>(total);
}

// Ends a load that worked. The low 16 flag bits hold the outcome, so they are cleared before the
// ready mark is set. The owner is not called here, because the archive lock is still held.
void csl_archive::finish_load() {
    load_state = kArchiveLoadIdle;
    flags = (flags & ~0xFFFFu) | kArchiveReady;
    if (t_load_end != nullptr) t_load_end->ended = true;
}

// Ends a load that failed. The archive itself stays alive under its handle with the code in its
// low flag bits, so the owner can read the reason and unmount it.
void csl_archive::fail_load(uint32_t code) {
    load_state = kArchiveLoadIdle;
    if (t_load_end != nullptr) {
        // Closing waits for the file, so it is left to archive_on_file_event after the lock.
        // Zeroing file below keeps the destructor from closing it again.
        t_load_end->close_file = file;
        t_load_end->close_sync = (flags & kArchiveCloseSync) != 0;
        t_load_end->queue_index = queue_index;
        t_load_end->ended = true;
    }
    file = 0;
    if (header != nullptr) allocator->free(header);
    header = nullptr;
    names = folders = files = nullptr;
    folder_total = file_total = 0;
    flags = (flags & ~0xFFFFu) | kArchiveFailed | (code & 0xFF);
}

namespace {

// Enters the loaded archive into the tree unless told not to: false when that fails (139 given).
bool enter_after_load(csl_archive* a) {
    // On failure fail_load has already been called when this returns false, so callers must not
    // report a second time.
    if (a->flags & kArchiveNoTree) return true;
    path_record record;
    if (!path_record_build(&record, a->path) || vfs_enter(a, &record.folders) != 0) {
        a->fail_load(kArchiveResultTree);
        return false;
    }
    return true;
}

}  // namespace

void csl_archive_standard::load() {
    if (attach_header(header, block_size, file) == kFail) {
        fail_load(kArchiveResultBad);
        return;
    }
    if (enter_after_load(this)) finish_load();
}

void csl_archive_compact::load() {
    if (attach_header(header, block_size, file) == kFail) {
        fail_load(kArchiveResultBad);
        return;
    }
    // Packing the names left the block larger than its content, so it is cut to the compacted
    // size. The block may move, and the archive's pointers are wrong until rebase_header has run.
    void* moved = allocator->reallocate(header, size, 16);
    if (moved == nullptr) {
        fail_load(kArchiveResultMemory);
        return;
    }
    if (rebase_header(moved) != 0) {
        fail_load(kArchiveResultBad);
        return;
    }
    // Entered last, when the block has reached its final address, so that a lookup through the
    // tree does not meet stale pointers.
    if (enter_after_load(this)) finish_load();
}

// Takes one step per finished file request: the open leads to a read of 2048 bytes, which tells
// the header size, and a second read follows if that is larger. load_state names the request being
// waited for and is set before the request starts, because its event selects the next step by it.
void csl_archive_standard::on_io_event(uint8_t state) {
    switch (state) {
        case kArchiveLoadOpening: {
            const int64_t length = file_get_size(file);
            if (length < static_cast<int64_t>(kParHeaderBytes)) {
                fail_load(kArchiveResultBad);
                return;
            }
            file_bytes = static_cast<uint64_t>(length);
            header = allocator->allocate(kFirstRead, 16);
            if (header == nullptr) {
                fail_load(kArchiveResultMemory);
                return;
            }
            block_size = 0;
            load_state = kArchiveLoadFirstBlock;
            file_request_read(file, header, kFirstRead, &archive_on_file_event, handle, queue_index);
            return;
        }
        case kArchiveLoadFirstBlock: {
            const uint64_t got = bytes_read(file);
            // A file may be shorter than the first read, so just the bytes that arrived are
            // examined.
            const int64_t wanted = par_header_size(header, static_cast<uint32_t>(std::min<uint64_t>(got, kFirstRead)));
            if (wanted < 0 || static_cast<uint64_t>(wanted) > file_bytes) {
                fail_load(kArchiveResultBad);
                return;
            }
            // The block is grown or shrunk to the exact header size. header is replaced after
            // success, so on failure fail_load still has the old pointer to free.
            if (wanted != kFirstRead) {
                void* resized = allocator->reallocate(header, static_cast<size_t>(wanted), 16);
                if (resized == nullptr) {
                    fail_load(kArchiveResultMemory);
                    return;
                }
                header = resized;
            }
            block_size = static_cast<uint64_t>(wanted);
            // The bytes already read are kept and the rest goes behind them: for a size of 4832
            // another 2784 bytes are read. No file position is given, so this relies on the read
            // continuing where the first one ended.
            if (wanted > kFirstRead) {
                load_state = kArchiveLoadRest;
                file_request_read(file, static_cast<uint8_t*>(header) + kFirstRead,
                                  static_cast<uint32_t>(wanted - kFirstRead), &archive_on_file_event, handle,
                                  queue_index);
                return;
            }
            // The header fits into the first read, so no further request is needed, provided that
            // all its bytes arrived.
            if (got < static_cast<uint64_t>(wanted)) {
                fail_load(kArchiveResultBad);
                return;
            }
            load();
            return;
        }
        case kArchiveLoadRest:
            // The count covers the last request alone, so it is compared with the second part and
            // not with the whole block.
            if (bytes_read(file) != block_size - kFirstRead) {
                fail_load(kArchiveResultBad);
                return;
            }
            load();
            return;
        default: return;
    }
}

void csl_archive_on_memory::on_io_event(uint8_t state) {
    if (state == kArchiveLoadOpening) {
        const int64_t length = file_get_size(file);
        // The read request takes a 32-bit length, so a file above 0xFFFFFFFF bytes cannot be
        // loaded in one piece.
        if (length < static_cast<int64_t>(kParHeaderBytes) || length > 0xFFFFFFFFll) {
            fail_load(kArchiveResultBad);
            return;
        }
        file_bytes = static_cast<uint64_t>(length);
        header = allocator->allocate(static_cast<size_t>(length), 16);
        if (header == nullptr) {
            fail_load(kArchiveResultMemory);
            return;
        }
        block_size = file_bytes;
        load_state = kArchiveLoadRest;
        file_request_read(file, header, static_cast<uint32_t>(length), &archive_on_file_event, handle, queue_index);
        return;
    }
    if (state != kArchiveLoadRest) return;
    // Must be asked before file is cleared below, since the count comes from the file object.
    const bool whole = bytes_read(file) == block_size;
    // Members are copied from memory from now on: the file goes.
    if (t_load_end != nullptr) {
        t_load_end->close_file = file;
        t_load_end->close_sync = (flags & kArchiveCloseSync) != 0;
        t_load_end->queue_index = queue_index;
    }
    file = 0;
    if (!whole || attach_header(header, block_size, 0) == kFail) {
        fail_load(kArchiveResultBad);
        return;
    }
    if (enter_after_load(this)) finish_load();
}

// Entry point of the file events of an asynchronous load. The archive is passed by handle, not by
// pointer, so an event that arrives after the archive was released finds nothing and is dropped.
void archive_on_file_event(uint32_t event_file, uint32_t status, uint64_t archive_handle) {
    load_end end;
    // Steps started here may complete on the same thread and call this function again. Saving the
    // outer record keeps the two apart.
    load_end* const outer = t_load_end;
    t_load_end = &end;
    archive_lock();
    csl_archive* a = archive_lookup(static_cast<uint32_t>(archive_handle));
    if (a != nullptr && a->load_state != kArchiveLoadIdle) {
        // The open's event can come before archive_open_async has stored the file it got back, so
        // the file is taken from the event.
        if (event_file != 0 && a->file != event_file) a->file = event_file;
        if (file_status_result(status) != 0)
            a->fail_load(file_status_result(status));
        else
            a->on_io_event(a->load_state);
        // Everything the callback needs is copied while the lock is held; once it is left, another
        // thread may release the archive.
        if (end.ended) {
            end.callback = a->load_callback;
            end.handle = a->handle;
            end.flags = a->flags;
            end.user_value = a->user_value;
        }
    }
    archive_unlock();
    t_load_end = outer;
    // The file is waited for and closed, and the owner told, with no archive lock held.
    close_archive_file(end.close_file, end.close_sync, end.queue_index);
    if (end.ended && end.callback != nullptr) end.callback(end.handle, end.flags, end.user_value);
}

// ---------------------------------------------------------------- mounting

uint32_t archive_mount(const char* path, void* block, uint64_t length, uint32_t archive_file, uint32_t flags) {
    if (path == nullptr) return 0;
    char normal[kPathChars] = {};
    if (flags & kArchiveOwns)
        path_normalize(normal, kPathChars, path);
    else
        std::memcpy(normal, path, strnlen(path, kPathChars - 1));
    path_record record;
    if (!path_record_build(&record, normal)) return 0;
    // Two archives cannot share a mount path; the second is refused before an object is created.
    if (archive_is_mounted(&record) != nullptr) return 0;
    // The kinds that keep just the header read their members from the file, so they need one.
    if (!(flags & kArchiveOnMemory) && archive_file == 0) return 0;

    csl_archive* a = create_kind(normal, flags & (kArchiveOnMemory | kArchiveCompact));
    if (a == nullptr) return 0;
    a->flags |= flags & (kArchiveOwns | kArchiveTransparent);
    bool ok = a->attach_header(block, length, archive_file) != kFail;
    if (!ok) a->header = nullptr;
    if (ok && !(flags & kArchiveNoTree)) ok = vfs_enter(a, &record.folders) == 0;
    if (!ok) {
        // A refused mount leaves the block and the file with the caller.
        a->flags &= ~kArchiveOwns;
        a->file = 0;
        a->header = nullptr;
        a->release();
        return 0;
    }
    // Clears the low outcome bits before marking the archive ready. The handle returned stands for
    // the creation reference, to be given back with archive_unmount.
    a->flags = (a->flags & ~0xFFFFu) | kArchiveReady;
    return a->handle;
}

// Opens and reads the file on the calling thread and mounts it. Returns 0 on failure, with the
// block and file given back. After success the archive owns the block, and also the file unless it
// is held in memory.
uint32_t archive_load_sync(const char* path, uint32_t flags, isl_allocator* allocator, const char* mount_path) {
    if (path == nullptr) return 0;
    isl_allocator* const alloc = allocator != nullptr ? allocator : context_allocator();
    const uint32_t f = file_open_read(path);
    if (f == 0) return 0;
    const int64_t length = file_get_size(f);
    void* block = nullptr;
    uint64_t block_length = 0;
    bool ok = length >= static_cast<int64_t>(kParHeaderBytes) && length <= 0xFFFFFFFFll;
    auto read_into = [f](void* at, uint64_t count) {
        uint64_t done = 0;
        // A read may deliver less than asked, so it is repeated until the count is reached, the
        // file ends or an error occurs. The caller compares the returned total.
        while (done < count) {
            const int64_t got = file_read(f, static_cast<uint8_t*>(at) + done, static_cast<uint32_t>(count - done));
            if (got <= 0) break;
            done += static_cast<uint64_t>(got);
        }
        return done;
    };
    if (ok && (flags & kArchiveOnMemory)) {
        block_length = static_cast<uint64_t>(length);
        block = alloc->allocate(block_length, 16);
        ok = block != nullptr && read_into(block, block_length) == block_length;
    } else if (ok) {
        block = alloc->allocate(kFirstRead, 16);
        const uint64_t first = block != nullptr ? read_into(block, std::min<uint64_t>(kFirstRead, length)) : 0;
        const int64_t wanted = block != nullptr ? par_header_size(block, static_cast<uint32_t>(first)) : -1;
        // A header larger than the file cannot be read in full, and -1 stands for a block that is
        // no archive or that could not be allocated.
        ok = wanted > 0 && wanted <= length;
        if (ok && wanted != kFirstRead) {
            void* resized = alloc->reallocate(block, static_cast<size_t>(wanted), 16);
            ok = resized != nullptr;
            if (ok) block = resized;
        }
        if (ok) {
            block_length = static_cast<uint64_t>(wanted);
            if (block_length > kFirstRead)
                ok = first == kFirstRead &&
                     read_into(static_cast<uint8_t*>(block) + kFirstRead, block_length - kFirstRead) ==
                         block_length - kFirstRead;
            else
                ok = first >= block_length;
        }
    }
    char mount[kPathChars];
    mount_path_of(mount, path, mount_path);
    const bool compact = (flags & (kArchiveOnMemory | kArchiveCompact)) == kArchiveCompact;
    uint32_t handle = 0;
    if (ok) {
        // A compact archive is kept out of the tree at first, since its block is cut and may move
        // below. It is entered after rebase_header.
        const uint32_t mount_flags = flags | kArchiveOwns | (compact ? kArchiveNoTree : 0);
        // The allocator must be the archive's before the block can be given back through it.
        handle = archive_mount(mount, block, block_length, (flags & kArchiveOnMemory) ? 0 : f, mount_flags);
    }
    csl_archive* a = handle != 0 ? archive_lookup(handle) : nullptr;
    if (a != nullptr) {
        // The constructor chose the context's allocator; without this line the block would be
        // freed through the wrong one when the caller gave its own.
        a->allocator = alloc;
        a->file_bytes = static_cast<uint64_t>(length);
        if (compact) {
            void* moved = alloc->reallocate(a->header, a->size, 16);
            if (moved != nullptr) {
                if (a->rebase_header(moved) != 0) moved = nullptr;
            }
            path_record record;
            const bool entered = moved != nullptr &&
                                 ((flags & kArchiveNoTree) ||
                                  (path_record_build(&record, a->path) && vfs_enter(a, &record.folders) == 0));
            if (!entered) {
                // The archive owns the block and the file by now: its release gives both back.
                a->release();
                return 0;
            }
        }
    } else if (block != nullptr) {
        alloc->free(block);
    }
    // An in-memory archive no longer needs the file, and a refused mount left it here. Otherwise
    // it now belongs to the archive and stays open.
    if (a == nullptr || (flags & kArchiveOnMemory)) file_close(f);
    return handle;
}

// Returns the handle at once, while the load goes on; the outcome comes through the callback and
// the archive's flags. The handle exists before any data, so it is no sign of success.
uint32_t archive_open_async(const char* path, uint32_t flags, archive_load_callback callback, uint64_t user_value,
                            uint32_t queue_index, isl_allocator* allocator, const char* mount_path) {
    if (path == nullptr) return 0;
    char mount[kPathChars];
    mount_path_of(mount, path, mount_path);
    csl_archive* a = create_kind(mount, flags & (kArchiveOnMemory | kArchiveCompact));
    if (a == nullptr) return 0;
    archive_lock();
    a->flags = ((a->flags | flags) & ~0xFFFFu) | kArchiveAsync | kArchiveOwns;
    a->load_state = kArchiveLoadOpening;
    a->load_callback = callback;
    a->user_value = user_value;
    // Queue numbers above 5 are held to 5, so 9 becomes 5; a deferred open uses 5 whatever was
    // asked for.
    a->queue_index = static_cast<uint8_t>((flags & kArchiveDeferredOpen) ? 5 : std::min<uint32_t>(queue_index, 5));
    if (allocator != nullptr) a->allocator = allocator;
    const uint32_t handle = a->handle;
    archive_unlock();
    // The open may complete on this very thread (a file inside a mounted archive, or a refusal): the
    // archive is complete before it starts.
    uint32_t f = 0;
    if (flags & kArchiveDeferredOpen) {
        f = file_request_open_deferred(path, &archive_on_file_event, handle, 5);
    } else {
        f = file_request_open(path, &archive_on_file_event, handle, std::min<uint32_t>(queue_index, 5));
    }
    archive_lock();
    // By now the load may have ended or the archive may be gone. The file is stored just if the
    // same archive is still loading and its event has not set one, so that a file already handed
    // over for closing is not put back.
    if (archive_lookup(handle) == a && f != 0 && a->file == 0 && a->load_state != kArchiveLoadIdle) a->file = f;
    archive_unlock();
    return handle;
}

uint32_t archive_unmount(uint32_t handle) {
    // A reference of its own keeps the archive alive between the archive_lookup and the release, whatever other
    // threads release meanwhile.
    csl_archive* a = archive_acquire(handle);
    if (a == nullptr) return kFail;
    // The first release returns the reference just taken, the second the one from creation: the
    // count goes 1, 2, 1, 0. Other holders keep the archive alive until they release theirs.
    a->release();
    a->release();
    return 0;
}

// Lookup and count happen under one lock, so the archive cannot die in between. A non-null result
// must be paired with a release.
csl_archive* archive_acquire(uint32_t handle) {
    archive_lock();
    csl_archive* a = archive_lookup(handle);
    if (a != nullptr) ++a->reference_count;
    archive_unlock();
    return a;
}

// Takes the archive out of the tree but leaves handle, block and references as they are, so
// archive_remount can enter it again.
uint32_t archive_detach(uint32_t handle) {
    archive_lock();
    csl_archive* a = archive_lookup(handle);
    const uint32_t result = a != nullptr ? vfs_leave(a) : kFail;
    archive_unlock();
    return result;
}

uint32_t archive_remount(uint32_t handle) {
    archive_lock();
    csl_archive* a = archive_lookup(handle);
    uint32_t result = kFail;
    path_record record;
    // Refused while another archive sits at the same path, which may have been mounted since the
    // detach.
    if (a != nullptr && path_record_build(&record, a->path) && archive_is_mounted(&record) == nullptr)
        result = vfs_enter(a, &record.folders);
    archive_unlock();
    return result;
}

uint32_t archive_rebase(uint32_t handle, void* block) {
    archive_lock();
    csl_archive* a = archive_lookup(handle);
    uint32_t result = kFail;
    // Readers coming through the tree use the block, so it can be exchanged just while the archive
    // is detached. Passing the current block changes nothing and is allowed.
    if (a != nullptr && a->header != nullptr && (!(a->flags & kArchiveInTree) || block == a->header))
        result = a->rebase_header(block);
    archive_unlock();
    return result;
}

uint32_t archive_info(uint32_t handle, archive_info_record* info) {
    archive_lock();
    csl_archive* a = archive_lookup(handle);
    if (info != nullptr) {
        if (a != nullptr)
            *info = {a->flags, a->size, a->path, a->header};
        else
            *info = {kArchiveInfoBadHandle, 0, nullptr, nullptr};
    }
    archive_unlock();
    return a != nullptr ? 0 : kFail;
}

// ---------------------------------------------------------------- enumeration

uint32_t archive_file_entry(uint32_t handle, uint32_t index, par_file_entry* entry) {
    const bool recursive = archive_lock_shared();
    csl_archive* a = archive_lookup(handle);
    const par_file_entry* e = a != nullptr ? a->file_record(index) : nullptr;
    // The record is copied while the shared lock is held, so the caller's copy outlives the
    // archive. A missing one is given as zeros.
    if (entry != nullptr) *entry = e != nullptr ? *e : par_file_entry{};
    archive_unlock_shared(recursive);
    return e != nullptr ? 0 : kFail;
}

// Collects the archives mounted directly in the folder at path and returns the handle of the
// archive that has the path as one of its own folders, or 0. The array may be null when just the
// handle is wanted.
uint32_t archive_list_at(const char* path, archive_handle_array* array) {
    path_components parts;
    parts.count = 0;
    if (path_split(&parts, path) < 0) return 0;
    const bool recursive = archive_lock_shared();
    uint32_t reported = 0;
    mount_node* node = vfs_root(false);
    auto append_all = [array](mount_node* folder) {
        if (array == nullptr) return;
        avl_iterator it;
        for (auto* link = avl_first(folder->archives, it.path); link != nullptr; link = avl_next(link, it.path))
            grow_array(array, static_cast<csl_archive*>(avl_object(link))->handle);
    };
    if (node != nullptr && parts.count == 0) append_all(node);
    for (uint32_t i = 0; node != nullptr && i < parts.count; ++i) {
        csl_archive* a = vfs_archive_in(node, parts.names[i]);
        uint32_t folder = 0;
        // The components behind the archive's name are looked up inside it: for "data/chara/face",
        // an archive "chara" in "data" is searched for "face". A later match replaces an earlier
        // one, so the deepest archive is returned.
        if (a != nullptr && a->find_folder(&parts, i + 1, parts.count, &folder) == 0) reported = a->handle;
        // The walk stops when the tree has no such folder, as nothing can be mounted below it.
        node = vfs_child(node, parts.names[i]);
        if (node != nullptr && i + 1 == parts.count) append_all(node);
    }
    archive_unlock_shared(recursive);
    return reported;
}

uint32_t archive_dir_open(uint32_t archive, const char* path) {
    csl_archive* a = archive_acquire(archive);
    if (a == nullptr) return 0;
    uint32_t folder = 0;
    uint32_t result = 0;
    if (archive_find_folder(a, path, &folder) == 0) {
        auto* d = static_cast<archive_directory*>(context_allocator()->allocate(sizeof(archive_directory), 16));
        if (d != nullptr) {
            *d = {kDirectoryTag, archive, folder, 0};
            result = handle_alloc(d, kHandleTypeArchiveDirectory);
            if (result == 0) context_allocator()->free(d);
        }
    }
    // The reference covers just the search; the directory itself keeps the handle.
    a->release();
    return result;
}

uint32_t archive_dir_read(uint32_t directory, archive_dir_entry* entry) {
    if (entry != nullptr) *entry = archive_dir_entry{};
    auto* d = static_cast<archive_directory*>(handle_lookup(directory, kHandleTypeArchiveDirectory));
    if (d == nullptr || d->tag != kDirectoryTag || entry == nullptr) return kFail;
    csl_archive* a = archive_acquire(d->archive);
    if (a == nullptr) return kFail;
    const uint32_t folders_in = a->folder_count(d->folder);
    const uint32_t files_in = a->file_count(d->folder);
    uint32_t result = kFail;
    // One position counts through the folders and then the files: with 2 folders and 3 files, 0
    // and 1 are folders, 2 to 4 are files, and 5 ends the listing with kFail.
    if (d->position < folders_in) {
        entry->kind = 2;
        entry->name_length = a->child_folder_name(d->folder, d->position, entry->name, sizeof(entry->name));
        result = 0;
    } else if (d->position - folders_in < files_in) {
        const uint32_t i = d->position - folders_in;
        entry->kind = 1;
        entry->size = a->file_size(a->child_file(d->folder, i));
        entry->name_length = a->child_file_name(d->folder, i, entry->name, sizeof(entry->name));
        result = 0;
    }
    if (result == 0) {
        entry->attributes = 2 | ((a->flags & kArchiveOnMemory) ? 1 : 0);
        // Moves on after success alone, so reading past the end keeps failing without changing the
        // position.
        ++d->position;
    }
    a->release();
    return result;
}

uint32_t archive_dir_close(uint32_t directory) {
    auto* d = static_cast<archive_directory*>(handle_lookup(directory, kHandleTypeArchiveDirectory));
    if (d == nullptr) return kFail;
    // The handle goes before the record, so that no lookup can return memory already freed.
    handle_free(directory);
    context_allocator()->free(d);
    return 0;
}

}  // namespace vqd
