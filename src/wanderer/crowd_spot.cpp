/*
 * Runs each crowd spot through numbered states, with one linked list per state in the interest
 * manager. StepDynamicCrowds visits states 0 to 4 in rising order and relinks a spot when its step
 * answers with a new state, so one call can carry a spot through several states. The rings must be
 * built first, because the later steps work on their places. Recruiting and waiting then alternate
 * from ring to ring, and state 4 lasts until the spot is removed. The manager owns the spots, and
 * each spot owns its rings and delegate bodies.
 */
#include "src/wanderer/crowd_spot.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/angle.h"
#include "engine/collision/shape_records.h"
#include "engine/collision/world_queries.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/util/collision_query.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/interest_delegate.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/random15.h"

namespace {

// Ring i holds 20 × (i + 1) places in an 8-bit count: at most 12 rings.
constexpr int32_t kCrowdMaxRings = 12;

CActionWandererManager* CrowdWanderers() {
    return GetWandererManager();
}

float CrowdDistanceSq(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// 3-D distance from p to the segment a-b.
float CrowdSegmentDistance(const EntityVec4& p, const EntityVec4& a, const EntityVec4& b) {
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float len2 = ux * ux + uy * uy + uz * uz;
    float t = 0;
    // The clamp keeps the nearest point between the ends, and a zero-length segment leaves t at 0,
    // which measures to a. With a (0,0,0), b (10,0,0) and p (4,0,3), t is 40 / 100 = 0.4 and the
    // distance 3; with p (-3,0,4), t is clamped to 0 and the distance is 5.
    if (len2 > 0) t = std::clamp(((p.x - a.x) * ux + (p.y - a.y) * uy + (p.z - a.z) * uz) / len2, 0.0f, 1.0f);
    const EntityVec4 q{a.x + ux * t, a.y + uy * t, a.z + uz * t, 0};
    return std::sqrt(CrowdDistanceSq(p, q));
}

// A sphere of 0.25 at the place is on screen (the view volume with the current thread's camera view, the identity
// without a render context) and not hidden by the scene's occluders. Without a view volume or occlusion view
// that part of the test passes.
bool CrowdPlaceOnScreen(const EntityVec4& place) {
    const float c[3] = {place.x, place.y, place.z};
    if (g_pPackedView != nullptr && g_pPackedView->IsSphereUnoccluded(c, 0.25f) == 0) return false;
    if (g_pCullingFOV == nullptr) return true;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const vqd::render_context* rc = vqd::gs_current_render_context();
    const float (*view)[4] = rc != nullptr ? rc->transform.view.m : reinterpret_cast<const float (*)[4]>(kIdentity);
    return g_pCullingFOV->IsSphereVisible(nullptr, c, 0.25f, view) != 0;
}

bool CrowdLineBlocked(const EntityVec4& from, const EntityVec4& to) {
    ct::segment s{};
    s.start = ct::vec4{from.x, from.y, from.z, 0};
    s.end = ct::vec4{to.x, to.y, to.z, 0};
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Coincident ends count as unblocked, and leaving here avoids dividing by zero below.
    if (len <= 0) return false;
    s.direction = ct::vec4{dx / len, dy / len, dz / len, 0};
    s.end.w = len;
    ct::hit_result hit{};
    return ct::segment_cast(&hit, s, 0xFFFFFFFFu) != 0;
}

bool CrowdPlaceCrowded(const EntityVec4& place) {
    ct::sphere s{};
    // Raised by 0.5 with a radius of 0.3, the sphere spans 0.2 to 0.8 above the place, so level
    // ground under it is not touched.
    s.centre = ct::vec4{place.x, place.y + 0.5f, place.z, 0.3f};
    ct::hit_result hit{};
    return ct::sphere_overlap(&hit, s, 256) != 0;
}

}  // namespace

// The count is capped before the cast so that a huge value cannot turn negative. Nothing is
// allocated yet; BuildRings later cuts the count to kCrowdMaxRings.
DynamicCrowdSpot::DynamicCrowdSpot(const EntityVec4& position, uint32_t slotCount)
    : m_centre(position), m_ringCount(int32_t(std::min<uint32_t>(slotCount, INT32_MAX))) {}

DynamicCrowdSpot::~DynamicCrowdSpot() {
    FreeRings();
    // The bodies must outlive this call, since it runs their release operations; the loop below
    // only frees their memory. The rings are already gone when the watchers are called.
    if (m_delegates != nullptr) DestroyDelegate(m_delegates);
    for (otl::delegate* node = m_delegates; node != nullptr;) {
        otl::delegate* next = node->m_next;
        delete node;
        node = next;
    }
    m_delegates = nullptr;
}

// Registrations are not checked for duplicates: the same pair added twice makes two bodies.
void DynamicCrowdSpot::AddDestroyCallback(InterestSpotDelegate::Call function, void* context) {
    auto* body = new InterestSpotDelegate(context, function);
    body->m_next = m_delegates;
    m_delegates = body;
}

void DynamicCrowdSpot::RemoveDestroyCallback(InterestSpotDelegate::Call function, void* context) {
    // Walking by the address of the link lets the head be removed like any other body. After a
    // removal the link already points to the next body, so it is not advanced and duplicates go
    // too.
    for (otl::delegate** at = &m_delegates; *at != nullptr;) {
        otl::delegate* node = *at;
        const auto* body = dynamic_cast<const InterestSpotDelegate*>(node);
        if (body != nullptr && body->IsBoundTo(context, function)) {
            *at = node->m_next;
            delete node;
        } else {
            at = &node->m_next;
        }
    }
}

void DynamicCrowdSpot::FreeRings() {
    // Before the first build m_ringCount holds the requested number with no array behind it, so
    // this test must come before the loop.
    if (m_rings == nullptr) return;
    for (int32_t i = 0; i < m_ringCount; ++i) delete[] m_rings[i].places;
    delete[] m_rings;
    m_rings = nullptr;
}

bool DynamicCrowdSpot::BuildRings() {
    // The old rings are freed before the count is clamped, because FreeRings needs the count they
    // were allocated with.
    FreeRings();
    m_ringCount = std::clamp(m_ringCount, 0, kCrowdMaxRings);
    m_rings = new (std::nothrow) DynamicCrowdRing[size_t(m_ringCount > 0 ? m_ringCount : 1)]();
    if (m_rings == nullptr) {
        vqd::debug_print("crowd spot: no memory for %d rings\n", m_ringCount);
        // With no rings every loop over them ends at once. The function still answers true, so the
        // spot moves on empty rather than trying again.
        m_ringCount = 0;
    }
    for (int32_t i = 0; i < m_ringCount; ++i) {
        DynamicCrowdRing& ring = m_rings[i];
        const int32_t count = 20 * (i + 1);
        ring.places = new (std::nothrow) DynamicCrowdPlace[size_t(count)]();
        ring.index = uint8_t(i);
        // A ring whose places could not be allocated gets count 0, so later loops skip its null
        // array.
        ring.count = ring.places != nullptr ? uint8_t(count) : 0;
        const int32_t step = 360 / count;
        for (int32_t j = 0; j < ring.count; ++j) {
            const float r = float(Random15()) / 32767.0f;
            // Each place draws its own radius: for r from 0 to 1, ring 0 lies at 4 to 4.5, the
            // lower half of the draws being held at 4, and ring 1 at 5.5 to 6.5. The field keeps
            // the last place's value.
            ring.radius = std::max(kDynamicCrowdFirstRadius, kDynamicCrowdFirstRadius + 2.0f * float(i) + r - 0.5f);
            // Converts degrees to 16-bit angle units, 65536 to a turn. In ring 0 the step is 360 /
            // 20 = 18 degrees, so place 1 gets 18 × 182.04445, cut to 3276.
            const int32_t angle = int32_t(float(j * step) * 182.04445f);
            const float s = vqd::angle16_sin(angle & 0xFFFF), c = vqd::angle16_cos(angle & 0xFFFF);
            const Brix::vec4 from{m_centre.x - ring.radius * s, m_centre.y + 0.25f, m_centre.z - ring.radius * c, 0};
            const Brix::vec4 to{from.x, from.y - 100.0f, from.z, 0};
            const Brix::vec4 ground = CheckLineCollision(nullptr, from, to, 0xFFFF, nullptr);
            DynamicCrowdPlace& place = ring.places[j];
            place.position = EntityVec4{ground.x, ground.y, ground.z, 0};
            place.usable = 1;
            place.taken = 0;
            place.outer = i > 0 ? 1 : 0;
        }
    }
    m_searchRadius = kDynamicCrowdSearchRadius;
    m_firstRing = 0;
    m_ringsInUse = 1;
    // The check pass of the same manager step already uses up one count: the delay goes 3, 2, 1, 0
    // over three steps and the places are tested in the fourth.
    m_delay = kDynamicCrowdCheckDelay;
    return true;
}

bool DynamicCrowdSpot::CheckPlaces() {
    if (m_delay > 0) {
        --m_delay;
        return false;
    }
    const EntityVec4 eye{m_centre.x, m_centre.y + 1.0f, m_centre.z, 0};
    for (int32_t i = 0; i < m_ringCount; ++i) {
        for (int32_t j = 0; j < m_rings[i].count; ++j) {
            DynamicCrowdPlace& place = m_rings[i].places[j];
            const EntityVec4 raised{place.position.x, place.position.y + 1.0f, place.position.z, 0};
            // Places are only ever ruled out here, and the spot leaves this state afterwards, so
            // the verdict stands for the camera and surroundings of this moment until the rings
            // are rebuilt.
            if (!CrowdPlaceOnScreen(place.position) || CrowdLineBlocked(eye, raised) || CrowdPlaceCrowded(place.position))
                place.usable = 0;
        }
    }
    return true;
}

DynamicCrowdPlace* DynamicCrowdSpot::NearestPlace(const EntityVec4& from, int32_t firstRing, int32_t endRing) const {
    Fighter* player = GetPlayerFighter();
    EntityVec4 playerAt;
    if (player != nullptr) player->GetPosition(&playerAt);
    DynamicCrowdPlace* best = nullptr;
    float bestD = 0;
    // The range is also bounded by m_ringCount, which matters when there are no rings while
    // m_ringsInUse is 1.
    for (int32_t i = std::max(0, firstRing); i < endRing && i < m_ringCount; ++i) {
        for (int32_t j = 0; j < m_rings[i].count; ++j) {
            DynamicCrowdPlace& place = m_rings[i].places[j];
            if (place.usable == 0 || place.taken != 0) continue;
            if (player != nullptr &&
                CrowdSegmentDistance(playerAt, from, place.position) <= kDynamicCrowdPlayerClearance)
                continue;
            const float d = CrowdDistanceSq(from, place.position);
            // Squared distances are enough for ranking. On a tie the earlier place wins, that is,
            // the inner ring and then the lower index.
            if (best == nullptr || d < bestD) {
                best = &place;
                bestD = d;
            }
        }
    }
    return best;
}

bool DynamicCrowdSpot::Send(Human* human, DynamicCrowdPlace* place) {
    AIChipRunner::SetCurrentOwner(human);
    auto* chip = static_cast<AIChip_DynamicCrowd*>(CreateAIChipDynamicCrowd());
    // Without a chip nobody walks there: the place stays free for a later onlooker.
    if (chip == nullptr) return false;
    // Marked at once, so the next walker handled in the same loop is not given this place.
    place->taken = 1;
    chip->Begin(place->position, m_centre, this);
    human->InterruptWithAIChip(chip);
    // Refill looks the onlooker up by this id to learn whether the place can be given away again.
    place->occupant = human->GetId() & 0xFFFFFF;
    return true;
}

bool DynamicCrowdSpot::Recruit() {
    CActionWandererManager* wanderers = CrowdWanderers();
    bool seen = false, sent = false, refused = false;
    if (wanderers != nullptr) {
        wanderers->FindWanderingNear(m_centre, m_searchRadius);
        for (Human* h : wanderers->TakeQueryList()) {
            // Walkers with this bit set do not count as seen either, so a search that meets only
            // them does not widen.
            if ((h->m_statusWord & 0x4) != 0) continue;
            seen = true;
            EntityVec4 at;
            h->GetPosition(&at);
            if (DynamicCrowdPlace* place = NearestPlace(at, m_firstRing, m_ringsInUse)) {
                if (!Send(h, place)) {
                    refused = true;  // no chip to give: the rest would be refused as well
                    break;
                }
                sent = true;
            }
        }
    }
    // A place was there but no chip: the rings in use still fit, so stay and try them again next frame
    // rather than widening.
    if (sent || refused) return false;
    // Widening needs someone who was seen but not placed. Both bounds move together, so one ring
    // is searched at a time: ring 0 within 5, ring 1 within 7.5, ring 2 within 11.25. With nobody
    // seen, the same ring and radius are kept.
    if (seen) {
        ++m_firstRing;
        ++m_ringsInUse;
        m_searchRadius *= 1.5f;
        m_delay = kDynamicCrowdWidenDelay;
    }
    return true;
}

int32_t DynamicCrowdSpot::WaitOrWiden() {
    if (m_delay > 0) {
        --m_delay;
        return -1;
    }
    // With three rings, recruiting covers rings 0 and 1; the next widening makes m_ringsInUse 3
    // and leads to state 4, where Refill serves ring 2. A return to state 2 takes effect in the
    // next manager step, as that pass has already run.
    return m_ringsInUse < m_ringCount ? 2 : 4;
}

void DynamicCrowdSpot::Refill() {
    CActionWandererManager* wanderers = CrowdWanderers();
    // A single ring is filled by Recruit alone and is not topped up afterwards.
    if (wanderers == nullptr || m_ringCount <= 1) return;
    DynamicCrowdRing& outer = m_rings[m_ringCount - 1];
    wanderers->FindWanderingNear(m_centre, kDynamicCrowdRefillRadius);
    for (Human* h : wanderers->TakeQueryList()) {
        for (int32_t j = 0; j < outer.count; ++j) {
            DynamicCrowdPlace& place = outer.places[j];
            const bool live = place.occupant != 0 && g_pEntityManager != nullptr &&
                              g_pEntityManager->FindById(place.occupant) != nullptr;
            // Frees a place whose onlooker no longer exists; one who still exists keeps it,
            // wherever they stand. Clearing a place that was never taken changes nothing.
            if (!live) {
                place.occupant = 0;
                place.taken = 0;
            }
        }
        EntityVec4 at;
        h->GetPosition(&at);
        if (DynamicCrowdPlace* place = NearestPlace(at, m_ringCount - 1, m_ringCount)) Send(h, place);
    }
}

// ---- the interest manager's lists of spots

void CActInterestManager::CrowdLink(int32_t state, DynamicCrowdSpot* spot) {
    // Appends at the tail. The spot must not be in a list at this point, as its links are
    // overwritten.
    CrowdList& l = m_crowds[state];
    spot->m_previous = l.last;
    spot->m_next = nullptr;
    if (l.last != nullptr)
        l.last->m_next = spot;
    else
        l.first = spot;
    l.last = spot;
    ++l.count;
    spot->m_state = state;
}

void CActInterestManager::CrowdUnlink(DynamicCrowdSpot* spot) {
    // A spot that was never linked has state -1 and is left alone. Unlinking does not reset
    // m_state, so the caller must link or delete the spot next, not unlink it again.
    if (spot->m_state < 0 || spot->m_state >= kDynamicCrowdStates) return;
    CrowdList& l = m_crowds[spot->m_state];
    if (spot->m_previous != nullptr)
        spot->m_previous->m_next = spot->m_next;
    else
        l.first = spot->m_next;
    if (spot->m_next != nullptr)
        spot->m_next->m_previous = spot->m_previous;
    else
        l.last = spot->m_previous;
    spot->m_next = spot->m_previous = nullptr;
    --l.count;
}

DynamicCrowdSpot* CActInterestManager::AddDynamicCrowd(const EntityVec4& centre, int32_t rings) {
    // A negative ring count becomes 0. The caller gets a pointer to a spot the manager owns; its
    // rings appear only at the next step.
    auto* spot = new (std::nothrow) DynamicCrowdSpot(centre, uint32_t(std::max(rings, 0)));
    if (spot == nullptr) return nullptr;
    CrowdLink(0, spot);
    return spot;
}

void CActInterestManager::RemoveDynamicCrowd(DynamicCrowdSpot* spot) {
    if (spot == nullptr) return;
    // The pointer is compared with the listed spots before it is used, so one that is not listed
    // is ignored.
    for (const CrowdList& l : m_crowds)
        for (DynamicCrowdSpot* s = l.first; s != nullptr; s = s->m_next)
            if (s == spot) {
                CrowdUnlink(spot);
                delete spot;
                return;
            }
}

void CActInterestManager::DeleteAllDynamicCrowds() {
    for (CrowdList& l : m_crowds) {
        while (DynamicCrowdSpot* spot = l.first) {
            // Unlinked before deletion, so watchers called by the destructor no longer find the
            // spot in a list. The head is read afresh each round.
            CrowdUnlink(spot);
            delete spot;
        }
    }
}

int64_t CActInterestManager::CrowdListCount(int32_t state) const {
    return state >= 0 && state < kDynamicCrowdStates ? m_crowds[state].count : 0;
}

void CActInterestManager::StepDynamicCrowds() {
    auto pass = [this](int32_t state, auto&& step) {
        for (DynamicCrowdSpot* spot = m_crowds[state].first; spot != nullptr;) {
            // Taken before the step, because relinking overwrites m_next and the walk would
            // otherwise go astray.
            DynamicCrowdSpot* next = spot->m_next;
            const int32_t to = step(spot);
            if (to >= 0 && to != state) {
                CrowdUnlink(spot);
                CrowdLink(to, spot);
            }
            spot = next;
        }
    };
    pass(0, [](DynamicCrowdSpot* s) { return s->BuildRings() ? 1 : -1; });
    pass(1, [](DynamicCrowdSpot* s) { return s->CheckPlaces() ? 2 : -1; });
    pass(2, [](DynamicCrowdSpot* s) { return s->Recruit() ? 3 : -1; });
    pass(3, [](DynamicCrowdSpot* s) { return s->WaitOrWiden(); });
    pass(4, [](DynamicCrowdSpot* s) {
        s->Refill();
        return -1;
    });
}
