/*
 * Binds files to archive members, lets the owning archive copy or decode their bytes, and caches
 * raw sectors for small members. open_read attaches the member; read then takes a snapshot of the
 * file object, holds a reference on the archive and calls its read_stream, which may come back to
 * read_sector or borrow the decode buffers. Writing and removing are refused. File object fields
 * are used under that object's lock with the handle compared, while the sector list and decode
 * buffers rely on locks taken by the archive code.
 */
#include "engine/system/archive_file_access.h"

#include <atomic>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/base/virtual_block.h"
#include "engine/system/file_object.h"
#include "engine/system/file_request.h"
#include "engine/system/handle.h"
#include "engine/system/lock_word.h"
#include "engine/system/par_archive.h"
#include "engine/system/virtual_file_tree.h"

namespace vqd {

namespace {

struct member_view {
    uint32_t archive;
    uint32_t index;
    uint32_t flags;
    uint64_t position;
    uint64_t size;
    bool live;
};

// Copies the fields under the read lock so the caller can go on without it. live stays false when
// the handle finds no object, the object now carries another handle, or the file is not an archive
// member.
member_view member_view_of(uint32_t file) {
    member_view v{};
    file_object* o = file_object_get(file);
    if (o == nullptr) return v;
    rw_lock_read(&o->lock);
    if (o->handle == file && (o->flags & kFileArchiveMember)) {
        v = {static_cast<uint32_t>(o->system_handle), o->member, o->flags, o->position, o->size, true};
    }
    spin_unlock_read(&o->lock);
    return v;
}

}  // namespace

csl_file_access_archive* archive_file_access() {
    return std::atomic_ref<csl_file_access_archive*>(g_library_context->archive_file_access)
        .load(std::memory_order_acquire);
}

void* csl_file_access_archive::operator new(size_t size) { return mem_alloc(size, 16); }
void csl_file_access_archive::operator delete(void* block) { mem_free(block); }

csl_file_access_archive::csl_file_access_archive()
    : work_area(static_cast<uint8_t*>(virtual_block_alloc(kArchiveWorkArea))),
      sector_lock{},
      buffer_lock{},
      slots{},
      first_slot(-1),
      last_slot(-1),
      decode_a(nullptr),
      decode_b(nullptr) {
    critical_section_init(&sector_lock);
    critical_section_init(&buffer_lock);
    // read_sector takes last_slot without testing for -1, so all slots must be on the list from
    // the start.
    for (int32_t k = 0; k < static_cast<int32_t>(kArchiveSectorSlots); ++k) append(k);
    if (work_area != nullptr) {
        // Sixteen sectors of 2,048 bytes fill the first 0x8000 bytes; the two 0x10000-byte decode
        // buffers follow and end exactly at kArchiveWorkArea.
        decode_a = work_area + 0x8000;
        decode_b = work_area + 0x18000;
    }
}

csl_file_access_archive::~csl_file_access_archive() {
    if (work_area != nullptr) virtual_block_free(work_area);
    work_area = decode_a = decode_b = nullptr;
    while (first_slot >= 0) unlink(first_slot);
    critical_section_delete(&sector_lock);
    critical_section_delete(&buffer_lock);
}

// ---- sector list

void csl_file_access_archive::unlink(int32_t slot) {
    // The slot must be on the list: with both links 0 it is taken for the sole entry and the list
    // becomes empty.
    archive_sector_slot& s = slots[slot];
    const int32_t previous = s.previous != 0 ? slot + s.previous : -1;
    const int32_t next = s.next != 0 ? slot + s.next : -1;
    // The neighbours' distances are recomputed to span the gap. Taking slot 5 from between 2 and 9
    // sets slots[2].next to 7 and slots[9].previous to -7.
    if (previous >= 0)
        slots[previous].next = static_cast<int16_t>(next >= 0 ? next - previous : 0);
    else
        first_slot = next;
    if (next >= 0)
        slots[next].previous = static_cast<int16_t>(previous >= 0 ? previous - next : 0);
    else
        last_slot = previous;
    s.previous = s.next = 0;
}

// Expects a slot that is off the list. The end is where read_sector looks for its next victim.
void csl_file_access_archive::append(int32_t slot) {
    archive_sector_slot& s = slots[slot];
    s.next = 0;
    s.previous = static_cast<int16_t>(last_slot >= 0 ? last_slot - slot : 0);
    if (last_slot >= 0)
        slots[last_slot].next = static_cast<int16_t>(slot - last_slot);
    else
        first_slot = slot;
    last_slot = slot;
}

void csl_file_access_archive::push_front(int32_t slot) {
    archive_sector_slot& s = slots[slot];
    s.previous = 0;
    s.next = static_cast<int16_t>(first_slot >= 0 ? first_slot - slot : 0);
    if (first_slot >= 0)
        slots[first_slot].previous = static_cast<int16_t>(slot - first_slot);
    else
        last_slot = slot;
    first_slot = slot;
}

// The sector stays valid only until its slot is refilled, so the caller keeps the sector lock
// while using the pointer. sector_offset is compared exactly, so it must be the sector's start.
const uint8_t* csl_file_access_archive::read_sector(uint32_t file, uint64_t sector_offset) {
    if (work_area == nullptr || file == 0) return nullptr;
    const uint64_t serial = file_open_serial(file);
    if (serial == 0) return nullptr;
    for (int32_t k = first_slot; k >= 0; k = slots[k].next != 0 ? k + slots[k].next : -1) {
        if (slots[k].file == file && slots[k].serial == serial && slots[k].offset == sector_offset) {
            // A hit goes to the end of the list: it is the next one to be replaced.
            unlink(k);
            append(k);
            return work_area + uint64_t(k) * kArchiveSectorBytes;
        }
    }
    // The victim leaves the list here, and both ways out below put it back, which keeps all slots
    // available.
    const int32_t k = last_slot;
    unlink(k);
    slots[k].file = file;
    slots[k].offset = sector_offset;
    slots[k].serial = serial;
    uint8_t* buffer = work_area + uint64_t(k) * kArchiveSectorBytes;

    bool ok = false;
    file_object* o = file_object_get(file);
    if (o != nullptr) {
        rw_lock_write(&o->lock);
        const bool same = o->handle == file;
        const uint32_t flags = o->flags;
        // The request reads from the object's position, so it is set first, and only if the handle
        // still names this file.
        if (same) o->position = sector_offset;
        rw_unlock_write(&o->lock);
        if (same && !(flags & kFileMemoryBacked)) {
            ok = file_request_read(file, buffer, kArchiveSectorBytes, nullptr, 0, 0) == 0 && file_request_sync(file) != kFileRequestFail &&
                 file_status_result(file_request_status(file)) == 0;
        } else if (same) {
            ok = file_read(file, buffer, kArchiveSectorBytes) != -1;
        }
    }
    if (!ok) {
        // A failed read leaves no key behind.
        slots[k].file = 0;
        slots[k].offset = 0;
        slots[k].serial = 0;
        // An emptied slot goes to the end to be reused first; its file of 0 can't match, since
        // file 0 is turned away above.
        append(k);
        return nullptr;
    }
    // A freshly read sector goes to the front, farthest from replacement.
    push_front(k);
    return buffer;
}

// ---- file access

bool csl_file_access_archive::open_read(const char* path, uint32_t file) {
    uint32_t archive = 0;
    uint32_t index = 0;
    if (vfs_find(&archive, &index, path) != 0) return false;
    file_object* o = file_object_get(file);
    return o != nullptr && o->attach_member(archive, index);
}

bool csl_file_access_archive::open_write(const char*, uint32_t) { return false; }
bool csl_file_access_archive::remove(const char*) { return false; }
bool csl_file_access_archive::close(uint32_t) { return true; }
bool csl_file_access_archive::exists(const char* path) { return vfs_find(nullptr, nullptr, path) == 0; }

// The buffer argument is ignored: read_stream takes the destination from the file object. Negative
// results, including a cancelled read, pass through and leave the position alone.
int64_t csl_file_access_archive::read(uint32_t file, void*, uint32_t count) {
    const member_view v = member_view_of(file);
    if (!v.live) return -1;
    csl_archive* a = archive_acquire(v.archive);
    if (a == nullptr) return -1;
    // No file lock is held here because read_stream locks the same object itself.
    const int64_t got = a->read_stream(file, count);
    a->release();
    // The file may have been closed while its member was read: then there is no position to move.
    if (got >= 0) {
        if (file_object* o = file_object_get(file)) {
            rw_lock_write(&o->lock);
            if (o->handle == file) o->position += static_cast<uint64_t>(got);
            rw_unlock_write(&o->lock);
        }
    }
    return got;
}

int64_t csl_file_access_archive::write(uint32_t, const void*, uint32_t) { return -1; }

int64_t csl_file_access_archive::size(uint32_t file) {
    const member_view v = member_view_of(file);
    if (!v.live) return -1;
    par_file_entry entry{};
    if (archive_file_entry(v.archive, v.index, &entry) != 0) return -1;
    // This is the decoded size, which for a compressed member differs from the bytes stored.
    return entry.unpacked_size;
}

int64_t csl_file_access_archive::seek(uint32_t file, int64_t offset, uint32_t origin) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return -1;
    rw_lock_write(&o->lock);
    // Other members keep their position, as a compressed one can only be read whole from the
    // start.
    if (o->handle == file && (o->flags & kFileMemoryBacked) && !(o->flags & kFileCompressed)) {
        int64_t target = origin == 0 ? offset : static_cast<int64_t>(o->position) + offset;
        if (target < 0) target = 0;
        // The target is clamped to the member: from position 90 of 100, a relative offset of 20
        // gives 110 and ends at 100.
        if (static_cast<uint64_t>(target) > o->size) target = static_cast<int64_t>(o->size);
        o->position = static_cast<uint64_t>(target);
    }
    rw_unlock_write(&o->lock);
    // The result tells nothing: callers read the position from the file object.
    return -1;
}

int64_t csl_file_access_archive::read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) {
    // The result is dropped because seek returns -1 even when it moved the position.
    seek(file, static_cast<int64_t>(offset), 0);
    return read(file, buffer, count);
}

}  // namespace vqd
