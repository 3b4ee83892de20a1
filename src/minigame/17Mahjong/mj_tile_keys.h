// The name keys of the tile face textures, fixed at start-up so that the tile drawer looks the textures up by
// key once and can tell which of the tile model's own texture slots are the face placeholders it swaps.
#pragma once

#include <array>
#include <cstdint>

namespace mng_mahjong {

constexpr int32_t kMjFaces = 38;
constexpr int32_t kMjFaceKeys = kMjFaces * 2;
constexpr const char* kMjTileModel = "data/minigame/mahjong/o_mn_mj_pai_prg000.gmd";

struct MjNameKey {
    uint8_t bytes[32];
    bool operator==(const MjNameKey& o) const;
};

// Entry 2f is face f's diffuse texture ("..._d"), 2f + 1 its normal texture ("..._n").
extern const std::array<MjNameKey, kMjFaceKeys> g_MjFaceKeys;
// The names of the face textures the tile model itself carries.
extern const MjNameKey g_MjPlaceholderDiffuseKey;
extern const MjNameKey g_MjPlaceholderNormalKey;
// The tile's world matrix; the drawer fills it.
extern float g_MjTileMatrix[4][4];

// The face code of face f ("1M" ... "aka5P"), null outside 0-37.
const char* MjFaceCode(int32_t face);
// Writes the texture name of face f into out ("o_mn_majan_pai_<code>_d" or "_n"); false outside 0-37.
bool MjFaceTextureName(int32_t face, bool normal, char* out, uint32_t size);

}  // namespace mng_mahjong
