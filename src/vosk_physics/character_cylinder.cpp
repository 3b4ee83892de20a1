// The character cylinder: creation, its axis and body, its grid tests, its sweeps against other
// characters and shapes, and its read-back after the physics step.
#include "src/vosk_physics/character_cylinder.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/collision/box_overlap.h"
#include "engine/collision/closest_points.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/sphere_sweep.h"
#include "engine/collision/world_queries.h"
#include "src/vosk_physics/physics_world.h"

namespace ops {

namespace {
namespace character_cyl {

// Shortest displacement worth sweeping. At or below it the read-back and the motion sweep skip the
// world query, which also keeps the read-back from dividing by a zero length.
constexpr float kSweepEpsilon = 1.1920929e-7f;
constexpr float kSin2Degrees = 0.0348995f;
constexpr float kSqrt2 = 1.4142135f;
const vec4 kCharacterMaterial{0.05f, 0.1f, 0.0f, 10.0f};

// Normalizes the xyz part and falls back to straight up when nothing is left, so coinciding
// centres still give a unit contact normal.
vec4 up_normal_or(const vec4& d) {
    const vec4 n = ct::safe_normalize(vqd::zero_w(d));
    return ct::dot(n, n) > 0.0f ? n : vec4{0, 1, 0, 0};
}

// Packs a sphere and its displacement for the sweeps. The fourth components differ in meaning:
// start holds the radius, end the travelled length. Without motion the direction is zero instead
// of a division by zero.
ct::moving_sphere moving(const vec4& centre, float r, const vec4& motion) {
    const vec4 m = vqd::zero_w(motion);
    const float len = std::sqrt(ct::dot(m, m));
    ct::moving_sphere s{};
    s.start = ct::with_w(centre, r);
    s.direction = len > 0.0f ? m * (1.0f / len) : vec4{0, 0, 0, 0};
    s.end = ct::with_w(centre + m, len);
    s.motion = m;
    return s;
}

}  // namespace character_cyl
}  // namespace

CharactorShapeCylinder::CharactorShapeCylinder(const vec4& first_position, uint32_t collide_group_arg)
    : ActorShape(Grue3Physics::kActorCharacter, first_position, collide_group_arg) {
    kind_ = ShapeKind::Character;
}

// The shape owns its body. The body may be null when creation ran out of memory, and deleting null
// does nothing.
CharactorShapeCylinder::~CharactorShapeCylinder() { delete body; }

// Shifts both ends by the same offset, so length and direction stay as built. The w values are
// kept because they are not coordinates: the bottom's holds the radius, the top's the axis length.
void CharactorShapeCylinder::move_axis_to(const vec4& bottom) {
    const vec4 shift = vqd::zero_w(bottom - axis_bottom);
    axis_bottom = ct::with_w(axis_bottom + shift, axis_bottom.w);
    axis_top = ct::with_w(axis_top + shift, axis_top.w);
}

// Takes the reference position, which lies ground offset minus foot offset above the axis bottom.
// With offsets 0.3 and 0.1, q.y = 0.7 puts the axis bottom at 0.5. The axis must move first, since
// the body is placed from it. Motion is cleared, but its w has to carry the ground offset on, as
// creation stores that value nowhere else.
void CharactorShapeCylinder::Place(const vec4& q) {
    move_axis_to(vqd::zero_w(q - vec4{0, ground_offset() - foot_offset, 0, 0}));
    motion = vec4{0, 0, 0, ground_offset()};
    body->place(vqd::zero_w(axis_bottom + vec4{0, body_height, 0, 0}), vec4{}, vec4{}, vec4{0, 0, 0, 1});
}

// Puts the body back at the axis, which may have moved on while the shape was disabled, and wakes
// it before the disabled bits are cleared.
void CharactorShapeCylinder::Enable() {
    if (!Disabled()) return;
    body->place(vqd::zero_w(axis_bottom + vec4{0, body_height, 0, 0}), vec4{}, vec4{}, vec4{0, 0, 0, 1});
    body->flags = (body->flags & ~vqd::kBodyResting) | vqd::kBodyWoke;
    state &= ~Grue3Physics::kStateDisabledBoth;
}

void CharactorShapeCylinder::Disable() {
    if (Disabled()) return;
    body->settle();
    Grue3Physics::ActorShape::Disable();
}

// Sphere around the whole swept cylinder: centred halfway along both axis and motion, with half of
// each length added to the radius. Radius 0.4, axis 1.0 and motion 0.2 give 0.4 + 0.5 + 0.1 = 1.0.
vec4 CharactorShapeCylinder::GetCentre() const {
    const vec4 m = vqd::zero_w(motion);
    const float len = std::sqrt(ct::dot(m, m));
    const vec4 mid = vqd::zero_w((axis_bottom + axis_top) * 0.5f + m * 0.5f);
    return ct::with_w(mid, radius() + 0.5f * axis_top.w + 0.5f * len);
}

vec4 CharactorShapeCylinder::GetBoundingSphere() const {
    return ct::with_w((axis_bottom + axis_top) * 0.5f, radius() + 0.5f * axis_top.w);
}

// Sweeps the bounding sphere, not the thinner cylinder, along the motion, so the grid tests built
// on it are coarse and can accept shapes that do not touch.
ct::segment CharactorShapeCylinder::GetSweptSegment() const {
    const vec4 c = GetBoundingSphere();
    return ct::make_segment(c, vqd::zero_w(c + motion), c.w);
}

// A still shape counts as its centre point here, borders included, and its own radius plays no
// part. Otherwise the swept capsule is tested.
int CharactorShapeCylinder::OverlapsBox(const ct::aabox& box) const {
    if (state & Grue3Physics::kStateStill) {
        const vec4 c = GetCentre();
        for (int i = 0; i < 3; ++i)
            if (std::fabs(c[i] - box.centre[i]) > box.half[i]) return 0;
        return 1;
    }
    return ct::test_capsule_aabb(box, GetSweptSegment());
}

// For a still shape the distance from its centre is held against the other capsule's radius alone,
// which is kept in start.w.
int CharactorShapeCylinder::OverlapsCapsule(const ct::segment& capsule) const {
    if (state & Grue3Physics::kStateStill) {
        const vec4 c = GetCentre();
        return ct::distance_sq(ct::closest_point_segment(c, capsule), c) <= capsule.start.w * capsule.start.w;
    }
    return ActorShape::OverlapsCapsule(capsule);
}

int CharactorShapeCylinder::OverlapsSphere(const ct::sphere& s) const {
    if (state & Grue3Physics::kStateStill) return ct::distance_sq(GetCentre(), s.centre) <= s.centre.w * s.centre.w;
    return ActorShape::OverlapsSphere(s);
}

// Here a still shape hands over its full bounding sphere. If the other is a still cylinder too, it
// answers with its centre point only, so the asking shape is the one whose radius counts.
int CharactorShapeCylinder::OverlapsShape(const Grue3Physics::ActorShape& other) const {
    if (state & Grue3Physics::kStateStill) return other.OverlapsSphere(ct::sphere{GetCentre()});
    return other.OverlapsCapsule(GetSweptSegment());
}

// Built from the body's current pose, not from the axis. Right after Place the body is upright and
// body_height above the axis bottom, so the lower end coincides with the axis bottom.
ct::segment CharactorShapeCylinder::TestCapsule() const {
    const vec4 up = quat_rotate(body->orientation, vec4{0, body_height, 0, 0});
    return ct::make_segment(vqd::zero_w(body->position - up), vqd::zero_w(body->position + up), radius());
}

// The box body's bounds where it is now: its swept bounds also cover the pose one frame ahead, which would
// report a moving character's touches a frame early.
void CharactorShapeCylinder::body_world_bounds(vec4* centre, vec4* half) const {
    // The cast is unchecked, so callers must have ruled out a capsule body through body_is_capsule
    // first.
    const auto* box = static_cast<const vqd::cphys_rigid_box*>(body);
    *centre = vqd::zero_w(body->position);
    *half = vqd::zero_w(box->world_half);
}

uint8_t CharactorShapeCylinder::TouchesSphere(const ct::sphere& s) const {
    if (body_is_capsule) {
        const ct::segment c = TestCapsule();
        const float sum = radius() + s.centre.w;
        return ct::distance_sq(ct::closest_point_segment(s.centre, c), s.centre) <= sum * sum ? 1 : 0;
    }
    vec4 centre{}, half{};
    body_world_bounds(&centre, &half);
    // Squared distance from the sphere's centre to the box, summed per axis. An axis on which the
    // centre lies within the box adds nothing; a centre at 0.7 against a low side of 1.0 adds 0.3
    // squared.
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float lo = centre[i] - half[i], hi = centre[i] + half[i];
        const float v = s.centre[i] < lo ? lo - s.centre[i] : (s.centre[i] > hi ? s.centre[i] - hi : 0.0f);
        d += v * v;
    }
    return d <= s.centre.w * s.centre.w ? 1 : 0;
}

