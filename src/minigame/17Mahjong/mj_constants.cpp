/*
 * Supplies fixed camera vectors and starting draw records for tiles, and derives a record's draw
 * switches from its flags. The templates are const, so placing or preparing a tile works on a
 * copy.
 */
#include "src/minigame/17Mahjong/mj_constants.h"

namespace mng_mahjong {

namespace {

constexpr MjTileDrawRecord MjTemplate(int32_t flags, float x, float y, float z, int32_t rx, int32_t ry, int32_t rz) {
    return MjTileDrawRecord{flags,   {x, y, z}, {rx, ry, rz}, {1.0f, 1.0f, 1.0f}, {1.0f, 0.75f, 0.75f, 0.75f},
                            -1,      -1,        {},           false,              false,
                            false};
}

}  // namespace

const MjVector4 g_MjCameraEye[2] = {{0.0f, 0.7029412f, 0.267f, 0.0f}, {0.0f, 0.65f, 0.0f, 0.0f}};
const MjVector4 g_MjCameraLookAt[2] = {{0.0f, 0.5079411f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
// The second view looks straight down the y axis, so its up vector has to be -z; +y would be
// parallel to the view and leave the roll undefined.
const MjVector4 g_MjCameraUp[2] = {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f, 0.0f}};

// Opposite entries are not exact mirrors: y is -15.99 against 15.9, and entry 0 alone has z 5.
const MjTileDrawRecord g_MjHandTemplates[4] = {
    MjTemplate(1, -12.0f, -15.99f, 5.0f, 16384, 0, 32768),
    MjTemplate(1, 20.1f, -13.0f, 0.0f, 16384, 0, -16384),
    MjTemplate(1, 12.0f, 15.9f, 0.0f, 16384, 0, 0),
    MjTemplate(1, -20.1f, 13.0f, 0.0f, 16384, 0, 16384),
};
const MjTileDrawRecord g_MjDiscardTemplates[4] = {
    MjTemplate(1, -5.01f, -5.9f, 0.0f, 16384, 0, 32768),
    MjTemplate(1, 10.1f, -6.01f, 0.0f, 16384, 0, -16384),
    MjTemplate(1, 5.01f, 5.9f, 0.0f, 16384, 0, 0),
    MjTemplate(1, -10.1f, 6.01f, 0.0f, 16384, 0, 16384),
};
const MjTileDrawRecord g_MjDoraTemplate = MjTemplate(5, -2.355f, -2.0f, 1.4f, -16384, 0, 32768);

void MjPrepareTileRecord(MjTileDrawRecord& record) {
    // Every bit of the mask must match, not just one.
    record.translucent = (record.flags & kMjDrawTranslucentMask) == kMjDrawTranslucent;
    record.untinted = (record.flags & kMjDrawTinted) == 0;
    record.prepared = true;
}

}  // namespace mng_mahjong
