/*
 * Keeps a character's presence in the collision world in step with its flags and caches the ground
 * below it. Setters store values, and Rebuild turns the flags into a static box, a character body,
 * or nothing when disabled or while the owner is suspended. With a body, MoveBodyTo files a
 * motion, the physics step carries it out, and SyncFromShape reads the position back and looks for
 * the wall that stopped it. The ground record is computed on demand, set from outside, or
 * requested and collected later; SetPosition and Warp mark it dirty.
 */
#include "src/motion/motion_collision.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/motion/entity_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/jump_solver.h"
#include "src/scene/segment_casts.h"
#include "src/stage/stage_action.h"
#include "src/vosk_physics/character_cylinder.h"

namespace {
namespace motion_collision_impl {

constexpr uint32_t kNoBox = 0;
constexpr float kFootprintEpsilon = 1.1920929e-07f;
constexpr uint32_t kBoxMask = 0xffff;
constexpr float kBodyHeight = 2.0f;
constexpr float kBodySkin = 0.02f;
constexpr uint32_t kLinkedGroup = 0xe000;
constexpr uint32_t kShapeFlagBit = 0x40000000;
constexpr uint32_t kStageActionId = 7;
constexpr int32_t kNoStageHandle = -1;
// A body stopped more than this short of where it was sent looks for the wall that stopped it, a little
// beyond the rest of the way.
constexpr float kWallShortfall = 0.001f;
constexpr float kWallReach = 0.02f;

// The stage's collision handle, or none (-1) without a loaded stage.
int32_t StageCollisionHandle() {
    // A null action and an action of another type both come out of the cast as null, so both read
    // as no stage.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr ? stage->m_collisionHandle : kNoStageHandle;
}

ct::vec4 ToVec(const float* p) { return ct::vec4{p[0], p[1], p[2], 0.0f}; }

// Both directions of a partner link of the owner are let go.
void BreakPartnerLinks(Motion::EntityMotion* owner) {
    auto* human = dynamic_cast<Motion::HumanMotion*>(owner);
    if (human == nullptr) return;
    if (human->leader != nullptr) human->SetLeader(nullptr);
    if (human->follower != nullptr) human->follower->SetLeader(nullptr);
}

}  // namespace motion_collision_impl
}  // namespace

