// Feeds the character and heat-action data files to their in-place readers: the heat-action table (then
// its name resolution) and event timeline, face tables, the character info file and name-key lists. The
// first byte selects the reader; the rest, copied into an allocation of exactly its size, is the file. A
// read or write outside the file, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "src/face_table.h"
#include "src/file/file_hact.h"
#include "src/human_info.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/hact_writer.cpp"
#include "tests/support/human_data_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr uint32_t kReaders = 5;
volatile uint32_t g_sink;

// One file for each reader (the first byte selects it), both byte orders where the file has two.
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    HactCsvSpec table;
    HactEntrySpec a;
    a.name = "h_kick";
    a.conditions = {{14, "GROUP_A"}, {50, "COUNTER_B"}};
    a.flags.resize(1);
    a.flags[0].names[1] = "GROUP_A";
    a.actors.resize(1);
    a.actors[0].subs = {{18, "set_walk"}};
    table.entries = {a, HactEntrySpec{}};
    HactTevSpec tev;
    HactEventSpec text;
    text.kind = 6;
    text.text = "ABCDEFGH text of an event";
    text.offsets = {{4, 3}, {8, kTevMinusOne}, {12, kTevNone}, {340, 5}};
    HactEventSpec plain;
    plain.kind = 2;
    plain.text = "ABCD";
    plain.offsets = {{16, 0}, {364, 9}};
    tev.events = {text, plain};
    tev.seconds = {{1019, 7, "WXYZ words"}, {5, kTevMinusOne, "WXYZ"}};
    std::vector<std::string> out = {std::string(1, char(0)) + write_hact_csv(table),
                                    std::string(1, char(1)) + write_hact_tev(tev)};
    FaceRecord face;
    face.first = "face_bone";
    face.second = "limit";
    face.values = {1, 2, 3, 4, 5, 6, 7, 8};
    HumanInfoRecord info;
    info.name_index = 1;
    info.value2 = 3;
    for (bool big : {false, true}) {
        out.push_back(std::string(1, char(2)) + write_face_table({face, FaceRecord{}}, big));
        std::string infoFile = write_human_info({info, HumanInfoRecord{}}, {"man_a", "man_b"}, big);
        out.push_back(std::string(1, char(3)) + infoFile + human_name_key("man_b", big));
        out.push_back(std::string(1, char(4)) + write_name_key_list({"tex_a", "tex_b"}, big));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const uint32_t reader = data[0] % kReaders;
    const uint32_t bytes = uint32_t(size - 1);
    auto* file = static_cast<uint8_t*>(vqd::heap_alloc_tagged(bytes != 0 ? bytes : 1, "fuzz", __LINE__));
    if (file == nullptr) return 0;
    std::memcpy(file, data + 1, bytes);
    switch (reader) {
        case 0:
            if (HactCsvPrepare(file, bytes)) HactCsvResolveNames(file, bytes);
            break;
        case 1:
            g_sink = HactTevPrepare(file, bytes) ? 1 : 0;
            break;
        case 2:
            if (void* table = SwapFaceChannelData(file, bytes)) {
                ResolveFaceChannelBones(table, nullptr);
                g_sink = FaceTableCount(table);
            }
            break;
        case 3:
            if (ParseHumanInfoFile(file, bytes) != nullptr) {
                uint8_t key[32] = {};
                if (bytes >= 64) std::memcpy(key, file + bytes - 32, 32);
                if (const human_draw::CHumanInfo* info = FindHumanInfo(key))
                    g_sink = info->GetHeightClass() + info->GetVoiceKind();
                ReleaseHumanInfoFile(file);
            }
            break;
        default:
            g_sink = SwapNameKeyList(file, bytes);
            break;
    }
    vqd::heap_free(file);
    return 0;
}
