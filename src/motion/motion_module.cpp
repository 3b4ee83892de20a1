/*
 * Runs one human's motion as a queue of commands (idle, move, single motion, parts), with one
 * running at a time and the last displaced or finished one kept behind it. Pushing only queues;
 * Update asks StartDecision whether the running command gives way, starts the newcomer, refreshes
 * the overlay and parts sub-motions, follows a leader if there is one, then advances the running
 * command. The move parameters live in the module, not in the move command, so they are set after
 * the push, which resets them. Modules can also be chained as leader and follower. Angles are
 * 16-bit, 65536 to a full circle.
 */
#include "src/motion/motion_module.h"

#include <cmath>
#include <new>

#include "src/action/action_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"

namespace {
namespace motion_module_impl {

constexpr float kEpsilon = 1.1920929e-7f;
// Just below zero, so a speed parameter of exactly 0 still counts as a running blend; only a
// negative one counts as stopped.
constexpr float kStillRunning = -1.1920929e-7f;
constexpr int32_t kKeyStandToIdle = 221;
constexpr int32_t kKeyCheerRand = 60;
constexpr int32_t kKeyUmbrellaCheerRand = 332;
constexpr int32_t kKeyUmbrellaLeft = 333;
constexpr int32_t kKeyTalkPhoneLoop = 293;
constexpr int32_t kOverlayFast = 6137;
constexpr int32_t kOverlaySlow = 6240;
constexpr uint32_t kHumanUmbrella = 0x400000;
// Prop-mask bits of the talk emotion (bit 31 - kind): kinds 5 and 4, and kind 1.
constexpr uint32_t kEmotionAngry = 0xc000000;
constexpr uint32_t kEmotionPhone = 0x40000000;
// The union of kEnded and kCycleWrapped, for tests that accept a motion that has finished or just
// wrapped round.
constexpr uint32_t kEndedOrLooped = 0xc000;
constexpr uint32_t kEnded = 0x8000;
constexpr uint32_t kCancelUnlessEndless = 0x40000000;

// Action-set keys of the turns: standing, start running, escape, turn while running.
constexpr int32_t kTurnKeys[4][4] = {
    {134, 136, 133, 135},
    {191, 193, 190, 192},
    {187, 189, 186, 188},
    {184, 184, 198, 199},
};
// Indexed by turn column: quarter turns in 0 and 1, half turns in 2 and 3, no turn in 4. As signed
// 16-bit values 0xc000 is -16384 and 0x8000 is -32768; RunMove uses only the size.
constexpr int32_t kTurnAmounts[5] = {0xc000, 0x4000, 0x8000, 0x8000, 0};
// 0 for the columns picked for angles of zero and up, 1 for negative angles, 2 for column 4, where
// no direction applies.
constexpr int32_t kTurnDirections[5] = {0, 1, 0, 1, 2};
// Keys whose motions count as already settled for a new idle command.
constexpr int32_t kSettledKeys[8] = {133, 135, 134, 136, 205, 206, 207, 208};

// Wraps a heading difference to the shorter way round: target 0x0100 minus heading 0xff00 is
// -65024, which becomes +512 instead of nearly a full turn back.
int32_t Signed16(int32_t a) { return int32_t(int16_t(uint16_t(a & 0xffff))); }
int32_t Abs(int32_t a) { return a < 0 ? -a : a; }
// Rows 1 to 3 are the turns tied to running. Row 0 is the standing turn and row -1 a turn without
// a motion.
bool TurnRow(int32_t row) { return row >= 1 && row <= 3; }

// Heading 0 points along +z and 0x4000 along +x; (-1, 0) gives -16384, masked to 0xc000. A zero
// vector has no direction and answers 0.
int32_t HeadingOf(float dx, float dz) {
    if (dx == 0.0f && dz == 0.0f) return 0;
    return int32_t(std::lround(std::atan2(dx, dz) * (65536.0 / (2.0 * 3.14159265358979)))) & 0xffff;
}

constexpr uint32_t kCycleWrapped = 0x4000;

}  // namespace motion_module_impl
}  // namespace


// parts_ is an embedded command that never enters the queue, so it needs its kind, key and motion
// set here.
MotionModule::MotionModule() {
    parts_.kind = kMotion;
    parts_.key = kNoKey;
    parts_.motion = 0;
    ResetMove();
}

// With a leader, ClearCommands already unpairs this module and the chain below it. Without one the
// direct follower still points here and is released by hand. The human and the motion are not
// owned and stay untouched.
MotionModule::~MotionModule() {
    ClearCommands();
    // Nobody may keep pointing at a module that is gone.
    if (follower_ != nullptr && follower_->leader_ == this) follower_->leader_ = nullptr;
    follower_ = nullptr;
    move_.targetEntity.reset(nullptr);
    turn_.entity.reset(nullptr);
}

void MotionModule::Attach(Human* h, Motion::HumanMotion* m) {
    human = h;
    motion = m;
}

// Without a human the flags read as 0, so flag tests simply fail and callers need no null check of
// their own.
uint32_t MotionModule::HumanFlags() const { return human != nullptr ? human->m_stateFlagsB : 0u; }

uint32_t MotionModule::CharacterFlags() const {
    return human != nullptr && human->m_humanDraw != nullptr ? human->m_humanDraw->m_flags : 0u;
}

uint32_t MotionModule::Now() { return g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0; }

bool MotionModule::IsResident(int32_t id) {
    MotionManager* m = MotionManager::Get();
    return id != 0 && m != nullptr && m->EnsureMotionResident(id) != 0;
}

// An id without a record counts as a motion that ends, so StartDecision lets it play out instead
// of cutting it.
bool MotionModule::IsEndless(int32_t id) {
    const Motion::MotionRecord* r = Motion::BoneMotion::RecordOf(id);
    return r != nullptr && (r->attributes[0] & Motion::kAttrEndless) != 0;
}

// Id 0 means no motion and never counts as playing, even while the current id is 0 too.
bool MotionModule::Plays(int32_t id) const { return motion != nullptr && id != 0 && motion->current.id == id; }
bool MotionModule::HasEnded() const { return motion != nullptr && (motion->mainStatus & motion_module_impl::kEnded) != 0; }
// Answers -1 without a motion, the same range that RunIdle reads as no speed blend running.
float MotionModule::SpeedParameter() const { return motion != nullptr ? motion->speedBlendParameter : -1.0f; }
int32_t MotionModule::Heading() const { return motion != nullptr ? motion->transform.heading : 0; }

