/*
 * Plays a human's gestures during a conversation. The Play functions turn a key or motion id into
 * one or two Gesture records, and Queue puts them in a ring and asks for their motions to be
 * loaded. Update, meant to run repeatedly, takes them out through StepQueue and hands them to the
 * motion module in PlayCurrent; when the ring runs dry, returnMotion plays as a loop. Attach comes
 * first, then Start, which sets the human's AI chip and collision settings aside, and Stop, which
 * hands them back or lets the chip go. Most lookups go through actionSet, so changing it changes
 * what a key means.
 */
#include "src/motion/talk_module.h"

#include <cstring>

#include "src/action/action_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_tables.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/wanderer.h"

namespace {
namespace talk_module_impl {

// 377 has three uses that must agree: the default of Gesture::key, the end mark of kSyncPairs, and
// the exclusive upper limit PlayGesture puts on a loop key.
constexpr int32_t kNoKey = 377;
constexpr uint32_t kNeckAndBelow = 7;
constexpr uint32_t kEnded = 0x8000;
constexpr uint32_t kLayerEnding = 0x3000;
constexpr int32_t kNoGestureKey = 377;
constexpr int32_t kKeyTalkPhoneLoop = 293;
// Prop-mask bits of the talk emotion (bit 31 - kind): kinds 3, 2 and 1 handed out.
constexpr uint32_t kEmotionBit28 = 0x10000000;
constexpr uint32_t kEmotionBit29 = 0x20000000;
constexpr uint32_t kEmotionPhone = 0x40000000;
constexpr int32_t kKeyKamaeEnd = 115;
constexpr uint32_t kPhonePart = 2;
constexpr uint16_t kChipKindTalkAlt = 12;
constexpr uint16_t kChipKindGuarded = 14;
constexpr uint16_t kChipKindLookAtSelf = 10;
// The byte of a human's placement payload that holds the self-relative offset of its motion's name.
constexpr size_t kPlacedMotionNameField = 24;

// The motion the human's placement record names (0 without a record, a name or such a motion).
int32_t PlacedMotionOf(const Human* human) {
    if (human == nullptr || human->HasPlacementRecord() == 0) return 0;
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(human, &size);
    const char* name = ReadPlacementText(payload, size, kPlacedMotionNameField);
    if (name == nullptr || name[0] == '\0') return 0;
    const MotionManager* m = MotionManager::Get();
    const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
    return sets != nullptr ? sets->FindByName(name) : 0;
}

// Gesture keys and the keys the player's talk answers them with, ended by (377, 377).
constexpr int32_t kSyncPairs[][2] = {{256, 256}, {377, 377}};
// Keys whose gestures play with the ground flag (the feet follow the ground).
constexpr int32_t kGroundKeys[] = {62,  118, 119, 121, 122, 123, 125, 126, 127, 128, 129, 133,
                                   135, 184, 217, 276, 277, 330, 331, 341, 361, 365, 369, 373};

uint32_t FrameNow() { return g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0; }

// An id without a motion record counts as a motion that ends.
bool IsEndlessMotion(int32_t id) {
    const Motion::MotionRecord* r = Motion::BoneMotion::RecordOf(id);
    return r != nullptr && (r->attributes[0] & Motion::kAttrEndless) != 0;
}

bool IsResidentMotion(int32_t id) {
    const MotionManager* m = MotionManager::Get();
    return id != 0 && m != nullptr && m->IsMotionSetResident(id) != 0;
}

// The two-letter suffix of name ("st", "ed", ...) or "" when it is shorter.
const char* Suffix(const char* name) {
    // The result points into name itself, so it is valid only as long as name is.
    const size_t n = name != nullptr ? std::strlen(name) : 0;
    return n >= 2 ? name + n - 2 : "";
}

// name with its last two letters replaced by "lp" (empty when it is too short or too long).
void LoopName(char* out, size_t room, const char* name) {
    out[0] = 0;
    const size_t n = name != nullptr ? std::strlen(name) : 0;
    // The result is as long as name, so it needs n + 1 bytes: "nod_st" becomes "nod_lp", and with
    // room 64 a name of up to 63 letters fits. Callers test out[0] to see whether a name was made.
    if (n < 2 || n + 1 > room) return;
    std::memcpy(out, name, n - 2);
    out[n - 2] = 'l';
    out[n - 1] = 'p';
    out[n] = 0;
}

// The collision settings as a talk saves and restores them.
Motion::CollisionParam ParamOf(const Motion::Collision& c) {
    Motion::CollisionParam p;
    p.flags = c.Flags();
    p.radius = c.Radius();
    p.queryMask = c.QueryMask();
    p.kind = c.Kind();
    p.group = c.Group();
    return p;
}

}  // namespace talk_module_impl
}  // namespace

