// The per-frame passes of a reactive object around the physics step, its throw and flight: steering,
// timers, the pose copied from the main actor, contacts and landings, rest, and the world box.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "engine/collision/world_queries.h"
#include "src/effect/track_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/story/chapter_record.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/fragment_object.h"
#include "src/reactive_object/reactive_actor.h"
#include "src/reactive_object/reactive_effect_strategies.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/reactive_pre_physics.h"
#include "src/scene/pickup_batch.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/vosk_physics/shape_desc_helpers.h"

namespace {
namespace robj_update {

constexpr float kFadeFrames = 30.0f;
constexpr float kCalmSpeed2 = 0.000025f;      // 0.005 a frame on each axis, squared
constexpr float kCalmAxisDot = 0.9998477f;    // cos 1 degree
constexpr int32_t kCalmFramesToRest = 60;

// Column `axis` of the rotation matrix of quaternion q (x, y, z, w).
void Axis(const float q[4], int axis, float out[3]) {
    // The quaternion must have unit length. An axis other than 0 or 1 gives the Z column.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    switch (axis) {
    case 0:
        out[0] = 1 - 2 * (y * y + z * z), out[1] = 2 * (x * y + z * w), out[2] = 2 * (x * z - y * w);
        break;
    case 1:
        out[0] = 2 * (x * y - z * w), out[1] = 1 - 2 * (x * x + z * z), out[2] = 2 * (y * z + x * w);
        break;
    default:
        out[0] = 2 * (x * z + y * w), out[1] = 2 * (y * z - x * w), out[2] = 1 - 2 * (x * x + y * y);
        break;
    }
}

constexpr float kFlatHalfHeight = 0.06f;
// The square of kPushLength (0.04 * 0.04); the two must change together.
constexpr float kPushLeast2 = 0.0016f;
constexpr float kPushLength = 0.04f;
constexpr float kImpactCooldown = 12.0f;
constexpr uint32_t kImpactProbeMask = 64;
constexpr float kOutOfWorldLifetime = 120.0f;
constexpr float kHomingPush = 4.0f;
constexpr float kHomingNear2 = 0.04f;
constexpr float kHomingLeast = 1.0f / 65536.0f;
constexpr uint8_t kFlightKeepsGroup = 6;
constexpr uint8_t kSwungTrailClass = 2;
constexpr uint32_t kRowBBreaksOnLanding = 0x4000;
constexpr uint32_t kRowBDrawModeSwitch = 0x200;
constexpr uint32_t kRowAThrowWhenFixed = 0x200000;
constexpr uint32_t kStateParked = 1u << 24;
constexpr uint32_t kLyingDrawMode = 4;
constexpr int32_t kImpactCueCategory = 18;
constexpr uint32_t kQuietKindA = 13;  // contacts with entities of these kinds keep an object quiet
constexpr uint32_t kQuietKindB = 55;
constexpr int32_t kStoryChaseFlag = 5;
constexpr int32_t kStoryKnockedFlag = 1407;

bool ChaseMission() {
    return IsMissionFlagBit31() != 0 && (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0);
}

// The scaled length of this frame, so timers slow down with the action clock; without a manager
// each call counts as one whole frame.
float Step() { return g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f; }

// The wanted value of an area whose resting objects stay drawn; in any other area they are not drawn.
constexpr int32_t kAreaKeepsObjects = 1;

// Null when the action is absent or of another type, so callers test the result.
const CActionStage* Stage() { return dynamic_cast<const CActionStage*>(GetActionById(kStageActionId)); }

Fighter* FighterIn(uint8_t slot) {
    if (slot == 255) return nullptr;
    CActionFighterManager* fighters = GetFighterManager();
    return fighters != nullptr ? fighters->GetFighter(slot) : nullptr;
}

// The rotation that points the object's +Y axis along v, its +X axis level.
void AimedRotation(const float v[4], float q[4]) {
    float yaw = 0.0f, pitch = 0.0f;
    // With a yaw of 0 and a pitch of 90 degrees the Y column below is (0, 0, 1). The X column has
    // no vertical part, whatever the angles.
    ops::DirectionToAngles(&pitch, &yaw, ct::vec4{v[0], v[1], v[2], 0.0f});
    const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
    // The images of the local axes X, Y, Z as the columns of a column-major matrix.
    const float m[16] = {cy, 0.0f, -sy, 0.0f, sy * sp, cp, cy * sp, 0.0f, sy * cp, -sp, cy * cp, 0.0f, 0, 0, 0, 1};
    robj_actor::QuatOfMatrix(m, q);
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A zero quaternion is left as it is instead of being divided by zero.
    if (n > 0.0f)
        for (int i = 0; i < 4; ++i) q[i] /= n;
}


}  // namespace robj_update
}  // namespace