namespace Motion {

// Zeroing the record clears the flags too, so IsHit reads false while position and normal still
// hold usable values. With top at y 5.0 the ground reads as y -95.0.
void GroundInfo::SetMiss(const float* top) {
    std::memset(&hit, 0, sizeof hit);
    hit.position = {top[0], top[1] - kGroundProbeLength, top[2], 0.0f};
    hit.point = hit.position;
    hit.normal = {0.0f, 1.0f, 0.0f, 0.0f};
}

void GroundInfo::Compute(const float* top) {
    // Cleared before the cast, so a miss is cached just like a hit and not probed again until
    // something marks the record dirty.
    dirty = 0;
    const ct::segment seg = ct::make_segment(ct::vec4{top[0], top[1], top[2], 0.0f},
                                             ct::vec4{top[0], top[1] - kGroundProbeLength, top[2], 0.0f}, 0.0f);
    ct::hit_result result{};
    if (ct::segment_cast(&result, seg, queryMask) == 0) {
        SetMiss(top);
        return;
    }
    hit = result;
}

Collision::~Collision() {
    RemoveBox();
    // The owner has already let go of its partners; only the body goes.
    ops::CharactorShapeCylinder* body = shape_;
    shape_ = nullptr;
    if (body != nullptr) ops::DestroyActorShape(body);
}

// An existing body is kept as it is, so whoever changes the radius, width scale or cylinder flag
// has to destroy it first. With radius 0.35 and scale 1.0 the last length passed is -(0.35 + 0.02)
// = -0.37.
void Collision::CreateCylinder() {
    if (shape_ != nullptr) return;
    const float r = radius_ * widthScale_;
    shape_ = ops::CreateCharactorShapeCylinder(motion_collision_impl::ToVec(position_), motion_collision_impl::kBodyHeight,
                                               r, kStepHeight, -(r + motion_collision_impl::kBodySkin),
                                               (flags_ & kCollisionCylinderFlag) != 0 ? 1 : 0);
    if (shape_ == nullptr) return;
    // Taken before ApplyShapeWords overwrites the group word; its upper half is needed again when
    // a link ends.
    storedGroupWord_ = shape_->collide_group_source;
    removedMaskBits_ = 0;
}

void Collision::DestroyCylinder() {
    // The pointer goes first: letting go of a partner rebuilds this collision again.
    ops::CharactorShapeCylinder* body = shape_;
    shape_ = nullptr;
    wall_ = WallContact{};
    movePending_ = false;
    if (body == nullptr) return;
    motion_collision_impl::BreakPartnerLinks(owner_);
    ops::DestroyActorShape(body);
}

void Collision::ApplyShapeWords() {
    ops::CharactorShapeCylinder* s = shape_;
    if (linked_) {
        // Partners share a group and drop their private bit from the collision mask.
        s->collide_group_source = partnerWord_ | motion_collision_impl::kLinkedGroup;
        // Accumulated because Rebuild can run again while linked. With partner word 0x10000 the
        // first pass records that bit and clears it from the mask; the second finds nothing there,
        // and a plain assignment would forget the bit to give back.
        removedMaskBits_ |= s->collide_mask_source & partnerWord_;
        s->collide_mask_source &= ~partnerWord_;
    } else {
        // The upper 16 bits come from the body's own word and the lower 16 from group_: a stored
        // 0x00021234 with group 0x8000 gives 0x00028000.
        s->collide_group_source = (storedGroupWord_ & 0xFFFF0000u) | group_;
        s->collide_mask_source |= removedMaskBits_;
        removedMaskBits_ = 0;
    }
    s->SetGroup(BodyKind());
    s->Grue3Physics::ActorShape::SetMask(queryMask_);
    s->spare_word = maskWord_;
    s->filter_dirty = 1;
    s->state = (s->state & ~motion_collision_impl::kShapeFlagBit) |
               ((flags_ & kCollisionShapeFlag) != 0 ? motion_collision_impl::kShapeFlagBit : 0u);
}

void Collision::GetProbeOffset(float* out) const {
    out[0] = 0.0f;
    out[1] = kStepHeight + radius_;
    out[2] = 0.0f;
    out[3] = 0.0f;
}

void Collision::RemoveBox() {
    if (boxHandle_ == motion_collision_impl::kNoBox) return;
    ct::remove_primitive(boxHandle_);
    boxHandle_ = motion_collision_impl::kNoBox;
}

// A registered box is not moved in place: it is removed and added again with the current position,
// heading and size, so the handle may change with a call.
void Collision::RegisterBox() {
    RemoveBox();
    // The box stands on the position, 2.0 high, turned by the heading about the vertical axis.
    const float half = float(heading_ & 0xFFFF) * (3.14159265358979f / 65536.0f);
    ct::orbox box{};
    box.rotation = {0.0f, std::sin(half), 0.0f, std::cos(half)};
    const float* f = footprint_;
    if (f[0] * f[0] + f[1] * f[1] + f[2] * f[2] < motion_collision_impl::kFootprintEpsilon) {
        box.half = {radius_ * widthScale_, 1.0f, radius_, 0.0f};
        box.centre = {position_[0], position_[1] + 1.0f, position_[2], 0.0f};
    } else {
        // The footprint holds two corners (x0, z0, x1, z1) relative to the position: {-1, -0.5, 3,
        // 0.5} has its middle at (1, 0) and half extents 2 and 0.5. The fabs lets the corners come
        // in either order.
        const float lx = (f[0] + f[2]) * 0.5f, lz = (f[1] + f[3]) * 0.5f;
        box.half = {std::fabs(f[2] - f[0]) * 0.5f, 1.0f, std::fabs(f[3] - f[1]) * 0.5f, 0.0f};
        const float s = vqd::angle16_sin(heading_), c = vqd::angle16_cos(heading_);
        // The middle is turned by the heading before it is added, so an off-centre footprint
        // swings around the position; at heading 0x4000 a middle of (1, 0) lands at z - 1.
        box.centre = {position_[0] + lx * c + lz * s, position_[1] + 1.0f, position_[2] - lx * s + lz * c, 0.0f};
    }
    // Half the diagonal, the radius of a sphere around the whole box: half extents 2, 1 and 0.5
    // give about 2.29.
    box.centre.w = std::sqrt(box.half.x * box.half.x + box.half.y * box.half.y + box.half.z * box.half.z);
    const uint32_t handle = ct::add_orbox(box, uint32_t(boxAttribute_), motion_collision_impl::kBoxMask);
    // A failed add returns all ones; it is stored as no box, so RemoveBox does not pass it on.
    boxHandle_ = handle == 0xFFFFFFFFu ? motion_collision_impl::kNoBox : handle;
}

// Leaves at most one of box and body in place. A body that still fits the mode is kept and gets
// its words written again, while a box is registered afresh.
void Collision::Rebuild() {
    const bool suspended = owner_ != nullptr && owner_->IsSuspended();
    if (suspended || !IsEnabled()) {
        RemoveBox();
        DestroyCylinder();
        return;
    }
    if (IsBoxMode()) {
        DestroyCylinder();
        RegisterBox();
        return;
    }
    RemoveBox();
    CreateCylinder();
    if (shape_ != nullptr) ApplyShapeWords();
}

void Collision::SetEnabled(bool on) {
    if (IsEnabled() == on) return;
    flags_ = on ? flags_ | kCollisionEnabled : flags_ & ~kCollisionEnabled;
    Rebuild();
}

void Collision::SetBoxMode(bool on) {
    if (IsBoxMode() == on) return;
    flags_ = on ? flags_ | kCollisionBox : flags_ & ~kCollisionBox;
    Rebuild();
}

void Collision::SetCylinderFlag(bool on) {
    flags_ = on ? flags_ | kCollisionCylinderFlag : flags_ & ~kCollisionCylinderFlag;
    // The flag is handed over when the body is created, so the body has to be made again.
    // Destroying it also ends the partner links.
    if (IsEnabled() && !IsBoxMode()) {
        DestroyCylinder();
        Rebuild();
    }
}

// ApplyShapeWords writes this flag into a live body, so the body and its partner links survive the
// change.
void Collision::SetShapeFlag(bool on) {
    flags_ = on ? flags_ | kCollisionShapeFlag : flags_ & ~kCollisionShapeFlag;
    Rebuild();
}

void Collision::SetNoGravity(bool on) { flags_ = on ? flags_ | kCollisionNoGravity : flags_ & ~kCollisionNoGravity; }

// The new radius is stored before the old body goes, because breaking a partner link on the way
// can already rebuild the body. While disabled, the value waits for the next Rebuild.
void Collision::SetRadius(float r) {
    radius_ = r;
    if (!IsEnabled()) return;
    if (IsBoxMode()) {
        RegisterBox();
    } else {
        DestroyCylinder();
        Rebuild();
    }
}

void Collision::SetWidthScale(float s) {
    widthScale_ = s;
    if (!IsEnabled()) return;
    if (IsBoxMode()) {
        RegisterBox();
    } else {
        DestroyCylinder();
        Rebuild();
    }
}

void Collision::SetHeading(int32_t angle) {
    heading_ = angle;
    if (IsEnabled() && IsBoxMode()) RegisterBox();
}

void Collision::SetFootprint(const float* rect) {
    std::memcpy(footprint_, rect, sizeof footprint_);
    if (IsEnabled() && IsBoxMode()) RegisterBox();
}

void Collision::SetQueryMask(uint32_t mask) {
    queryMask_ = mask;
    if (shape_ != nullptr) shape_->Grue3Physics::ActorShape::SetMask(mask);
}

uint32_t Collision::BodyKind() const {
    // The owner's jump solver may translate the kind the body gets.
    auto* human = dynamic_cast<HumanMotion*>(owner_);
    return human != nullptr && human->jumpSolver != nullptr ? uint32_t(human->jumpSolver->TranslateKind(int32_t(kind_))) : kind_;
}

void Collision::RefreshKind() {
    if (shape_ == nullptr) return;
    const uint32_t kind = BodyKind();
    if (shape_->group != kind) shape_->SetGroup(kind);
}

void Collision::SetKind(uint32_t kind) {
    kind_ = kind;
    if (shape_ != nullptr) shape_->SetGroup(BodyKind());
    ground_.queryMask = queryMask_;
}

void Collision::SetGroup(uint16_t group) {
    group_ = group;
    if (shape_ != nullptr) shape_->collide_group_source = (shape_->collide_group_source & 0xFFFF0000u) | group;
}

void Collision::SetMask(uint32_t word) {
    maskWord_ = word;
    if (shape_ == nullptr) return;
    shape_->spare_word = word;
    shape_->filter_dirty = 1;
}

void Collision::SetContactFlags(bool a, bool b) {
    // Saved first, so that comparing the two words shows which contacts began or ended with this
    // call.
    previousContact_ = contact_;
    contact_ = (a ? 0x80000000u : 0u) | (b ? 0x40000000u : 0u);
}

// The old radius and flags have to be compared before they are overwritten. A body that matches is
// kept in cylinder mode, and Rebuild just writes the new words into it.
void Collision::SetParam(const CollisionParam& p) {
    RemoveBox();
    // A body of another size or kind is made anew.
    if (shape_ != nullptr && (p.radius != radius_ || ((p.flags ^ flags_) & kCollisionCylinderFlag) != 0)) DestroyCylinder();
    flags_ = p.flags;
    radius_ = p.radius;
    queryMask_ = p.queryMask;
    kind_ = p.kind;
    group_ = p.group;
    maskWord_ = p.maskWord;
    ground_.queryMask = queryMask_;
    Rebuild();
}

void Collision::SetLinked(bool linked) {
    linked_ = linked;
    Rebuild();
}

void Collision::SetPosition(const float* p) {
    ground_.dirty = 1;
    if (boxHandle_ != motion_collision_impl::kNoBox) {
        std::memcpy(position_, p, sizeof position_);
        RegisterBox();
    } else if (shape_ == nullptr) {
        // With a body the body is where the character stands.
        std::memcpy(position_, p, sizeof position_);
    }
}

// Unlike SetPosition it moves the body as well, to p plus the probe offset: with radius 0.35 a p
// at y 0 puts the body at y 0.42 + 0.35 = 0.77.
void Collision::Warp(const float* p) {
    std::memcpy(position_, p, sizeof position_);
    ground_.dirty = 1;
    if (boxHandle_ != motion_collision_impl::kNoBox) RegisterBox();
    if (shape_ != nullptr) {
        float offset[4];
        GetProbeOffset(offset);
        const float top[4] = {p[0] + offset[0], p[1] + offset[1], p[2] + offset[2], 0.0f};
        TeleportBody(top);
    }
}

// Belongs after the physics step, since the wall search compares where the body ended with where
// MoveBodyTo sent it. Without a pending move the last wall is simply dropped.
void Collision::SyncFromShape() {
    if (shape_ == nullptr) return;
    GetBodyBasePosition(position_);
    wall_ = WallContact{};
    if (movePending_) FindWall();
}

void Collision::FindWall() {
    using namespace motion_collision_impl;
    // Cleared before the early returns, so one move is searched once.
    movePending_ = false;
    const ct::vec4 at = shape_->position;
    const float dx = moveTarget_[0] - at.x, dz = moveTarget_[2] - at.z;
    const float shortfall = std::sqrt(dx * dx + dz * dz);
    // The negated test also turns away NaN, and it keeps the divisions below from dividing by
    // zero. Height is left out of the shortfall, so a body that merely ended higher or lower finds
    // no wall.
    if (!(shortfall > kWallShortfall)) return;
    // On along the horizontal rest of the way, from where the body stopped.
    const float reach = shortfall + kWallReach;
    ct::moving_sphere sweep{};
    sweep.start = ct::vec4{at.x, at.y, at.z, shape_->initial_centre.w};
    sweep.direction = ct::vec4{dx / shortfall, 0.0f, dz / shortfall, 0.0f};
    sweep.motion = ct::vec4{sweep.direction.x * reach, 0.0f, sweep.direction.z * reach, 0.0f};
    sweep.end = ct::vec4{at.x + sweep.motion.x, at.y, at.z + sweep.motion.z, reach};
    ct::hit_result hit{};
    if (ct::sphere_sweep(&hit, sweep, shape_->group_bit) == 0) return;
    // The normal from the touched point to the centre at contact; the surface's own normal when they meet.
    float n[3] = {hit.position.x - hit.point.x, hit.position.y - hit.point.y, hit.position.z - hit.point.z};
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0f)) {
        n[0] = hit.normal.x, n[1] = hit.normal.y, n[2] = hit.normal.z;
        len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    // With no direction from either source the wall stays unset, which also avoids a division by
    // zero.
    if (!(len > 0.0f)) return;
    wall_.hit = 1;
    for (int k = 0; k < 3; ++k) wall_.normal[k] = n[k] / len;
    wall_.surface = int32_t(hit.attribute);
}