AdvTalkModule::AdvTalkModule() {
    // These values stand until Start copies the motion's own collision settings over them.
    savedCollision.radius = Motion::kDefaultRadius;
    savedCollision.queryMask = 0xffff;
    savedCollision.kind = 7;
    savedCollision.group = 0x8000;
}

// A talk still running is wound up here, so a chip set aside by Start is handed back or released
// and not lost with the module.
AdvTalkModule::~AdvTalkModule() { Stop(); }

void AdvTalkModule::Attach(Human* h, Motion::HumanMotion* m, MotionModule* module) {
    human = h;
    motion = m;
    motionModule = module;
    placedMotion = talk_module_impl::PlacedMotionOf(h);
}

// Looks the key up in the talk's own actionSet, which can be ahead of the set the motion uses
// while a queued set change waits its turn. Gives 0 without a manager or a set file.
int32_t AdvTalkModule::SetMotion(int32_t key) const {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
    return sets != nullptr ? sets->CollectIds(actionSet, key) : 0;
}

int32_t AdvTalkModule::IdleMotion() const { return SetMotion(Motion::kKeyIdle); }

int32_t AdvTalkModule::DeriveEndValue(int32_t kind, int32_t id) {
    // The endless test comes before the kind: a kByKey gesture gets 3 when its motion ends, but 2
    // when it is endless. A loop, return-to-idle or end-motion gesture whose motion does end gets
    // 1.
    if (talk_module_impl::IsEndlessMotion(id)) return 2;
    switch (kind) {
        case kById:
            return 5;
        case kByKey:
        case kStartOrEnd:
        case kParts:
        case kActionSet:
            return 3;
        default:
            return 1;
    }
}

bool AdvTalkModule::IsGroundKey(int32_t key) {
    for (int32_t k : talk_module_impl::kGroundKeys)
        if (k == key) return true;
    return false;
}

void AdvTalkModule::UnpairIfAttached() {
    // Only follow mode 1 is undone; a pairing in another mode stays.
    if (motionModule != nullptr && motionModule->IsPaired() && motionModule->FollowMode() == 1) motionModule->Unpair();
}

bool AdvTalkModule::Queue(Gesture g) {
    // This runs before the check for a full ring, so a gesture that is then dropped still undoes
    // the pairing.
    if (count_ > 0) UnpairIfAttached();
    // An endValue of 0 means the caller gave none.
    if (g.endValue == 0) g.endValue = DeriveEndValue(g.kind, g.motion);
    if (count_ >= kMaxGestures) return false;
    g.queued = talk_module_impl::FrameNow();
    ring_[write_] = g;
    // With 33 slots, index 32 wraps to 0. The count, not the two indices, tells an empty ring from
    // a full one.
    write_ = (write_ + 1) % kRingSlots;
    ++count_;
    MotionManager* m = MotionManager::Get();
    // Loading is asked for now so that the motion can be resident when its turn comes; PlayCurrent
    // holds back a gesture whose motion is not. A set change plays nothing itself, so its motion
    // is not requested here.
    if (m != nullptr && g.kind != kActionSet && g.motion != 0 && !m->IsMotionLoadedOrPending(g.motion))
        m->RequestMotionSet(g.motion);
    // Queueing is what brings the human into the talk chip. Start relies on this, as it queues its
    // first gesture and then looks for the chip to flag.
    if (noChipSwitch == 0 && !IsInTalkChip()) SwitchToTalkChip();
    return true;
}

AIChip* AdvTalkModule::CurrentChip() const { return human != nullptr ? GetRootAIChip(human) : nullptr; }

int32_t AdvTalkModule::CurrentChipKind() const {
    const AIChip* c = CurrentChip();
    return c != nullptr ? int32_t(c->m_kind) : -1;
}

