/*
 * Simulates and draws the wakes that moving targets leave on the water plane at y = 0. Each update
 * advances the clock by 1/60 s, then lets the generators sample their targets; a sample moves the
 * head of the generator's track, may drop a node from the fixed pool and ages the nodes already
 * there. A track whose generator has let go joins the orphan list, which the same update ages
 * until its last node expires and the track is freed. Drawing packs the tracks into as few strips
 * as the vertex limit allows while keeping list order.
 */
#include "src/minigame/26Shooting/shooting_bg_track.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/26Shooting/shooting_water_ring.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
constexpr float kTrackEpsilon = 1.1920929e-7f;
constexpr float kTrackPi = 3.14159265f;

float TrackRandom() { return float(Random15()) / 32767.0f; }

void PlaySplash(const float* at) {
    if (MGShootingSound* sound = MGShootingSound::Instance()) sound->PlayTrack(at);
}

struct TrackVertex {
    float x, y, z, u, v, fade, shimmer;
};

// Builds one edge point of the ribbon. The sign picks the side and also the v coordinate, so v
// runs from -pi on one edge to pi on the other.
TrackVertex TrackPoint(const float* p, const float* side, float sign, float u, float fade, float shimmer) {
    return {p[0] + sign * side[0], p[1] + sign * side[1], p[2] + sign * side[2], u, -sign * kTrackPi, fade, shimmer};
}
}  // namespace

int32_t MGShootingBGTrack::Track::NodeCount() const {
    int32_t n = 0;
    for (const Node* node = nodes; node != nullptr; node = node->next) ++n;
    return n;
}

// ---- generators

MGShootingBGTrack::Gen::~Gen() {
    // Orphaning lets the wake already laid fade out by itself instead of vanishing with its
    // generator. Unlinking here means a plain delete is enough to take a generator off the list.
    if (m_owner != nullptr) {
        if (m_track != nullptr) m_owner->Orphan(m_track);
        m_owner->UnlinkGen(this);
    }
}

void MGShootingBGTrack::Gen::Update(const float* drift, float time) { Lay(drift, time); }

void MGShootingBGTrack::Gen::Lay(const float* drift, float time) {
    // The wake lies on the water, so the target's height is dropped from the position and used
    // only for the width and the cut-off.
    const float q[4] = {m_sample[0], 0.0f, m_sample[2], m_sample[3]};
    const float y = m_sample[1];
    const float w = y / 4.0f;
    // Width factor by height: 1 at or below the surface, about 0.87 at y = 2, and falling to 0 as
    // y nears 4, where the track is let go.
    const float c = w < 0.0f ? 1.0f : std::sqrt(std::fmax(0.0f, 1.0f - w * w));
    if (w >= 1.0f) {
        if (m_track != nullptr) {
            m_owner->Orphan(m_track);
            m_track = nullptr;
            PlaySplash(q);
        }
        return;
    }
    if (m_track == nullptr) {
        // The first frame in range only creates the head; nodes start with the next sample. If
        // allocation fails, m_track stays null and the next update tries again.
        m_track = m_owner->NewTrack(q, time);
        PlaySplash(q);
        return;
    }
    m_owner->Sample(m_track, q, y, c, drift, time);
}

MGShootingBGTrack::GenCube::GenCube(MGShootingBGTrack* owner, MGShootingCube* cube) : Gen(owner), m_cube(cube) {
    ++s_count;
}
MGShootingBGTrack::GenCube::~GenCube() { --s_count; }

void MGShootingBGTrack::GenCube::Update(const float* drift, float time) {
    // Without a cube the last sample is kept, so the wake is laid from a point that stands still.
    if (m_cube != nullptr) {
        m_sample[0] = m_cube->centre.x, m_sample[1] = m_cube->centre.y;
        m_sample[2] = m_cube->centre.z, m_sample[3] = m_cube->centre.w;
    }
    Lay(drift, time);
}

