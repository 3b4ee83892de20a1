// The aura's content: flame generators with their trail nodes, and bone caps.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "src/effect/effect_aura2.h"

namespace effect_aura2_content {

// Transforms a bone-local offset as a row vector, first by the bone's matrix (translation in
// elements 12 to 14) and then by the world matrix. With no bone matrices the offset goes straight
// into the world transform and the bone index is ignored. The index is not checked here: AddGen,
// AddGenCross and AddCap refuse indices out of range before a generator or cap exists. The output
// needs room for four floats.
void Point(float* out, const EffectAura2::BoneFrame& frame, uint32_t bone, const float* offset) {
    float local[3] = {offset[0], offset[1], offset[2]};
    if (frame.bones != nullptr) {
        const float* b = frame.bones[bone];
        for (int k = 0; k < 3; ++k) local[k] = offset[0] * b[k] + offset[1] * b[4 + k] + offset[2] * b[8 + k] + b[12 + k];
    }
    for (int k = 0; k < 3; ++k)
        out[k] = local[0] * frame.world[0][k] + local[1] * frame.world[1][k] + local[2] * frame.world[2][k] +
                 frame.world[3][k];
    out[3] = 1.0f;
}

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The distance a point moved beyond what the flow field alone gives it.
float ApparentDistance(const float* now, const float* before, const EffectAura2::FlowField& field, float step) {
    // The field is sampled at the earlier point, so a point that merely drifted with the flow
    // measures 0. A move of 0.3 along a flow that accounts for 0.1 of it measures 0.2.
    float f[4];
    field.Force(f, before);
    const float d[3] = {now[0] - before[0] - f[0] * step, now[1] - before[1] - f[1] * step,
                        now[2] - before[2] - f[2] * step};
    return Length3(d);
}

// A cubic Hermite path from (ta, pa, va) to (tb, pb, vb), evaluated at t.
struct Hermite {
    float ta = 0.0f, pa[3] = {}, va[3] = {}, c2[3] = {}, c3[3] = {};
    void Make(float t0, const float* p0, const float* v0, float t1, const float* p1, const float* v1) {
        ta = t0;
        const float h = t1 - t0;
        for (int k = 0; k < 3; ++k) {
            pa[k] = p0[k];
            va[k] = v0[k];
            // With no time between the ends the divisions below would be by zero, so the curve
            // terms are dropped and the path becomes a straight line along the start velocity.
            if (!(h != 0.0f)) {
                c2[k] = c3[k] = 0.0f;
                continue;
            }
            // What is left of the move after the start velocity is taken out; e is the change of
            // velocity over the span. From 0 to 1 with both velocities 0 and h = 2: l = 1, e = 0,
            // c2 = 0.75, c3 = -0.25, which gives 0.5 halfway and 1 at the end.
            const float l = p1[k] - p0[k] - h * v0[k];
            const float e = h * (v1[k] - v0[k]);
            c2[k] = (3.0f * l - e) / (h * h);
            c3[k] = (e - 2.0f * l) / (h * h * h);
        }
    }
    // Takes absolute time, the same clock as Make's t0 and t1, and writes four floats with the
    // last set to 1.
    void At(float* out, float t) const {
        const float s = t - ta;
        for (int k = 0; k < 3; ++k) out[k] = ((c3[k] * s + c2[k]) * s + va[k]) * s + pa[k];
        out[3] = 1.0f;
    }
};

// Fade steps shared by generators and caps; false when a detached one has faded out.
bool Fade(float* level, int32_t alive, int32_t gameplay, float lifetime, float rise, float talkFall,
          const EffectAura2::FrameParam& frame) {
    // A detached object loses 1/lifetime per call, so here the lifetime counts calls: from level 1
    // with lifetime 4 it goes 0.75, 0.5, 0.25, 0, and the fourth call returns false.
    if (alive == 0) {
        // A lifetime of 0 or less ends the fade at once.
        *level -= lifetime > 0.0f ? 1.0f / lifetime : *level;
        return *level > 0.0f;
    }
    // Outside gameplay the heat action and talk flags are ignored and the level simply climbs to
    // 1. In gameplay a heat action takes precedence and cuts the level to 0 at once, while talk
    // lowers it gradually.
    if (gameplay == 0) {
        if (*level < 1.0f) *level = *level + rise < 1.0f ? *level + rise : 1.0f;
    } else if (frame.heatAction != 0) {
        *level = 0.0f;
    } else if (frame.talk != 0) {
        if (*level > 0.0f) *level = *level - talkFall > 0.0f ? *level - talkFall : 0.0f;
    } else {
        *level = *level + rise < 1.0f ? *level + rise : 1.0f;
    }
    // An attached object stays in use even at level 0, so it can rise again once the heat action
    // or talk ends.
    return true;
}

// The fraction left once every whole node is dropped; a count too large to step down one at a time (or not a
// number) leaves nothing, where counting down would never end.
float DropWhole(float n) {
    // Covers infinity and NaN, for which the subtraction below would give NaN and spoil the carry
    // for later frames.
    if (!std::isfinite(n)) return 0.0f;
    return n >= 1.0f ? n - std::floor(n) : n;
}

}  // namespace effect_aura2_content

