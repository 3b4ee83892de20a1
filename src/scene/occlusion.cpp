// The occluder set: per-frame update, selection, packing, and the tests on the packed context.
#include "src/scene/occlusion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_startup_data.h"
#include "src/scene/culling.h"
#include "src/scene/visibility_jobs.h"

namespace {
namespace occluders {

// Decides whether shapes are hidden behind flat quads, working in view space where the eye is the
// origin and depth ahead is negative, so a larger z is nearer. Rebuild drives each view: it culls
// the installed quads, has each survivor compute its planes, sorts and thins them, and copies the
// nearest into the packed block. The tests then read just that block, walking it from the nearest
// quad on, and answer 1 for visible and 0 for hidden. Rebuild waits for the visibility jobs before
// it rewrites the block, and it uses file-wide scratch arrays, so two rebuilds must not overlap.
constexpr float kCornerPush = 0.02f;
constexpr float kDefaultNearDistance = 0.1f;
constexpr uint32_t kCutsceneGameMode = 19;

// Keeps the position in the installed array beside the pointer, because sorting loses it and
// visibleFlags, nearestDepths and slotOf are all indexed by that position.
struct Candidate {
    Occluder* occluder;
    int32_t index;
};
Candidate g_candidates[kOccluderCapacity];
Candidate g_mergeSpace[kOccluderCapacity];

// One Newton step refines 1/sqrt(x); an exact r passes through unchanged, since 3 - 1 = 2 and half
// of that is 1. An x of 0 gives NaN, so a quad with no area gets NaN planes.
float RsqrtNewton(float x) {
    const float r = 1.0f / std::sqrt(x);
    return r * 0.5f * (3.0f - x * r * r);
}

void CrossNormalised(const float* a, const float* b, float* out) {
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    const float r = RsqrtNewton(x * x + y * y + z * z);
    out[0] = x * r;
    out[1] = y * r;
    out[2] = z * r;
}

// Bounds from (-1, -1) to (2, -0.5) give 1 | 2 = 3. The comparisons are strict, so a point on an
// axis sets no bit and is not rejected by the mask.
int32_t QuadrantMask(float loX, float loY, float hiX, float hiY) {
    int32_t q = 0;
    if (loX < 0 && loY < 0) q |= 1;
    if (hiX > 0 && loY < 0) q |= 2;
    if (loX < 0 && hiY > 0) q |= 4;
    if (hiX > 0 && hiY > 0) q |= 8;
    return q;
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float PlaneAt(const float* plane, const float* p) { return Dot3(plane, p) + plane[3]; }
// Side plane k of a transposed set of rows applied to a point.
float SideAt(const float (*rows)[4], int k, const float* p) {
    return rows[0][k] * p[0] + rows[1][k] * p[1] + rows[2][k] * p[2] + rows[3][k];
}

// Hidden by occluder k between occluders: behind its plane and inside its pyramid (inclusive).
bool CornerHiddenBy(const Occluder& k, const float* p) {
    // The plane is positive on the eye's side, so a positive value means the corner is in front of
    // k. A corner exactly on the plane or on a side still counts as hidden, unlike in the packed
    // tests, which are strict.
    if (0.0f < PlaneAt(k.plane, p)) return false;
    const float rows[4][4] = {{k.corners[0].side[0], k.corners[0].side[1], k.corners[0].side[2], k.corners[0].side[3]},
                              {k.corners[1].side[0], k.corners[1].side[1], k.corners[1].side[2], k.corners[1].side[3]},
                              {k.corners[2].side[0], k.corners[2].side[1], k.corners[2].side[2], k.corners[2].side[3]},
                              {k.corners[3].side[0], k.corners[3].side[1], k.corners[3].side[2], k.corners[3].side[3]}};
    for (int s = 0; s < 4; ++s)
        if (!(0.0f <= SideAt(rows, s, p))) return false;
    return true;
}

// Stable bottom-up merge sort, largest depth key first.
void SortNearestFirst(Candidate* items, int32_t count) {
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t lo = 0; lo < count; lo += 2 * width) {
            const int32_t mid = lo + width < count ? lo + width : count;
            // Both ends are clamped for a short last run: with 5 items and width 2, the run at 4
            // gets mid = hi = 5 and is copied as it stands.
            const int32_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            int32_t i = lo, j = mid, o = lo;
            // On equal keys the left item goes first, which keeps the sort stable.
            while (i < mid && j < hi)
                g_mergeSpace[o++] = items[i].occluder->depthKey >= items[j].occluder->depthKey ? items[i++] : items[j++];
            while (i < mid) g_mergeSpace[o++] = items[i++];
            while (j < hi) g_mergeSpace[o++] = items[j++];
        }
        // The next, wider pass reads from items again, so each pass has to be copied back.
        std::memcpy(items, g_mergeSpace, sizeof(Candidate) * size_t(count));
    }
}

// Walks the packed occluders nearest first and stops at the first one lying wholly beyond the shape.
template <typename Hidden>
int32_t WalkPacked(const PackedView& v, const float* lo, const float* hi, bool point, Hidden hidden) {
    const int32_t q = point ? QuadrantMask(lo[0], lo[1], lo[0], lo[1]) : QuadrantMask(lo[0], lo[1], hi[0], hi[1]);
    // The shape's far end decides when to stop. With a scale of 1,024, a far end at z = -5 gives
    // -5120: an occluder whose nearest corner is at -4 (key -4086) is tried, one at -6 (key -6134)
    // ends the walk, and with descending keys all after it are farther still.
    const int32_t farKey = static_cast<int32_t>(DepthKeyScale()[2] * lo[2]);
    for (int32_t s = 0; s < v.count && v.keys[s][0] >= farKey; ++s) {
        // An occluder can hide the shape only if it reaches every quadrant the shape touches.
        // Shape mask 3 against occluder mask 1 leaves bit 2, so the plane tests are skipped.
        if ((q & ~v.keys[s][1]) != 0) continue;
        if (hidden(s)) return 0;
    }
    return 1;
}

}  // namespace occluders
}  // namespace

