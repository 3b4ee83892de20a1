/*
 * Simulates paper notes that fall, drift, are swept along by moving bones and settle on the
 * ground, then draws them in prebuilt batches. Pieces come from a fixed pool: each sits in a free
 * or active list and, once spawned, in a grid cell that the push code searches. The per-frame step
 * showers new notes in at the edges of the view, turns bone movement into pushes and then moves
 * the active pieces, so a push acts in the frame it arises. A piece's state is 0 in flight, 1
 * sliding on its ground plane and 2 at rest. Drawing needs group 0 first, because it culls the
 * pieces and fills the matrix array and counts that the shadow and colour groups read.
 */
#include "src/effect/effect_confetti.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/half_float.h"
#include "engine/base/heap.h"
#include "engine/collision/hit_result.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_stack.h"
#include "src/render_target/render_target.h"
#include "src/scene/culling.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace {
namespace effect_confetti {

// The spacing of floats just above 1; lengths at or below it count as zero, so nothing is divided
// by them.
constexpr float kEpsilon = 1.1920929e-7f;
// Margin around a dot product of -1 inside which two unit vectors count as opposite.
constexpr float kOpposite = 1.5258789e-5f;
constexpr float kTwoPi = 6.2831853f;
// The cube root of 2. A bone influences notes out to this many times its sweep radius.
constexpr float kPushReach = 1.2599211f;
// A note measures 0.16 by 0.076 units, centred on its own origin.
constexpr float kHalfLength = 0.08f, kHalfWidth = 0.038f;
// Height over the ground plane below which a descending note starts to turn flat.
constexpr float kGroundDepth = 0.16f;
constexpr int32_t kFighterSlots = 32;

float R() { return float(Random15()) / 32767.0f; }
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float* a) { return std::sqrt(Dot(a, a)); }
// The result is built in a temporary, so out may be the same array as a or b.
void Cross(float* out, const float* a, const float* b) {
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}
// On a vector too short to have a direction this returns false and leaves v unchanged; callers
// then skip the work or put in a fallback axis.
bool Normalise(float* v) {
    const float l = Length(v);
    if (l <= kEpsilon) return false;
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return true;
}

// v turned about the unit axis by the angle.
void Rotate(float* v, const float* axis, float angle) {
    // Rodrigues' formula, which needs a unit axis. The dot and cross products are taken before v
    // is overwritten. For axis (0,0,1), v (1,0,0) and a quarter turn, the cross product is (0,1,0)
    // and becomes the result.
    const float c = std::cos(angle), s = std::sin(angle), d = Dot(axis, v);
    float x[3];
    Cross(x, axis, v);
    for (int i = 0; i < 3; ++i) v[i] = v[i] * c + x[i] * s + axis[i] * d * (1.0f - c);
}
void RotateRows(float (*t)[4], const float* axis, float angle) {
    for (int r = 0; r < 3; ++r) Rotate(t[r], axis, angle);
}
// About local axis k (0 X, 1 Y, 2 Z): the other two rows turn.
void RotateLocal(float (*t)[4], int k, float angle) {
    // For k = 2 this gives a = 0 and b = 1, so a positive angle turns X towards Y. The translation
    // in row 3 is not touched.
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; ++i) {
        const float ra = t[a][i], rb = t[b][i];
        t[a][i] = c * ra + s * rb;
        t[b][i] = c * rb - s * ra;
    }
}
// Turns the rows by the shortest arc that takes the note's normal (row 2) onto the unit target.
void TurnNormalTo(float (*t)[4], const float* target) {
    float z[3] = {t[2][0], t[2][1], t[2][2]};
    Normalise(z);
    const float c = Dot(z, target);
    // For opposite vectors the cross product vanishes and no single shortest arc exists, so the
    // rows stay as they are. The note's plane is the right one even then; it only shows its other
    // side.
    if (c <= -1.0f + kOpposite) return;
    float axis[3];
    Cross(axis, z, target);
    // Fails when the normal already points along the target, where there is nothing to turn.
    if (!Normalise(axis)) return;
    // Rounding can lift the dot product slightly above 1, for which acos would return NaN; the
    // clamp prevents that.
    RotateRows(t, axis, std::acos(c > 1.0f ? 1.0f : c));
}
// The ground normal or its opposite, whichever the note's normal faces.
void FacingNormal(float* out, const float (*t)[4], const float* n) {
    // A note may lie on either side, so aiming at the side it already faces keeps the turn to a
    // quarter circle at most. An exactly upright note takes the plain normal.
    const float s = Dot(t[2], n) >= 0.0f ? 1.0f : -1.0f;
    for (int i = 0; i < 3; ++i) out[i] = n[i] * s;
}
void RandomTurn(float (*t)[4], float r1, float r2, float r5) {
    // The axis lies close to the horizontal plane. The constant 0.01 keeps it from having zero
    // length when r1 and r2 are both 0.5.
    float axis[3] = {r2 - 0.5f, 0.01f, r1 - 0.5f};
    Normalise(axis);
    RotateRows(t, axis, kTwoPi * r5);
}
void Identity(float (*t)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[r][c] = r == c ? 1.0f : 0.0f;
}
void Invert(float out[4][4], const float m[4][4]) {
    // Rigid transforms: the rotation transposed and the translation moved back.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = m[c][r];
    // Reads the rotation just written to out, so it has to follow the transposing loop. With no
    // rotation, a translation of (1,2,3) becomes (-1,-2,-3).
    for (int c = 0; c < 3; ++c) out[3][c] = -(m[3][0] * out[0][c] + m[3][1] * out[1][c] + m[3][2] * out[2][c]);
    out[0][3] = out[1][3] = out[2][3] = 0.0f;
    out[3][3] = 1.0f;
}
// With row vectors the product applies a first and b second. The temporary lets out be one of the
// inputs.
void Multiply(float out[4][4], const float a[4][4], const float b[4][4]) {
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof r);
}
// Treats p as a point in row-vector form, so the translation is added. out must not be p, because
// later components still read all of p.
void PointThrough(float* out, const float* p, const float m[4][4]) {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
}