// Column 4 and direction 2 stand for no turn, and the threshold of 512 is about 2.8 degrees per
// update. turnMode and runStyle are not touched, so they carry over from one move to the next.
void MotionModule::ResetMove() {
    move_.speed = 1.0f;
    move_.rate = 0.1f;
    move_.targetMode = 0;
    move_.turnThreshold = 512;
    move_.moveState = 0;
    move_.turnAvailability = 3;
    move_.turnColumn = 4;
    move_.turnRow = 0;
    move_.turnDirection = 2;
    move_.turnMotion = 0;
    move_.turnAmount = 0;
    move_.forcedSpeed = 0;
    move_.speedLatch = 0;
    move_.targetEntity.reset(nullptr);
}

// ---- pushing

int32_t MotionModule::Push(CommandStatus* c) {
    if (c == nullptr) return -1;
    if (queueCount_ >= kQueueCapacity) {
        delete c;
        return -1;
    }
    // Ids stay within 28 bits, so they never go negative and cannot be mistaken for the -1 of a
    // failed push.
    lastId_ = (lastId_ + 1) & 0xfffffff;
    c->id = lastId_;
    c->created = Now();
    queue_[queueCount_++] = c;
    return c->id;
}

// A given id goes straight to phase 2. With id 0 the motions come from the action set, and an
// existing stand-to-idle motion makes the command start in phase 0, so that RunIdle plays the
// transition before the idle.
int32_t MotionModule::PushIdle(int32_t id, uint8_t applyNow) {
    auto* c = new (std::nothrow) CommandIdle;
    if (c == nullptr) return -1;
    c->applyNow = applyNow;
    if (id != 0 || motion == nullptr) {
        c->target = id;
        c->phase = 2;
    } else {
        c->target = motion->GetActionSetMotion(Motion::kKeyIdle);
        c->standing = motion->GetActionSetMotion(Motion::kKeyStand);
        c->transition = motion->GetActionSetMotion(motion_module_impl::kKeyStandToIdle);
        if (c->transition != 0) {
            c->phase = 0;
        } else {
            // Without a transition the stand motion is only a fallback target. Clearing standing
            // afterwards keeps StartDecision from checking the data of a motion this command will
            // not play.
            if (c->target == 0) c->target = c->standing;
            c->standing = 0;
            c->phase = 2;
        }
    }
    return Push(c);
}

// Empties the queue first, so the Update below finds no running command and starts this one within
// the call. Clearing also breaks a pairing with a leader and drops the parts motion.
int32_t MotionModule::PushIdleNow(int32_t id, uint8_t applyNow) {
    ClearCommands();
    auto* c = new (std::nothrow) CommandIdle;
    if (c == nullptr) return -1;
    c->applyNow = applyNow;
    c->phase = 2;
    c->target = id;
    if (id == 0 && motion != nullptr) {
        c->target = motion->GetActionSetMotion(Motion::kKeyIdle);
        if (c->target == 0) c->target = motion->GetActionSetMotion(Motion::kKeyStand);
    }
    // End mode 1 also makes RunIdle skip its slow-down, so a walking human goes to the idle
    // without first blending its speed to zero.
    c->endMode = 1;
    const int32_t pushed = Push(c);
    Update();
    return pushed;
}

// The data need not be in memory yet: Start requests the motion and RunMotion keeps trying until
// it plays.
int32_t MotionModule::PushMotion(int32_t id, uint8_t flag) {
    auto* c = new (std::nothrow) CommandMotion;
    if (c == nullptr) return -1;
    c->motion = id;
    c->flag = flag;
    return Push(c);
}

// Looks the key up at push time and queues nothing, answering -1, when the action set has no
// motion for it. An action set changed later does not alter a queued command.
int32_t MotionModule::PushMotionIfAvailable(int32_t key, uint8_t flag) {
    if (key == motion_module_impl::kKeyCheerRand && (HumanFlags() & motion_module_impl::kHumanUmbrella) != 0)
        key = motion_module_impl::kKeyUmbrellaCheerRand;
    const int32_t id = motion != nullptr ? motion->GetActionSetMotion(key) : 0;
    if (id == 0) return -1;
    auto* c = new (std::nothrow) CommandMotion;
    if (c == nullptr) return -1;
    c->key = key;
    c->motion = id;
    c->flag = flag;
    return Push(c);
}

int32_t MotionModule::PushStatus(int32_t always) {
    // With always 0 a running move is reused: its id comes back and its parameters stay, so
    // repeated calls do not restart the walk.
    if (always == 0 && current_ != nullptr && current_->kind == kMove) return current_->id;
    auto* c = new (std::nothrow) CommandStatus(kMove);
    if (c == nullptr) return -1;
    const int32_t id = Push(c);
    // The reset happens at the push, not when the command starts. A target or speed set before the
    // push is lost, and a move that is still running sees the reset values at once.
    if (id >= 0) ResetMove();
    return id;
}

// Speed 0 must be set after PushStatus, whose reset puts it at 1. With a heading target and no
// speed, RunMove completes the command once the heading is reached.
int32_t MotionModule::PushStatusFacing(int32_t heading, int32_t always) {
    const int32_t id = PushStatus(always);
    move_.speed = 0.0f;
    move_.forcedSpeed = 0;
    SetTargetHeading(heading);
    return id;
}

// ---- the move parameters

void MotionModule::SetTargetPosition(const float* p) {
    for (int k = 0; k < 4; ++k) move_.targetPosition[k] = p[k];
    move_.targetMode = 1;
}

// A null entity clears the target altogether (mode 0) instead of leaving an entity target with
// nothing behind it.
void MotionModule::SetTargetEntity(Entity* entity) {
    move_.targetEntity.reset(entity);
    move_.targetMode = entity != nullptr ? 2 : 0;
}

void MotionModule::SetTargetHeading(int32_t heading) {
    move_.targetHeading = heading;
    // The current position is stored as well, because GetTargetVector takes the height difference
    // from it in heading mode; at the moment of the call that difference is zero.
    if (motion != nullptr)
        for (int k = 0; k < 4; ++k) move_.targetPosition[k] = motion->position[k];
    move_.targetMode = 3;
}

// The height is written after SetTargetHeading, which would otherwise overwrite it with the
// current one.
void MotionModule::SetTargetHeadingWithHeight(int32_t heading, float height) {
    SetTargetHeading(heading);
    move_.targetPosition[1] = height;
}