bool AdvTalkModule::IsInTalkChip() const {
    const int32_t kind = CurrentChipKind();
    return kind == kTalkChipKind || kind == talk_module_impl::kChipKindTalkAlt;
}

void AdvTalkModule::SwitchToTalkChip() {
    if (human == nullptr) return;
    AIChipRunner::SetCurrentOwner(human);
    auto* chip = static_cast<AIChip_Talk*>(CreateAIChipTalk());
    // StartAIChip has not been called yet at this point, so giving up leaves the running chip in
    // place.
    if (chip == nullptr) return;  // the pool is exhausted: the human keeps what it runs
    chip->Begin();
    human->StartAIChip(chip);
}

int32_t AdvTalkModule::SyncPartnerKey(int32_t key) {
    for (const auto& row : talk_module_impl::kSyncPairs) {
        // The end row is tested before the match, so asking for 377 also ends here and gives 377.
        if (row[0] == talk_module_impl::kNoKey) break;
        if (row[0] == key) return row[1];
    }
    return talk_module_impl::kNoKey;
}

float AdvTalkModule::SyncEffectRatio(float bodyScale) {
    // A body scale of 0.89 gives 1, 0.945 about 0.5 and 1.0 about 0; scales outside that range are
    // held at 1 or 0.
    const float w = 1.0f - (bodyScale - 0.89f) / 0.110000014f;
    return w < 0.0f ? 0.0f : w > 1.0f ? 1.0f : w;
}

void AdvTalkModule::SyncPlayer() {
    const int32_t partnerKey = SyncPartnerKey(current.key);
    if (partnerKey == talk_module_impl::kNoKey) return;
    Fighter* player = GetPlayerFighter();
    // The player's own talk stops here. Without this the answer, whose key is paired as well (256
    // with 256), would call for an answer again.
    if (player == nullptr || static_cast<Human*>(player) == human) return;
    auto* other = dynamic_cast<TalkModule*>(player->FindModuleByName(kTalkModuleName));
    if (other == nullptr || other == this) return;
    // The player's waiting gestures are run through first, so the answer does not have to wait
    // behind them.
    other->Flush();
    other->PlayGesture(partnerKey, 0);
    if (player->m_motion != nullptr && motion != nullptr)
        player->m_motion->PlayEffectBlend(kSyncEffectMotion, 0.0f, SyncEffectRatio(motion->bodyScale));
}

void AdvTalkModule::PassPhoneEvent(CMsgPlay* player, uint32_t value) {
    // Events are passed on only while the message player is in state 4 or 5; in other states they
    // are dropped.
    if (player == nullptr || (player->state != 4 && player->state != 5)) return;
    switch (value) {
        case 0x30000:
        case 0x30023:
            player->NotifyFirst(0);
            break;
        case 0x30001:
            player->NotifySecond(0);
            break;
        case 0x30024:
            player->NotifySecond(1);
            break;
        default:
            break;
    }
}

void AdvTalkModule::PassPhoneEventsFromWindows() {
    const HumanTalkEmotion* emotion = Emotion();
    if (emotion == nullptr || motion == nullptr || (emotion->propMask & talk_module_impl::kEmotionPhone) == 0) return;
    if (!motion->IsPartState2(talk_module_impl::kPhonePart)) return;
    const Motion::ListEntry* e = motion->windows.GetFirstActiveEntry(talk_module_impl::kPhonePart);
    if (e == nullptr) return;
    // An entry carries its value either as the first payload word or as a plain number. Nothing
    // here remembers what was passed, so a later update that finds the same entry active passes it
    // again.
    const uint32_t value = e->has_payload ? e->payload[0] : uint32_t(e->plain);
    PassPhoneEvent(GetTalkState().msgPlay, value);
}

