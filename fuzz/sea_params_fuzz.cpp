// Feeds arbitrary bytes as a sea data file and as a sea-override timeline element: the file block is read,
// upgraded and put in force, the override player begins and ends on the element, and the wave model is
// asked at a few points with whatever the block holds. The bytes sit in an allocation of exactly their
// size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_sea.h"

namespace {

class FuzzSea : public EffectSea {
public:
    void Take(const uint8_t* bytes, size_t size) {
        SeaParams block;
        if (ReadSeaParams(&block, bytes, size)) {
            m_fileBlock = block;
            UpgradeSeaParams(&m_fileBlock);
        }
        MergeParameters();
        DeriveParameters();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    FuzzSea sea;
    sea.Take(bytes.get(), size);

    EffectCmnData element;
    element.kind = bytes.get();
    element.kindSize = uint32_t(size);
    EffectEventParams params;
    params.element = &element;
    EffectSeaDataOverriderEventPlayer player;
    if (player.Begin(params)) sea.MergeParameters();
    sea.DeriveParameters();
    const float points[3][4] = {{0, 0, 0, 1}, {10, -0.5f, 3, 1}, {-200, 2, 90, 1}};
    for (const auto& p : points) {
        float out[4], plane[4];
        sea.GetSurfacePoint(out, p);
        sea.GetSurfacePlane(p, plane);
    }
    player.End();
    return 0;
}