bool Collision::GetBodyBasePosition(float* out) const {
    if (shape_ == nullptr) return false;
    float offset[4];
    GetProbeOffset(offset);
    out[0] = shape_->position.x - offset[0];
    out[1] = shape_->position.y - offset[1];
    out[2] = shape_->position.z - offset[2];
    out[3] = 0.0f;
    return true;
}

void Collision::GetBodyVelocity(float* out) const {
    const ct::vec4 m = shape_ != nullptr ? shape_->GetMotion() : ct::vec4{0, 0, 0, 0};
    out[0] = m.x, out[1] = m.y, out[2] = m.z, out[3] = 0.0f;
}

// The motion is the whole difference from the body's current place, and the target is kept so that
// FindWall can measure how much of it was left undone. Without a body no move becomes pending.
void Collision::MoveBodyTo(const float* target) {
    wall_ = WallContact{};
    movePending_ = false;
    if (shape_ == nullptr) return;
    for (int k = 0; k < 3; ++k) moveTarget_[k] = target[k];
    moveTarget_[3] = 0.0f;
    movePending_ = true;
    const ct::vec4 at = shape_->position;
    shape_->SetCharacterMotion(ct::vec4{target[0] - at.x, target[1] - at.y, target[2] - at.z, 0.0f});
}