void AdvTalkModule::ResetGestures() {
    // Only the indices are cleared; old records stay in the slots until they are overwritten.
    read_ = write_ = count_ = 0;
    if (motion != nullptr) {
        startMotion = motion->current.id;
        motion->SetActionSet(actionSet);
    }
    // On the phone the talk returns to the phone loop.
    const HumanTalkEmotion* emotion = Emotion();
    // The loop is looked up in the motion's set, so the SetActionSet call above has to come first.
    // If the set has no such motion, the idle is used.
    const int32_t phoneLoop = emotion != nullptr && (emotion->propMask & talk_module_impl::kEmotionPhone) != 0 && motion != nullptr
                                  ? motion->GetActionSetMotion(talk_module_impl::kKeyTalkPhoneLoop)
                                  : 0;
    returnMotion = phoneLoop != 0 ? phoneLoop : IdleMotion();
    // The motion stays 0, which makes the next Update call StepQueue at once instead of waiting
    // for something to end.
    current = Gesture{};
    current.kind = kLoop;
    current.key = Motion::kKeyIdle;
    current.endValue = 1;
    current.queued = talk_module_impl::FrameNow();
    // Lets PlayCurrent leave an endless motion running when the first gesture asks for that same
    // motion.
    firstGesture = 1;
}

// The last two letters of the key's name decide what is queued. A "st" key queues itself and then
// its "lp" loop, an "ed" key queues itself and then a return to idle, provided the set holds that
// loop. Otherwise one gesture is queued, as a loop if its motion is endless.
void AdvTalkModule::PlayGesture(int32_t key, int32_t endValue) {
    using namespace talk_module_impl;
    Gesture g;
    g.kind = kByKey;
    g.motion = SetMotion(key);
    g.key = key;
    g.endValue = endValue;
    g.ground = IsGroundKey(key) ? 1 : 0;
    const char* name = Motion::ActionSetKeyName(key);
    char loopName[64];
    LoopName(loopName, sizeof loopName, name);
    const int32_t loopKey = loopName[0] != 0 ? Motion::FindActionSetKey(loopName) : -1;
    // An unknown name gives a negative key and 377 stands for no key, so neither is looked up.
    const int32_t loop = loopKey >= 0 && loopKey < kNoKey ? SetMotion(loopKey) : 0;
    const char* suffix = Suffix(name);
    if (std::strcmp(suffix, "st") == 0 && loop != 0) {
        g.kind = kStartOrEnd;
        Queue(g);
        Gesture l;
        l.kind = kLoop;
        l.motion = loop;
        l.key = loopKey;
        l.ground = IsGroundKey(loopKey) ? 1 : 0;
        Queue(l);
    } else if (std::strcmp(suffix, "ed") == 0 && loop != 0) {
        g.kind = kStartOrEnd;
        Queue(g);
        Gesture idle;
        idle.kind = kReturnToIdle;
        idle.motion = IdleMotion();
        idle.key = Motion::kKeyIdle;
        Queue(idle);
    } else if (IsEndlessMotion(g.motion)) {
        g.kind = kLoop;
        Queue(g);
    } else {
        Queue(g);
        // When the talk would fall back to the placed motion, a return to idle is added, so the
        // human ends up in the idle and not in the placed motion again after this gesture.
        if (placedMotion != 0 && placedMotion == returnMotion) {
            Gesture idle;
            idle.kind = kReturnToIdle;
            idle.motion = IdleMotion();
            idle.key = Motion::kKeyIdle;
            Queue(idle);
        }
    }
}

// Works like PlayGesture, but starts from a motion id: its bank name supplies the suffix, and the
// loop is searched by name in the property file rather than in the action set. The ground flag is
// the caller's, as there is no key to derive it from.
void AdvTalkModule::PlayBankMotion(int32_t id, uint8_t ground, uint8_t applyNow) {
    using namespace talk_module_impl;
    MotionManager* m = MotionManager::Get();
    const char* entry = m != nullptr ? m->GetBankEntry(id) : nullptr;
    char name[64] = {};
    // The buffer is zeroed and one byte is held back, so a longer name is cut at 63 letters and
    // still ends in a zero.
    if (entry != nullptr) std::strncpy(name, entry, sizeof name - 1);
    char loopName[64];
    LoopName(loopName, sizeof loopName, name);
    const CFileMotionProperty* props = m != nullptr ? m->GetPropertyFile() : nullptr;
    const int32_t loop = loopName[0] != 0 && props != nullptr ? props->FindByName(loopName) : 0;
    Gesture g;
    g.motion = id;
    g.ground = ground;
    g.applyNow = applyNow;
    const char* suffix = Suffix(name);
    if (std::strcmp(suffix, "st") == 0 && loop > 0) {
        g.kind = kStartOrEnd;
        Queue(g);
        Gesture l;
        l.kind = kLoop;
        l.motion = loop;
        l.ground = ground;
        Queue(l);
    } else if (std::strcmp(suffix, "ed") == 0 && loop > 0) {
        g.kind = kStartOrEnd;
        Queue(g);
        Gesture idle;
        idle.kind = kReturnToIdle;
        idle.motion = IdleMotion();
        idle.key = Motion::kKeyIdle;
        Queue(idle);
    } else {
        // The key stays 377, which makes EmotionArgument go by the motion id.
        g.kind = IsEndlessMotion(id) ? kLoop : kById;
        Queue(g);
    }
}