void MotionModule::SetMoveSpeed(float speed) {
    move_.speed = speed;
    move_.forcedSpeed = 0;
}

// The forced flag lasts for one RunMove pass, which clears it at its end. It makes the blend go to
// this speed at rate 1 and skip the slow-down near the target, so it has to be set again for each
// update that needs it.
void MotionModule::SetMoveSpeedForced(float speed) {
    move_.speed = speed;
    move_.forcedSpeed = 1;
}

// ---- queries

MotionModule::CommandStatus* MotionModule::FindCommand(int32_t id) const {
    if (current_ != nullptr && current_->id == id) return current_;
    if (previous_ != nullptr && previous_->id == id) return previous_;
    for (uint32_t i = 0; i < queueCount_; ++i)
        if (queue_[i] != nullptr && queue_[i]->id == id) return queue_[i];
    return nullptr;
}

// kUnknown covers both an id that was never given out and a command that finished and has since
// been deleted, so a caller waiting for the end should accept it too.
int32_t MotionModule::GetCommandState(int32_t id) const {
    const CommandStatus* c = FindCommand(id);
    return c != nullptr ? c->state : kUnknown;
}

// Mode 1 on a queued command makes it displace whatever runs at the next Update; on a running idle
// it turns the slow-down off.
void MotionModule::SetCommandEndMode(int32_t id, int32_t mode) {
    if (CommandStatus* c = FindCommand(id)) c->endMode = mode;
}

// Measured on the ground plane, height ignored. Without a point or entity target it answers 10,
// well beyond the nearness limits in RunMove (1.0 at most), so a move by heading never counts as
// arrived.
float MotionModule::GetTargetDistance() const {
    if (motion == nullptr || (move_.targetMode != 1 && move_.targetMode != 2)) return 10.0f;
    float t[4];
    GetTargetVector(t);
    return std::sqrt(t[0] * t[0] + t[2] * t[2]);
}

int32_t MotionModule::GetTargetHeading() const {
    if (move_.targetMode == 3) return move_.targetHeading;
    if (motion == nullptr || (move_.targetMode != 1 && move_.targetMode != 2)) return 0;
    float t[4];
    GetTargetVector(t);
    return motion_module_impl::HeadingOf(t[0], t[2]);
}

int32_t MotionModule::GetTurnAngleTo(int32_t heading) const {
    if (move_.targetMode == 0) return 0;
    return motion_module_impl::Signed16(GetTargetHeading() - heading);
}

// World-space vector from the human to the target. In heading mode it is a made-up point 10 units
// ahead, matching the distance GetTargetDistance reports.
void MotionModule::GetTargetVector(float* out) const {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (motion == nullptr) return;
    const float* root = motion->position;
    if (move_.targetMode == 1 || move_.targetMode == 2) {
        float t[3] = {move_.targetPosition[0], move_.targetPosition[1], move_.targetPosition[2]};
        if (move_.targetMode == 2) {
            Entity* target = move_.targetEntity.get();
            // The entity is gone: the vector stays zero, so the distance is 0 and RunMove treats
            // the move as arrived.
            if (target == nullptr) return;
            EntityVec4 at;
            target->GetPosition(&at);
            t[0] = at.x, t[1] = at.y, t[2] = at.z;
        }
        for (int k = 0; k < 3; ++k) out[k] = t[k] - root[k];
    } else if (move_.targetMode == 3) {
        const float r = float(move_.targetHeading & 0xffff) * (2.0f * 3.14159265f / 65536.0f);
        out[0] = 10.0f * std::sin(r);
        out[1] = move_.targetPosition[1] - root[1];
        out[2] = 10.0f * std::cos(r);
    }
}

// A move that is still waiting in the queue does not count, only the running one.
bool MotionModule::HasPartsOrMove() const {
    return parts_.motion != 0 || (current_ != nullptr && current_->kind == kMove);
}

// ---- other operations

void MotionModule::ClearCommands() {
    if (leader_ != nullptr) Unpair();
    for (uint32_t i = 0; i < queueCount_; ++i) {
        delete queue_[i];
        queue_[i] = nullptr;
    }
    queueCount_ = 0;
    parts_.motion = 0;
    delete current_;
    current_ = nullptr;
    delete previous_;
    previous_ = nullptr;
}

// Direction (3, any, 4) with speed 0.1 gives (0.06, 0, 0.08): the length and the height of the
// input do not matter. A zero direction falls back to +z to avoid dividing by zero.
void MotionModule::SetMoveDirection(const float* direction, float speed) {
    float x = direction[0], z = direction[2];
    const float n = std::sqrt(x * x + z * z);
    if (n > 0.0f) {
        x /= n;
        z /= n;
    } else {
        x = 0.0f;
        z = 1.0f;
    }
    moveVector[0] = x * speed;
    moveVector[1] = 0.0f;
    moveVector[2] = z * speed;
    moveVector[3] = 0.0f;
    if (motion != nullptr) motion->SetMoveVector(moveVector);
}

void MotionModule::TurnClamped(int32_t angle, int32_t limit) {
    // A follower turns at 30 percent of the limit, so 512 becomes 153. Code that compares against
    // the same limit, as RunMove does, has to scale it too.
    if (leader_ != nullptr) limit = int32_t(float(limit) * 0.3f);
    if (limit < 0) limit = -limit;
    if (angle > limit) angle = limit;
    if (angle < -limit) angle = -limit;
    Rotate(angle);
}

void MotionModule::Rotate(int32_t angle) {
    if (motion != nullptr && angle != 0) motion->Turn(angle);
}

// Arms the embedded command only; UpdateParts requests the motion once its data is resident. A
// count of 1 with the counter at 0 means one play, after which UpdateParts disarms it.
void MotionModule::PlayPartsMotion(int32_t id, uint32_t boneMask, uint8_t sync) {
    parts_.kind = kParts;
    parts_.motion = id;
    parts_.value = boneMask;
    parts_.sync = sync;
    parts_.repeatCount = 1;
    parts_.repeatCounter = 0;
}

void MotionModule::ResetPartsMotion() {
    parts_.kind = kParts;
    parts_.motion = 0;
    parts_.value = 0;
    parts_.repeatCount = 1;
    parts_.repeatCounter = 0;
    parts_.sync = 1;
}