void Collision::TeleportBody(const float* target) {
    if (shape_ == nullptr) return;
    // A body put somewhere else drops the move it was sent on: its end is no wall's measure any more.
    movePending_ = false;
    wall_ = WallContact{};
    shape_->SetCharacterPosition(motion_collision_impl::ToVec(target));
}

bool Collision::QueryHandle(ct::hit_result* result, const ct::segment& segment) const {
    const int32_t handle = motion_collision_impl::StageCollisionHandle();
    if (handle == motion_collision_impl::kNoStageHandle) return false;
    return ct::segment_cast_handle(result, segment, queryMask_, uint32_t(handle)) != 0;
}

// The argument matters just while the record is dirty; a clean record is returned even if it was
// computed from another top.
const GroundInfo& Collision::GetGround(const float* top) {
    if (ground_.dirty) ground_.Compute(top);
    return ground_;
}

// Supplies the ground from outside as a hit at p with the up normal. Forgetting the filed query
// keeps a later CollectGroundQuery from overwriting it.
void Collision::SetGround(const float* p) {
    pendingQuery_ = 0;
    std::memset(&ground_.hit, 0, sizeof ground_.hit);
    ground_.hit.position = {p[0], p[1], p[2], p[3]};
    ground_.hit.point = ground_.hit.position;
    ground_.hit.normal = {0.0f, 1.0f, 0.0f, 0.0f};
    ground_.hit.flags = ct::kHitFlag;
    ground_.hit.attribute = 0;
    ground_.dirty = 0;
}

