/*
 * Turns the texture name of each tile face into a 32-byte key once, during static initialisation,
 * so later lookups compare bytes instead of building names. MjFaceTextureName formats a name from
 * the code table, MjKeyOfName makes the key, and MjBuildFaceKeys fills the table in diffuse,
 * normal pairs.
 */
#include "src/minigame/17Mahjong/mj_tile_keys.h"

#include <cstdio>
#include <cstring>

#include "src/fighter/name_key.h"

namespace mng_mahjong {

namespace {

// Indexed by face number. Entry 34, the invalid face, repeats the "haku" of 31, so key pairs 62/63
// and 68/69 are equal.
constexpr const char* kMjFaceCodes[kMjFaces] = {
    "1M",  "2M",  "3M",  "4M",  "5M",  "6M",  "7M",  "8M",   "9M",   "1S",    "2S",    "3S",    "4S",
    "5S",  "6S",  "7S",  "8S",  "9S",  "1P",  "2P",  "3P",   "4P",   "5P",    "6P",    "7P",    "8P",
    "9P",  "ton", "nan", "sya", "pe",  "haku", "hatu", "tyun", "haku", "aka5M", "aka5S", "aka5P",
};

MjNameKey MjKeyOfName(const char* name) {
    MjNameKey k{};
    MakeNameKey(k.bytes, name);
    return k;
}

MjNameKey MjFaceKeyOf(int32_t face, bool normal) {
    char name[64];
    MjFaceTextureName(face, normal, name, sizeof(name));
    return MjKeyOfName(name);
}

std::array<MjNameKey, kMjFaceKeys> MjBuildFaceKeys() {
    std::array<MjNameKey, kMjFaceKeys> keys{};
    for (int32_t f = 0; f < kMjFaces; ++f) {
        keys[size_t(2 * f)] = MjFaceKeyOf(f, false);
        keys[size_t(2 * f + 1)] = MjFaceKeyOf(f, true);
    }
    return keys;
}

}  // namespace

bool MjNameKey::operator==(const MjNameKey& o) const { return std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0; }

const char* MjFaceCode(int32_t face) { return face >= 0 && face < kMjFaces ? kMjFaceCodes[face] : nullptr; }

// snprintf answers the length it wanted, so a cut name also gives false: face 0's normal name has
// 19 characters and needs a size of at least 20.
bool MjFaceTextureName(int32_t face, bool normal, char* out, uint32_t size) {
    const char* code = MjFaceCode(face);
    if (code == nullptr || out == nullptr || size == 0) return false;
    const int n = std::snprintf(out, size, "o_mn_majan_pai_%s_%s", code, normal ? "n" : "d");
    return n > 0 && uint32_t(n) < size;
}

// Built during static initialisation in table order, then the two placeholders.
const std::array<MjNameKey, kMjFaceKeys> g_MjFaceKeys = MjBuildFaceKeys();
// Same names as face 29, so these equal entries 58 and 59 of the table.
const MjNameKey g_MjPlaceholderDiffuseKey = MjKeyOfName("o_mn_majan_pai_sya_d");
const MjNameKey g_MjPlaceholderNormalKey = MjKeyOfName("o_mn_majan_pai_sya_n");
float g_MjTileMatrix[4][4];

}  // namespace mng_mahjong