void AdvTalkModule::PlayKey(int32_t key, int32_t endValue) {
    Gesture g;
    // A parts gesture runs as sub-motion 0 beside the body's motion, which is why PlaysCurrent and
    // StepQueue look at that slot.
    g.kind = kParts;
    g.motion = SetMotion(key);
    g.key = key;
    g.endValue = endValue;
    Queue(g);
}

void AdvTalkModule::PlayPlacedMotion() {
    if (placedMotion == 0) return;
    Gesture g;
    // As a loop it also becomes the return motion once StepQueue takes it.
    g.kind = kLoop;
    g.motion = placedMotion;
    Queue(g);
}

void AdvTalkModule::SetEndMotion(int32_t id) {
    // End reads this at once, while returnMotion changes only when StepQueue reaches the queued
    // record.
    endMotion = id;
    Gesture g;
    g.kind = kEndMotion;
    g.motion = id;
    g.endValue = 6;
    Queue(g);
}

void AdvTalkModule::SetActionSet(int32_t set) {
    if (IsInTalkChip()) {
        // The talk plays the change in turn with its gestures.
        Gesture g;
        g.kind = kActionSet;
        g.key = set;
        // IdleMotion reads actionSet, so the new set is swapped in just for the lookup. The
        // gesture thus carries the new set's idle, which StepQueue makes the return motion.
        const int32_t before = actionSet;
        actionSet = set;
        g.motion = IdleMotion();
        actionSet = before;
        Queue(g);
    } else if (motion != nullptr) {
        motion->SetActionSet(set);
    }
    // Keys are resolved in the new set from here on, even if the motion itself changes sets later,
    // in its turn.
    actionSet = set;
}

bool AdvTalkModule::PlaysCurrent() const {
    if (motion == nullptr || current.motion == 0) return false;
    if (current.kind == kParts) return motion->subMotions[0].id == current.motion;
    return motion->current.id == current.motion;
}

void AdvTalkModule::StepQueue() {
    // A sub-motion left over from a parts gesture would otherwise go on over the next gesture.
    if (motion != nullptr && motion->subMotions[0].id != 0) motion->ClearSubMotion(0, false);
    for (uint32_t guard = 0; guard <= kRingSlots; ++guard) {
        // The return loop goes through Queue like any gesture, so it also gets a time stamp, a
        // load request and, if needed, the talk chip.
        if (count_ == 0) {
            Gesture back;
            back.kind = kLoop;
            back.motion = returnMotion != 0 ? returnMotion : IdleMotion();
            Queue(back);
        }
        Gesture g = ring_[read_];
        read_ = (read_ + 1) % kRingSlots;
        --count_;
        // This must precede the kind tests below, because the return motion is what an empty queue
        // falls back to.
        if (g.kind == kReturnToIdle) returnMotion = IdleMotion();
        if (g.kind == kActionSet) {
            if (motion != nullptr) motion->SetActionSet(g.key);
            // current is left alone here. The new set's idle starts on a later step, once the
            // queue is empty and falls back to returnMotion.
            returnMotion = g.motion;
            return;
        }
        if (g.kind == kLoop || g.kind == kEndMotion) returnMotion = g.motion;
        current = g;
        if (g.kind == kEndMotion) continue;  // not played: the next one is taken at once
        PlayCurrent();
        // Cleared after PlayCurrent, which still reads it.
        firstGesture = 0;
        return;
    }
}

