/*
 * Keeps 64 KB blocks of files in one memory range, serves reads from them, and fills them ahead of
 * time from a preload thread. Coded paths lead through a tree to entries, an entry holds a tree of
 * its loaded chunks by block index, and a list orders the chunks by last use so that the oldest
 * idle one can be evicted. The tree lock guards entries, patterns and chunk trees and is taken
 * before the chunk lock, which guards the list. filecache_stop has to run before
 * filecache_release: without the cache memory no stop request can be made, and the join would wait
 * forever.
 */
#include "engine/system/file_cache.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/base/avl_tree.h"
#include "engine/base/block_pool.h"
#include "engine/base/library_context.h"
#include "engine/base/path.h"
#include "engine/base/virtual_block.h"
#include "engine/system/event.h"
#include "engine/system/file_access.h"
#include "engine/system/file_async.h"
#include "engine/system/lock_word.h"
#include "engine/system/par_archive.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/file_request.h"
#include "engine/system/time.h"
#include "engine/system/virtual_file_tree.h"
#include "platform/os/event.h"

namespace vqd {

// Has to be a power of two, because filecache_read finds the start of a block by masking the
// position.
constexpr uint32_t kCacheBlock = 0x10000;
// Entries and exclusion patterns share one pool, so both have to fit into a block of this size.
constexpr uint32_t kCacheEntryBytes = 304;
constexpr uint32_t kCacheChunkBytes = 64;
constexpr uint32_t kCacheNameBytes = 260;
// Entry blocks carved from the data block of a chunk retired for them.
constexpr uint32_t kCacheBlocksPerRetiredChunk = 214;

// A coded name: length and byte sum, then the lower-cased path.
struct filecache_name {
    filecache_name_code code;
    char path[kCacheNameBytes];
};

// Since every chunk counts as a reference, an entry with cached blocks outlives the file objects
// that used it, and a later open of the same path finds the blocks again.
struct filecache_entry {
    avl_link link;
    int32_t reference_count;  // file objects holding it plus its chunks
    uint32_t reserved;
    uint64_t chunks;          // root of the chunk tree, by block index
    filecache_name name;
};
static_assert(sizeof(filecache_entry) <= kCacheEntryBytes);

// Describes one cached block. The descriptor's place in its pool decides which data block belongs
// to it, so the two are handed out and given back together.
struct filecache_chunk {
    avl_link link;
    filecache_entry* entry;
    uint8_t* data;  // 64 KB, fixed at creation
    uint32_t index;
    uint32_t lock;  // reader/writer: written while its block loads, read while it is copied out
    filecache_chunk* previous;
    filecache_chunk* next;
    uint32_t loaded;  // bytes of the block that the last load brought in
};
static_assert(sizeof(filecache_chunk) <= kCacheChunkBytes);

// The length counts the whole text, including a leading '*' in a suffix pattern.
struct filecache_pattern {
    uint32_t kind;  // 0 exact, 1 suffix, 2 prefix, 3 substring
    uint32_t length;
    filecache_pattern* previous;
    filecache_pattern* next;
    filecache_name name;
};
static_assert(sizeof(filecache_pattern) <= kCacheEntryBytes);

namespace {

constexpr uint32_t kCacheFail = 0x80004005;

library_context& ctx() { return *g_library_context; }
uint32_t* tree_lock() { return &ctx().cache_tree_lock.word; }
uint32_t* chunk_lock() { return &ctx().cache_chunk_lock.word; }
block_pool* entry_pool() { return static_cast<block_pool*>(ctx().cache_entry_pool); }
block_pool* chunk_pool() { return static_cast<block_pool*>(ctx().cache_chunk_pool); }
// The memory pointer doubles as the on switch; filecache_start stores it after the pools, the
// lists and the tree root are set.
bool cache_on() { return ctx().cache_memory != nullptr; }

// Where the descriptors and the data blocks lie: descriptor i owns data block i.
struct cache_layout {
    uint8_t* descriptors;
    uint8_t* blocks;
};
cache_layout s_layout{};

// Codes are compared first, so the string compare runs just for paths of equal length and byte
// sum. The order is not alphabetical, but it is consistent, which is what the tree needs.
int cache_compare_names(const filecache_name& a, const filecache_name& b) {
    if (a.code != b.code) return a.code < b.code ? -1 : 1;
    return std::strcmp(a.path, b.path);
}

struct entry_traits {
    using node_type = filecache_entry;
    using key_type = const filecache_name*;
    static avl_link* link(filecache_entry* e) { return &e->link; }
    static const filecache_name* key(filecache_entry* e) { return &e->name; }
    static int compare(const filecache_name* key, const filecache_entry* e) { return cache_compare_names(*key, e->name); }
};
using entry_tree = avl_tree<entry_traits>;

struct chunk_traits {
    using node_type = filecache_chunk;
    using key_type = uint32_t;
    static avl_link* link(filecache_chunk* c) { return &c->link; }
    static uint32_t key(filecache_chunk* c) { return c->index; }
    // Compared rather than subtracted, since a difference of unsigned indices would wrap.
    static int compare(uint32_t key, const filecache_chunk* c) { return key < c->index ? -1 : key > c->index ? 1 : 0; }
};
using chunk_tree = avl_tree<chunk_traits>;

// ---- least-recently-used list (under the chunk lock)

void lru_unlink(filecache_chunk* c) {
    // A chunk that is not on the list passes through unharmed: its links are null and neither end
    // of the list points to it.
    library_context& k = ctx();
    if (c->previous != nullptr) c->previous->next = c->next;
    else if (k.cache_lru_first == c) k.cache_lru_first = c->next;
    if (c->next != nullptr) c->next->previous = c->previous;
    else if (k.cache_lru_last == c) k.cache_lru_last = c->previous;
    c->previous = c->next = nullptr;
}

// New and freshly used chunks go to the end, which leaves the least recently used one first for
// eviction.
void lru_append(filecache_chunk* c) {
    library_context& k = ctx();
    c->next = nullptr;
    c->previous = static_cast<filecache_chunk*>(k.cache_lru_last);
    if (c->previous != nullptr) c->previous->next = c;
    else k.cache_lru_first = c;
    k.cache_lru_last = c;
}

void entry_free(filecache_entry* e) {
    avl_path path;
    // The search is run for the path it records, which the erase needs.
    entry_tree::find(&ctx().cache_tree_root, &e->name, path);
    entry_tree::erase(&ctx().cache_tree_root, e, path);
    block_pool_free(entry_pool(), e);
}

// Drops one reference of an entry (tree lock held); the last one takes it out of the tree.
void entry_release_locked(filecache_entry* e) {
    if (--e->reference_count <= 0) entry_free(e);
}

// Takes a chunk out of its entry and the list (tree and chunk locks held, the chunk write-locked or
// otherwise unreachable); its entry's reference goes.
void filecache_chunk_detach(filecache_chunk* c) {
    filecache_entry* e = c->entry;
    avl_path path;
    chunk_tree::find(&e->chunks, c->index, path);
    chunk_tree::erase(&e->chunks, c, path);
    // The chunk leaves its tree and the list before the entry's reference is dropped, because that
    // last step may free the entry that holds the tree root.
    lru_unlink(c);
    c->entry = nullptr;
    entry_release_locked(e);
}

// A descriptor 128 bytes past the first has index 2, so its data starts at 0x20000 in the blocks.
uint8_t* data_of(const filecache_chunk* c) {
    const uint64_t i = static_cast<uint64_t>(reinterpret_cast<const uint8_t*>(c) - s_layout.descriptors) / kCacheChunkBytes;
    return s_layout.blocks + i * kCacheBlock;
}

// A free descriptor, evicting the least recently used chunk that nobody is copying (tree lock held).
filecache_chunk* filecache_alloc_chunk() {
    // An evicted descriptor goes back to the pool and the loop asks again, so the caller receives
    // it by the normal route.
    for (;;) {
        if (auto* c = static_cast<filecache_chunk*>(block_pool_alloc(chunk_pool(), kCacheChunkBytes))) return c;
        spin_lock_recursive(chunk_lock());
        // The search starts at the oldest chunk. Trying the lock instead of waiting passes over
        // chunks that are being loaded or copied.
        filecache_chunk* victim = static_cast<filecache_chunk*>(ctx().cache_lru_first);
        while (victim != nullptr && !rw_try_lock_write(&victim->lock)) victim = victim->next;
        if (victim != nullptr) {
            filecache_chunk_detach(victim);
            rw_unlock_write(&victim->lock);
        }
        spin_unlock_recursive(chunk_lock());
        // Every chunk is in use at this moment; the caller reports a failure instead of waiting.
        if (victim == nullptr) return nullptr;
        block_pool_free(chunk_pool(), victim);
    }
}

// A 304-byte block; when the pool is empty a chunk is retired for good and its data block carved up.
void* filecache_alloc_block() {
    if (void* b = block_pool_alloc(entry_pool(), kCacheEntryBytes)) return b;
    filecache_chunk* c = filecache_alloc_chunk();
    if (c == nullptr) return nullptr;
    uint8_t* data = data_of(c);
    // 214 blocks of 304 bytes take 65056 of the 65536 bytes. The descriptor is not returned to the
    // chunk pool, so this data block cannot be given out for file data again, and the cache has
    // one chunk fewer.
    for (uint32_t i = 0; i < kCacheBlocksPerRetiredChunk; ++i) block_pool_free(entry_pool(), data + i * kCacheEntryBytes);
    return block_pool_alloc(entry_pool(), kCacheEntryBytes);
}

void drop_chunks(filecache_entry* e) {
    // This extra reference keeps the entry alive while its last chunk goes; the loop reads its
    // tree once more after that.
    ++e->reference_count;
    avl_iterator it;
    // Starts from the first chunk on every pass, because an erase reshapes the tree under an
    // iterator.
    while (filecache_chunk* c = chunk_tree::first(&e->chunks, it)) {
        rw_lock_write(&c->lock);  // waits for a copy in progress
        spin_lock_recursive(chunk_lock());
        filecache_chunk_detach(c);
        spin_unlock_recursive(chunk_lock());
        rw_unlock_write(&c->lock);
        block_pool_free(chunk_pool(), c);
    }
    entry_release_locked(e);
}

bool filecache_pattern_match(const filecache_pattern* p, const filecache_name& name) {
    const char* path = name.path;
    const size_t length = name.code & 0x1FF;
    const char* text = p->name.path;
    const size_t l = p->length;
    switch (p->kind) {
        case 0: return std::strcmp(path, text) == 0;
        // The leading '*' is counted but not compared: "*.par" has length 5, so for "data/a.par"
        // with length 10 the last 4 characters are set against ".par". The path must be longer
        // than the pattern.
        case 1: return l > 0 && l < length && std::strcmp(path + length - (l - 1), text + 1) == 0;
        // Only the pattern's own length is compared, so "data/" covers every path below that
        // directory.
        case 2: return std::strncmp(path, text, l) == 0;
        default: return std::strstr(path, text) != nullptr;
    }
}

}  // namespace

bool filecache_is_excluded(const filecache_name& name) {
    for (auto* p = static_cast<filecache_pattern*>(ctx().cache_pattern_first); p != nullptr; p = p->next)
        if (filecache_pattern_match(p, name)) return true;
    return false;
}

// Builds the coded name of a path: its length (the path lower-cased and cut to 259 bytes).
uint32_t filecache_make_code(filecache_name* out, const char* path) {
    uint32_t length = 0;
    uint32_t sum = 0;
    // Clearing the buffer gives the terminator, as the copy stops one byte before the end. A null
    // path yields the empty name.
    std::memset(out->path, 0, sizeof out->path);
    for (; path != nullptr && path[length] != '\0' && length < kCacheNameBytes - 1; ++length) {
        char c = path[length];
        // Changes ASCII letters only; the bytes of other UTF-8 characters pass through as they
        // are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        out->path[length] = c;
        sum += static_cast<uint8_t>(c);
    }
    // The low 9 bits hold the length and the rest the byte sum: "ab" gives 2 and 97 + 98 = 195, so
    // 195 * 512 + 2 = 99842. The largest sum, 259 * 255, still fits above the length.
    out->code = (length & 0x1FF) | (sum << 9);
    return length;
}

// ---------------------------------------------------------------- start and release

void filecache_release() {
    library_context& k = ctx();
    if (!cache_on()) return;
    spin_lock_recursive(tree_lock());
    // Every chunk in a tree is also on this list, so emptying the list drops all the references
    // that chunks hold on entries.
    while (auto* c = static_cast<filecache_chunk*>(k.cache_lru_first)) {
        spin_lock_recursive(chunk_lock());
        filecache_chunk_detach(c);
        spin_unlock_recursive(chunk_lock());
        block_pool_free(chunk_pool(), c);
    }
    // Pattern blocks come from the entry pool, which goes away below, so they are not freed one by
    // one.
    k.cache_pattern_first = k.cache_pattern_last = nullptr;
    k.cache_tree_root = 0;
    // Both pools lie inside the cache memory and have to be destroyed before it is given back.
    block_pool_destroy(entry_pool());
    block_pool_destroy(chunk_pool());
    k.cache_entry_pool = k.cache_chunk_pool = nullptr;
    virtual_block_free(k.cache_memory);
    std::atomic_ref<void*>(k.cache_memory).store(nullptr, std::memory_order_release);
    spin_unlock_recursive(tree_lock());
}

// ---------------------------------------------------------------- entries

filecache_entry* filecache_acquire(const char* path) {
    if (!cache_on() || path == nullptr) return nullptr;
    filecache_name name;
    filecache_make_code(&name, path);
    spin_lock_recursive(tree_lock());
    filecache_entry* e = nullptr;
    if (!filecache_is_excluded(name)) {
        avl_path search;
        e = entry_tree::find(&ctx().cache_tree_root, &name, search);
        if (e != nullptr) {
            ++e->reference_count;
        } else if ((e = static_cast<filecache_entry*>(filecache_alloc_block())) != nullptr) {
            // Pool blocks keep their old contents, and the root of the chunk tree has to start at
            // 0.
            std::memset(static_cast<void*>(e), 0, sizeof *e);
            e->reference_count = 1;
            e->name = name;
            if (!entry_tree::insert(&ctx().cache_tree_root, e)) {
                block_pool_free(entry_pool(), e);
                e = nullptr;
            }
        }
    }
    spin_unlock_recursive(tree_lock());
    return e;
}

void filecache_release_entry(filecache_entry* e) {
    if (e == nullptr || !cache_on()) return;
    spin_lock_recursive(tree_lock());
    entry_release_locked(e);
    spin_unlock_recursive(tree_lock());
}

void filecache_forget(const char* path) {
    if (!cache_on() || path == nullptr) return;
    filecache_name name;
    filecache_make_code(&name, path);
    spin_lock_recursive(tree_lock());
    avl_path search;
    if (!filecache_is_excluded(name))
        if (filecache_entry* e = entry_tree::find(&ctx().cache_tree_root, &name, search)) drop_chunks(e);
    spin_unlock_recursive(tree_lock());
}

// Adds a pattern for paths that get no cache entry from now on. Entries already in the tree stay.
// Returns E_FAIL when the cache is off, the text is null or no block is left.
uint32_t filecache_exclude(const char* text, uint32_t flags) {
    if (!cache_on() || text == nullptr) return kCacheFail;
    char normal[kPathChars];
    path_normalize(normal, kPathChars, text);
    filecache_name name;
    const uint32_t length = filecache_make_code(&name, normal);
    // With flags, bit 0 asks for a prefix, bit 1 for a substring, bit 3 for a suffix, in that
    // order, and anything else for an exact match. With flags 0 the text decides: "*.bin" is a
    // suffix, "movie/" a prefix, "a.bin" exact.
    uint32_t kind = 0;
    if (flags != 0)
        kind = (flags & 1) ? 2 : (flags & 2) ? 3 : (flags & 8) ? 1 : 0;
    else if (length != 0 && name.path[0] == '*')
        kind = 1;
    else if (length != 0 && name.path[length - 1] == '/')
        kind = 2;
    spin_lock_recursive(tree_lock());
    uint32_t result = 0;
    // A pattern that an existing one already covers adds nothing.
    if (!filecache_is_excluded(name)) {
        // Allocating may evict a chunk and free its entry, which is why the tree lock is already
        // held here.
        auto* p = static_cast<filecache_pattern*>(filecache_alloc_block());
        if (p == nullptr) {
            result = kCacheFail;
        } else {
            std::memset(static_cast<void*>(p), 0, sizeof *p);
            p->kind = kind;
            p->length = length;
            p->name = name;
            library_context& k = ctx();
            p->previous = static_cast<filecache_pattern*>(k.cache_pattern_last);
            if (p->previous != nullptr) p->previous->next = p;
            else k.cache_pattern_first = p;
            k.cache_pattern_last = p;
        }
    }
    spin_unlock_recursive(tree_lock());
    return result;
}

// ---------------------------------------------------------------- reads

namespace {

// Serves n bytes at p from a chunk the caller holds for reading, and lets the chunk go.
int64_t serve_from_chunk(file_object* o, filecache_chunk* c, uint32_t file, uint64_t p, uint64_t n, uint64_t b,
                 uint8_t* target, bool load_only) {
    // Moves the file position past the served bytes. The done count is left to the caller, which
    // adds the returned number.
    rw_lock_write(&o->lock);
    if (o->handle == file) o->position = p + n;
    rw_unlock_write(&o->lock);
    // Copied while the chunk's read lock is held; once it is released the block may be evicted and
    // overwritten.
    if (!load_only && target != nullptr && n != 0) std::memcpy(target, c->data + (p - b), n);
    spin_unlock_read(&c->lock);
    return static_cast<int64_t>(n);
}

}  // namespace

// Serves at most the rest of one 64 KB block per call, so a longer request needs repeated calls.
// Returns the bytes served, 0 at the end of the file and -1 on failure. The caller's file object
// must hold its entry for the whole call.
int64_t filecache_read(file_object* o, isl_file_access* access, bool load_only) {
    if (!cache_on() || o == nullptr || access == nullptr) return -1;
    rw_lock_read(&o->lock);
    auto* e = static_cast<filecache_entry*>(o->cache_entry);
    const uint64_t p = o->position;
    const uint64_t size = o->size;
    const uint64_t wanted = o->requested > o->done ? o->requested - o->done : 0;
    // Without a buffer the target stays null instead of becoming null plus an offset.
    uint8_t* target = static_cast<uint8_t*>(o->buffer) + (o->buffer != nullptr ? o->done : 0);
    const uint32_t file = o->handle;
    spin_unlock_read(&o->lock);
    if (e == nullptr) return -1;
    const uint64_t b = p & ~uint64_t{kCacheBlock - 1};
    // For position 0x12345, size 0x18000 and 0x20000 bytes wanted, b is 0x10000 and n the smallest
    // of 0x5CBB, 0xDCBB and 0x20000, so 0x5CBB.
    const uint64_t n = p >= size ? 0 : std::min({size - p, b + kCacheBlock - p, wanted});

    // How much of the block, counted from its start, has to be loaded to serve the request; 0x2345
    // + 0x5CBB = 0x8000 with the numbers above.
    const uint64_t need = (p - b) + n;
    filecache_chunk* c = nullptr;
    for (;;) {
        spin_lock_recursive(tree_lock());
        avl_path search;
        c = chunk_tree::find(&e->chunks, static_cast<uint32_t>(p / kCacheBlock), search);
        // Leaves the loop with the tree lock still held, so no other thread can add the same block
        // before this one does.
        if (c == nullptr) break;
        // A block still loading is waited for with the tree lock free, so other files go on meanwhile.
        if (!rw_try_lock_read(&c->lock)) {
            spin_unlock_recursive(tree_lock());
            yield();
            continue;
        }
        if (c->loaded >= need) {
            // The read lock keeps the chunk from eviction while its bytes are copied.
            spin_lock_recursive(chunk_lock());
            // Taking the chunk out and appending it again makes it the most recently used.
            lru_unlink(c);
            lru_append(c);
            spin_unlock_recursive(chunk_lock());
            spin_unlock_recursive(tree_lock());
            return serve_from_chunk(o, c, file, p, n, b, target, load_only);
        }
        // A block whose load fell short is not kept: it goes (once nobody copies from it) and loads again.
        spin_unlock_read(&c->lock);
        // If another reader still holds the chunk, it stays for now; the loop looks it up again
        // after giving way.
        if (rw_try_lock_write(&c->lock)) {
            spin_lock_recursive(chunk_lock());
            filecache_chunk_detach(c);
            spin_unlock_recursive(chunk_lock());
            rw_unlock_write(&c->lock);
            block_pool_free(chunk_pool(), c);
        }
        spin_unlock_recursive(tree_lock());
        yield();
    }
    // Miss (tree lock held): the new chunk is findable at once but write-locked, so readers of the same
    // block wait for its load while the load itself runs with no cache lock held.
    c = filecache_alloc_chunk();
    if (c == nullptr) {
        spin_unlock_recursive(tree_lock());
        return -1;
    }
    // Clears what the descriptor's former use left behind, including its data pointer, which is
    // worked out again below.
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    c->entry = e;
    c->data = data_of(c);
    c->index = static_cast<uint32_t>(p / kCacheBlock);
    // Locked before it enters the tree; otherwise another reader could find the chunk and see it
    // as not loading.
    rw_lock_write(&c->lock);
    // This is the chunk's own reference to its entry, dropped again in filecache_chunk_detach.
    ++e->reference_count;
    chunk_tree::insert(&e->chunks, c);
    spin_lock_recursive(chunk_lock());
    lru_append(c);
    spin_unlock_recursive(chunk_lock());
    spin_unlock_recursive(tree_lock());
    // The last block of a file is shorter: a size of 0x18000 with b at 0x10000 loads 0x8000 bytes.
    const uint64_t load = std::min<uint64_t>(size > b ? size - b : 0, kCacheBlock);
    const int64_t got = access->read_at(file, c->data, static_cast<uint32_t>(load), b);
    c->loaded = got > 0 ? static_cast<uint32_t>(got) : 0;
    // The chunk stays in the tree with its short count. The next reader that needs more than that
    // many bytes removes it and tries the load again.
    if (c->loaded < need) {
        rw_unlock_write(&c->lock);
        return -1;
    }
    // Turns the write lock into a read lock without letting go in between, so the chunk cannot be
    // evicted before its bytes are copied.
    rw_downgrade_write(&c->lock);
    return serve_from_chunk(o, c, file, p, n, b, target, load_only);
}

// ---------------------------------------------------------------- preloading

namespace {

// The last of the six reader queues, so ordinary requests on lower indices are served ahead of
// preloads.
constexpr uint32_t kPreloadQueue = 5;
constexpr uint32_t kRequestPool = 512;
// Completion words are stored without their top bit, so none of them can be mistaken for this
// value.
constexpr int32_t kPending = -1;

// A file preload runs through 1 to 4 and an archive preload through 5 to 8. The two negative
// values mark control requests, which the thread handles as soon as it dequeues them.
enum preload_state : int32_t {
    kFileQueued = 1,
    kFileActive = 2,
    kOpening = 3,
    kFilling = 4,
    kArchiveQueued = 5,
    kArchiveActive = 6,
    kMounting = 7,
    kMounted = 8,
    kStop = -1,
    kCancelAll = -2,
};

}  // namespace

// Two kinds of links are needed: queue_link chains requests on their way to the thread, while
// previous and next belong to the thread's own active and done lists.
struct filecache_request {
    uint32_t file;
    uint32_t flags;        // bit 0: locate an archive member only when the request starts
    int32_t completion;    // kPending while an operation runs
    int32_t state;
    uint64_t offset;
    uint64_t size;         // 0: the whole file
    filecache_request* previous;
    filecache_request* next;
    filecache_request* queue_link;
    uint32_t archive;
    char path[kPathChars];
    char mount[kPathChars];
    uint32_t discard;
};

namespace {

block_pool* request_pool() { return static_cast<block_pool*>(ctx().cache_request_pool); }

int32_t completion_of(filecache_request* r) { return std::atomic_ref<int32_t>(r->completion).load(std::memory_order_acquire); }
void set_completion(filecache_request* r, int32_t v) { std::atomic_ref<int32_t>(r->completion).store(v, std::memory_order_release); }

// Called when a file operation ends. It stores the handle if none is there yet, then the
// completion, then signals; the preload thread must find both values in place once it wakes.
void filecache_on_io(uint32_t file, uint32_t status, uint64_t value) {
    auto* r = reinterpret_cast<filecache_request*>(value);
    uint32_t none = 0;
    if (file != 0) std::atomic_ref<uint32_t>(r->file).compare_exchange_strong(none, file);
    set_completion(r, static_cast<int32_t>(status & 0x7FFFFFFF));
    semaphore_signal(ctx().preload_semaphore);
}

void on_archive(uint32_t, uint32_t flags, uint64_t value) {
    set_completion(reinterpret_cast<filecache_request*>(value), static_cast<int32_t>(flags & 0x7FFFFFFF));
    semaphore_signal(ctx().preload_semaphore);
}

void list_append(void** first, void** last, filecache_request* r) {
    r->next = nullptr;
    r->previous = static_cast<filecache_request*>(*last);
    if (r->previous != nullptr) r->previous->next = r;
    else *first = r;
    *last = r;
}

// The request must be on the list given here, because a null link is taken to mean that it is the
// first or last element.
void list_unlink(void** first, void** last, filecache_request* r) {
    if (r->previous != nullptr) r->previous->next = r->next;
    else *first = r->next;
    if (r->next != nullptr) r->next->previous = r->previous;
    else *last = r->previous;
    r->previous = r->next = nullptr;
}

void filecache_queue(filecache_request* r) {
    library_context& k = ctx();
    spin_lock(&k.preload_queue_lock);
    r->queue_link = nullptr;
    if (k.preload_queue_tail != nullptr) static_cast<filecache_request*>(k.preload_queue_tail)->queue_link = r;
    else k.preload_queue_head = r;
    k.preload_queue_tail = r;
    ++k.preload_queue_count;
    spin_unlock(&k.preload_queue_lock);
    // Raised after the request is linked in, so a thread that sees a non-zero count finds
    // something to take.
    std::atomic_ref<uint32_t>(k.cache_counter).fetch_add(1);
    semaphore_signal(k.preload_semaphore);
}

filecache_request* dequeue() {
    library_context& k = ctx();
    spin_lock(&k.preload_queue_lock);
    auto* r = static_cast<filecache_request*>(k.preload_queue_head);
    if (r != nullptr) {
        k.preload_queue_head = r->queue_link;
        if (k.preload_queue_head == nullptr) k.preload_queue_tail = nullptr;
        --k.preload_queue_count;
    }
    spin_unlock(&k.preload_queue_lock);
    return r;
}

// Null when the cache is off or the pool is used up. The completion starts as pending, so a step
// does not take the zeroed field for success.
filecache_request* new_request(int32_t state) {
    if (!cache_on() || request_pool() == nullptr) return nullptr;
    auto* r = static_cast<filecache_request*>(block_pool_alloc_zeroed(request_pool(), sizeof(filecache_request)));
    if (r != nullptr) {
        r->state = state;
        r->completion = kPending;
    }
    return r;
}

// Mounted archive preloads keep their blocks until a cancel-all or the stop, so the pool can be used up
// exactly when those two are needed. Each has one block of its own for that case.
struct reserved_control_block {
    filecache_request request;
    // True from the moment the block is taken until the thread has dequeued it and called
    // free_request.
    std::atomic<bool> queued;
};
reserved_control_block s_reserved_stop{};
reserved_control_block s_reserved_cancel{};

void free_request(filecache_request* r) {
    // The reserved blocks are static objects and not from the pool, so they are told apart by
    // address and just marked as idle.
    if (r == &s_reserved_stop.request) s_reserved_stop.queued.store(false, std::memory_order_release);
    else if (r == &s_reserved_cancel.request) s_reserved_cancel.queued.store(false, std::memory_order_release);
    else block_pool_free(request_pool(), r);
}

// A stop or cancel-all request: from the pool when it has a block, else the reserved one (waiting for the
// thread to take an earlier use of it off the queue).
filecache_request* new_control_request(int32_t state) {
    if (!cache_on() || request_pool() == nullptr) return nullptr;
    if (filecache_request* r = new_request(state)) return r;
    reserved_control_block& b = state == kStop ? s_reserved_stop : s_reserved_cancel;
    bool idle = false;
    while (!b.queued.compare_exchange_weak(idle, true, std::memory_order_acq_rel)) {
        // A failed exchange writes the value it found into idle, so the expected value has to be
        // set again before the next try.
        idle = false;
        yield();
    }
    std::memset(&b.request, 0, sizeof b.request);
    b.request.state = state;
    b.request.completion = kPending;
    return &b.request;
}

// For a path inside a mounted archive: the archive's own file, the member's offset there and its stored
// size. A path outside any archive stays as it is.
uint32_t filecache_locate(filecache_request* r) {
    uint32_t archive = 0;
    uint32_t index = 0;
    if (vfs_find(&archive, &index, r->path) != 0) return 0;
    // The member is opened just long enough to ask where its bytes lie, and closed again on
    // success and failure alike.
    const uint32_t member = file_open_read(r->path);
    if (member == 0) return kCacheFail;
    uint32_t final_file = 0;
    uint64_t offset = 0;
    isl_file_access* access = nullptr;
    par_file_entry entry{};
    uint32_t result = archive_member_location(member, &final_file, &offset, &access);
    const char* final_path = final_file != 0 ? file_path(final_file) : nullptr;
    // A member of an archive held in memory has no file to cache.
    if (result != 0 || access != file_access_get() || final_path == nullptr || archive_file_entry(archive, index, &entry) != 0) {
        result = kCacheFail;
    } else {
        std::memset(r->path, 0, sizeof r->path);
        // The length is cut one short of the cleared buffer, which leaves the terminator in place.
        std::memcpy(r->path, final_path, strnlen(final_path, kPathChars - 1));
        r->offset = offset;
        r->size = entry.stored_size;
    }
    file_close(member);
    return result;
}

// Gives up everything the request holds and then its block. With discard the file is closed before
// the call returns; otherwise the close is queued and nobody waits for it.
void filecache_finish(filecache_request* r) {
    if (r->file != 0) {
        // A running command has this block's address as its user value, so the block must not go
        // back to the pool before the command ends.
        file_request_wait(r->file);
        if (r->discard)
            file_close(r->file);
        else
            file_request_close(r->file, nullptr, 0, kPreloadQueue);
        r->file = 0;
    }
    if (r->archive != 0) {
        if (r->discard) {
            if (csl_archive* a = archive_acquire(r->archive)) {
                // Set before the unmount, which is the call that closes the archive.
                a->flags |= kArchiveCloseSync;
                a->release();
            }
        }
        archive_unmount(r->archive);
        r->archive = 0;
    }
    block_pool_free(request_pool(), r);
}

// One step of a request: the request while it waits for a completion, null once it is finished (or
// parked in the done list).
filecache_request* filecache_step(filecache_request* r) {
    library_context& k = ctx();
    switch (r->state) {
        case kFileActive:
            // With bit 0 the lookup is left until now, so an archive mounted after the request was
            // queued is still found.
            if ((r->flags & 1) && filecache_locate(r) != 0) break;
            // Reset before the operation starts, because its callback may store the result before
            // the starting call returns; a reset afterwards would wipe that out.
            set_completion(r, kPending);
            r->state = kOpening;
            {
                // The open may have completed (and named its file) before it returns.
                const uint32_t opened = file_request_open_deferred(r->path, &filecache_on_io, reinterpret_cast<uint64_t>(r), kPreloadQueue);
                uint32_t none = 0;
                // The callback may have stored the handle first; the exchange then leaves it as it
                // is.
                if (opened != 0) std::atomic_ref<uint32_t>(r->file).compare_exchange_strong(none, opened);
            }
            return r;
        case kOpening: {
            const int32_t done = completion_of(r);
            if (done == kPending) return r;
            file_object* o = file_object_get(std::atomic_ref<uint32_t>(r->file).load());
            if (file_status_result(static_cast<uint32_t>(done)) != 0 || o == nullptr) break;
            rw_lock_write(&o->lock);
            // An excluded path has no cache entry, and then there is nothing to fill.
            const bool cached = o->cache_entry != nullptr;
            uint64_t load = r->size != 0 ? r->size : o->size;
            // For a member, reading starts at its offset in the archive file and stops after its
            // stored size, so the rest of the archive is not loaded.
            if (r->size != 0) o->position = std::min(r->offset, o->size);
            rw_unlock_write(&o->lock);
            // The cached read takes a 32-bit count, so a load of 4 GB or more is given up instead
            // of being cut short.
            if (!cached || load >= 0x100000000ull) break;
            set_completion(r, kPending);
            r->state = kFilling;
            if (file_request_cached_read(r->file, static_cast<uint32_t>(load), &filecache_on_io, reinterpret_cast<uint64_t>(r), kPreloadQueue) != 0)
                break;
            return r;
        }
        case kFilling:
            // Once the fill is done the file is closed, but the blocks stay cached, since they
            // hold the entry themselves.
            if (completion_of(r) == kPending) return r;
            break;
        case kArchiveActive:
            r->state = kMounting;
            set_completion(r, kPending);
            r->archive = archive_open_async(r->path, kArchiveDeferredOpen, &on_archive, reinterpret_cast<uint64_t>(r),
                                            kPreloadQueue, nullptr, r->mount);
            if (r->archive == 0) break;
            return r;
        case kMounting: {
            const int32_t done = completion_of(r);
            if (done == kPending) return r;
            // The archive state is in the low 16 bits of the completion.
            if ((static_cast<uint32_t>(done) & 0xFFFF) != kArchiveReady) break;
            // Mounted until a cancel-all or the stop.
            r->state = kMounted;
            // Kept on the done list because its archive handle is needed later for the unmount.
            list_append(&k.cache_done_first, &k.cache_done_last, r);
            return nullptr;
        }
        default: break;
    }
    filecache_finish(r);
    return nullptr;
}

// The current request is on neither list and has to be finished separately; the lists are then
// emptied, which also unmounts the archives preloaded so far.
void cleanup(filecache_request* current, bool discard) {
    library_context& k = ctx();
    auto drain = [&](void** first, void** last) {
        while (auto* r = static_cast<filecache_request*>(*first)) {
            list_unlink(first, last, r);
            r->discard = discard;
            filecache_finish(r);
        }
    };
    if (current != nullptr) {
        current->discard = discard;
        filecache_finish(current);
    }
    drain(&k.cache_active_first, &k.cache_active_last);
    drain(&k.cache_done_first, &k.cache_done_last);
}

// Works on one request at a time while the others wait on the active list. The thread is woken by
// new requests, by completions and by itself.
uint32_t preload_main(uint64_t) {
    library_context& k = ctx();
    filecache_request* current = nullptr;
    for (;;) {
        semaphore_wait(k.preload_semaphore);
        // The whole queue is taken in before any work goes on, so a stop or cancel-all is not held
        // up by waiting preloads. A cancel-all ends what was queued before it; requests behind it
        // join the lists after the cleanup.
        while (std::atomic_ref<uint32_t>(k.cache_counter).load() != 0) {
            filecache_request* r = dequeue();
            if (r == nullptr) break;
            std::atomic_ref<uint32_t>(k.cache_counter).fetch_sub(1);
            if (r->state == kStop) {
                free_request(r);
                cleanup(current, true);
                return 0;
            }
            if (r->state == kCancelAll) {
                free_request(r);
                cleanup(current, false);
                current = nullptr;
                continue;
            }
            r->state = r->state == kFileQueued ? kFileActive : kArchiveActive;
            list_append(&k.cache_active_first, &k.cache_active_last, r);
            if (std::atomic_ref<uint32_t>(k.cache_counter).load() != 0) semaphore_signal(k.preload_semaphore);
        }
        if (current == nullptr && k.cache_active_first != nullptr) {
            current = static_cast<filecache_request*>(k.cache_active_first);
            // Taken off the active list while it is worked on, otherwise cleanup would finish it
            // twice.
            list_unlink(&k.cache_active_first, &k.cache_active_last, current);
        }
        if (current != nullptr) current = filecache_step(current);
        // The finished request will cause no more signals, so the thread wakes itself for the next
        // one in line.
        if (current == nullptr && k.cache_active_first != nullptr) semaphore_signal(k.preload_semaphore);
    }
}

}  // namespace

uint32_t filecache_preload_file(const char* path, uint32_t flags) {
    if (!cache_on() || path == nullptr) return kCacheFail;
    filecache_request* r = new_request(kFileQueued);
    if (r == nullptr) return kCacheFail;
    path_normalize(r->path, kPathChars, path);
    r->flags = flags;
    // Without bit 0 the path is resolved now, which lets the caller learn of a failure at once;
    // the request was not queued yet and goes straight back to the pool.
    if (!(flags & 1)) {
        const uint32_t located = filecache_locate(r);
        if (located != 0) {
            block_pool_free(request_pool(), r);
            return located;
        }
    }
    filecache_queue(r);
    return 0;
}

uint32_t filecache_preload_archive(const char* path, const char* mount_path, uint32_t flags) {
    if (!cache_on() || path == nullptr) return kCacheFail;
    filecache_request* r = new_request(kArchiveQueued);
    if (r == nullptr) return kCacheFail;
    path_normalize(r->path, kPathChars, path);
    r->flags = flags;
    if (mount_path != nullptr) {
        path_normalize(r->mount, kPathChars, mount_path);
    } else {
        // Without a mount path the archive is mounted at its own path minus the extension:
        // "data/movie.par" gives "data/movie". In "data.v1/movie" the dot comes before the last
        // slash, so nothing is cut.
        std::memcpy(r->mount, r->path, sizeof r->mount);
        char* dot = std::strrchr(r->mount, '.');
        char* slash = std::strrchr(r->mount, '/');
        if (dot != nullptr && (slash == nullptr || dot > slash)) *dot = '\0';
    }
    filecache_queue(r);
    return 0;
}

// Returns as soon as the request is queued; the preload thread does the cancelling later.
void filecache_cancel_preloads() {
    if (filecache_request* r = new_control_request(kCancelAll)) filecache_queue(r);
}

void filecache_flush() {
    if (!cache_on()) return;
    filecache_cancel_preloads();
    file_reader_state state;
    while (file_reader_status(&state, 0) == 0) yield();
    spin_lock_recursive(tree_lock());
    // Dropping an entry's chunks may free the entry and reshape the tree: the walk starts again each time.
    for (;;) {
        // Entries without chunks are passed over: dropping chunks would not change them, and the
        // search would find them again without end. The loop is over when no entry has a chunk
        // left.
        avl_iterator it;
        filecache_entry* e = entry_tree::first(&ctx().cache_tree_root, it);
        while (e != nullptr && e->chunks == 0) e = entry_tree::next(it);
        if (e == nullptr) break;
        drop_chunks(e);
    }
    spin_unlock_recursive(tree_lock());
}

// ---------------------------------------------------------------- requests

uint32_t file_request_open_deferred(const char* path, file_callback_fn callback, uint64_t user_value,
                                    uint32_t queue_index) {
    file_object* o = file_object_alloc(path);
    if (o == nullptr) {
        if (callback != nullptr) callback(0, file_status(kFileCmdOpen, kFileStateDone, kFileResultNoFileObject), user_value);
        return 0;
    }
    rw_lock_write(&o->lock);
    // Set before the request is submitted, since the reader decides by this flag whether to hold
    // the command back.
    o->flags |= kFileDeferred;
    rw_unlock_write(&o->lock);
    const uint32_t file = o->handle;
    o->set_callback(kFileCmdOpen - 1, callback, user_value);
    // Cleared before the open can finish, so that a wait on the file lasts until this command's
    // completion.
    o->reset_event();
    uint32_t archive = 0;
    uint32_t index = 0;
    // Negative means that the path is outside the archives and goes to reader 0, 0 names a member,
    // and a positive value ends as not found.
    const int32_t where = vfs_lookup(&archive, &index, o->path);
    if (where < 0) {
        if (file_async_reader* r = g_library_context->async_reader0) {
            r->submit(file, kFileCmdOpen, queue_index);
            return file;
        }
    }
    // A member is bound right here without a reader thread, so its callback runs on the calling
    // thread before this function returns.
    const bool bound = where == 0 && o->attach_member(archive, index);
    const uint32_t status = file_status(kFileCmdOpen, kFileStateDone, bound ? 0 : where < 0 ? kFileResultOpenFailed : kFileResultNotFound);
    rw_lock_write(&o->lock);
    o->status = status;
    if (bound) o->flags |= kFileOpenRead;
    rw_unlock_write(&o->lock);
    o->set_event();
    if (callback != nullptr) callback(bound ? file : 0, status, user_value);
    if (bound) return file;
    // The callback was given handle 0 in this case, so nobody else refers to the object when it is
    // freed.
    file_object_free(o);
    return 0;
}

uint32_t file_request_cached_read(uint32_t file, uint32_t count, file_callback_fn callback, uint64_t user_value,
                                  uint32_t queue_index) {
    file_object* o = file_object_get(file);
    uint32_t code = kFileResultBadHandle;
    uint32_t flags = 0;
    if (o != nullptr) {
        rw_lock_write(&o->lock);
        flags = o->flags;
        // Handle, open flag and pending flag are checked and the new command is recorded under one
        // lock hold, so two callers cannot both start a command on the file.
        if (o->handle != file || !(flags & kFileOpenRead)) {
            code = kFileResultBadHandle;
        } else if (flags & kFilePending) {
            code = kFileResultBusy;
        } else {
            code = 0;
            o->done = 0;
            o->requested = count;
            // There is no target: the read just brings the blocks into the cache.
            o->buffer = nullptr;
            o->callback_command = kFileCmdCachedRead - 1;
            o->callback = callback;
            o->user_value = user_value;
            o->flags |= kFilePending;
            if (plat::os::Event* e = event_lookup(o->event)) e->reset();
        }
        rw_unlock_write(&o->lock);
    }
    // A refused request still reports through its callback, on the calling thread, before the
    // failure is returned.
    if (code != 0) {
        if (callback != nullptr) callback(file, file_status(kFileCmdCachedRead, kFileStateDone, code), user_value);
        return kCacheFail;
    }
    library_context& c = *g_library_context;
    file_async_reader* r = (flags & kFileArchiveMember) ? c.async_reader1 : c.async_reader0;
    if (r != nullptr) {
        r->submit(file, kFileCmdCachedRead, queue_index);
    } else {
        // Without a reader nothing would ever end the pending command, so it is completed here as
        // a failed read. The return stays 0 because the request was accepted and its result
        // arrives through the file object.
        o->complete(kFileCmdCachedRead - 1, file_status(kFileCmdCachedRead, kFileStateDone, kFileResultReadFailed));
    }
    return 0;
}

// ---------------------------------------------------------------- start and stop

uint32_t filecache_start(uint64_t size) {
    if (size == 0) return 1;
    library_context& k = ctx();
    const uint64_t blocks_total = size / kCacheBlock;
    // At least one block of data and one for the bookkeeping are needed.
    if (blocks_total < 2) return kCacheFail;
    // For 16 MB there are 256 blocks: 255 descriptors take 16320 bytes, rounded up to one block of
    // 65536. That leaves 255 data blocks and 49216 bytes, enough for 161 entries.
    const uint64_t d = (blocks_total - 1) * kCacheChunkBytes;
    uint64_t m = (d + kCacheBlock - 1) / kCacheBlock * kCacheBlock;
    // Keeps room for at least 32 entries. With 1024 blocks the descriptors fill 65472 bytes and
    // leave 64, so a second block is added, which makes room for 215 entries.
    if (m - d < 32 * kCacheEntryBytes) m += kCacheBlock;
    if (m >= size) return kCacheFail;
    const uint64_t n = (size - m) / kCacheBlock;
    const uint64_t entries = (m - d) / kCacheEntryBytes;
    if (n == 0 || n > 0xFFFFFFFF) return kCacheFail;
    auto* memory = static_cast<uint8_t*>(virtual_block_alloc(size));
    if (memory == nullptr) return kCacheFail;
    uint8_t* meta = memory + n * kCacheBlock;
    block_pool* entry_p = block_pool_create_in(kCacheEntryBytes, static_cast<uint32_t>(entries), meta);
    // data_of works out a chunk's index from this address, so the chunk pool has to be built
    // exactly here.
    s_layout.descriptors = meta + entries * kCacheEntryBytes;
    s_layout.blocks = memory;
    block_pool* chunk_p = block_pool_create_in(kCacheChunkBytes, static_cast<uint32_t>(n), s_layout.descriptors);
    if (entry_p == nullptr || chunk_p == nullptr) {
        if (entry_p != nullptr) block_pool_destroy(entry_p);
        if (chunk_p != nullptr) block_pool_destroy(chunk_p);
        virtual_block_free(memory);
        return kCacheFail;
    }
    k.cache_entry_pool = entry_p;
    k.cache_chunk_pool = chunk_p;
    k.cache_lru_first = k.cache_lru_last = nullptr;
    k.cache_pattern_first = k.cache_pattern_last = nullptr;
    k.cache_tree_root = 0;
    // Stored after all the fields above, since other functions take a non-null pointer as leave to
    // use them.
    std::atomic_ref<void*>(k.cache_memory).store(memory, std::memory_order_release);
    k.cache_request_pool = block_pool_create(sizeof(filecache_request), kRequestPool);
    k.preload_semaphore = semaphore_create(0);
    k.cache_counter = 0;
    k.preload_queue_head = k.preload_queue_tail = nullptr;
    k.preload_queue_count = 0;
    k.cache_active_first = k.cache_active_last = k.cache_done_first = k.cache_done_last = nullptr;
    // A missing request pool, semaphore or thread does not fail the start, because reads through
    // the cache do not depend on preloading.
    if (k.cache_request_pool != nullptr && k.preload_semaphore != 0)
        k.preload_thread = thread_create(&preload_main, 0, "vqd::filecache_preload", kThreadAnyProcessor,
                                         kThreadPriorityNormal, 0x10000);
    return 0;
}

void filecache_stop() {
    library_context& k = ctx();
    if (k.preload_thread != 0) {
        // The control request comes from a reserved block when the pool is used up, so a stop can
        // be queued even then.
        if (filecache_request* r = new_control_request(kStop)) filecache_queue(r);
        // The thread finishes its current, waiting and mounted requests before it returns. The
        // semaphore and the request pool are in use until then and are destroyed after it.
        thread_join(k.preload_thread);
        k.preload_thread = 0;
        // A cancel-all queued behind the stop is never taken off the queue: its reserved block is free again
        // for the next start.
        s_reserved_stop.queued.store(false, std::memory_order_release);
        s_reserved_cancel.queued.store(false, std::memory_order_release);
    }
    if (k.preload_semaphore != 0) semaphore_destroy(k.preload_semaphore);
    k.preload_semaphore = 0;
    if (k.cache_request_pool != nullptr) block_pool_destroy(request_pool());
    k.cache_request_pool = nullptr;
}

}  // namespace vqd
