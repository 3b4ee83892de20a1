// How the bytes of one archive member reach a caller: copied from memory, read in pieces from the
// archive's file (following the chain of archives that hold archives), or decoded from KVLZ while the
// stored bytes arrive.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/base/format.h"
#include "engine/base/library_context.h"
#include "engine/system/archive_file_access.h"
#include "engine/system/critical_section.h"
#include "engine/system/file_async.h"
#include "engine/system/file_object.h"
#include "engine/system/file_request.h"
#include "engine/system/handle.h"
#include "engine/system/kvlz.h"
#include "engine/system/lock_word.h"
#include "engine/system/par_archive.h"

namespace vqd {

namespace {

constexpr int64_t kReadFailed = -1;
constexpr int64_t kReadCancelled = -2;
constexpr uint32_t kPiece = 0x10000;
// 64 KB pieces of a plain member handed to the disk reader in one request (a cancel is seen between
// requests, so at most 2 MiB late).
constexpr uint32_t kPiecesPerRequest = 32;
constexpr uint32_t kMaxChain = 16;

// What a member read needs of its file object, taken under its lock.
struct request_view {
    uint64_t position;
    uint64_t requested;
    uint64_t done;
    uint8_t* buffer;
    uint32_t flags;
    uint32_t member;
    uint32_t parent;
    uint64_t data_offset;
    uint32_t archive;  // a member's archive
    bool live;
};

request_view view(uint32_t file) {
    request_view v{};
    file_object* o = file_object_get(file);
    if (o == nullptr) return v;
    rw_lock_read(&o->lock);
    if (o->handle == file) {
        v = {o->position, o->requested, o->done, static_cast<uint8_t*>(o->buffer), o->flags, o->member,
             o->parent_file, o->data_offset,
             (o->flags & kFileArchiveMember) ? static_cast<uint32_t>(o->system_handle) : 0u, true};
    }
    spin_unlock_read(&o->lock);
    return v;
}

// Where a member's bytes finally are: a file on disk at an offset, or the memory of an archive held in
// memory (held by a reference while the read runs).
struct member_source {
    uint32_t file = 0;
    uint64_t offset = 0;
    const uint8_t* memory = nullptr;
    uint64_t memory_size = 0;
    csl_archive* memory_archive = nullptr;

    ~member_source() {
        if (memory_archive != nullptr) memory_archive->release();
    }
};

// Whether length bytes at offset lie inside the stored bytes of the archive member p.
bool lies_within(const request_view& p, uint64_t offset, uint64_t length) {
    par_file_entry held{};
    if (archive_file_entry(p.archive, p.member, &held) != 0) return false;
    return offset <= held.stored_size && length <= held.stored_size - offset;
}

// Follows the parent links from a member's parent file: false when a link is stale, runs through a
// compressed member (whose bytes have no offsets to add), or places the member's length bytes at offset
// outside the stored bytes of an archive member it lies in (they would be read from its neighbours).
bool resolve(uint32_t parent, uint64_t offset, uint64_t length, member_source* out) {
    for (uint32_t depth = 0; depth < kMaxChain; ++depth) {
        const request_view p = view(parent);
        if (!p.live) return false;
        if (!(p.flags & kFileArchiveMember)) {
            out->file = parent;
            out->offset = offset;
            return true;
        }
        if (p.flags & kFileCompressed) return false;
        if (p.flags & kFileMemoryBacked) {
            csl_archive* a = archive_acquire(p.archive);
            const par_file_entry* e = a != nullptr ? a->file_record(p.member) : nullptr;
            if (e == nullptr || a->header == nullptr) {
                if (a != nullptr) a->release();
                return false;
            }
            const uint64_t start = par_data_offset(*e);
            if (offset > e->stored_size) {
                a->release();
                return false;
            }
            out->memory = static_cast<const uint8_t*>(a->header) + start + offset;
            out->memory_size = e->stored_size - offset;
            out->memory_archive = a;
            return true;
        }
        if (!lies_within(p, offset, length)) return false;
        offset += p.data_offset;
        parent = p.parent;
    }
    return false;
}

// Reads count bytes of the final file at offset into buffer, by request and wait; the bytes read or -1.
// The disk reader ends its pieces of the file at 64 KB boundaries, so a request that spans several
// boundaries is read in exactly the pieces a request per piece would give.
int64_t read_file_piece(uint32_t file, uint64_t offset, void* buffer, uint32_t count) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return kReadFailed;
    rw_lock_write(&o->lock);
    const bool same = o->handle == file;
    if (same) {
        o->position = offset;
        o->flags |= kFileBoundaryPieces;
    }
    rw_unlock_write(&o->lock);
    if (!same || file_request_read(file, buffer, count, nullptr, 0, 0) != 0) return kReadFailed;
    file_request_sync(file);
    if (file_status_result(file_request_status(file)) != 0) return kReadFailed;
    return static_cast<int64_t>(view(file).done);
}

// Starts such a read without waiting: true when queued.
bool start_file_piece(uint32_t file, uint64_t offset, void* buffer, uint32_t count) {
    file_object* o = file_object_get(file);
    if (o == nullptr) return false;
    rw_lock_write(&o->lock);
    const bool same = o->handle == file;
    if (same) o->position = offset;
    rw_unlock_write(&o->lock);
    return same && file_request_read(file, buffer, count, nullptr, 0, 0) == 0;
}

int64_t finish_file_piece(uint32_t file) {
    file_request_sync(file);
    if (file_status_result(file_request_status(file)) != 0) return kReadFailed;
    return static_cast<int64_t>(view(file).done);
}

}  // namespace

