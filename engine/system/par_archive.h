// Par archives: packs of folders and files ("PARC") mounted into the virtual file tree. The archive
// objects parse the header block in place, search names by binary search, serve members (plain or
// KVLZ-compressed) and enumerate their folders. Three kinds: on-memory (the whole file in memory),
// standard (the header block in memory, members read from the archive's file) and compact (a standard
// archive whose name table is squeezed to four-byte prefixes after loading).
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

class isl_allocator;
struct mount_node;
struct path_components;

constexpr uint32_t kArchiveFail = 0x80004005;  // E_FAIL
constexpr uint32_t kParMagic = 0x43524150;     // "PARC" read as a little-endian word
constexpr uint32_t kParHeaderBytes = 32;
constexpr uint32_t kParRecordBytes = 32;
constexpr uint32_t kParNameBytes = 64;
constexpr uint32_t kParSector = 2048;
constexpr uint32_t kParParsedMark = 0xFF;  // byte 7 of a block that was parsed in memory

// Flags word of an archive.
constexpr uint32_t kArchiveResultMask = 0xFF;
constexpr uint32_t kArchiveReady = 0x100;
constexpr uint32_t kArchiveFailed = 0x200;
constexpr uint32_t kArchiveInTree = 0x200000;
constexpr uint32_t kArchiveAsync = 0x400000;
constexpr uint32_t kArchiveOwns = 0x800000;          // owns its file handle and header block
constexpr uint32_t kArchiveTransparent = 0x4000000;  // paths it lacks fall through to disk
constexpr uint32_t kArchiveCloseSync = 0x8000000;    // close the file with file_close at destruction
constexpr uint32_t kArchiveDeferredOpen = 0x10000000;
constexpr uint32_t kArchiveNoTree = 0x20000000;      // do not enter the virtual file tree when loaded
constexpr uint32_t kArchiveCompact = 0x40000000;
constexpr uint32_t kArchiveOnMemory = 0x80000000;

// Load result codes (low byte of the flags of a failed archive).
constexpr uint32_t kArchiveResultBad = 138;     // short file, unreadable size, wrong magic, bad block
constexpr uint32_t kArchiveResultTree = 139;    // could not enter the virtual file tree
constexpr uint32_t kArchiveResultMemory = 140;  // header block could not be (re)allocated
constexpr uint32_t kArchiveInfoBadHandle = 0x285;

// Load states (a byte of the archive record).
using archive_load_state = uint8_t;
constexpr archive_load_state kArchiveLoadIdle = 0;
constexpr archive_load_state kArchiveLoadOpening = 1;
constexpr archive_load_state kArchiveLoadFirstBlock = 2;
constexpr archive_load_state kArchiveLoadRest = 3;

// The file's first 32 bytes.
struct par_header {
    uint32_t magic;
    uint8_t unused4;
    uint8_t byte_order;  // 0 little-endian, anything else big-endian
    uint8_t end_high;    // bits 32-39 of the data end (written when parsed)
    uint8_t parsed;      // kParParsedMark once parsed in memory
    uint32_t unused8;
    uint32_t end_low;    // low 32 bits of the data end (written when parsed)
    uint32_t folder_count;
    uint32_t folder_offset;
    uint32_t file_count;
    uint32_t file_offset;
};
static_assert(sizeof(par_header) == 32);

struct par_folder_entry {
    uint32_t folder_count;
    uint32_t first_folder;
    uint32_t file_count;
    uint32_t first_file;
    uint32_t compact_prefix;     // compact form: first four name bytes
    uint32_t compact_length;     // compact form: name length
    uint64_t compact_remainder;  // compact form: address of the remaining name bytes, or 0
};
static_assert(sizeof(par_folder_entry) == 32);

// A member's 32-byte file record.
struct par_file_entry {
    uint32_t flags;          // bit 31: stored KVLZ-compressed; bit 30: compact record
    uint32_t unpacked_size;
    uint32_t stored_size;
    uint32_t offset_low;     // data offset bits 0-31
    uint32_t reserved16;     // compact form: first four name bytes
    uint32_t offset_high;    // bits 0-3: data offset bits 32-35; compact form: name length in bits 24-31
    uint64_t reserved24;     // compact form: address of the remaining name bytes, or 0
};
static_assert(sizeof(par_file_entry) == 32);
constexpr uint32_t kParFileCompressed = 0x80000000;
constexpr uint32_t kParFileCompactRecord = 0x40000000;

inline uint64_t par_data_offset(const par_file_entry& e) {
    return (uint64_t{e.offset_high & 0xF} << 32) | e.offset_low;
}

// One entry of a folder enumeration (the same record as the engine's directory enumeration).
struct archive_dir_entry {
    uint32_t kind;        // 1 file, 2 folder, 0 no entry
    uint32_t attributes;  // bit 1 always set for archive entries; bit 0 for an on-memory archive
    int64_t size;         // unpacked size of a file, 0 for a folder
    uint32_t name_length;
    char name[260];
};