// ---- The world box.

void RefreshWorldBox() { ReactiveObjectsPrePhysics(); }
// While the flag is 0, PostUpdate skips its out-of-world test.
void InvalidateWorldBox() { g_ReactiveWorldBounds.valid = 0; }

// ---- Update.

void reactive_object::Update() {
    // May end a little below zero, which is why PlayImpactEffects tests for a value above zero.
    if (impact_cooldown > 0.0f) impact_cooldown -= robj_update::Step();
    ops::ActorShape* actor = MainActor();
    // A restricted object drives its actor: the actor is put at the object's centre with no
    // motion, and PostUpdate does not copy its pose back.
    if (state & kObjRestricted) {
        if (actor != nullptr) {
            const EntityVec4 c = LocalPointToWorld();
            actor->SetPositionMotion(ct::vec4{c.x, c.y, c.z, 0.0f}, ct::vec4{});
        }
    } else if (!(state & (kObjHeld | kObjDormant))) {
        if (RenderRecord() != nullptr) {
            // An aimed object turns with its velocity instead of with the actor. The velocity used
            // here is the one stored by the previous pass, as the actor's motion is read only
            // below.
            if (state & kObjAimed) {
                float q[4];
                robj_update::AimedRotation(velocity, q);
                SetRotation(q);
            }
            // Must come before the actor's motion overwrites velocity, or the value of the
            // previous frame is lost.
            std::memcpy(prev_velocity, velocity, sizeof velocity);
            if (actor != nullptr) {
                robj_actor::Store(actor->GetMotion(), velocity);
                auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
                // The contact bit comes from the last PostUpdate, so an object in free flight is
                // not pushed by the stage.
                if ((state & kObjInContact) && stage != nullptr) {
                    EntityVec4 p;
                    GetPosition(&p);
                    const float at[4] = {p.x, p.y, p.z, p.w};
                    if (const float* v = stage->TestSuiteStagePoint(at)) {
                        ct::vec4 push{v[0], v[1], v[2], 0.0f};
                        const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
                        // A short push is stretched to 0.04: (0.01, 0, 0) is multiplied by 4. A
                        // zero push has no direction to stretch and becomes 0.04 along +X.
                        if (!(l2 > robj_update::kPushLeast2)) {
                            const float l = std::sqrt(l2);
                            push = l > 0.0f ? push * (robj_update::kPushLength / l)
                                            : ct::vec4{robj_update::kPushLength, 0.0f, 0.0f, 0.0f};
                        }
                        actor->SetAcceleration(&push);
                    }
                }
                // Comes before UpdateMotion, as the stage push does, so that both are handed over
                // by the time the actor's motion is updated.
                HomingNudge();
                actor->UpdateMotion();
            }
        }
        // Settling ends once the proximity query finds nobody near.
        if ((state2 & kObj2SleepRequested) && queryHandle != 0) {
            const PickupResult* found = GetPickupResult(uint32_t(queryHandle));
            // Only the upper 32 bits of the mask count as somebody near. A null result decides
            // nothing, so the object goes on settling and asks again next frame.
            if (found != nullptr && (found->nearMask >> 32) == 0) {
                state2 &= ~(kObj2SleepRequested | kObj2Settling);
                SetNormalGroup();
            }
        }
        if (!(state2 & (kObj2SleepRequested | kObj2FlatChecked)) && (state2 & kObj2Flat) && (state & kObjAtRest)) {
            // Set before the measurement, so that the height is worked out once for a resting
            // object, whatever the answer. The end of a flight clears it for most classes.
            state2 |= kObj2FlatChecked;
            if (FlatHalfHeight() < robj_update::kFlatHalfHeight) SetSettleGroup();
        }
    }
    // Lifetime and effects advance for held and restricted objects too, so these calls stay
    // outside the branches above.
    UpdateLifetime();
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->Tick();
    // A vanished holder lets go of what it held (a dropped object keeps its holder until it lands).
    if (holder_slot != 255 && (state & kObjHeld) && robj_update::FighterIn(holder_slot) == nullptr) {
        // The slot is cleared first, so Release already finds no holder.
        holder_slot = 255;
        Release(0);
    }
    // HomingNudge does nothing for slot 255, so a target that has gone ends the homing.
    if (homing_slot != 255 && robj_update::FighterIn(homing_slot) == nullptr) homing_slot = 255;
}