// The bone's world transform: the motion's bone matrix when it gives one, else the bone's position.
void BoneTransform(Human* human, float (*out)[4]) {
    // Starting from identity gives a missing human a transform at the origin, and gives the
    // position fallback below a valid rotation.
    Identity(out);
    if (human == nullptr) return;
    if (human->m_motion != nullptr && g_HumanMotionServices.boneMatrices != nullptr) {
        uint32_t count = 0;
        const float (*bones)[16] = g_HumanMotionServices.boneMatrices(human->m_motion, &count);
        if (bones != nullptr && count > uint32_t(kConfettiForceBone)) {
            std::memcpy(out, bones[kConfettiForceBone], sizeof(float[4][4]));
            return;
        }
    }
    // Only the position is known on this path. The rotation stays identity, so a turning bone adds
    // nothing to the push and only its travel counts.
    float p[4];
    human->GetBonePosition(kConfettiForceBone, p);
    out[3][0] = p[0], out[3][1] = p[1], out[3][2] = p[2];
}

// The layout is copied byte for byte into the draw buffers: 12 bytes of position, three groups of
// 4 bytes and two half floats, 28 in all. Reordering fields would break the match with the vertex
// shader's input.
struct Vertex {
    float x, y, z;
    uint8_t weights[4];
    uint8_t indices[4];
    uint8_t normal[4];
    uint16_t uv[2];
};
static_assert(sizeof(Vertex) == kConfettiVertexBytes);

// t blends between matrices i0 and i1: t = 0 gives weights 255 and 0, and t = 1 gives 0 and 255.
// Flat notes pass the same index twice with t = 0.
Vertex MakeVertex(float x, float y, float nz, float u, float v, float t, uint8_t i0, uint8_t i1) {
    Vertex out{};
    out.x = x, out.y = y, out.z = 0.0f;
    out.weights[0] = uint8_t(std::lround(255.0f * (1.0f - t)));
    out.weights[1] = uint8_t(std::lround(255.0f * t));
    out.indices[0] = i0, out.indices[1] = i1;
    // Maps -1..1 to 0..254, so a component of zero is 127. The two sides of a note get z bytes 0
    // and 254.
    out.normal[0] = 127, out.normal[1] = 127, out.normal[2] = uint8_t(nz * 127.0f + 127.0f), out.normal[3] = 127;
    out.uv[0] = vqd::float_to_half(u), out.uv[1] = vqd::float_to_half(v);
    return out;
}

// A function-local static, built on first use and independent of any manager; the manager's
// destructor leaves the generators linked here.
EffectList<ConfettiForceGen>& Generators() {
    static EffectList<ConfettiForceGen> head;
    return head;
}

}  // namespace effect_confetti
}  // namespace

EffectList<ConfettiForceGen>& ConfettiForceGenerators() { return effect_confetti::Generators(); }

// Precomputes the factors shared by all pieces in one frame. The decays are powers of dt, so two
// steps of 1 damp as much as one step of 2 (0.4 x 0.4 = 0.16). Only the third local axis, the
// note's normal, is damped: a note brakes when moving face-on and glides edge-on.
ConfettiStep MakeConfettiStep(float dt) {
    ConfettiStep s;
    s.dt = dt;
    s.spinDecay = std::pow(0.92f, dt);
    s.gravity[1] = -0.0013611112f * dt;
    s.damping[0] = s.damping[1] = 1.0f;
    s.damping[2] = std::pow(0.4f, dt);
    return s;
}

void RotateTransformLocalZ(float (*t)[4], float angle) { effect_confetti::RotateLocal(t, 2, angle); }

// Cells are 2 units wide and start at -16 on both axes: x = 3 gives (3 + 16) / 2 = 9.5 and so
// column 9. Positions beyond the grid share its border cells, so a piece has a cell wherever it
// drifts.
uint32_t ConfettiCellOf(float x, float z) {
    auto index = [](float v) {
        const float f = (v + 16.0f) * 0.5f;
        // Written as a negated comparison so that NaN also lands in cell 0 before the conversion
        // to an integer.
        if (!(f >= 1.0f)) return 0;
        const int32_t i = int32_t(f);
        return i > kConfettiGridSide - 1 ? kConfettiGridSide - 1 : i;
    };
    return uint32_t(index(z) * kConfettiGridSide + index(x));
}

// False means that out must not be used: there is no current camera, or a projection scale is zero
// and the shower would divide by it.
bool GetConfettiCamera(ConfettiCamera* out) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(1) : nullptr;
    if (camera == nullptr || out == nullptr) return false;
    // The view is row vectors: its columns are the camera's axes in world space.
    const float* v = camera->m_view;
    for (int i = 0; i < 3; ++i) {
        out->axisX[i] = v[4 * i + 0];
        out->axisY[i] = v[4 * i + 1];
        // The camera looks along its negative z axis, hence the sign.
        out->forward[i] = -v[4 * i + 2];
        out->position[i] = camera->m_eye[i];
    }
    out->p00 = camera->m_projection[0];
    out->p11 = camera->m_projection[5];
    return out->p00 != 0.0f && out->p11 != 0.0f;
}

void ConfettiPointLightRows(float (*rows)[4], const float* position) {
    // rows is a pointer, so the size comes from its element: 4 rows of 16 bytes. Rows that no
    // light fills stay black.
    std::memset(rows, 0, 4 * sizeof rows[0]);
    const CActLightManager* lights = GetLightManager();
    if (lights == nullptr || position == nullptr) return;
    const float p[4] = {position[0], position[1], position[2], 1.0f};
    uint16_t ids[2];
    lights->FindLightsAt(0, p, ids);
    int32_t row = 0;
    for (uint16_t id : ids) {
        // Out-of-range ids and empty bank slots are skipped without advancing row, so the lights
        // found are packed from the front as pairs of position and colour.
        if (id >= kBankLights || lights->bankTable[id] == nullptr) continue;
        const SLightPoint* record = lights->bankTable[id];
        // An animated light stands in for the bank light it drives.
        const SLightParam& l = record->desc.animLink != nullptr ? record->desc.animLink->desc.light : record->desc.light;
        float* at = rows[2 * row];
        float* colour = rows[2 * row + 1];
        for (int i = 0; i < 3; ++i) {
            at[i] = l.position[i];
            // Colour bytes are scaled to 0..1 and multiplied by the intensity, so a bright light
            // can exceed 1.
            colour[i] = float(l.colour[i]) / 255.0f * l.intensity;
        }
        // A light without a range reaches everywhere: no fall-off term.
        at[3] = l.radius > 0.0f ? 9.0f / l.radius : 0.0f;
        ++row;
    }
}

// ---- batches