uint8_t CharactorShapeCylinder::TouchesBox(const ct::aabox& b) const {
    if (body_is_capsule) return ct::test_capsule_aabb(b, TestCapsule());
    vec4 centre{}, half{};
    body_world_bounds(&centre, &half);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(centre[i] - b.centre[i]) > half[i] + b.half[i]) return 0;
    return 1;
}

ct::moving_sphere CharactorShapeCylinder::moving_sphere() const {
    return character_cyl::moving(axis_bottom + vec4{0, ground_offset(), 0, 0}, radius(), motion);
}

// Sweeps m against this cylinder's own moving sphere, or against its start alone when it is still.
// The normal points from this shape towards m. On a miss it returns 0 and leaves the outputs
// untouched.
int CharactorShapeCylinder::SweepAgainstMoving(vec4* point, vec4* other_point, vec4* normal, float* t,
                                               const ct::moving_sphere& m) const {
    const ct::moving_sphere mine = moving_sphere();
    vec4 ca{}, cb{}, tt{};
    int32_t r = 0;
    if (state & Grue3Physics::kStateStill) {
        r = ct::sweep_sphere_sphere(&ca, &tt, m, ct::sphere{mine.start});
        cb = mine.start;
    } else {
        r = ct::sweep_sphere_pair(&ca, &cb, &tt, m, mine);
    }
    if (r == 0) return 0;
    *point = ca;
    *other_point = cb;
    *t = tt.x;
    *normal = character_cyl::up_normal_or(ca - cb);
    return r;
}

