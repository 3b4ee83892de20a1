#include "tests/support/wanderer_placement_writer.h"

#include <cstring>

namespace test_support {

namespace {

void WandererPut32(std::vector<uint8_t>& out, size_t at, uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

std::vector<uint8_t> WandererRecordBytes(const WandererCommandRecordSpec& spec, size_t lead, bool bigEndian) {
    constexpr size_t kRecord = 60;
    std::vector<uint8_t> out(lead + kRecord, 0);
    auto addText = [&](const std::string& text, size_t field) {
        const size_t at = out.size();
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
        WandererPut32(out, lead + field, uint32_t(at - (lead + field)), bigEndian);
    };
    for (int i = 0; i < 3; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &spec.position[i], 4);
        WandererPut32(out, lead + 4 * size_t(i), bits, bigEndian);
    }
    out[lead + 12 + (bigEndian ? 1 : 0)] = uint8_t(spec.heading);
    out[lead + 12 + (bigEndian ? 0 : 1)] = uint8_t(spec.heading >> 8);
    WandererPut32(out, lead + 32, spec.placementFlags, bigEndian);
    out[lead + 40] = spec.variation;
    out[lead + 41] = spec.groupKind;
    if (!spec.noChipName) addText(spec.chipName, 16);
    if (!spec.model.empty()) addText(spec.model, 20);
    if (!spec.data.empty()) addText(spec.data, 24);
    addText(spec.actionSet, 28);
    for (int i = 0; i < 4; ++i) WandererPut32(out, lead + 44 + 4 * size_t(i), spec.words[i], bigEndian);
    while (out.size() % 4 != 0) out.push_back(0);
    return out;
}

}  // namespace

std::vector<uint8_t> WriteWandererCommandRecord(const WandererCommandRecordSpec& spec, size_t lead) {
    return WandererRecordBytes(spec, lead, false);
}

std::vector<uint8_t> WriteWandererPlacement(uint32_t id, const WandererCommandRecordSpec& spec, bool bigEndian,
                                            uint8_t recordFlags) {
    std::vector<uint8_t> out = WandererRecordBytes(spec, kWandererPlacementHeaderSize, bigEndian);
    std::memcpy(out.data(), &id, 4);
    // The header's own words stay in the machine's order: the record set reads them before any fix-up.
    const uint32_t offset = uint32_t(kWandererPlacementHeaderSize - 8);
    std::memcpy(out.data() + 8, &offset, 4);
    out[12] = recordFlags;
    return out;
}

}  // namespace test_support