void BuildConfettiFlatBatch(uint8_t* out, int32_t notes) {
    using namespace effect_confetti;
    // Each note is two quads, 8 vertices, with opposite normals and opposite corner order. One
    // side uses the upper half of the texture and the other the lower half. The caller provides
    // room for all the vertices.
    auto* v = reinterpret_cast<Vertex*>(out);
    for (int32_t i = 0; i < notes; ++i) {
        // The matrix index is local to the batch and stored in a byte, which limits how many notes
        // one batch can hold.
        const uint8_t k = uint8_t(i);
        *v++ = MakeVertex(-kHalfLength, kHalfWidth, -1, 0, 0, 0, k, k);
        *v++ = MakeVertex(kHalfLength, kHalfWidth, -1, 1, 0, 0, k, k);
        *v++ = MakeVertex(kHalfLength, -kHalfWidth, -1, 1, 0.5f, 0, k, k);
        *v++ = MakeVertex(-kHalfLength, -kHalfWidth, -1, 0, 0.5f, 0, k, k);
        *v++ = MakeVertex(kHalfLength, kHalfWidth, 1, 0, 0.5f, 0, k, k);
        *v++ = MakeVertex(-kHalfLength, kHalfWidth, 1, 1, 0.5f, 0, k, k);
        *v++ = MakeVertex(-kHalfLength, -kHalfWidth, 1, 1, 1, 0, k, k);
        *v++ = MakeVertex(kHalfLength, -kHalfWidth, 1, 0, 1, 0, k, k);
    }
}

// Adds the two joining vertices between neighbouring notes, so 3 notes need 3 x
// kConfettiBentVertices + 4. Buffers are allocated and drawn with this count, so it must agree
// with what BuildConfettiBentBatch writes.
uint32_t ConfettiBentBatchVertices(int32_t notes) {
    return notes > 0 ? uint32_t(notes) * kConfettiBentVertices + uint32_t(notes - 1) * 2 : 0;
}

void BuildConfettiBentBatch(uint8_t* out, int32_t notes) {
    using namespace effect_confetti;
    auto* v = reinterpret_cast<Vertex*>(out);
    for (int32_t i = 0; i < notes; ++i) {
        // A bent note blends two matrices, a at its left end and b at its right. Prepare stores
        // the halves of each flying note in the same order.
        const uint8_t a = uint8_t(2 * i), b = uint8_t(2 * i + 1);
        Vertex strip[2][2 * kConfettiBentColumns];
        for (int pass = 0; pass < 2; ++pass)
            for (int c = 0; c < kConfettiBentColumns; ++c) {
                // The second side runs through the columns backwards, which reverses its winding.
                // u is reversed as well, so each side's texture runs from 0 to 1 along its own
                // strip.
                const int col = pass == 0 ? c : kConfettiBentColumns - 1 - c;
                const float t = float(col) / float(kConfettiBentColumns - 1);
                const float x = -kHalfLength + 2.0f * kHalfLength * t;
                const float u = pass == 0 ? t : 1.0f - t;
                const float v0 = pass == 0 ? 0.0f : 0.5f, v1 = pass == 0 ? 0.5f : 1.0f;
                const float nz = pass == 0 ? -1.0f : 1.0f;
                strip[pass][2 * c] = MakeVertex(x, kHalfWidth, nz, u, v0, t, a, b);
                strip[pass][2 * c + 1] = MakeVertex(x, -kHalfWidth, nz, u, v1, t, a, b);
            }
        // Two vertices join the notes, as two join the sides within a note. With even counts
        // throughout, the strip's winding does not flip from one note to the next.
        if (i > 0) {
            *v = v[-1];  // the previous note's last vertex, then this note's first: degenerate
            ++v;
            *v++ = strip[0][0];
        }
        for (const Vertex& x : strip[0]) *v++ = x;
        *v++ = strip[0][2 * kConfettiBentColumns - 1];
        *v++ = strip[1][0];
        for (const Vertex& x : strip[1]) *v++ = x;
    }
}

// ---- manager

EffectConfettiBanknoteMngr::EffectConfettiBanknoteMngr() = default;

// The pieces and draw links are nodes inside this object, so they must leave their lists before
// its memory goes away. Deleting null batch pointers is harmless, which lets a half-finished Init
// end here too.
EffectConfettiBanknoteMngr::~EffectConfettiBanknoteMngr() {
    for (uint8_t*& b : flatBatches) delete[] b, b = nullptr;
    for (uint8_t*& b : bentBatches) delete[] b, b = nullptr;
    for (auto& l : drawLinks) l.unlink();
    for (ConfettiPiece& p : pieces) {
        p.link.unlink();
        p.cellLink.unlink();
    }
    m_registration.unlink();
}

EffectConfettiBanknoteMngr* EffectConfettiBanknoteMngr::Create() {
    if (EffectConfettiBanknoteMngr* existing = GetInstance()) return existing;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* m = new (std::nothrow) EffectConfettiBanknoteMngr();
    vqd::heap_pop_category();
    if (m == nullptr) return nullptr;
    // The instance has to be set before Init, because Init attaches generators to the fighters and
    // AttachHumanConfettiForceGen does nothing while GetInstance returns null.
    SetInstance(m);
    if (!m->Init()) {
        delete m;
        return nullptr;
    }
    return m;
}

bool EffectConfettiBanknoteMngr::Init() {
    // A random fraction of a note, so the first shower note does not come after the same amount of
    // inflow each time.
    accumulator = effect_confetti::R();
    uint8_t key[32];
    MakeNameKey(key, kConfettiTextureName);
    const int32_t found = vqd::gs_find_resource_by_key(key, 1);
    // A missing texture is not an error; handle 0 is used instead.
    texture = found >= 0 ? found : 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    bool ok = true;
    // One ready-made buffer per batch size, stored at index n - 1, so drawing n notes is a single
    // copy. A failed allocation ends both loops, and the heap category is still popped before
    // returning.
    for (int32_t n = 1; n <= kConfettiFlatBatch && ok; ++n) {
        flatBatches[n - 1] = new (std::nothrow) uint8_t[size_t(n) * kConfettiFlatVertices * kConfettiVertexBytes];
        ok = flatBatches[n - 1] != nullptr;
        if (ok) BuildConfettiFlatBatch(flatBatches[n - 1], n);
    }
    for (int32_t n = 1; n <= kConfettiBentBatch && ok; ++n) {
        bentBatches[n - 1] = new (std::nothrow) uint8_t[size_t(ConfettiBentBatchVertices(n)) * kConfettiVertexBytes];
        ok = bentBatches[n - 1] != nullptr;
        if (ok) BuildConfettiBentBatch(bentBatches[n - 1], n);
    }
    vqd::heap_pop_category();
    if (!ok) return false;
    // The pool must be filled before FillStageAreas, which spawns from it.
    for (ConfettiPiece& p : pieces) p.link.insert_after(free);
    FillStageAreas();
    if (RegisterEffectUpdater(this, 1) == 0) return false;
    // Covers the fighters present at this moment. A failed attach is ignored: that fighter simply
    // pushes no notes.
    for (int32_t slot = 0; slot < effect_confetti::kFighterSlots; ++slot)
        if (Fighter* f = GetFighterBySlot(slot)) AttachHumanConfettiForceGen(f);
    return true;
}