int CharactorShapeCylinder::SweepAgainstStill(vec4* point, vec4* other_point, vec4* normal, float* t,
                                              const ct::sphere& s) const {
    const ct::moving_sphere mine = moving_sphere();
    vec4 c{}, tt{};
    int32_t r = 0;
    if (state & Grue3Physics::kStateStill) {
        // With both sides at rest there is nothing to sweep, so touching is decided by the sum of
        // the radii: 0.4 and 0.5 meet up to a distance of 0.9. The hit is reported as 2 at time 0.
        const float sum = mine.start.w + s.centre.w;
        if (ct::distance_sq(mine.start, s.centre) > sum * sum) return 0;
        r = 2;
        c = mine.start;
        tt = vec4{0, 0, 0, 0};
    } else {
        r = ct::sweep_sphere_sphere(&c, &tt, mine, s);
        if (r == 0) return 0;
    }
    *point = c;
    *other_point = s.centre;
    *normal = character_cyl::up_normal_or(c - s.centre);
    *t = tt.x;
    return r;
}

// Handles two upright cylinders as a height check followed by a flat sweep of their circles. The
// other shape is cast without a check, so it must be a CharactorShapeCylinder; CollideShape
// verifies its partner before calling.
int CharactorShapeCylinder::CollideCharacter(vec4* point, vec4* other_point, vec4* normal, float* t,
                                             const Grue3Physics::ActorShape& other_base) const {
    const auto& b = static_cast<const CharactorShapeCylinder&>(other_base);
    const float ra = radius(), rb = b.radius();
    auto span_below = [](float top_a, float bottom_b) { return top_a < bottom_b; };
    const float a_lo = axis_bottom.y - ra, a_hi = axis_top.y + ra;
    const float b_lo = b.axis_bottom.y - rb, b_hi = b.axis_top.y + rb;
    const float am = motion.y, bm = b.motion.y;
    // A miss needs the same one to be below at both the start and the end of the step. If a's top
    // goes from 2.0 to 3.0 while b's bottom stays at 2.5, the heights cross on the way and the
    // flat sweep must decide.
    const bool a_below = span_below(a_hi, b_lo) && span_below(a_hi + am, b_lo + bm);
    const bool b_below = span_below(b_hi, a_lo) && span_below(b_hi + bm, a_lo + am);
    if (a_below || b_below) return 0;
    // Dropping the heights turns the sphere sweep into a circle sweep, so the vertical offset
    // between the two cannot shorten the reach of the radii.
    const vec4 pa{axis_bottom.x, 0, axis_bottom.z, 0}, pb{b.axis_bottom.x, 0, b.axis_bottom.z, 0};
    const ct::moving_sphere ma = character_cyl::moving(pa, ra, vec4{motion.x, 0, motion.z, 0});
    const ct::moving_sphere mb = character_cyl::moving(pb, rb, vec4{b.motion.x, 0, b.motion.z, 0});
    vec4 ca{}, cb{}, tt{};
    const int32_t r = ct::sweep_sphere_pair(&ca, &cb, &tt, ma, mb);
    if (r == 0) return 0;
    // Result 2 yields a negative overlap instead of a time: radii of 0.4 each with centres 0.6
    // apart give -0.2. Callers must therefore expect values below zero in t.
    const float depth = r == 2 ? std::sqrt(ct::distance_sq(ca, cb)) - (ra + rb) : tt.x;
    *normal = character_cyl::up_normal_or(ca - cb);
    // The flattened centres have no height, so each gets its reference height back, the one Place
    // works from, plus its vertical motion scaled by depth.
    ca.y = ground_offset() - foot_offset + axis_bottom.y + depth * motion.y;
    cb.y = b.ground_offset() - b.foot_offset + b.axis_bottom.y + depth * b.motion.y;
    *point = ca;
    *other_point = cb;
    *t = depth;
    return r;
}