// The offset is in the leader's own axes and is turned by the leader's heading in FollowLeader.
// Follow mode 0 steers toward that spot by walking. Both arrays hold four floats.
void MotionModule::PairWith(MotionModule* leader, const float* offset) {
    if (leader == nullptr || leader == this) return;
    followMode_ = 0;
    leader_ = leader;
    for (int k = 0; k < 4; ++k) offset_[k] = offset[k];
    leader->follower_ = this;
    for (int k = 0; k < 4; ++k) leader->offset_[k] = -offset[k];
}

// Follow mode 1 copies the leader's frame instead of walking after it, so the offsets are not used
// or changed.
void MotionModule::AttachTo(MotionModule* leader) {
    if (leader == nullptr || leader == this) return;
    followMode_ = 1;
    leader_ = leader;
    leader->follower_ = this;
}

void MotionModule::Unpair() {
    // Down the chain from here: each module loses its leader, each leader its follower.
    MotionModule* m = this;
    // With A leading B leading C, a call on B cuts B from A, then C from B, and leaves three
    // single modules. A closed ring stops on coming back to this module, and the guard bounds the
    // walk in any other loop.
    for (uint32_t guard = 0; m != nullptr && guard < 1024; ++guard) {
        if (m->leader_ != nullptr && m->leader_->follower_ == m) m->leader_->follower_ = nullptr;
        m->leader_ = nullptr;
        MotionModule* next = m->follower_;
        if (next == this) break;
        m = next;
    }
}

// The saved flags serve more than the later restore: RunMove reads the no-gravity flag from them
// whenever the target is not below the human.
void MotionModule::SaveCollisionState() {
    if (motion == nullptr) return;
    const Motion::Collision& c = motion->collision;
    savedCollision_.flags = c.Flags();
    savedCollision_.radius = c.Radius();
    savedCollision_.queryMask = c.QueryMask();
    savedCollision_.kind = c.Kind();
    savedCollision_.group = c.Group();
}

void MotionModule::RestoreCollisionState() {
    if (motion == nullptr) return;
    Motion::CollisionParam restored = savedCollision_;
    // A character body standing now is not turned back into the fixed box it was saved as.
    if ((motion->collision.Flags() & Motion::kCollisionCylinderFlag) != 0) restored.flags &= ~Motion::kCollisionBox;
    // Through the human motion, so that a fixed box keeps the placement fixed mode returns to.
    motion->SetCollisionParam(restored);
}

// ---- the frame

int32_t MotionModule::StartDecision(const CommandStatus* n) {
    const CommandStatus* c = current_;
    if (c == nullptr) return kDone;
    if (n->endMode == 1) return kCutOff;
    switch (c->kind) {
        case kIdle: {
            if (n->kind != kIdle) return kCutOff;
            const auto* ci = static_cast<const CommandIdle*>(c);
            const auto* ni = static_cast<const CommandIdle*>(n);
            // A repeat is marked as finished itself while the running idle goes on. kQueued makes
            // Update leave it in its slot, so its id can still be looked up until the keep time is
            // over.
            if (ni->target == ci->target) {
                const_cast<CommandStatus*>(n)->state = kCutOff;  // a repeat of the running idle: dropped later
                const_cast<CommandStatus*>(n)->finished = Now();
                return kQueued;
            }
            // An idle still in its transition (phase 0 or 1) is not interrupted by another idle;
            // the newcomer waits for phase 2.
            return ci->phase == 2 ? kCutOff : kQueued;
        }
        case kMove:
            // The idle takes over in this update either way. Whether its motions are in memory
            // only decides if the move is recorded as cut off or as done.
            if (n->kind == kIdle) {
                const auto* ni = static_cast<const CommandIdle*>(n);
                bool all = true;
                for (int32_t id : {ni->target, ni->standing, ni->transition})
                    if (id != 0 && !IsResident(id)) all = false;
                return all ? kCutOff : kDone;
            }
            if (n->kind == kMove) return kDone;
            if (n->kind == kMotion) return kCutOff;
            return kQueued;
        case kMotion: {
            const auto* cm = static_cast<const CommandMotion*>(c);
            // A motion behind a motion also waits for its own data; either way a running motion that ends is
            // played out, and only an endless one gives way at once.
            if (n->kind == kMotion && !IsResident(static_cast<const CommandMotion*>(n)->motion)) return kQueued;
            if (n->kind == kMotion || n->kind == kIdle || n->kind == kMove) return IsEndless(cm->motion) ? kDone : kQueued;
            return kQueued;
        }
        default:
            return kQueued;
    }
}

void MotionModule::Start(CommandStatus* c) {
    c->state = kRunning;
    switch (c->kind) {
        case kIdle: {
            auto* ci = static_cast<CommandIdle*>(c);
            // Update has just moved the displaced command to previous_, so it shows what came
            // before. After the same idle or a single motion the stand-to-idle transition is
            // skipped.
            const bool afterSame = previous_ != nullptr && ((previous_->kind == kIdle &&
                                                             static_cast<CommandIdle*>(previous_)->target == ci->target) ||
                                                            previous_->kind == kMotion);
            if (afterSame) {
                ci->phase = 2;
            } else if (motion != nullptr) {
                // Any of a settled key's motions counts, and looking draws nothing from the shared generator.
                for (int32_t key : motion_module_impl::kSettledKeys) {
                    int32_t candidates[CFileMotionSet::kMaxAlternatives];
                    const uint32_t n = motion->CollectActionSetMotions(candidates, CFileMotionSet::kMaxAlternatives, key);
                    for (uint32_t i = 0; i < n; ++i)
                        if (Plays(candidates[i])) ci->phase = 2;
                }
            }
            ci->fixedAtStart = motion != nullptr && motion->collision.IsBoxMode() ? 1 : 0;
            break;
        }
        case kMove:
            if (motion != nullptr) {
                motion->collision.SetBoxMode(false);
                // If the locomotion blend is already running the move goes on from it; otherwise
                // it starts from standing, where RunMove first checks whether a turn is needed.
                move_.moveState = motion->IsSpeedBlendRunning() ? 1 : 0;
            }
            break;
        case kMotion:
            if (motion != nullptr) motion->RequestMotion(static_cast<CommandMotion*>(c)->motion);
            break;
        case kParts: {
            // A queued parts command arms the embedded one; the displaced command runs on.
            auto* cp = static_cast<CommandMotion*>(c);
            parts_.kind = kParts;
            parts_.motion = cp->motion;
            parts_.value = cp->value;
            parts_.flag = cp->flag;
            // The command is freed here, so nothing may use the pointer after Start returns. The
            // displaced command was marked as ended by Complete and is put back to running below.
            delete c;
            current_ = previous_;
            previous_ = nullptr;
            if (current_ != nullptr) current_->state = kRunning;
            break;
        }
        default:
            break;
    }
}