// Rebuild culls by these bounds before it calls Update, so they must be filled in before the
// occluder is installed.
void Occluder::ComputeBounds() {
    for (int a = 0; a < 3; ++a) {
        const float c = (corners[0].world[a] + corners[1].world[a] + corners[2].world[a] + corners[3].world[a]) * 0.25f;
        float e = 0.0f;
        // The box is centred on the average corner, not on the middle of the range, so it can be
        // larger than needed: x values 0, 0, 0 and 4 give centre 1 and extent 3, covering -2 to 4.
        for (const Corner& k : corners) e = std::fmax(e, std::fabs(k.world[a] - c));
        boundCentre[a] = c;
        boundExtents[a] = e;
    }
    boundCentre[3] = 0.0f;
    boundExtents[3] = 0.0f;
}

void Occluder::Update(const float (*v)[4]) {
    using namespace occluders;
    float view[4][4];
    for (int k = 0; k < 4; ++k) {
        const float* p = corners[k].world;
        for (int a = 0; a < 3; ++a) view[k][a] = p[0] * v[0][a] + p[1] * v[1][a] + p[2] * v[2][a] + v[3][a];
        // Moves the quad slightly away from the eye, so that a surface flush with it stays in
        // front of the plane and is not hidden through rounding.
        view[k][2] -= kCornerPush;
        view[k][3] = 1.0f;
        std::memcpy(corners[k].view, view[k], sizeof view[k]);
    }
    // Only corners 0, 1 and 2 define the plane, so the fourth is taken to lie in it.
    const float e1[3] = {view[1][0] - view[0][0], view[1][1] - view[0][1], view[1][2] - view[0][2]};
    const float e2[3] = {view[2][0] - view[0][0], view[2][1] - view[0][1], view[2][2] - view[0][2]};
    CrossNormalised(e1, e2, plane);
    plane[3] = -Dot3(plane, view[0]);
    // The eye is the origin, so plane[3] is the eye's own signed distance; below zero it sees the
    // back of the quad. The side planes keep their old values here, which is fine because Rebuild
    // packs active occluders only.
    if (plane[3] < 0.0f) {
        depthKey = kOccluderFacingAwayKey;
        active = 0;
        quadrantMask = 0;
        return;
    }
    active = 1;
    float sides[4][3];
    // Each side plane passes through the eye and one edge, positive towards the inside. Corners
    // (-1, -1, -1) and (1, -1, -1) give (0, 0.71, -0.71): the point (0, 0, -2) scores about 1.41
    // and is inside, (0, -3, -2) about -0.71 and is outside. This depends on the corners running
    // in order round the quad.
    for (int k = 0; k < 4; ++k) CrossNormalised(view[(k + 1) & 3], view[k], sides[k]);
    for (int k = 0; k < 4; ++k) {
        // Stored transposed, so corner r holds component r of all four planes and Rebuild can copy
        // the rows as they are. The distance row is zero because the planes pass through the eye.
        corners[0].side[k] = sides[k][0];
        corners[1].side[k] = sides[k][1];
        corners[2].side[k] = sides[k][2];
        corners[3].side[k] = 0.0f;
    }
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = hi[a] = view[0][a];
        for (int k = 1; k < 4; ++k) {
            lo[a] = std::fmin(lo[a], view[k][a]);
            hi[a] = std::fmax(hi[a], view[k][a]);
        }
    }
    quadrantMask = QuadrantMask(lo[0], lo[1], hi[0], hi[1]);
    depthKey = static_cast<int32_t>(DepthKeyScale()[2] * hi[2]);
}

