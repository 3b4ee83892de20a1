// Entry points through which the game reaches engine services without touching their internals: the
// ".par" header probe of the game's file manager, two archive queries, and the start, update and stop of
// the input system with each pad's vibration output.
#pragma once

#include <cstdint>

namespace vqd {

struct par_file_entry;
struct pad_state;

constexpr uint32_t kFacadeFail = 0x80004005;  // E_FAIL
constexpr uint32_t kProbeQueue = 3;

// Told once when a probe ends: the completion value of the last file step, the header-block size (or -1
// when the file could not be read or is no archive) and the user value. Runs on a file thread.
using par_probe_callback = void (*)(uint32_t completion, int64_t header_size, uint64_t user_value);

// Opens the file, reads its first 32 bytes and closes it, all asynchronously: 0 when the probe started,
// E_FAIL when it could not (the callback has then already run with -1).
uint32_t par_header_probe(const char* path, par_probe_callback callback, uint64_t user_value);
// The handle of the mounted archive that serves the path, 0 when none does.
uint32_t vfs_archive_of(const char* path);
// The archive's 32-byte record of a file, or null for a dead handle or an index past the table; data gets
// the member's bytes for an archive held in memory, else null.
const par_file_entry* archive_member_record(uint32_t archive, uint32_t index, const void** data);

// Pads the input system was last started with.
extern uint32_t g_input_pad_count;

// Stores the pad count and starts the input system; a null instance or window stands for the program's
// own (ProgramInstanceHandle, MainWindowHandle). The input start's result: 0 or negative.
int32_t input_system_start(const void* binding_data, uint32_t pad_count, void* instance, void* window, uint8_t flag);
// The input update, then every pad's vibration output.
void input_system_update(uint32_t argument);
void input_system_stop();
// Sends the pad's vibration to its output when the on flag or the strength changed since the last send;
// otherwise gives the output a turn without a command (which ends a finished vibration).
void pad_output_refresh(pad_state* pad);

}  // namespace vqd