float reactive_object::FlatHalfHeight() {
    // The render record's world-aligned half height: the model's half extents turned by the rotation.
    const geomRigidMesh* g = RenderRecord();
    // With no record the height is 0, which is below the limit that Update compares with.
    if (g == nullptr) return 0.0f;
    const float h[3] = {g->LocalBox().halfExtents.x, g->LocalBox().halfExtents.y, g->LocalBox().halfExtents.z};
    float x[3], y[3], z[3];
    const float ux[3] = {1, 0, 0}, uy[3] = {0, 1, 0}, uz[3] = {0, 0, 1};
    robj_actor::RotateByQuat(rotation, ux, x);
    robj_actor::RotateByQuat(rotation, uy, y);
    robj_actor::RotateByQuat(rotation, uz, z);
    // Each half extent counts by how far its axis points up or down. A box of (0.5, 0.02, 0.1)
    // lying level gives 0.02; with its X axis upright it gives 0.5.
    return std::fabs(x[1]) * h[0] + std::fabs(y[1]) * h[1] + std::fabs(z[1]) * h[2];
}

// ---- Post-update.

void reactive_object::PostUpdate() {
    ops::ActorShape* actor = MainActor();
    if (!(state & (kObjHeld | kObjRestricted))) {
        if (RenderRecord() != nullptr && actor != nullptr) {
            // While the object is aimed, Update sets its rotation from the velocity, and copying
            // the actor's here would undo that.
            if (!(state & kObjAimed)) {
                float q[4];
                robj_actor::Store(actor->GetOrientation(), q);
                SetRotation(q);
            }
            const ct::vec4 at = actor->GetPosition();
            float off[3];
            robj_actor::RotateByQuat(rotation, centre_offset, off);
            // The actor sits at the object's centre, so the turned offset is taken off to find the
            // origin; the rotation must be set before this. An actor at height 2 with an unturned
            // offset of 0.5 up puts the object at 1.5.
            SetPosition(EntityVec4{at.x - off[0], at.y - off[1], at.z - off[2], 0.0f});
            if (!(state & kObjNoWorldFade) && g_ReactiveWorldBounds.valid) {
                EntityVec4 p;
                GetPosition(&p);
                const ct::set_bounds& box = g_ReactiveWorldBounds.bounds;
                const bool outside = std::fabs(p.x - box.centre.x) > box.half.x ||
                                     std::fabs(p.y - box.centre.y) > box.half.y ||
                                     std::fabs(p.z - box.centre.z) > box.half.z;
                // Starts only when no lifetime is running; otherwise each frame outside would
                // restart the countdown and the object would never go.
                if (outside && lifetime <= 0.0f) lifetime = robj_update::kOutOfWorldLifetime;
            }
            const uint32_t contact = robj_actor::ContactBits(actor);
            // Sounds and particles belong to a new contact, so this test comes before
            // kObjInContact is set below. It also comes before CheckFirstContact, so the contact
            // that ends the quiet state is itself silent.
            if ((contact & robj_actor::kContactAny) && !(state & (kObjAtRest | kObjInContact))) PlayImpactEffects();
            if (contact != 0) {
                if (state2 & kObj2Quiet) CheckFirstContact();
                state &= ~kObjAimed;
                // The fighter that last held the object: the flight's end forgets it, so it is found first.
                Fighter* holder = robj_update::FighterIn(holder_slot);
                if (state & kObjFlying) {
                    EndFlight();
                    state |= kObjStartTrack;
                    // All classes but 6 ask to settle after a flight and have their flatness
                    // measured again once at rest.
                    if (WeaponType() != robj_update::kFlightKeepsGroup)
                        state2 = (state2 & ~kObj2FlatChecked) | kObj2SleepRequested;
                    if (state2 & kObj2SleepRequested) SetSettleGroup();
                } else if (holder_slot != 255) {
                    // A drop keeps its holder until here, so that the landing is credited; then it goes.
                    holder_slot = 255;
                }
                if (state & kObjLandingPending) {
                    // Cleared first, so that a landing is settled once for each throw, however
                    // long the contact lasts.
                    state &= ~kObjLandingPending;
                    const bool byPlayer = holder != nullptr && holder->IsPlayer() != 0;
                    // Such a row breaks at the first landing whatever durability is left, and its
                    // broken form takes over.
                    if (state & kObjBreaksOnLanding) {
                        if (byPlayer) {
                            AwardBreakPoints();
                            CountBrokenPlacedObject(this);
                        }
                        const EntityVec4 c = LocalPointToWorld();
                        const float point[4] = {c.x, c.y, c.z, 1.0f};
                        PlayBreakEffects(point);
                        if (reactive_object* replacement = SpawnBrokenForms()) replacement->Activate();
                    } else if (!(robj_update::ChaseMission() && (state2 & kObj2ModeTwoListed))) {
                        // Ten stored tenths are one unit of the row's durability, so a row of 3
                        // goes from 30 to 20. Points are given only when this landing broke the
                        // object and a player was its holder.
                        if (ChangeDurabilityAtCentre(-10) && byPlayer) {
                            AwardBreakPoints();
                            CountBrokenPlacedObject(this);
                        }
                    }
                }
                if (!(state & kObjBroken)) NotifyContact();
                // Set last, so that the next frame sees the contact as an old one and stays
                // silent.
                state |= kObjInContact;
            } else {
                state &= ~kObjInContact;
            }
            RestTest();
            StoryKnockCheck();
        }
        // UpdateTrack reads the record's world matrix, so the pose is synced before the trail is
        // sampled.
        SyncPose(1);
        if (WeaponType() == robj_update::kSwungTrailClass) UpdateTrack();
        if (const CActionStage* stage = robj_update::Stage()) {
            const EntityVec4 c = LocalPointToWorld();
            const float at[4] = {c.x, c.y, c.z, 1.0f};
            stage_cell = stage->FindCell(stage_cell, at);
        }
    }
    // Held objects stop here: neither the area hiding nor the sound bookkeeping below touches
    // them.
    if (state & kObjHeld) return;
    const CActionStage* stage = robj_update::Stage();
    if (stage == nullptr) return;
    // A resting object in an area that the stage no longer wants kept is left undrawn.
    if (state & kObjAtRest) {
        const int32_t index = stage->FindAreaIndex(stage_cell);
        geomRigidMesh* g = RenderRecord();
        if (index >= 0 && size_t(index) < stage->streaming.areas.size() && g != nullptr) {
            const stage::CStageArea* area = stage->streaming.areas[size_t(index)].get();
            // The option hides for one frame, so it is set again on each pass while the area is
            // not wanted.
            if (area != nullptr && area->want != robj_update::kAreaKeepsObjects) g->m_options |= kMeshOptHideOneFrame;
        }
    }
    // A landing may have broken the object and taken its body: the actor is looked up again.
    ops::ActorShape* live = MainActor();
    if (live != nullptr && robj_actor::IsSwitchedOff(live)) live->Enable();
    if (setup_pending) return;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return;
    // Battles and chases keep the kind's sounds in use for the objects of the stage's active areas only.
    const bool wanted = stage->IsInActiveArea(stage_cell) &&
                        ((arms->battleFlag != 0 && IsMissionFlagBit30() != 0) || robj_update::ChaseMission());
    if (wanted) {
        // The state bit records that this object has asked for the sounds. It keeps each request
        // matched by one drop instead of asking again every frame.
        if (!(state & kObjHoldsSounds)) AcquireReactiveObjectSounds(kind, 0);
        state |= kObjHoldsSounds;
    } else if (state & kObjHoldsSounds) {
        DropReactiveObjectSounds(kind);
        state &= ~kObjHoldsSounds;
    }
}

