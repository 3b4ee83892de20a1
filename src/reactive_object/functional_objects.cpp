// What the reactive objects with a function of their own add to the object: the bomb's fuse and blast, the
// chainsaw's engine sound, the motion object's authored roll and break, the spray clouds and liquid, the
// swinging bag and the auto-pickup item that drops to the ground and is collected by touch.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/world_queries.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "engine/model/motion_sample.h"
#include "engine/model/matrix_stack.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/hact/hact_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/functional_objects.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_actor.h"
#include "src/reactive_object/reactive_effect_strategies.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/vosk_physics/actor_shape.h"

namespace {
namespace special {

// Gives several kinds of reactive object their own per-frame behaviour, mostly by overriding
// Update and then handing on to the base class. Bombs and spray liquid watch a timer or their
// actor's contacts and end in BurstAt, which places the companion or requests disposal. Looping
// sounds are held by handle, with kNoSound meaning none, and are stopped both on release and on
// destruction. Time comes from SpecialFrameStep where it is scaled, and ground heights from a
// query that can be exchanged. Missing rows, managers, actors or resources are mostly handled by
// skipping the step that needs them.
constexpr int32_t kContinueScreenId = 62;
constexpr int32_t kGameOverScreenId = 69;
constexpr int32_t kFinishBattleEffectId = 118;
constexpr uint32_t kNoSound = 0xFFFFFFFFu;
constexpr uint32_t kGroundMask = 64;
constexpr uint32_t kRowNoEngineSound = 0x1000;
constexpr int32_t kTriggerAlways = 7;
constexpr int32_t kTriggerLanded = 8;

// On a miss it returns false without touching hit or normal, so callers can fill in defaults
// beforehand.
bool DefaultGround(const float point[4], float hit[4], float normal[4]) {
    ct::vec4 at{}, up{};
    if (!ct::point_probe(ct::vec4{point[0], point[1], point[2], 1.0f}, kGroundMask, &at, &up)) return false;
    hit[0] = at.x, hit[1] = at.y, hit[2] = at.z, hit[3] = 1.0f;
    normal[0] = up.x, normal[1] = up.y, normal[2] = up.z, normal[3] = 0.0f;
    return true;
}
// Never null: it starts as the default, and SetSpecialGroundQuery puts the default back when given
// null.
SpecialGroundQuery g_ground = &DefaultGround;

// The handle is a copy, so whatever IsPlaying does through the pointer cannot change the caller's
// handle.
bool SoundPlays(uint32_t handle) { return handle != kNoSound && snd_cue::IsPlaying(&handle) != 0; }
// The handle is reset even when the sound has already ended, which makes a second call harmless.
// The release and destructor paths both depend on that.
void StopSound(uint32_t* handle) {
    if (SoundPlays(*handle)) snd_cue::Stop(*handle, 0);
    *handle = kNoSound;
}
void PositionOf(reactive_object* o, float out[4]) {
    EntityVec4 p;
    o->GetPosition(&p);
    out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = 1.0f;
}

Fighter* FighterInSlot(int32_t slot) {
    CActionFighterManager* m = GetFighterManager();
    return m != nullptr && slot >= 0 && slot < kFighterSlots ? m->GetFighter(slot) : nullptr;
}

// The fighter slot of a touched body: bit 0 of the contact with an entity of the fighters' kind, else -1.
int32_t TouchedFighterSlot(uint32_t contact, uint32_t contactId) {
    // The top byte of the contact id is the entity's kind. It is compared before the lookup, and
    // the cast then confirms the type, so a body that is no longer registered gives -1.
    if (!(contact & 1u) || (contactId >> 24) != kFighterEntityKind || g_pEntityManager == nullptr) return -1;
    const auto* f = dynamic_cast<const Fighter*>(g_pEntityManager->FindById(contactId));
    return f != nullptr ? f->GetSlot() : -1;
}

bool KeyIsKindName(const uint8_t key[16], const char* name) {
    // A null or empty name matches no key, so a setting left blank switches its special case off.
    if (name == nullptr || name[0] == '\0') return false;
    uint8_t k[16];
    MakeUpperNameKey16(name, k);
    return std::memcmp(k, key, 16) == 0;
}

bool HeatActionActiveOrReserved() {
    auto* h = dynamic_cast<CActionHActManager*>(GetActionById(kHActManagerAction));
    return h != nullptr && h->IsActiveOrReserved();
}

// The companion placement shared by the bomb and the spray liquid: a refusal deletes the object, an
// acceptance moves it onto the (possibly moved) point and turns it into its companion. The burst point
// is handed back.
void BurstAt(reactive_object* o, int32_t fighterSlot, const float fallback[4], float burstPoint[4]) {
    float point[4] = {fallback[0], fallback[1], fallback[2], 1.0f};
    if (fighterSlot != -1)
        if (Fighter* f = FighterInSlot(fighterSlot)) {
            EntityVec4 p;
            f->GetPosition(&p);
            point[0] = p.x, point[1] = p.y, point[2] = p.z;
        }
    // Copied before CanPlaceCompanion, which can alter the point, so the caller gets the place of
    // the burst and not the adjusted place of the companion.
    for (int i = 0; i < 4; ++i) burstPoint[i] = point[i];
    const int32_t answer = o->CanPlaceCompanion(point);
    if (answer < 0) {
        o->state |= kObjDisposeRequested;
        return;
    }
    // An answer of 0 moves the object to the point; a positive answer turns it into its companion
    // where it stands.
    if (answer == 0) o->SetPosition(EntityVec4{point[0], point[1], point[2], 1.0f});
    o->TransformIntoCompanion();
}

}  // namespace special
}  // namespace