int CharactorShapeCylinder::CollideShape(vec4* point, vec4* other_point, vec4* normal, float* t,
                                         const Grue3Physics::ActorShape& other) const {
    // The other's outputs are handed crosswise: its point is this call's other point.
    if (other.actor_type == Grue3Physics::kActorCharacter) {
        // Another kind of character shape is reported as a miss, because CollideCharacter would
        // cast it blindly.
        if (dynamic_cast<const CharactorShapeCylinder*>(&other) == nullptr) return 0;
        return other.CollideCharacter(other_point, point, normal, t, *this);
    }
    if (state & Grue3Physics::kStateStill)
        return other.SweepAgainstStill(other_point, point, normal, t, ct::sphere{moving_sphere().start});
    return other.SweepAgainstMoving(other_point, point, normal, t, moving_sphere());
}

// Place clears the motion, so a caller that wants both must set the position first and the motion
// second, as SetPose and SetPositionMotion do.
void CharactorShapeCylinder::SetCharacterPosition(const vec4& p) {
    state |= Grue3Physics::kStatePlaced;
    Place(p);
    Grue3Physics::Move(this, ct::with_w(p, start.w), vec4{0, 0, 0, 0});
}

// Realigns the axis with the stored position before taking the new step. The ground offset is read
// for w while the old motion is still in place.
void CharactorShapeCylinder::SetCharacterMotion(const vec4& m) {
    move_axis_to(vqd::zero_w(position - vec4{0, ground_offset() - foot_offset, 0, 0}));
    motion = ct::with_w(m, ground_offset());
    Grue3Physics::Move(this, position, vqd::zero_w(m));
}