void reactive_object::StoryKnockCheck() {
    static const uint8_t kNone[16] = {};
    if (RenderRecord() == nullptr || std::memcmp(g_StoryKnockWeaponKindKey, kNone, 16) == 0 ||
        std::memcmp(params.key, g_StoryKnockWeaponKindKey, 16) != 0)
        return;
    if (!CScenarioState::TestNamedFlag(robj_update::kStoryChaseFlag, 1) || GetChapterRecordKind() != 3 ||
        GetChapterRecordValue() != 0)
        return;
    // The chase must have state bit 0x2 set and bit 0x8 clear.
    CActionChase* chase = GetChaseAction();
    if (chase == nullptr || !(chase->stateByte & 0x2) || (chase->stateByte & 0x8)) return;
    // Knocked over: the object's up axis leans more than 60 degrees from upright.
    const float up[3] = {0, 1, 0};
    float turned[3];
    robj_actor::RotateByQuat(draw_rotation, up, turned);
    // turned[1] is the cosine of the lean: 70 degrees gives 0.34 and sets the flag, 45 gives 0.71
    // and does not. Nothing here clears the flag when the object is upright again.
    if (turned[1] < 0.5f) CScenarioState::SetNamedFlag(robj_update::kStoryKnockedFlag, 1);
}