// Without an action manager a step counts as one whole frame.
float SpecialFrameStep() { return g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f; }

// The sounds stay silent for as long as an action with either of the two screen ids exists.
bool SpecialSoundsSilenced() {
    return GetActionById(special::kContinueScreenId) != nullptr || GetActionById(special::kGameOverScreenId) != nullptr;
}

// Returns the query that was in place, so a caller can restore it later; null selects the default
// probe.
SpecialGroundQuery SetSpecialGroundQuery(SpecialGroundQuery query) {
    const SpecialGroundQuery previous = special::g_ground;
    special::g_ground = query != nullptr ? query : &special::DefaultGround;
    return previous;
}

bool SpecialGroundProbe(const float point[4], float hit[4], float normal[4]) { return special::g_ground(point, hit, normal); }

// ---- Trigger 7 and 8 effects

namespace {
namespace special {

// An always-on strategy for effect entry i of the row, started from the entry's start source.
reactive_effects::genericEffectBase* MakeAlwaysEffect(const reactive_object* o, int32_t i) {
    const ArmsColour c = ArmsEffectColour(*o->param, reactive_object::kFirstEntryEffect + i);
    // Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 become 0xFF8000.
    const int32_t colour = int32_t(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    reactive_effects::genericEffectBase* e = reactive_effects::CreateEffectStrategy(
        reactive_effects::kTriggerAlways, o->param->effect_ids[reactive_object::kFirstEntryEffect + i], colour);
    // Each entry has a pair in effect_slots, first the trigger and then the start source, so entry
    // 2 reads slots 4 and 5. When no strategy is made, null goes back and the caller's slot stays
    // empty.
    if (e != nullptr) e->Start(o->kind, o->param->effect_slots[2 * i + 1]);
    return e;
}

}  // namespace special
}  // namespace

void reactive_object::AttachTrigger7Effects() {
    if (param == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) {
        if (param->effect_ids[kFirstEntryEffect + i] == -1 || param->effect_slots[2 * i] != special::kTriggerAlways)
            continue;
        // Filling empty slots only makes a repeated call harmless: a running effect is neither
        // doubled nor restarted.
        if (effects[i] == nullptr) effects[i] = special::MakeAlwaysEffect(this, i);
    }
}

// To be called on landing. Effects with trigger 7 are deleted and those with trigger 8 begin. The
// latter also use the always-on strategy, since their condition has been met by the time they are
// made.
void reactive_object::SwitchTrigger7To8Effects() {
    if (param == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t type = param->effect_slots[2 * i];
        if (type == special::kTriggerAlways && effects[i] != nullptr) {
            delete effects[i];
            effects[i] = nullptr;
        } else if (type == special::kTriggerLanded && param->effect_ids[kFirstEntryEffect + i] != -1 &&
                   effects[i] == nullptr) {
            effects[i] = special::MakeAlwaysEffect(this, i);
        }
    }
}

// Without a main actor both the bits and the id are 0, which callers read as no contact.
uint32_t reactive_object::MainActorContact(uint32_t* contactId) const {
    const ops::ActorShape* actor = MainActor();
    if (contactId != nullptr) *contactId = actor != nullptr ? uint32_t(robj_actor::ContactId(actor)) : 0;
    return actor != nullptr ? robj_actor::ContactBits(actor) : 0;
}

// ---- Bomb

bomb_object::bomb_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {
    // A kind on this list ignores contact bit 0, because Update then tests bit 1 alone.
    for (const char* name : g_NonTriggeringBombKinds)
        if (special::KeyIsKindName(params.key, name)) triggerable = 0;
}

void bomb_object::Arm() {
    // The fuse is loaded when it is not already running, so a later release or throw does not
    // restart it: with 40 left of 90, it stays at 40. A row timer of 0 leaves the fuse off, and
    // then contact alone can set the bomb off.
    armed = 1;
    if (fuse <= 0.0f && param != nullptr) fuse = float(param->bomb_timer);
}

void bomb_object::Release(int32_t drop) {
    Arm();
    reactive_object::Release(drop);
}

void bomb_object::Throw(const float velocity[4], const float spin[4], int32_t throwArg, int32_t aimAlongVelocity,
                        int32_t throwFlag, int32_t poseFlag) {
    // Saved before the base Throw runs, so the thrower stays known whatever that call does to
    // holder_slot. Trigger reads it back.
    last_holder = holder_slot;
    Arm();
    reactive_object::Throw(velocity, spin, throwArg, aimAlongVelocity, throwFlag, poseFlag);
    SetNormalGroup();
}

uint8_t bomb_object::SetHolderSlot(uint32_t n) {
    const uint8_t slot = reactive_object::SetHolderSlot(n);
    last_holder = slot;
    return slot;
}

void bomb_object::CreateBodyFromModel(vqd::cgs_model* model) {
    // The base call comes first because it makes the main actor whose group and mask are adjusted
    // below.
    reactive_object::CreateBodyFromModel(model);
    SetNormalGroup();
    // Clears bits 0x200 and 0x40 and keeps the others: a mask of 0x3FF becomes 0x1BF.
    if (ops::ActorShape* actor = MainActor())
        if (special::KeyIsKindName(params.key, g_ReducedMaskBombKind)) actor->SetMask(actor->GetMask() & ~0x240u);
}

void bomb_object::Update() {
    if (fuse > 0.0f) {
        // With a fuse of 3 and a step of 1 the bomb goes off in the third call. Both triggers
        // return at once, because by then the object may have become its companion or be marked
        // for disposal.
        fuse -= SpecialFrameStep();
        if (fuse <= 0.0f) {
            Trigger(-1);
            return;
        }
    }
    if (armed != 0 && HasMainActor()) {
        uint32_t id = 0;
        const uint32_t contact = MainActorContact(&id) & (triggerable != 0 ? 3u : 2u);
        if (contact != 0) {
            // The slot is that of the fighter touched, or -1 when something else was hit. BurstAt
            // uses the fighter's position in the first case and the bomb's own centre in the
            // second.
            Trigger(special::TouchedFighterSlot(contact, id));
            return;
        }
    }
    reactive_object::Update();
}

void bomb_object::Trigger(int32_t fighterSlot) {
    // The holder lets go first.
    if (holder_slot != 255)
        if (Fighter* holder = special::FighterInSlot(holder_slot)) {
            // The hands are searched for this object, as the holder may carry something else in
            // the other one; the search ends with the first match.
            for (int32_t hand = 0; hand < 2; ++hand)
                if (holder->m_arms.GetObjectInHand(hand) == this) {
                    holder->m_arms.Drop(hand, 1);
                    break;
                }
        }
    // Names the last holder again before the burst. A set top bit means nobody and is stored as
    // 255, while a slot such as 3 is kept as it is.
    holder_slot = (last_holder & 0x80) != 0 ? 255 : uint8_t(last_holder);
    const EntityVec4 centre = LocalPointToWorld();
    const float fallback[4] = {centre.x, centre.y, centre.z, 1.0f};
    // The flag and the point record that and where the bomb went off, even when BurstAt then asks
    // for disposal.
    burst = 1;
    special::BurstAt(this, fighterSlot, fallback, burst_point);
}

// ---- Chainsaw

chainsaw_object::chainsaw_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {
    revving.stiffness = 0.25f;
    revving.damping = 0.5f;
}

chainsaw_object::~chainsaw_object() { StopEngine(); }

void chainsaw_object::StopEngine() { special::StopSound(&engine_sound); }

// Stops the loop before the base class lets go of its attachments. The destructor stops it again,
// which does nothing once the handle is cleared.
void chainsaw_object::ReleaseAttachments() {
    StopEngine();
    reactive_object::ReleaseAttachments();
}

void chainsaw_object::Update() {
    float position[4];
    special::PositionOf(this, position);
    // Any of these conditions ends the engine loop. When all have passed, the next branch finds no
    // playing sound and starts it again, so no separate resume is needed.
    if (running == 0 || IsHActActive() || SpecialSoundsSilenced()) {
        StopEngine();
    } else if (!special::SoundPlays(engine_sound) && param != nullptr && param->sound_ids[4] != -1 &&
               (param->flags_b & special::kRowNoEngineSound) == 0) {
        snd_cue::PlayAtPosition(uint32_t(param->sound_ids[4]), position, &engine_sound, 0, 18);
    }
    // Without a playing sound the revving is not stepped either, so its value and the boost count
    // wait until the engine is heard again.
    if (!special::SoundPlays(engine_sound)) return;
    StepRevving();
    // Clamped because the value follows its target through a spring and may leave the range 0 to
    // 1.
    snd_cue::SetAisac(engine_sound, 7, std::clamp(revving.current, 0.0f, 1.0f));
    snd_cue::SetPosition(engine_sound, position);
}

void chainsaw_object::StepRevving() {
    revving.target = 0.0f;
    // Slot 0 is left out, so a saw held there keeps the zero target, just as one without a holder
    // does.
    if (g_pActionManager != nullptr && GetFighterManager() != nullptr && holder_slot != 0)
        if (Fighter* f = special::FighterInSlot(holder_slot)) {
            if (f->motionPartState[5] == 2) {
                // Reloads the boost in each frame this part state lasts. Since one frame is used
                // up in the same call, 19 more follow at full revs while the fighter is in state
                // 3. In other states the boost is cleared at once.
                boost_frames = 20;
            } else if (f->GetState() == 3) {
                revving.target = 0.5f;
            } else {
                revving.target = 0.275f;
                boost_frames = 0;
            }
        }
    if (boost_frames > 0) {
        revving.target = 1.0f;
        --boost_frames;
    }
    revving.Step(0.0f);
}

// ---- Motion object

motion_object::~motion_object() { special::StopSound(&sound_handle); }

void motion_object::OnSetup() {
    // The start pose is taken before the base setup runs, and Update builds each later pose on it.
    GetPosition(&start_position);
    std::memcpy(start_rotation, rotation, sizeof start_rotation);
    reactive_object::OnSetup();
}

void motion_object::StartMotion(float yawArg, int32_t motionIndex) {
    // A call during play is ignored, so the yaw, the track and the registered id stay those of the
    // running motion.
    if (playing != 0) return;
    yaw = yawArg;
    motion_index = motionIndex;
    if (CActArmsDispose* arms = GetArmsDispose()) arms->AddMotionObjectId(int32_t(GetId()));
    playing = 1;
    motion_time = 0.0f;
    frame_count = 0;
    // Hidden because the pose is not set yet; Update places the object once the motion resource is
    // there.
    renderFlags |= kRenderHidden;
}

void motion_object::StopMotion() {
    if (playing == 0) return;
    if (CActArmsDispose* arms = GetArmsDispose()) arms->RemoveMotionObjectId(int32_t(GetId()));
    playing = 0;
    // Clearing the motion sends the next StartMotion through the loading branch of Update again.
    // The sound is left alone here, so ReleaseAttachments stops it separately.
    motion_data = nullptr;
}

void motion_object::ReleaseAttachments() {
    special::StopSound(&sound_handle);
    StopMotion();
    reactive_object::ReleaseAttachments();
}

namespace {
namespace special {

// Samples track `index` of the motion: position and rotation; false for a track the motion lacks.
bool SampleTrack(const vqd::cgs_motion* motion, int32_t index, float time, float position[4], float q[4]) {
    // The bounds check covers a negative index and a missing motion as well, which lets callers
    // treat all of them as a track that cannot play.
    if (motion == nullptr || index < 0 || uint32_t(index) >= motion->node_count) return false;
    vqd::cgs_channel_record record{};
    vqd::cgs_anim_track_sample(motion, uint32_t(index), time, 0x3, &record);
    std::memcpy(position, record.translation, 4 * sizeof(float));
    position[3] = 1.0f;
    // Bit 0 of the returned channels tells whether the track has a rotation; without one the
    // identity is used.
    if (record.channels & 1u)
        std::memcpy(q, record.rotation, 4 * sizeof(float));
    else
        q[0] = q[1] = q[2] = 0.0f, q[3] = 1.0f;
    return true;
}

const vqd::cgs_motion* KindMotion() {
    // Null while the resource or its first motion is not available. Update then keeps the object
    // hidden and tries again at the next call.
    const vqd::cgs_gmt_resource* r = GetReactiveObjectRockMotion();
    return r != nullptr && r->motion_count > 0 && r->motions != nullptr ? r->motions[0] : nullptr;
}

}  // namespace special
}  // namespace

void motion_object::Update() {
    if (playing == 0 || g_pActionManager == nullptr || GetActionById(kHActManagerAction) == nullptr) return;
    const bool heat = special::HeatActionActiveOrReserved();
    const bool silenced = SpecialSoundsSilenced();
    if (heat || silenced) {
        // Muted rather than stopped, so the loop carries on and can be turned up again without
        // restarting.
        if (sound_handle != special::kNoSound) snd_cue::SetVolume(sound_handle, 0.0f);
        renderFlags |= kRenderHidden;
    } else if (sound_handle != special::kNoSound) {
        snd_cue::SetVolume(sound_handle, 1.0f);
    }
    float position[4];
    special::PositionOf(this, position);
    if (motion_data == nullptr) {
        renderFlags |= kRenderHidden;
        const vqd::cgs_motion* m = special::KindMotion();
        float p[4], q[4];
        // A track the motion lacks, or a motion of no length, never plays: the object stops where it is.
        if (m != nullptr && (m->length <= 0 || !special::SampleTrack(m, motion_index, 0.0f, p, q))) {
            StopMotion();
            return;
        }
        if (m != nullptr) {
            motion_data = m;
            for (int pass = 0; pass < 2; ++pass) {
                SetPosition(EntityVec4{p[0], p[1], p[2], 1.0f});
                SetRotation(q);
            }
            SyncPose(0);
        }
    } else {
        bool reached = false;
        if (break_countdown > 0.0f) {
            // Counts calls, not scaled time. Reaching zero plays the break effects below, but the
            // motion itself goes on to its end.
            break_countdown -= 1.0f;
            if (break_countdown <= 0.0f) {
                break_countdown = 0.0f;
                reached = true;
            }
        }
        // The count starts at 0 and rises at the end of this branch, so the throw happens in the
        // eleventh posed frame, and once per motion because StartMotion alone resets it.
        if (frame_count == 10) {
            // Thrown where it is, with the row's attack power as the throw's value; its strikes deal that power.
            const float zero[4] = {};
            const int32_t power = param != nullptr ? param->attack_power : 0;
            thrownPower = float(power);
            Throw(zero, zero, power, 0, 0, 0);
            if (!silenced) snd_cue::PlayAtPosition(kMotionObjectRollingCue, position, &sound_handle, 0, 18);
        }
        float p[4], q[4];
        if (!special::SampleTrack(motion_data, motion_index, motion_time, p, q)) {
            StopMotion();
            return;
        }
        // Advances after sampling, so the first pose is that of time 0, and it stands still during
        // a heat action. At half a step per call, a motion of length 60 takes 120 calls with a
        // step of 1.
        if (!heat) motion_time += 0.5f * SpecialFrameStep();
        // The pose: the start position, turned by the yaw, moved by the sample, turned by the start and the
        // sampled rotation.
        vqd::t_matrix_stack<2> stack;
        stack.translate(start_position.x, start_position.y, start_position.z);
        // Converts radians to units of 65536 per turn; a quarter turn of 1.5708 becomes about
        // 16384.
        stack.rotate_y16(int32_t(yaw * 65536.0f / 6.2831853f));
        stack.translate(p[0], p[1], p[2]);
        stack.rotate_quat(start_rotation);
        stack.rotate_quat(q);
        float m[4][4];
        std::memcpy(m, stack.top, sizeof m);
        Vec4f r = QuatFromMatrix(m);
        const float l = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
        const float rot[4] = {l > 0 ? r.x / l : 0, l > 0 ? r.y / l : 0, l > 0 ? r.z / l : 0, l > 0 ? r.w / l : 1};
        SetPosition(EntityVec4{m[3][0], m[3][1], m[3][2], 1.0f});
        SetRotation(rot);
        SyncPose(0);
        // Read before StopMotion can clear motion_data. It is above zero, since the loading branch
        // turns away motions without length, so the division below is sound.
        const float length = float(motion_data->length);
        if (motion_time >= length) {
            StopMotion();
            reached = true;
        } else if (special::SoundPlays(sound_handle)) {
            snd_cue::SetAisac(sound_handle, 6, motion_time / length);
            special::PositionOf(this, position);
            snd_cue::SetPosition(sound_handle, position);
        }
        ++frame_count;
        // One flag serves both the countdown and the end of the motion, so if they meet in the
        // same frame the break plays once. The cue is given no handle, as nothing needs to follow
        // it afterwards.
        if (reached) {
            special::PositionOf(this, position);
            if (!silenced && param != nullptr && param->sound_ids[4] != -1)
                snd_cue::PlayAtPosition(uint32_t(param->sound_ids[4]), position, nullptr, 0, 18);
            const EntityVec4 centre = LocalPointToWorld();
            const float point[4] = {centre.x, centre.y, centre.z, 1.0f};
            PlayBreakEffects(point);
        }
    }
    reactive_object::Update();
}

// ---- Spray cloud and spray liquid

spray_baloon_object::~spray_baloon_object() { DestroyActor(); }

void spray_baloon_object::DestroyActor() {
    ops::DestroyActorShape(sphere_actor);
    // Cleared so that the destructor, which runs this again after ReleaseAttachments, does not
    // destroy the same actor twice.
    sphere_actor = nullptr;
}

void spray_baloon_object::OnSetup() {
    reactive_object::OnSetup();
    CreateEffects();
    if (param != nullptr) {
        // The row stores hundredths, so 150 means a radius of 1.5. A duration below 1 is raised to
        // 1, which avoids a division by zero.
        start_radius = float(param->class_params[0]) * 0.01f;
        end_radius = float(param->class_params[1]) * 0.01f;
        inverse_duration = 1.0f / float(std::max(param->class_params[2], 1));
    }
    lifetime = std::max(lifetime, 1.0f);
}

void spray_baloon_object::ReleaseAttachments() {
    DestroyActor();
    reactive_object::ReleaseAttachments();
}

void spray_baloon_object::StepRadius() {
    elapsed += SpecialFrameStep();
    // Held at 1 once the duration is over, so the cloud stays at its end radius.
    const float d = std::clamp(elapsed * inverse_duration, 0.0f, 1.0f);
    const int32_t mode = param != nullptr ? param->class_params[3] : 0;
    // Modes 1 and 2 grow fast and then ease off along a quarter sine; other modes grow evenly.
    // Halfway from 0.5 to 1.5 the even growth gives 1.0 and the sine about 1.207.
    const float factor = mode == 1 || mode == 2 ? std::sin(d * 1.5707964f) : d;
    const float r = start_radius + (end_radius - start_radius) * factor;
    bounds = EntityVec4{r, r, r, r};
}

namespace {
namespace special {

ops::ActorShape* MakeSprayActor(reactive_object* o, uint32_t kindArg, float radius, uint32_t mask,
                                const float motion[4]) {
    float p[4];
    PositionOf(o, p);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    ops::ActorShape* a = ops::CreateActorShapeSphere(kindArg, ct::sphere{ct::vec4{p[0], p[1], p[2], radius}},
                                                     ct::vec4{0.15f, 0.8f, 0.8f, 0.0f});
    // Popped before the null check, so the category pushed above is removed on the failing path
    // too.
    vqd::heap_pop_category();
    if (a == nullptr) return nullptr;
    a->SetGroup(6);
    a->SetMask(mask);
    a->SetPose(ct::vec4{p[0], p[1], p[2], 1.0f}, ct::vec4{motion[0], motion[1], motion[2], 0.0f},
               ct::vec4{0, 0, 0, 1}, 1);
    return a;
}

}  // namespace special
}  // namespace

void spray_baloon_object::MakeActor(uint32_t kindArg, float radius, uint32_t mask, const float motion[4]) {
    // Does nothing while an actor exists, so it can be called in every frame and tries again after
    // a failed creation.
    if (sphere_actor == nullptr) sphere_actor = special::MakeSprayActor(this, kindArg, radius, mask, motion);
}

void spray_baloon_object::Update() {
    // Each call keeps 93 percent: a speed of 1 becomes 0.93 and then 0.8649.
    for (float& v : velocity) v *= 0.93f;
    StepRadius();
    if (sphere_actor == nullptr) {
        const float still[4] = {};
        // The actor starts at rest with an empty mask; the velocity reaches it from the next call
        // on. Its radius stays 0.03, while the growing radius goes into bounds.
        MakeActor(1, 0.03f, 0, still);
    } else {
        float p[4];
        special::PositionOf(this, p);
        sphere_actor->SetPositionMotion(
            ct::vec4{p[0], p[1], p[2], 1.0f}, ct::vec4{velocity[0], velocity[1], velocity[2], 0.0f});
    }
    reactive_object::Update();
}

void spray_baloon_object::PostUpdate() {
    // The other half of the loop: Update gives the actor the object's position and velocity, and
    // here the object takes over where the actor has got to.
    if (const ops::ActorShape* actor = sphere_actor) {
        const ct::vec4 p = actor->GetPosition();
        SetPosition(EntityVec4{p.x, p.y, p.z, 1.0f});
    }
    reactive_object::PostUpdate();
}

void spray_liquid_object::Update() {
    StepRadius();
    // Unlike the cloud, the liquid starts with its velocity and a mask that leaves out bits 0, 1
    // and 4, so it can meet other bodies and report contact.
    if (sphere_actor == nullptr) MakeActor(0, 0.05f, 0xFFFFFFECu, velocity);
    if (sphere_actor == nullptr) return;
    const uint32_t id = uint32_t(robj_actor::ContactId(sphere_actor));
    const uint32_t contact = robj_actor::ContactBits(sphere_actor) & 3u;
    if (contact != 0) {
        Trigger(special::TouchedFighterSlot(contact, id));
        return;
    }
    sphere_actor->UpdateMotion();
}

// Burst as for the bomb, but the fallback point is the object's own position, and there is no
// holder to let go.
void spray_liquid_object::Trigger(int32_t fighterSlot) {
    float p[4];
    special::PositionOf(this, p);
    burst = 1;
    special::BurstAt(this, fighterSlot, p, burst_point);
}

// ---- Bag

void bag_object::SetPosition(const EntityVec4& position, int64_t arg1, int64_t arg2) {
    EntityVec4 current;
    GetPosition(&current);
    prev_position = current;
    // Old position minus new, so it points backwards along the move, and it must be taken before
    // the base call overwrites the position. SetRotation uses its length as the speed, so the
    // position should be set first in a frame.
    bag_vector[0] = current.x - position.x;
    bag_vector[1] = current.y - position.y;
    bag_vector[2] = current.z - position.z;
    bag_vector[3] = 0.0f;
    reactive_object::SetPosition(position, arg1, arg2);
}

void bag_object::SetRotation(const float q[4]) {
    // The base keeps the real rotation. The render record then gets a different one, made of the
    // heading and the swing alone, so other tilts of q do not show.
    reactive_object::SetRotation(q);
    if (geomRigidMesh* g = RenderRecord()) {
        // The heading of the turned forward axis.
        const float fx = 2.0f * (q[0] * q[2] + q[3] * q[1]);
        const float fz = 1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1]);
        const int32_t heading = vqd::math_atan2_angle16(fx, fz);
        const float moved =
            std::sqrt(bag_vector[0] * bag_vector[0] + bag_vector[1] * bag_vector[1] + bag_vector[2] * bag_vector[2]);
        // Capped so that a sudden jump, such as a placement far away, does not throw the bag
        // about.
        const float speed = std::min(moved, 0.2f);
        // Fades by a tenth per call at rest. A steady move of 0.05 settles at 0.45, as (0.05 +
        // 0.45) x 0.9 = 0.45. The accumulated speed below fades by 3 percent and so remembers
        // movement longer.
        smoothed_speed = std::min((speed + smoothed_speed) * 0.9f, 1.0f);
        accumulated_speed = std::min((speed + accumulated_speed) * 0.97f, 1.0f);
        // The phase moves on by 1872 units per call at rest, about 35 calls per swing, and by 2995
        // at full speed. The mask wraps it at a full turn.
        swing_phase = (swing_phase + int32_t((accumulated_speed * 0.6f + 1.0f) * 1872.0f)) & 0xFFFF;
        // The sway never dies out: at rest its amplitude is 0.3 x 1792, about 538 units or 3
        // degrees. The last term leans the bag to one side by up to 2048 units, 11.25 degrees,
        // while it moves.
        const int32_t swing = int32_t(vqd::angle16_sin(swing_phase) * (accumulated_speed + 0.3f) * 1792.0f +
                                      smoothed_speed * 2048.0f);
        const Vec4f r = QuatFromAngles16(0, swing, heading);
        g->SetRotation(EntityVec4{r.x, r.y, r.z, r.w});
        bag_rotation[0] = r.x, bag_rotation[1] = r.y, bag_rotation[2] = r.z, bag_rotation[3] = r.w;
    }
}

