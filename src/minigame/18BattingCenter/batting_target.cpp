/*
 * Places the targets, tests the ball's path against them and plays what follows a hit. Tests run
 * in the target's local frame, where each face is one or two rectangles at a fixed depth, so
 * SetWorld has to follow any change of placement. A hit starts its shock wave at once but queues
 * marker and flap changes as commands, and Update works these off from the front, at most one a
 * call. The bonus board also simulates a hinged swing and rebuilds its matrix from the result.
 * Field, resources and sound are reached through g_Batting, whose pointers are tested for null
 * before use.
 */
#include "src/minigame/18BattingCenter/batting_target.h"
#include "engine/base/fast_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/model/model_instance.h"
#include "src/cse/layout.h"
#include "src/mesh.h"
#include "src/effect/effect_shock_wave.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_film_player.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "src/wanderer/random15.h"

namespace {

constexpr float kTargetPi = 3.14159265358979f;
// A marker's three objects are always handled in this order.
constexpr int32_t kMarkerObjectOrder[3] = {0, 2, 1};

// True while at least one of the three objects is still running. A null marker counts as finished,
// so a command that waits on it does not block the queue.
bool MarkerAnimating(CCSEObjAll* marker) {
    if (marker == nullptr) return false;
    for (int32_t n : kMarkerObjectOrder) {
        const CSEObj* obj = marker->GetObj(n);
        if (obj != nullptr && obj->IsPlaying() && !obj->HasReachedEnd()) return true;
    }
    return false;
}

// A next of -1 means no follow-up animation is set.
void MarkerPlay(CCSEObjAll* marker, int32_t anim, int32_t next) {
    if (marker == nullptr) return;
    for (int32_t n : kMarkerObjectOrder) {
        CSEObj* obj = marker->GetObj(n);
        if (obj == nullptr) continue;
        obj->SetAnim(anim, 0);
        if (next != -1) obj->SetNextAnim(next, 0);
    }
}

// Unlike the two helpers above, this one needs a non-null marker.
void MarkerRestart(CCSEObjAll* marker) {
    for (int32_t n : kMarkerObjectOrder) {
        CSEObj* obj = marker->GetObj(n);
        if (obj == nullptr) continue;
        obj->Restart(0);
        obj->SetAnim(0, 0);
    }
}

// A zero vector comes back unchanged, which avoids dividing by zero.
MGBattingVec Normalised2(float x, float y) {
    const float len = std::sqrt(x * x + y * y);
    return len > 0.0f ? MGBattingVec{x / len, y / len, 0, 0} : MGBattingVec{x, y, 0, 0};
}

}  // namespace

// Rows 0 to 2 are the axes and row 3 the origin, both in world space.
MGBattingVec MGBattingMatrix::Apply(const MGBattingVec& p) const {
    MGBattingVec out = Row(0) * p.x + Row(1) * p.y + Row(2) * p.z + Row(3);
    out.w = 1.0f;
    return out;
}

// Projects onto the axes instead of inverting the matrix. This undoes Apply only while the three
// axes are perpendicular and of unit length.
MGBattingVec MGBattingMatrix::ToLocal(const MGBattingVec& p) const {
    const MGBattingVec d = p - Row(3);
    return {Dot3(d, Row(0)), Dot3(d, Row(1)), Dot3(d, Row(2)), 1.0f};
}

void BattingTargetShockWave(const MGBattingVec& position) {
    // The request carries only a pointer to these parameters; being static, they outlive this
    // call.
    static const EffectShockWaveParam kRing = [] {
        EffectShockWaveParam p;
        p.shape = kShockWaveShapeRing;
        p.drawKind = 1;
        p.life = 15.0f;
        p.radius = 0.1f;
        p.growth = 0.266667f;
        p.width = 2.0f;
        p.valueA = 0.14f;
        p.valueB = 0.5f;
        p.vectorFlag = 1;
        p.vector[0] = p.vector[1] = p.vector[2] = 1.0f;
        return p;
    }();
    EffectShockWaveRequest request;
    request.position[0] = position.x;
    request.position[1] = position.y;
    request.position[2] = position.z;
    request.param = &kRing;
    EffectShockWave::Create(request);
}

MGBattingTarget::~MGBattingTarget() {
    commands.clear();
    // The record is a member of this target, so the field has to let go of its address before the
    // memory disappears.
    if (g_Batting.field != nullptr) g_Batting.field->DropRecord(&movie);
}

