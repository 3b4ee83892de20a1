// Reads arbitrary bytes as a stage placement file: any read outside the buffer is a finding, and so is a refused file that
// was changed, or an accepted one whose records or texts do not lie inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/msg/file_ccc.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/ccc_data_writer.cpp"
#include "tests/support/msg_script_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> SeedsCccPacPlacement() {
    zelk_test::PlacementRecordSpec talk;
    talk.id = 1;
    talk.hasImage = true;
    talk.image = zelk_test::one_talk_image({{"Hello.", -1, {}, false}});
    talk.params = std::string(64, '\0');
    zelk_test::ccc_put_be32(talk.params, 16, 0xFFFFFFFFu);
    zelk_test::PlacementRecordSpec group;
    group.id = 2;
    group.group = true;
    group.members = {0, 2};
    zelk_test::PlacementRecordSpec borrow;
    borrow.id = 3;
    borrow.lender = 1;
    borrow.params = std::string(32, '\0');
    return {zelk_test::write_pac_placement({talk, group, borrow}), zelk_test::write_pac_placement({})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, SeedsCccPacPlacement);
    vqd::debug_set_enabled(0);
    return 0;
}

namespace {
const uint8_t* g_base = nullptr;
size_t g_size = 0;
void Inside(const void* p, size_t n) {
    const auto* q = static_cast<const uint8_t*>(p);
    if (q < g_base || q > g_base + g_size || n > size_t(g_base + g_size - q)) std::abort();
}
void Walk(uint8_t* buffer);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    g_base = buffer;
    g_size = size;
    if (!ConvertCCCDispose(buffer, size)) {
        if (size != 0 && std::memcmp(buffer, data, size) != 0) std::abort();
    } else {
        Walk(buffer);
    }
    std::free(buffer);
    return 0;
}

namespace {
void Walk(uint8_t* buffer) {
    const auto* d = reinterpret_cast<const SCCCDispose*>(buffer);
    for (uint32_t i = 0; i < d->recordCount; ++i) {
        SCCCDisposeRecord* r = d->Record(i);
        Inside(r, sizeof *r);
        if (SMsgHeader* image = r->Image()) {
            Inside(image, sizeof *image);
            ConvertCheckedMsgImage(image);  // checked whole with the file
            for (int32_t m = 0; m < image->msgCount; ++m) {
                const SMsgEntry* entry = image->Message(m);
                if (entry == nullptr) break;  // no message table
                Inside(entry, sizeof *entry);
                for (int32_t t = 0; t < entry->talkCount; ++t)
                    if (const SMsgTalk* talk = entry->Talk(t)) Inside(talk, sizeof *talk);
            }
        }
        if (r->Params() != nullptr) Inside(r->Params(), DisposeParamBytes(d, g_size, r));
    }
}
}  // namespace