void OccluderSet::Create() {
    Destroy();
    // The braces zero the members, so the set starts disabled and the tests report everything
    // visible until Install.
    auto* set = new OccluderSet{};
    set->visibleList = static_cast<int32_t*>(std::calloc(kOccluderCapacity, sizeof(int32_t)));
    set->visibleFlags = static_cast<int32_t*>(std::calloc(kOccluderCapacity, sizeof(int32_t)));
    set->nearestDepths = static_cast<float*>(std::calloc(kOccluderCapacity, sizeof(float)));
    set->packed = static_cast<PackedView*>(std::aligned_alloc(128, sizeof(PackedView)));
    if (set->packed != nullptr) std::memset(set->packed, 0, sizeof(PackedView));
    set->capacity = kOccluderCapacity;
    set->nearDistance = occluders::kDefaultNearDistance;
    g_pOccluderSet = set;
    g_pPackedView = set->packed;
}

void OccluderSet::Destroy() {
    OccluderSet* set = g_pOccluderSet;
    if (set == nullptr) return;
    // Jobs may still be reading the packed block, so they have to end before it is unpublished and
    // freed.
    WaitVisibilityJobs();
    g_pOccluderSet = nullptr;
    g_pPackedView = nullptr;
    std::free(set->packed);
    std::free(set->visibleList);
    std::free(set->visibleFlags);
    std::free(set->nearestDepths);
    delete set;
}

void OccluderSet::Install(Occluder** array, int32_t count) {
    OccluderSet* set = g_pOccluderSet;
    if (set == nullptr) return;
    if (count < 0) count = 0;
    if (count > set->capacity) {
        // The per-occluder tables hold 1,024 indexes: the rest of the file is left out.
        vqd::debug_printf_raw("occluders: %d in the file, only %d used\n", count, set->capacity);
        count = set->capacity;
    }
    // The array is kept by pointer and Rebuild writes into its records, so it must stay alive and
    // writable while installed and enabled.
    set->occluders = array;
    set->occluderCount = count;
    set->enabled = 1;
    // Without a current render context the rebuild falls back to an identity view.
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (const vqd::render_context* c = vqd::gs_current_render_context()) std::memcpy(view, c->transform.view.m, sizeof view);
    Rebuild(view);
}

void OccluderSet::Uninstall(Occluder** array) {
    // Comparing the arrays keeps a late call for a replaced array from switching off the newer
    // one.
    if (g_pOccluderSet != nullptr && g_pOccluderSet->occluders == array) g_pOccluderSet->enabled = 0;
}

// The packed block is not touched; the next Rebuild finds no occluders and packs none.
void OccluderSet::Clear() {
    if (g_pOccluderSet == nullptr) return;
    g_pOccluderSet->occluders = nullptr;
    g_pOccluderSet->occluderCount = 0;
}

void OccluderSet::SetNearDistance(float distance) {
    if (g_pOccluderSet == nullptr) return;
    g_pOccluderSet->nearDistance = distance;
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (const vqd::render_context* c = vqd::gs_current_render_context()) std::memcpy(view, c->transform.view.m, sizeof view);
    Rebuild(view);
}

// The next Rebuild, including one made by Install or SetNearDistance, uses up the flag. It still
// refreshes the view data but leaves the occluder count at zero.
void OccluderSet::SetSkipOnce() {
    if (g_pOccluderSet != nullptr) g_pOccluderSet->skipOnce = 1;
}