void BattingDrawModel(CMesh* mesh, const MGBattingMatrix& world, uint32_t passMask) {
    if (mesh == nullptr || mesh->model == nullptr) return;
    constexpr uint32_t kMaxNodes = 64;
    // Drawn on the main thread only.
    static float nodes[kMaxNodes][16];
    const uint32_t count = std::min<uint32_t>(mesh->model->node_count, kMaxNodes);
    // Every node gets the same matrix, so the model moves as one rigid piece.
    for (uint32_t i = 0; i < count; ++i) std::memcpy(nodes[i], world.m, sizeof nodes[i]);
    const float(*palette)[16] = vqd::gs_model_calc_node_matrices(mesh->model, nullptr, nodes);
    mesh->Draw(passMask, 0, 0, palette, 0, mesh->MaterialCount());
}

// Keeps the plane in step with the matrix, in the form normal . p + w = 0. A normal of (0, 0, 1)
// through a corner at z = 5 gives (0, 0, 1, -5). The corners must be filled in beforehand, as Init
// does.
void MGBattingTarget::SetWorld(const MGBattingMatrix& m) {
    world = m;
    const MGBattingVec normal = world.Row(2);
    const MGBattingVec c0 = WorldCorner(0, 0);
    plane = {normal.x, normal.y, normal.z, -Dot3(normal, c0)};
}

bool MGBattingTarget::Init(const MGBattingTargetDesc& desc) {
    number = desc.number;
    depth = desc.depth;
    // Later code indexes rects and divides by this count, so it is held to 1 or 2.
    rectCount = desc.rectCount < 1 ? 1 : desc.rectCount > 2 ? 2 : desc.rectCount;
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t k = 0; k < 4; ++k) rects[r][k] = desc.rects[r][k];
    priority = static_cast<uint32_t>(desc.priority);
    slot = movie.slot = desc.slot;
    for (int32_t k = 0; k < 4; ++k) movieRect[k] = movie.rect[k] = desc.movieRect[k];
    for (int32_t r = 0; r < 2; ++r) {
        const float* q = rects[r];
        // A rectangle is stored as x0, y0, x1, y1, and its corners run along x first: {1, 2, 3, 4}
        // gives (1,2), (3,2), (1,4), (3,4).
        corners[r][0] = {q[0], q[1], depth, 1};
        corners[r][1] = {q[2], q[1], depth, 1};
        corners[r][2] = {q[0], q[3], depth, 1};
        corners[r][3] = {q[2], q[3], depth, 1};
    }
    SetWorld(desc.matrix);
    return true;
}

// The placement is ignored here, so a plain target stays where Init put it.
bool MGBattingTarget::Update(const MGBattingMatrix&, float) {
    RunCommands();
    return true;
}

bool MGBattingTarget::HitSegment(const MGBattingVec& from, const MGBattingVec& to, MGBattingVec* out) const {
    const MGBattingVec a = world.ToLocal(from), b = world.ToLocal(to);
    // The product is negative when both ends lie on the same side of the face. At depth 0, going
    // from z = 2 to -1 gives 2 and passes, while 2 to 1 gives -2 and fails. Equal z is refused
    // separately, as it would divide by zero below.
    if ((b.z - depth) * (depth - a.z) < 0.0f || b.z == a.z) return false;
    const MGBattingVec p = a + (b - a) * ((depth - a.z) / (b.z - a.z));
    for (int32_t r = 0; r < rectCount; ++r) {
        const float* q = rects[r];
        // As fractions of the rectangle, u and v work whichever way round its edges are given. A
        // rectangle without width or height cannot be hit.
        const float u = (p.x - q[0]) / (q[2] - q[0]), v = (p.y - q[1]) / (q[3] - q[1]);
        if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) {
            if (out != nullptr) *out = world.Apply({p.x, p.y, depth, 1});
            return true;
        }
    }
    return false;
}

bool MGBattingTarget::HitSphere(const MGBattingVec& from, const MGBattingVec& to, float radius, MGBattingVec* out) const {
    const MGBattingVec a = world.ToLocal(from), b = world.ToLocal(to);
    // Shifts the face by the radius towards the side the ball comes from, so contact counts when
    // its surface arrives. With depth 0 and radius 0.5, a move from z = 2 to 0.3 hits at 0.5,
    // though the centre never reaches the face.
    const float d = a.z > b.z ? depth + radius : depth - radius;
    if ((b.z - d) * (d - a.z) < 0.0f || b.z == a.z) return false;
    const MGBattingVec p = a + (b - a) * ((d - a.z) / (b.z - a.z));
    for (int32_t r = 0; r < rectCount; ++r) {
        const float* q = rects[r];
        const float u = (p.x - q[0]) / (q[2] - q[0]), v = (p.y - q[1]) / (q[3] - q[1]);
        if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) {
            // Reports the ball's centre at contact, one radius off the face. The rectangle is not
            // widened, so a ball that only overlaps its edge misses.
            if (out != nullptr) *out = world.Apply({p.x, p.y, d, 1});
            return true;
        }
    }
    return false;
}