// A new request replaces the stored handle, so the result of an uncollected earlier one is not
// read.
void Collision::RequestGroundQuery(const float* p) {
    float offset[4];
    GetProbeOffset(offset);
    const ct::vec4 top{p[0] + offset[0], p[1] + offset[1], p[2] + offset[2], 0.0f};
    const ct::segment seg = ct::make_segment(top, ct::vec4{top.x, top.y - kGroundProbeLength, top.z, 0.0f}, 0.0f);
    // Without a loaded stage the cast goes against every collision set.
    const int32_t handle = motion_collision_impl::StageCollisionHandle();
    pendingQuery_ = RequestSegmentCast(seg, queryMask_, handle == motion_collision_impl::kNoStageHandle ? kSegmentCastAllSets : handle);
}

void Collision::CollectGroundQuery() {
    if (pendingQuery_ == 0) return;
    const ct::hit_result* result = WaitSegmentCast(pendingQuery_);
    if (result != nullptr && (result->flags & ct::kHitFlag) != 0) {
        ground_.hit = *result;
    } else {
        // Below where the owner stands now: in cylinder mode the stored position lags until the next sync.
        float offset[4];
        GetProbeOffset(offset);
        const float* at = owner_ != nullptr ? owner_->position : position_;
        const float top[4] = {at[0] + offset[0], at[1] + offset[1], at[2] + offset[2], 0.0f};
        ground_.SetMiss(top);
    }
    ground_.dirty = 0;
    pendingQuery_ = 0;
}

// With drop set the filed query is forgotten, and CollectGroundQuery then leaves the ground record
// as it is.
void Collision::ResetQuery(bool drop) {
    if (drop) pendingQuery_ = 0;
    Rebuild();
}

void Collision::SetOffset(const float* offset) {
    for (int k = 0; k < 4; ++k) offset_[k] = offset != nullptr ? offset[k] : 0.0f;
}

}  // namespace Motion
