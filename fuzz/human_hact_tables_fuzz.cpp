// Feeds the character and heat-action data files to their in-place readers: the heat-action table (then
// its name resolution) and event timeline, face tables, the character info file and name-key lists. The
// first byte selects the reader; the rest, copied into an allocation of exactly its size, is the file. A
// read or write outside the file, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>

#include "engine/base/heap.h"
#include "src/face_table.h"
#include "src/file/file_hact.h"
#include "src/human_info.h"

namespace {

constexpr uint32_t kReaders = 5;
volatile uint32_t g_sink;

}  // namespace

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