void AdvTalkModule::PlayCurrent() {
    if (motion == nullptr) return;
    MotionManager* m = MotionManager::Get();
    // A motion that is not resident is left for later: PlaysCurrent stays false, so Update calls
    // this again until it is. Flush does not wait, as its steps have to finish within one call.
    if (!flushing_ && current.motion != 0 && !talk_module_impl::IsResidentMotion(current.motion)) {
        if (m != nullptr && !m->IsMotionLoadedOrPending(current.motion)) m->RequestMotionSet(current.motion);
        return;  // played by a later update
    }
    if (!flushing_) {
        // Grounded gestures leave fixed mode; the others stand fixed.
        const bool fixed = current.ground == 0;
        if (motion->IsFixedMode() != fixed) motion->SetFixedMode(fixed);
    }
    // Gestures by id, by key and start or end parts can call the player in; loops, returns to idle
    // and parts cannot.
    if (current.kind < kLoop || current.kind > kParts) SyncPlayer();
    if (current.kind == kParts) {
        if (motionModule != nullptr) motionModule->PlayPartsMotion(current.motion, talk_module_impl::kNeckAndBelow, 0);
        return;
    }
    if (current.applyNow != 0) motion->ApplyNow();
    // The first gesture does not restart an endless motion that is already running; it only
    // withdraws the request to cut it.
    if (firstGesture != 0 && motion->current.id == current.motion && talk_module_impl::IsEndlessMotion(current.motion)) {
        motion->requestFlags &= ~Motion::kRequestCut;
        if (savedChipKind == talk_module_impl::kChipKindGuarded && motionModule != nullptr) motionModule->ClearCommands();
        return;
    }
    if (motionModule != nullptr) {
        // Commands still waiting are dropped first, so the gesture does not come after them.
        motionModule->ClearCommands();
        motionModule->PushMotion(current.motion, 0);
    }
}

HumanTalkEmotion* AdvTalkModule::Emotion() const {
    return human != nullptr ? dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName)) : nullptr;
}

int32_t AdvTalkModule::EmotionArgument(const Gesture& g) {
    using namespace talk_module_impl;
    // A key, when there is one, decides alone: key 311 gives 2 whatever the motion. Only key 377
    // lets the motion id decide, so motion 6672 then gives 6.
    if (g.key != kNoGestureKey) {
        switch (g.key) {
            case 130: case 132: case 141: case 143: case 284: case 286: case 292: case 295: return 1;
            case 311: return 2;
            case 314: return 3;
            default: return 0;
        }
    }
    switch (g.motion) {
        case 6672: return 6;
        case 6895: return 3;
        case 6382: case 6384: return 1;
        default: return 0;
    }
}

void AdvTalkModule::PlayEmotionFromWindows() {
    HumanTalkEmotion* emotion = Emotion();
    if (emotion == nullptr || motion == nullptr) return;
    const bool part6 = motion->IsPartState2(6), part15 = motion->IsPartState2(15);
    if (!part6 && !part15) return;
    int32_t a = EmotionArgument(current);
    // Key 311 starts as 2 and keeps it only when part 15 alone is active and bit 29 is set;
    // otherwise it becomes 3. Key 314 starts as 3 and becomes 2 when part 6 is active and bit 28
    // is set.
    if (a == 2)
        a = part6 || (emotion->propMask & talk_module_impl::kEmotionBit29) == 0 ? 3 : 2;
    else if (a == 3 && part6 && (emotion->propMask & talk_module_impl::kEmotionBit28) != 0)
        a = 2;
    if (a != 0) emotion->Play(a, part6 ? 1 : 0, current.motion == 6895 ? 1 : 0, 0);
}