MGShootingBGTrack::GenPlayer::GenPlayer(MGShootingBGTrack* owner) : Gen(owner) { s_instance = this; }
MGShootingBGTrack::GenPlayer::~GenPlayer() {
    if (s_instance == this) s_instance = nullptr;
}

void MGShootingBGTrack::GenPlayer::Update(const float* drift, float time) {
    if (const MGShootingPlayer* player = MGShootingPlayer::Instance())
        for (int32_t i = 0; i < 4; ++i) m_sample[i] = player->Position()[i];
    Lay(drift, time);
}

// ---- the manager

MGShootingBGTrack::MGShootingBGTrack() {
    // Filled from the back so that m_pool[0] ends up at the head of the free list.
    for (int32_t i = kNodes - 1; i >= 0; --i) {
        m_pool[i].next = m_free;
        m_free = &m_pool[i];
    }
    s_instance = this;
}

// Generators go first: each one's destructor orphans its track and unlinks itself, which moves
// m_gens on and ends the loop. The tracks are then freed with no generator pointing at them.
MGShootingBGTrack::~MGShootingBGTrack() {
    while (m_gens != nullptr) delete m_gens;
    while (m_tracks != nullptr) FreeTrack(m_tracks);
    if (s_instance == this) s_instance = nullptr;
}

void MGShootingBGTrack::AppendGen(Gen* gen) {
    Gen** at = &m_gens;
    Gen* last = nullptr;
    while (*at != nullptr) last = *at, at = &(*at)->m_next;
    *at = gen;
    gen->m_prev = last;
}

// Tolerates a generator that is not on the list: with both links null and m_gens elsewhere,
// nothing changes.
void MGShootingBGTrack::UnlinkGen(Gen* gen) {
    if (gen->m_prev != nullptr) gen->m_prev->m_next = gen->m_next;
    else if (m_gens == gen) m_gens = gen->m_next;
    if (gen->m_next != nullptr) gen->m_next->m_prev = gen->m_prev;
    gen->m_prev = gen->m_next = nullptr;
}

int32_t MGShootingBGTrack::AddCubeGen(MGShootingCube* cube) {
    if (GenCube::s_count >= kMaxCubeGens) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* gen = new (std::nothrow) GenCube(this, cube);
    // Popped before the null test so that the category stack stays balanced when allocation fails.
    vqd::heap_pop_category();
    if (gen == nullptr) return 0;
    AppendGen(gen);
    return 1;
}

void MGShootingBGTrack::RemoveCubeGen(MGShootingCube* cube) {
    for (Gen* g = m_gens; g != nullptr; g = g->m_next)
        if (g->GetTarget() == cube && cube != nullptr) {
            // The delete unlinks g, so the loop has to end here; reading g->m_next afterwards
            // would touch freed memory.
            delete g;
            return;
        }
}

int32_t MGShootingBGTrack::AddPlayerGen() {
    // An existing player generator counts as success, so repeated calls do not add a second one.
    if (GenPlayer::s_instance != nullptr) return 1;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* gen = new (std::nothrow) GenPlayer(this);
    vqd::heap_pop_category();
    if (gen == nullptr) return 0;
    AppendGen(gen);
    return 1;
}

// Deleting null does nothing, and the destructor clears s_instance, so a second call has no
// effect.
void MGShootingBGTrack::DeletePlayerGen() { delete GenPlayer::s_instance; }

int32_t MGShootingBGTrack::FreeNodeCount() const {
    int32_t n = 0;
    for (const Node* node = m_free; node != nullptr; node = node->next) ++n;
    return n;
}

MGShootingBGTrack::Track* MGShootingBGTrack::NewTrack(const float* at, float time) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* track = new (std::nothrow) Track;
    vqd::heap_pop_category();
    if (track == nullptr) return nullptr;
    track->time = time;
    track->u = TrackRandom();
    track->uRate = TrackRandom() * 1.5f;
    // A random start between 0 and 1 keeps wakes that begin together from dropping their nodes in
    // step.
    track->emission = TrackRandom();
    for (int32_t i = 0; i < 4; ++i) track->position[i] = at[i];
    Track** end = &m_tracks;
    Track* last = nullptr;
    while (*end != nullptr) last = *end, end = &(*end)->next;
    *end = track;
    track->prev = last;
    return track;
}

