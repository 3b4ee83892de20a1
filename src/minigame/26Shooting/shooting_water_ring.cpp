/*
 * Keeps a linked list of growing, fading rings and draws each as a flat strip on the plane y = 0.
 * Spawn allocates a ring and appends it, UpdateAll ages, moves and frees the rings, and DrawAll
 * only reads them. The list owns its rings, so one that is freed must be unlinked first.
 */
#include "src/minigame/26Shooting/shooting_water_ring.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
constexpr float kRingPi = 3.14159265f;
float RingRandom() { return float(Random15()) / 32767.0f; }

struct RingVertex {
    float x, y, z, u, v, fade, last;
};

// The ring's own links stay as they were; the caller must delete it or set them again.
void UnlinkRing(MGShootingWaterRingList* list, MGShootingWaterRing* ring) {
    if (ring->prev != nullptr) ring->prev->next = ring->next;
    else list->head = ring->next;
    if (ring->next != nullptr) ring->next->prev = ring->prev;
    else list->tail = ring->prev;
}
}  // namespace

void MGShootingWaterRingList::Clear() {
    while (MGShootingWaterRing* r = head) {
        head = r->next;
        delete r;
    }
    tail = nullptr;
}

int32_t MGShootingWaterRingList::Count() const {
    int32_t n = 0;
    for (const MGShootingWaterRing* r = head; r != nullptr; r = r->next) ++n;
    return n;
}

MGShootingWaterRing* MGShootingWaterRing::Spawn(MGShootingWaterRingList* list, const MGShootingWaterRingSpawn& record) {
    if (list == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    auto* ring = new (std::nothrow) MGShootingWaterRing;
    vqd::heap_pop_category();
    if (ring == nullptr) return nullptr;
    ring->life = record.life;
    ring->radius = record.radius;
    ring->growth = record.growth;
    ring->alpha = RingRandom() * 0.2f + 0.7f;
    ring->textureSpan = RingRandom() * 100.53097f;
    ring->rotation = RingRandom() * 2.0f * kRingPi;
    // With these two values the brightness wave makes one whole turn around the ring: it starts at
    // 0.5, rises to 1, falls to 0 and ends at 0.5, so no step shows where the ends meet.
    ring->wavePhase = -kRingPi / 2.0f;
    ring->waveSpan = 2.0f * kRingPi;
    ring->centre = record.centre;
    ring->prev = list->tail;
    if (list->tail != nullptr) list->tail->next = ring;
    else list->head = ring;
    list->tail = ring;
    return ring;
}

void MGShootingWaterRing::UpdateAll(MGShootingWaterRingList* list, const float* drift) {
    if (list == nullptr) return;
    for (MGShootingWaterRing* r = list->head; r != nullptr;) {
        MGShootingWaterRing* next = r->next;
        if (r->life <= 1.0f) {
            UnlinkRing(list, r);
            delete r;
        } else {
            r->life -= 1.0f;
            // Keeps alpha in proportion to the life left: life 4 and alpha 0.8 give 0.6, 0.4 and
            // 0.2 on the next three updates, and the fourth frees the ring.
            r->alpha *= r->life / (r->life + 1.0f);
            r->centre.x += drift[0], r->centre.y += drift[1], r->centre.z += drift[2];
            r->radius += r->growth;
        }
        r = next;
    }
}

void MGShootingWaterRing::DrawAll(const MGShootingWaterRingList* list) {
    if (list == nullptr) return;
    for (const MGShootingWaterRing* r = list->head; r != nullptr; r = r->next) r->Draw();
}

void MGShootingWaterRing::Draw() const {
    const float h = std::fabs(centre.y);
    // The ring is where a sphere around the centre cuts y = 0, so a sphere that does not reach the
    // plane draws nothing. Radius 5 at height 3 gives an outer edge of 4.
    if (radius <= h) return;
    const float outer = std::sqrt(radius * radius - h * h);
    const float quarter = radius / 4.0f;
    // The inner edge comes from a sphere of a quarter of the radius; when that one misses the
    // plane, the ring closes to a full disc.
    const float inner = h >= quarter ? 0.0f : std::sqrt(quarter * quarter - h * h);
    auto* v = static_cast<RingVertex*>(vqd::gs_begin_triangle_strip(48, sizeof(RingVertex)));
    if (v == nullptr) return;
    for (int32_t k = 0; k < 24; ++k) {
        // Dividing by 23 puts the last of the 24 vertex pairs a full turn after the first, which
        // closes the ring.
        const float a = rotation + 2.0f * kRingPi * float(k) / 23.0f;
        const float b = (std::cos(wavePhase + float(k) * waveSpan / 23.0f) + 1.0f) / 2.0f;
        const float c = std::cos(a), s = std::sin(a), u = float(k) * textureSpan / 23.0f;
        v[2 * k] = {centre.x + c * inner, 0.0f, centre.z + s * inner, u, -kRingPi, b * alpha, 0.1f};
        v[2 * k + 1] = {centre.x + c * outer, 0.0f, centre.z + s * outer, u, kRingPi, b * alpha, 0.1f};
    }
    vqd::gs_end_triangle_strip();
}

}  // namespace MGShooting
