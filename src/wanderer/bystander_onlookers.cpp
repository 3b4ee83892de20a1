/*
 * Turns people in the street into onlookers behind the battle area's walls, then sends walkers
 * still near the player away. Control runs from the list of walls to the fitting of each wall's
 * ends, to rows of spots between obstacles, and to the choice of one human per spot, who gets a
 * new chip tree. The steps share the manager's lists and query result, which are cleared when a
 * placement is over, and the global ReachablePoints buffer, which each retreat search overwrites.
 * A running angle is passed down by pointer so that successive arrivals start from different
 * sides.
 */
#include "src/wanderer/bystander_onlookers.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/world_queries.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/entity/wall.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_info.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"
#include "src/util/collision_query.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_follow.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/path_search.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/wanderer.h"

namespace {

constexpr int32_t kBystanderWallActionId = 166;
constexpr float kBystanderProbeBack = 0.4f;
constexpr float kBystanderEndLift = 0.4f;
constexpr float kBystanderFreeEnd = 2.0f;
constexpr int32_t kBystanderRounds = 10;
constexpr float kBystanderRowRadius = 0.4f;
constexpr float kBystanderBox = 0.6f;
constexpr float kBystanderFitBox = 0.5f;
constexpr float kBystanderRetreatDistance = 10.0f;
constexpr float kBystanderRetreatSnap = 50.0f;
constexpr uint32_t kBystanderRetreatTries = 10;

// ---- small vector arithmetic on x, y and z (w is kept 0)

EntityVec4 BystanderAdd(const EntityVec4& a, const EntityVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
EntityVec4 BystanderSub(const EntityVec4& a, const EntityVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
EntityVec4 BystanderScale(const EntityVec4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0}; }
// a + s × v
EntityVec4 BystanderMove(const EntityVec4& a, const EntityVec4& v, float s) { return BystanderAdd(a, BystanderScale(v, s)); }
EntityVec4 BystanderUp(const EntityVec4& a, float dy) { return {a.x, a.y + dy, a.z, 0}; }
float BystanderLength(const EntityVec4& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
float BystanderDistance(const EntityVec4& a, const EntityVec4& b) { return BystanderLength(BystanderSub(a, b)); }
// The unit vector (zero stays zero).
EntityVec4 BystanderUnit(const EntityVec4& a) {
    const float l = BystanderLength(a);
    return l > 0.0f ? BystanderScale(a, 1.0f / l) : EntityVec4{};
}
// The fourth component carries what the query packs beside the point: a sphere's radius, or the
// sweep length in s.end.
ct::vec4 BystanderCt(const EntityVec4& a, float w = 0) { return ct::vec4{a.x, a.y, a.z, w}; }
EntityVec4 BystanderFromCt(const ct::vec4& a) { return EntityVec4{a.x, a.y, a.z, 0}; }

EntityVec4 BystanderPositionOf(Entity* e) {
    EntityVec4 p;
    if (e != nullptr) e->GetPosition(&p);
    return EntityVec4{p.x, p.y, p.z, 0};
}

// The wall as the set-up reads it: team id, facing N, the two directions along it, centre and half length.
struct BystanderWallFrame {
    int32_t teamId = -1;
    // End A lies at c + h × da and end B at c + h × db; onlookers stand on the -n side.
    EntityVec4 n, da, db, c;
    float h = 0;
    uint32_t flags = 0;
};

BystanderWallFrame BystanderFrameOf(Wall* wall) {
    BystanderWallFrame f;
    if (auto* w = dynamic_cast<CWallWanderer*>(wall)) f.teamId = w->GetTeamId();
    f.n = wall->GetHeadingDir0();
    f.n.w = 0;
    f.da = wall->GetHeadingDir2();
    f.da.w = 0;
    f.db = wall->GetHeadingDir3();
    f.db.w = 0;
    f.c = BystanderPositionOf(wall);
    f.h = wall->Size().x;
    f.flags = wall->m_wallFlags;
    return f;
}

// ---- the world queries (collision mask 128)

struct BystanderHit {
    bool hit = false;
    EntityVec4 point;
    // A miss keeps the largest float, so it loses a comparison with any real hit.
    float distance = FLT_MAX;
};

BystanderHit BystanderRay(const EntityVec4& o, const EntityVec4& v) {
    BystanderHit out;
    const EntityVec4 d = BystanderUnit(v);
    if (BystanderLength(d) == 0.0f) return out;
    ct::ray r{};
    r.origin = BystanderCt(o);
    r.direction = BystanderCt(d);
    ct::hit_result hit{};
    if (ct::ray_cast(&hit, r, kBystanderObstacleMask) == 0) return out;
    out.hit = true;
    out.point = BystanderFromCt(hit.point);
    out.distance = hit.distance;
    return out;
}

BystanderHit BystanderSegment(const EntityVec4& from, const EntityVec4& to) {
    BystanderHit out;
    if (BystanderDistance(from, to) == 0.0f) return out;
    ct::segment s{};
    MakeLineSegment(&s, Brix::vec4{from.x, from.y, from.z, 0}, Brix::vec4{to.x, to.y, to.z, 0});
    ct::hit_result hit{};
    if (ct::segment_cast(&hit, s, kBystanderObstacleMask) == 0) return out;
    out.hit = true;
    out.point = BystanderFromCt(hit.point);
    out.distance = BystanderDistance(from, out.point);
    return out;
}

// Whether a sphere overlaps obstacles; the pushed-out centre in *pushed.
bool BystanderOverlap(const EntityVec4& c, float r, EntityVec4* pushed = nullptr) {
    ct::sphere s{};
    s.centre = BystanderCt(c, r);
    ct::hit_result hit{};
    if (ct::sphere_overlap(&hit, s, kBystanderObstacleMask) == 0) return false;
    if (pushed != nullptr) *pushed = BystanderFromCt(hit.position);
    return true;
}

// A sphere swept from a to b: the centre at first contact, or b.
EntityVec4 BystanderSweep(const EntityVec4& a, const EntityVec4& b, float r) {
    const EntityVec4 d = BystanderSub(b, a);
    const float length = BystanderLength(d);
    // The direction below divides by the length. A sweep of no length is answered here without
    // testing whether b is free.
    if (length == 0.0f) return b;
    ct::moving_sphere s{};
    s.start = BystanderCt(a, r);
    s.direction = BystanderCt(BystanderScale(d, 1.0f / length));
    s.end = BystanderCt(b, length);
    s.motion = BystanderCt(d);
    ct::hit_result hit{};
    if (ct::sphere_sweep(&hit, s, kBystanderObstacleMask) == 0) return b;
    return BystanderFromCt(hit.position);
}

int32_t BystanderObjects(const EntityVec4& centre, float half) {
    const BystanderHooks& h = GetBystanderHooks();
    // A hook, when set, replaces the count altogether. Without an arms manager the box counts as
    // empty, so spots are not refused for objects.
    if (h.objectsInBox != nullptr) return h.objectsInBox(centre, half);
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return 0;
    ArmsBox box;
    box.centre[0] = centre.x;
    box.centre[1] = centre.y;
    box.centre[2] = centre.z;
    box.half[0] = box.half[1] = box.half[2] = half;
    std::vector<reactive_object*> found;
    return arms->CollectInBox(&found, box, 0);
}

// ---- the passers-by

CActionWandererManager* BystanderManager() {
    return GetWandererManager();
}

EntityVec4 BystanderPlayerPosition() { return BystanderPositionOf(GetPlayerFighter()); }

// The manager's walkers near the point (those that walk, list 3, or belong to a pair), in the order its
// query finds them; the query list is left empty.
std::vector<Human*> BystanderWalkersNear(CActionWandererManager* m, const EntityVec4& point, float radius) {
    if (m == nullptr) return {};
    m->FindWalkersNear(point, radius);
    return m->TakeQueryList();
}

// Releases the human's chip tree (it becomes the current owner first).
void BystanderReleaseTree(Human* h) {
    AIChipRunner::SetCurrentOwner(h);
    if (WandererTranslator* t = EnsureWandererTranslator(h)) t->Release();
    // Set again so that h is the current owner on return, whatever the release did.
    AIChipRunner::SetCurrentOwner(h);
}

// Releases the tree once more and makes the chip the root.
void BystanderInstallRoot(Human* h, AIChip* chip) {
    WandererTranslator* t = EnsureWandererTranslator(h);
    AIChipRunner::SetCurrentOwner(h);
    if (t != nullptr) t->Release();
    if (chip == nullptr) return;
    // The chip belongs to this function from the call on: it becomes the root or, with no
    // translator to hold it, is released here instead of leaking. A null chip leaves the human
    // with an empty tree.
    if (t == nullptr) {
        AIChip* slot = chip;
        AIChipRunner::ReleaseTree(&slot);
        return;
    }
    t->Root() = chip;
}

AIChip* BystanderEscapeToWall(const EntityVec4& r, const EntityVec4& w, const EntityVec4& g, int32_t teamId,
                              int32_t kind) {
    AIChip* chip = CreateAIChipEscapeBTL();
    const BystanderHooks& h = GetBystanderHooks();
    if (chip != nullptr && h.beginEscapeToWall != nullptr) h.beginEscapeToWall(chip, r, w, g, teamId, kind);
    return chip;
}

// The escape point of a passer-by: 5.0 then 3.0 toward (or away from) the player, else where it stands.
EntityVec4 BystanderEscapePoint(Human* h, bool awayFromPlayer) {
    const EntityVec4 at = BystanderPositionOf(h), player = BystanderPlayerPosition();
    const EntityVec4 dir = BystanderUnit(awayFromPlayer ? BystanderSub(at, player) : BystanderSub(player, at));
    if (BystanderPoint r = FindRetreatPoint(BystanderMove(at, dir, 5.0f), 5.0f, 100.0f); r.found) return r.p;
    if (BystanderPoint r = FindRetreatPoint(BystanderMove(at, dir, 3.0f), 3.0f, 100.0f); r.found) return r.p;
    return at;
}

// Lets go of what it carries and marks it as an onlooker.
void BystanderDropCarried(Human* h) {
    if ((h->m_statusWord & kBystanderCarryFlags) != 0) {
        if (const BystanderHooks& hooks = GetBystanderHooks(); hooks.dropHeldObject != nullptr) hooks.dropHeldObject(h);
        h->m_statusWord &= ~kBystanderCarryFlags;
    }
    h->m_statusWord |= kBystanderOnlookerFlag;
}

// Faces the passer-by from where it stood toward its entry point and puts it at the side point.
void BystanderPutAtSide(Human* h, const EntityVec4& entry, const EntityVec4& side) {
    // Read before the move, since the facing is taken from the old place. If that is exactly the
    // entry point there is no direction, and the old angle stays.
    const EntityVec4 from = BystanderPositionOf(h);
    const float dx = entry.x - from.x, dz = entry.z - from.z;
    if (dx != 0.0f || dz != 0.0f) h->SetAngle(vqd::math_atan2_angle16(dx, dz) & 0xFFFF);
    h->SetPositionEx(EntityVec4{side.x, side.y, side.z, 1}, 0, 0);
    h->m_storedPosition = EntityVec4{side.x, side.y, side.z, 1};
}

template <class Audience>
void BystanderBeginAudience(Audience* chip, const EntityVec4& w, int32_t teamId, float alpha) {
    // An audience class whose Begin takes alpha gets it; otherwise the static Setup is used and
    // alpha is dropped. The test works only because Audience is a template parameter: the branch
    // not taken is then never instantiated.
    if constexpr (requires { chip->Begin(w, teamId, alpha); }) {
        chip->Begin(w, teamId, alpha);
    } else {
        (void)alpha;
        const float p[4] = {w.x, w.y, w.z, 1};
        Audience::Setup(chip, p, uint32_t(teamId));
    }
}

}  // namespace

void BystanderDropHeldObject(Human* human) {
    if (human != nullptr) human->DropHeldObjects();
}
int32_t BystanderHeldObjectKind(Human* human) {
    // Only hand 0 is looked at; a missing human, hands or object gives -1.
    const HumanArmsSlots* hands = human != nullptr ? human->GetHands() : nullptr;
    const reactive_object* object = hands != nullptr ? hands->GetObjectInHand(0) : nullptr;
    return object != nullptr ? object->params.kind : -1;
}

uint32_t ReadWalkerKindBits(int32_t kindCode) {
    return kindCode >= 0 && uint32_t(kindCode) < kWalkerKindCodes ? g_WalkerKindTable[kindCode] : 0u;
}

BystanderHooks& GetBystanderHooks() {
    static BystanderHooks hooks;
    return hooks;
}

AIChip* CreateAIChipEscapeBTL() {
    const BystanderHooks& h = GetBystanderHooks();
    if (h.createEscape == nullptr) {
        // Clears the last created chip, so that code reading it after this call does not pick up
        // an older one.
        AIChipRunner::LastCreated() = nullptr;
        return nullptr;
    }
    return h.createEscape();
}

EntityVec4 BystanderGroundPoint(const EntityVec4& x) {
    uint8_t hit = 0;
    // The line is 100 long and starts 2.0 above the point, so a point slightly under the floor
    // still finds it: y = 1 is searched from 3 down to -97.
    const Brix::vec4 from{x.x, x.y + 2.0f, x.z, 0};
    const Brix::vec4 to{x.x, x.y - 98.0f, x.z, 0};
    const Brix::vec4 g = CheckLineCollision(&hit, from, to, kBystanderGroundMask, nullptr);
    return EntityVec4{g.x, g.y, g.z, 0};
}

bool IsOnlookerExempt(const CHumanDraw* draw) {
    if (draw == nullptr || draw->m_info == nullptr) return false;
    const BystanderHooks& h = GetBystanderHooks();
    if (h.walkerKindBits == nullptr) return false;
    return (h.walkerKindBits(human_draw::CHumanInfo::GetKindCode(draw->m_info)) & kBystanderExemptKinds) != 0;
}

// Casts two parallel rays, the second starting a behind the first along s, so that an obstacle the
// first passes by is still noticed. The nearer hit wins, the second on a tie, and its point is
// moved back onto the first ray's line: if only the second hits, at distance 3, the result is 3
// along v from o. s should be a unit vector, as the start is shifted by s itself.
BystanderPoint ProbeObstacleAlong(const EntityVec4& o, const EntityVec4& v, float a, const EntityVec4& s) {
    BystanderPoint out;
    const BystanderHit first = BystanderRay(o, v);
    const BystanderHit second = BystanderRay(BystanderMove(o, s, -a), v);
    if (!first.hit && !second.hit) return out;
    out.found = true;
    out.p = second.distance > first.distance ? first.point : BystanderMove(second.point, BystanderUnit(s), a);
    return out;
}

BystanderPoint FindRetreatPoint(const EntityVec4& p, float distance, float snapDistance) {
    BystanderPoint out;
    CActWandererPathGroupManager* paths = GetPathGroupManager();
    if (paths == nullptr) return out;
    // The search writes to a global buffer; the count is reset so that points from an earlier call
    // are not read if it adds none.
    ReachablePointsCount = 0;
    paths->FindReachablePoints(p, distance, snapDistance, 0, paths->GetDefaultGroup());
    Fighter* playerFighter = GetPlayerFighter();
    const EntityVec4 player = BystanderPositionOf(playerFighter);
    EntityVec4 best = p;
    const uint64_t count = ReachablePointsCount < kBystanderRetreatTries ? ReachablePointsCount : kBystanderRetreatTries;
    for (uint64_t i = 0; i < count; ++i) {
        const EntityVec4 q{ReachablePoints[i].x, ReachablePoints[i].y, ReachablePoints[i].z, 0};
        const float fromP = BystanderDistance(p, q);
        // A point counts only if it is nearer to p than to the player, and of those among the
        // first ten the farthest from p wins. With suitable points at 2, 6 and 4 the one at 6 is
        // kept. Best starts at p itself, so a point equal to p is never found.
        const bool nearerToP = playerFighter == nullptr || BystanderDistance(player, q) > fromP;
        if (nearerToP && BystanderDistance(best, p) < fromP) {
            best = q;
            out.found = true;
        }
    }
    // Steps 0.1 back toward p, so the result does not lie right at the end of the reach.
    if (out.found) out.p = BystanderMove(best, BystanderUnit(BystanderSub(p, best)), 0.1f);
    return out;
}

// Fits an end spot between obstacles. Inward leads along the wall toward the other end, outward
// toward this one; swapping them would fit the spot to the wrong side. It probes inward first,
// then outward from just before that hit, and leaves the spot as it is unless both probes hit.
EntityVec4 FitStandingSpot(const EntityVec4& spot, const EntityVec4& inward, const EntityVec4& outward, Wall* wall) {
    const BystanderWallFrame f = BystanderFrameOf(wall);
    EntityVec4 s = spot;
    const BystanderPoint b = ProbeObstacleAlong(s, inward, kBystanderProbeBack, f.n);
    BystanderPoint a;
    if (b.found) a = ProbeObstacleAlong(BystanderMove(b.p, outward, kBystanderProbeBack), outward, kBystanderProbeBack, f.n);
    if (a.found && b.found) {
        // For a half length of 3 the upper limit is 7.1. A gap of 2 puts the spot 0.6 inside the
        // outer obstacle; a gap of 8 is wider than the wall, so the spot only moves 0.6 inward.
        const float gap = BystanderDistance(a.p, b.p);
        if (gap < 0.6f) {
            // Too narrow: stand at the far side of the next obstacle out from the wall's middle.
            const EntityVec4 q = BystanderMove(BystanderMove(f.c, f.n, -kBystanderProbeBack), outward, 0.5f * f.h);
            if (const BystanderPoint c = ProbeObstacleAlong(q, outward, kBystanderProbeBack, f.n); c.found)
                s = BystanderMove(c.p, inward, 0.6f);
        } else if (gap > 2.0f * f.h + 1.1f) {
            s = BystanderMove(s, inward, 0.6f);
        } else {
            s = BystanderMove(a.p, inward, 0.6f);
        }
    }
    if (BystanderObjects(s, kBystanderFitBox) > 0) s = BystanderMove(s, inward, 0.6f);
    EntityVec4 pushed;
    if (BystanderOverlap(s, kBystanderProbeBack, &pushed)) s = pushed;
    // Only the position along the ground is fitted; the push out of an obstacle may have changed
    // the height.
    s.y = spot.y;
    return s;
}

// Finds one human for the spot: first a wandering one near it, then a spare, then, only if there
// are walkers at all, the farthest one near the player. The chosen human is moved to the bystander
// list, marked engaged and given a new tree. The angle advances even when nobody is found, and the
// manager's result is cleared on each way out that has a manager.
void PlaceWallOnlooker(uint16_t* angle, const EntityVec4& spot, int32_t teamId, const EntityVec4& entry, Wall* wall) {
    const BystanderWallFrame f = BystanderFrameOf(wall);
    CActionWandererManager* m = BystanderManager();
    const EntityVec4 player = BystanderPlayerPosition();
    const EntityVec4 p{spot.x, spot.y, spot.z, 0};
    // The search centre is 15.0 behind the spot and the radius reaches to the player. For a wall
    // with a half length under 2.0 it is 1.0 behind, with the radius capped at 2.0.
    const EntityVec4 look = BystanderMove(p, f.n, -(f.h < 2.0f ? 1.0f : 15.0f));
    float radius = BystanderDistance(look, player);
    if (f.h < 2.0f && radius > 2.0f) radius = 2.0f;
    // The angle before the step is used for this human. The side point lies 1.0 from the entry in
    // that direction, so people placed one after another do not share a point.
    const int32_t theta = *angle;
    *angle = uint16_t(*angle + kBystanderAngleStep);
    const EntityVec4 side{entry.x + vqd::angle16_sin(theta), entry.y, entry.z + vqd::angle16_cos(theta), 0};
    if (m == nullptr) return;
    const int32_t kind = (f.flags & kBystanderWallWallers) != 0 ? 1 : 0;

    Human* chosen = nullptr;
    float alpha = 0.0f;
    bool trySpare = false, tryFar = false;
    if (m->ListCount(eWandererWalkers) != 0) {
        m->FindWanderingNear(look, radius);
        const std::vector<Human*> candidates = m->TakeQueryList();
        if (!candidates.empty()) {
            // The first candidate is taken without the exemption test; later ones replace it only
            // if nearer to the player and not exempt. The chosen one can therefore still be
            // exempt, which is handled when its chip is made.
            chosen = candidates[0];
            for (size_t i = 1; i < candidates.size(); ++i) {
                Human* c = candidates[i];
                if (BystanderDistance(BystanderPositionOf(c), player) < BystanderDistance(BystanderPositionOf(chosen), player) &&
                    !IsOnlookerExempt(c->GetDraw()))
                    chosen = c;
            }
            // A candidate found near the wall stays where it is and gets 1.0; those put down at
            // the side point get 0.0.
            alpha = 1.0f;
        } else {
            trySpare = tryFar = true;
        }
    } else {
        trySpare = true;
    }
    // The count is tested first because the list's first entry is used unchecked.
    if (chosen == nullptr && trySpare && m->ListCount(eWandererSpares) != 0) {
        chosen = m->List(eWandererSpares).first->owner;
        const BystanderHooks& h = GetBystanderHooks();
        chosen->ChangeModel(h.audienceModelName != nullptr ? h.audienceModelName() : GetDefaultAudienceModelName(), 0,
                            0xFFFF, 0, 0);
        BystanderPutAtSide(chosen, entry, side);
        alpha = 0.0f;
    } else if (chosen == nullptr && tryFar) {
        const std::vector<Human*> walkers = BystanderWalkersNear(m, player, kBystanderNearPlayer);
        for (Human* w : walkers)
            if (chosen == nullptr ||
                BystanderDistance(BystanderPositionOf(w), player) > BystanderDistance(BystanderPositionOf(chosen), player))
                chosen = w;
        if (chosen == nullptr) {
            m->ClearResult();
            return;
        }
        // As the farthest walker was chosen, being under this limit means that every walker found
        // is.
        if (BystanderDistance(BystanderPositionOf(chosen), player) < kBystanderEscapeAtOnce) {
            // Too near the fight to stand at the wall: it runs off and an onlooker takes its place later.
            const EntityVec4 r = BystanderEscapePoint(chosen, false);
            const EntityVec4 w = BystanderGroundPoint(p);
            m->MoveWanderer(chosen, eWandererBystanders);
            chosen->SetFlags(chosen->GetFlags() | kEntityFlagEngaged);
            BystanderReleaseTree(chosen);
            if (AIChip* escape = BystanderEscapeToWall(r, w, entry, teamId, kind)) chosen->StartAIChip(escape);
            BystanderDropCarried(chosen);
            m->ClearResult();
            return;
        }
        BystanderPutAtSide(chosen, entry, side);
        alpha = 0.0f;
    }
    if (chosen == nullptr) {
        m->ClearResult();
        return;
    }

    const EntityVec4 w = BystanderGroundPoint(p);
    // Moving the human out of its old list keeps the list counts right for the next spot, which
    // asks them before it searches.
    m->MoveWanderer(chosen, eWandererBystanders);
    chosen->SetFlags(chosen->GetFlags() | kEntityFlagEngaged);
    AIChip* chip = nullptr;
    if (IsOnlookerExempt(chosen->GetDraw())) {
        const EntityVec4 r = BystanderEscapePoint(chosen, true);
        BystanderReleaseTree(chosen);
        chip = BystanderEscapeToWall(r, w, entry, teamId, kind);
    } else if (kind == 1) {
        // The old tree goes before the new chip is created. The root is then taken from the last
        // created chip, so creating another one in between would change what gets installed.
        BystanderReleaseTree(chosen);
        if (auto* waller = static_cast<AIChip_ScenarioBTLWallerMain*>(CreateAIChipScenarioBTLWallerMain()))
            waller->BeginAtSpot(w);
        chip = AIChipRunner::LastCreated();
    } else {
        BystanderReleaseTree(chosen);
        if (auto* audience = AIChip_Audience::Create()) BystanderBeginAudience(audience, w, teamId, alpha);
        chip = AIChipRunner::LastCreated();
    }
    BystanderInstallRoot(chosen, chip);
    BystanderDropCarried(chosen);
    const BystanderHooks& h = GetBystanderHooks();
    // Asked after the drop, so only what is still in hand counts. Without the hook an item is
    // given in any case.
    if (h.heldObjectKind == nullptr || h.heldObjectKind(chosen) != kBystanderKeptObjectKind)
        m->GiveCarriedItem(chosen, 0, 0, 0);
    m->ClearResult();
}

// Offers spots from start toward end, spacing apart, and gives each a ground point to enter from.
// Entry points come from a retreat point behind the wall: for longer walls 8.0 behind the row's
// middle is tried first, then 3.0.
BystanderPoint PlaceOnlookerRow(uint16_t* angle, const EntityVec4& start, const EntityVec4& end, Wall* wall,
                                float spacing, float radius) {
    const BystanderWallFrame f = BystanderFrameOf(wall);
    BystanderPoint d;
    if (f.h < 2.0f) {
        d = FindRetreatPoint(BystanderMove(f.c, f.n, -3.0f), 3.0f, kBystanderRetreatSnap);
    } else {
        const EntityVec4 mid = BystanderScale(BystanderAdd(start, end), 0.5f);
        d = FindRetreatPoint(BystanderMove(mid, f.n, -8.0f), kBystanderRetreatDistance, kBystanderRetreatSnap);
        if (!d.found) d = FindRetreatPoint(BystanderMove(mid, f.n, -3.0f), 5.0f, kBystanderRetreatSnap);
    }
    const float length = BystanderDistance(end, start);
    float step = 0.0f;
    if (d.found) {
        EntityVec4 near;
        CActWandererPathGroupManager* paths = GetPathGroupManager();
        const PathEdge* edge = paths != nullptr ? paths->FindNearestEdge(&near, nullptr, d.p, 10.0f, 1) : nullptr;
        if (edge == nullptr) {
            d.found = false;
        } else {
            const float width = edge->WidthAt(d.p);
            d.p = BystanderMove(d.p, f.db, -width);
            if (spacing != 0.0f) {
                const float k = std::ceil(length / spacing);
                if (k != 0.0f) {
                    // Spreads the entries across the path. With a length of 5, a spacing of 2 and
                    // a width of 3, k is 3 and the step 2; the start is moved back by 3 + 2, so
                    // the entries fall at -3, -1 and +1 from the retreat point.
                    step = 2.0f * width / k;
                    d.p = BystanderMove(d.p, f.db, -step);
                }
            }
        }
    }
    BystanderPoint last;
    // A spacing that is not positive would never move on.
    if (!(spacing > 0.0f)) return last;
    for (float t = 0.0f; t < length; t += spacing) {
        const EntityVec4 q = BystanderMove(start, f.db, t);
        const EntityVec4 e = BystanderUp(q, 1.5f);
        // Sets the spot back by 0 to 0.6 in tenths, so the row is not a straight line. It is drawn
        // before the overlap test, so skipped spots use up a number too.
        const float jitter = float(Random15() % 7) * 0.1f;
        const EntityVec4 i = BystanderMove(e, f.n, -jitter);
        if (BystanderOverlap(e, radius)) continue;
        const EntityVec4 p = BystanderSweep(BystanderUp(e, -1.0f), i, radius);
        if (BystanderDistance(p, end) > 0.2f && BystanderDistance(p, start) > 0.2f &&
            BystanderObjects(p, kBystanderBox) == 0) {
            // Each entry is one step on from the last. If no retreat point was found, the first
            // spot's own ground point becomes the entry, and with a step of 0 the later spots
            // share it.
            const EntityVec4 g = BystanderGroundPoint(d.found ? BystanderMove(d.p, f.db, step) : p);
            d.found = true;
            d.p = g;
            PlaceWallOnlooker(angle, p, f.teamId, g, wall);
            // Records the spot as used whether or not a human was found for it; the caller keeps
            // its extra onlooker clear of it.
            last.found = true;
            last.p = p;
        }
    }
    return last;
}

// The half length decides the layout: under 0.5 nobody, under 1.0 one onlooker in the middle,
// under 1.5 the two ends and the middle, and from 1.5 on rows between obstacles.
void PlaceOnlookersAlongWall(uint16_t* angle, Wall* wall, float depth, float spacing) {
    const BystanderWallFrame f = BystanderFrameOf(wall);
    const EntityVec4 a = BystanderMove(f.c, f.da, f.h), b = BystanderMove(f.c, f.db, f.h);
    EntityVec4 sa = BystanderMove(BystanderUp(a, kBystanderEndLift), f.n, -depth);
    EntityVec4 sb = BystanderMove(BystanderUp(b, kBystanderEndLift), f.n, -depth);
    // Keeps the end spots off the wall's corners. With a half length of 3 they start 2.0 from the
    // middle, and two free ends then move out again to 2.5.
    if (f.h >= 1.0f) {
        sa = BystanderMove(sa, f.db, 1.0f);
        sb = BystanderMove(sb, f.da, 1.0f);
    }
    if (f.h < 0.5f) return;
    const EntityVec4 middle = BystanderMove(f.c, f.n, -depth);
    if (f.h < 1.0f) {
        const BystanderPoint r = FindRetreatPoint(middle, kBystanderRetreatDistance, kBystanderRetreatSnap);
        PlaceWallOnlooker(angle, middle, f.teamId, BystanderGroundPoint(r.found ? r.p : middle), wall);
        return;
    }
    // Fit the end spots: an end is free when no obstacle stands within 2.0 beyond it.
    const BystanderPoint ha = ProbeObstacleAlong(sa, f.da, kBystanderProbeBack, f.n);
    const BystanderPoint hb = ProbeObstacleAlong(sb, f.db, kBystanderProbeBack, f.n);
    const bool freeA = !ha.found || BystanderDistance(ha.p, sa) > kBystanderFreeEnd;
    const bool freeB = !hb.found || BystanderDistance(hb.p, sb) > kBystanderFreeEnd;
    const float ya = sa.y, yb = sb.y;
    // Free ends just move outward. A blocked end is moved out first and then fitted, with the
    // direction toward the other end passed as inward.
    if (freeA && freeB) {
        sa = BystanderMove(sa, f.da, 0.5f);
        sb = BystanderMove(sb, f.db, 0.5f);
    } else if (freeA) {
        sa = BystanderMove(sa, f.da, 0.7f);
        sb = FitStandingSpot(BystanderMove(sb, f.db, 0.7f), f.da, f.db, wall);
    } else if (freeB) {
        sb = BystanderMove(sb, f.db, 0.7f);
        sa = FitStandingSpot(BystanderMove(sa, f.da, 0.7f), f.db, f.da, wall);
    } else {
        sa = FitStandingSpot(BystanderMove(sa, f.da, 0.2f), f.db, f.da, wall);
        sb = FitStandingSpot(BystanderMove(sb, f.db, 0.2f), f.da, f.db, wall);
    }
    sa.y = ya;
    sb.y = yb;

    if (f.h < 1.5f) {
        const BystanderPoint r = FindRetreatPoint(middle, kBystanderRetreatDistance, kBystanderRetreatSnap);
        const EntityVec4 entry = r.found ? r.p : middle;
        for (const EntityVec4& s : {sa, middle, sb})
            if (BystanderObjects(s, kBystanderBox) == 0) PlaceWallOnlooker(angle, s, f.teamId, entry, wall);
        return;
    }

    // Rows between the obstacles along the wall.
    EntityVec4 k = sa;
    BystanderPoint last;
    const float total = BystanderDistance(sa, sb);
    // k is where the current free stretch begins. Each round probes from it toward B: with no
    // obstacle before B, one row fills the rest and the loop ends; otherwise a row goes up to 0.6
    // before the obstacle, if that stretch is longer than the spacing, and k moves past it. The
    // round limit ends the loop even on a wall crowded with obstacles.
    for (int32_t round = 0; round < kBystanderRounds && total > BystanderDistance(sa, k); ++round) {
        const BystanderPoint h = ProbeObstacleAlong(k, f.db, kBystanderProbeBack, f.n);
        if (!h.found || BystanderDistance(sa, h.p) > total) {
            last = PlaceOnlookerRow(angle, k, sb, wall, spacing, kBystanderRowRadius);
            break;
        }
        const EntityVec4 front = BystanderMove(h.p, f.da, 0.6f);
        if (BystanderDistance(front, k) > spacing)
            last = PlaceOnlookerRow(angle, k, front, wall, spacing, kBystanderRowRadius);
        // The far side of the obstacle: the first point past it from which the way back hits its far face.
        bool farSide = false;
        const float reach = BystanderDistance(sb, front);
        const EntityVec4 unitN = BystanderUnit(f.n);
        for (float i = 0.0f; i < reach; i += 1.0f) {
            const EntityVec4 pi = BystanderMove(front, f.db, i);
            // A point still inside the obstacle could not see its far face, so it is passed over.
            if (BystanderOverlap(BystanderUp(pi, 1.0f), 0.2f)) continue;
            auto nearer = [&](const EntityVec4& from, const EntityVec4& to, EntityVec4* x) {
                const BystanderHit one = BystanderSegment(from, to);
                const BystanderHit two = BystanderSegment(BystanderMove(from, f.n, -kBystanderProbeBack),
                                                          BystanderMove(to, f.n, -kBystanderProbeBack));
                if (!one.hit && !two.hit) return false;
                *x = two.hit && two.distance <= one.distance ? BystanderMove(two.point, unitN, kBystanderProbeBack)
                                                              : one.point;
                return true;
            };
            EntityVec4 x;
            if (!nearer(pi, front, &x)) continue;
            EntityVec4 further;
            // Treats obstacles close together as one. With a far face at 4 and another obstacle
            // from 5 to 6, the line from 7 back to 4 hits at 6, so the next stretch begins at 6.8
            // instead of in the narrow gap.
            if (nearer(BystanderMove(x, f.db, 3.0f), x, &further)) x = further;
            k = BystanderMove(x, f.db, 0.8f);
            farSide = true;
            break;
        }
        // With no far side found, k still moves on by 6.0; otherwise the next round would meet the
        // same obstacle again.
        if (!farSide) k = BystanderMove(front, f.db, 6.0f);
    }

    // One more onlooker near end B.
    if (!last.found) return;
    // Steps back up to 0.5 from end B as far as obstacles allow. The spot is used only if it is
    // free and more than 0.8 from the last row spot.
    const EntityVec4 z = BystanderSweep(sb, BystanderMove(sb, f.n, -0.5f), kBystanderRowRadius);
    if (BystanderOverlap(z, kBystanderRowRadius) || BystanderDistance(z, last.p) <= 0.8f ||
        BystanderObjects(z, kBystanderBox) != 0)
        return;
    const BystanderPoint r = FindRetreatPoint(z, kBystanderRetreatDistance, kBystanderRetreatSnap);
    PlaceWallOnlooker(angle, z, f.teamId, BystanderGroundPoint(r.found ? r.p : z), wall);
}

void ScatterWalkersNearPlayer() {
    CActionWandererManager* m = BystanderManager();
    if (m == nullptr) return;
    const EntityVec4 player = BystanderPlayerPosition();
    // Loops over a list of its own, so moving walkers between the manager's lists does not disturb
    // the iteration.
    for (Human* w : BystanderWalkersNear(m, player, kBystanderNearPlayer)) {
        const EntityVec4 at = BystanderPositionOf(w);
        const EntityVec4 away = BystanderMove(at, BystanderUnit(BystanderSub(at, player)), 10.0f);
        // Looks first round a point 10.0 farther from the player, then round the walker itself;
        // failing both, the target is the ground where it stands.
        BystanderPoint r = FindRetreatPoint(away, 20.0f, 100.0f);
        if (!r.found) r = FindRetreatPoint(at, 10.0f, 100.0f);
        const EntityVec4 g = BystanderGroundPoint(r.found ? r.p : at);
        m->MoveWanderer(w, eWandererBystanders);
        w->SetFlags(w->GetFlags() | kEntityFlagEngaged);
        BystanderReleaseTree(w);
        AIChip* escape = CreateAIChipEscapeBTL();
        const BystanderHooks& h = GetBystanderHooks();
        if (escape != nullptr && h.beginEscape != nullptr) h.beginEscape(escape, g);
        // Installed even when no escape chip could be made: the walker is then left with no tree.
        BystanderInstallRoot(w, escape);
    }
    m->ClearResult();
}

void StartBattleOnlookersForWalls(uint16_t* angle, Wall* const* walls, uint64_t count) {
    uint16_t local = 0;
    // Without a caller's angle the turn starts at 0 and is forgotten afterwards.
    if (angle == nullptr) angle = &local;
    // The object boxes are queried axis-aligned (the identity orientation).
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    for (uint64_t i = 0; i < count; ++i) {
        Wall* wall = walls[i];
        if (wall == nullptr || (wall->m_wallFlags & kBystanderWallNoOnlookers) != 0) continue;
        PlaceOnlookersAlongWall(angle, wall, kBystanderDepth, kBystanderSpacing);
    }
    vqd::heap_pop_category();
    // Comes after all walls, because both draw on the same walkers: scattering first would move
    // away those the walls could use.
    ScatterWalkersNearPlayer();
}

void StartBattleOnlookers(uint16_t* angle) {
    std::vector<Wall*> walls;
    // If the action is missing or of another type the list stays empty; no wall is filled, but
    // walkers near the player are still scattered.
    if (auto* area = dynamic_cast<CActBattleAreaLimitWall*>(GetActionById(kBystanderWallActionId)))
        for (uint64_t i = 0; i < area->WallCount(); ++i) walls.push_back(area->WallAt(i));
    StartBattleOnlookersForWalls(angle, walls.data(), walls.size());
}

void CActionWandererManager::SetUpBattleBystanders() {
    // The running angle is kept in m_stateWord, where the placement advances it.
    StartBattleOnlookers(m_stateWord);
    m_startPointCount = 0;
}
