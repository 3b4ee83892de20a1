/*
 * Runs an archive header probe as a chain of asynchronous file commands, answers two archive
 * queries and drives the input system with its pad vibration. The probe keeps its state in one
 * heap block whose address travels as the user value from step to step; probe_step reads the
 * finished command out of the completion word to choose the next one, and probe_finish reports and
 * then frees the block. On the input side, the pad count stored at the start limits which pad
 * records an update refreshes.
 */
#include "engine/system/facade.h"

#include <algorithm>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/input/input_system.h"
#include "engine/system/file_request.h"
#include "engine/system/handle.h"
#include "engine/system/lock_word.h"
#include "engine/system/pad_motor.h"
#include "engine/system/par_archive.h"
#include "engine/system/shell_hooks.h"
#include "engine/system/virtual_file_tree.h"

namespace vqd {

namespace {

// The header buffer is the target of an asynchronous read, so this block has to stay allocated
// until the last step has run.
struct probe_context {
    par_probe_callback callback;
    uint64_t user_value;
    uint64_t got;
    uint8_t header[kParHeaderBytes];
};

// The context is gone after this call, so a step returns at once without touching it again.
void probe_finish(probe_context* ctx, uint32_t completion, int64_t size) {
    if (ctx->callback != nullptr) ctx->callback(completion, size, ctx->user_value);
    mem_free(ctx);
}

// One step per completion: open, then read the header, then close, then report.
void probe_step(uint32_t file, uint32_t completion, uint64_t value) {
    auto* ctx = reinterpret_cast<probe_context*>(value);
    // After a failed open or read, a file that exists is closed without a callback, which keeps
    // this step from running a second time on a freed context. A failed close is not repeated.
    if (file_status_result(completion) != 0) {
        if (file != 0 && file_status_command(completion) != kFileCmdClose) file_request_close(file, nullptr, 0, kProbeQueue);
        probe_finish(ctx, completion, -1);
        return;
    }
    switch (file_status_command(completion)) {
        case kFileCmdOpen:
            file_request_read(file, ctx->header, kParHeaderBytes, &probe_step, value, kProbeQueue);
            return;
        case kFileCmdRead:
            if (file_object* o = file_object_get(file)) {
                rw_lock_read(&o->lock);
                // The handle is compared under the lock because the object may serve another file
                // by now; a count of 0 then makes the header count as missing.
                ctx->got = o->handle == file ? o->done : 0;
                spin_unlock_read(&o->lock);
            }
            file_request_close(file, &probe_step, value, kProbeQueue);
            return;
        case kFileCmdClose:
            // A file shorter than the header has none.
            probe_finish(ctx, completion, par_header_size(ctx->header, static_cast<uint32_t>(ctx->got)));
            return;
        default:
            probe_finish(ctx, completion, -1);
            return;
    }
}

}  // namespace

uint32_t par_header_probe(const char* path, par_probe_callback callback, uint64_t user_value) {
    auto* ctx = static_cast<probe_context*>(mem_alloc_zeroed(sizeof(probe_context), 16));
    if (ctx == nullptr) return kFacadeFail;
    ctx->callback = callback;
    ctx->user_value = user_value;
    // A refused open has already run the step, which reported and freed the context.
    return file_request_open(path, &probe_step, reinterpret_cast<uint64_t>(ctx), kProbeQueue) != 0 ? 0 : kFacadeFail;
}

uint32_t vfs_archive_of(const char* path) {
    uint32_t archive = 0;
    return vfs_find(&archive, nullptr, path) == 0 ? archive : 0;
}

const par_file_entry* archive_member_record(uint32_t handle, uint32_t index, const void** data) {
    if (data != nullptr) *data = nullptr;
    // The lock covers both the lookup and the record access, and its result has to be handed back
    // to the matching unlock.
    const bool recursive = archive_lock_shared();
    auto* archive = static_cast<csl_archive*>(handle_lookup(handle, kHandleTypeArchive));
    const par_file_entry* record = archive != nullptr ? archive->file_record(index) : nullptr;
    if (record != nullptr && data != nullptr && (archive->flags & kArchiveOnMemory))
        *data = static_cast<const uint8_t*>(archive->header) + par_data_offset(*record);
    archive_unlock_shared(recursive);
    return record;
}

uint32_t g_input_pad_count = 0;

int32_t input_system_start(const void* binding_data, uint32_t pad_count, void* instance, void* window, uint8_t flag) {
    g_input_pad_count = pad_count;
    return input_start(binding_data, pad_count, instance != nullptr ? instance : ProgramInstanceHandle,
                       window != nullptr ? window : MainWindowHandle, 0, flag);
}

void input_system_update(uint32_t argument) {
    input_update(argument);
    // A failed start leaves the count set but no records: only records the input system holds are sent.
    const library_context* c = g_library_context;
    auto* pads = static_cast<pad_state*>(c->input_device_table);
    // Started with 4 pads while the input system holds 2, this gives 2; without a table it gives
    // 0.
    const uint32_t count = pads != nullptr ? std::min(g_input_pad_count, c->input_device_count) : 0;
    for (uint32_t i = 0; i < count; ++i) pad_output_refresh(&pads[i]);
}

void input_system_stop() { input_stop(); }

void pad_output_refresh(pad_state* pad) {
    if (pad->motor_large == pad->sent_on && pad->motor_small == pad->sent_strength) {
        pad_output(pad, nullptr);
        return;
    }
    // Strength comes first, then the on flag widened to a full byte: motor_small 0x40 with
    // motor_large 1 sends 0x40, 0xFF.
    const uint8_t command[2] = {pad->motor_small, static_cast<uint8_t>(pad->motor_large != 0 ? 0xFF : 0x00)};
    pad_output(pad, command);
    // Remembering what was sent makes the next refresh with equal values take the branch without a
    // command.
    pad->sent_on = pad->motor_large;
    pad->sent_strength = pad->motor_small;
}

}  // namespace vqd