void AdvTalkModule::Update() {
    using namespace talk_module_impl;
    if (motion == nullptr) return;
    PlayEmotionFromWindows();
    PassPhoneEventsFromWindows();
    if (current.motion == 0) StepQueue();
    if (!PlaysCurrent()) {
        PlayCurrent();
        return;
    }
    const Motion::HumanMotion::SubMotion& sub = motion->subMotions[0];
    const bool ended = (motion->mainStatus & kEnded) != 0;
    const bool partsEnding = sub.id != 0 && (sub.status & kLayerEnding) != 0;
    // An endless motion does not end by itself, so a waiting gesture is what ends it, unless
    // sub-motion 0 is still occupied.
    const bool waitingBehindLoop = count_ > 0 && IsEndlessMotion(motion->current.id) && sub.id == 0;
    if (ended || partsEnding || waitingBehindLoop) {
        StepQueue();
        // Gestures that waited too long are passed over while others follow: one queued 61 frames
        // ago is skipped, one queued 60 frames ago is kept. Start and end parts are kept at any
        // age. The unsigned difference stays right when the frame counter wraps.
        const uint32_t now = FrameNow();
        while (count_ > 0 && current.kind != kStartOrEnd && now - current.queued > kStaleFrames) StepQueue();
        return;
    }
    // A short gesture waiting behind this one: skip up to it.
    for (uint32_t i = 0; i < count_; ++i) {
        const Gesture& g = Queued(i);
        if ((g.kind == kById || g.kind == kByKey) && !IsEndlessMotion(g.motion)) {
            // The index counts from 0, so a loop at 0 and a short gesture at 1 take two steps.
            for (uint32_t n = 0; n <= i; ++n) StepQueue();
            break;
        }
    }
}

void AdvTalkModule::Flush() {
    UnpairIfAttached();
    // While this is set, PlayCurrent neither waits for loading nor changes fixed mode.
    flushing_ = true;
    for (uint32_t guard = 0; count_ > 0 && guard <= kRingSlots; ++guard) StepQueue();
    // The queue is normally empty by now, so this step queues and plays the return motion.
    if (current.motion != 0 && motion != nullptr && motion->current.id != returnMotion) StepQueue();
    flushing_ = false;
}

int32_t AdvTalkModule::IsIdle() {
    // Anything queued means busy; with an empty queue, a module without a motion counts as idle.
    if (count_ != 0 || motion == nullptr) return count_ == 0 ? 1 : 0;
    if (current.kind == kLoop && motion->current.id == returnMotion) return 1;
    return motion->IsSpeedBlendRunning() ? 1 : 0;
}

bool AdvTalkModule::IsPlayingPlacedMotion() const {
    if (motion == nullptr) return false;
    // Without a placed motion, having no motion at all (id 0) counts as playing it.
    return placedMotion != 0 ? motion->current.id == placedMotion : motion->current.id == 0;
}

void AdvTalkModule::Start() {
    // Must come before ResetGestures, which writes actionSet back into the motion.
    if (motion != nullptr) actionSet = motion->actionSet;
    ResetGestures();
    if (motion != nullptr) {
        // Replaces the return motion ResetGestures chose, so an empty queue goes back to what the
        // human was doing when the talk began.
        returnMotion = motion->current.id;
        savedCollision = talk_module_impl::ParamOf(motion->collision);
    }
    // The chip the human ran is set aside (not ended) for the length of the talk.
    if (human != nullptr) {
        // A second start keeps the chip the first one set aside (the root is the talk chip by then).
        WandererTranslator* t = savedChip == nullptr ? dynamic_cast<WandererTranslator*>(human->GetTranslator()) : nullptr;
        if (t != nullptr && t->Root() != nullptr) {
            savedChip = t->Root();
            savedChipKind = savedChip->m_kind;
            // Root() refers to the runner's own slot. Emptying it keeps the chip alive when
            // another one starts; from here savedChip holds it until Stop.
            t->Root() = nullptr;
        }
        // A human taken from a kind-10 chip looks at where it stands.
        if (savedChipKind == talk_module_impl::kChipKindLookAtSelf && motion != nullptr && motion->lookSolvers[1] != nullptr) {
            EntityVec4 p;
            human->GetPosition(&p);
            const float at[4] = {p.x, p.y, p.z, 1.0f};
            motion->lookSolvers[1]->SetTarget(at);
        }
        human->SetFlags(human->GetFlags() & ~kHumanTalkClearedFlags);
    }
    started_ = true;
    bool playerKamaeEnd = false;
    if (Fighter* player = GetPlayerFighter(); human != nullptr && motion != nullptr && static_cast<Human*>(player) == human) {
        // The player coming out of its fighting stance: the talk begins from the stance's end. The stance is
        // the fighter's own set, not the talk set the motion was just given.
        const MotionManager* m = MotionManager::Get();
        const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
        int32_t ids[16];
        const uint32_t n = sets != nullptr ? sets->CollectRun(ids, 16, player->GetMoveset(), talk_module_impl::kKeyKamaeEnd) : 0;
        for (uint32_t i = 0; i < n && !playerKamaeEnd; ++i) playerKamaeEnd = ids[i] != 0 && ids[i] == motion->current.id;
    }
    if (playerKamaeEnd) {
        // The running motion is entered as the current gesture, so Update takes it as already
        // playing and the idle queued next waits until it ends.
        current.motion = returnMotion;
        PlayGesture(Motion::kKeyIdle, 1);
    } else if (!IsPlayingPlacedMotion()) {
        PlayGesture(Motion::kKeyIdle, 0);
    }
    // This has to follow the gestures above, since queueing them may have started the talk chip.
    // The flag tells Stop which chip the saved tree was suspended for.
    if (AIChip* talk = CurrentChip(); talk != nullptr) {
        talk->m_flags |= kChipTalkFlag;
        if (savedChip != nullptr) savedChip->SuspendTree(talk);
    }
}