void EffectConfettiBanknoteMngr::DestroyInstance() {
    if (EffectConfettiBanknoteMngr* m = GetInstance()) m->Release();
}

int32_t EffectConfettiBanknoteMngr::Setup() {
    // Joins three draw groups, which RunPass tells apart as 0 for preparation, 1 for shadow and 2
    // for colour.
    for (int32_t g = 0; g < 3; ++g) MoveEffectUpdaterToGroup(this, g, &drawLinks[g]);
    return 1;
}

void EffectConfettiBanknoteMngr::RegisterForceGen(ConfettiForceGen* generator, Human* human) {
    if (generator == nullptr) return;
    generator->human = human;
    effect_confetti::BoneTransform(human, generator->current);
    // Equal previous and current transforms keep a later step from seeing a jump out of stale
    // values, which would blow the notes about.
    std::memcpy(generator->previous, generator->current, sizeof generator->current);
    // Unlinking first lets a generator be registered again without being in the list twice.
    generator->link.unlink();
    generator->link.insert_after(effect_confetti::Generators());
}

void EffectConfettiBanknoteMngr::LinkFront(ConfettiPiece* piece, EffectList<ConfettiPiece>& list) {
    if (piece == nullptr) return;
    piece->link.unlink();
    piece->link.insert_after(list);
}

ConfettiPiece* EffectConfettiBanknoteMngr::FindUnseen() const {
    // unseen is reset while a piece is in view and counts down once per Prepare while it is
    // culled, so zero marks a piece whose reuse will not be noticed.
    for (ConfettiPiece* p = active.next_owner(); p != nullptr; p = p->link.next_owner())
        if (p->unseen == 0) return p;
    return nullptr;
}

void EffectConfettiBanknoteMngr::MoveCell(ConfettiPiece* p) {
    const uint32_t cell = ConfettiCellOf(p->transform[3][0], p->transform[3][2]);
    // An equal cell number alone is not enough: a recycled piece keeps its old number after being
    // unlinked and still has to be put back into the grid.
    if (cell == p->cell && p->cellLink.is_linked()) return;
    p->cell = cell;
    p->cellLink.unlink();
    p->cellLink.insert_after(grid[cell]);
}

ConfettiPiece* EffectConfettiBanknoteMngr::Spawn(const ConfettiSpawn& request) {
    using namespace effect_confetti;
    ConfettiPiece* p = free.next_owner();
    // With the free list empty, an active piece long out of view is recycled. If there is none,
    // the request is dropped and null is returned, which the spawning loops here accept.
    if (p == nullptr) p = FindUnseen();
    if (p == nullptr) return nullptr;
    p->link.unlink();
    // Starts with the full count, so a new note is not recycled before it has had its chance to
    // come into view.
    p->unseen = kConfettiUnseenFrames;
    p->state = 0;
    p->visible = 0;
    std::memset(p->velocity, 0, sizeof p->velocity);
    p->velocity[1] = -1.0f / 60.0f;
    std::memset(p->angular, 0, sizeof p->angular);
    // Per-note tumble factors from 0.1 x pi / 8 = 0.039 up to 1.1 x pi / 8 = 0.432. UpdatePiece
    // multiplies them by speed, so faster notes tumble more and no two fall alike.
    for (int i = 0; i < 3; ++i) p->spin[i] = (R() + 0.1f) * 3.14159265f / 8.0f;
    p->spin[3] = 0.0f;
    std::memset(p->wind, 0, sizeof p->wind);
    std::memset(p->push, 0, sizeof p->push);
    std::memcpy(p->transform, request.transform, sizeof p->transform);
    p->anchor[0] = p->transform[3][0], p->anchor[1] = 0.0f, p->anchor[2] = p->transform[3][2], p->anchor[3] = 0.0f;
    std::memcpy(p->plane, request.plane, sizeof p->plane);
    if (request.landed != 0) {
        float g[3] = {p->plane[0], p->plane[1], p->plane[2]};
        // Either side ends up on top with equal chance.
        if (R() < 0.5f)
            for (float& c : g) c = -c;
        TurnNormalTo(p->transform, g);
        RotateTransformLocalZ(p->transform, kTwoPi * R());
        // Signed distance to the plane, removed along the normal. With upward-facing ground at y =
        // 2 the plane constant is -2.01, so a note at y = 2.5 has e = 0.49 and moves to 2.01.
        const float e = Dot(p->plane, p->transform[3]) + p->plane[3];
        for (int i = 0; i < 3; ++i) p->transform[3][i] -= p->plane[i] * e;
        // At rest, the note is skipped by the motion code until a push sets its state back to 0.
        p->state = 2;
    }
    // Takes a recycled piece out of its old cell, so that MoveCell links it again in any case.
    p->cellLink.unlink();
    MoveCell(p);
    p->link.insert_after(active);
    return p;
}

void EffectConfettiBanknoteMngr::ProbeGround(float* plane, const float* point) const {
    uint8_t hit = 0;
    ct::hit_result result{};
    // Starts one unit above the point, so ground slightly above a note is still found, and ends
    // 128 units below it.
    const Brix::vec4 from{point[0], point[1] + 1.0f, point[2], 1.0f};
    const Brix::vec4 to{point[0], point[1] - 128.0f, point[2], 1.0f};
    const Brix::vec4 at = CheckLineCollision(&hit, from, to, 8, &result);
    if (hit != 0) {
        const float n[3] = {result.normal.x, result.normal.y, result.normal.z};
        const float p[3] = {at.x, at.y, at.z};
        plane[0] = n[0], plane[1] = n[1], plane[2] = n[2];
        // The extra 0.01 raises the plane just above the surface, which keeps resting notes from
        // coinciding with the ground.
        plane[3] = -effect_confetti::Dot(n, p) - 0.01f;
        return;
    }
    // Nothing hit: a level plane at y = -128 stands in, so the caller gets a usable plane in every
    // case.
    plane[0] = 0.0f, plane[1] = 1.0f, plane[2] = 0.0f, plane[3] = 128.0f;
}