// ---------------------------------------------------------------- on-memory archives

uint32_t csl_archive_on_memory::read_file(uint32_t index, void* buffer, uint32_t capacity) {
    const par_file_entry* e = file_record(index);
    if (e == nullptr || buffer == nullptr) return 0;
    const uint8_t* data = static_cast<const uint8_t*>(header) + par_data_offset(*e);
    if (e->flags & kParFileCompressed) {
        if (capacity < e->unpacked_size) return 0;
        return kvlz_decompress(buffer, capacity, data, e->stored_size) < 0 ? 0 : e->unpacked_size;
    }
    const uint32_t n = std::min({capacity, e->unpacked_size, e->stored_size});
    std::memcpy(buffer, data, n);
    return n;
}

int64_t csl_archive_on_memory::read_stream(uint32_t file_handle, uint32_t count) {
    if (header == nullptr) return kReadFailed;
    const request_view v = view(file_handle);
    if (!v.live || v.buffer == nullptr) return kReadFailed;
    const par_file_entry* e = file_record(v.member);
    if (e == nullptr) return kReadFailed;
    const uint8_t* data = static_cast<const uint8_t*>(header) + par_data_offset(*e);
    const uint64_t room = v.requested > v.done ? v.requested - v.done : 0;
    if (e->flags & kParFileCompressed) {
        // Only one piece from the start that takes the whole member.
        if (v.position != 0 || std::min<uint64_t>(count, room) < e->unpacked_size) return kReadFailed;
        if (kvlz_decompress(v.buffer + v.done, static_cast<uint32_t>(std::min<uint64_t>(count, room)), data,
                            e->stored_size) < 0)
            return kReadFailed;
        return e->unpacked_size;
    }
    const uint64_t size = std::min(e->unpacked_size, e->stored_size);
    if (v.position >= size) return 0;
    const uint64_t n = std::min({uint64_t{count}, room, size - v.position});
    std::memcpy(v.buffer + v.done, data + v.position, n);
    return static_cast<int64_t>(n);
}

// ---------------------------------------------------------------- standard and compact archives

bool csl_archive_standard::is_cancelled(uint32_t file_handle) {
    file_object* o = file_object_get(file_handle);
    file_async_reader* r = g_library_context->async_reader1;
    if (o == nullptr || r == nullptr) return false;
    rw_lock_read(&o->lock);
    const uint32_t slot = o->handle == file_handle ? o->request_slot : 0;
    const bool flagged = (o->flags & kFileCancelled) != 0;
    spin_unlock_read(&o->lock);
    if (flagged) return true;
    if (slot == 0 || slot > r->node_count) return false;
    return std::atomic_ref<uint32_t>(r->nodes[slot - 1].cancel).load(std::memory_order_acquire) != 0;
}

int64_t csl_archive_standard::read_stream(uint32_t file_handle, uint32_t count) {
    if (header == nullptr || section == nullptr) return kReadFailed;
    if (count == 0) return 0;
    const request_view v = view(file_handle);
    if (!v.live) return kReadFailed;
    auto* cs = static_cast<critical_section*>(section);
    critical_section_enter(cs);
    int64_t result = kReadFailed;
    if (const par_file_entry* e = file_record(v.member)) {
        if (e->stored_size <= kParSector)
            result = read_small(file_handle, count);
        else if (e->flags & kParFileCompressed)
            result = read_compressed(file_handle, count);
        else
            result = read_plain(file_handle, count);
    }
    critical_section_leave(cs);
    return result;
}