// Only one finished command is kept, so the one before it is deleted. A Run method that completes
// its own command can still hold the pointer, since the object lives on as previous_.
void MotionModule::Complete(int32_t answer) {
    delete previous_;
    previous_ = current_;
    if (previous_ != nullptr) {
        previous_->state = answer;
        previous_->finished = Now();
    }
    current_ = nullptr;
}

// Several queued commands can start in one pass, since each is judged against the one that has
// just started. With an endless motion in front, a move queued behind it takes over in the same
// update.
void MotionModule::Update() {
    const uint32_t now = Now();
    for (uint32_t i = 0; i < queueCount_; ++i) {
        CommandStatus* c = queue_[i];
        if (c == nullptr) continue;
        if (c->state == kExpired || c->state == kCutOff || c->state == kDone) {
            if (now > c->finished + kKeepFinished) {
                delete c;
                queue_[i] = nullptr;
            }
            continue;
        }
        if (c->state != kQueued) continue;
        // The timeout runs only while a command waits, counted from its push. The 64-bit sum
        // cannot wrap as a 32-bit frame counter near its limit would.
        if (int64_t(now) > int64_t(c->created) + c->timeout) {
            c->state = kExpired;
            c->finished = now;
            continue;
        }
        const int32_t answer = StartDecision(c);
        if (answer != kCutOff && answer != kDone) continue;
        // The slot is emptied before the command becomes current_, so the queue and current_ never
        // own the same object. The holes are closed after the loop, which keeps the order of the
        // rest.
        queue_[i] = nullptr;
        if (current_ != nullptr) Complete(answer);
        current_ = c;
        Start(c);
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < queueCount_; ++i)
        if (queue_[i] != nullptr) queue_[kept++] = queue_[i];
    for (uint32_t i = kept; i < queueCount_; ++i) queue_[i] = nullptr;
    queueCount_ = kept;

    // These run even when no command does. The leader is followed before the running command is
    // advanced, so the speed and target it writes into move_ apply in this update.
    UpdateOverlay();
    UpdateParts();
    if (leader_ != nullptr) FollowLeader();
    if (current_ == nullptr) return;
    switch (current_->kind) {
        case kIdle:
            RunIdle(static_cast<CommandIdle*>(current_));
            break;
        case kMove:
            RunMove();
            break;
        case kMotion:
            RunMotion(static_cast<CommandMotion*>(current_));
            break;
        default:
            break;
    }
}

// Phase 0 asks for the transition, phase 1 waits for it to end and phase 2 holds the target
// motion.
void MotionModule::RunIdle(CommandIdle* c) {
    if (motion == nullptr) return;
    const float p = SpeedParameter();
    // A human still moving is first blended down to standing; the phases do not advance until the
    // parameter is 0.1 or less.
    if (p > 0.1f && c->endMode != 1) {
        motion->collision.SetBoxMode(false);
        motion->SetSpeedBlendTarget(0.0f, 0.05f, 0.0f);
        return;
    }
    if (c->phase == 0) {
        if (!Plays(c->target)) {
            motion->RequestMotion(c->transition);
            c->phase = 1;
        } else {
            c->phase = 2;
        }
    } else if (c->phase == 1) {
        // The transition is neither playing nor pending, so something replaced it: go back and ask
        // again. Otherwise its end leads into phase 2, which is handled below in the same pass.
        if (!Plays(c->transition) && motion->pendingId != c->transition)
            c->phase = 0;
        else if (Plays(c->transition) && HasEnded())
            c->phase = 2;
    }
    if (c->phase == 2) {
        const bool settled = !(p > motion_module_impl::kStillRunning) && Plays(c->target);
        // The pending check keeps the request from being repeated on each update while the target
        // is on its way.
        if (!settled && c->target != 0 && motion->pendingId != c->target) {
            motion->RequestMotion(c->target);
            if (c->applyNow != 0) motion->ApplyNow();
        }
    }
}

// Completion comes after the queue was walked, so a command waiting behind this one starts in the
// next update.
void MotionModule::RunMotion(CommandMotion* c) {
    if (motion == nullptr) return;
    if (Plays(c->motion)) {
        if (HasEnded()) Complete(kDone);
    } else if (IsResident(c->motion)) {
        motion->SetMotionId(c->motion);
    }
}

// Chooses the turn motion by row and angle and puts the move into the turning state. Row -1, turn
// mode 1 or missing motions end in column 4 with turnMotion 0, and RunMove then turns the body
// without a motion.
void MotionModule::StartTurn(int32_t row, int32_t angle) {
    using namespace motion_module_impl;
    CommandMove& m = move_;
    int32_t availability = 0;
    if (row >= 0 && row < 4 && m.turnMode != 1 && motion != nullptr) {
        // A kind of turn counts only if both its directions exist. Row 3 has the same key in both
        // quarter slots and uses half turns only.
        const bool quarter = row != 3 && motion->GetActionSetMotion(kTurnKeys[row][0]) != 0 &&
                             motion->GetActionSetMotion(kTurnKeys[row][1]) != 0;
        const bool half = motion->GetActionSetMotion(kTurnKeys[row][2]) != 0 &&
                          motion->GetActionSetMotion(kTurnKeys[row][3]) != 0;
        availability = (quarter ? 1 : 0) | (half ? 2 : 0);
    }
    m.turnAvailability = availability;
    int32_t column = 4;
    // 21845 is a third of a circle. With both kinds available, 20000 (about 110 degrees) takes
    // quarter column 0, -20000 column 1 and 25000 half-turn column 2.
    const bool useQuarter = availability == 1 || (availability == 3 && Abs(angle) < 21845);
    if (availability != 0) column = useQuarter ? (angle < 0 ? 1 : 0) : (angle < 0 ? 3 : 2);
    m.turnColumn = column;
    m.turnAmount = kTurnAmounts[column];
    m.turnDirection = kTurnDirections[column];
    m.turnMotion = 0;
    if (column != 4 && motion != nullptr) {
        motion->RequestActionSetMotion(kTurnKeys[row][column]);
        // Reads back which motion the request settled on, so RunMove can tell when that very
        // motion is playing.
        m.turnMotion = motion->pendingId;
    }
    m.moveState = 2;
    m.turnRow = row;
}