void MGShootingBGTrack::Orphan(Track* track) {
    // The flag test keeps a track from being pushed twice; pushing the current head again would
    // make orphanNext point at itself and the walk over the orphans endless.
    if (track == nullptr || track->orphaned) return;
    track->orphaned = true;
    track->orphanNext = m_orphans;
    m_orphans = track;
}

// Returns the nodes to the pool and removes every reference to the track, in the track list, the
// orphan list and the generators, before deleting it.
void MGShootingBGTrack::FreeTrack(Track* track) {
    while (Node* n = track->nodes) {
        track->nodes = n->next;
        n->next = m_free;
        m_free = n;
    }
    if (track->prev != nullptr) track->prev->next = track->next;
    else if (m_tracks == track) m_tracks = track->next;
    if (track->next != nullptr) track->next->prev = track->prev;
    for (Track** o = &m_orphans; *o != nullptr; o = &(*o)->orphanNext)
        if (*o == track) {
            *o = track->orphanNext;
            break;
        }
    for (Gen* g = m_gens; g != nullptr; g = g->m_next)
        if (g->m_track == track) g->m_track = nullptr;
    delete track;
}

void MGShootingBGTrack::Sample(Track* track, const float* q, float y, float c, const float* drift, float time) {
    float motion[3];
    // Movement relative to the water: a target that only drifts along with the world has none and
    // lays no wake.
    for (int32_t i = 0; i < 3; ++i) motion[i] = q[i] - track->position[i] - drift[i];
    track->time = time;
    for (int32_t i = 0; i < 4; ++i) track->position[i] = q[i];
    const float m = std::sqrt(motion[0] * motion[0] + motion[1] * motion[1] + motion[2] * motion[2]);
    if (m > kTrackEpsilon) {
        // The horizontal direction at right angles to the motion. The ribbon extends along it and
        // widens by 0.133 units per frame on each edge.
        const float g[3] = {motion[2] / m, 0.0f, -motion[0] / m};
        for (int32_t i = 0; i < 3; ++i) {
            track->side[i] = c * g[i];
            track->growth[i] = g[i] * 0.13333334f;
        }
    } else {
        for (int32_t i = 0; i < 3; ++i) track->side[i] = track->growth[i] = 0.0f;
    }
    track->uRate += (0.4f - track->uRate) * 0.012f;
    track->u += track->uRate * m;
    // Half a node per unit moved, with the fraction carried over: 0.7 carried plus 1 unit moved
    // gives 1.2, one node, and 0.2 left. Long moves still drop one node at most, as 2.8 leaves
    // 0.8.
    float f = track->emission + m * 0.5f;
    if (f >= 1.0f) {
        // With the pool empty the node is skipped, but the carry still wraps, so no backlog builds
        // up.
        if (Node* node = m_free) {
            m_free = node->next;
            node->birth = time;
            node->u = track->u;
            node->angle = 0.0f;
            // The shimmer turns fastest near the surface: 0.209 rad per frame is one turn in 30
            // frames, and at y = 1 it is half that, in the opposite direction.
            node->angleRate = y > 0.0f ? -0.20943953f / (y + 1.0f) : 0.20943953f / (1.0f - y);
            for (int32_t i = 0; i < 4; ++i) {
                node->position[i] = q[i];
                node->side[i] = track->side[i];
                node->growth[i] = track->growth[i];
            }
            node->next = track->nodes;
            track->nodes = node;
        }
        f -= std::floor(f);
    }
    track->emission = f;
    Advance(track, drift, time);
}