int64_t csl_archive_standard::read_small(uint32_t file_handle, uint32_t count) {
    const request_view v = view(file_handle);
    const par_file_entry* e = file_record(v.member);
    csl_file_access_archive* access = archive_file_access();
    if (!v.live || v.buffer == nullptr || e == nullptr) return kReadFailed;
    member_source source;
    if (!resolve(v.parent, v.data_offset, e->stored_size, &source)) return kReadFailed;
    const uint64_t stored = e->stored_size;
    const uint64_t room = std::min<uint64_t>(count, v.requested > v.done ? v.requested - v.done : 0);
    const bool compressed = (e->flags & kParFileCompressed) != 0;
    const uint64_t at = v.position + v.done;
    if (compressed && (at != 0 || room < e->unpacked_size)) return kReadFailed;
    if (!compressed && at >= stored) return 0;

    auto deliver = [&](const uint8_t* data) -> int64_t {
        if (compressed) {
            if (kvlz_decompress(v.buffer + v.done, static_cast<uint32_t>(room), data, static_cast<uint32_t>(stored)) < 0)
                return kReadFailed;
            return e->unpacked_size;
        }
        const uint64_t n = std::min(room, stored - at);
        std::memcpy(v.buffer + v.done, data + at, n);
        return static_cast<int64_t>(n);
    };

    if (source.memory != nullptr) {
        if (stored > source.memory_size) return kReadFailed;
        return deliver(source.memory);
    }
    if (access == nullptr) return kReadFailed;
    const uint64_t within = source.offset % kParSector;
    // A small member lies in one sector; one that crosses a boundary would be read past the sector.
    if (within + stored > kParSector) return kReadFailed;
    critical_section_enter(&access->sector_lock);
    const uint8_t* sector = access->read_sector(source.file, source.offset - within);
    const int64_t result = sector != nullptr ? deliver(sector + within) : kReadFailed;
    critical_section_leave(&access->sector_lock);
    return result;
}

int64_t csl_archive_standard::read_plain(uint32_t file_handle, uint32_t count) {
    const request_view v = view(file_handle);
    const par_file_entry* e = file_record(v.member);
    if (!v.live || v.buffer == nullptr || e == nullptr) return kReadFailed;
    member_source source;
    if (!resolve(v.parent, v.data_offset, e->stored_size, &source)) return kReadFailed;
    const uint64_t stored = e->stored_size;
    const uint64_t at = v.position + v.done;
    if (at >= stored) return 0;
    const uint64_t n = std::min({uint64_t{count}, v.requested > v.done ? v.requested - v.done : 0, stored - at});
    if (source.memory != nullptr) {
        if (at + n > source.memory_size) return kReadFailed;
        std::memcpy(v.buffer + v.done, source.memory + at, n);
        return static_cast<int64_t>(n);
    }
    // Pieces never cross a 64 KB boundary of the archive file. A run of them (up to the 32nd boundary)
    // goes to the disk reader as one request, which it reads piece by piece, ending each at a boundary,
    // without a hand-off between the threads for each piece.
    uint64_t got = 0;
    while (got < n) {
        if (is_cancelled(file_handle)) return kReadCancelled;
        const uint64_t position = source.offset + at + got;
        const uint64_t to_boundary = kPiece - position % kPiece;
        const uint64_t length = std::min(n - got, to_boundary + uint64_t{kPiece} * (kPiecesPerRequest - 1));
        const int64_t read = read_file_piece(source.file, position, v.buffer + v.done + got, static_cast<uint32_t>(length));
        if (read != static_cast<int64_t>(length)) return kReadFailed;
        got += length;
    }
    return static_cast<int64_t>(got);
}

