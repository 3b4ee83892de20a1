// The engine's public file interface on file handles (type 5): synchronous calls and asynchronous
// requests with completion callbacks. Paths go through the virtual file tree first: a path served by a
// mounted archive is bound to its member at once, a path below an archive that lacks it fails with 129,
// any other path is opened on disk through the current file access.
#pragma once

#include <cstdint>

#include "engine/system/file_object.h"

namespace vqd {

constexpr uint32_t kFileRequestFail = 0x80004005;  // E_FAIL

// ---- synchronous calls
uint32_t file_open_read(const char* path);
// Bytes read or -1.
int64_t file_read(uint32_t file, void* buffer, uint32_t count);
int64_t file_get_size(uint32_t file);
// origin 0 from the start, any other value from the position; the new position (clamped to 0 and the
// size) or -1 while a request is pending or for a compressed member.
int64_t file_seek(uint32_t file, int64_t offset, uint32_t origin);
// 0 or E_FAIL. Cancel or wait for a pending request first (file_request_wait).
uint32_t file_close(uint32_t file);
bool file_exists(const char* path);
uint32_t file_create_for_write(const char* path);
int64_t file_write(uint32_t file, const void* buffer, uint32_t count);
bool file_remove(const char* path);
// True when the directory was created or already exists.
bool dir_create(const char* path);
bool dir_remove(const char* path);

// ---- asynchronous requests (queue index 0-5, 0 served first)
uint32_t file_request_open(const char* path, file_callback_fn callback, uint64_t user_value, uint32_t queue_index);
uint32_t file_request_open_rc(uint32_t* file_out, const char* path, file_callback_fn callback, uint64_t user_value,
                              uint32_t queue_index);
uint32_t file_request_open_write(const char* path, file_callback_fn callback, uint64_t user_value,
                                 uint32_t queue_index);
// 0 queued; E_FAIL refused (the callback then gets 0x40100 / 0x50100 with code 133 or 134).
uint32_t file_request_read(uint32_t file, void* buffer, uint32_t count, file_callback_fn callback,
                           uint64_t user_value, uint32_t queue_index);
uint32_t file_request_write(uint32_t file, const void* buffer, uint32_t count, file_callback_fn callback,
                            uint64_t user_value, uint32_t queue_index);
uint32_t file_request_close(uint32_t file, file_callback_fn callback, uint64_t user_value, uint32_t queue_index);
// 0 after waiting for the pending request; 1 when none was pending; E_FAIL for a bad handle.
uint32_t file_request_sync(uint32_t file);
uint32_t file_request_status(uint32_t file);
// Cancels a pending request and keeps queued callbacks from running: 0; E_FAIL for a bad handle or when
// the reader refuses the cancel.
uint32_t file_request_wait(uint32_t file);
// The file object once no request and no callback of another thread is outstanding; null for a bad handle.
file_object* file_wait_idle(uint32_t file);
bool file_callbacks_suppressed(uint32_t file);

}  // namespace vqd