void MotionModule::EndTurn() {
    CommandMove& m = move_;
    if (motion == nullptr) return;
    // turnRow and turnMotion are kept after a running turn, because RunMove uses them in the
    // moving state to notice that the turn's motion has played out.
    if (motion_module_impl::TurnRow(m.turnRow)) {
        m.moveState = 1;
        if ((motion->mainStatus & motion_module_impl::kEndedOrLooped) != 0) {
            if (motion->actionSet == 240)
                motion->SetSpeedBlendTarget(1.0f, 1.0f, 0.0f);
            else
                motion->SetSpeedBlendTarget(2.0f, 1.0f, (m.turnColumn == 1 || m.turnColumn == 2) ? 0.5f : 0.0f);
            motion->ApplyNow();
        }
        return;
    }
    // Row -1 had no turn motion to replace, so only a standing turn asks for the idle.
    if (m.turnRow >= 0) motion->RequestActionSetMotion(Motion::kKeyIdle);
    m.moveState = motion->IsSpeedBlendRunning() ? 1 : 0;
}

// A small state machine on moveState: 0 stands, 1 moves, 2 turns. The angle, vector, distance and
// speed parameter are read once at the top, so the branches below all judge the same situation.
void MotionModule::RunMove() {
    using namespace motion_module_impl;
    if (motion == nullptr) return;
    CommandMove& m = move_;
    const int32_t h = Heading();
    // The signed turn still to make. Without a target it is 0, which skips the turning branches
    // for standing and moving.
    const int32_t b = m.targetMode != 0 ? Signed16(GetTargetHeading() - h) : 0;
    float v[4];
    GetTargetVector(v);
    const float d = GetTargetDistance();
    const int32_t g = Abs(b);
    const float p = SpeedParameter();

    if (motion->collision.IsBoxMode()) motion->collision.SetBoxMode(false);
    if (v[1] < 0.0f) {
        motion->collision.SetNoGravity(false);
        // A target below is reached in height at once, not gradually; the horizontal position is
        // kept.
        const float targetY = motion->position[1] + v[1];
        if (std::fabs(motion->position[1] - targetY) > kEpsilon) {
            float pos[4] = {motion->position[0], targetY, motion->position[2], motion->position[3]};
            motion->SetPosition(pos);
        }
    } else {
        motion->collision.SetNoGravity((savedCollision_.flags & Motion::kCollisionNoGravity) != 0);
        // A target above: a character that keeps to the ground steps down onto it.
        if (v[1] > kEpsilon && motion->collision.HasNoGravity()) motion->SnapToGround();
    }

    if (m.moveState == 1) {
        bool stop = false;
        // Within 0.05 units the rest is covered by a tenth of the distance per step, and speed 0
        // lets the standing state complete the command on a later pass.
        if (d < 0.05f) {
            SetMoveDirection(v, d * 0.1f);
            m.moveState = 0;
            m.speed = 0.0f;
        } else if (d < 0.1f) {
            SetMoveDirection(v, d * 0.1f);
        }
        if (b != 0) {
            if ((m.turnMode == 0 || m.turnMode == 3) && g > 0x3fff) {
                if (p < 0.5f) {
                    TurnClamped(b, m.turnThreshold);
                } else if (p < 1.8f) {
                    // Too fast to turn on the spot and too slow for the running turn: brake first.
                    // stop keeps the speed code below from overwriting this blend target.
                    motion->SetSpeedBlendTarget(0.2f, m.rate, 0.0f);
                    stop = true;
                } else if (m.turnMode == 0) {
                    StartTurn(3, b);
                } else {
                    TurnClamped(b, m.turnThreshold);
                }
            } else if (m.turnMode == 0 || m.turnMode == 3 || m.turnMode == 1) {
                TurnClamped(b, m.turnThreshold);
            } else if (g >= 16385) {
                motion->SetSpeedBlendTarget(0.0f, m.rate, 0.0f);
                if (p < 0.5f) m.moveState = 0;
            }
        }
        if (!stop) {
            // A running turn (rows 1-3) that has ended hands on at the move speed at once: the turn has
            // already ended (the move state is back to moving), its motion still playing out.
            const bool turnEnded = TurnRow(m.turnRow) && Plays(m.turnMotion) && (motion->mainStatus & kEndedOrLooped) != 0;
            if (turnEnded || m.forcedSpeed != 0) {
                motion->SetSpeedBlendTarget(m.speed, 1.0f, 0.0f);
            } else if (m.speedLatch == 1 || d >= 1.0f) {
                motion->SetSpeedBlendTarget(m.speed, m.rate, 0.0f);
                if (m.speed < kEpsilon) m.moveState = 0;
            } else {
                // Within the last unit the speed follows the distance, but not below 0.5 nor above
                // the wanted speed: with speed 2, distance 0.7 gives 0.7 and 0.2 gives 0.5. A
                // follower skips this through speedLatch, as FollowLeader has already matched its
                // speed.
                const float s = d > 0.5f ? d : 0.5f;
                motion->SetSpeedBlendTarget(s < m.speed ? s : m.speed, 0.2f, 0.0f);
            }
        }
    } else if (m.moveState == 2) {
        if (d < 0.05f && m.speedLatch == 0 && TurnRow(m.turnRow)) StartTurn(0, Signed16(m.targetHeading - h));
        if (m.turnMotion != 0) {
            if (Plays(m.turnMotion)) {
                const int32_t remaining = Signed16(GetTargetHeading() - h);
                // Direction 0 turns toward positive angles (the columns chosen for b >= 0).
                const int32_t inDirection = m.turnDirection == 0 ? remaining : -remaining;
                // A standing turn ends with less than 1024 (about 5.6 degrees) to go, and also
                // after overshooting, when inDirection is negative. Running turns must play to
                // their end or loop.
                if ((motion->mainStatus & kEndedOrLooped) != 0 || (!TurnRow(m.turnRow) && inDirection < 1024) ||
                    IsEndless(m.turnMotion)) {
                    EndTurn();
                } else if (m.turnRow == 0 && m.speed > 1.8f) {
                    if (m.turnMode == 3)
                        StartTurn(1, b);
                    else
                        EndTurn();
                } else if (m.turnDirection != 2) {
                    // The signed amount's size sets the turn rate. Outside a running turn the rate grows with
                    // the share of the turn the motion's root has made so far (its root heading against the
                    // body heading), so the body follows the turn the motion plays instead of leading it.
                    const int32_t amount = Abs(Signed16(m.turnAmount));
                    // A quarter turn (16384) allows 2304 per update, a half turn 4608. In rows
                    // other than 1, a root heading 8192 away from the body halves the quarter's
                    // 2304 to 1152.
                    int64_t limit = int64_t(amount) * 4608 / 32768;
                    if (m.turnRow != 1 && amount != 0)
                        limit = limit * Abs(Signed16(motion->displayHeading - motion->transform.heading)) / amount;
                    TurnClamped(remaining, int32_t(limit));
                }
            } else {
                // The turn motion is not playing yet. It is requested again while its data is
                // loaded or coming; otherwise the turn is given up, so the move does not wait
                // forever.
                MotionManager* mm = MotionManager::Get();
                if (mm != nullptr && mm->IsMotionLoadedOrPending(m.turnMotion))
                    motion->RequestMotion(m.turnMotion);
                else
                    EndTurn();
            }
        } else {
            int32_t limit = TurnRow(m.turnRow) ? 4096 : 768;
            // Row -1 with more than 45 degrees left tries a standing turn. That may set
            // turnMotion, which is why it is tested again below before turning by hand.
            if (!TurnRow(m.turnRow) && g > 8192 && m.turnRow != 0) StartTurn(0, b);
            // The same scaling as in TurnClamped, so the end test matches the step really made:
            // 768 becomes 230 for a follower. The call below passes the unscaled limit because
            // TurnClamped scales it itself.
            if (leader_ != nullptr) limit = int32_t(float(limit) * 0.3f);
            if (m.turnMotion == 0) {
                TurnClamped(b, TurnRow(m.turnRow) ? 4096 : 768);
                if (g < limit) EndTurn();
            }
        }
    } else {
        if (d <= 0.05f)
            SetMoveDirection(v, d * 0.1f);
        else if (m.speed > kEpsilon)
            m.moveState = 1;
        // This comes after the switch to moving on purpose: StartTurn overrides that state, so a
        // human facing the wrong way turns before it walks off.
        if (b != 0) {
            if (HasEnded()) motion->RequestActionSetMotion(Motion::kKeyIdle);
            if (m.turnMode == 1) {
                if (g <= m.turnThreshold) {
                    if (d > 0.05f) m.moveState = 1;
                } else {
                    StartTurn(-1, b);
                }
            } else if (g < 4097) {
                // An angle within 256 (1.4 degrees), or 2560 (14 degrees) in turn mode 3, is
                // corrected while setting off. Larger ones up to 4096 (22.5 degrees) get a turn
                // without a motion.
                const int32_t lim = m.turnMode == 3 ? 2560 : 256;
                if (g <= lim) {
                    TurnClamped(b, lim);
                    if (d <= 0.075f)
                        SetMoveDirection(v, d * 0.1f);
                    else if (m.speed > kEpsilon)
                        m.moveState = 1;
                } else {
                    StartTurn(-1, b);
                }
            } else {
                // runStyle forces the row of turns; otherwise a wanted speed above 1.8 starts with
                // the running turn and a slower one with the standing turn.
                const int32_t row = m.runStyle == 1 ? 1 : m.runStyle == 2 ? 2 : (m.speed > 1.8f ? 1 : 0);
                StartTurn(row, b);
            }
        } else {
            if (motion->actionSetKey != Motion::kKeyIdle) motion->RequestActionSetMotion(Motion::kKeyIdle);
            // The only place where a move ends by itself: facing the target, no speed wanted, and
            // either on the spot or aiming at a heading only. A move without any target runs until
            // another command displaces it.
            if (m.speed < kEpsilon && (d < 0.05f || m.targetMode == 3)) Complete(kDone);
        }
    }
    m.forcedSpeed = 0;
}