// ---- trail nodes

void EffectAura2::TrailNode::Update(const FlowField& field, const FrameParam& frame) {
    // Both ends drift independently. Each velocity moves a fraction smoothingC towards the local
    // force first, and the point then moves with the updated velocity; swapping these steps would
    // delay the field's effect by one call.
    float fa[4], fb[4];
    field.Force(fa, pointA);
    field.Force(fb, pointB);
    for (int k = 0; k < 3; ++k) {
        velocityA[k] += (fa[k] - velocityA[k]) * frame.smoothingC;
        velocityB[k] += (fb[k] - velocityB[k]) * frame.smoothingC;
        pointA[k] += velocityA[k] * frame.step;
        pointB[k] += velocityB[k] * frame.step;
    }
}

// ---- generators

EffectAura2::Gen::Gen() { tail.insert_after(head.link); }

// The nodes belong to the element's pool, not to the generator, so they go back before the links
// are taken apart. Unlinking the player and element links keeps those lists from pointing at freed
// memory. The pool must still exist at this point.
EffectAura2::Gen::~Gen() {
    FreeNodes();
    playerLink.unlink();
    elementLink.unlink();
    tail.unlink();
    head.link.unlink();
}

// Takes the first node after the head again on every pass, because unlinking changes the chain.
// The null test ends the walk if the tail is not reached. Without a pool, as before Init, nodes
// are only unlinked.
void EffectAura2::Gen::FreeNodes() {
    while (head.link.next_link() != &tail && head.link.next_link() != nullptr) {
        EffectListLink<TrailNode>* n = head.link.next_link();
        n->unlink();
        if (pool != nullptr) n->insert_after(*pool);
    }
}

// Walks the whole trail, so the cost grows with its length. The head itself is not counted.
uint32_t EffectAura2::Gen::NodeCount() const {
    uint32_t n = 0;
    for (const TrailNode* t = head.link.next_owner(); t != nullptr; t = t->link.next_owner()) ++n;
    return n;
}

// Only the player's list lets go. The element link and the nodes stay, so later Update calls can
// fade the trail out until one returns false.
void EffectAura2::Gen::Detach() {
    playerLink.unlink();
    alive = 0;
}

void EffectAura2::Gen::PlainEndpoints(float* a, float* b, const BoneFrame& frame) const {
    effect_aura2_content::Point(a, frame, param.boneA, offsetA);
    effect_aura2_content::Point(b, frame, param.boneB, offsetB);
}

void EffectAura2::Gen::GetEndpoints(float* a, float* b, const float*, const float*, const BoneFrame& frame,
                                    const FlowField&) const {
    PlainEndpoints(a, b, frame);
}