void AdvTalkModule::End() {
    ending = 1;
    UnpairIfAttached();
    if (motion == nullptr || enabled == 0 || keepPose != 0) return;
    if ((motion->kindFlags & Motion::kKindHAct) != 0) return;
    const int32_t kind = CurrentChipKind();
    // Goes on only with no chip at all (-1) or the talk chip itself; kind 12 also returns here.
    if (kind != -1 && kind != kTalkChipKind) return;
    const int32_t id = endMotion != 0 ? endMotion : placedMotion;
    if (id != 0) motion->RequestMotion(id);
}

void AdvTalkModule::Stop() {
    // The talk chip's own exit comes back here while this stop ends it.
    if (stopping_) return;
    stopping_ = true;
    AIChip* saved = savedChip;
    // The member is cleared before any chip is ended, so the saved chip is in the hands of this
    // call alone.
    savedChip = nullptr;
    savedChipKind = -1;
    // The human is looked at only when a chip was set aside (a module may outlive a human that had none).
    WandererTranslator* t = saved != nullptr && human != nullptr ? dynamic_cast<WandererTranslator*>(human->GetTranslator()) : nullptr;
    if (saved != nullptr && t != nullptr) {
        AIChip* cur = t->Root();
        if (cur != nullptr && (cur->m_flags & kChipTalkFlag) != 0) {
            saved->ResumeTree(cur);
            cur->m_flags &= ~kChipTalkFlag;
        }
        const bool keptByTalkEnd = saved->m_kind == 6 || saved->m_kind == 7 || saved->m_kind == 35;
        // With the module enabled, the saved chip returns if no chip or the talk chip is running.
        // If another kind took over, it returns only when it is of kind 6, 7 or 35 and resume is
        // 0; a saved kind 3 would give way to the new chip.
        const bool putBack = enabled != 0 && !(cur != nullptr && cur->m_kind != kTalkChipKind && (resume != 0 || !keptByTalkEnd));
        if (putBack) {
            // The current chip is ended while it is still the root; overwriting the slot first
            // would lose it. The collision settings follow last, so they override what that ending
            // may have changed.
            t->Release();
            t->Root() = saved;
            if (motion != nullptr) motion->SetCollisionParam(savedCollision);
        } else if (cur != nullptr) {
            // The chip that took over stays; the saved one ends as the current chip would.
            const Motion::CollisionParam now = motion != nullptr ? talk_module_impl::ParamOf(motion->collision) : Motion::CollisionParam{};
            // Release works on the root, so the saved chip takes the slot just long enough to be
            // ended. The settings read beforehand are then written back, so its ending does not
            // disturb those of the chip that took over.
            t->Root() = saved;
            t->Release();
            t->Root() = cur;
            if (motion != nullptr) motion->SetCollisionParam(now);
        } else {
            // Reached only when the module is disabled and no chip is running.
            t->Root() = saved;
        }
    } else {
        // Without a Start, savedCollision holds just the constructor's defaults, which must not be
        // put on the motion.
        if (motion != nullptr && started_) motion->SetCollisionParam(savedCollision);
        if (saved != nullptr) {
            // Nobody runs it any more: it ends here.
            if (human != nullptr) AIChipRunner::SetCurrentOwner(human);
            AIChipRunner::ReleaseTree(&saved);
        }
    }
    started_ = false;
    stopping_ = false;
}