void OccluderSet::Rebuild(const float (*view)[4]) {
    using namespace occluders;
    OccluderSet* set = g_pOccluderSet;
    if (set == nullptr || set->packed == nullptr) return;
    // Jobs posted under the old view still read it.
    WaitVisibilityJobs();
    PackedView& p = *set->packed;
    CCullingFOV* fov = g_pCullingFOV;
    if (fov != nullptr) {
        std::memcpy(p.farDepth, fov->m_farDepth, 16);
        std::memcpy(p.nearDepth, fov->m_nearDepth, 16);
        std::memcpy(p.planeX, fov->m_planeX, 16);
        std::memcpy(p.planeY, fov->m_planeY, 16);
        std::memcpy(p.planeZ, fov->m_planeZ, 16);
    }
    std::memcpy(p.view, view, sizeof p.view);
    // Stays zero until the slots are filled, so the early returns below leave a block with a
    // current view and no occluders.
    p.count = 0;
    // The current camera's projection scale, 1 / tan(half its vertical angle). The view volume's angle may
    // be wider (narrow displays), so it is read back from the volume's top plane (0, 1, t) only when no
    // camera is current.
    float scale = (fov != nullptr && fov->m_planeZ[3] != 0.0f) ? fov->m_planeY[3] / fov->m_planeZ[3] : 1.0f;
    if (g_pActionCameraManager != nullptr)
        if (const CCameraBase* camera = g_pActionCameraManager->GetCurrentCamera())
            if (camera->m_cotHalfFov > 0.0f) scale = camera->m_cotHalfFov;
    for (int i = 0; i < 4; ++i) {
        p.negScreenScale[i] = -scale;
        p.minScreenSize[i] = kMinScreenSize;
        p.threshold[i] = 0.0f;
    }
    // The eye in world space, for callers that measure from the camera.
    float* eye = CullingCameraPosition();
    // Inverts the view by its transpose, which holds for a view matrix without scale. With no
    // rotation and a translation of (0, 0, -10), the eye is at (0, 0, 10).
    for (int a = 0; a < 3; ++a)
        eye[a] = -(view[3][0] * view[a][0] + view[3][1] * view[a][1] + view[3][2] * view[a][2]);
    if (set->skipOnce != 0) {
        set->skipOnce = 0;
        return;
    }
    if (set->enabled == 0) return;

    int32_t n = 0;
    // Negated because depth ahead of the eye is negative. The override must be undone by
    // RestoreNear after the loop; the block's nearDepth was copied earlier and keeps the volume's
    // own value.
    if (fov != nullptr) fov->SetNearOverride(-set->nearDistance);
    for (int32_t j = 0; j < set->occluderCount && set->occluders != nullptr; ++j) {
        Occluder* o = set->occluders[j];
        if (o == nullptr) continue;
        // Without a view volume every occluder counts as in view.
        if (fov == nullptr || fov->IsAabbVisible(nullptr, o->boundCentre, o->boundExtents, view) != 0) {
            o->Update(view);
            if (o->active != 0) g_candidates[n++] = {o, j};
        } else {
            // Clears the flag left by an earlier view, since Update does not run for this one.
            o->active = 0;
        }
    }
    if (fov != nullptr) fov->RestoreNear();
    // Outside game mode 19, a distance given to SetNearDistance lasts for a single completed
    // rebuild.
    if (g_pActionManager == nullptr || g_pActionManager->m_gameMode != kCutsceneGameMode)
        set->nearDistance = kDefaultNearDistance;

    if (n > 1) {
        SortNearestFirst(g_candidates, n);
        // After sorting, only an earlier entry can be the nearer one, so each occluder is compared
        // just with those before it.
        for (int32_t j = 1; j < n; ++j) {
            Occluder* oj = g_candidates[j].occluder;
            for (int32_t k = 0; k < j; ++k) {
                const Occluder* ok = g_candidates[k].occluder;
                // A dropped occluder can be passed over: whatever it hides also lies in the shadow
                // of the nearer one that hid it.
                if (ok->active == 0) continue;
                if ((oj->quadrantMask & ~ok->quadrantMask) != 0) continue;
                bool hidden = true;
                // The hidden region is convex, so four hidden corners mean that the whole quad is
                // hidden.
                for (const Occluder::Corner& c : oj->corners) hidden = hidden && CornerHiddenBy(*ok, c.view);
                if (hidden) {
                    oj->active = 0;
                    break;
                }
            }
        }
    }
    // Flags are indexed by array position, not by rank, so the whole table is cleared.
    std::memset(set->visibleFlags, 0, sizeof(int32_t) * kOccluderCapacity);
    set->visibleCount = 0;
    if (set->occluders != nullptr) {
        for (int32_t i = 0; i < n; ++i) {
            const Occluder* o = g_candidates[i].occluder;
            if (o->active == 0) continue;
            const int32_t j = g_candidates[i].index;
            set->visibleFlags[j] = 1;
            float nearest = o->corners[0].view[2];
            for (const Occluder::Corner& c : o->corners) nearest = std::fmax(nearest, c.view[2]);
            set->nearestDepths[j] = nearest;
            set->visibleList[set->visibleCount++] = j;
        }
    }
    std::memset(p.slotOf, 0, sizeof p.slotOf);
    // The list is still in nearest-first order, so beyond 128 the farthest occluders are the ones
    // left out. They stay in visibleList, with slotOf 0.
    const int32_t packed = set->visibleCount < kPackedOccluderCapacity ? set->visibleCount : kPackedOccluderCapacity;
    for (int32_t i = 0; i < packed; ++i) {
        const int32_t j = set->visibleList[i];
        const Occluder* o = set->occluders[j];
        p.slotOf[j] = static_cast<uint8_t>(i + 1);
        // The margin of 10 makes the walk stop a little late rather than early: a late stop costs
        // one more test, an early one could miss an occluder.
        p.keys[i][0] = o->depthKey + 10;
        p.keys[i][1] = o->quadrantMask;
        std::memcpy(p.planes[i], o->plane, 16);
        for (int r = 0; r < 4; ++r) std::memcpy(p.sides[i][r], o->corners[r].side, 16);
    }
    p.count = packed;
}