// Places the two ends on either side of a point on the line between the bones, at right angles to
// both that line and the point's motion. With the line along x, the motion along y and a half
// width of 0.2, the ends lie at +0.2 and -0.2 in z from the point.
void EffectAura2::GenCross::GetEndpoints(float* a, float* b, const float* aPrev, const float* bPrev,
                                         const BoneFrame& frame, const FlowField& field) const {
    float pa[4], pb[4];
    PlainEndpoints(pa, pb, frame);
    const float t = param.crossPosition, h = param.crossHalfWidth;
    float c[4], cp[4], f[4];
    for (int k = 0; k < 3; ++k) {
        c[k] = (1.0f - t) * pa[k] + t * pb[k];
        cp[k] = (1.0f - t) * aPrev[k] + t * bPrev[k];
    }
    c[3] = cp[3] = 1.0f;
    field.Force(f, c);
    const float m[3] = {c[0] - cp[0] - f[0], c[1] - cp[1] - f[1], c[2] - cp[2] - f[2]};
    const float l[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    const float n[3] = {l[1] * m[2] - l[2] * m[1], l[2] * m[0] - l[0] * m[2], l[0] * m[1] - l[1] * m[0]};
    const float len = effect_aura2_content::Length3(n);
    for (int k = 0; k < 3; ++k) {
        // The cross product vanishes when the point has no relative motion or moves along the
        // line. Both ends then fall on the centre, which avoids a division by zero.
        const float s = len <= 1.1920929e-07f ? 0.0f : n[k] * h / len;
        a[k] = c[k] + s;
        b[k] = c[k] - s;
    }
    a[3] = b[3] = 1.0f;
}

void EffectAura2::Gen::Init(const GenSetup& setup, const BoneFrame& frame) {
    gameplay = setup.gameplay;
    pool = &frame.element->pool;
    // The two weights add up to 1, and the rate must not be 0. At the module's rate of 0.8 they
    // are 1.25 and -0.25, so the tracked velocity overshoots the measured one slightly instead of
    // lagging behind it.
    velocityGain = 1.0f / setup.rate;
    velocityCarry = (setup.rate - 1.0f) / setup.rate;
    param = setup.param;
    std::memcpy(offsetA, param.offsetA, 12);
    std::memcpy(offsetB, param.offsetB, 12);
    offsetA[3] = offsetB[3] = 1.0f;
    spawnCarry = AuraRandom();
    float a[4], b[4];
    // Needs param and the offsets set above, since it reads the bone indices and offsets from the
    // generator itself.
    PlainEndpoints(a, b, frame);
    float m[4];
    // Both head points start at the midpoint, so the trail opens from zero width. They also serve
    // as the previous positions in the first Update.
    for (int k = 0; k < 3; ++k) m[k] = (a[k] + b[k]) * 0.5f;
    m[3] = 1.0f;
    head.birth = frame.time;
    head.dissolveA = head.dissolveB = 1.0f;
    head.trailA = AuraRandom();
    head.trailB = AuraRandom();
    float r[6];
    for (float& x : r) x = AuraRandom();
    const float s = 0.033333335f;
    // Draws are centred on 0 and scaled down: a draw of 1 gives about 0.0167. The same starting
    // velocities go to the generator and to its head.
    const float va[4] = {(r[2] - 0.5f) * s, (r[1] - 0.5f) * s, (r[0] - 0.5f) * s, 0.0f};
    const float vb[4] = {(r[5] - 0.5f) * s, (r[4] - 0.5f) * s, (r[3] - 0.5f) * s, 0.0f};
    std::memcpy(velocityA, va, sizeof va);
    std::memcpy(velocityB, vb, sizeof vb);
    std::memcpy(head.pointA, m, sizeof m);
    std::memcpy(head.pointB, m, sizeof m);
    std::memcpy(head.velocityA, va, sizeof va);
    std::memcpy(head.velocityB, vb, sizeof vb);
    // One sixth, the same as one rise step in Update, so an undisturbed generator reaches full
    // level after about five updates.
    level = 0.16666667f;
    const float r7 = AuraRandom();
    phaseA = r7;
    // Draws from 0 to 1 give 0.9 to 1.1 times pi, so the two phases lie roughly half a turn apart,
    // with a random sign.
    float spread = (AuraRandom() * 0.2f + 0.9f) * 3.14159265f;
    if (AuraRandom() > 0.5f) spread = -spread;
    phaseB = spread + r7;
}

// Advances the trail by one frame: fade, return expired nodes, move the head to the new endpoints,
// fill the distance covered with nodes, then let everything drift. Expiry comes before spawning so
// that the nodes it frees can be used again in the same call. A false result means the fade is
// over, and nothing beyond the level was touched.
bool EffectAura2::Gen::Update(const FrameParam& frame, const BoneFrame& bones) {
    using namespace effect_aura2_content;
    const FlowField field = bones.element->MakeFlowField(gameplay);
    const float L = param.lifetime;
    if (!Fade(&level, alive, gameplay, L, 1.0f / 6.0f, 1.0f / 12.0f, frame)) return false;
    const float T = bones.time;

    // Expire the oldest nodes.
    while (tail.prev_link() != &head.link) {
        TrailNode* oldest = tail.prev_owner();
        // New nodes go in right after the head, so the oldest sits before the tail and the search
        // can stop at the first one still young enough. At time 20 with lifetime 6, nodes born at
        // 14 or earlier leave.
        if (oldest == nullptr || !(oldest->birth <= T - L)) break;
        oldest->link.unlink();
        oldest->link.insert_after(*pool);
    }

    float aPrev[4], bPrev[4], hvA[4], hvB[4];
    // The old head state is copied before it is overwritten below, because the spawn loop
    // interpolates between the old and the new state.
    std::memcpy(aPrev, head.pointA, sizeof aPrev);
    std::memcpy(bPrev, head.pointB, sizeof bPrev);
    std::memcpy(hvA, head.velocityA, sizeof hvA);
    std::memcpy(hvB, head.velocityB, sizeof hvB);
    const float tPrev = head.birth, uA = head.trailA, uB = head.trailB;
    float vA[4], vB[4];
    std::memcpy(vA, velocityA, sizeof vA);
    std::memcpy(vB, velocityB, sizeof vB);

    float a[4], b[4];
    GetEndpoints(a, b, aPrev, bPrev, bones, field);
    const float dA = ApparentDistance(a, aPrev, field, frame.step);
    const float dB = ApparentDistance(b, bPrev, field, frame.step);

    float uA2 = uA + param.trailGrowth * dA, uB2 = uB + param.trailGrowth * dB;
    // Pulls both trail coordinates towards their mean, so a faster end does not run away from the
    // other. Values 2 and 4 with smoothingB 0.5 become 2.5 and 3.5.
    const float u = (uA2 + uB2) * 0.5f;
    uA2 += (u - uA2) * frame.smoothingB;
    uB2 += (u - uB2) * frame.smoothingB;

    float wA[4] = {}, wB[4] = {}, vA2[4] = {}, vB2[4] = {};
    for (int k = 0; k < 3; ++k) {
        wA[k] = (a[k] - aPrev[k]) * frame.inverseStep;
        wB[k] = (b[k] - bPrev[k]) * frame.inverseStep;
        // These blended velocities are the tangents of the Hermite paths. The head's own velocity
        // is smoothed separately below and is what the nodes inherit.
        vA2[k] = wA[k] * velocityGain + vA[k] * velocityCarry;
        vB2[k] = wB[k] * velocityGain + vB[k] * velocityCarry;
    }
    std::memcpy(velocityA, vA2, sizeof vA2);
    std::memcpy(velocityB, vB2, sizeof vB2);

    head.birth = T;
    head.trailA = uA2;
    head.trailB = uB2;
    std::memcpy(head.pointA, a, sizeof a);
    std::memcpy(head.pointB, b, sizeof b);
    for (int k = 0; k < 3; ++k) {
        head.velocityA[k] += (wA[k] - head.velocityA[k]) * frame.smoothingA;
        head.velocityB[k] += (wB[k] - head.velocityB[k]) * frame.smoothingA;
    }

    // Five nodes per unit of the longer apparent distance, plus the fraction left from the last
    // call. Distances 0.5 and 0.3 with a carry of 0.4 give 2.9: two nodes now and 0.9 carried
    // over.
    float n = (dA > dB ? dA : dB) * 5.0f + spawnCarry;
    if (bones.spawnAllowed == 0) {
        // Distance covered while spawning is off is discarded apart from its fraction, so no burst
        // of nodes follows when spawning resumes.
        n = DropWhole(n);
    } else if (n >= 1.0f && std::isfinite(n)) {
        Hermite pathA, pathB;
        pathA.Make(tPrev, aPrev, vA, T, a, vA2);
        pathB.Make(tPrev, bPrev, vB, T, b, vB2);
        const float n0 = n;
        while (n >= 1.0f) {
            EffectListLink<TrailNode>* free = pool->next_link();
            if (free == nullptr) {
                // With the pool empty the remaining whole nodes are given up rather than owed to
                // the next call.
                n = DropWhole(n);
                break;
            }
            TrailNode* node = free->owner();
            // The node's place between now (0) and the previous call (1). For n0 = 2.9 it is about
            // 0.66 and then 0.31, so older nodes are inserted first and the list stays ordered by
            // birth, which the expiry loop relies on.
            const float q = (n - 1.0f) / n0;
            node->birth = T + q * (tPrev - T);
            node->trailA = uA2 + q * (uA - uA2);
            node->trailB = uB2 + q * (uB - uB2);
            pathA.At(node->pointA, node->birth);
            pathB.At(node->pointB, node->birth);
            for (int k = 0; k < 4; ++k) {
                node->velocityA[k] = head.velocityA[k] + q * (hvA[k] - head.velocityA[k]);
                // Both ends start with the A end's velocity, so a new node drifts as a whole
                // before the field acts on each end separately.
                node->velocityB[k] = node->velocityA[k];
            }
            const float speed = Length3(node->velocityA);
            // Faster nodes get a smaller fade and so a higher dissolve value. With gain and base
            // both 0.8, speed 0 gives 1.6 and speed 1 about 0.86; times 0.7, the dissolve values
            // are about -0.12 and 0.40.
            const float fade = param.fadeGain / (speed * 12.0f + 1.0f) + param.fadeBase;
            const float range = param.dissolveMax - param.dissolveMin;
            node->dissolveA = 1.0f - fade * (AuraRandom() * range + param.dissolveMin);
            node->dissolveB = 1.0f - fade * (AuraRandom() * range + param.dissolveMin);
            node->link.insert_after(head.link);
            n -= 1.0f;
        }
    }
    // Keeps the carry finite and below 1, also when n was not a finite number and the spawn branch
    // was skipped.
    spawnCarry = DropWhole(n);

    // Starts at the head, so the head drifts too, and its drifted points are the previous
    // positions of the next call. Nodes spawned above also take their first step here.
    for (TrailNode* t = &head; t != nullptr; t = t->link.next_owner()) t->Update(field, frame);
    return true;
}

EffectAura2::Gen* EffectAura2::LinkGen(Gen* g, const GenSetup& setup) {
    const BoneFrame frame = MakeBoneFrame(1);
    if (g == nullptr) return nullptr;
    // Initialised before it is linked, so the element's list does not hold a half-built generator.
    // A failed allocation passes through as null.
    g->Init(setup, frame);
    g->elementLink.insert_after(gens);
    return g;
}

EffectAura2::Gen* EffectAura2::AddGen(const GenSetup& setup) {
    const uint32_t count = uint32_t(GetBoneCount());
    // Refused before anything is allocated, because Point indexes the bone matrices without a
    // check of its own.
    if (setup.param.boneA >= count || setup.param.boneB >= count) return nullptr;
    // The category push and pop must stay paired around the allocation. The nothrow form returns
    // null on failure, which LinkGen handles, so the pop is still reached.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    Gen* g = new (std::nothrow) Gen;
    vqd::heap_pop_category();
    return LinkGen(g, setup);
}

EffectAura2::Gen* EffectAura2::AddGenCross(const GenSetup& setup) {
    const uint32_t count = uint32_t(GetBoneCount());
    if (setup.param.boneA >= count || setup.param.boneB >= count) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    Gen* g = new (std::nothrow) GenCross;
    vqd::heap_pop_category();
    return LinkGen(g, setup);
}

// ---- caps

void EffectAura2::Cap::Init(const CapSetup& setup, const BoneFrame& frame) {
    gameplay = setup.gameplay;
    // One twelfth, equal to one rise step of the cap's Update.
    level = 0.083333336f;
    param = setup.param;
    std::memcpy(offsetA, param.offsetA, 12);
    std::memcpy(offsetB, param.offsetB, 12);
    offsetA[3] = offsetB[3] = 1.0f;
    float pa[4], pb[4];
    effect_aura2_content::Point(pa, frame, param.boneA, offsetA);
    effect_aura2_content::Point(pb, frame, param.boneB, offsetB);
    // Point and previous point start equal and the velocities at zero, so the first Update
    // measures motion from the place of creation.
    std::memcpy(pointA, pa, sizeof pa);
    std::memcpy(prevA, pa, sizeof pa);
    std::memcpy(textureA, pa, sizeof pa);
    std::memset(velocityA, 0, sizeof velocityA);
    std::memcpy(pointB, pb, sizeof pb);
    std::memcpy(prevB, pb, sizeof pb);
    std::memset(velocityB, 0, sizeof velocityB);
    // The B end's texture starts at the A end's point.
    std::memcpy(textureB, pa, sizeof pa);
}

// Follows both bone points and scrolls a texture position against their smoothed motion. The fade
// steps are half those of a generator, so a cap rises and falls more slowly; the level is the only
// thing changed when the result is false.
bool EffectAura2::Cap::Update(const FrameParam& frame, const BoneFrame& bones) {
    using namespace effect_aura2_content;
    if (!Fade(&level, alive, gameplay, param.lifetime, 1.0f / 12.0f, 1.0f / 24.0f, frame)) return false;
    const FlowField field = bones.element->MakeFlowField(gameplay);
    // Gathers the fields of one end so that the same loop body serves both.
    struct End {
        float* point;
        float* prev;
        float* velocity;
        float* texture;
        uint32_t bone;
        const float* offset;
    };
    const End ends[2] = {{pointA, prevA, velocityA, textureA, param.boneA, offsetA},
                         {pointB, prevB, velocityB, textureB, param.boneB, offsetB}};
    for (const End& e : ends) {
        float f[4], now[4];
        field.Force(f, e.point);
        Point(now, bones, e.bone, e.offset);
        for (int k = 0; k < 3; ++k) {
            // Uses the old point, so it must come before the point is overwritten two lines below.
            // The velocity then closes a tenth of the gap per call: from 0 towards a steady target
            // of 1 it goes 0.1, then 0.19.
            const float target = f[k] * frame.step + (now[k] - e.point[k]) * frame.inverseStep;
            e.prev[k] = e.point[k];
            e.point[k] = now[k];
            e.velocity[k] += (target - e.velocity[k]) * 0.1f;
            e.texture[k] -= e.velocity[k];
        }
    }
    return true;
}

void EffectAura2::Cap::Detach() {
    playerLink.unlink();
    alive = 0;
}

EffectAura2::Cap* EffectAura2::AddCap(const CapSetup& setup) {
    const uint32_t count = uint32_t(GetBoneCount());
    // Same bone check as for generators, since Cap::Init calls Point with both indices.
    if (setup.param.boneA >= count || setup.param.boneB >= count) return nullptr;
    const BoneFrame frame = MakeBoneFrame(1);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    Cap* c = new (std::nothrow) Cap;
    vqd::heap_pop_category();
    if (c == nullptr) return nullptr;
    c->Init(setup, frame);
    c->elementLink.insert_after(caps);
    return c;
}

// ---- rows of the module and the interface's content operations

namespace effect_aura2_rows {

EffectAura2::GenParam Gen(uint32_t a, float ax, float ay, float az, uint32_t b, float bx, float by, float bz, float life,
                          float fadeBase, float growth) {
    EffectAura2::GenParam p;
    p.boneA = a;
    p.offsetA[0] = ax, p.offsetA[1] = ay, p.offsetA[2] = az;
    p.boneB = b;
    p.offsetB[0] = bx, p.offsetB[1] = by, p.offsetB[2] = bz;
    p.lifetime = life;
    p.fadeBase = fadeBase;
    p.fadeGain = 0.8f;
    p.dissolveMin = 0.7f;
    p.dissolveMax = 0.8f;
    p.trailGrowth = growth;
    // A zero half width makes AddModuleGens choose the plain generator for the row.
    p.crossHalfWidth = 0.0f;
    return p;
}

EffectAura2::CapParam Cap(uint32_t a, float ax, float ay, float az, uint32_t b, float bx, float by, float bz, float life,
                          float ra, float rb, float sa, float sb, float ta, float tb) {
    EffectAura2::CapParam p;
    p.boneA = a;
    p.offsetA[0] = ax, p.offsetA[1] = ay, p.offsetA[2] = az;
    p.boneB = b;
    p.offsetB[0] = bx, p.offsetB[1] = by, p.offsetB[2] = bz;
    p.lifetime = life;
    p.radiusA = ra, p.radiusB = rb;
    p.shadeA = sa, p.shadeB = sb;
    p.textureScaleA = ta, p.textureScaleB = tb;
    return p;
}

// Columns are bone A and its offset, bone B and its offset, lifetime, fade base and trail growth.
// AddModuleGens has the row count of 4 written into its loop, so the two must change together. An
// element with 50 bones or fewer refuses the second row, which uses bone 50.
const EffectAura2::GenParam kGens[4] = {
    Gen(26, -0.03f, -0.05f, 0, 27, -0.06f, 0.1f, 0, 6, 0.8f, 0.6f),
    Gen(49, 0.03f, -0.05f, 0, 50, 0.06f, 0.1f, 0, 6, 0.8f, 0.6f),
    Gen(13, 0, 0.3f, 0, 10, 0, -0.3f, -0.05f, 13, 0.8f, 1.7f),
    Gen(49, 0, 0.1f, 0, 26, -0.05f, 0.1f, 0, 18, 1.0f, 2.3f),
};

// After the two bones with their offsets and the lifetime come the radius, shade and texture
// scale, each as a pair for ends A and B. The count of 5 is repeated in AddModuleCaps.
const EffectAura2::CapParam kCaps[5] = {
    Cap(11, 0, 0, -0.07f, 1, 0, 0.1f, 0, 12, 0.2f, 0.5f, 2, 1, 3.6f, 6),
    Cap(26, 0, -0.075f, 0, 27, -0.09f, 0.03f, 0, 8, 0.28f, 0.18f, 2.5f, 1, 3, 6),
    Cap(49, 0, -0.075f, 0, 50, 0.09f, 0.03f, 0, 8, 0.28f, 0.18f, 2.5f, 1, 3, 6),
    Cap(13, 0, 0.128f, -0.07f, 11, 0, 0.1f, 0, 12, 0.245f, 0.35f, 2, 2, 3.6f, 4),
    Cap(49, -0.05f, -0.02f, 0, 26, 0.05f, -0.02f, 0, 8, 0.3f, 0.3f, 0.8f, 0.8f, 6, 6),
};

}  // namespace effect_aura2_rows

const EffectAura2::GenParam* AuraModuleGenRows() { return effect_aura2_rows::kGens; }
const EffectAura2::CapParam* AuraModuleCapRows() { return effect_aura2_rows::kCaps; }

// Works on a copy, so the table row stays unchanged. For draws from 0 to 1, offsets shift by up to
// 0.025 either way, trail growth scales by 0.8 to 1.2, and the cross position moves by up to 0.1.
// The half width is scaled rather than shifted, so a plain row's zero stays zero.
EffectAura2::GenParam JitterGenParam(const EffectAura2::GenParam& row) {
    EffectAura2::GenParam p = row;
    float r[9];
    for (float& x : r) x = AuraRandom();
    p.offsetA[0] += (r[2] - 0.5f) * 0.05f;
    p.offsetA[1] += (r[1] - 0.5f) * 0.05f;
    p.offsetA[2] += (r[0] - 0.5f) * 0.05f;
    p.offsetB[0] += (r[5] - 0.5f) * 0.05f;
    p.offsetB[1] += (r[4] - 0.5f) * 0.05f;
    p.offsetB[2] += (r[3] - 0.5f) * 0.05f;
    p.trailGrowth *= 0.8f + 0.4f * r[6];
    p.crossHalfWidth *= 0.9f + 0.2f * r[7];
    p.crossPosition += 0.2f * r[8] - 0.1f;
    return p;
}

// The loop ends because Detach unlinks the first entry from this list each time; a Detach that
// kept the player link would make it run forever.
void DetachAuraGens(AuraLink<EffectAura2::Gen>* list) {
    while (EffectAura2::Gen* g = list->next_owner()) g->Detach();
}

void DetachAuraCaps(AuraLink<EffectAura2::Cap>* list) {
    while (EffectAura2::Cap* c = list->next_owner()) c->Detach();
}

namespace effect_aura2_rows {

// Runs add on the elements whose tone matches and counts those for which it succeeded. Elements of
// other tones are skipped without a call.
template <class Add>
int32_t ForTone(EffectAura2Interface* in, int32_t toneIndex, Add add) {
    int32_t n = 0;
    for (EffectAura2* e = in->First(); e != nullptr; e = EffectAura2Interface::Next(e))
        if (int64_t(e->toneIndex) == int64_t(toneIndex) && add(e)) ++n;
    return n;
}

}  // namespace effect_aura2_rows

// Creates one generator per matching element and returns how many were made. With a null list they
// still live in their elements, but the caller has no list through which to detach them.
int32_t EffectAura2Interface::AddGens(AuraLink<EffectAura2::Gen>* list, int32_t toneIndex,
                                      const EffectAura2::GenSetup& setup) {
    return effect_aura2_rows::ForTone(this, toneIndex, [&](EffectAura2* e) {
        EffectAura2::Gen* g = e->AddGen(setup);
        if (g != nullptr && list != nullptr) g->playerLink.insert_after(*list);
        return g != nullptr;
    });
}

int32_t EffectAura2Interface::AddGenCrosses(AuraLink<EffectAura2::Gen>* list, int32_t toneIndex,
                                            const EffectAura2::GenSetup& setup) {
    return effect_aura2_rows::ForTone(this, toneIndex, [&](EffectAura2* e) {
        EffectAura2::Gen* g = e->AddGenCross(setup);
        if (g != nullptr && list != nullptr) g->playerLink.insert_after(*list);
        return g != nullptr;
    });
}

// As with generators, an element that refuses the bones or runs out of memory is left out of the
// count, and the others still get their cap.
int32_t EffectAura2Interface::AddCaps(AuraLink<EffectAura2::Cap>* list, int32_t toneIndex,
                                      const EffectAura2::CapSetup& setup) {
    return effect_aura2_rows::ForTone(this, toneIndex, [&](EffectAura2* e) {
        EffectAura2::Cap* c = e->AddCap(setup);
        if (c != nullptr && list != nullptr) c->playerLink.insert_after(*list);
        return c != nullptr;
    });
}

// Jitters each row once, so all elements of the tone share the same values for it. The result adds
// up over rows and elements: two matching elements that accept all four rows give 8.
int32_t EffectAura2Interface::AddModuleGens(AuraLink<EffectAura2::Gen>* list, int32_t toneIndex) {
    int32_t n = 0;
    for (int row = 0; row < 4; ++row) {
        EffectAura2::GenSetup setup;
        setup.rate = 0.8f;
        setup.gameplay = 1;
        setup.param = JitterGenParam(AuraModuleGenRows()[row]);
        n += AuraModuleGenRows()[row].crossHalfWidth == 0.0f ? AddGens(list, toneIndex, setup)
                                                              : AddGenCrosses(list, toneIndex, setup);
    }
    return n;
}

int32_t EffectAura2Interface::AddModuleCaps(AuraLink<EffectAura2::Cap>* list, int32_t toneIndex) {
    int32_t n = 0;
    for (int row = 0; row < 5; ++row) {
        EffectAura2::CapSetup setup;
        // Marks the cap as gameplay, so the heat action and talk flags affect its level in Fade.
        setup.gameplay = 1;
        setup.param = AuraModuleCapRows()[row];
        // Only the texture scales vary, each with its own draw; positions, radii and shades stay
        // as in the table.
        setup.param.textureScaleA *= 0.8f + 0.4f * AuraRandom();
        setup.param.textureScaleB *= 0.8f + 0.4f * AuraRandom();
        n += AddCaps(list, toneIndex, setup);
    }
    return n;
}

// Clears the trails but keeps the generators, with their level, head position and velocity. The
// nodes return to the pool, and the fresh trail coordinates mean new trails do not continue the
// old ones.
void EffectAura2Interface::ReseedGens() {
    for (EffectAura2* e = First(); e != nullptr; e = Next(e)) {
        e->spawnHold = 4;
        for (EffectAura2::Gen* g = e->gens.next_owner(); g != nullptr; g = g->elementLink.next_owner()) {
            g->FreeNodes();
            g->head.dissolveA = g->head.dissolveB = 1.0f;
            g->head.trailA = AuraRandom();
            g->head.trailB = AuraRandom();
        }
    }
}
