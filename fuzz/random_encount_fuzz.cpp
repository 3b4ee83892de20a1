// Feeds street-encounter tables to the loader's data hook (the input, copied into an allocation of exactly its
// size, is the file) and then runs every look-up over what was taken. A read outside the file, a division by
// zero, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_random_encount.h"
#include "src/mission/mt_random.h"
#include "fuzz/fuzz_file_delivery.h"

namespace {

volatile uint32_t g_encountSink;

void Walk(const CFileRandomEncount& f) {
    uint32_t sum = uint32_t(f.FindStageRow()) + f.GetRank() + f.GetDensity(0) + f.GetDensity(140);
    for (int32_t area : {0, 1, 140}) {
        if (const EncounterAreaRow* r = f.FindAreaRow(area)) sum += r->battle[4];
    }
    for (int32_t rank = -1; rank < 8; ++rank) sum += f.DrawCoreCount(rank) + f.DrawOrdinaryCount(rank);
    int32_t out[64];
    for (int32_t code : {0, -1, -2, 5}) {
        for (int32_t i = -1; i < 40; ++i) {
            if (const EncounterGroupEntry* e = f.GetGroupEntry(code, i)) {
                for (const char* t : {e->groupName, e->listName, e->heldObject})
                    if (t != nullptr) sum += uint32_t(std::strlen(t));
            }
        }
        for (uint32_t key = 0; key < 6; ++key) {
            for (bool b : {false, true}) {
                sum += uint32_t(f.PickGroupEntry(key & 1, key, code, b));
                for (int32_t mode = 0; mode < 3; ++mode)
                    sum += f.ListGroupEntries(out, 64, int32_t(key & 1), key, code, b, int32_t(key) - 1, mode);
            }
        }
    }
    for (uint32_t key = 0; key < 6; ++key) sum += f.DrawRewardKind(key);
    for (uint32_t g = 0; g < 6; ++g) {
        for (uint32_t row = 0; row < 12; ++row) {
            const EncounterRewardCell c = f.DrawRewardCell(g, row);
            sum += c.money + c.itemId;
        }
    }
    g_encountSink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMtRandom random;
    g_pMtRandom = &random;
    std::vector<uint8_t> file(data, data + size);
    CFileRandomEncount f("random_encount.bin", 2, kFileLoadAlloc, 0);
    DeliverLoadedBytes(f, file);
    Walk(f);
    f.buffer = nullptr;
    return 0;
}
