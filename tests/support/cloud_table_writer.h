// Fixtures of the cloud layers' parameter tables (count, record size, records of 192 bytes) and of the sky
// scattering's 31-word parameter records, in either byte order.
#pragma once

#include <cstdint>
#include <vector>

#include "src/effect/effect_cloud.h"
#include "src/effect/effect_sky_scatter.h"

namespace zelk_test {

// A table of the records; count and record size may be given wrong to make bad data.
std::vector<uint8_t> WriteCloudParamTable(const std::vector<EffectCloudParams>& records, int64_t count = -1,
                                          uint32_t recordSize = kCloudParamRecordSize);
std::vector<uint8_t> WriteSkyScatterParams(const EffectSkyScatterParams& params, bool bigEndian);

}  // namespace zelk_test
