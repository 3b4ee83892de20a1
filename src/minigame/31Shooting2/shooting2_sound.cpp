/*
 * Maps stream kinds 0 to 4 to their files, hands that mapping to the shared manager with 5 as the
 * kind for none, and keeps a pointer to the newest manager made.
 */
#include "src/minigame/31Shooting2/shooting2_sound.h"

namespace MGShooting {

namespace {
MGShooting2Sound* g_shooting2Sound = nullptr;
constexpr const char* kShooting2StreamPaths[kShooting2StreamKinds] = {
    "data/sound/stream/minig_shoot2_1.adx", "data/sound/stream/minig_shoot2_2.adx",
    "data/sound/stream/minig_shoot2_3.adx", "data/sound/stream/minig_shoot2_4.adx",
    "data/sound/stream/minig_shoot2_5.adx",
};
}  // namespace

const char* Shooting2StreamPath(int32_t kind) {
    return kind >= 0 && kind < kShooting2StreamKinds ? kShooting2StreamPaths[kind] : nullptr;
}

namespace {
const ShootingStreamKinds kShooting2StreamKindTable = {kShooting2StreamKindNone, Shooting2StreamPath};
}  // namespace

MGShooting2Sound::MGShooting2Sound() : MGShootingSound(kShooting2StreamKindTable) { g_shooting2Sound = this; }
MGShooting2Sound::~MGShooting2Sound() {
    // An older manager destroyed after a newer one was made leaves the newer one's pointer in
    // place.
    if (g_shooting2Sound == this) g_shooting2Sound = nullptr;
}
MGShooting2Sound* MGShooting2Sound::Instance() { return g_shooting2Sound; }

}  // namespace MGShooting
