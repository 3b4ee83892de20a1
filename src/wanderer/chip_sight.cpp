/*
 * Answers questions about sight, heading and path groups with free functions; the one thing kept
 * between calls is a probe height offset that lifts every ray. Sight tests all end in
 * IsLineBlocked, which casts one ray: HasClearSight calls it for up to three parallel lines,
 * IsSightBlocked once between two positions. Headings are 16-bit angles, so differences are cut to
 * 16 bits and read as signed. FindPathGroupForChip first settles the id through ResolvePathGroupId
 * and then finds the entity.
 */
#include "src/wanderer/chip_sight.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/world_queries.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"

namespace {

float g_sightProbeHeightOffset = 0.0f;

}  // namespace

void SetProbeHeightOffset(float offset) { g_sightProbeHeightOffset = offset; }
float GetProbeHeightOffset() { return g_sightProbeHeightOffset; }

int32_t IsLineBlocked(const EntityVec4& a, const EntityVec4& b, uint32_t category, float lift) {
    // Work on copies: the callers' points stay where they were, however many probes they make.
    const float raise = lift + g_sightProbeHeightOffset;
    const float ax = a.x, ay = a.y + raise, az = a.z;
    const float dx = b.x - ax, dy = (b.y + raise) - ay, dz = b.z - az;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The negated test also catches a NaN length, so the divisions below never see zero or NaN.
    if (!(length > 0.0f)) return 0;  // coincident points: nothing lies between them
    ct::ray r{};
    r.origin = ct::vec4{ax, ay, az, 1.0f};
    r.direction = ct::vec4{dx / length, dy / length, dz / length, 0.0f};
    ct::hit_result hit{};
    // A category of 32 or more gives an empty mask, because shifting a 32-bit value that far is
    // undefined.
    if (ct::ray_cast(&hit, r, category < 32 ? 1u << category : 0u) == 0) return 0;
    // The ray has a direction but no end, so a hit beyond b must be rejected here.
    return hit.distance <= length ? 1 : 0;
}

int32_t HasClearSight(const EntityVec4& a, const EntityVec4& b, float shift) {
    // The level vector at right angles to the line: from (0, 0, 0) to (0, 0, 4) it becomes (1, 0),
    // so a shift of 0.25 puts the side lines at x = 0.25 and x = -0.25. When one point is straight
    // above the other it stays zero and all three probes coincide.
    float px = b.z - a.z, pz = -(b.x - a.x);
    const float n = std::sqrt(px * px + pz * pz);
    if (n > 0.0f) {
        px /= n;
        pz /= n;
    }
    for (float side : {0.0f, shift, -shift}) {
        const EntityVec4 sa{a.x + px * side, a.y, a.z + pz * side, a.w};
        const EntityVec4 sb{b.x + px * side, b.y, b.z + pz * side, b.w};
        if (IsLineBlocked(sa, sb, kSightCategory, kClearSightLift) != 0) return 0;
    }
    return 1;
}

int32_t HasClearSight(const EntityVec4& a, const EntityVec4& b) { return HasClearSight(a, b, kClearSightShift); }

int32_t IsSightBlocked(Human* human, Entity* target, float lift) {
    if (human == nullptr || target == nullptr) return 0;
    EntityVec4 from, to;
    human->GetPosition(&from);
    target->GetPosition(&to);
    return IsLineBlocked(from, to, kSightCategory, lift);
}

int32_t SignedAngleTo(const EntityVec4& p, const EntityVec4& q, int32_t a) {
    const int32_t heading = vqd::math_atan2_angle16(p.x - q.x, p.z - q.z);
    // The casts pick the short way round: heading 256 minus a = 65280 is -65024, which wraps to
    // 512.
    return int32_t(int16_t(uint16_t(heading - a)));
}

int32_t AngleDiff16(int32_t a, int32_t b) { return int32_t(int16_t(uint16_t(a - b))); }

// Expects a limit of zero or more.
int32_t AngleTowardClamped(const EntityVec4& p, const EntityVec4& q, int32_t a, int32_t limit) {
    const int32_t d = SignedAngleTo(p, q, a);
    if (d > limit) return limit;
    if (d < -limit) return -limit;
    return d;
}

uint32_t ResolvePathGroupId(const Human* human, uint32_t id) {
    if (id != 0) return id;
    if (human != nullptr) {
        size_t size = 0;
        const uint8_t* payload = GetPlacementPayload(human, &size);
        // The size test keeps the four-byte read inside the payload.
        if (payload != nullptr && size >= kPlacementPathGroupOffset + 4) {
            uint32_t stored;
            std::memcpy(&stored, payload + kPlacementPathGroupOffset, 4);
            if (stored != 0) return stored;
        }
    }
    return kDefaultPathGroupId;
}

Entity* FindPathGroupForChip(const Human* human, uint32_t id) {
    const uint32_t resolved = ResolvePathGroupId(human, id);
    if (resolved == kDefaultPathGroupId) {
        if (CActWandererPathGroupManager* manager = GetPathGroupManager())
            if (PathGroup* group = manager->GetDefaultGroup()) return group;
        return DefaultStreetPathGroupSlot();
    }
    return g_pEntityManager != nullptr ? g_pEntityManager->FindById(resolved) : nullptr;
}

uint32_t ParseHexId(const char* text) {
    uint32_t v = 0;
    if (text == nullptr) return 0;
    for (const char* c = text; *c != 0; ++c) {
        uint32_t digit = 0;
        if (*c >= '0' && *c <= '9') digit = uint32_t(*c - '0');
        else if (*c >= 'a' && *c <= 'f') digit = uint32_t(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'F') digit = uint32_t(*c - 'A' + 10);
        // An unknown character still shifts the value: "1-2" gives 1, 16, then 258.
        v = v * 16u + digit;
    }
    return v;
}

bool UpdatedBoneMatrix(Human* human, int32_t bone, float out[16]) {
    Motion::HumanMotion* motion = human != nullptr ? human->m_motion : nullptr;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // The push comes last, so a false return leaves the matrix stack as it was.
    if (motion == nullptr || bone < 0 || stack == nullptr || stack->top == nullptr || !stack->push()) return false;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    stack->load(kIdentity);
    motion->LoadBoneMatrixUpdated(uint32_t(bone));
    // Copied before the pop, which gives up the top entry.
    for (int i = 0; i < 16; ++i) out[i] = stack->top[i];
    stack->pop();
    return true;
}

int32_t LookBoneHeading(Human* human) {
    if (human == nullptr) return 0;
    // The head is the second solver, the one the look chips aim (the first turns the chest).
    const Motion::ILookSolver* look = human->m_motion != nullptr ? human->m_motion->lookSolvers[1] : nullptr;
    float m[16];
    if (look == nullptr || !UpdatedBoneMatrix(human, look->GetBone(), m)) return human->GetAngle();
    return Motion::HumanMotion::GetMatrixHeading(m);
}
