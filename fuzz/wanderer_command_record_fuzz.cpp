// Feeds chip command records (and the same bytes as a placed passer-by's payload) to the translator and the
// placement readers: a read outside the record, a text that runs past it, a chip left in the pool after the
// release or a crash is a finding.
#include <cstdint>
#include <vector>

#include "src/entity/translator.h"
#include "src/human.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/wanderer.h"

namespace {
volatile float g_wandererRecordSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> record(data, data + size);
    const uint8_t* bytes = record.empty() ? nullptr : record.data();
    static Human owner;
    static WandererTranslator* t = EnsureWandererTranslator(&owner);
    AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
    const uint32_t freeBefore = AIChipPool::FreeCount();
    t->SetFromRecord(bytes, record.size());
    t->AppendFromRecord(bytes, record.size());
    t->Step();
    t->Release();
    if (AIChipPool::FreeCount() != freeBefore) __builtin_trap();
    uint32_t word = 0;
    float f = 0, offset[4];
    ReadPlacementParameterWord(bytes, record.size(), 3, &word);
    ReadPlacementParameterFloat(bytes, record.size(), 0, &f);
    ReadPlacementCollisionOffset(bytes, record.size(), offset);
    const char* chip = ReadPlacementText(bytes, record.size(), 16);
    g_wandererRecordSink = f + offset[0] + float(word & 0xFF) + (chip != nullptr ? float(chip[0]) : 0.0f);
    return 0;
}