// The orientation and the last argument are ignored, since the cylinder stays upright. Unlike
// SetPositionMotion it also acts on a disabled shape, and it wakes the body.
void CharactorShapeCylinder::SetPose(const vec4& at, const vec4& step, const vec4&, int) {
    SetCharacterPosition(at);
    SetCharacterMotion(step);
    Grue3Physics::Move(this, ct::with_w(at, start.w), vqd::zero_w(step));
    body->flags = (body->flags & ~vqd::kBodyResting) | vqd::kBodyWoke;
}

void CharactorShapeCylinder::SetPositionMotion(const vec4& at, const vec4& step) {
    if (Disabled()) return;
    SetCharacterPosition(at);
    SetCharacterMotion(step);
}

int CharactorShapeCylinder::Submit(vqd::cphys_scene* scene) {
    if (Disabled()) return 1;
    // Motion is a step per frame and the body wants a speed per second, at 60 frames a second: a
    // step of 0.05 becomes 3.0.
    body->velocity = vqd::zero_w(motion * 60.0f);
    SubmitBody(scene);
    return 1;
}

// Chooses a target from the stored position or the stepped body, sweeps from GetPosition to it so
// that the world can stop the move, then brings position, axis and body into line with the result.
void CharactorShapeCylinder::ReadBack() {
    const float r = initial_centre.w;
    // Offset from the body's centre up to the reference position, the inverse of how Place sets
    // the body. It can be negative.
    const float rise = ground_offset() - foot_offset - body_height;
    vec4 t = (state & Grue3Physics::kStateNoActorTests) || CharacterSweepFlag() == 0
                 ? position
                 : ct::with_w(body->position + vec4{0, rise, 0, 0}, position.w);
    const vec4 s = GetPosition();
    const vec4 e = vqd::zero_w(t - s);
    const float len = std::sqrt(ct::dot(e, e));
    if (len > character_cyl::kSweepEpsilon) {
        ct::hit_result hit{};
        if (ct::sphere_sweep(&hit, character_cyl::moving(s, r, e), group_bit) != 0) {
            const vec4 n = character_cyl::up_normal_or(hit.position - hit.point);
            // When the hit centre and contact point coincide they give no direction, and
            // up_normal_or would answer with straight up. The hit's own normal is used instead.
            const vec4 nn = ct::dot(vqd::zero_w(hit.position - hit.point), vqd::zero_w(hit.position - hit.point)) > 0.0f
                                ? n
                                : character_cyl::up_normal_or(hit.normal);
            // A sphere that already touches at the start is set just off the contact point, by its
            // radius plus a small gap. Otherwise the move is cut at the hit only if it heads into
            // the surface or leaves it at less than about 2 degrees; a steeper departure keeps its
            // target.
            if (hit.flags & ct::kHitStartTouch)
                t = ct::with_w(hit.point + nn * (r + 0.0002f), t.w);
            else if (ct::dot(e * (1.0f / len), nn) < character_cyl::kSin2Degrees)
                t = ct::with_w(hit.position, t.w);
        }
    }
    position = ct::with_w(t, position.w);
    move_axis_to(vqd::zero_w(t - vec4{0, ground_offset() - foot_offset, 0, 0}));
    // A supported body within one radius of its new spot is only shifted. Going through Place
    // would also clear the motion and reset the body's orientation.
    if (body->support != nullptr) {
        const vec4 b = vqd::zero_w(t - vec4{0, rise, 0, 0});
        if (ct::distance_sq(body->position, b) <= r * r) {
            body->position = b;
            return;
        }
    }
    Place(t);
}

// Cuts the step from GetPosition to position at the first world hit and stores it as the motion.
// Position itself is not changed, and a tiny step is stored unswept.
void CharactorShapeCylinder::SweepMotion() {
    const vec4 s = GetPosition();
    const vec4 e = vqd::zero_w(position - s);
    ct::hit_result hit{};
    vec4 m = e;
    if (std::sqrt(ct::dot(e, e)) > character_cyl::kSweepEpsilon &&
        ct::sphere_sweep(&hit, character_cyl::moving(s, initial_centre.w, e), group_bit) != 0)
        m = vqd::zero_w(hit.position - s);
    motion = ct::with_w(m, ground_offset());
}

