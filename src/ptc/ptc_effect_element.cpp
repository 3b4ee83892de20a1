#include "src/ptc/ptc_effect_element.h"

#include <cstring>

namespace {
int32_t I32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float F32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

bool PtcReadEffectElement(const uint8_t* data, size_t size, PtcEffectElement* out) {
    if (data == nullptr || out == nullptr || size < kPtcElementHead) return false;
    *out = PtcEffectElement{};
    out->effectId = I32(data + 4);
    std::memcpy(&out->flags, data + 8, 4);
    // The pair handed to the instance's parameter override: the value at 12 and the one at 80, each read
    // only when the data reaches it.
    if (size >= kPtcElementOverrideFirst + 4) out->overridePair[0] = F32(data + kPtcElementOverrideFirst);
    if (size >= kPtcElementOverrideSecond + 4) out->overridePair[1] = F32(data + kPtcElementOverrideSecond);
    if (size < kPtcElementPlacement) return true;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) out->rows[r][k] = F32(data + 16 + 16 * r + 4 * k);
    for (int k = 0; k < 4; ++k) out->offset[k] = F32(data + 64 + 4 * k);
    for (int k = 0; k < 3; ++k) out->scale[k] = F32(data + 84 + 4 * k);
    out->distance = F32(data + 96);
    out->height = F32(data + 100);
    return true;
}

bool PtcReadRecordedEntity(const uint8_t* payload, size_t size, PtcRecordedEntity* out) {
    if (payload == nullptr || out == nullptr || size < kPtcRecordedEntityHead) return false;
    // A self-relative offset from the field at `at` to `bytes` bytes that must lie inside the payload.
    const auto target = [&](size_t at, size_t bytes) -> const uint8_t* {
        const int64_t where = int64_t(at) + I32(payload + at);
        if (where < 0 || uint64_t(where) > size || size - uint64_t(where) < bytes) return nullptr;
        return payload + where;
    };
    const uint8_t* id = target(16, 4);
    const uint8_t* offset = target(20, 12);
    if (id == nullptr || offset == nullptr) return false;
    *out = PtcRecordedEntity{};
    out->effectId = I32(id);
    for (int k = 0; k < 3; ++k) {
        out->offset[k] = F32(offset + 4 * k);
        out->position[k] = F32(payload + 4 * k);
    }
    out->angle = I32(payload + 12) & 0xFFFF;
    return true;
}