// The mean of the corners in use; with two rectangles it may lie between them.
MGBattingVec MGBattingTarget::Centre() const {
    MGBattingVec sum;
    for (int32_t r = 0; r < rectCount; ++r)
        for (int32_t k = 0; k < 4; ++k) sum = sum + WorldCorner(r, k);
    MGBattingVec c = sum * (1.0f / static_cast<float>(4 * rectCount));
    c.w = 1.0f;
    return c;
}

void MGBattingTarget::WorldBounds(MGBattingVec* min, MGBattingVec* max) const {
    MGBattingVec lo = WorldCorner(0, 0), hi = lo;
    for (int32_t r = 0; r < rectCount; ++r)
        for (int32_t k = 0; k < 4; ++k) {
            const MGBattingVec p = WorldCorner(r, k);
            lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z), 1};
            hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z), 1};
        }
    *min = lo;
    *max = hi;
}

void MGBattingTarget::PlayMarkerThen(CCSEObjAll* marker, int32_t anim, int32_t next) {
    // Playing at once is allowed only with an empty queue; otherwise this animation would overtake
    // commands issued earlier.
    if (commands.empty() && !MarkerAnimating(marker)) {
        MarkerPlay(marker, anim, next);
        return;
    }
    PushCommand({marker, anim, next, nullptr});
}

// Looks only at the front command. A return leaves it there to be tried again on the next call,
// while a break removes it.
void MGBattingTarget::RunCommands() {
    if (commands.empty()) return;
    const MGBattingTargetCommand& c = commands.front();
    MGBattingField* field = g_Batting.field;
    switch (c.kind) {
        case kTargetCommandWaitMovie:
            if (movie.state != 0) {
                // A record still waiting is handed to its display slot in this frame; a shown one waits
                // for the movie to come within 60 frames of its end.
                if (movie.state == 1) return;
                const MGBattingFilmClip* film = field != nullptr ? field->hitMovie : nullptr;
                // With a clip ending at frame 300, the queue is held until frame 240.
                if (IsFilmClipPlaying(film) && GetFilmFrame() < GetClipEndFrame(film) - 60) return;
                // Idle, but still drawn in its slot until the next hand-over empties the slots.
                movie.state = 0;
            }
            break;
        case kTargetCommandSetFlag:
            if (c.flap != nullptr) c.flap->state = 1;
            break;
        case kTargetCommandClearFlag:
            if (c.flap != nullptr) {
                c.flap->state = 0;
                c.flap->ratio = 0.0f;
            }
            break;
        // Any other kind is itself the animation number for the marker, so animation numbers must
        // not coincide with the three command constants.
        default:
            if (MarkerAnimating(c.marker)) return;
            MarkerPlay(c.marker, c.kind, c.next);
            break;
    }
    commands.pop_front();
}

// The movie is handed over before the wait is queued, and the wait goes in before the marker
// animation, so the marker changes only once the movie is nearly over. The shock wave does not
// wait. A null marker skips all of this, movie included.
void MGBattingTarget::MarkerHitSequence(CCSEObjAll* marker, const MGBattingVec& position) {
    if (marker == nullptr) return;
    if (g_Batting.field != nullptr) g_Batting.field->HandOverRecord(&movie);
    PushCommand({nullptr, kTargetCommandWaitMovie, -1, nullptr});
    PlayMarkerThen(marker, 1, 2);
    BattingTargetShockWave(position);
}

bool MGBattingTargetMarked::InitMarker(const MGBattingTargetDesc& desc) {
    MGBattingTarget::Init(desc);
    const int32_t n = MarkerNumber();
    MGBattingResource* resource = g_Batting.resource;
    // The marker is borrowed from the resource, and a number without a marker makes Init fail.
    marker = resource != nullptr && n >= 0 && n < kBattingMarkerCount ? resource->markers[n] : nullptr;
    if (marker == nullptr) return false;
    MarkerRestart(marker);
    return true;
}

bool MGBattingTargetMarked::Update(const MGBattingMatrix& placement, float) {
    SetWorld(placement);
    RunCommands();
    return true;
}