void reactive_object::CheckFirstContact() {
    ops::ActorShape* actor = MainActor();
    if (actor == nullptr || !(robj_actor::ContactBits(actor) & robj_actor::kContactBody)) return;
    // The top byte of the contact id is the entity's kind: 0x0D000012 gives 13 and keeps the
    // object quiet, while 0x0E000012 gives 14 and ends the quiet state.
    const uint32_t kindByte = uint32_t(robj_actor::ContactId(actor)) >> 24;
    if (kindByte != robj_update::kQuietKindA && kindByte != robj_update::kQuietKindB) state2 &= ~kObj2Quiet;
}

void reactive_object::NotifyContact() {
    // PostUpdate calls this on every pass with contact while the object is unbroken, so an effect
    // can get OnLanded many frames in a row.
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->OnLanded();
}

void reactive_object::PlayImpactEffects() {
    // A blocked impact returns before the cooldown is set, so it does not delay the next one.
    if (IsHActActive() || (state2 & kObj2Quiet) || impact_cooldown > 0.0f) return;
    const EntityVec4 c = LocalPointToWorld();
    const float at[4] = {c.x, c.y, c.z, 1.0f};
    if (param != nullptr && param->sound_ids[2] != -1)
        snd_cue::PlayAtPosition(uint32_t(param->sound_ids[2]), at, nullptr, 0, robj_update::kImpactCueCategory);
    if (param != nullptr && param->effect_ids[3] != -1) {
        if (CActionPtcMan* ptc = GetPtcManager()) {
            // The particle sits on the collision point below the centre when there is one.
            ct::vec4 ground{};
            const bool onGround = ct::point_probe(ct::vec4{at[0], at[1], at[2], 1.0f}, robj_update::kImpactProbeMask, &ground, nullptr);
            const float px = onGround ? ground.x : at[0], py = onGround ? ground.y : at[1], pz = onGround ? ground.z : at[2];
            // No rotation, with the position in the last four values; without a ground hit the
            // particle stays at the object's centre.
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, px, py, pz, 1};
            if (CPtcInstance* p = ptc->Play(uint32_t(param->effect_ids[3]), this)) {
                p->SetMatrix(m);
                const ArmsColour colour = ArmsEffectColour(*param, 3);
                const float rgba[4] = {float(colour.r) / 255.0f, float(colour.g) / 255.0f, float(colour.b) / 255.0f, 0.0f};
                p->SetColour(rgba);
            }
        }
    }
    // Starts even when the row names neither a sound nor a particle.
    impact_cooldown = robj_update::kImpactCooldown;
}