void EffectConfettiBanknoteMngr::FillStageAreas() {
    using namespace effect_confetti;
    if (CMissionStack::GetStageId() != kConfettiStageId) return;
    for (const ConfettiStageBox& b : kConfettiStageBoxes) {
        const float w = b.maximum[0] - b.minimum[0], d = b.maximum[2] - b.minimum[2];
        // 0.8 airborne notes per unit of floor area, truncated: a 10 by 5 box gets 40. These spawn
        // before the landed ones and so have first call on the pool.
        const int32_t n = int32_t(w * 4.0f * d * 0.2f);
        ConfettiSpawn s;
        // One probe at the minimum corner serves the whole box, so its notes share a ground plane
        // until their own movement triggers a new probe.
        ProbeGround(s.plane, b.minimum);
        for (int32_t i = 0; i < n; ++i) {
            Identity(s.transform);
            s.transform[3][0] = b.minimum[0] + R() * w;
            s.transform[3][1] = b.minimum[1] + R() * 4.0f;
            s.transform[3][2] = b.minimum[2] + R() * d;
            // Drawn into named variables because C++ does not fix the order in which function
            // arguments are evaluated.
            const float r1 = R(), r2 = R(), r5 = R();
            RandomTurn(s.transform, r1, r2, r5);
            Spawn(s);
        }
    }
    for (const ConfettiStageBox& b : kConfettiStageBoxes) {
        const float w = b.maximum[0] - b.minimum[0], d = b.maximum[2] - b.minimum[2];
        // One landed note per unit of area. Spawn lays each on the probed plane, so the starting
        // height does not matter.
        const int32_t n = int32_t(w * d);
        ConfettiSpawn s;
        s.landed = 1;
        ProbeGround(s.plane, b.minimum);
        for (int32_t i = 0; i < n; ++i) {
            Identity(s.transform);
            s.transform[3][0] = b.minimum[0] + R() * w;
            s.transform[3][1] = b.minimum[1];
            s.transform[3][2] = b.minimum[2] + R() * d;
            Spawn(s);
        }
    }
}

void EffectConfettiBanknoteMngr::CameraShower(const ConfettiCamera& c, float dt) {
    using namespace effect_confetti;
    // Half the width and height of the view at depth 1, taken from the projection scales.
    const float hx = 1.0f / c.p00, hy = 1.0f / c.p11;
    // Near corners at depth 1, far corners at depth 8: (-,-), (+,-), (+,+), (-,+).
    float nearC[4][3], farC[4][3];
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            const float off = sx[k] * hx * c.axisX[i] + sy[k] * hy * c.axisY[i];
            nearC[k][i] = c.position[i] + c.forward[i] + off;
            farC[k][i] = c.position[i] + 8.0f * (c.forward[i] + off);
        }
    float centre[3];
    // Halfway between depths 1 and 8, hence inside the view; used to tell which way a side plane
    // faces.
    for (int i = 0; i < 3; ++i) centre[i] = c.position[i] + 4.5f * c.forward[i];
    for (int face = 0; face < 4; ++face) {
        const int k0 = face, k1 = (face + 1) % 4;
        float nearEdge[3], depthEdge[3], n[3];
        for (int i = 0; i < 3; ++i) {
            nearEdge[i] = nearC[k1][i] - nearC[k0][i];
            depthEdge[i] = farC[k0][i] - nearC[k0][i];
        }
        Cross(n, nearEdge, depthEdge);
        if (!Normalise(n)) continue;
        float toCentre[3];
        for (int i = 0; i < 3; ++i) toCentre[i] = centre[i] - nearC[k0][i];
        // Makes the normal point into the view, which both the inflow test and the spawn offset
        // below rely on.
        if (Dot(n, toCentre) < 0.0f)
            for (float& v : n) v = -v;
        float farEdge[3];
        for (int i = 0; i < 3; ++i) farEdge[i] = farC[k1][i] - farC[k0][i];
        const float a = Length(nearEdge), b = Length(farEdge);
        // Area of the side face as a trapezium whose height is taken as the depth range of 7: a =
        // 2 and b = 16 give 18 x 3.5 = 63.
        const float A = (a + b) * 3.5f;
        // Notes fall, so they enter only through faces whose inward normal points down. Other
        // faces contribute nothing.
        const float f = -n[1] * dt > 0.0f ? -n[1] * dt : 0.0f;
        // An area of 63 with a normal straight down and dt = 1 adds 0.21, about one note in five
        // such steps. The fraction carries over between faces and frames, so low rates still yield
        // notes.
        accumulator += A * f / 300.0f;
        while (accumulator >= 1.0f) {
            accumulator -= 1.0f;
            // The ground under the camera is probed at most once per frame, and only if a note is
            // due; IsActive clears the flag.
            if (!m_frameProbed) {
                ProbeGround(m_framePlane, c.position);
                m_frameProbed = true;
            }
            const float r1 = R(), r2 = R(), r3 = R(), r4 = R(), r5 = R();
            const float spread = b - a;
            // Inverts the area covered up to depth fraction s, so that notes spread evenly
            // although the face widens with depth. With a = 2, b = 16 and r3 = 0.5, s is
            // (sqrt(6370) - 14) / 98 = 0.67, beyond the middle. For equal widths r3 is already
            // even.
            const float s = spread > kEpsilon
                                ? (std::sqrt(r3 * 14.0f * A * spread + 49.0f * a * a) - 7.0f * a) / (7.0f * spread)
                                : r3;
            ConfettiSpawn request;
            std::memcpy(request.plane, m_framePlane, sizeof request.plane);
            for (int i = 0; i < 3; ++i) {
                const float p0 = nearC[k0][i] + (farC[k0][i] - nearC[k0][i]) * s;
                const float p1 = nearC[k1][i] + (farC[k1][i] - nearC[k1][i]) * s;
                // Moves the note outwards by the radius of its culling sphere, so it starts
                // outside the view and falls in rather than popping up.
                request.transform[3][i] = p0 + (p1 - p0) * r4 - n[i] * kConfettiSphere;
            }
            RandomTurn(request.transform, r1, r2, r5);
            Spawn(request);
        }
    }
}