// Keeps sub-motion 1 in step with what the human holds. The umbrella wins over the angry emotion
// and that over the phone, which shows only during an idle or a move.
void MotionModule::UpdateOverlay() {
    using namespace motion_module_impl;
    if (motion == nullptr) return;
    // The props the human's talk emotion has handed out, when the human carries the module.
    if (human != nullptr)
        if (auto* emotion = human->FindTalkEmotion())
            emotionFlags = emotion->propMask;
    int32_t id = 0, mask = 0;
    const float p = SpeedParameter();
    if ((HumanFlags() & kHumanUmbrella) != 0) {
        id = motion->GetActionSetMotion(kKeyUmbrellaLeft);
        mask = 5;
    } else if ((emotionFlags & kEmotionAngry) != 0) {
        // A start-running turn counts as fast although its speed parameter may still be low.
        const bool runningTurn = current_ != nullptr && current_->kind == kMove && move_.moveState == 2 && move_.turnRow == 1;
        id = (p > 1.6f || runningTurn) ? kOverlayFast : kOverlaySlow;
        mask = 6;
    } else if ((emotionFlags & kEmotionPhone) != 0 && current_ != nullptr &&
               (current_->kind == kIdle || current_->kind == kMove)) {
        id = motion->GetActionSetMotion(kKeyTalkPhoneLoop);
        mask = 5;
    }
    Motion::HumanMotion::SubMotion& record = motion->subMotions[1];
    if (id == 0) {
        if (record.id != 0) motion->ClearSubMotion(1, false);
        return;
    }
    // While the new overlay is not in memory the old one keeps playing, so the hands do not drop
    // in between.
    if (record.id == id || !IsResident(id)) return;
    if (record.id != 0) motion->ClearSubMotionRequest(true);
    record.id = id;
    record.frame = 0.0f;
    record.mask = mask;
    record.cancelMask = 3;
    record.started = 0;
    record.status = 0;
}

// Works on the embedded parts command, whatever command is running. Motion 0 clears sub-motion 0;
// otherwise the motion is requested, synchronised while it plays, and disarmed after its repeats.
void MotionModule::UpdateParts() {
    if (motion == nullptr) return;
    const int32_t id = parts_.motion;
    if (id == 0) {
        if (motion->subMotions[0].id != 0) motion->ClearSubMotion(0, false);
        return;
    }
    if (!IsResident(id)) return;
    if (motion->HasSubMotion(id)) {
        if (parts_.sync != 0 && motion->IsSpeedBlendRunning()) SyncPartsWithSpeedBlend(id);
        return;
    }
    if (motion->IsSubMotionRequested(id)) return;
    // With a count of 1 the first pass requests the motion and raises the counter to 1. Once it is
    // neither playing nor requested, the next pass ends up in the else branch.
    if (parts_.repeatCounter < parts_.repeatCount) {
        motion->ClearSubMotionRequest(true);
        motion->subMotionRequest.id = id;
        motion->subMotionRequest.mask = int32_t(parts_.value);
        motion->subMotionRequest.cancelMask = IsEndless(id) ? 0 : motion_module_impl::kCancelUnlessEndless;
        ++parts_.repeatCounter;
    } else {
        parts_.motion = 0;  // played as often as asked
    }
}

