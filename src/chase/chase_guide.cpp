/*
 * Keeps a route of path nodes towards a goal and draws it as a flat, fading strip between the
 * player and the goal. SetRoute and UpdateRoute turn a chain of search parents into route entries
 * with tangents, Update steps the springs and resamples the curve through those entries, and Draw
 * turns the samples into quads. The search parents must be in place before a route call, and a
 * changed route shows only after the next Update. startId and endId link the stages: they pick the
 * segments where sampling begins and ends.
 */
#include "src/chase/chase_guide.h"

#include <cmath>
#include <unordered_set>

#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "src/chase/chase_path_queries.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/scene/scene_pass.h"
#include "src/wanderer/path_graph.h"

namespace {
namespace chase_guide_impl {

struct Vec {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec a) { return std::sqrt(Dot(a, a)); }
// The unit vector, (0, 0, 1) for a zero vector.
Vec Unit(Vec a) {
    const float l = Length(a);
    return l > 0.0f ? a * (1.0f / l) : Vec{0.0f, 0.0f, 1.0f};
}
Vec FromFloats(const float* p) { return {p[0], p[1], p[2]}; }
Vec NodePosition(const PathNode* n) { return {n->Position().x, n->Position().y, n->Position().z}; }
void Store(float* out, Vec v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = 0.0f;
}
float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The unclamped projection parameter of p on the segment a to b (the path queries' measure).
float SegmentParameter(Vec a, Vec b, Vec p) {
    const float fa[3] = {a.x, a.y, a.z}, fb[3] = {b.x, b.y, b.z}, fp[3] = {p.x, p.y, p.z};
    return ChaseSegmentParameter(fa, fb, fp);
}

// The curve passes through a at t = 0 and b at t = 1, leaving along ta and arriving along tb. At t
// = 0.5 the weights are 0.5 for each point, 0.125 for ta and -0.125 for tb.
Vec Hermite(Vec a, Vec ta, Vec b, Vec tb, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return a * (2.0f * t3 - 3.0f * t2 + 1.0f) + ta * (t3 - 2.0f * t2 + t) + b * (-2.0f * t3 + 3.0f * t2) +
           tb * (t3 - t2);
}

// Null for id 0, before the entity manager exists, and for an entity that is not a PathNode.
PathNode* NodeById(uint32_t id) {
    if (id == 0 || g_pEntityManager == nullptr) return nullptr;
    return dynamic_cast<PathNode*>(g_pEntityManager->FindById(id));
}

struct StripVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The size is also the stride given to gs_begin_quads: three position floats, a colour and two
// texture floats, with no padding.
static_assert(sizeof(StripVertex) == 24);

}  // namespace chase_guide_impl
}  // namespace

// Both vectors must have unit length, because their dot product is taken as the cosine. The axis
// part is the cross product over s and the last component is s / 2: from (0, 0, 1) to (1, 0, 0), s
// is about 1.414 and the result is (0, 0.707, 0, 0.707), a quarter turn about y.
void QuaternionFromTo(float* out, const float* a, const float* b) {
    using namespace chase_guide_impl;
    const Vec va = FromFloats(a), vb = FromFloats(b);
    const float c = Dot(va, vb) + 1.0f;
    // For nearly opposite vectors s approaches zero and dividing by it would blow up, so they take
    // the half turn below.
    if (c >= 0x1p-16f) {
        const float s = std::sqrt(2.0f * c);
        const Vec v = Cross(va, vb) * (1.0f / s);
        float q[4] = {v.x, v.y, v.z, s * 0.5f};
        const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (int i = 0; i < 4; ++i) out[i] = q[i] / l;
        return;
    }
    // Opposite vectors: a half turn about an axis perpendicular to a.
    Vec axis = Cross(Vec{0.0f, 1.0f, 0.0f}, va);
    // The first cross product vanishes when a lies along y; crossing with x then still gives a
    // usable axis.
    if (Length(axis) < 0x1p-16f) axis = Cross(Vec{1.0f, 0.0f, 0.0f}, va);
    axis = Unit(axis);
    out[0] = axis.x;
    out[1] = axis.y;
    out[2] = axis.z;
    out[3] = 0.0f;
}

CChaseGuide::CChaseGuide() {
    visibility.stiffness = intensitySpring.stiffness = kChaseGuideSpringStiffness;
    visibility.damping = intensitySpring.damping = kChaseGuideSpringDamping;
}

// Walks the search parents from the goal backwards and reverses the result, so the front is the
// start and the back is the goal. A goal without a group leaves members empty and yields a chain
// of the goal alone.
std::vector<PathNode*> CChaseGuide::BuildChain(PathNode* goal) {
    std::vector<PathNode*> chain;
    if (goal == nullptr) return chain;
    // Search parents may be left over from an older search: only nodes of the goal's own group are followed,
    // each once, so a stale or looping chain ends instead of running on.
    std::unordered_set<const PathNode*> members;
    if (PathGroup* group = goal->m_group)
        for (PathLink* l = group->m_nodes.First(); l != nullptr; l = group->m_nodes.Next(l))
            members.insert(static_cast<const PathNode*>(l->owner));
    std::unordered_set<const PathNode*> seen;
    for (PathNode* n = goal; n != nullptr && seen.insert(n).second;) {
        chain.push_back(n);
        PathNode* parent = n->m_searchParent;
        n = parent != nullptr && members.count(parent) != 0 ? parent : nullptr;
    }
    return std::vector<PathNode*>(chain.rbegin(), chain.rend());
}

int32_t CChaseGuide::FindInRoute(const PathNode* node) const {
    for (uint32_t i = 0; i < routeCount; ++i)
        if (route[i].node == node) return int32_t(i);
    return -1;
}

// An inner tangent needs the node that follows, so each call completes the entry before the new
// one, and the newest entry keeps a zero tangent until another is added. Returns 0 and changes
// nothing for null, a full route or a node the route already holds.
int32_t CChaseGuide::AddNode(PathNode* node) {
    using namespace chase_guide_impl;
    if (node == nullptr || routeCount >= kChaseGuideRouteNodes || FindInRoute(node) >= 0) return 0;
    route[routeCount] = ChaseGuideRouteEntry{node, {}, 0};
    ++routeCount;
    if (routeCount == 2) {
        Store(route[0].tangent, Unit(NodePosition(route[1].node) - NodePosition(route[0].node)));
        route[0].valid = 1;
    } else if (routeCount >= 3) {
        const uint32_t c = routeCount - 2;
        const uint32_t p = loopFlag != 0 ? (c + routeCount - 1) % routeCount : c - 1;
        const uint32_t n = loopFlag != 0 ? (c + 1) % routeCount : c + 1;
        const Vec pc = NodePosition(route[c].node);
        // The direction halfway between the incoming and outgoing ones, at length 2: arriving
        // along x and leaving along z gives about (1.414, 0, 1.414).
        const Vec tangent =
            Unit(Unit(NodePosition(route[n].node) - pc) + Unit(pc - NodePosition(route[p].node))) * 2.0f;
        Store(route[c].tangent, tangent);
        route[c].valid = 1;
    }
    return 1;
}

// The old route is dropped before the chain is built, so a null goal leaves it empty. If the chain
// does not fit, the result is 0 and the leading nodes that did fit stay in the route.
int32_t CChaseGuide::SetRoute(PathNode* goalNode) {
    routeCount = 0;
    loopFlag = 0;
    const std::vector<PathNode*> chain = BuildChain(goalNode);
    if (chain.empty()) return 0;
    startId = chain.front()->GetId();
    endId = chain.back()->GetId();
    for (PathNode* n : chain)
        if (AddNode(n) == 0) return 0;
    return 1;
}

// Moves the route's end to a new goal while keeping the nodes it has. With route A B C D, the
// chain B C D E matches from B on and E is appended, while C D A wraps round to A, sets loopFlag
// and adds nothing. A result of 0 leaves the nodes untouched, though loopFlag may already have
// been rewritten.
int32_t CChaseGuide::UpdateRoute(PathNode* goalNode, int32_t strict) {
    if (goalNode == nullptr) return 0;
    const std::vector<PathNode*> chain = BuildChain(goalNode);
    const uint32_t n = uint32_t(chain.size()), m = routeCount;
    // 1. A strict update refuses a chain whose tail differs from the route's in four or more places.
    if (strict != 0) {
        const uint32_t compared = n < m ? n : m;
        // The two are lined up at their ends, so a shift counts at every place: route A B C D
        // against chain B C D E gives 4 differences and is refused, although the plain update
        // would append E.
        uint32_t differences = 0;
        for (uint32_t i = 1; i <= compared; ++i)
            if (chain[n - i] != route[m - i].node) ++differences;
        if (compared >= 1 && differences >= 4) return 0;
    }
    // 2.-3. The first chain node (not the goal) that the route holds.
    if (n < 2) return 0;
    uint32_t j = 0;
    int32_t k = -1;
    for (; j < n - 1; ++j)
        if ((k = FindInRoute(chain[j])) >= 0) break;
    if (k < 0) return 0;
    const uint32_t ku = uint32_t(k);
    // 4. Whether the chain's rest wraps round a looping route.
    int32_t result = 1;
    // The chain's rest fits into what remains of the route, so nothing wraps. A loop survives this
    // case only when both match from their first node: result then puts loopFlag back to 1 below.
    if (n - j <= m - ku) {
        result = loopFlag != 0 && j == 0 && ku == 0 ? 1 : 0;
        loopFlag = 0;
    } else {
        for (uint32_t l = j; l < n && result != 0; ++l)
            if (chain[l] != route[(ku + l - j) % m].node) result = 0;
    }
    // 5. A loop stays as it is; otherwise the rest must run along the route and extends it past its end.
    if (loopFlag != 0) {
        if (result != 0) endId = goalNode->GetId();
        return result;
    }
    loopFlag = uint32_t(result);
    for (uint32_t l = j; l < n; ++l) {
        // m is the length before anything is added, so positions below it are compared and later
        // ones appended. Positions only rise, so the comparisons are over before the first append.
        const uint32_t position = ku + l - j;
        if (position < m) {
            if (chain[l] != route[position].node) return 0;
        } else if (loopFlag == 0 && AddNode(chain[l]) == 0) {
            // A full route, or a node it already holds, makes AddNode fail; the route is then
            // rebuilt from the goal's chain alone.
            SetRoute(goalNode);
            break;
        }
    }
    endId = goalNode->GetId();
    return 1;
}

// An id that resolves to no path node returns 0 and leaves the current route as it was.
int32_t CChaseGuide::SetRoute(uint32_t goalNodeId) {
    PathNode* node = chase_guide_impl::NodeById(goalNodeId);
    return node != nullptr ? SetRoute(node) : 0;
}

int32_t CChaseGuide::UpdateRoute(uint32_t goalNodeId, int32_t strict) {
    PathNode* node = chase_guide_impl::NodeById(goalNodeId);
    return node != nullptr ? UpdateRoute(node, strict) : 0;
}

void CChaseGuide::Update() {
    visibility.target = shown != 0 ? 1.0f : 0.0f;
    visibility.Step(0.0f);
    intensitySpring.target = intensityTarget;
    intensitySpring.Step(0.0f);
    // Kept for SampleAlpha, which reads this clamped value instead of the spring, since a spring
    // may overshoot its target.
    intensity = chase_guide_impl::Clamp01(intensitySpring.current);
    RebuildSamples();
}

// Lays evenly spaced samples along the curve from the player towards the goal. covered is the
// length walked so far and nextSample the length at which the next sample falls; both carry over
// from step to step and across nodes. With a spacing of 2 and steps 3 long, the first step gets
// samples at 0 and 2 and the second at 4 and 6.
void CChaseGuide::RebuildSamples() {
    using namespace chase_guide_impl;
    sampleCount = 0;
    const Fighter* me = GetPlayerFighter();
    if (me == nullptr || routeCount == 0) return;
    // 2.-3. Sampling starts at the route node before the player's node.
    for (uint32_t i = 1; i < routeCount; ++i)
        if (route[i].node->GetId() == me->GetPathNodeId()) {
            // If the player's node is not found after the first entry, startId keeps its earlier
            // value and sampling goes on from there.
            startId = route[i - 1].node->GetId();
            break;
        }
    uint32_t start = 0;
    bool found = false;
    for (uint32_t i = 0; i < routeCount && !found; ++i)
        if (route[i].node->GetId() == startId) {
            start = i;
            found = true;
        }
    if (!found) startId = route[0].node->GetId();
    // 4. The curve, segment by segment.
    const Vec playerAt = FromFloats(player), goalAt = FromFloats(goal);
    bool started = false;
    float covered = 0.0f, nextSample = 0.0f;
    for (uint32_t walked = 0; walked < routeCount; ++walked) {
        const uint32_t a = (start + walked) % routeCount;
        const uint32_t b = (a + 1) % routeCount;
        // An open route ends at its last node; only a loop has a segment from the last entry back
        // to the first.
        if (b == 0 && loopFlag == 0) break;
        if (b == a) break;
        const Vec pa = NodePosition(route[a].node), pb = NodePosition(route[b].node);
        const Vec ta = FromFloats(route[a].tangent), tb = FromFloats(route[b].tangent);
        const bool first = walked == 0;
        const bool last = route[b].node->GetId() == endId;
        const float playerT = SegmentParameter(pa, pb, playerAt), goalT = SegmentParameter(pa, pb, goalAt);
        Vec previous = Hermite(pa, ta, pb, tb, 0.0f);
        for (uint32_t i = 1; i <= kChaseGuideCurveSteps; ++i) {
            const Vec point = Hermite(pa, ta, pb, tb, float(i) / float(kChaseGuideCurveSteps));
            const float t = SegmentParameter(pa, pb, point);
            if (!started) {
                // Curve points and player are compared by their projection on the straight
                // segment. A player beyond the segment's end skips it entirely, and sampling then
                // starts at the next node.
                if (first && t <= playerT) {
                    previous = point;
                    continue;
                }
                started = true;
            }
            // The step that would pass the goal is dropped whole, so the samples can end short of
            // it by up to one curve step.
            if (last && t > goalT) return;
            const Vec step = point - previous;
            const float length = Length(step);
            // A step of zero length has no direction and would divide by zero.
            if (length > 0.0f) {
                const Vec direction = step * (1.0f / length);
                const float z[3] = {0.0f, 0.0f, 1.0f};
                const float d[3] = {direction.x, direction.y, direction.z};
                while (nextSample <= covered + length) {
                    if (sampleCount >= kChaseGuideSamples) return;
                    ChaseGuideSample& s = samples[sampleCount++];
                    Store(s.position, previous + step * ((nextSample - covered) / length));
                    QuaternionFromTo(s.orientation, z, d);
                    nextSample += kChaseGuideSampleSpacing;
                }
                covered += length;
            }
            previous = point;
        }
        if (last) return;
    }
}

// The nearer of the two points sets the fade: half a fade length from one and farther from the
// other gives 0.5 of the maximum alpha, scaled again by visibility and intensity.
uint8_t CChaseGuide::SampleAlpha(uint32_t i, const float* playerPoint, const float* goalPoint) const {
    using namespace chase_guide_impl;
    const Vec at = FromFloats(samples[i].position);
    const float a = Length(at - FromFloats(playerPoint)), b = Length(at - FromFloats(goalPoint));
    const float fade = std::fmin(Clamp01(a / kChaseGuideFadeLength), Clamp01(b / kChaseGuideFadeLength));
    const float value = fade * kChaseGuideMaxAlpha * Clamp01(visibility.current) * intensity;
    const int32_t byte = int32_t(value);
    // The strip never vanishes completely.
    return uint8_t(byte < 1 ? 1 : byte > 255 ? 255 : byte);
}

void CChaseGuide::Draw() {
    using namespace chase_guide_impl;
    // One quad needs two samples, and the end segments below read the second and the last but one.
    if (SceneCameras.currentPass != kChaseGuideDrawPass || enabled == 0 || sampleCount < 2) return;
    // The player's and the goal's points on the first and the last sample segment.
    float playerPoint[4], goalPoint[4];
    {
        const Vec s0 = FromFloats(samples[0].position), s1 = FromFloats(samples[1].position);
        Store(playerPoint, s0 + (s1 - s0) * SegmentParameter(s0, s1, FromFloats(player)));
        const Vec e0 = FromFloats(samples[sampleCount - 2].position), e1 = FromFloats(samples[sampleCount - 1].position);
        Store(goalPoint, e0 + (e1 - e0) * SegmentParameter(e0, e1, FromFloats(goal)));
    }
    // Closeness 1 gives 0x00FF, closeness 0 gives 0xFF00, and 0.5 gives m = 127 and 0x7F80. The
    // top byte stays free for the alpha added per vertex.
    const float mixed = (1.0f - Clamp01(closeness)) * 255.0f;
    const uint32_t m = uint32_t(mixed);
    const uint32_t hue = (m & 0xFFu) << 8 | ((255u - m) & 0xFFu);
    // The left and right points of each sample, across the direction to the next sample.
    auto side = [&](uint32_t i, float sign, float* out) {
        // The last sample has no successor and takes the direction of the segment before it.
        const uint32_t from = i + 1 < sampleCount ? i : i - 1;
        const Vec d = FromFloats(samples[from + 1].position) - FromFloats(samples[from].position);
        Vec across = Vec{-d.z, 0.0f, d.x};
        const float l = Length(across);
        // A vertical segment has no horizontal direction to turn, so the strip is widened along x
        // there.
        across = l > 0.0f ? across * (1.0f / l) : Vec{1.0f, 0.0f, 0.0f};
        const Vec p = FromFloats(samples[i].position) + across * (sign * kChaseGuideHalfWidth);
        out[0] = p.x;
        out[1] = p.y + kChaseGuideRaise;
        out[2] = p.z;
    };
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The samples come from node positions and are already in world space, so no further transform
    // may apply.
    vqd::gs_set_world_matrix(kIdentity);
    vqd::gs_set_blend_mode(0);
    const uint32_t quads = sampleCount - 1;
    auto* v = static_cast<StripVertex*>(vqd::gs_begin_quads(4 * quads, sizeof(StripVertex)));
    if (v == nullptr) return;
    for (uint32_t i = 0; i < quads; ++i) {
        // The vertices laid at a sample take the alpha of the sample one further along.
        const uint32_t alphaNear = SampleAlpha(i + 1, playerPoint, goalPoint);
        // The index stops at the last sample: with 5 samples, the last quad (i = 3) uses sample 4
        // for both alphas.
        const uint32_t alphaFar = SampleAlpha(i + 2 < sampleCount ? i + 2 : sampleCount - 1, playerPoint, goalPoint);
        float nearLeft[3], nearRight[3], farLeft[3], farRight[3];
        side(i, 1.0f, nearLeft);
        side(i, -1.0f, nearRight);
        side(i + 1, 1.0f, farLeft);
        side(i + 1, -1.0f, farRight);
        StripVertex* q = v + 4 * i;
        q[0] = {nearLeft[0], nearLeft[1], nearLeft[2], alphaNear << 24 | hue, 0.0f, 0.0f};
        q[1] = {farLeft[0], farLeft[1], farLeft[2], alphaFar << 24 | hue, 0.0f, 1.0f};
        q[2] = {farRight[0], farRight[1], farRight[2], alphaFar << 24 | hue, 1.0f, 1.0f};
        q[3] = {nearRight[0], nearRight[1], nearRight[2], alphaNear << 24 | hue, 1.0f, 0.0f};
    }
    vqd::gs_end_quads();
}