// ---- tests on the packed context

int32_t PackedView::IsBoxVisible(const float* c, const float (*a)[4], float farLimit) const {
    const float e = std::fabs(a[0][2]) + std::fabs(a[1][2]) + std::fabs(a[2][2]);
    // With a far limit of -100 and a near depth of -0.1, a box at z = -5 reaching 1 each way
    // passes, as -100 < -4 and -6 < -0.1.
    if (!(farLimit < c[2] + e && c[2] - e < nearDepth[0])) return 0;
    for (int i = 0; i < 4; ++i) {
        const float n[3] = {planeX[i], planeY[i], planeZ[i]};
        // The box's reach along the plane normal is the sum of its projected half axes. The
        // volume's planes face outward, so the box is out once its centre lies that far or farther
        // beyond one.
        const float radius = std::fabs(occluders::Dot3(n, a[0])) + std::fabs(occluders::Dot3(n, a[1])) +
                             std::fabs(occluders::Dot3(n, a[2]));
        if (!(occluders::Dot3(n, c) < radius)) return 0;
    }
    return 1;
}

int32_t PackedView::IsSphereVisible(const float* c, float r, float farLimit) const {
    if (!(farLimit < c[2] + r && c[2] - r < nearDepth[0])) return 0;
    for (int i = 0; i < 4; ++i) {
        const float n[3] = {planeX[i], planeY[i], planeZ[i]};
        if (!(occluders::Dot3(n, c) < r)) return 0;
    }
    return 1;
}

int32_t PackedView::IsBoxUnoccluded(const float* c, const float (*a)[4]) const {
    using namespace occluders;
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        // Takes the largest single component, which can fall short of a rotated box's reach: x
        // parts of 1, 1 and 0 give 1, not 2. These bounds only choose which occluders are tried;
        // the test below uses the full reach.
        const float e = std::fmax(std::fabs(a[0][k]), std::fmax(std::fabs(a[1][k]), std::fabs(a[2][k])));
        lo[k] = c[k] - e;
        hi[k] = c[k] + e;
    }
    return WalkPacked(*this, lo, hi, false, [&](int32_t s) {
        const float* pl = planes[s];
        const float pc = PlaneAt(pl, c);
        // The centre is tried first as a cheap way out. The comparisons are negated so that a NaN
        // from a quad with no area counts as not hidden.
        if (!(pc < 0.0f)) return false;
        for (int k = 0; k < 4; ++k)
            if (!(SideAt(sides[s], k, c) > 0.0f)) return false;
        const float pr = std::fabs(Dot3(pl, a[0])) + std::fabs(Dot3(pl, a[1])) + std::fabs(Dot3(pl, a[2]));
        // The whole box must be behind the plane: a centre at -3 with a reach of 2 still leaves
        // its nearest point at -1.
        if (!(pc < -pr)) return false;
        for (int k = 0; k < 4; ++k) {
            const float n[3] = {sides[s][0][k], sides[s][1][k], sides[s][2][k]};
            const float sr = std::fabs(Dot3(n, a[0])) + std::fabs(Dot3(n, a[1])) + std::fabs(Dot3(n, a[2]));
            if (!(sr < SideAt(sides[s], k, c))) return false;
        }
        return true;
    });
}

