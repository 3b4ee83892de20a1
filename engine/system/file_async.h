// An asynchronous file reader: one thread that carries out queued file commands (open, open for writing,
// close, read, write, cached read) through a file access, long reads in pieces of at most 64 KB with a
// requeue between pieces, six queue indices served lowest first. Reader 0 serves files on disk, reader 1
// members of mounted archives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/system/critical_section.h"

namespace vqd {

class isl_file_access;

// Where a reader finds its file access; read afresh for every command, so a replacement takes effect at
// the next one.
using file_access_source = isl_file_access* (*)();

constexpr uint32_t kFileQueueCount = 6;
constexpr uint32_t kFileReadPiece = 0x10000;
constexpr uint32_t kFileDeferMs = 1000;

// One queued command (24 bytes).
struct file_async_request {
    file_async_request* link;
    uint32_t file;
    uint32_t lock;    // spin lock word
    uint32_t status;  // vqd::file_status_word
    uint32_t cancel;
};
static_assert(sizeof(file_async_request) == 24);

struct file_async_queue {
    file_async_request* first;
    file_async_request* last;
    uint32_t lock;
    uint32_t count;
};

struct file_async_reader {
    uint32_t semaphore;
    uint32_t thread;
    file_access_source source;
    file_async_request* nodes;
    uint32_t node_count;
    uint32_t stop;
    uint32_t served;  // file handle whose command is running, 0 when idle
    critical_section section;
    file_async_queue free_nodes;
    file_async_queue continued[kFileQueueCount];
    file_async_queue fresh[kFileQueueCount];
    // Deferral state of the thread.
    uint32_t hold;
    int64_t hold_stamp;
    uint32_t hold_windows;  // how many hold windows have begun (read by tests; reader thread writes)
    uint32_t number;  // the number in the thread's name

    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Builds the nodes and queues and starts "vqd::file_async(%d)"; check ok() afterwards.
    file_async_reader(file_access_source source, uint32_t node_count);
    // Drains the queued requests, ends the thread and releases everything.
    ~file_async_reader();
    file_async_reader(const file_async_reader&) = delete;
    file_async_reader& operator=(const file_async_reader&) = delete;

    bool ok() const { return thread != 0 && semaphore != 0 && nodes != nullptr && section_ready; }

    // Queues command (1-6) on queue index (0-5; larger values take 5). Nothing for a dead handle.
    void submit(uint32_t file, uint32_t command, uint32_t queue_index);
    // 0 cancelled or already completed; 1 not a live file or no request; E_FAIL for a close.
    uint32_t cancel(uint32_t file);
    // The status word of the handle's request: the node's while one is assigned, else the file object's;
    // 0 for a bad handle.
    uint32_t request_status(uint32_t file);

    bool section_ready;
};

// Numbers the next reader's thread from 0 again (the file-system start creates readers 0 and 1).
void file_async_reset_numbering();

}  // namespace vqd
