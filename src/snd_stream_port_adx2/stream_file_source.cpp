/*
 * Gives the sound kit a callback that reads the fixed-size header of a stream file through the
 * engine's file layer and parses it into the kit's info record.
 */
#include "src/snd_stream_port_adx2/stream_file_source.h"

#include <cstdint>

#include "engine/system/file_request.h"
#include "platform/sound/kit.h"
#include "platform/sound/stream_file_format.h"

namespace {
namespace stream_file_source {

bool ReadHeader(const char* path, plat::sound::stream_file_info* out, void* /*user*/) {
    if (path == nullptr || path[0] == '\0') return false;
    const uint32_t file = vqd::file_open_read(path);
    if (file == 0) return false;
    uint8_t head[plat::sound::kStreamFileHeaderSize];
    const int64_t got = vqd::file_read(file, head, sizeof head);
    vqd::file_close(file);
    // A file shorter than the header fails here, so the parser gets a full buffer.
    return got == static_cast<int64_t>(sizeof head) && plat::sound::parse_stream_file_header(head, sizeof head, out);
}

}  // namespace stream_file_source
}  // namespace

void InstallStreamFileSource() { plat::sound::set_stream_file_source(&stream_file_source::ReadHeader, nullptr); }