void EffectConfettiBanknoteMngr::PushNotes(const ConfettiSweep& sw) {
    using namespace effect_confetti;
    const float* start = sw.previous[3];
    const float* end = sw.current[3];
    const float r = sw.radius;
    // The second coordinate -16 selects row 0, so the returned cell number is a plain index along
    // one axis. Both axes use the same mapping, so this serves z as well.
    auto cellRange = [](float lo, float hi, int32_t* a, int32_t* b) {
        *a = int32_t(ConfettiCellOf(lo, -16.0f)), *b = int32_t(ConfettiCellOf(hi, -16.0f));
    };
    int32_t x0, x1, z0, z1;
    cellRange(std::fmin(start[0], end[0]) - r, std::fmax(start[0], end[0]) + r, &x0, &x1);
    cellRange(std::fmin(start[2], end[2]) - r, std::fmax(start[2], end[2]) + r, &z0, &z1);
    const float reach = r * kPushReach;
    const float half = sw.length * 0.5f;
    // Strength by path length. The two forms meet at half = r, where both give r / 3. With r = 0.3
    // and length 0.3, half is 0.15 and k is 0.025 + 0.1 - 0.0125 = 0.1125.
    const float k = half > r ? r / 3.0f : half / 6.0f + r / 3.0f - half * half / (6.0f * r);
    for (int32_t z = z0; z <= z1; ++z)
        for (int32_t x = x0; x <= x1; ++x)
            for (ConfettiPiece* p = grid[z * kConfettiGridSide + x].next_owner(); p != nullptr;
                 p = p->cellLink.next_owner()) {
                const float* q = p->transform[3];
                float rel[3] = {q[0] - start[0], q[1] - start[1], q[2] - start[2]};
                // Nearest place on the bone's path as a fraction, clamped to 0..1 so that notes
                // past either end measure from the end point.
                float t = sw.length > kEpsilon ? Dot(sw.direction, rel) / sw.length : 0.0f;
                t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
                float a[3];
                for (int i = 0; i < 3; ++i) a[i] = q[i] - (start[i] + t * sw.length * sw.direction[i]);
                const float h = Length(a);
                if (h > reach) continue;
                float carried[3];
                // Where the note would be if it were fixed to the bone during this frame, which
                // includes the bone's rotation.
                PointThrough(carried, q, sw.delta);
                float push[3];
                // The first part carries the note along with the bone. The second acts across the
                // path: 2t - 1 draws notes in near the start and drives them away near the end,
                // and it fades to zero at the reach. The gain of 1 / dt turns displacement into
                // speed.
                for (int i = 0; i < 3; ++i)
                    push[i] = ((carried[i] - q[i]) * k + (1.0f - h / reach) * (2.0f * t - 1.0f) * k * a[i]) * sw.gain;
                const float pn = Dot(push, p->plane);
                const float height = Dot(p->plane, q) + p->plane[3];
                // A push into nearby ground is deflected. On the plane, pn = -1 becomes -1 + 1.2 =
                // 0.2, slightly upwards; at height 0.1 only half of that correction applies.
                // Rescaling to the former length keeps the strength and changes only the
                // direction.
                if (pn < 0.0f && height < 0.2f) {
                    const float before = Length(push);
                    float lift = 5.0f * height;
                    lift = lift < 0.0f ? 0.0f : (lift > 1.0f ? 1.0f : lift);
                    for (int i = 0; i < 3; ++i) push[i] += p->plane[i] * (-1.2f * pn) * (1.0f - lift);
                    const float after = Length(push);
                    if (before > kEpsilon && after > kEpsilon)
                        for (float& v : push) v *= before / after;
                }
                // Assigned, not added: if several generators reach a note in one frame, the last
                // in the list decides.
                for (int i = 0; i < 3; ++i) p->push[i] = push[i];
                // Wakes a sliding or resting note, which then flies again.
                p->state = 0;
            }
}

void EffectConfettiBanknoteMngr::UpdatePiece(ConfettiPiece* p, const ConfettiStep& s) {
    using namespace effect_confetti;
    const float windKeep = std::pow(0.8f, s.dt);
    for (int i = 0; i < 3; ++i) {
        // The wind closes 20 % of its gap to the push per unit of dt: a push of 1 gives 0.2, then
        // 0.16 once the push is gone. This runs before the rest test, so the wind also fades for
        // notes lying still.
        p->wind[i] = p->push[i] + (p->wind[i] - p->push[i]) * windKeep;
        p->push[i] = 0.0f;
    }
    if (p->state == 2) return;
    // Inside this function R means the rows of the transform and hides the random function of the
    // same name.
    float (*R)[4] = p->transform;
    const float* n = p->plane;
    float v[3];
    if (p->state == 0) {
        float vv[3];
        for (int i = 0; i < 3; ++i) vv[i] = p->velocity[i] + s.gravity[i];
        float l[3];
        for (int k = 0; k < 3; ++k) {
            // Damping acts on the speed relative to the wind, along each local axis. Along the
            // normal, speed 1 in still air drops to 0.4 after dt = 1, while in wind it tends
            // towards the wind's speed.
            const float rw = Dot(R[k], p->wind);
            l[k] = (Dot(R[k], vv) - rw) * s.damping[k] + rw;
        }
        for (int i = 0; i < 3; ++i) v[i] = R[0][i] * l[0] + R[1][i] * l[1] + R[2][i] * l[2];
        const float speed = Length(v);
        for (int i = 0; i < 3; ++i) p->angular[i] = (speed * p->spin[i] * s.dt + p->angular[i]) * s.spinDecay;
        for (int k = 0; k < 3; ++k) RotateLocal(R, k, p->angular[k] * s.dt);
        float q[3];
        for (int i = 0; i < 3; ++i) q[i] = R[3][i] + v[i] * s.dt;
        // e is the signed height over the plane after this step and m the movement along the
        // normal; a negative m means the note is approaching the ground.
        const float e = Dot(n, q) + n[3];
        const float m = Dot(v, n) * s.dt;
        if (e < kGroundDepth && m < 0.0f) {
            float g[3];
            FacingNormal(g, R, n);
            // Blends from the ground normal to the note's own: at height 0.08 the weight is 0.5,
            // and at the plane the note is fully flat.
            float w = e / kGroundDepth;
            w = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
            float target[3];
            for (int i = 0; i < 3; ++i) target[i] = g[i] + (R[2][i] - g[i]) * w;
            if (Normalise(target)) TurnNormalTo(R, target);
        }
        if (e < 0.0f) {
            // The note has passed through the plane: it is put back on it and loses only the speed
            // going into the ground, so it slides on.
            p->state = 1;
            for (int i = 0; i < 3; ++i) q[i] -= n[i] * e;
            if (m < 0.0f) {
                const float vn = Dot(v, n);
                for (int i = 0; i < 3; ++i) v[i] -= n[i] * vn;
            }
        }
        const float dx = R[3][0] - p->anchor[0], dz = R[3][2] - p->anchor[2];
        // The allowed drift grows with height: a note 3 units up may be 3.5 units from its anchor
        // before the ground is probed again. The new plane first counts in the next step, since e
        // and q are already worked out.
        if (std::sqrt(dx * dx + dz * dz) > (e > 0.0f ? e : 0.0f) + 0.5f) ProbeGround(p->plane, R[3]);
        for (int i = 0; i < 3; ++i) R[3][i] = q[i];
    } else {
        for (int i = 0; i < 3; ++i) {
            v[i] = p->velocity[i] * 0.92f;
            p->angular[i] *= s.spinDecay;
        }
        for (int k = 0; k < 3; ++k) RotateLocal(R, k, p->angular[k] * s.dt);
        float q[3];
        for (int i = 0; i < 3; ++i) q[i] = R[3][i] + v[i] * s.dt;
        const float e = Dot(n, q) + n[3];
        // Removes any height over the plane, positive or negative, so a sliding note cannot lift
        // off without a push.
        for (int i = 0; i < 3; ++i) R[3][i] = q[i] - n[i] * e;
        float g[3];
        FacingNormal(g, R, n);
        TurnNormalTo(R, g);
        const float vn = Dot(v, n);
        for (int i = 0; i < 3; ++i) v[i] -= n[i] * vn;
        // Rest needs a speed of at most 1/600 and a turn about the normal below pi / 30. The other
        // two rotations are not tested because the note has just been laid flat.
        if (Dot(v, v) <= 2.7777778e-6f && std::fabs(p->angular[2]) < 0.10471976f) p->state = 2;
    }
    for (int i = 0; i < 3; ++i) p->velocity[i] = v[i];
    // Must follow the final position, as PushNotes finds pieces only through their cells. Resting
    // notes return earlier, and their position does not change.
    MoveCell(p);
}