// Builds shape, body and list entry, and returns null if one of them fails. There is a single way
// out, so the pushed stacks are popped on failure as well.
CharactorShapeCylinder* CreateCharactorShapeCylinder(const vec4& p, float height, float radius, float ground_offset,
                                                     float foot_offset, int32_t capsule) {
    // A refused push (a full category stack) is not popped: the pop would take the caller's category.
    const bool pushed = vqd::heap_push_category(8, 0) != vqd::kHeapFail;
    vqd::bool_stack_push(1);
    const vec4 first = vec4{p.x, p.y + radius + ground_offset, p.z, radius};
    auto* shape = new (std::nothrow) CharactorShapeCylinder(first, 0xFFFFFFFFu);
    int32_t r = vqd::kPhysOutOfMemory;
    if (shape != nullptr) {
        // The axis spans the height without the two round ends: height 1.8 and radius 0.4 leave
        // 1.0. It goes into axis_top.w, where the bounding spheres read it.
        const float len = height - 2.0f * radius;
        shape->axis_bottom = vec4{p.x, p.y + radius + foot_offset, p.z, radius};
        shape->axis_top = ct::with_w(shape->axis_bottom + vec4{0, len, 0, 0}, len);
        shape->axis_direction = ct::safe_normalize(vqd::zero_w(shape->axis_top - shape->axis_bottom));
        shape->motion = vec4{0, 0, 0, ground_offset};
        shape->foot_offset = foot_offset;
        shape->body_is_capsule = capsule;
        // For height 1.8 and radius 0.4 this is 0.275 with a capsule and 0.675 with a box. It must
        // be set before SetPose, which places the body with it.
        shape->body_height = 0.375f * height - radius + (capsule ? 0.0f : 0.4f);
        if (capsule) {
            auto* b = new (std::nothrow) vqd::cphys_rigid_capsule();
            shape->body = b;
            r = b != nullptr ? b->build_capsule(radius, 0.5f * len, character_cyl::kCharacterMaterial) : vqd::kPhysOutOfMemory;
        } else {
            auto* b = new (std::nothrow) vqd::cphys_rigid_box();
            shape->body = b;
            // Half side of the square whose corners lie on the cylinder's circle, so the box does
            // not stick out sideways: radius 0.4 gives about 0.283.
            const float side = radius / character_cyl::kSqrt2;
            r = b != nullptr ? b->build_box(side, 0.5f * len, side, character_cyl::kCharacterMaterial) : vqd::kPhysOutOfMemory;
        }
        if (r >= 0) {
            // Adding the offset difference to the axis bottom gives the first position again, so
            // this pose leaves the axis where it was just set.
            const vec4 at = vqd::zero_w(shape->axis_bottom + vec4{0, ground_offset - foot_offset, 0, 0});
            shape->SetPose(at, vec4{}, vec4{0, 0, 0, 1}, 0);
            shape->body->flags &= ~(vqd::kBodyKinematicAsDynamic | vqd::kBodyRotation);
            shape->body->flags |= vqd::kBodyKinematic;
        }
    }
    // Stays null until the shape is linked at the end of the list. A failed body or list node thus
    // leads to the delete below, which frees the body through the destructor.
    ActorShape* made = nullptr;
    if (shape != nullptr && r >= 0) {
        auto* n = new (std::nothrow) ActorShapeListNode{};
        if (n != nullptr) {
            ActorShapeList& l = actor_shape_list();
            n->shape = shape;
            n->previous = l.last;
            if (l.last != nullptr) l.last->next = n; else l.first = n;
            l.last = n;
            ++l.count;
            made = shape;
        }
    }
    if (made == nullptr) delete shape;
    vqd::bool_stack_pop();
    if (pushed) vqd::heap_pop_category();
    return static_cast<CharactorShapeCylinder*>(made);
}

}  // namespace ops