void MGBattingTargetMarked::OnHit(const MGBattingVec& position) {
    MGBattingTarget::OnHit(position);
    MarkerHitSequence(marker, position);
}

void MGBattingTargetMarked::ResetDisplay() {
    MGBattingTarget::ResetDisplay();
    PlayMarker(marker, 0);
}

bool MGBattingTargetBingo::Init(const MGBattingTargetDesc& desc) {
    if (!InitMarker(desc)) return false;
    // The cell shows its own digit only.
    if (CSEObj* digits = marker->GetObj(2); digits != nullptr) {
        for (int32_t k = 0; k <= 8; ++k) {
            // Each of the three node groups holds the digits 0 to 8 in sequence. For number 4 the
            // nodes 0x20006, 0x20010 and 0x10006 stay visible and the rest are hidden.
            const int32_t hidden = k == number ? 0 : 1;
            for (uint32_t base : {0x20002u, 0x2000Cu, 0x10002u}) digits->SetNodeHidden(base + static_cast<uint32_t>(k), hidden);
        }
    }
    MarkerRestart(marker);
    return true;
}

MGBattingTargetPannel::~MGBattingTargetPannel() {
    // The field was given this member's address in Init and must forget it before the target goes.
    if (g_Batting.field != nullptr) g_Batting.field->DropFlap(&flap);
}

bool MGBattingTargetPannel::Init(const MGBattingTargetDesc& desc) {
    // Has to come first, because the flap copies the movieRect that it fills in.
    MGBattingTarget::Init(desc);
    for (int32_t k = 0; k < 4; ++k) flap.rect[k] = movieRect[k];
    if (g_Batting.field != nullptr) g_Batting.field->AddFlap(&flap);
    return true;
}

bool MGBattingTargetPannel::Update(const MGBattingMatrix& placement, float) {
    SetWorld(placement);
    RunCommands();
    return true;
}

void MGBattingTargetPannel::OnHit(const MGBattingVec& position) {
    MGBattingTarget::OnHit(position);
    // The flap changes when the queue reaches this command, whereas the panel's centre is passed
    // to the field immediately.
    PushCommand({nullptr, kTargetCommandSetFlag, -1, &flap});
    if (g_Batting.field != nullptr) {
        g_Batting.field->lastPanelPoint[0] = (flap.rect[0] + flap.rect[2]) * 0.5f;
        g_Batting.field->lastPanelPoint[1] = (flap.rect[1] + flap.rect[3]) * 0.5f;
    }
    BattingTargetShockWave(position);
}

void MGBattingTargetPannel::ResetDisplay() {
    MGBattingTarget::ResetDisplay();
    // Queued, not applied directly, so that a set command still waiting cannot undo the reset
    // afterwards.
    PushCommand({nullptr, kTargetCommandClearFlag, -1, &flap});
}

bool MGBattingTargetBillboard::Update(const MGBattingMatrix&, float) {
    RunCommands();
    return true;
}

void MGBattingTargetBillboard::OnHit(const MGBattingVec& position) {
    MGBattingTarget::OnHit(position);
    BattingTargetShockWave(position);
}

MGBattingTargetBonus::MGBattingTargetBonus() : MGBattingTarget(-2) {
    // Lies between -0.5 and -0.8; the negative sign turns the speed round at the stop.
    restitution = -0.5f - 0.3f * static_cast<float>(Random15()) / 32767.0f;
}

// Rotates two axes of swing and leaves row 3 alone, so the board turns about its pivot. The w
// values are put back because the mixing would alter them.
void MGBattingTargetBonus::TurnFrame(float theta) {
    const float c = std::cos(theta), s = std::sin(theta);
    // The Easy board turns Y and Z about X; the side boards turn X and Y about Z.
    const int32_t a = m_side == 0 ? 1 : 0, b = m_side == 0 ? 2 : 1;
    const MGBattingVec ra = swing.Row(a), rb = swing.Row(b);
    MGBattingVec na = ra * c + rb * s, nb = rb * c - ra * s;
    na.w = ra.w;
    nb.w = rb.w;
    swing.SetRow(a, na);
    swing.SetRow(b, nb);
}