int64_t csl_archive_standard::read_compressed(uint32_t file_handle, uint32_t count) {
    const request_view v = view(file_handle);
    const par_file_entry* e = file_record(v.member);
    csl_file_access_archive* access = archive_file_access();
    if (!v.live || v.buffer == nullptr || e == nullptr) return kReadFailed;
    const uint64_t room = std::min<uint64_t>(count, v.requested > v.done ? v.requested - v.done : 0);
    // Only a whole-member read from the start.
    if (v.position != 0 || v.done != 0 || room < e->unpacked_size) return kReadFailed;
    member_source source;
    if (!resolve(v.parent, v.data_offset, e->stored_size, &source)) return kReadFailed;
    const uint32_t capacity = static_cast<uint32_t>(room);
    if (source.memory != nullptr) {
        if (e->stored_size > source.memory_size) return kReadFailed;
        return kvlz_decompress(v.buffer, capacity, source.memory, e->stored_size) < 0 ? kReadFailed
                                                                                     : int64_t{e->unpacked_size};
    }
    if (access == nullptr || access->decode_a == nullptr) return kReadFailed;

    kvlz_stream stream;
    kvlz_stream_init(&stream);
    uint8_t own_chunk[kKvlzChunkBufferSize];
    if (stream.chunk_buffer == nullptr) stream.chunk_buffer = own_chunk;

    const uint64_t total = (uint64_t{e->stored_size} + kParSector - 1) & ~uint64_t{kParSector - 1};
    critical_section_enter(&access->buffer_lock);
    uint8_t* buffers[2] = {access->decode_a, access->decode_b};
    int64_t result = kReadFailed;
    uint64_t position = source.offset;
    uint64_t remaining = total;
    const uint64_t first = std::min({remaining, uint64_t{kPiece}, kPiece - position % kPiece});
    int64_t in_hand = is_cancelled(file_handle) ? kReadCancelled
                                                : read_file_piece(source.file, position, buffers[0], static_cast<uint32_t>(first));
    if (in_hand >= 0 && is_cancelled(file_handle)) in_hand = kReadCancelled;
    position += first;
    remaining -= first;
    uint32_t current = 0;
    bool begun = false;
    int32_t state = 1;
    while (in_hand >= 0) {
        // The next piece is on its way while this one is decoded.
        const uint64_t next = std::min(remaining, uint64_t{kPiece});
        const bool outstanding = next != 0 && state != 0 && start_file_piece(source.file, position, buffers[current ^ 1],
                                                                            static_cast<uint32_t>(next));
        if (next != 0 && state != 0 && !outstanding) {
            in_hand = kReadFailed;
            break;
        }
        // The decoder gets exactly the bytes that were read.
        if (state != 0 && in_hand > 0) {
            state = begun ? kvlz_stream_feed(&stream, buffers[current], static_cast<uint32_t>(in_hand))
                          : kvlz_stream_begin(&stream, v.buffer, capacity, buffers[current], static_cast<uint32_t>(in_hand));
            begun = true;
        }
        const int64_t arrived = outstanding ? finish_file_piece(source.file) : 0;
        if (state < 0) {
            in_hand = kReadFailed;
            break;
        }
        if (!outstanding) {
            if (state == 0) result = e->unpacked_size;
            break;
        }
        if (is_cancelled(file_handle)) {
            in_hand = kReadCancelled;
            break;
        }
        in_hand = arrived;
        position += next;
        remaining -= next;
        current ^= 1;
    }
    if (in_hand == kReadCancelled) result = kReadCancelled;
    critical_section_leave(&access->buffer_lock);
    kvlz_stream_release(&stream);
    return result;
}

uint32_t csl_archive_standard::read_file(uint32_t index, void* buffer, uint32_t capacity) {
    const par_file_entry* e = file_record(index);
    if (e == nullptr || buffer == nullptr) return 0;
    char record_path[kFilePathBytes];
    vqd::snprintf(record_path, sizeof record_path, "%s/extract[%d]", name, static_cast<int32_t>(index));
    file_object* o = file_object_alloc(record_path);
    if (o == nullptr) return 0;
    const uint32_t f = o->handle;
    uint32_t delivered = 0;
    if (o->attach_member(handle, index) && file_request_read(f, buffer, capacity, nullptr, 0, 0) == 0) {
        file_request_sync(f);
        if (file_status_result(file_request_status(f)) == 0) delivered = static_cast<uint32_t>(view(f).done);
    }
    file_close(f);
    return delivered;
}

// ---------------------------------------------------------------- the parent walk for other users

uint32_t archive_member_location(uint32_t member_file, uint32_t* final_file, uint64_t* offset,
                                 isl_file_access** access) {
    const request_view v = view(member_file);
    if (final_file != nullptr) *final_file = 0;
    if (!v.live || !(v.flags & kFileArchiveMember)) return kArchiveFail;
    if (v.flags & kFileMemoryBacked) {
        if (final_file != nullptr) *final_file = member_file;
        if (offset != nullptr) *offset = 0;
        if (access != nullptr) *access = archive_file_access();
        return 0;
    }
    par_file_entry own{};
    if (archive_file_entry(v.archive, v.member, &own) != 0) return kArchiveFail;
    uint32_t parent = v.parent;
    uint64_t at = v.data_offset;
    for (uint32_t depth = 0; depth < kMaxChain; ++depth) {
        const request_view p = view(parent);
        if (!p.live) return kArchiveFail;
        if (!(p.flags & kFileArchiveMember) || (p.flags & kFileMemoryBacked)) {
            if (final_file != nullptr) *final_file = parent;
            if (offset != nullptr) *offset = at;
            if (access != nullptr)
                *access = (p.flags & kFileMemoryBacked) ? static_cast<isl_file_access*>(archive_file_access())
                                                        : file_access_get();
            return 0;
        }
        if (!lies_within(p, at, own.stored_size)) return kArchiveFail;
        at += p.data_offset;
        parent = p.parent;
    }
    return kArchiveFail;
}

}  // namespace vqd