void reactive_object::HomingNudge() {
    if (!robj_update::ChaseMission() || !(state & kObjFlying)) return;
    // The mask counts slots from the top bit: slot 0 is bit 31 and slot 3 is bit 28. A set bit
    // rules that fighter out as a target.
    if (homing_slot == 255 || (homing_mask & (1u << (31 - homing_slot))) != 0) return;
    if (homing_count >= homing_limit) return;
    ++homing_count;
    // Only the last three counted calls can push. With a limit of 10 the count must reach 8, so
    // calls 8, 9 and 10 get past this line. Calls are counted even when no push follows.
    if (homing_count + 2 < homing_limit) return;
    Fighter* target = robj_update::FighterIn(homing_slot);
    ops::ActorShape* actor = MainActor();
    if (target == nullptr || actor == nullptr) return;
    EntityVec4 t, p;
    target->GetPosition(&t);
    GetPosition(&p);
    // Heights are left out, so homing bends the flight sideways and never up or down.
    const ct::vec4 f{t.x - p.x, 0.0f, t.z - p.z, 0.0f};
    const ct::vec4 v = actor->GetMotion();
    const ct::vec4 flat{v.x, 0.0f, v.z, 0.0f};
    const float speed = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    const ct::vec4 d = speed > 0.0f ? flat * (1.0f / speed) : ct::vec4{0.0f, 0.0f, 1.0f, 0.0f};
    const float along = f.x * d.x + f.z * d.z;
    const ct::vec4 m = d * along;
    // Needs horizontal motion, as the direction above is only a stand-by value without it. The
    // size of the distance along the flight is used, so a target behind passes too.
    if (!(speed > 0.0f) || std::fabs(along) / speed < robj_update::kHomingLeast) return;
    // The part of the offset across the flight. Flying along +Z with the target at (3, 4) in x and
    // z, along is 4, side is (3, 0, 0) and the push becomes (4, 0, 0).
    const ct::vec4 side = f - m;
    const float side2 = side.x * side.x + side.z * side.z;
    // Within 0.2 sideways the flight is close enough; this also keeps the root below from being
    // zero.
    if (side2 < robj_update::kHomingNear2) return;
    ct::vec4 push = side * (robj_update::kHomingPush / std::sqrt(side2));
    actor->SetAcceleration(&push);
}

