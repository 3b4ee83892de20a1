/*
 * Pushes overlapping walkers apart, starts their reactions to flying objects and fighters, and
 * plans how a moving walker gets past the human it would meet first. UpdateProximity gathers the
 * flying objects and active fighters once, then runs ProximityStep for the walkers in the watching
 * list. Inside a step, PredictCollision works out a meeting time and hands it to one of the two
 * PlanPass methods, which write the plan into one global record. The step's last part copies that
 * record into the walker's own fields and may swap sides or start a dodge. Because the record is
 * shared, a step must reset it first and finish copying before the next step begins.
 */
#include "src/wanderer/walker_proximity.h"

#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"
#include "src/util/math_helper.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/wanderer.h"

namespace {

WalkerProximityBody g_proximityDefaultBody;
WalkerProximityBody* g_proximityBody = nullptr;
WalkerAvoidanceRecord g_proximityRecord;

// The step's lists, kept from walker to walker (and frame to frame) so that a crowded street does not
// allocate them for every walker. A step that began inside another one (never expected) uses lists of its
// own rather than the outer step's.
struct ProximityLists {
    std::vector<Human*> neighbours;
    std::vector<Entity*> objects;
    std::vector<Fighter*> fighters;
    bool inUse = false;
};
thread_local ProximityLists t_proximityLists;
struct ProximityListsLease {
    // The member own is declared before lists, so it is already built when the reference binds to
    // it. A nested step finds inUse set, takes own, and on leaving clears only own's mark, so the
    // outer step's lists stay reserved.
    ProximityListsLease() : lists(t_proximityLists.inUse ? own : t_proximityLists) { lists.inUse = true; }
    ~ProximityListsLease() { lists.inUse = false; }
    // A copy would refer to the same lists and clear their mark while the other lease was still
    // using them.
    ProximityListsLease(const ProximityListsLease&) = delete;
    ProximityListsLease& operator=(const ProximityListsLease&) = delete;
    ProximityLists own;
    ProximityLists& lists;
};

EntityVec4 ProxPos(Human* h) {
    EntityVec4 p;
    h->GetPosition(&p);
    return EntityVec4{p.x, p.y, p.z, 0};
}
float ProxDot(const EntityVec4& a, const EntityVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
EntityVec4 ProxSub(const EntityVec4& a, const EntityVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
EntityVec4 ProxAdd(const EntityVec4& a, const EntityVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
EntityVec4 ProxScale(const EntityVec4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0}; }
// A zero-length vector comes back as zero instead of being divided by its length, so later dot
// products with it are 0.
EntityVec4 ProxUnit(const EntityVec4& a) {
    const float l = std::sqrt(ProxDot(a, a));
    return l > 0 ? ProxScale(a, 1.0f / l) : EntityVec4{0, 0, 0, 0};
}
float ProxHorizontalSq(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
EntityVec4 ProxDirection(Entity* e) {
    const EntityVec4 d = e->GetHeadingDir0();
    return EntityVec4{d.x, d.y, d.z, 0};
}
EntityVec4 ProxSideVector(Entity* e) {
    const EntityVec4 d = e->GetHeadingDir2();
    return EntityVec4{d.x, d.y, d.z, 0};
}
// Speed is per second, so multiplying this velocity by a time in seconds gives a displacement. The
// meeting times below are therefore in seconds.
EntityVec4 ProxVelocity(Human* h) { return ProxScale(ProxDirection(h), GetWalkerProximityBody().Speed(h)); }
bool ProxIsPlayer(Entity* e) { return e != nullptr && e == GetPlayerFighter(); }
// The cosine between two vectors, or their plain dot product when either is zero.
float ProxCosine(const EntityVec4& a, const EntityVec4& b) {
    const float d = ProxDot(a, b);
    const float n = std::sqrt(ProxDot(a, a)) * std::sqrt(ProxDot(b, b));
    return n != 0 ? d / n : d;
}
// Link 1 is compared with the watching list and link 0 with the walker and bystander lists. A null
// next means the link is in no list, and then its list number is not read.
int32_t ProxListB(Human* h) {
    const HumanListLink& l = h->m_managerLinks.links[1];
    return l.next != nullptr ? l.list_number() : HumanListLink::kNoList;
}
int32_t ProxListA(Human* h) {
    const HumanListLink& l = h->m_managerLinks.links[0];
    return l.next != nullptr ? l.list_number() : HumanListLink::kNoList;
}

}  // namespace

// The predicted positions and partnerKind keep their old values. That is harmless because the
// positions are read only once partner is set, and partnerKind only after PredictCollision has
// just written it.
void WalkerAvoidanceRecord::Reset() {
    passPoint = EntityVec4{0, 0, 0, 0};
    passOffset = EntityVec4{0, 0, 0, 0};
    partner = nullptr;
    // The largest float lets the first predicted meeting win the comparison with the stored time.
    time = 3.4028235e38f;
    side = 0;
    rightOfWay = 0;
}

WalkerAvoidanceRecord& GetWalkerAvoidanceRecord() { return g_proximityRecord; }

// --- the default body --------------------------------------------------------------------------------------

float WalkerProximityBody::Speed(Human* h) {
    // The locomotion layer's forward travel per frame of its cycle, at 30 frames a second; 0 while the
    // locomotion blend (the second controller layer) is off.
    if (h == nullptr || h->m_motion == nullptr || !GetReactBody().SecondLayerActive(h)) return 0.0f;
    // A travel of 0.05 per frame gives a speed of 1.5 per second.
    return h->m_motion->GetSpeedBlendTravel() * 30.0f;
}
float WalkerProximityBody::CollisionRadius(Human* h) {
    return h != nullptr && h->m_motion != nullptr ? h->m_motion->collision.Radius() : 0.0f;
}
void WalkerProximityBody::Neighbours(Wanderer* w, std::vector<Human*>& out) {
    out.clear();
    auto* manager = GetWandererManager();
    if (manager == nullptr) return;
    // The manager's query list is shared: read it out and leave it empty for the next asker.
    HumanList& found = manager->FindNeighbours(w);
    for (HumanListLink* l = found.first; l != found.Head(); l = l->next)
        if (l->owner != nullptr) out.push_back(l->owner);
    manager->EmptyQueryList();
}
// The arms-dispose action's world objects, in its order, that carry state bit 0x10 (in flight).
void WalkerProximityBody::FlyingObjects(std::vector<Entity*>& out) {
    out.clear();
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return;
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        reactive_object* object = arms->GetObject(i);
        if (object != nullptr && (object->state & kObjFlying) != 0) out.push_back(object);
    }
}
void WalkerProximityBody::ActiveFighters(std::vector<Fighter*>& out) {
    out.clear();
    auto* fighters = dynamic_cast<CActionFighterManager*>(GetActionById(kFighterManagerActionId));
    if (fighters == nullptr) return;
    // The mask bit is tested before the slot is asked for its fighter, so inactive slots are
    // passed over even if they still hold one.
    for (int32_t slot = 0; slot < kFighterSlots; ++slot)
        if ((fighters->activeMask & SlotBit(slot)) != 0)
            if (Fighter* f = fighters->GetFighter(slot)) out.push_back(f);
}
bool WalkerProximityBody::FighterState24(Fighter* f) { return f != nullptr && f->IsState24() != 0; }
bool WalkerProximityBody::FighterState21Early(Fighter* f) { return f != nullptr && f->IsState21Open() != 0; }

WalkerProximityBody& GetWalkerProximityBody() { return g_proximityBody != nullptr ? *g_proximityBody : g_proximityDefaultBody; }
// Only the pointer is kept, so the installed body must outlive its use. Null brings the default
// body back.
void SetWalkerProximityBody(WalkerProximityBody* body) { g_proximityBody = body; }

// --- the step ----------------------------------------------------------------------------------------------

bool Wanderer::IsCrossingWalker(Human* other) const {
    if (other == nullptr || (m_statusWord & kWalkerStopRequest) != 0 || (other->m_statusWord & kWalkerStopRequest) != 0)
        return false;
    if (ProxListA(other) != eWandererWalkers) return false;
    // A full turn is 65536, so the accepted band runs from 45 to 135 degrees. Headings 0 and 16384
    // are a quarter turn apart and count as crossing, while 0 and 4096 do not.
    const int32_t diff = std::abs(int32_t(m_angle & 0xFFFF) - int32_t(other->GetAngle() & 0xFFFF));
    return diff >= 8192 && diff <= 24576;
}

// Returns 1 when a meeting within the next second comes before the one already recorded. The
// crossing probe comes first and works through a side effect: it sets the stop request and returns
// 0, leaving the record alone.
int32_t Wanderer::PredictCollision(const EntityVec4& vw, Human* p) {
    WalkerProximityBody& body = GetWalkerProximityBody();
    WalkerAvoidanceRecord& record = GetWalkerAvoidanceRecord();
    const EntityVec4 a = ProxPos(this), b = ProxPos(p);
    const EntityVec4 d = ProxSub(b, a);
    if (IsCrossingWalker(p) && ProxDot(d, d) < kProximityCrossingDistanceSq) {
        const EntityVec4 f = ProxDirection(this);
        float t = ProxDot(d, f);
        // Clamping t finds the point nearest to the other walker on a probe 1.25 long straight
        // ahead. With t below 0 the other is behind, and the walker's own position is measured
        // instead.
        t = t < 0 ? 0 : (t > kProximityProbeLength ? kProximityProbeLength : t);
        const EntityVec4 q = ProxAdd(a, ProxScale(f, t));
        const float reach = body.CollisionRadius(p) + body.CollisionRadius(this);
        if (ProxDot(ProxSub(q, b), ProxSub(q, b)) <= reach * reach) {
            m_statusWord |= kWalkerStopRequest;
            return 0;
        }
    }
    // Members of a pair get no passing plan, so for them the crossing probe above is all this
    // method does.
    if ((m_statusWord & (kWalkerPairLeader | kWalkerPairFollower)) != 0) return 0;
    const EntityVec4 vp = ProxVelocity(p);
    const EntityVec4 c = ProxSub(vp, vw);
    // The distance between the two after t seconds is |d + c*t|, and setting its square to 0.58
    // gives a quadratic in t. The code keeps half of the middle coefficient, so no factors of 2 or
    // 4 appear below.
    const float h = ProxDot(d, c), l = ProxDot(c, c);
    if (!(l > 0)) return 0;  // equal velocities never meet
    const float m = h * h - (ProxDot(d, d) - kProximityMeetDistanceSq) * l;
    if (m < 0) return 0;
    // The smaller root is the moment the two come within the meet distance. At 2.0 apart and
    // closing at 2.0 per second, h is -4, l is 4 and m is 2.32, so t is about 0.62.
    const float t = (-h - std::sqrt(m)) / l;
    // A negative t means the two are moving apart or already inside the meet distance, where the
    // overlap push does the work. The last test keeps the earliest meeting across neighbours and
    // fighters alike.
    if (t < 0 || t > 1 || !(t < record.time)) return 0;
    if (body.Speed(p) > kProximityMovingPartner) {
        PlanPassMoving(t, this, vw, p, vp);
        record.partnerKind = 0;
    } else {
        // A partner at or below speed 0.5 is planned around at its present position b, not at a
        // predicted one.
        PlanPassStanding(t, this, vw, p, b);
        record.partnerKind = 1;
    }
    return 1;
}

// Places the pass point beside the partner's predicted position. Both early returns come before
// the record is touched, so a rejected plan leaves an earlier one whole.
int32_t Wanderer::PlanPassMoving(float t, Wanderer* w, const EntityVec4& vw, Human* p, const EntityVec4& vp) {
    const EntityVec4 A = ProxPos(w);
    const EntityVec4 a = ProxAdd(A, ProxScale(vw, t));
    const EntityVec4 e = ProxAdd(ProxPos(p), ProxScale(vp, t));
    const EntityVec4 fw = ProxDirection(w);
    // At the predicted moment the partner would be behind the walker, so there is nothing to steer
    // around.
    if (ProxDot(fw, ProxSub(e, a)) < 0) return 0;
    const EntityVec4 o = ProxUnit(ProxSub(e, A));
    // The sign tells on which side of the partner, in the partner's own frame, the walker will be.
    // Facing partners have that frame turned round, hence the opposite choice of side below.
    const float across = ProxDot(ProxSideVector(p), ProxSub(a, e));
    int32_t side;
    if (ProxDot(fw, ProxDirection(p)) >= 0) side = across > 0 ? 1 : 0;
    else if ((p->m_statusWord & kWalkerPairLeader) != 0) side = 1;
    else if ((p->m_statusWord & kWalkerPairFollower) != 0) side = 0;
    else side = across > 0 ? 0 : 1;
    // Turns the line of approach by a quarter turn in the ground plane. For an approach along +z,
    // side 0 gives an offset of (-1, 0, 0) and side 1 gives (1, 0, 0).
    const EntityVec4 u = side == 0 ? EntityVec4{-o.z, 0, o.x, 0} : EntityVec4{o.z, 0, -o.x, 0};
    const EntityVec4 P = ProxAdd(e, u);
    if (ProxDot(fw, ProxSub(P, A)) < 0) return 0;
    WalkerAvoidanceRecord& r = GetWalkerAvoidanceRecord();
    r.partner = p;
    r.time = t;
    r.side = side;
    r.rightOfWay = ((p->m_statusWord & (kWalkerPairLeader | kWalkerPairFollower)) != 0 || ProxIsPlayer(p)) ? 1 : 0;
    r.passPoint = P;
    r.passOffset = u;
    r.ownPredicted = a;
    r.partnerPredicted = e;
    return 1;
}

int32_t Wanderer::PlanPassStanding(float t, Wanderer* w, const EntityVec4& vw, Human* p, const EntityVec4& B) {
    const EntityVec4 A = ProxPos(w);
    const EntityVec4 a = ProxAdd(A, ProxScale(vw, t));
    const EntityVec4 fw = ProxDirection(w);
    const EntityVec4 b{B.x, B.y, B.z, 0};
    if (ProxDot(fw, ProxSub(b, a)) < 0) return 0;
    const EntityVec4 o = ProxUnit(ProxSub(b, A));
    // The partner hardly moves, so the side is judged in the walker's own frame and the partner's
    // facing plays no part.
    const int32_t side = ProxDot(ProxSideVector(w), ProxSub(b, a)) > 0 ? 0 : 1;
    const EntityVec4 u = side == 0 ? EntityVec4{-o.z, 0, o.x, 0} : EntityVec4{o.z, 0, -o.x, 0};
    const EntityVec4 P = ProxAdd(b, u);
    if (ProxDot(fw, ProxSub(P, A)) < 0) return 0;
    WalkerAvoidanceRecord& r = GetWalkerAvoidanceRecord();
    r.partner = p;
    r.time = t;
    r.side = side;
    r.rightOfWay = ProxIsPlayer(p) ? 1 : 0;
    r.passPoint = P;
    r.passOffset = u;
    r.ownPredicted = a;
    r.partnerPredicted = b;
    return 1;
}

// A walker without a root chip simply starts the reaction. Otherwise the chip is queued as a
// pending child of the current owner and linked under the running root, so the owner has to be set
// first.
void Wanderer::SetReactionChip(AIChip* chip) {
    if (chip == nullptr) return;
    AIChip* root = GetRootAIChip(this);
    if (root == nullptr) {
        StartAIChip(chip);
        return;
    }
    AIChipRunner::SetCurrentOwner(this);
    if (AIChipRunner::AddPendingChild(chip)) AIChipRunner::LinkPendingChips(root);
}

// The fighter's gait sets the base strength: 5 for state 21 or kinds 5 and 7, 3 for kind 4, and no
// reaction at all for anything slower. The walker's flags then lower that strength or cancel the
// chip.
void Wanderer::StartBumpReaction(Fighter* f, Wanderer* w) {
    if (f == nullptr || w == nullptr) return;
    ReactBody& react = GetReactBody();
    WalkerProximityBody& body = GetWalkerProximityBody();
    const bool full = w->HasPlacementRecord() == 0 || react.BumpResistance(w) != 5;
    bool fast = false;
    int32_t base;
    if (body.FighterState21Early(f) || react.LocomotionKind(f, 7)) {
        base = 5;
        fast = true;
    } else if (react.LocomotionKind(f, 5)) {
        base = 5;
    } else if (react.LocomotionKind(f, 4)) {
        base = 3;
    } else {
        return;
    }
    const EntityVec4 fp = ProxPos(f), wp = ProxPos(w);
    if (fast && (w->m_statusWord & kWalkerSmallReactions) == 0) {
        const EntityVec4 n = ProxUnit(ProxSub(fp, wp));
        const EntityVec4 h = ProxDirection(f);
        const float cosine = ProxDot(h, n);
        const int32_t yaw = CalcYawAngle16(Brix::vec4{fp.x, fp.y, fp.z, 0}, Brix::vec4{wp.x, wp.y, wp.z, 0});
        // Mirrors the fighter's heading about the line between the two. Running straight at the
        // walker gives a cosine of -1, so the direction is fully reversed and the force argument
        // is 1. This happens before the walker's own flags are checked, so the fighter is
        // deflected even when no chip follows.
        f->ReactToBrush(ProxSub(h, ProxScale(n, 2 * cosine)), uint32_t(yaw - f->GetAngle()) & 0xFFFF, -cosine, 0);
    }
    const uint32_t flags = w->m_statusWord;
    if ((flags & kWalkerSmallReactions) != 0 && (flags & kWalkerHeldByChip) != 0) return;
    int32_t strength;
    // A seated walker gets no chip on either branch. For the others, a kind 4 fighter gives
    // strength 3, or 1 with the light bump flag, and a placed walker with resistance 5 gets 0.
    if (full && (flags & kWalkerSeated) == 0) {
        if ((flags & kWalkerHeldByChip) != 0) return;
        strength = (flags & kWalkerLightBump) != 0 ? 1 : base;
    } else {
        if ((flags & kWalkerSeated) != 0) return;
        strength = 0;
    }
    AIChipRunner::SetCurrentOwner(w);
    auto* chip = static_cast<AIChip_Collide*>(CreateAIChipCollide());
    if (chip == nullptr) return;
    chip->Begin(f, kProximityBumpPush, strength, 0);
    w->SetReactionChip(chip);
}

void Wanderer::ProximityStep(int32_t rain, const WalkerProximityPass* pass) {
    WalkerProximityBody& body = GetWalkerProximityBody();
    ReactBody& react = GetReactBody();
    WalkerAvoidanceRecord& record = GetWalkerAvoidanceRecord();
    record.Reset();
    int32_t kind = 1;
    const EntityVec4 at = ProxPos(this);
    const EntityVec4 vw = ProxVelocity(this);
    const bool moves = body.Speed(this) > kProximityMovingSpeed;
    const float r = rain != 0 ? kProximityRainOverlap : kProximityOverlap;
    const float push = rain != 0 ? kProximityRainPush : kProximityPush;
    ProximityListsLease lease;
    ProximityLists& lists = lease.lists;

    // 2. Neighbours: push apart (each pair of watching walkers once, by the lower id), then predict.
    body.Neighbours(this, lists.neighbours);
    for (Human* p : lists.neighbours) {
        // The partner runs its own step only if it is in the watching list, and just then may the
        // push be left to it. For any other partner this is the one chance to separate the two,
        // whatever the ids.
        const bool pairDone = !(GetId() < p->GetId()) && ProxListB(p) == eWandererWatching;
        if (!pairDone) {
            const EntityVec4 q = ProxPos(p);
            const float d2 = ProxHorizontalSq(at, q);
            // The lower bound keeps the division by d away from zero, and the height limit keeps
            // people on different floors from pushing each other.
            if (d2 > 1e-4f && d2 < r * r && std::fabs(q.y - at.y) < 1.5f) {
                const float d = std::sqrt(d2);
                const EntityVec4 n{(q.x - at.x) / d, 0, (q.z - at.z) / d, 0};
                // The push is a share of the overlap, so it fades as the two separate. At 0.4
                // apart it is 0.04 in dry weather, (0.6 - 0.4) * 0.2, and 0.07 in rain, (1.1 -
                // 0.4) * 0.1.
                const EntityVec4 s = ProxScale(n, (r - d) * push);
                // A walker with this flag does not give way itself. In the next branch the partner
                // is the one that stays put and this walker takes the whole push; otherwise both
                // move.
                if ((m_statusWord & kWalkerPushesOthers) != 0) {
                    react.Displace(p, s);
                } else if ((p->m_statusWord & kWalkerPushesOthers) != 0 || ProxIsPlayer(p) ||
                           (p->GetId() >> 24) == kProximityEnemyIdClass) {
                    react.Displace(this, ProxScale(s, -1.0f));
                } else {
                    react.Displace(this, ProxScale(s, -1.0f));
                    react.Displace(p, s);
                }
            }
        }
        const bool pairMember = (m_statusWord & (kWalkerPairLeader | kWalkerPairFollower)) != 0;
        const bool leaderOfFollower = (m_statusWord & kWalkerPairLeader) != 0 && (p->m_statusWord & kWalkerPairFollower) != 0;
        if (moves && (!pairMember || leaderOfFollower) && PredictCollision(vw, p) == 1) kind = record.partnerKind;
    }

    // 4. World objects in flight (never for a crowd member); one reaction at most.
    if (ProxListA(this) != eWandererBystanders) {
        // r2 is the square of radius, and the two must be changed together: r2 decides whether the
        // walker reacts, while radius is passed on to the chip.
        float r2 = 9.0f, radius = 3.0f;
        if ((m_statusWord & kWalkerSmallReactions) != 0) {
            r2 = 0.36f;
            radius = 0.6f;
        } else if (IsMissionFlagBit31() != 0 && (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0)) {
            r2 = 4.0f;
            radius = 2.0f;
        }
        if (pass == nullptr) body.FlyingObjects(lists.objects);
        for (Entity* object : pass != nullptr ? pass->objects : lists.objects) {
            EntityVec4 q;
            object->GetPosition(&q);
            const float d2 = ProxHorizontalSq(at, q);
            if (d2 > 1e-4f && d2 < r2 && std::fabs(q.y - at.y) < 4.0f) {
                AIChipRunner::SetCurrentOwner(this);
                if (auto* chip = static_cast<AIChip_ReactToAttack*>(CreateAIChipReactToAttack())) {
                    chip->Begin(object, radius, 5, 0);
                    PushAIChip(chip);
                }
                break;
            }
        }
    }

    // 5. Fighters: a touch pushes the walker and may start its bump reaction; then predict.
    if (pass == nullptr) body.ActiveFighters(lists.fighters);
    for (Fighter* f : pass != nullptr ? pass->fighters : lists.fighters) {
        if (f->GetId() == GetId()) continue;
        const EntityVec4 q = ProxPos(f);
        const EntityVec4 here = ProxPos(this);
        const float d2 = ProxHorizontalSq(here, q);
        // 0.36 is 0.6 squared, the same 0.6 the push below measures the overlap against. At 0.4
        // apart the walker is moved 0.1 and the fighter is not moved.
        if (d2 > 1e-4f && d2 < 0.36f && std::fabs(q.y - here.y) < 1.5f) {
            if ((react.LocomotionKind(f, 1) || body.FighterState24(f)) && (m_statusWord & (kWalkerSeated | kWalkerPushesOthers)) == 0) {
                const float d = std::sqrt(d2);
                const EntityVec4 away{(here.x - q.x) / d, 0, (here.z - q.z) / d, 0};
                react.Displace(this, ProxScale(away, (0.6f - d) * 0.5f));
            }
            if (ProxIsPlayer(f) || f->HasFlagBit31() != 0) StartBumpReaction(f, this);
        }
        if (moves && PredictCollision(vw, f) == 1) kind = record.partnerKind;
    }

    // 6. Store the plan for the walking chips.
    if (record.partner == nullptr) {
        avoidPartner.reset(nullptr);
        return;
    }
    Human* partner = record.partner;
    // Stepping back twice the offset mirrors the pass point to the partner's other side. A partner
    // at (0, 0, 3) with offset (-1, 0, 0) has its pass point at (-1, 0, 3) and the other at (1, 0,
    // 3).
    const EntityVec4 other = ProxSub(record.passPoint, ProxScale(record.passOffset, 2.0f));
    EntityVec4 f{0, 0, 0, 0}, g{0, 0, 0, 0};
    const EntityVec4 T = ProxSub(m_steeringPoint, at);
    if (moves) {
        const EntityVec4 side0 = record.side == 0 ? record.passPoint : other;
        const EntityVec4 side1 = record.side == 0 ? other : record.passPoint;
        f = ProxSub(side0, at);
        g = ProxSub(side1, at);
        // The walking target must lie between the two ways around the partner.
        if ((-g.z) * T.x + g.x * T.z < 0 || f.z * T.x - f.x * T.z < 0) partner = nullptr;
    }
    avoidPartner.reset(partner);
    passPoint = record.passPoint;
    passOffset = record.passOffset;
    passSide = record.side;
    partnerHasRightOfWay = record.rightOfWay;

    if (kind == 1) {
        if (!moves) return;
        // The larger value marks the way closer to the walking target. For the ways (-1, 0, 3) and
        // (1, 0, 3) and a target at (1, 0, 5), R is about 4.4 and S about 5.1, so a plan for side
        // 0 moves to side 1.
        const float R = ProxDot(ProxUnit(f), T), S = ProxDot(ProxUnit(g), T);
        if ((m_statusWord & kWalkerSideFlip) != 0) {
            m_statusWord &= ~kWalkerSideFlip;
            passSide = 1 - passSide;
        }
        if (R > S && record.side == 1) {
            passSide = 0;
        } else if (R < S && record.side == 0) {
            passSide = 1;
        } else {
            return;
        }
        passPoint = other;
        return;
    }
    if (partner == nullptr) return;
    if (record.time < kProximityDodgeTime) {
        // The number is drawn before the other conditions are looked at, so each partner met this
        // soon uses one draw, whether or not a dodge is possible.
        const float x = float(Random15()) * (1.0f / 32767.0f);
        if (x < kProximityDodgeChance && (m_placementFlags & kPlacementNeverDodges) == 0 &&
            (m_statusWord & kWalkerPairLeader) == 0 && dynamic_cast<Fighter*>(partner) != nullptr &&
            (react.LocomotionKind(partner, 5) || react.LocomotionKind(partner, 7))) {
            const EntityVec4 u = ProxUnit(ProxSub(record.partnerPredicted, record.ownPredicted));
            AIChipRunner::SetCurrentOwner(this);
            if (auto* chip = static_cast<AIChip_Dodge*>(CreateAIChipDodge())) {
                chip->Begin(partner, ProxDot(ProxSideVector(this), u) < 0 ? 1 : 0);
                InterruptWithAIChip(chip);
            }
            return;
        }
    }
    // Give way: of two walkers that name each other, the one whose way bends less keeps its side.
    if (partner->avoidPartner.get() == this && GetId() < partner->GetId()) {
        const EntityVec4 pp = ProxPos(partner);
        const float cP = ProxCosine(ProxSub(partner->m_steeringPoint, pp), ProxSub(partner->passPoint, pp));
        const float cW = ProxCosine(ProxSub(m_steeringPoint, at), ProxSub(passPoint, at));
        // A cosine of 1 means the detour does not bend the way at all. With 0.95 for the partner
        // and 0.90 here, this walker changes sides; on a tie the partner does.
        if (cP > cW) {
            passPoint = other;
            passSide = 1 - record.side;
        } else {
            partner->passPoint = ProxSub(partner->passPoint, ProxScale(partner->passOffset, 2.0f));
            partner->passSide = 1 - partner->passSide;
        }
    }
}

void CActionWandererManager::UpdateProximity() {
    const int32_t rain = g_GameWeather == 1 ? 1 : 0;
    // The steps only add to the motions' displacements and start chips: nobody moves through them, so their
    // neighbour searches read a table of the spatial cells and placements (a step that moved somebody in the
    // tree would put the table out of date, and the searches after it would walk the tree).
    PrepareNeighbourSearches();
    WalkerProximityBody& body = GetWalkerProximityBody();
    WalkerProximityPass& pass = m_proximityPass;  // kept from frame to frame, as the steps' own lists are
    // Both lists are read once for the whole pass, and handing them over through pass is what
    // stops each step from gathering its own.
    body.FlyingObjects(pass.objects);
    body.ActiveFighters(pass.fighters);
    HumanList& watching = m_lists[eWandererWatching];
    for (HumanListLink* l = watching.first; l != watching.Head();) {
        HumanListLink* next = l->next;  // a reaction may move the walker to the calm list
        if (auto* w = dynamic_cast<Wanderer*>(l->owner)) {
            w->avoidPartner.reset(nullptr);
            w->ProximityStep(rain, &pass);
        }
        l = next;
    }
    EndNeighbourSearches();
}