bool MGBattingTargetBonus::Init(const MGBattingTargetDesc& desc) {
    MGBattingResource* resource = g_Batting.resource;
    model = resource != nullptr && desc.model >= 0 && desc.model < 12 ? resource->bonusModels[desc.model] : nullptr;
    // Checked before the base Init, so a missing model leaves the other fields untouched.
    if (model == nullptr) return false;
    MGBattingTarget::Init(desc);
    pivot = desc.pivot;
    pivot.w = 1.0f;
    direction[0] = 1.0f;
    direction[1] = 0.0f;
    velocity[0] = velocity[1] = 0.0f;
    swing = desc.matrix;
    // Moves the origin to the pivot, which makes the rectangle's coordinates relative to the
    // hinge.
    swing.SetRow(3, desc.matrix.Apply(pivot));
    TurnFrame(-kTargetPi / 2.0f);
    SetWorld(swing);
    return true;
}

// direction is the swing angle held as a 2D vector and velocity its change per frame. Pull, push
// and damping alter the velocity, the sum is brought back to unit length, the stop is applied, and
// the angle then gives the new matrix.
bool MGBattingTargetBonus::Update(const MGBattingMatrix& placement, float dt) {
    float* a = direction;
    float* v = velocity;
    v[1] += dt * -0.01f;
    if (m_side == 0) {
        // The push acts at right angles to direction. At (1, 0) it adds 0.02 to the second
        // component against a pull of 0.01, so the board rises; without standing, the pull acts
        // alone.
        if (standing != 0) v[0] += 0.02f * dt * -a[1], v[1] += 0.02f * dt * a[0];
    } else if (standing != 0) {
        v[0] += 0.02f * dt * a[1], v[1] += 0.02f * dt * -a[0];
    } else {
        v[0] += 0.015f * dt * -a[1], v[1] += 0.015f * dt * a[0];
    }
    // Raising to the power dt keeps the damping independent of the step: a dt of 2 gives 0.9604,
    // the same as two single steps.
    const float damp = dt == 1.0f ? 0.98f : vqd::math_pow(0.98f, dt);
    v[0] *= damp;
    v[1] *= damp;
    const MGBattingVec n = Normalised2(a[0] + v[0], a[1] + v[1]);
    // The velocity becomes the change left after normalising, which keeps it along the circle.
    // From (1, 0) with speed (0, 0.1) it turns into about (-0.005, 0.0995).
    float na[2], nv[2] = {n.x - a[0], n.y - a[1]};
    if (dt == 1.0f) {
        na[0] = n.x, na[1] = n.y;
    } else {
        na[0] = a[0] + dt * nv[0], na[1] = a[1] + dt * nv[1];
    }
    // The stop: the kept component does not go below 0, and the board bounces off it.
    const int32_t kept = m_side == 0 ? 0 : 1;
    if (na[kept] < 0.0f) {
        na[kept] = 0.0f;
        if (nv[kept] < 0.0f) {
            nv[kept] *= restitution;
            // Playing the cue disarms it, so a board settling against the stop does not repeat the
            // sound. Centre still refers to the previous update's matrix.
            if (bounceArmed != 0) {
                bounceArmed = 0;
                if (g_Batting.sound != nullptr) g_Batting.sound->PlayCue(kBattingCueBoardStop, Centre());
            }
        }
    }
    a[0] = na[0], a[1] = na[1];
    v[0] = nv[0], v[1] = nv[1];
    // Starts from the placement every time and applies the whole angle, so rounding errors do not
    // build up in the matrix.
    swing = placement;
    swing.SetRow(3, placement.Apply(pivot));
    const float angle = std::atan2(a[1], a[0]);
    // On side 0, direction (0, 1) means no turn and (1, 0) a quarter turn back, as in Init. Side 1
    // turns the opposite way.
    TurnFrame(m_side == 1 ? kTargetPi / 2.0f - angle : angle - kTargetPi / 2.0f);
    SetWorld(swing);
    RunCommands();
    return true;
}

void MGBattingTargetBonus::Draw() {
    // The model stands a further quarter turn up from the hit plane's frame.
    MGBattingMatrix m = world;
    const MGBattingVec y = world.Row(1), z = world.Row(2);
    m.SetRow(1, z);
    m.SetRow(2, MGBattingVec{-y.x, -y.y, -y.z, y.w});
    BattingDrawModel(model, m, kBattingBoardPasses);
}

void MGBattingTargetBonus::OnHit(const MGBattingVec& position) {
    MGBattingTarget::OnHit(position);
    const float x1 = static_cast<float>(Random15()), x2 = static_cast<float>(Random15());
    // Each component gains between 0.5 / 15 and 1.5 / 15, about 0.033 to 0.1, on top of the
    // present swing; the next Update turns this into movement.
    velocity[0] += (x2 / 32767.0f + 0.5f) / 15.0f;
    velocity[1] += (x1 / 32767.0f + 0.5f) / 15.0f;
    BattingTargetShockWave(position);
}