void reactive_object::UpdateTrack() {
    CActTrackManager* tracks = GetTrackManager();
    const uint32_t n = tracks != nullptr && kind >= 0 ? GetReactiveObjectPointCount(kind) : 0u;
    // Without a manager n is 0, so tracks is not null past this line.
    if (n == 0 || (track_handle < 0 && !(state & kObjStartTrack))) return;
    // The kind's trail points in the world (through the drawn pose when there is one), one shared buffer.
    static thread_local std::vector<std::array<float, 4>> points;
    // The buffer is shared by all objects updated on this thread, so its points hold only within
    // this call.
    points.resize(n);
    const geomRigidMesh* record = RenderRecord();
    for (uint32_t i = 0; i < n; ++i) {
        float p[4] = {0, 0, 0, 1};
        GetReactiveObjectPoint(kind, i, p);
        if (record != nullptr) {
            const float (&m)[4][4] = record->WorldMatrix();
            // Row-vector order: the axes are the first three rows of the matrix and the position
            // is the fourth. Without a record the points stay in the object's own space.
            for (int c = 0; c < 3; ++c) points[i][size_t(c)] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
            points[i][3] = 1.0f;
        } else {
            for (int c = 0; c < 4; ++c) points[i][size_t(c)] = p[c];
        }
    }
    const auto* samples = reinterpret_cast<const float (*)[4]>(points.data());
    // A start request waits until there is a holder or a running track. It then acts on the
    // handle: -2 creates a track, -1 or a free track only resets the handle to -2, and a running
    // track is ended.
    if ((state & kObjStartTrack) && (holder_slot != 255 || track_handle >= 0)) {
        state &= ~kObjStartTrack;
        if (track_handle == -2) {
            char name[16];
            // All 16 bytes of the key are copied and no terminator is added.
            std::memcpy(name, params.key, sizeof name);
            track_handle = tracks->CreateTrackForObject(n, samples, name, int32_t(holder_slot));
        } else if (track_handle == -1 || tracks->IsTrackFree(track_handle)) {
            track_handle = -2;
        } else {
            tracks->EndTrack(track_handle);
        }
    }
    if (track_handle >= 0) {
        // An ended track keeps its handle until the manager reports it free; only then does it
        // become -2, ready for a new one.
        if (tracks->IsTrackFree(track_handle))
            track_handle = -2;
        else
            tracks->AddPoints(track_handle, n, samples);
    }
}

// ---- Throw.

void reactive_object::Throw(const float v[4], const float spin[4], int32_t throwArg, int32_t aimAlongVelocity,
                            int32_t throwFlag, int32_t poseFlag) {
    struckFighters = 0;  // a new flight may strike the fighters the last one struck
    // A restricted object stays put unless its row allows the throw; its gauge, flight and landing
    // bits are then left alone.
    if ((state & kObjRestricted) && !RowFlagA(robj_update::kRowAThrowWhenFixed)) return;
    if (state & kObjOnGauge) {
        state &= ~kObjOnGauge;
        ClearGauge();
    }
    state &= ~(kObjHeld | kObjEquipSlotValid);
    // PostUpdate waits for this bit to settle the landing at the first contact after the throw.
    state |= kObjLandingPending;
    if (RowFlagB(robj_update::kRowBBreaksOnLanding)) state |= kObjBreaksOnLanding;
    throw_arg = uint32_t(throwArg);
    if (throwFlag != 0) state |= kObjThrowFlag;
    // Comes before Launch, which chooses the body's group by kObjFlying.
    BeginFlight();
    state |= kObjStartTrack;
    for (genericEffectBase* e : effects)
        if (e != nullptr) e->OnDropped();
    Launch(v, spin, aimAlongVelocity, poseFlag);
}