int32_t EffectConfettiBanknoteMngr::IsActive() {
    using namespace effect_confetti;
    const float dt = EffectFrameStep();
    m_frameProbed = false;
    // Without a camera there is no view to fill: the shower skips the frame.
    ConfettiCamera camera;
    if (GetConfettiCamera(&camera)) CameraShower(camera, dt);
    for (ConfettiForceGen* g = Generators().next_owner(); g != nullptr; g = g->link.next_owner()) {
        // The old transform has to be saved before BoneTransform overwrites it; the pair describes
        // this frame's sweep.
        std::memcpy(g->previous, g->current, sizeof g->current);
        BoneTransform(g->human, g->current);
        ConfettiSweep sweep;
        std::memcpy(sweep.previous, g->previous, sizeof sweep.previous);
        std::memcpy(sweep.current, g->current, sizeof sweep.current);
        float move[3];
        for (int i = 0; i < 3; ++i) move[i] = g->current[3][i] - g->previous[3][i];
        sweep.length = Length(move);
        // No step, no gain: a bone cannot sweep in no time.
        sweep.gain = dt > 0.0f ? 1.0f / dt : 0.0f;
        if (sweep.length > kEpsilon)
            for (int i = 0; i < 3; ++i) sweep.direction[i] = move[i] / sweep.length;
        float inverse[4][4];
        Invert(inverse, g->previous);
        // Undoing the previous transform and applying the current one gives the bone's movement as
        // a single world-space transform.
        Multiply(sweep.delta, inverse, g->current);
        // A bone that turns on the spot pushes nothing, since the sweep needs a path with a
        // direction.
        if (sweep.length > kEpsilon && dt > 0.0f) PushNotes(sweep);
    }
    const ConfettiStep step = MakeConfettiStep(dt);
    for (ConfettiPiece* p = active.next_owner(); p != nullptr;) {
        ConfettiPiece* next = p->link.next_owner();
        if (dt > 0.0f) UpdatePiece(p, step);
        p = next;
    }
    return 1;
}

void EffectConfettiBanknoteMngr::Prepare() {
    using namespace effect_confetti;
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    flatCount = instanceCount = 0;
    for (ConfettiPiece* p = active.next_owner(); p != nullptr; p = p->link.next_owner()) {
        float depth = 0.0f;
        // Without a culling object or render context all pieces count as seen, so none is hidden
        // or recycled by mistake.
        const bool seen = g_pCullingFOV == nullptr || ctx == nullptr ||
                          g_pCullingFOV->IsSphereVisible(&depth, p->transform[3], kConfettiSphere, ctx->transform.view.m) != 0;
        if (seen) {
            p->visible = 1;
            p->unseen = kConfettiUnseenFrames;
        } else {
            p->visible = 0;
            if (p->unseen > 0) --p->unseen;
        }
    }
    auto put = [this](const float (*t)[4]) {
        // Once the array is full, the remaining notes are left out of this frame's drawing; their
        // simulation goes on.
        if (instanceCount >= uint32_t(kConfettiMaxMatrices)) return;
        float (*m)[4] = matrices[instanceCount++];
        for (int c = 0; c < 3; ++c) {
            // Stored transposed, three rows of four with the translation in the fourth column, so
            // each matrix takes three shader registers.
            for (int r = 0; r < 3; ++r) m[c][r] = t[r][c];
            m[c][3] = t[3][c];
        }
    };
    for (ConfettiPiece* p = active.next_owner(); p != nullptr; p = p->link.next_owner())
        if (p->visible != 0 && p->state == 2) put(p->transform);
    // Resting notes fill the front of the array with one matrix each. Behind this mark, flying
    // notes use two each, and DrawBatches depends on that split.
    flatCount = instanceCount;
    for (ConfettiPiece* p = active.next_owner(); p != nullptr; p = p->link.next_owner()) {
        if (p->visible == 0 || p->state == 2 || instanceCount + 2 > uint32_t(kConfettiMaxMatrices)) continue;
        const float* v = p->velocity;
        for (int half = 0; half < 2; ++half) {
            // Each half of the note gets its own x axis, tilted by the velocity. The halves differ
            // only in the sign of v[0], and that difference bends the note. At zero velocity both
            // frames are identity and the note is flat.
            float x[3] = {half == 0 ? kHalfLength + 2.0f * v[0] : kHalfLength - 2.0f * v[0], 2.0f * v[1], 2.0f * v[2]};
            if (!Normalise(x)) x[0] = 1.0f, x[1] = x[2] = 0.0f;
            const float up[3] = {0, 1, 0};
            float z[3], y[3];
            Cross(z, x, up);
            // Happens when x is vertical, where the cross product with up vanishes.
            if (!Normalise(z)) z[0] = 0.0f, z[1] = 0.0f, z[2] = 1.0f;
            Cross(y, z, x);
            float frame[4][4] = {{x[0], x[1], x[2], 0}, {y[0], y[1], y[2], 0}, {z[0], z[1], z[2], 0}, {0, 0, 0, 1}};
            float placed[4][4];
            Multiply(placed, frame, p->transform);
            put(placed);
        }
    }
}