void MGShootingBGTrack::Advance(Track* track, const float* drift, float time) {
    for (Node** at = &track->nodes; *at != nullptr; at = &(*at)->next) {
        Node* node = *at;
        // Births fall along the list, so the first expired node marks the cut. At time 5.0, with
        // births 4.6, 4.2 and 3.9, the third node and its followers go.
        if (node->birth <= time - 1.0f) {
            // This node and every older one go back to the pool.
            *at = nullptr;
            while (node != nullptr) {
                Node* older = node->next;
                node->next = m_free;
                m_free = node;
                node = older;
            }
            break;
        }
        for (int32_t i = 0; i < 3; ++i) {
            node->position[i] += drift[i];
            node->side[i] += node->growth[i];
        }
        node->angle += node->angleRate;
    }
    // A track with a generator gets its head placed by Sample; an orphan's head has to drift and
    // widen here to stay attached to its nodes.
    if (!track->orphaned) return;
    for (int32_t i = 0; i < 3; ++i) {
        track->position[i] += drift[i];
        track->side[i] += track->growth[i];
    }
}

void MGShootingBGTrack::Update(const float* drift) {
    m_time += 1.0f / 60.0f;
    for (Gen* g = m_gens; g != nullptr;) {
        Gen* next = g->m_next;
        g->Update(drift, m_time);
        g = next;
    }
    // A track let go in the loop above is already on this list. It skipped Sample this frame, so
    // it still ages exactly once.
    for (Track* t = m_orphans; t != nullptr;) {
        // Read before FreeTrack, which deletes t.
        Track* next = t->orphanNext;
        Advance(t, drift, m_time);
        if (t->nodes == nullptr) FreeTrack(t);
        t = next;
    }
}

void MGShootingBGTrack::Draw() {
    const MGShootingResource* res = MGShootingResource::Instance();
    effect_draw::SetTexture(0, res != nullptr ? res->GetWaterMapId() : -1);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(1);
    vqd::gs_set_world_default();
    Track* t = m_tracks;
    while (t != nullptr) {
        // Gather the tracks of one strip: as many as fit under the limit with their joining vertices.
        while (t != nullptr && t->nodes == nullptr) t = t->next;
        if (t == nullptr) break;
        Track* first = t;
        uint32_t count = 0;
        while (t != nullptr) {
            if (t->nodes != nullptr) {
                // Two vertices for the head and two per node. Tracks of ten nodes take 22, then 24
                // each with the joint, so 36 of them fill 862 of the 877.
                const uint32_t n = 2u + 2u * uint32_t(t->NodeCount());
                const uint32_t more = count == 0 ? n : n + 2u;
                // The first track is taken whatever its length, so one longer than the limit gets
                // a strip to itself and the outer loop still moves forward.
                if (count != 0 && count + more > kStripLimit) break;
                count += more;
            }
            t = t->next;
        }
        auto* v = static_cast<TrackVertex*>(vqd::gs_begin_triangle_strip(count, sizeof(TrackVertex)));
        if (v == nullptr) return;
        uint32_t at = 0;
        for (Track* s = first; s != t; s = s->next) {
            if (s->nodes == nullptr) continue;
            // Joined to the track before by repeating its last vertex and this track's first.
            const uint32_t start = at == 0 ? 0 : at + 2;
            uint32_t k = start;
            v[k++] = TrackPoint(s->position, s->side, 1.0f, s->u, 0.0f, 1.0f);
            v[k++] = TrackPoint(s->position, s->side, -1.0f, s->u, 0.0f, 1.0f);
            for (const Node* n = s->nodes; n != nullptr; n = n->next) {
                // The oldest node ends the wake: it fades to nothing there rather than stopping on an edge.
                const float fade = n->next == nullptr ? 0.0f : (1.0f - (m_time - n->birth)) * 0.5f;
                const float shimmer = 1.0f + std::sin(n->angle);
                v[k++] = TrackPoint(n->position, n->side, 1.0f, n->u, fade, shimmer);
                v[k++] = TrackPoint(n->position, n->side, -1.0f, n->u, fade, shimmer);
            }
            if (start != 0) {
                // Written after the track's own vertices, because the second joining vertex copies
                // v[start].
                v[at] = v[at - 1];
                v[at + 1] = v[start];
            }
            at = k;
        }
        vqd::gs_end_triangle_strip();
    }
}

}  // namespace MGShooting