void reactive_object::Launch(const float v[4], const float spin[4], int32_t aimAlongVelocity, int32_t poseFlag) {
    RemoveStaticCollision();
    ClearLayoutVisibility();
    // With rest and restriction gone, Update and PostUpdate take the object's pose from its actor
    // again.
    state &= ~(kObjHeld | kObjAtRest | kObjRestricted | kObjEquipSlotValid);
    state2 &= ~(kObj2Quiet | kObj2Settling);
    calm_frames = 0;
    equip_slot = 7;  // no equipment slot
    // The throw is added to the motion the object already has: 0.1 plus a throw of 0.2 gives 0.3.
    // The aim below must use this sum, so it comes after.
    for (int i = 0; i < 3; ++i) velocity[i] += v[i];
    if (aimAlongVelocity != 0) {
        state |= kObjAimed;
        robj_update::AimedRotation(velocity, rotation);
    }
    Activate();
    if (body_block.bodies != nullptr) {
        // An object can have its body block but no first body yet; one is made if the kind's mesh
        // is there, and the actor is still tested before use.
        if (body_block.bodies[0] == nullptr)
            if (CMesh* mesh = GetReactiveObjectMesh(kind)) CreateBody(mesh);
        if (ops::ActorShape* actor = MainActor()) {
            // A body made for this flight (here or by the wake-up above) takes the flight's group: a weapon
            // of class 6 flies in the normal group, every other one in the settling group.
            if (state & kObjFlying) {
                if (WeaponType() == robj_update::kFlightKeepsGroup)
                    SetNormalGroup();
                else
                    SetSettleGroup();
            }
            actor->Enable();
            const EntityVec4 c = LocalPointToWorld();
            // The actor is placed at the object's centre, the point from which PostUpdate later
            // works back to the origin. The last argument is 1 only for an unaimed throw with
            // poseFlag set.
            actor->SetPose(ct::vec4{c.x, c.y, c.z, 0.0f}, robj_actor::Vec(velocity), robj_actor::Vec(rotation),
                           !(state & kObjAimed) && poseFlag != 0 ? 1 : 0);
            actor->AddLocalSpin(robj_actor::Vec(spin));
        }
    }
    state &= ~kObjHeldLook;
    if (geomRigidMesh* g = RenderRecord()) {
        g->m_options &= ~kMeshOptFixedOpacity;
        // A parked object keeps this shadow option through the launch.
        if (!(state & robj_update::kStateParked)) g->m_options &= ~kMeshOptShadowAboveCamera;
        if (RowFlagB(robj_update::kRowBDrawModeSwitch)) g->m_shadowKind = robj_update::kLyingDrawMode;
    }
}

void reactive_object::UpdateLifetime() {
    // Zero or less means no time limit. An expired lifetime therefore returns here from then on,
    // while the disposal request stays set.
    if (!(lifetime > 0.0f)) return;
    lifetime -= g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    if (lifetime <= 0.0f) state |= kObjDisposeRequested;
    if (lifetime < robj_update::kFadeFrames) {
        // The opacity limit falls in a straight line over the last 30 frames: 15 left gives 0.5.
        // The fmax keeps it at 0 when the last step overshoots.
        if (geomRigidMesh* g = RenderRecord()) g->m_maxOpacity = std::fmax(lifetime, 0.0f) * (1.0f / robj_update::kFadeFrames);
    }
}

void reactive_object::RestTest() {
    bool calm = true;
    for (int i = 0; i < 3; ++i) calm = calm && velocity[i] * velocity[i] <= robj_update::kCalmSpeed2;
    // All three axes are compared because a turn leaves its own axis unchanged: 2 degrees about Y
    // keeps Y at a dot of 1 but brings X down to 0.9994, below the limit.
    for (int axis = 0; axis < 3 && calm; ++axis) {
        float a[3], b[3];
        robj_update::Axis(rotation, axis, a);
        robj_update::Axis(prev_rotation, axis, b);
        calm = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] >= robj_update::kCalmAxisDot;
    }
    // One restless pass takes the object out of rest and starts the count again, so the 60 calm
    // passes must follow one another.
    if (!calm) {
        state &= ~kObjAtRest;
        calm_frames = 0;
        return;
    }
    if ((state & kObjAtRest) != 0) return;
    if (++calm_frames >= robj_update::kCalmFramesToRest) state |= kObjAtRest;
}

fragment_object::fragment_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {
    // Without this bit cleared, Update would skip the fragment's motion; a fragment is to move as
    // soon as it exists.
    state &= ~kObjDormant;
    state |= kObjFragment;
    static const uint8_t kNone[16] = {};
    const bool designated = key != nullptr && std::memcmp(g_ShortFragmentKindKey, kNone, 16) != 0 &&
                            std::memcmp(key, g_ShortFragmentKindKey, 16) == 0;
    // The designated kind lives at most kShortLifetime and every other fragment at least
    // kLeastLifetime, both measured against the lifetime that the base constructor left. A null
    // key counts as not designated.
    lifetime = designated ? std::fmin(lifetime, kShortLifetime) : std::fmax(lifetime, kLeastLifetime);
}