// Ties the frame of the parts motion to the walking cycle, so the two do not drift apart. While it
// plays, repeatCounter is the number of the cycle within the motion instead of a count of plays.
void MotionModule::SyncPartsWithSpeedBlend(int32_t id) {
    const MotionManager* m = MotionManager::Get();
    const int32_t sub = motion->FindSubMotion(id);
    if (m == nullptr || sub < 0) return;
    const float length = m->GetMotionLength(Motion::BoneMotion::IndexOf(id));
    // A parts motion longer than the locomotion cycle spreads over whole cycles.
    const float cycle = motion->speedBlendLength;
    // Length 100 over a cycle of 30 gives 3 whole cycles. The cap at 255 keeps the value within
    // its 8-bit field.
    if (cycle > 0.0f && length / cycle > 1.0f) parts_.repeatCount = uint8_t(std::fmin(255.0f, std::floor(length / cycle)));
    const uint32_t n = parts_.repeatCount > 0 ? parts_.repeatCount : 1u;
    if ((motion->mainStatus & motion_module_impl::kCycleWrapped) != 0) parts_.repeatCounter = uint8_t((parts_.repeatCounter + 1u) % n);
    const uint32_t segment = parts_.repeatCounter % n;
    // current.frame is used as a fraction of the cycle: length 90 over 3 cycles, at 0.5 in segment
    // 1, gives frame 30 * 1.5 = 45.
    motion->subMotions[sub].frame = length / float(n) * (motion->current.frame + float(segment));
}

void MotionModule::FollowLeader() {
    MotionModule* leader = leader_;
    if (leader == nullptr || leader->motion == nullptr || motion == nullptr) return;
    if (followMode_ == 1) {
        float f = leader->motion->GetFrame();
        // A motion in update group 2 is set half a frame further than one outside it; when both
        // are in the same group the corrections cancel out.
        if (motion->updateGroup == 2) f += 0.5f;
        if (leader->motion->updateGroup == 2) f -= 0.5f;
        motion->SetFrame(f);
        return;
    }
    float turned[4];
    const float r = float(leader->motion->transform.heading & 0xffff) * (2.0f * 3.14159265f / 65536.0f);
    const float s = std::sin(r), c = std::cos(r);
    // Turns the offset from the leader's axes into the world's: with the leader at heading 0x4000,
    // an offset of 1 along z points along +x.
    turned[0] = offset_[0] * c + offset_[2] * s;
    turned[2] = -offset_[0] * s + offset_[2] * c;
    const float point[4] = {leader->motion->position[0] + turned[0], leader->motion->position[1] + offset_[1],
                            leader->motion->position[2] + turned[2], 0.0f};
    // I: the parameter at which this human travels as fast as the leader; L: the one that would reach the
    // point, seen in this human's own frame.
    const float pace = motion->SpeedBlendParameterFor(leader->motion->GetSpeedBlendTravel());
    const float dx = point[0] - motion->position[0], dz = point[2] - motion->position[2];
    const float own = float(motion->transform.heading & 0xffff) * (2.0f * 3.14159265f / 65536.0f);
    // The part of the gap that lies along this human's own facing; a sideways gap does not change
    // the speed.
    const float ahead = -dx * std::sin(-own) + dz * std::cos(-own);
    // The new parameter stays between the present speed and the leader's pace, widened by 0.01. At
    // speed 1.0 and pace 1.5 a wish of 2.0 gives 1.5 and a wish of 0.2 gives 0.99, so a follower
    // drops back gently.
    const float lo = pace < move_.speed - 0.01f ? pace : move_.speed - 0.01f;
    const float hi = pace > move_.speed + 0.01f ? pace : move_.speed + 0.01f;
    float l = motion->SpeedBlendParameterFor(ahead);
    l = l < lo ? lo : (l > hi ? hi : l);
    move_.speed = l;
    move_.speedLatch = 1;
    move_.forcedSpeed = 0;
    move_.targetMode = 1;
    // The target is set one unit past the point, along the leader's heading, so a follower
    // standing on its spot still faces the leader's way and does not count as arrived.
    move_.targetPosition[0] = point[0] + s;
    move_.targetPosition[1] = point[1];
    move_.targetPosition[2] = point[2] + c;
    Human::UpdateSpatialKey(human);
    const CommandStatus* lc = leader->current_;
    // The follower copies the leader's kind of command: a move for a move, an idle for anything
    // else. The queue has already been walked, so the pushed command starts in the next update.
    if (lc != nullptr && (current_ == nullptr || current_->kind != lc->kind)) {
        if (lc->kind == kMove)
            PushStatus(0);
        else
            PushIdle(0, 0);
    }
}

// The first match wins, staggering before the others. Without a match nothing changes; an ordinary
// action set is not put back here.
void MotionModule::ApplyStanceActionSet(bool staggering) {
    if (motion == nullptr) return;
    constexpr int32_t kStaggerSet = 63, kHeavySet = 14, kHeavyOtherSet = 62, kCarrySet = 15;
    constexpr int32_t kKeyWalk = 341, kKeyWalkMail = 344, kKeyWalkPhone = 345;
    const bool bigBank = motion->bank == 23 || motion->bank == 51;
    const uint32_t humanFlags = HumanFlags(), characterFlags = CharacterFlags();
    int32_t set = -1;
    if (staggering) {
        set = kStaggerSet;
    } else if ((characterFlags & 0x20000u) != 0) {
        set = bigBank ? kHeavySet : kHeavyOtherSet;
    } else if ((humanFlags & 0x1000000u) != 0) {
        // Walking with the phone or with mail in hand changes the walk only.
        motion->SetActionSetOverride(kKeyWalk, motion->GetActionSetMotion((humanFlags & 0x8000u) != 0 ? kKeyWalkPhone : kKeyWalkMail));
        return;
    } else if ((humanFlags & 0x800000u) != 0) {
        set = bigBank ? kCarrySet : kHeavyOtherSet;
    }
    if (set >= 0) motion->SetActionSet(set);
}
