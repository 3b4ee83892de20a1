#include "engine/system/csl_buffer.h"

#include <atomic>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/base/path.h"
#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"
#include "engine/system/file_request.h"
#include "engine/system/file_util.h"
#include "engine/system/handle.h"
#include "engine/system/kvlz.h"
#include "engine/system/lock_word.h"
#include "engine/system/notification.h"

namespace vqd {

namespace {

constexpr uint32_t kBufferFailCode = kBufferFail;

template <typename T>
std::atomic_ref<T> buffer_atomic(T& v) {
    return std::atomic_ref<T>(v);
}

uint32_t* stripe_of(const csl_buffer* b) { return lock_stripe(b->handle); }

uint32_t alignment_of(uint32_t flags) {
    const uint32_t a = flags & kBufferAlignmentMask;
    return a <= 16 ? 16 : a;
}

uint32_t terminator_of(uint32_t flags) {
    if (flags & kBufferTwoZeros) return 2;
    if (flags & kBufferOneZero) return 1;
    return 0;
}

// The flags a load works with: a text target asks for two zeros after the data.
uint32_t load_flags(uint32_t flags) { return ((flags >> kBufferTextShift) & 3) != 0 ? flags | kBufferTwoZeros : flags; }

// A block with room behind the data: the terminator, one spare zero for reading the text as 16-bit units,
// and the path copy.
uint8_t* allocate_block(isl_allocator* allocator, uint64_t data, uint32_t flags, uint64_t path_length) {
    const uint64_t total = data + terminator_of(flags) + 1 + path_length;
    if (total > 0xFFFFFFFFull) return nullptr;
    return static_cast<uint8_t*>(allocator->allocate(static_cast<size_t>(total), alignment_of(flags)));
}

enum text_kind { kTextNone = 0, kTextUtf8 = 1, kTextUtf16 = 2, kTextSjis = 3 };

// Converts a terminated text in place or into a new block; the new size counts the converted text's
// terminator. False when memory runs out (the old block then stays).
bool convert_text(isl_allocator* allocator, uint32_t flags, uint64_t path_length, uint8_t** data, uint32_t* size) {
    const int target = static_cast<int>((flags >> kBufferTextShift) & 3);
    uint8_t* text = *data;
    uint32_t n = *size;
    int source;
    uint32_t bom = 0;
    if (n >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
        source = kTextUtf16;
        bom = 2;
    } else if (n >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) {
        source = kTextUtf8;
        bom = 3;
    } else {
        source = IsValidUtf8(reinterpret_cast<const char*>(text)) ? kTextUtf8 : kTextSjis;
    }
    if (source == target) {
        // The two zeros behind the data move down with the text.
        std::memmove(text, text + bom, n - bom + 2);
        *size = n - bom + (target == kTextUtf16 ? 2 : 1);
        return true;
    }
    // Through UTF-16.
    const char* narrow = reinterpret_cast<const char*>(text + bom);
    const char16_t* wide = reinterpret_cast<const char16_t*>(text + bom);
    char16_t* middle = nullptr;
    const char16_t* units = wide;
    if (source != kTextUtf16) {
        const int need = source == kTextUtf8 ? utf8_to_utf16(nullptr, 0, narrow) : sjis_to_utf16(nullptr, 0, narrow);
        middle = static_cast<char16_t*>(allocator->allocate((static_cast<size_t>(need) + 1) * 2, 16));
        if (middle == nullptr) return false;
        if (source == kTextUtf8)
            utf8_to_utf16(middle, need + 1, narrow);
        else
            sjis_to_utf16(middle, need + 1, narrow);
        units = middle;
    }
    uint8_t* out = nullptr;
    uint32_t out_size = 0;
    if (target == kTextUtf16) {
        uint32_t count = 0;
        while (units[count] != 0) ++count;
        out_size = (count + 1) * 2;
        out = static_cast<uint8_t*>(allocator->allocate(out_size + 1 + path_length, alignment_of(flags)));
        if (out != nullptr) std::memcpy(out, units, out_size);
    } else {
        const int need = target == kTextUtf8 ? utf16_to_utf8(nullptr, 0, units) : utf16_to_sjis(nullptr, 0, units);
        out_size = static_cast<uint32_t>(need) + 1;
        out = static_cast<uint8_t*>(allocator->allocate(out_size + 1 + path_length, alignment_of(flags)));
        if (out != nullptr) {
            if (target == kTextUtf8)
                utf16_to_utf8(reinterpret_cast<char*>(out), need + 1, units);
            else
                utf16_to_sjis(reinterpret_cast<char*>(out), need + 1, units);
        }
    }
    if (middle != nullptr) allocator->free(middle);
    if (out == nullptr) return false;
    allocator->free(*data);
    *data = out;
    *size = out_size;
    return true;
}

// Steps after the bytes of a file arrived: KVLZ decode, terminator, text conversion, path copy. The
// block may be replaced. False on failure (the block is freed then and *data cleared). A stream that does
// not decode fails, unless keep_undecodable: then the bytes stay as they were read (the packed block has
// room for the terminator and path). No room for the decoded bytes fails either way.
bool finish_data(csl_buffer* b, uint32_t flags, const char* file_path, uint8_t** data, uint32_t* size,
                 bool keep_undecodable) {
    const uint64_t path_length = (flags & kBufferNoPath) ? 0 : std::strlen(file_path) + 1;
    if ((flags & kBufferDecodeKvlz) && *size > 16 && kvlz_header_check(*data, *size)) {
        kvlz_header h{};
        kvlz_header_read(*data, *size, &h);
        uint8_t* decoded = allocate_block(b->allocator, h.unpacked_size, flags, path_length);
        const bool undecodable = decoded != nullptr && kvlz_decompress(decoded, h.unpacked_size, *data, *size) < 0;
        if (undecodable && keep_undecodable) {
            b->allocator->free(decoded);
        } else if (decoded == nullptr || undecodable) {
            if (decoded != nullptr) b->allocator->free(decoded);
            b->allocator->free(*data);
            *data = nullptr;
            return false;
        } else {
            b->allocator->free(*data);
            *data = decoded;
            *size = h.unpacked_size;
        }
    }
    const uint32_t terminator = terminator_of(flags);
    std::memset(*data + *size, 0, terminator + 1);
    uint32_t tail = terminator;
    if (((flags >> kBufferTextShift) & 3) != 0) {
        if (!convert_text(b->allocator, flags, path_length, data, size)) {
            b->allocator->free(*data);
            *data = nullptr;
            return false;
        }
        tail = 0;  // the converted size already counts its terminator
    }
    b->path = nullptr;
    if (path_length != 0) {
        char* copy = reinterpret_cast<char*>(*data + *size + tail);
        std::memcpy(copy, file_path, path_length);
        b->path = copy;
    }
    return true;
}

// Exchanges the data pointer under the data lock.
uint8_t* swap_data(csl_buffer* b, uint8_t* data) {
    spin_lock_recursive(&b->data_lock);
    uint8_t* old = b->data;
    b->data = data;
    spin_unlock_recursive(&b->data_lock);
    return old;
}

// The whole file into a fresh block (immediate load); false when it cannot be read.
bool read_whole(const char* path, uint32_t flags, isl_allocator* allocator, uint8_t** data, uint32_t* size,
                uint64_t path_length) {
    // Without a running file system the direct disk functions serve the load as well.
    const bool direct = (flags & kBufferDirect) != 0 || g_library_context->file_object_block == nullptr;
    if (direct) {
        if (!path_exists(path)) return false;
        direct_file* f = direct_file_open_read(path);
        if (f == nullptr) return false;
        const int64_t length = direct_file_size(f);
        uint8_t* block = length >= 0 && length <= 0xFFFFFFF0ll ? allocate_block(allocator, static_cast<uint64_t>(length), flags, path_length) : nullptr;
        uint64_t done = 0;
        while (block != nullptr && done < static_cast<uint64_t>(length)) {
            const int64_t got = direct_file_read(f, block + done, static_cast<uint32_t>(static_cast<uint64_t>(length) - done));
            if (got <= 0) break;
            done += static_cast<uint64_t>(got);
        }
        direct_file_close(f);
        if (block == nullptr || done != static_cast<uint64_t>(length)) {
            if (block != nullptr) allocator->free(block);
            return false;
        }
        *data = block;
        *size = static_cast<uint32_t>(length);
        return true;
    }
    if (!file_exists(path)) return false;
    const uint32_t f = file_open_read(path);
    if (f == 0) return false;
    const int64_t length = file_get_size(f);
    uint8_t* block = length >= 0 && length <= 0xFFFFFFF0ll ? allocate_block(allocator, static_cast<uint64_t>(length), flags, path_length) : nullptr;
    uint64_t done = 0;
    while (block != nullptr && done < static_cast<uint64_t>(length)) {
        const int64_t got = file_read(f, block + done, static_cast<uint32_t>(static_cast<uint64_t>(length) - done));
        if (got <= 0) break;
        done += static_cast<uint64_t>(got);
    }
    file_close(f);
    if (block == nullptr || done != static_cast<uint64_t>(length)) {
        if (block != nullptr) allocator->free(block);
        return false;
    }
    *data = block;
    *size = static_cast<uint32_t>(length);
    return true;
}

void csl_buffer_notify_trampoline(engine_handle handle, int32_t result, uintptr_t owner_value, void*) {
    auto* b = reinterpret_cast<csl_buffer*>(owner_value);
    if (b->callback != nullptr) b->callback(result, b, b->callback_argument);
    b->notification = 0;
    notification_destroy(handle);
}

// Ends a background load: the file closed, the waiters told, then state and phase set.
void csl_buffer_complete(csl_buffer* b, int32_t result) {
    // The phase says "over" before the file is taken, so that the starter, which may still be about to
    // store the same file, sees it and does not keep a handle closed here.
    buffer_atomic(b->phase).store(kBufferPhaseCompleting);
    const uint32_t f = buffer_atomic(b->load_file).exchange(0);
    if (f != 0) {
        file_request_wait(f);
        file_request_close(f, nullptr, 0, (b->flags >> kBufferPriorityShift) & 7);
    }
    csl_buffer_add_ref(b);
    task_group_complete(&b->waiters, result);
    if (result < 0) {
        buffer_atomic(b->phase).store(kBufferPhaseFailed);
        buffer_atomic(b->state).store(kBufferFailed, std::memory_order_release);
    } else {
        buffer_atomic(b->phase).store(kBufferPhaseIdle);
        buffer_atomic(b->state).store(kBufferReady, std::memory_order_release);
    }
    csl_buffer_release(b);
}

// The part of the last release that must happen before the object goes: the handle, and a background
// load's notification and file. Runs once.
struct teardown_work {
    uint32_t notification = 0;
    uint32_t file = 0;
    uint32_t queue = 0;
};

teardown_work take_down(csl_buffer* b) {
    teardown_work work;
    if (b->torn_down) return work;
    b->torn_down = true;
    if (b->handle != 0) handle_free(b->handle);
    if (b->flags & kBufferBackground) {
        buffer_atomic(b->flags).fetch_or(kBufferAbandoned);
        work.notification = b->notification;
        b->notification = 0;
        work.file = buffer_atomic(b->load_file).exchange(0);
        work.queue = (b->flags >> kBufferPriorityShift) & 7;
    }
    return work;
}

// After the stripe lock is left: the pending request is waited out before its file closes and before the
// block it may be filling goes with the buffer.
void finish_teardown(csl_buffer* b, const teardown_work& work) {
    if (work.notification != 0) notification_destroy(work.notification);
    if (work.file != 0) {
        file_request_wait(work.file);
        file_request_close(work.file, nullptr, 0, work.queue);
    }
    delete b;
}

bool start_background(csl_buffer* b, const char* path) {
    buffer_atomic(b->phase).store(kBufferPhaseOpening);
    const uint32_t f = file_request_open(path, &csl_buffer_on_file_event, b->handle, (b->flags >> kBufferPriorityShift) & 7);
    if (f == 0) return false;
    // The open may already have completed (a member of a mounted archive): the handler stored the file
    // then, or the load is over and it must not be stored again.
    const auto running = [b] {
        const int32_t phase = buffer_atomic(b->phase).load();
        return phase == kBufferPhaseOpening || phase == kBufferPhaseReading;
    };
    uint32_t expected = 0;
    if (running() && buffer_atomic(b->load_file).compare_exchange_strong(expected, f) && !running()) {
        // The load ended between the test and the store: its end has closed (or will close) this file.
        expected = f;
        buffer_atomic(b->load_file).compare_exchange_strong(expected, 0);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- object

void* csl_buffer::operator new(size_t size) noexcept { return g_library_context->current_allocator->allocate(size, 16); }
void csl_buffer::operator delete(void* block) { g_library_context->current_allocator->free(block); }

csl_buffer::csl_buffer(uint32_t flags_in, isl_allocator* allocator_in, csl_buffer_callback callback_in,
                       void* argument)
    : flags(flags_in),
      allocator(allocator_in != nullptr ? allocator_in : g_library_context->current_allocator),
      callback(callback_in),
      callback_argument(argument) {
    task_group_init(&waiters, reinterpret_cast<uintptr_t>(this));
    handle = handle_alloc(this, kHandleTypeBuffer);
    if ((flags & kBufferBackground) && callback != nullptr && handle != 0) {
        notification = notification_create(&csl_buffer_notify_trampoline, nullptr, nullptr);
        if (notification != 0) task_group_attach(&waiters, notification);
    }
}

csl_buffer::~csl_buffer() {
    if (!torn_down) {
        // Destroyed without the last release (a failed construction): the handle and the background
        // state are given back here, once.
        torn_down = true;
        if (handle != 0) handle_free(handle);
        if (notification != 0) notification_destroy(notification);
        notification = 0;
        const uint32_t f = buffer_atomic(load_file).exchange(0);
        if (f != 0) {
            file_request_wait(f);
            file_request_close(f, nullptr, 0, (flags >> kBufferPriorityShift) & 7);
        }
    }
    uint8_t* block = swap_data(this, nullptr);
    if (block != nullptr) allocator->free(block);
    task_group_clear(&waiters);
}

// ---------------------------------------------------------------- references

int32_t csl_buffer_add_ref(csl_buffer* b) {
    if (b == nullptr) return 0;
    uint32_t* stripe = stripe_of(b);
    spin_lock_shared(stripe);
    const int32_t count = buffer_atomic(b->reference_count).fetch_add(1) + 1;
    spin_unlock_read(stripe);
    return count;
}

int32_t csl_buffer_add_ref_nolock(csl_buffer* b) {
    return b != nullptr ? buffer_atomic(b->reference_count).fetch_add(1) + 1 : 0;
}

int32_t csl_buffer_release_locked(csl_buffer* b) {
    if (b == nullptr) return 0;
    const int32_t remaining = buffer_atomic(b->reference_count).fetch_sub(1) - 1;
    if (remaining > 0) return remaining;
    const teardown_work work = take_down(b);
    finish_teardown(b, work);
    return 0;
}

int32_t csl_buffer_release(csl_buffer* b) {
    if (b == nullptr) return 0;
    uint32_t* stripe = stripe_of(b);
    spin_lock_recursive(stripe);
    const int32_t remaining = buffer_atomic(b->reference_count).fetch_sub(1) - 1;
    if (remaining > 0) {
        spin_unlock_recursive(stripe);
        return remaining;
    }
    // Unnamed under the exclusive lock, so a lookup by handle never meets a count of zero.
    const teardown_work work = take_down(b);
    spin_unlock_recursive(stripe);
    finish_teardown(b, work);
    return 0;
}

csl_buffer* csl_buffer_from_handle(uint32_t handle) {
    return static_cast<csl_buffer*>(handle_lookup(handle, kHandleTypeBuffer));
}

void csl_buffer_set_result(csl_buffer* b, int32_t result) {
    if (b == nullptr) return;
    if (result < 0) {
        buffer_atomic(b->phase).store(kBufferPhaseFailed);
        buffer_atomic(b->state).store(kBufferFailed);
    } else {
        buffer_atomic(b->phase).store(kBufferPhaseIdle);
        buffer_atomic(b->state).store(kBufferReady);
    }
}

uint32_t csl_buffer_rebase(csl_buffer* b, void* new_data) {
    if (b == nullptr || buffer_atomic(b->state).load() != kBufferReady) return kBufferFailCode;
    if (b->data == nullptr) return 1;
    const intptr_t delta = static_cast<uint8_t*>(new_data) - b->data;
    b->data = static_cast<uint8_t*>(new_data);
    if (b->path != nullptr) b->path += delta;
    return 0;
}

// ---------------------------------------------------------------- creation and loads

csl_buffer* csl_buffer_create(uint32_t size, uint32_t flags, isl_allocator* allocator) {
    auto* b = new csl_buffer(flags & ~kBufferBackground, allocator);
    if (b == nullptr) return nullptr;
    auto* block = static_cast<uint8_t*>(b->allocator->allocate(size != 0 ? size : 1, alignment_of(flags)));
    if (block == nullptr) {
        csl_buffer_release(b);
        return nullptr;
    }
    if (flags & kBufferZeroFill) std::memset(block, 0, size);
    b->data = block;
    b->size = size;
    b->state = kBufferReady;
    return b;
}

namespace {

csl_buffer* load_immediate(const char* path, uint32_t flags, isl_allocator* allocator) {
    // An immediate load needs no handle of its own: without a free one (or before the handle table
    // exists) it still loads, and only lookups by handle do not find it.
    auto* b = new csl_buffer(flags, allocator);
    if (b == nullptr) return nullptr;
    char normal[kPathChars];
    path_normalize(normal, kPathChars, path);
    const uint32_t used = load_flags(flags);
    const uint64_t path_length = (used & kBufferNoPath) ? 0 : std::strlen(normal) + 1;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // A stream that does not decode is kept as it was read: the caller gets the file's bytes.
    if (!read_whole(normal, used, b->allocator, &data, &size, path_length) ||
        !finish_data(b, used, normal, &data, &size, true)) {
        csl_buffer_release(b);
        return nullptr;
    }
    b->data = data;
    b->size = size;
    b->phase = kBufferPhaseIdle;
    b->state = kBufferReady;
    return b;
}

}  // namespace

csl_buffer* csl_buffer_load(const char* path, uint32_t flags, isl_allocator* allocator) {
    if (path == nullptr) return nullptr;
    if (!(flags & kBufferBackground)) return load_immediate(path, flags, allocator);
    auto* b = new csl_buffer(flags, allocator);
    if (b == nullptr) return nullptr;
    if (b->handle == 0) {
        delete b;
        return nullptr;
    }
    if (!start_background(b, path)) {
        csl_buffer_release(b);
        return nullptr;
    }
    return b;
}

uint32_t csl_buffer_load_notify(csl_buffer** out, const char* path, uint32_t flags, isl_allocator* allocator,
                                csl_buffer_callback callback, void* callback_argument) {
    if (out != nullptr) *out = nullptr;
    if (path == nullptr || out == nullptr) return kBufferFailCode;
    if (!(flags & kBufferBackground)) {
        *out = load_immediate(path, flags, allocator);
        return *out != nullptr ? 0 : kBufferFailCode;
    }
    auto* b = new csl_buffer(flags, allocator, callback, callback_argument);
    if (b == nullptr) return kBufferNoMemory;
    if (b->handle == 0) {
        delete b;
        return kBufferNoMemory;
    }
    csl_buffer_add_ref(b);  // covers the start
    if (!start_background(b, path)) {
        csl_buffer_release(b);
        csl_buffer_release(b);
        return kBufferFailCode;
    }
    if (csl_buffer_release(b) == 0) return kBufferFailCode;
    *out = b;
    return 0;
}

// ---------------------------------------------------------------- background load

void csl_buffer_on_file_event(uint32_t file, uint32_t status, uint64_t buffer_handle) {
    const uint32_t h = static_cast<uint32_t>(buffer_handle);
    uint32_t* stripe = lock_stripe(h);
    csl_buffer* b = nullptr;
    for (;;) {
        if (spin_try_lock_shared(stripe)) {
            b = csl_buffer_from_handle(h);
            if (b != nullptr) csl_buffer_add_ref_nolock(b);
            spin_unlock_read(stripe);
            break;
        }
        if (csl_buffer_from_handle(h) == nullptr) return;
        lock_detail::pause();
    }
    if (b == nullptr) return;

    const uint32_t flags = load_flags(buffer_atomic(b->flags).load());
    const uint32_t command = file_status_command(status);
    if (command == kFileCmdOpen && file != 0) {
        // A failed open hands back its live handle too: the load closes it.
        uint32_t expected = 0;
        buffer_atomic(b->load_file).compare_exchange_strong(expected, file);
    }
    if (file_status_result(status) != 0 || (flags & kBufferAbandoned)) {
        csl_buffer_complete(b, -1);
    } else if (command == kFileCmdOpen) {
        const int64_t length = file_get_size(file);
        const char* name = file_path(file);
        const uint64_t path_length = (flags & kBufferNoPath) || name == nullptr ? 0 : std::strlen(name) + 1;
        // A file whose block could never be made (its size with the terminator and path past 32 bits) fails
        // outright; only an allocator out of room is worth asking again.
        const bool sized = length >= 0 &&
                           uint64_t(length) + terminator_of(flags) + 1 + path_length <= 0xFFFFFFFFull;
        uint8_t* block = sized ? allocate_block(b->allocator, static_cast<uint64_t>(length), flags, path_length) : nullptr;
        if (block == nullptr) {
            // A file too large fails; an allocator out of room says so, so that the caller may try again.
            csl_buffer_complete(b, sized ? int32_t(kBufferNoMemory) : -1);
        } else if (buffer_atomic(b->flags).load() & kBufferAbandoned) {
            b->allocator->free(block);
            csl_buffer_complete(b, -1);
        } else {
            b->size = static_cast<uint32_t>(length);
            swap_data(b, block);
            buffer_atomic(b->phase).store(kBufferPhaseReading);
            file_request_read(file, block, static_cast<uint32_t>(length), &csl_buffer_on_file_event, h,
                              (flags >> kBufferPriorityShift) & 7);
        }
    } else if (command == kFileCmdRead) {
        uint8_t* data = swap_data(b, nullptr);
        uint32_t size = b->size;
        const char* name = file_path(file);
        char path_copy[kPathChars] = {};
        if (name != nullptr) std::memcpy(path_copy, name, strnlen(name, kPathChars - 1));
        file_object* o = file_object_get(file);
        uint64_t done = 0;
        if (o != nullptr) {
            rw_lock_read(&o->lock);
            done = o->done;
            spin_unlock_read(&o->lock);
        }
        // A file that came up short is not the file whose size was taken.
        bool ok = data != nullptr && done == size;
        if (!ok && data != nullptr) {
            b->allocator->free(data);
            data = nullptr;
        }
        ok = ok && finish_data(b, flags, path_copy, &data, &size, false);
        if (ok && (buffer_atomic(b->flags).load() & kBufferAbandoned)) {
            b->allocator->free(data);
            ok = false;
        }
        if (ok) {
            b->size = size;
            swap_data(b, data);
        } else {
            b->path = nullptr;
        }
        csl_buffer_complete(b, ok ? 1 : -1);
    } else {
        csl_buffer_complete(b, -1);
    }
    csl_buffer_release(b);
}

}  // namespace vqd