// Growing array of archive handles filled by archive_list_at; items come from the library context's
// allocator.
struct archive_handle_array {
    uint32_t* items;
    uint32_t capacity;
    uint32_t count;
};

using archive_load_callback = void (*)(uint32_t archive, uint32_t flags, uint64_t user_value);

class isl_archive {
public:
    virtual ~isl_archive() = default;
    // The deleting destructor: destroys the archive, then frees its memory (kDeleteFree) or, with
    // kDeleteKeepMemory, hands the object and its size to EmptyHandler and frees nothing.
    virtual void destroy(uint32_t deletion_flags) = 0;
    // Drops one reference under the archive lock; destroys the archive at zero. The remaining count.
    virtual int32_t release() = 0;
    virtual uint32_t folder_count(uint32_t folder) = 0;
    virtual uint32_t child_folder(uint32_t folder, uint32_t i) = 0;
    // Copies at most capacity - 1 characters and a NUL; the name's length.
    virtual uint32_t child_folder_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) = 0;
    virtual uint32_t file_count(uint32_t folder) = 0;
    virtual uint32_t child_file(uint32_t folder, uint32_t i) = 0;
    virtual uint32_t child_file_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) = 0;
    // 0 found (index stored), 1 absent, E_FAIL without header.
    virtual uint32_t find(const char* path, uint32_t* file) = 0;
    // Bytes delivered into buffer, 0 on failure.
    virtual uint32_t read_file(uint32_t file, void* buffer, uint32_t capacity) = 0;
    virtual uint32_t file_size(uint32_t file) = 0;
    // 0 parsed, 1 already parsed, E_FAIL for a bad block. block_size is the number of readable bytes.
    virtual uint32_t attach_header(void* block, uint64_t block_size, uint32_t file) = 0;
    // Serves a read request of a file handle bound to one of the archive's members: bytes, -1 failure,
    // -2 cancelled.
    virtual int64_t read_stream(uint32_t file, uint32_t count) = 0;
    // One step of an asynchronous load (called under the archive lock).
    virtual void on_io_event(uint8_t load_state) = 0;
};

class csl_archive : public isl_archive {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    csl_archive(const char* path, uint32_t kind_flags);
    ~csl_archive() override;

    int32_t release() override;
    uint32_t folder_count(uint32_t folder) override;
    uint32_t child_folder(uint32_t folder, uint32_t i) override;
    uint32_t child_folder_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) override;
    uint32_t file_count(uint32_t folder) override;
    uint32_t child_file(uint32_t folder, uint32_t i) override;
    uint32_t child_file_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) override;
    uint32_t find(const char* path, uint32_t* file) override;
    uint32_t file_size(uint32_t file) override;
    void on_io_event(uint8_t) override {}

    // Checks the block against its size, then swaps and lower-cases it in place (nothing is changed when
    // a check fails): 0, 1 already parsed, E_FAIL. data_limit bounds the members' data (0: unknown).
    uint32_t parse_header(void* block, uint64_t block_size, uint64_t data_limit);
    // The block moved: 0, or E_FAIL for a wrong magic.
    uint32_t rebase_header(void* block);
    // Walks components [first, end) from the root folder: 0 and the folder index, or 1 when absent.
    uint32_t find_folder(const path_components* components, uint32_t first, uint32_t end, uint32_t* folder);
    // Walks [first, count - 1) as folders and searches the last component among that folder's files.
    uint32_t find_file(const path_components* components, uint32_t first, uint32_t* file);
    // The file record, or null for a bad index or no header.
    const par_file_entry* file_record(uint32_t file) const;
    const par_folder_entry* folder_record(uint32_t folder) const;
    // Ends an asynchronous load: ready, or failed with a result code (file closed, block freed).
    void finish_load();
    void fail_load(uint32_t code);
    // Compares a 64-byte key with a folder's / file's stored name (normal or compact form).
    int compare_folder(const char* key, uint32_t folder) const;
    int compare_file(const char* key, uint32_t file) const;

    avl_link link;
    int32_t reference_count;
    uint32_t flags;
    uint32_t handle;  // own handle, type 6
    uint32_t file;    // engine file holding a standard archive's data
    char name[64];    // last component of the mount path, lower-case
    mount_node* node;
    void* header;
    void* names;
    void* folders;
    void* files;
    isl_allocator* allocator;
    uint32_t size;
    archive_load_state load_state;
    uint8_t queue_index;
    archive_load_callback load_callback;
    uint64_t user_value;
    char path[260];
    // Counts checked when the block was parsed; every index is compared with them.
    uint32_t folder_total;
    uint32_t file_total;
    uint64_t block_size;  // readable bytes of the header block
    uint64_t file_bytes;  // size of the archive's file when known (bounds the members' data), else 0
};

