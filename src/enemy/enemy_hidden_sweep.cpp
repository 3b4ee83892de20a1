// The hidden boss's sweep strike.
#include <cmath>
#include <cstring>

#include "src/action/action_fighter_manager.h"
#include "src/effect/effect_laser_manager.h"
#include "src/enemy/enemy_hidden_boss.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/reactive_object/kind_key.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace enemy_hidden {

namespace {
namespace sweep_impl {

// Hit effect and cue go out on every step of the sweep through PlayHitEffectAt, whether or not the
// player is struck; the model name is used only once a step connects.
constexpr uint32_t kSweepHitEffect = 100360005;
constexpr uint32_t kSweepHitCue = 154009601;
constexpr const char* kSweepThrownModel = "WEJUQ0006";

// A full circle in radians; it converts between radians and the 65536-unit angles used here.
constexpr double kTurn = 6.283185307179586;

// The mask wraps sums and negative angles before the conversion, so -1 reads as 65535 and 0x4000
// gives a sine of 1.
float Sin16(int32_t a) { return float(std::sin(double(a & 0xFFFF) * kTurn / 65536.0)); }
float Cos16(int32_t a) { return float(std::cos(double(a & 0xFFFF) * kTurn / 65536.0)); }

// The 16-bit direction angle from a point to another (0 along +z, 0x4000 along +x).
int32_t DirectionAngle(const float from[4], const float to[4]) {
    const double dx = double(to[0]) - double(from[0]);
    const double dz = double(to[2]) - double(from[2]);
    // With dx as the first argument the angle starts at +z, not +x. atan2 yields a half turn
    // either way, and the mask folds the negative half up: straight along -x is -16384, stored as
    // 49152. Two equal points give 0.
    return int32_t(std::lround(std::atan2(dx, dz) * 65536.0 / kTurn)) & 0xFFFF;
}

}  // namespace sweep_impl
}  // namespace

}  // namespace enemy_hidden

// Only aims the sweep: the line's centre goes into homePosition, its angle and step count into
// kindScratch, and StepSweepStrike reads them back on each later call. The player's place is
// frozen here, so moving away afterwards does not drag the strike along. Without a fighter nothing
// is written; both paths return -1.
int32_t EnemyControl::StartSweepStrike(EnemyControl& c, int32_t steps) {
    using namespace enemy_hidden;
    using namespace enemy_hidden::sweep_impl;
    if (c.fighter == nullptr) return -1;
    const float self[4] = {c.fighter->m_position.x, c.fighter->m_position.y, c.fighter->m_position.z, 0.0f};
    snd_cue::PlayAtPosition(154009602, self, nullptr, 0, 18);
    const Fighter* player = GetPlayerFighter();
    // Clearing first leaves the centre at the world origin when there is no player. This also
    // overwrites the home that InstallDefaults took from the enemy's own position.
    for (float& v : c.homePosition) v = 0.0f;
    if (player != nullptr) {
        c.homePosition[0] = player->m_position.x;
        c.homePosition[1] = player->m_position.y;
        c.homePosition[2] = player->m_position.z;
    }
    // Measured from the centre towards the enemy, so the strike starts on the enemy's side and
    // closes in on the recorded point as the steps run down.
    const int32_t a = DirectionAngle(c.homePosition, self);
    // Ranges from 2048 to 10239, about 11 to 56 degrees, so the line never points straight at the
    // enemy.
    const int32_t offset = 2048 + int32_t(enemy_kinds::NextShared15() & 0x1FFF);
    // A coin flip picks the side. The mask keeps the stored angle within 16 bits: a = 1000 with
    // offset 2048 taken away is -1048, stored as 64488.
    c.kindScratch[kSweepAngle] = ((c.randomA.Next() & 1) != 0 ? a - offset : a + offset) & 0xFFFF;
    c.kindScratch[kSweepSteps] = steps;
    c.kindTimers[kSweepLock] = 1800;
    c.kindScratch[kSweepStarted] = 1;
    return -1;
}

// Places one strike per call. Nothing here stops at zero, so the caller has to judge from the
// returned count when the sweep is over.
int32_t EnemyControl::StepSweepStrike(EnemyControl& c) {
    using namespace enemy_hidden;
    using namespace enemy_hidden::sweep_impl;
    const int32_t b = c.kindScratch[kSweepSteps];
    c.kindScratch[kSweepSteps] = b - 1;
    const int32_t angle = c.kindScratch[kSweepAngle];
    // Uses the count from before the decrement: a sweep of 10 steps first lands 15.0 from the
    // centre and returns 9, and its last lands 1.5 away and returns 0.
    const float reach = 1.5f * float(b);
    const float p[4] = {c.homePosition[0] + Sin16(angle) * reach, c.homePosition[1],
                        c.homePosition[2] + Cos16(angle) * reach, 0.0f};
    LaserShot laser;
    laser.life = 30.0f;
    laser.width = 1.0f;
    laser.start[0] = p[0];
    // The beam starts 20 above the point and 10 along +z from it, so it comes down at a slant
    // whatever the sweep angle.
    laser.start[1] = p[1] + 20.0f;
    laser.start[2] = p[2] + 10.0f;
    for (int32_t i = 0; i < 3; ++i) laser.end[i] = p[i];
    laser.normal[1] = 1.0f;
    EffectTovrekLaserMngr::Fire(laser);
    snd_cue::PlayAtPosition(154009600, p, nullptr, 0, 18);
    Fighter* self = c.fighter;
    if (self != nullptr) {
        const float effectPoint[4] = {p[0], p[1] + 0.5f, p[2], 0.0f};
        self->PlayHitEffectAt(effectPoint, kSweepHitEffect, kSweepHitCue);
    }
    const Fighter* player = GetPlayerFighter();
    if (player != nullptr && self != nullptr) {
        const float dx = player->m_position.x - p[0];
        const float dy = player->m_position.y - p[1];
        const float dz = player->m_position.z - p[2];
        // Squared distance against a radius of 1. Height counts too, and p[1] is the height
        // recorded at the start, so a player more than 1 above or below it is missed.
        if (dx * dx + dy * dy + dz * dz <= 1.0f) {
            const float at[4] = {player->m_position.x, player->m_position.y, player->m_position.z, 0.0f};
            uint8_t key[16];
            MakeUpperNameKey16(kSweepThrownModel, key);
            // Half the player's maximum health, but at least 100: a maximum of 150 gives 100, and
            // 500 gives 250.
            const int32_t maxHp = player->GetMaxHealth();
            // The sweep throw names no effect of its own: only the throw's hit cue plays.
            self->ThrowSpawnedObject(at, key, float(maxHp < 200 ? 100 : maxHp / 2), 0);
        }
    }
    return c.kindScratch[kSweepSteps];
}