void EffectConfettiBanknoteMngr::SetShadowShaders() { effect_draw::SetPrograms("vs_confetti_shadow", "ps_shadow_full[fp32]"); }

void EffectConfettiBanknoteMngr::DrawBatches(bool shadow) {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    auto draw = [&](uint32_t first, uint32_t matricesInBatch, const uint8_t* bytes, uint32_t vertices, bool quads) {
        // Each batch loads its matrices from register 112 onwards, which is why vertex indices
        // start again at 0 in every batch.
        vqd::gs_write_vs_registers(ctx, 112, &matrices[first][0][0], matricesInBatch * 3);
        void* out = quads ? vqd::gs_begin_quads(vertices, kConfettiVertexBytes)
                          : vqd::gs_begin_triangle_strip(vertices, kConfettiVertexBytes);
        if (out == nullptr) return;
        std::memcpy(out, bytes, size_t(vertices) * kConfettiVertexBytes);
        quads ? vqd::gs_end_quads() : vqd::gs_end_triangle_strip();
    };
    // Resting notes are left out of the shadow pass; only flying ones cast a shadow.
    if (!shadow)
        for (uint32_t i = 0; i < flatCount; i += kConfettiFlatBatch) {
            // The last batch may be smaller and picks the buffer built for exactly that count: 5
            // remaining notes use flatBatches[4].
            const uint32_t n = flatCount - i < uint32_t(kConfettiFlatBatch) ? flatCount - i : kConfettiFlatBatch;
            draw(i, n, flatBatches[n - 1], n * kConfettiFlatVertices, true);
        }
    const uint32_t flying = (instanceCount - flatCount) / 2;
    for (uint32_t i = 0; i < flying; i += kConfettiBentBatch) {
        const uint32_t n = flying - i < uint32_t(kConfettiBentBatch) ? flying - i : kConfettiBentBatch;
        draw(flatCount + 2 * i, 2 * n, bentBatches[n - 1], ConfettiBentBatchVertices(int32_t(n)), false);
    }
}

void EffectConfettiBanknoteMngr::RunPass(int32_t group) {
    if (group == 0) {
        Prepare();
        return;
    }
    if (group == 1) {
        SetShadowShaders();
        DrawBatches(true);
        return;
    }
    if (group != 2) return;
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    effect_draw::SetShaderPair("fx_confetti");
    effect_draw::SetDepthMode(0);
    effect_draw::SetCullMode(0);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(0);
    effect_draw::SetTexture(0, texture);
    CRenderTarget::BindPixelTexture(3, 13);
    // Rows 0 to 3 hold direction and colour of two directional lights, rows 4 to 7 the two point
    // lights. Whatever is not found stays zero and adds no light.
    float vs[8][4] = {};
    float ambient[4] = {};
    if (CActLightManager* lights = GetLightManager()) {
        for (int light = 0; light < 2; ++light) {
            float second[4];
            lights->GetDirLightDir(1, light, vs[2 * light], second);
            vs[2 * light][3] = 0.0f;
            const uint32_t packed = lights->GetDirLightColor(1, light);
            uint8_t bytes[4];
            std::memcpy(bytes, &packed, 4);
            const float intensity = lights->GetDirLightIntensity(1, light);
            for (int i = 0; i < 3; ++i) vs[2 * light + 1][i] = float(bytes[i]) / 255.0f * intensity;
        }
        const uint32_t packed = lights->GetAmbientColor(1);
        uint8_t bytes[4];
        std::memcpy(bytes, &packed, 4);
        for (int i = 0; i < 3; ++i) ambient[i] = float(bytes[i]) / 255.0f;
    }
    ConfettiCamera camera;
    if (GetConfettiCamera(&camera)) ConfettiPointLightRows(&vs[4], camera.position);
    effect_draw::SetDrawConstants(vs, 8);
    // The ambient moved 80 % of the way to its grey.
    const float grey = ambient[0] * 0.29891f + ambient[1] * 0.58661f + ambient[2] * 0.11448f;
    // For an ambient of (1,0,0) the grey is 0.299, so red falls to 0.439 and green and blue rise
    // to 0.239.
    const float ps[1][4] = {{ambient[0] + (grey - ambient[0]) * 0.8f, ambient[1] + (grey - ambient[1]) * 0.8f,
                             ambient[2] + (grey - ambient[2]) * 0.8f, 0.0f}};
    effect_draw::SetEffectConstants(ps, 1);
    DrawBatches(false);
}

// ---- the force-generator module

bool AttachHumanConfettiForceGen(Human* human) {
    EffectConfettiBanknoteMngr* m = EffectConfettiBanknoteMngr::GetInstance();
    // With no manager there is nothing to push, so this counts as success and the caller need not
    // check for the effect.
    if (m == nullptr) return true;
    if (human == nullptr) return false;
    // Attaching again is harmless: an existing module is kept and no second generator is made.
    if (human->FindModuleByName(kHumanConfettiForceGenName) != nullptr) return true;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* module = new (std::nothrow) HumanConfettiForceGen();
    vqd::heap_pop_category();
    if (module == nullptr) return false;
    uint8_t key[32];
    if (AttachEntityModule(human, key, kHumanConfettiForceGenName, module) == nullptr) {
        // The failed attach has not taken over the module, so it is freed here.
        delete module;
        return false;
    }
    // Registered only once the module is attached, so a failed attach leaves no generator in the
    // list pointing to freed memory.
    EffectConfettiBanknoteMngr::RegisterForceGen(&module->generator, human);
    return true;
}
