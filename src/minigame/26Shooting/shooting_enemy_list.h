// The gallery-wide enemy lists both shooting galleries keep: an intrusive doubly linked list per gallery
// (newest first), and the walks over it that count, detonate in a spread and box the alive enemies. Each
// gallery passes its own enemy type; the type gives First() / Next(), m_alive and Detonate(float).
#pragma once

#include <cmath>
#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_explosion.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

// A link of a gallery-wide list; the head is a link whose next is the first entry.
template <class Owner>
using ShootingListLink = ShootingObjRing<Owner>;

template <class Enemy>
int32_t CountAliveListed() {
    int32_t n = 0;
    for (const Enemy* e = Enemy::First(); e != nullptr; e = e->Next()) n += e->m_alive != 0;
    return n;
}

// Detonates the enemies `pick` chooses, newest first: the k-th of n gets first + k (last - first) / (n - 0.5).
// The next entry is read before the detonation, which may take the enemy off the list.
template <class Enemy, class Pick>
void ScheduleListedDetonations(float first, float last, Pick pick) {
    int32_t n = 0;
    for (Enemy* e = Enemy::First(); e != nullptr; e = e->Next()) n += pick(*e) ? 1 : 0;
    if (n == 0) return;
    int32_t k = 0;
    for (Enemy* e = Enemy::First(); e != nullptr;) {
        Enemy* next = e->Next();
        if (pick(*e)) e->Detonate(first + (last - first) * float(k++) / (float(n) - 0.5f));
        e = next;
    }
}

// The box of the alive enemies' cube corners, each corner's position taken through `map`. `cubeOf` gives an
// enemy's cube (or null). The outputs are written only on 1 (some alive enemy spans a box in x).
template <class Enemy, class CubeOf, class Map>
int32_t ListedAliveBounds(ShootingVec4* outMin, ShootingVec4* outMax, CubeOf cubeOf, Map map) {
    constexpr float kMax = 3.4028235e38f;
    float lo[4] = {kMax, kMax, kMax, kMax};
    float hi[4] = {-kMax, -kMax, -kMax, -kMax};
    for (const Enemy* e = Enemy::First(); e != nullptr; e = e->Next()) {
        const auto* c = cubeOf(*e);
        if (e->m_alive == 0 || c == nullptr) continue;
        for (const auto* v : c->corners) {
            if (v == nullptr) continue;
            const ShootingVec4 p = map(v->position);
            const float* q = &p.x;
            for (int32_t i = 0; i < 4; ++i) lo[i] = std::fmin(lo[i], q[i]), hi[i] = std::fmax(hi[i], q[i]);
        }
    }
    if (!(lo[0] < hi[0])) return 0;
    *outMin = {lo[0], lo[1], lo[2], lo[3]};
    *outMax = {hi[0], hi[1], hi[2], hi[3]};
    return 1;
}

// The burst of an enemy cube that goes off: a two-generation puff at its centre moving with it, then an
// ember seed thrown from there with a small random spread. `seed` comes with the gallery's own extra fields
// already filled; the random draws keep their order (puff size, brightness, then the seed's spread z, y, x,
// its life and its budget).
template <class Puff, class Seed>
void SpawnEnemyCubeBurst(const ShootingVec4& centre, const ShootingVec4& velocity, typename Seed::SetUpArg seed) {
    auto unit = [] { return float(Random15()) / 32767.0f; };
    const float r1 = unit(), r2 = unit();
    typename Puff::SetUpArg puff;
    puff.generations = 2;
    puff.size = r1 + 1.0f;
    puff.brightness = 2.0f * r2;
    puff.position = centre;
    puff.velocity = velocity;
    Puff::Create(puff);
    const float r3 = unit(), r4 = unit(), r5 = unit(), r6 = unit();
    const int32_t x7 = Random15();
    seed.life = int32_t((0.5f + 0.5f * r6) * 60.0f);
    seed.budget = x7 & 3;
    seed.position = centre;
    seed.velocity = {velocity.x + (r5 - 0.5f) * 0.53333336f, velocity.y + (r4 - 0.5f) * 0.53333336f,
                     velocity.z + (r3 - 0.5f) * 0.53333336f, velocity.w};
    Seed::Create(seed);
}

}  // namespace MGShooting
