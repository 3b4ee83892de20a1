// Hands arbitrary bytes to the gaze hit-sphere reader, then casts rays through the records it kept with
// every bone placed: any read outside the buffer or the tables is a finding.
#include <cstdint>
#include <vector>

#include "src/minigame/01Cabaret/club_gaze_hits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    GazeHitSphere records[kGazeHitRecords];
    const GazeHitParse result = ParseGazeHitData(bytes.empty() ? nullptr : bytes.data(), bytes.size(), records);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GazeRayScene scene;
    for (const float*& m : scene.boneWorld) m = kIdentity;
    const float origin[3] = {0.0f, 0.0f, -5.0f};
    const float dir[3] = {0.0f, 0.0f, 1.0f};
    volatile int32_t sink = PickGazeSphere(records, scene, origin, dir) + int32_t(result);
    (void)sink;
    return 0;
}