class csl_archive_on_memory : public csl_archive {
public:
    explicit csl_archive_on_memory(const char* path);
    void destroy(uint32_t deletion_flags) override;
    uint32_t read_file(uint32_t file, void* buffer, uint32_t capacity) override;
    uint32_t attach_header(void* block, uint64_t block_size, uint32_t file) override;
    int64_t read_stream(uint32_t file, uint32_t count) override;
    void on_io_event(uint8_t load_state) override;
};

class csl_archive_standard : public csl_archive {
public:
    explicit csl_archive_standard(const char* path, uint32_t kind_flags = 0);
    ~csl_archive_standard() override;
    void destroy(uint32_t deletion_flags) override;
    uint32_t read_file(uint32_t file, void* buffer, uint32_t capacity) override;
    uint32_t attach_header(void* block, uint64_t block_size, uint32_t file) override;
    int64_t read_stream(uint32_t file, uint32_t count) override;
    void on_io_event(uint8_t load_state) override;
    // Ends the load: attach, then enter the tree unless told not to.
    virtual void load();

    // Member reads by stored size (run under the archive's section).
    int64_t read_small(uint32_t file, uint32_t count);
    int64_t read_compressed(uint32_t file, uint32_t count);
    int64_t read_plain(uint32_t file, uint32_t count);
    bool is_cancelled(uint32_t file);

    void* section;  // critical section serialising member reads
};

class csl_archive_compact : public csl_archive_standard {
public:
    explicit csl_archive_compact(const char* path);
    void destroy(uint32_t deletion_flags) override;
    uint32_t child_folder_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) override;
    uint32_t child_file_name(uint32_t folder, uint32_t i, char* buffer, uint32_t capacity) override;
    uint32_t attach_header(void* block, uint64_t block_size, uint32_t file) override;
    void load() override;
    // Replaces the name table by prefixes and packed remainders; the new block size.
    uint32_t build_compact();
};

// ---- mounting and lifetime

// The size of the header block from the first bytes of a file: 32 + 96 x (F + N), or -1 for a wrong
// magic, a short read or counts whose size does not fit 32 bits.
int64_t par_header_size(const void* first_bytes, uint32_t length);
// Mounts a header block (the whole file for kArchiveOnMemory) of block_size readable bytes: the new
// archive's handle, or 0.
uint32_t archive_mount(const char* path, void* block, uint64_t block_size, uint32_t file, uint32_t flags);
// Creates an archive whose file is read asynchronously; its handle at once, or 0.
uint32_t archive_open_async(const char* path, uint32_t flags, archive_load_callback callback, uint64_t user_value,
                            uint32_t queue_index, isl_allocator* allocator, const char* mount_path);
// Reads and mounts a file synchronously: the handle, or 0.
uint32_t archive_load_sync(const char* path, uint32_t flags, isl_allocator* allocator, const char* mount_path);
// The completion function of an archive's own file requests.
void archive_on_file_event(uint32_t file, uint32_t status, uint64_t archive);
uint32_t archive_unmount(uint32_t archive);
// The archive with one more reference, or null.
csl_archive* archive_acquire(uint32_t archive);
uint32_t archive_detach(uint32_t archive);
uint32_t archive_remount(uint32_t archive);
uint32_t archive_rebase(uint32_t archive, void* block);

struct archive_info_record {
    uint32_t flags;
    uint32_t size;
    const char* path;
    void* header;
};
uint32_t archive_info(uint32_t archive, archive_info_record* info);

// ---- enumeration

// The last archive along the path that holds the rest of it as a folder (0 when none); appends the
// handles of the archives mounted in the tree folder the path names.
uint32_t archive_list_at(const char* path, archive_handle_array* array);
// A directory handle (type 8) for the folder of the archive that the path names, or 0.
uint32_t archive_dir_open(uint32_t archive, const char* path);
// Fills the entry at the directory's position and advances; E_FAIL past the end.
uint32_t archive_dir_read(uint32_t directory, archive_dir_entry* entry);
uint32_t archive_dir_close(uint32_t directory);
// Copies file record index of the archive: 0, or E_FAIL (record all zero) for a bad archive or index.
uint32_t archive_file_entry(uint32_t archive, uint32_t index, par_file_entry* entry);
// Binary search over count records of 32 bytes, ascending: the matching record or null.
const void* archive_bsearch(const void* records, uint32_t count, const void* key,
                            int (*compare)(const void* key, const void* record));

// ---- member locations (the parent walk)

class isl_file_access;
// For a member's file object: the file that finally holds its bytes (0 when a link is stale), the
// absolute offset there and the file access that serves it. 0, or E_FAIL.
uint32_t archive_member_location(uint32_t member_file, uint32_t* final_file, uint64_t* offset,
                                 isl_file_access** access);

}  // namespace vqd
