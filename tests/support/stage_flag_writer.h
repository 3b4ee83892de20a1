// Builds "stage_flag.dat" tables for tests (little-endian, the format's only byte order): a record count, a
// stride, the records with the fields at their offsets, then one texture-pack stage per record.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelk_test {

struct StageFlagSpec {
    float waterHeight = 0.0f;
    float waterFlowX = 0.0f, waterFlowZ = 0.0f, waterParam = 0.0f;
    // Wind: yaw and pitch (16-bit angles), maximum and minimum power, period in seconds.
    int32_t windYaw = 0, windPitch = 0;
    float windMax = 0.0f, windMin = 0.0f, windPeriod = 0.0f;
    int32_t pendingLimitPlusOne = 0;
    uint32_t stageBits = 0;
    uint32_t timeBits = 0;
    uint32_t areaMask = 0;
    float nearClip = 0.0f, farClip = 0.0f, floorHeight = 0.0f;
    int32_t packStage = -1;
};

inline std::string StageFlagFile(const std::vector<StageFlagSpec>& records, uint32_t stride = 64,
                                 int64_t countOverride = -1) {
    auto put = [](std::string& out, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    std::string out(8 + records.size() * stride + records.size() * 4, '\0');
    put(out, 0, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(records.size()));
    put(out, 4, stride);
    for (size_t i = 0; i < records.size(); ++i) {
        const StageFlagSpec& r = records[i];
        const size_t p = 8 + i * stride;
        if (stride < 64) continue;
        put(out, p, bits(r.waterHeight));
        put(out, p + 4, bits(r.waterFlowX));
        put(out, p + 8, bits(r.waterFlowZ));
        put(out, p + 12, bits(r.waterParam));
        put(out, p + 16, uint32_t(r.windYaw));
        put(out, p + 20, uint32_t(r.windPitch));
        put(out, p + 24, bits(r.windMax));
        put(out, p + 28, bits(r.windMin));
        put(out, p + 32, bits(r.windPeriod));
        put(out, p + 36, uint32_t(r.pendingLimitPlusOne));
        put(out, p + 40, r.stageBits);
        put(out, p + 44, r.timeBits);
        put(out, p + 48, r.areaMask);
        put(out, p + 52, bits(r.nearClip));
        put(out, p + 56, bits(r.farClip));
        put(out, p + 60, bits(r.floorHeight));
        put(out, 8 + records.size() * stride + i * 4, uint32_t(r.packStage));
    }
    return out;
}

}  // namespace zelk_test