int32_t PackedView::IsSphereUnoccluded(const float* c, float r) const {
    using namespace occluders;
    const float lo[3] = {c[0] - r, c[1] - r, c[2] - r}, hi[3] = {c[0] + r, c[1] + r, c[2] + r};
    return WalkPacked(*this, lo, hi, false, [&](int32_t s) {
        // Occluder planes have unit normals, so their values are distances and compare directly
        // with the radius.
        if (!(PlaneAt(planes[s], c) < -r)) return false;
        for (int k = 0; k < 4; ++k)
            if (!(r < SideAt(sides[s], k, c))) return false;
        return true;
    });
}

int32_t PackedView::IsPointUnoccluded(const float* pt) const {
    using namespace occluders;
    return WalkPacked(*this, pt, pt, true, [&](int32_t s) {
        if (!(PlaneAt(planes[s], pt) < 0.0f)) return false;
        for (int k = 0; k < 4; ++k)
            if (!(0.0f < SideAt(sides[s], k, pt))) return false;
        return true;
    });
}

// ---- the occlusion tests of the game

namespace {
namespace occlusion_tests {
// When this is false, the tests below answer 1, so nothing is culled for want of occluders.
bool Enabled() { return g_pOccluderSet != nullptr && g_pOccluderSet->enabled != 0 && g_pPackedView != nullptr; }
void ToView(const float* p, const float (*m)[4], float* out) {
    for (int a = 0; a < 3; ++a) out[a] = p[0] * m[0][a] + p[1] * m[1][a] + p[2] * m[2][a] + m[3][a];
    out[3] = 0.0f;
}
// Axes are directions, so the translation row is left out; adding it would distort the box's size.
void AxisToView(const float* p, const float (*m)[4], float* out) {
    for (int a = 0; a < 3; ++a) out[a] = p[0] * m[0][a] + p[1] * m[1][a] + p[2] * m[2][a];
    out[3] = 0.0f;
}
}  // namespace occlusion_tests
}  // namespace

// Takes its input in view space already, as do the sphere and point tests that follow; the later
// variants transform theirs first.
int32_t OcclusionTestBox(const float* centre, const float (*axes)[4]) {
    return occlusion_tests::Enabled() ? g_pPackedView->IsBoxUnoccluded(centre, axes) : 1;
}

int32_t OcclusionTestSphere(const float* centre, float radius) {
    return occlusion_tests::Enabled() ? g_pPackedView->IsSphereUnoccluded(centre, radius) : 1;
}

int32_t OcclusionTestPoint(const float* point) {
    return occlusion_tests::Enabled() ? g_pPackedView->IsPointUnoccluded(point) : 1;
}

// The first row of the box is its centre, the second its half extents. The view must be the one
// last given to Rebuild, because the packed planes are in that space.
int32_t OcclusionTestAabb(const float (*box)[4], const float (*view)[4]) {
    using namespace occlusion_tests;
    if (!Enabled()) return 1;
    float c[4], a[3][4];
    ToView(box[0], view, c);
    for (int i = 0; i < 3; ++i) {
        float axis[4] = {0, 0, 0, 0};
        axis[i] = box[1][i];
        AxisToView(axis, view, a[i]);
    }
    return g_pPackedView->IsBoxUnoccluded(c, a);
}

// The radius is used as it is, so the view matrix must not scale.
int32_t OcclusionTestWorldSphere(const float* centre, float radius, const float (*view)[4]) {
    using namespace occlusion_tests;
    if (!Enabled()) return 1;
    float c[4];
    ToView(centre, view, c);
    return g_pPackedView->IsSphereUnoccluded(c, radius);
}

int32_t OcclusionTestModelBox(const float (*box)[4], const float (*model)[4], const float (*view)[4]) {
    using namespace occlusion_tests;
    if (!Enabled()) return 1;
    float mv[4][4];
    // Joins model and view into one matrix, translation in the last row, so that any scale in the
    // model also reaches the box's half axes.
    for (int i = 0; i < 3; ++i) AxisToView(model[i], view, mv[i]);
    ToView(model[3], view, mv[3]);
    float c[4], a[3][4];
    ToView(box[0], mv, c);
    for (int i = 0; i < 3; ++i) {
        float axis[4] = {0, 0, 0, 0};
        axis[i] = box[1][i];
        AxisToView(axis, mv, a[i]);
    }
    return g_pPackedView->IsBoxUnoccluded(c, a);
}
