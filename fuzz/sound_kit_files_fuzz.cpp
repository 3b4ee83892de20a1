// Feeds arbitrary bytes to the sound kit as a cue sheet and as a stream file. The sheet is sized and loaded
// as the sheet slots do, and when taken every cue is asked for its id and its AISAC control names, then set
// on a player that starts, gets each control and stops; the same bytes are read as a stream file's header
// through the stream file source and played. A read outside the bytes, a name that does not end, a leak, a
// crash or memory that grows beyond what the bytes could describe is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sound/control.h"
#include "platform/sound/kit.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/sound_data_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

namespace ps = plat::sound;

volatile size_t g_soundKitSink = 0;

struct StreamBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

bool ServeStreamBytes(const char*, ps::stream_file_info* out, void* user) {
    const auto* s = static_cast<const StreamBytes*>(user);
    return ps::parse_stream_file_header(s->data, static_cast<uint32_t>(s->size), out);
}

std::vector<std::string> Seeds() {
    return {zelk_test::write_test_cue_sheet({{3, "hit", 100, 0, {}}, {7, "engine", 0, 2, {"Distance", "Filter"}}}),
            zelk_test::write_test_cue_sheet(zelk_test::numbered_cues(4)), zelk_test::write_test_cue_sheet({}),
            zelk_test::write_test_stream_file(2, 44100, 44100), zelk_test::write_test_stream_file(6, 48000, 0)};
}

void WalkSheet(const uint8_t* data, size_t size, ps::player* p) {
    const int32_t work = ps::cue_sheet_work_size(data, static_cast<int32_t>(size));
    if (work <= 0) return;
    std::vector<uint8_t> block(static_cast<size_t>(work));
    ps::cue_sheet* sheet = ps::load_cue_sheet(data, static_cast<int32_t>(size), block.data(), work);
    if (sheet == nullptr) __builtin_trap();  // sized, so it must load
    const int32_t count = ps::cue_sheet_cue_count(sheet);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (!ps::cue_sheet_cue_id(sheet, i, &id)) __builtin_trap();
        const int32_t controls = ps::cue_sheet_aisac_count(sheet, id);
        ps::player_set_cue(p, sheet, id);
        ps::player_start(p);
        for (int32_t k = 0; k <= controls; ++k) {
            const char* name = ps::cue_sheet_aisac_name(sheet, id, k);
            if ((name == nullptr) != (k == controls)) __builtin_trap();
            if (name == nullptr) continue;
            g_soundKitSink = g_soundKitSink + std::strlen(name);
            ps::player_set_aisac(p, name, 0.5f);
        }
        ps::player_update(p);
        ps::player_stop_now(p);
    }
    ps::release_cue_sheet(sheet);
}

void PlayStream(const uint8_t* data, size_t size, ps::player* p) {
    StreamBytes bytes{data, size};
    ps::set_stream_file_source(&ServeStreamBytes, &bytes);
    ps::player_set_file(p, "data/snda2/stream/fuzz.adx");
    const uint32_t id = ps::player_start(p);
    ps::playback_format format;
    if (ps::playback_get_format(id, &format)) g_soundKitSink = g_soundKitSink + size_t(format.samples);
    ps::control().advance_us(1000);
    ps::player_stop_now(p);
    ps::set_stream_file_source(nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes sit in an allocation of exactly their size, so that any overrun is seen.
    std::vector<uint8_t> file(data, data + size);
    const uint8_t* bytes = file.empty() ? nullptr : file.data();
    ps::control().reset();
    ps::library_config config;
    std::vector<uint8_t> work(static_cast<size_t>(ps::library_work_size(config)));
    if (!ps::initialize_library(config, work.data(), static_cast<int32_t>(work.size()))) __builtin_trap();
    ps::player_config playerConfig;
    std::vector<uint8_t> playerWork(static_cast<size_t>(ps::player_work_size(playerConfig)));
    ps::player* p = ps::create_player(playerConfig, playerWork.data(), static_cast<int32_t>(playerWork.size()));
    if (p == nullptr) __builtin_trap();
    WalkSheet(bytes, file.size(), p);
    PlayStream(bytes, file.size(), p);
    ps::destroy_player(p);
    ps::control().reset();
    return 0;
}