// ---- Auto-pickup object

autopickup_object::~autopickup_object() {
    for (genericEffectBase*& e : effects) {
        delete e;
        // The slots belong to the base class, so they are cleared to leave it no dangling
        // pointers.
        e = nullptr;
    }
}

// An item object (its row flags it and its name is an item's) or a kind of the pick-up class.
bool autopickup_object::IsFallingKind() const {
    return (state2 & kObj2ItemObject) != 0 || (param != nullptr && param->object_class == 9);
}

void autopickup_object::Update() {
    const bool falling = IsFallingKind();
    EntityVec4 p;
    GetPosition(&p);
    if (phase == 0) {
        if (falling) TakeIntoHand(255);
        phase = 1;
        // The object's own position stands in for the ground when both probes miss. An item thrown
        // up with some velocity then lands at the height it started from.
        ground_point[0] = p.x, ground_point[1] = p.y, ground_point[2] = p.z, ground_point[3] = 1.0f;
        float hit[4], normal[4];
        const float near[4] = {p.x, p.y + 0.1f, p.z, 1.0f};
        const float far[4] = {p.x, p.y + 1.0f, p.z, 1.0f};
        // The second probe starts higher, for an object whose origin lies below the floor. When
        // ground is found the velocity is cleared, so the item drops straight down from there.
        if (SpecialGroundProbe(near, hit, normal) || SpecialGroundProbe(far, hit, normal)) {
            std::memcpy(ground_point, hit, sizeof ground_point);
            std::memset(velocity, 0, sizeof velocity);
        }
        AttachTrigger7Effects();
    }
    // Not an else: the call that finishes phase 0 already makes the first falling step.
    if (phase == 1) {
        if (!falling) {
            phase = 2;
        } else {
            velocity[1] -= kSpecialGravityStep;
            EntityVec4 next{p.x + velocity[0], p.y + velocity[1], p.z + velocity[2], 1.0f};
            // Landing snaps the item onto the ground point instead of leaving it just below, marks
            // it at rest and exchanges the falling effects for the landed ones.
            if (next.y < ground_point[1]) {
                phase = 2;
                state |= kObjAtRest;
                next = EntityVec4{ground_point[0], ground_point[1], ground_point[2], 1.0f};
                SetPosition(next);
                SwitchTrigger7To8Effects();
            } else {
                SetPosition(next);
            }
        }
    }
    if (falling) {
        SyncPose(1);
        if (IsHActActive()) renderFlags |= kRenderHidden;
    }
    reactive_object::Update();
    // Tested after the base Update, so flags set during this frame count. An item that is flying,
    // on the gauge or due for disposal cannot be collected, nor can any while the finishing effect
    // runs.
    if ((state & (kObjDisposeRequested | kObjFlying)) == 0 && (state & kObjOnGauge) == 0 &&
        GetActionById(special::kFinishBattleEffectId) == nullptr)
        UpdateTouchPickup();
}
