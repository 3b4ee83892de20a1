/*
 * Every number goes through PutWord as four bytes, appended without padding, so the order of
 * statements in a record builder is the record's layout. EffectDataBlock wraps finished records
 * behind a count and an offset table, and ShockWaveBlock feeds it the parameter record first, then
 * the placement record. No state is kept between calls.
 */
#include "tests/support/body_effect_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
void PutWord(Bytes& out, uint32_t w) {
    // Shifting fixes the byte order whatever the host's: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
}
void PutBodyEffectFloat(Bytes& out, float f) { PutWord(out, FloatWord(f)); }
}  // namespace

uint32_t FloatWord(float value) {
    // Copies the bits, where a cast would convert the value: 1.0f gives 0x3F800000, not 1.
    uint32_t w;
    std::memcpy(&w, &value, 4);
    return w;
}

Bytes EffectKindData(int32_t type, const std::vector<uint32_t>& words) {
    Bytes out;
    PutWord(out, uint32_t(type));
    for (uint32_t w : words) PutWord(out, w);
    return out;
}

Bytes ShockWaveParamRecord(const ShockWaveParamSpec& s) {
    Bytes out;
    PutWord(out, uint32_t(s.shape));
    PutWord(out, uint32_t(s.drawKind));
    for (float f : {s.life, s.radius, s.growth, s.width, s.valueA, s.valueB, s.planeScale, s.planeOffset})
        PutBodyEffectFloat(out, f);
    PutWord(out, uint32_t(s.vectorFlag));
    for (float f : s.vector) PutBodyEffectFloat(out, f);
    return out;
}

Bytes ShockWavePlacementRecord(const ShockWavePlacementSpec& s) {
    Bytes out;
    for (float f : s.position) PutBodyEffectFloat(out, f);
    for (float f : s.direction) PutBodyEffectFloat(out, f);
    for (float f : s.direction2) PutBodyEffectFloat(out, f);
    PutBodyEffectFloat(out, s.range);
    return out;
}

Bytes EffectDataBlock(const EffectDataBlockSpec& spec) {
    Bytes out;
    const size_t n = spec.records.size();
    // An override changes this word only; the table still gets n entries.
    PutWord(out, spec.countOverride >= 0 ? uint32_t(spec.countOverride) : uint32_t(n));
    // For records of 56 and 40 bytes the offsets are 4 + 8 * 2 = 20 and 20 + 4 + 56 = 80.
    uint32_t offset = uint32_t(4 + 8 * n);
    for (size_t i = 0; i < n; ++i) {
        // The override list may be shorter than the records; entries past its end count as -1.
        const int64_t o = i < spec.offsetOverrides.size() ? spec.offsetOverrides[i] : -1;
        PutWord(out, o >= 0 ? uint32_t(o) : offset);
        PutWord(out, 0);
        // Advances by the real size even after an override, so later entries stay correct.
        offset += uint32_t(4 + spec.records[i].size());
    }
    for (const Bytes& r : spec.records) {
        PutWord(out, 0);  // the record's header word
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

Bytes ShockWaveBlock(const ShockWaveParamSpec& param, const ShockWavePlacementSpec& placement) {
    EffectDataBlockSpec spec;
    spec.records = {ShockWaveParamRecord(param), ShockWavePlacementRecord(placement)};
    return EffectDataBlock(spec);
}

}  // namespace zelk_test
