// The talk events that stage a talk scene: participants, gestures and talk motions, walks, turns and looks,
// visibility, held props, the talk camera and its focus, lights and talk cues.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"
#include "src/file/gesture_names.h"
#include "src/human.h"
#include "src/human_hands.h"
#include "src/light_manager/light_manager.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/reactive_object/arms_slots.h"
#include "src/snd_sys_cue/voice_kind_tables.h"
#include "src/motion/talk_module.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_camera.h"
#include "src/msg/placement_set.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_play_tel.h"
#include "src/msg/talk_event.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/path_manager.h"

namespace {
// The number played and recorded when FindGestureByName returns a negative index, so an unknown
// name still produces a gesture instead of dropping the event.
constexpr int32_t kUnknownGesture = 95;
// The controller command that codes 14 and 15 both send; the two differ in what they write at
// bytes 16 and 88 of the block.
constexpr int32_t kWalkCommand = 53;
constexpr int32_t kOwnerCommand = 8;
// Must match the room in the conversation's hiddenIds and hiddenStates: Code17 checks hiddenCount
// against it before writing to either.
constexpr int32_t kHiddenListCapacity = 8;
// 65536 / 360: 90 degrees become 16384 units, a quarter of the 16-bit turn.
constexpr float kDegreesToAngle16 = 182.04445f;
// One full turn is 65536 units, so a heading of 16384 gives about 1.5708 radians.
constexpr float kAngle16ToRadians = 6.28318530718f / 65536.0f;
// A placement payload: position x, y, z, then the 16-bit heading.
constexpr size_t kStagingPlacementHeadingAt = 12;

// Guards the participant list and the path-block refresh. Without a talk player the handlers still
// place and command their entities, but leave the list as it is.
bool StagePlayerRuns() {
    CCCC* c = GetTalkConversation();
    return c != nullptr && c->talkPlayer != nullptr;
}

void StageAddParticipant(int32_t id) {
    if (!StagePlayerRuns()) return;
    GetTalkConversation()->AddTalkParticipant(id);
}

void StageRemoveParticipant(int32_t id) {
    if (!StagePlayerRuns()) return;
    GetTalkConversation()->RemoveTalkParticipant(id);
}

// Null when the entity has no module of that name, so each caller tests the result before using
// it.
TalkModule* TalkModuleOf(Entity* e) { return static_cast<TalkModule*>(FindEntityModule(e, kTalkModuleName)); }

// Turns v in place about the vertical axis. A quarter turn takes (0, 0, 1) to (1, 0, 0), which
// fits a heading of 0 facing +z. Both results are computed before either is stored, since each
// needs the old x and z.
void StageTurnY(float v[3], float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    const float x = v[0] * c + v[2] * s;
    const float z = -v[0] * s + v[2] * c;
    v[0] = x;
    v[2] = z;
}

// Turns v in place about the x axis. A positive angle tips a forward vector down: a quarter turn
// takes (0, 0, 1) to (0, -1, 0).
void StageTurnX(float v[3], float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    const float y = v[1] * c - v[2] * s;
    const float z = v[1] * s + v[2] * c;
    v[1] = y;
    v[2] = z;
}

// The fourth component is set to 0 so that the result can be passed on as a complete four-float
// position, as code 35 does.
void StagePosition(Entity* e, float out[4]) {
    EntityVec4 p{};
    e->GetPosition(&p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = 0.0f;
}

// Keeps a copy of the last command whether it was sent or queued. Pointers stored inside the block
// are copied as addresses, not followed.
void StageRecordCommand(int32_t command, const TalkCommandBlock& block) {
    g_TalkLastCommand.calls += 1;
    g_TalkLastCommand.command = command;
    g_TalkLastCommand.block = block;
}

// The command replaces what the entity's controller does now.
void StageSendCommand(Entity* e, int32_t command, const TalkCommandBlock& block) {
    StageRecordCommand(command, block);
    // The block is a local of the calling handler, so this address holds only until that handler
    // returns.
    e->TranslatorCommand(command, &block);
}

// The command waits in the controller's queue behind what it does now.
void StageQueueCommand(Entity* e, int32_t command, const TalkCommandBlock& block) {
    StageRecordCommand(command, block);
    e->TranslatorCommandQueued(command, &block);
}

// A human with its motion part that may enter the active list: the people whose motion the staging drives.
Human* LoadedHuman(int32_t id) {
    // The cast gives null both for an id that resolves to nothing and for an entity that is not a
    // human, so callers need a single null test.
    auto* human = dynamic_cast<Human*>(ResolveTalkEntity(id));
    return human != nullptr && human->m_motion != nullptr && (human->GetFlags() & kEntityFlagActive) != 0 ? human
                                                                                                        : nullptr;
}

// ---- codes

void Code6(SMsgInstr* e) {
    // An id with no entity leaves the list alone, for removal as well as for adding. Values of a
    // other than 0 and 1 do nothing.
    if (ResolveTalkEntity(int32_t(e->z)) == nullptr) return;
    if (e->a == 0) StageAddParticipant(int32_t(e->z));
    else if (e->a == 1) StageRemoveParticipant(int32_t(e->z));
}

// Plays the named gesture through the person's talk module: a 0 uses PlayGesture, a 1 PlayKey, and
// other values start nothing. The person joins the talk and becomes AI-chip owner before the
// module is looked up, so both happen even when there is no module.
void Code10(SMsgInstr* e) {
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    const char* name = GetTalkImageName(GetCurrentTalkImage(), e->x);
    if (who == nullptr || GetCurrentTalkImage() == nullptr) return;
    StageAddParticipant(int32_t(e->z));
    AIChipRunner::SetCurrentOwner(who);
    int32_t g = FindGestureByName(name);
    if (g < 0) g = kUnknownGesture;
    // t is a selector, not a length: 1 gives blend 1, 2 gives blend 6, and the rest give 0.
    const int32_t blend = e->t == 1 ? 1 : (e->t == 2 ? 6 : 0);
    // Recorded before the module lookup, so the record shows what was asked for even if nothing
    // could play it.
    g_TalkStagingRecord.gesture = g;
    g_TalkStagingRecord.gestureBlend = blend;
    g_TalkStagingRecord.gestureQueued = e->a == 1 ? 1 : 0;
    TalkModule* m = TalkModuleOf(who);
    if (m == nullptr) return;
    if (e->a == 0) m->PlayGesture(g, blend);
    else if (e->a == 1) m->PlayKey(g, blend);
}

// Plays a single talk motion by name. The name is first brought to its "ADV/" form in the staging
// record, and that buffer is then looked up; id 0 means not found and plays nothing.
void Code11(SMsgInstr* e) {
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    TalkModule* m = TalkModuleOf(who);
    const char* name = GetTalkImageName(GetCurrentTalkImage(), e->x);
    // Unlike Code10, a missing talk module or name ends the event here, before the person is added
    // or made owner.
    if (who == nullptr || m == nullptr || name == nullptr) return;
    StageAddParticipant(int32_t(e->z));
    AIChipRunner::SetCurrentOwner(who);
    FormatTalkMotionName(g_TalkStagingRecord.motionName, sizeof g_TalkStagingRecord.motionName, name);
    if (const int32_t motion = TalkMotionIdByName(g_TalkStagingRecord.motionName); motion != 0)
        m->PlayBankMotion(motion, 0, 0);
}

// The entity becomes the AI-chip owner and its controller queues code 8 with x, y and a.
void Code13(SMsgInstr* e) {
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    if (who == nullptr) return;
    AIChipRunner::SetCurrentOwner(who);
    TalkCommandBlock block{};
    // The three values land at bytes 0, 4 and 8 as 32-bit integers; the rest of the block stays
    // zero.
    const int32_t values[3] = {int32_t(e->x), int32_t(e->y), int32_t(e->a)};
    std::memcpy(block.bytes, values, sizeof values);
    StageQueueCommand(who, kOwnerCommand, block);
}

// Sends x itself as the controller command and lets it choose the payload: 0 and 17 carry a name,
// 9 an empty block, and the others the 16 bytes of point y.
void Code12(SMsgInstr* e) {
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    SMsgHeader* image = GetCurrentTalkImage();
    if (who == nullptr || image == nullptr) return;
    StageAddParticipant(int32_t(e->z));
    float point[4] = {};
    GetTalkImagePoint(image, e->y, point);
    TalkCommandBlock block{};
    if (e->x == 0 || e->x == 17) {
        uint32_t index = 0;
        // Here the point is not a position: the bits of its first float are an integer index into
        // the image's names, so they are copied rather than converted.
        std::memcpy(&index, &point[0], 4);
        const char* name = GetTalkImageName(image, index);
        // The block carries the address of the name, not its characters, so the text has to stay
        // loaded for as long as the command uses it.
        std::memcpy(block.bytes + 32, &name, sizeof name);
    } else if (e->x != 9) {
        std::memcpy(block.bytes, point, 16);
    }
    StageSendCommand(who, e->x, block);
}

// Sends a person walking to a spot near another entity. The parameters span two records: this
// event gives the target and distance, the following one in the same step gives the pace and two
// further values. A walk that is last in its step has no second record and does nothing.
void Code14And15(SMsgInstr* e) {
    SMsgInstr* ext = FindFollowingEvent(e);
    if (ext == nullptr) return;
    // The second record is consumed as parameters here, so it is marked done before the entities
    // are checked and stays done even when the walk cannot be sent.
    ext->SetDone(true);
    int32_t targetId = 0;
    std::memcpy(&targetId, &e->x, 4);
    Entity* mover = ResolveTalkEntity(int32_t(e->z));
    Entity* target = ResolveTalkEntity(targetId);
    if (mover == nullptr || target == nullptr) return;
    StageAddParticipant(int32_t(e->z));
    float b[4], m[4];
    StagePosition(target, b);
    StagePosition(mover, m);
    const float h = float(target->GetAngle()) * kAngle16ToRadians;
    float d[3] = {0.0f, 0.0f, 0.0f};
    // With t 0 the direction runs from the target to the mover, so the mover stops on the side it
    // comes from. Target at the origin, mover at (0, 0, 10) and f 100 give a destination of (0, 0,
    // 2).
    if (e->t == 0) {
        d[0] = m[0] - b[0];
        d[1] = m[1] - b[1];
        d[2] = m[2] - b[2];
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // When both stand on the same spot the length is 0; skipping the division leaves d zero,
        // and the destination is the target's own position.
        if (len > 0.0f)
            for (float& v : d) v /= len;
    } else {
        // t 1 stands in front of the target and any other non-zero t behind it, following the
        // target's heading. At heading 16384, t 1 gives the direction (1, 0, 0).
        d[2] = e->t == 1 ? 1.0f : -1.0f;
        StageTurnY(d, h);
    }
    // The distance is stored in fiftieths: f 50 is 1.0 and f 75 is 1.5.
    const float k = float(e->f) / 50.0f;
    const float destination[3] = {b[0] + d[0] * k, b[1] + d[1] * k, b[2] + d[2] * k};
    int32_t extV = 0;
    std::memcpy(&extV, &ext->x, 4);
    // -1 in the second record stands for the walk's own target. The resolved id is written back
    // into the record, so a repeated run finds it already filled in with the same value.
    if (extV == -1) {
        std::memcpy(&ext->x, &e->x, 4);
        extV = targetId;
    }
    TalkCommandBlock block{};
    // Block layout for the walk: destination at 0, the second record's z at 12, pace at 16, the id
    // from its x at 20, and this event's a at 24.
    std::memcpy(block.bytes, destination, 12);
    const int32_t extZ = int32_t(ext->z);
    std::memcpy(block.bytes + 12, &extZ, 4);
    if (e->code == 14) {
        // Code 14 stores the pace as an integer counted from 1, so a 0 in the record becomes 1.
        const int32_t pace = ext->a + 1;
        std::memcpy(block.bytes + 16, &pace, 4);
    } else {
        // Code 15 puts a float at the same bytes, in fortieths: t 60 gives 1.5. The reader has to
        // know which form it is getting.
        const float pace = float(ext->t) / 40.0f;
        std::memcpy(block.bytes + 16, &pace, 4);
        // The block holds only a pointer to this pair, so the pair sits in the global record,
        // where it outlives this call. The next code 15 overwrites the same two floats.
        g_TalkLastCommand.pair[0] = float(ext->a) / 40.0f;
        g_TalkLastCommand.pair[1] = float(ext->f) / 40.0f;
        const float* pair = g_TalkLastCommand.pair;
        // With 8-byte pointers this fills bytes 88 to 95, exactly the end of the 96-byte block.
        std::memcpy(block.bytes + 88, &pair, sizeof pair);
    }
    std::memcpy(block.bytes + 20, &extV, 4);
    const int32_t a = e->a;
    std::memcpy(block.bytes + 24, &a, 4);
    StageSendCommand(mover, kWalkCommand, block);
}

// With t 0 the person is hidden or shown at once. With t 1 nothing changes on the entity here; the
// id and wanted state are appended to the conversation's list.
void Code17(SMsgInstr* e) {
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    if (who == nullptr) return;
    if (e->t == 0) {
        who->SetHidden(e->a != 0 ? 1 : 0);
    } else if (e->t == 1) {
        CCCC* c = GetTalkConversation();
        // A full list drops the event. Entries are not merged, so naming the same person twice
        // uses two of the eight places.
        if (c == nullptr || c->hiddenCount >= uint32_t(kHiddenListCapacity)) return;
        c->hiddenIds[c->hiddenCount] = int32_t(e->z);
        c->hiddenStates[c->hiddenCount] = e->a;
        ++c->hiddenCount;
    }
}

// The human's motion collision on (a != 0) or off; off also keeps it from falling (bit 29 of the word).
void Code18(SMsgInstr* e) {
    Human* human = LoadedHuman(int32_t(e->z));
    if (human == nullptr) return;
    Motion::Collision& collision = human->m_motion->collision;
    collision.SetEnabled(e->a != 0);
    collision.SetNoGravity(e->a == 0);
}

// Codes 19 and 20 play a motion set of the talk's names on the person (19) or hand it to the talk module as
// the set its talk motions come from (20); both make the person a participant and the AI-chip owner.
void Code19And20(SMsgInstr* e) {
    CCCC* c = GetTalkConversation();
    // Tested before anything is touched: when code 19 is held back here, the person neither joins
    // the talk nor becomes owner. Code 20 ignores the flag.
    if (e->code == 19 && c != nullptr && c->playerWasFree != 0) return;
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    SMsgHeader* image = GetCurrentTalkImage();
    if (who == nullptr || image == nullptr) return;
    StageAddParticipant(int32_t(e->z));
    AIChipRunner::SetCurrentOwner(who);
    const int32_t set = TalkMotionIdByName(GetTalkImageName(image, e->x));
    TalkModule* m = TalkModuleOf(who);
    if (m == nullptr) return;
    if (e->code == 19) m->PlayBankMotion(set, e->t, e->f);
    else m->SetActionSet(set);
}

// z's motion module is linked with x's for paired motions.
void Code21(SMsgInstr* e) {
    Entity* partner = ResolveTalkEntity(e->x);
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    if (partner == nullptr || who == nullptr || GetCurrentTalkImage() == nullptr) return;
    // Both people join before the check that they are loaded humans, so they are participants even
    // when the link below is not made.
    StageAddParticipant(e->x);
    StageAddParticipant(int32_t(e->z));
    if (LoadedHuman(e->x) == nullptr || LoadedHuman(int32_t(e->z)) == nullptr) return;
    auto* mine = FindEntityModule<MotionModule>(who, kMotionModuleName);
    auto* theirs = FindEntityModule<MotionModule>(partner, kMotionModuleName);
    if (mine != nullptr && theirs != nullptr) mine->AttachTo(theirs);
}

// The upper body's sway is held within t hundredths (and the second look weight follows every frame) while
// a is set; a 0 frees both.
void Code25(SMsgInstr* e) {
    Human* human = LoadedHuman(int32_t(e->z));
    if (human == nullptr) return;
    constexpr uint32_t kSwayHeld = 1u << 27, kLookWeightFollows = 1u << 26;
    Motion::HumanMotion* motion = human->m_motion;
    if (e->a != 0) {
        motion->optionFlags |= kSwayHeld | kLookWeightFollows;
        // Hundredths to a fraction: t 50 gives a limit of 0.5.
        motion->leanLimit = float(e->t) * 0.01f;
    } else {
        motion->optionFlags &= ~(kSwayHeld | kLookWeightFollows);
        motion->leanLimit = 0.0f;
    }
}

// The held-object name n (1 or 2) of the placement the human was built from; null without a record, for an
// empty slot or for a name that does not end inside the record.
const char* PlacementHeldObjectName(const Human* human, int32_t n) {
    const PlacementRecord* record = human->HasPlacementRecord() != 0 ? human->GetPlacementRecord() : nullptr;
    if (record == nullptr) return nullptr;
    // The name offsets lie 4 bytes apart, so n 1 reads the field at +4 and n 2 the one at +8.
    const uint8_t* name = ResolvePayloadOffset(record, kHumanPropNameField + 4 * size_t(n), 1);
    if (name == nullptr) return nullptr;
    // Limits the search for the terminator to the record. With an extent of 100 and a name
    // starting at byte 90, 10 bytes are searched; if none is zero, the name is refused.
    const size_t left = record->extent - size_t(name - record->header);
    return std::memchr(name, '\0', left) != nullptr ? reinterpret_cast<const char*>(name) : nullptr;
}

// A held prop: a 1 the first hand with the placement's held-object name 1, a 2 the second hand with name 2;
// t != 0 lets go of what the hands hold and puts the placement's prop into the hand, t 0 drops the prop of
// that hand.
void Code28(SMsgInstr* e) {
    auto* human = dynamic_cast<Human*>(ResolveTalkEntity(int32_t(e->z)));
    if (human == nullptr || FindEntityModule(human, kHumanTalkEmotionName) == nullptr) return;
    // Only 1 and 2 may pass, because a - 1 becomes the hand index 0 or 1 below.
    if (e->a != 1 && e->a != 2) return;
    const int32_t hand = e->a - 1;
    HumanArmsSlots* hands = human->Hands();
    if (e->t != 0) {
        // The release comes before the spawn so the hand is free for the new prop. When the
        // placement has no usable name, the hand is emptied and nothing replaces it.
        if (hands->GetHeldObject(hand) != nullptr) human->HoldObject(nullptr, 0, 1);
        if (const char* name = PlacementHeldObjectName(human, e->a)) human->SpawnHeldObject(name, hand, 0);
    } else {
        hands->Drop(hand, 1);
    }
}

// The view light: from the talk camera's eye toward its target with strength z; z 0 or below switches it off.
void Code47(SMsgInstr* e) {
    CCCC* c = GetTalkConversation();
    CMsgCamera* cam = c != nullptr ? c->GetTalkCamera() : nullptr;
    CActLightManager* lights = GetLightManager();
    if (cam == nullptr || lights == nullptr) return;
    const float strength = e->ZFloat();
    if (strength > 0.0f) lights->SetCharaOverrideLight(cam->GetEye(), cam->GetTarget(), strength);
    else lights->DisableCharaOverrideLight();
}

// The talk voice line a of the human's voice kind.
void Code49(SMsgInstr* e) {
    if (Human* human = LoadedHuman(int32_t(e->z)))
        snd_cue::Play(snd_cue::GetTalkVoiceCue(e->a, Human::GetVoiceKind(human)), nullptr, 16, 18);
}

// The person takes emotion 16 (its face part's variant is the draw's, which keeps none).
void Code76(SMsgInstr* e) {
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    if (who == nullptr) return;
    StageAddParticipant(int32_t(e->z));
    if (auto* emotion = static_cast<HumanTalkEmotion*>(FindEntityModule(who, kHumanTalkEmotionName)))
        emotion->SetEmotion(16);
}

// z -1 flushes the talk modules of the whole participant list, other values just that person's.
// Only the -1 form raises the flush counter.
void Code22(SMsgInstr* e) {
    if (int32_t(e->z) == -1) {
        ++g_TalkParticipantCalls.flushes;
        // Every participant of the talk, the player (talk id 0) among them.
        if (CCCC* c = GetTalkConversation()) c->FlushParticipantTalkModules();
        return;
    }
    if (TalkModule* m = TalkModuleOf(ResolveTalkEntity(int32_t(e->z)))) m->Flush();
}

// Points a participant at the entity x. The byte a packs two values: a 0x51 gives turn mode 5 in
// the high half and blend kind 1 in the low half, and mode 5 is the one that turns the look off.
void Code23(SMsgInstr* e) {
    if (ResolveTalkEntity(int32_t(e->z)) == nullptr) return;
    TalkTargetSpec spec;
    spec.point[2] = 1.0f;
    spec.targetId = e->x;
    spec.turnMode = uint8_t(e->a >> 4);
    spec.chipStyle = 1;
    spec.lookOn = spec.turnMode != 5 ? 1 : 0;
    spec.refreshFacing = e->f;
    spec.blendKind = uint8_t(e->a & 15);
    SetParticipantTarget(int32_t(e->z), spec);
}

// The direction grid of code 24 (x, y, z).
constexpr float kLookGrid[9][3] = {{1, 1, 1.2f},  {0, 1, 1.2f},  {-1, 1, 1.2f}, {1, 0, 1.2f},  {0, 0, 1.2f},
                                   {-1, 0, 1.2f}, {1, -1, 1.2f}, {0, -1, 1.2f}, {-1, -1, 1.2f}};

// Directs a person's look by a grid cell t plus extra angles x and y in signed degrees. a chooses
// what is done with the aimed point: 1 and 3 hand over a full target with turn mode 1 or 3, and 4
// sets the look alone.
void Code24(SMsgInstr* e) {
    CCCC* c = GetTalkConversation();
    // Only a loaded human looks and turns.
    Human* who = LoadedHuman(int32_t(e->z));
    if (c == nullptr || who == nullptr) return;
    // Read before the person is added, since afterwards a newcomer could not be told from a
    // participant. A newcomer with a 1 is added but gets no target.
    const bool wasParticipant = c->IsTalkParticipant(int32_t(e->z));
    StageAddParticipant(int32_t(e->z));
    // Turns cell t into a world point near the person. t indexes the nine-entry grid, so callers
    // must keep it below 9. Cell 4 with heading, x and y all 0 gives a point 1.2 ahead of the neck
    // and 0.1 above it.
    auto aim = [&](int32_t t, bool turnByHeading, float out[4]) {
        float d[3] = {kLookGrid[t][0], kLookGrid[t][1], kLookGrid[t][2]};
        if (turnByHeading) StageTurnY(d, float(who->GetAngle()) * kAngle16ToRadians);
        // The cast to 16 bits makes the degrees signed: a stored 65526 means -10.
        StageTurnY(d, float(int16_t(e->x)) * kDegreesToAngle16 * kAngle16ToRadians);
        StageTurnX(d, float(int16_t(e->y)) * kDegreesToAngle16 * kAngle16ToRadians);
        // Aimed from the neck, so that a level look meets the eyes of a person standing opposite.
        float p[4];
        who->GetKeyBonePosition(p);
        out[0] = p[0] + d[0];
        out[1] = p[1] + 0.1f + d[1];
        out[2] = p[2] + d[2];
        out[3] = 0.0f;
    };
    TalkTargetSpec spec;
    spec.chipStyle = 1;
    spec.refreshFacing = 1;
    spec.blendKind = 1;
    if (e->a == 1 && e->t <= 9 && wasParticipant) {
        // t 9 borrows the centre cell but leaves out the heading, so x and y are world angles: x
        // 90 and y 0 aim along +x whichever way the person faces. Cells 0 to 8 are relative to the
        // person.
        aim(e->t == 9 ? 4 : e->t, e->t != 9, spec.point);
        // -2 accompanies a point worked out by aim; the release below uses -1 instead.
        spec.targetId = -2;
        spec.turnMode = 1;
        spec.lookOn = 1;
        SetParticipantTarget(int32_t(e->z), spec);
    } else if (e->a == 3) {
        // Only the exact centre with no extra angle releases the look. The same cell with x 10
        // falls through to the aiming branch.
        if (e->t == 4 && e->x == 0 && e->y == 0) {
            ++g_TalkStagingRecord.lookReleases;
            who->ReleaseHeadLook();
            spec.point[2] = 1.0f;
            spec.targetId = -1;
            spec.turnMode = 5;
            spec.lookOn = 0;
            SetParticipantTarget(int32_t(e->z), spec);
        } else if (e->t == 9) {
            // Just counted: no target is handed over, so the person's look stays as it was.
            ++g_TalkStagingRecord.lookEngages;
        } else if (e->t < 9) {
            aim(e->t, true, spec.point);
            spec.targetId = -2;
            spec.turnMode = 3;
            spec.lookOn = 1;
            SetParticipantTarget(int32_t(e->z), spec);
        }
    } else if (e->a == 4 && e->t < 9) {
        float point[4];
        aim(e->t, true, point);
        SetParticipantLook(int32_t(e->z), 1, point);
    }
}

// Code 26 sets the emotion numbered x; code 27 switches the playing bit by a. The person joins the
// talk even without an emotion module.
void Code26And27(SMsgInstr* e) {
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    if (who == nullptr) return;
    StageAddParticipant(int32_t(e->z));
    auto* emotion = static_cast<HumanTalkEmotion*>(FindEntityModule(who, kHumanTalkEmotionName));
    if (emotion == nullptr) return;
    if (e->code == 26) emotion->SetEmotion(e->x);
    else emotion->SetBits(HumanTalkEmotion::kPlaying, e->a != 0);
}

// The talk camera, made when there is none and switched to when the camera manager looks through another;
// wasCurrent tells whether it was the camera in use already.
CMsgCamera* EnsureTalkCamera(bool* wasCurrent) {
    CCCC* c = GetTalkConversation();
    if (c == nullptr) return nullptr;
    // The creation hook may be unset, and then the camera stays null, so callers have to test the
    // result.
    if (c->talkCamera == nullptr && s_CreateTalkCamera != nullptr) c->talkCamera = s_CreateTalkCamera();
    CActionCameraManager* cameras = g_pActionCameraManager;
    // Taken before the switch is requested, so wasCurrent describes the state on entry and is
    // false for a camera made just now.
    const bool current = c->talkCamera != nullptr && cameras != nullptr && cameras->GetCurrentCamera() == c->talkCamera;
    if (wasCurrent != nullptr) *wasCurrent = current;
    // An id of -1 means there is nothing the manager could switch to; the camera is still returned
    // for use.
    if (c->talkCamera != nullptr && !current && cameras != nullptr && c->talkCameraId != -1)
        cameras->RequestSwitch(c->talkCameraId, 1, 0);
    return c->talkCamera;
}

void Code29(SMsgInstr* e) {
    CCCC* c = GetTalkConversation();
    SMsgHeader* image = GetCurrentTalkImage();
    if (c == nullptr || image == nullptr) return;
    // Removal is handled before EnsureTalkCamera, which would otherwise create a camera or switch
    // to it just to take it away.
    if (e->a == 1) {
        ++g_TalkStagingRecord.cameraRemovals;
        c->RemoveTalkCamera();
        return;
    }
    if (CMsgCamera* cam = EnsureTalkCamera(nullptr)) cam->Start(e->a, GetTalkImageName(image, e->x), 0);
}

// Edits the keys of the talk camera: a 0 clears them, a 1 adds a key as the image stores it, and a
// 2 may add one relative to the partner's placement.
void Code30(SMsgInstr* e) {
    bool wasCurrent = false;
    CMsgCamera* cam = EnsureTalkCamera(&wasCurrent);
    if (cam == nullptr) return;
    // A camera that was not in use is started before its keys are touched. One already in use is
    // not restarted, so keys from successive events add up until a 0 clears them.
    if (!wasCurrent) cam->Start(0, "", 0);
    SMsgHeader* image = GetCurrentTalkImage();
    if (image == nullptr) return;
    if (e->a == 0) {
        cam->ClearKeys();
        return;
    }
    if (e->a != 1 && e->a != 2) return;
    float eye[4] = {}, target[4] = {};
    GetTalkImagePoint(image, e->x, eye);
    GetTalkImagePoint(image, e->y, target);
    // The fourth word of the eye point holds the field of view as integer bits, not a coordinate.
    // It has to be read before that word is zeroed, and its low 16 bits go to the key.
    uint32_t fov = 0;
    std::memcpy(&fov, &eye[3], 4);
    eye[3] = target[3] = 0.0f;
    CCCC* c = GetTalkConversation();
    Entity* partner = ResolveTalkEntity(1);
    size_t placementSize = 0;
    // Applies to a 2 with no camera preset (-1) and a speaker that has a placement record. In
    // other cases the key keeps the image's coordinates.
    const uint8_t* placement = c != nullptr && c->cameraPreset == -1 && e->a == 2 && partner != nullptr &&
                                       partner->HasPlacementRecord()
                                   ? GetPlacementPayload(partner, &placementSize)
                                   : nullptr;
    // The keys are set out around where the partner was placed, wherever it has walked to since.
    if (placement != nullptr && placementSize >= kStagingPlacementHeadingAt + 2) {
        float base[3];
        std::memcpy(base, placement, sizeof base);
        uint16_t heading = 0;
        std::memcpy(&heading, placement + kStagingPlacementHeadingAt, sizeof heading);
        const float h = float(heading) * kAngle16ToRadians;
        // Turn first, then move: the points are offsets from the placement and must rotate about
        // it. With heading 16384 and base (10, 0, 5), an eye of (0, 1, 3) becomes (3, 1, 0) and
        // then (13, 1, 5).
        StageTurnY(eye, h);
        StageTurnY(target, h);
        for (int32_t i = 0; i < 3; ++i) {
            eye[i] += base[i];
            target[i] += base[i];
        }
    }
    cam->AddKey(e->t, e->ZFloat(), eye, target, uint16_t(fov));
}

// Code 31 sets the roll from x and code 32 the participant refresh from a. Code 33 selects motion
// clip a, with 255 reserved for stopping it.
void Code31To33(SMsgInstr* e) {
    CCCC* c = GetTalkConversation();
    CMsgCamera* cam = c != nullptr ? c->GetTalkCamera() : nullptr;
    if (cam == nullptr) return;
    if (e->code == 31) {
        if (GetCurrentTalkImage() != nullptr) SetTalkCameraRoll(cam, e->x);
    } else if (e->code == 32) {
        cam->refreshParticipants = e->a;
    } else if (e->a == 255) {
        cam->StopMotionClip();
    } else {
        cam->SelectMotionClip(e->a);
    }
}

// Puts a person at a point of the image (34) or at an offset from another entity (35). f packs two
// snap settings: 0x10 asks for ground snap 1 and near snap 0.
void Code34And35(SMsgInstr* e) {
    SMsgHeader* image = GetCurrentTalkImage();
    Entity* who = ResolveTalkEntity(int32_t(e->z));
    if (who == nullptr || image == nullptr) return;
    float base[4] = {};
    if (e->code == 34) {
        if (!GetTalkImagePoint(image, e->x, base)) return;
        int32_t heading = 0;
        // The point's fourth word is the heading as integer bits; it is copied out and then
        // cleared so it does not travel on as a coordinate.
        std::memcpy(&heading, &base[3], 4);
        base[3] = 0.0f;
        PlaceTalkEntity(who, base, uint16_t(heading), e->f >> 4, e->f & 15, 0);
    } else {
        Entity* anchor = ResolveTalkEntity(e->x);
        if (anchor == nullptr) return;
        float offset[4] = {};
        // Two bytes form the point index because x already names the anchor: a 1 with t 2 is point
        // 258.
        const uint32_t n = uint32_t(e->a) << 8 | e->t;
        if (!GetTalkImagePoint(image, n, offset)) return;
        StagePosition(anchor, base);
        int32_t w = 0;
        std::memcpy(&w, &offset[3], 4);
        const int32_t h = anchor->GetAngle();
        // The offset follows the anchor's facing: an offset of (0, 0, 2) from an anchor at heading
        // 16384 ends 2 units along +x.
        StageTurnY(offset, float(h) * kAngle16ToRadians);
        for (int32_t i = 0; i < 3; ++i) base[i] += offset[i];
        // The cast wraps the summed heading into one turn: 49152 + 32768 = 81920 becomes 16384.
        PlaceTalkEntity(who, base, uint16_t(h + w), e->f >> 4, e->f & 15, 0);
    }
    // Comes after the placement so that the path block is worked out from the new position.
    if (StagePlayerRuns()) RefreshTalkPathBlock();
}

// t picks which argument of the light-file switch receives x, with -1 in the other: t 0 the first,
// t 3 the second. t 2 loads without switching, and other values do nothing.
void Code44(SMsgInstr* e) {
    CActLightManager* l = GetLightManager();
    if (l == nullptr) return;
    switch (e->t) {
    case 0: l->SwitchLightFiles(e->x, -1, 1); break;
    case 2: l->LoadLightFiles(e->x); break;
    case 3: l->SwitchLightFiles(-1, e->x, 1); break;
    default: break;
    }
}

// Here x is a plain number converted to float, so 300 becomes 300.0, unlike the packed bits that
// codes 30 and 34 read from points.
void Code45(SMsgInstr* e) {
    CCCC* c = GetTalkConversation();
    if (CMsgCamera* cam = c != nullptr ? c->GetTalkCamera() : nullptr) cam->SetFocus(e->a, e->t, float(e->x));
}

// x merely decides whether the cue plays: its entity must exist, but it is not passed on to the
// sound call.
void Code48(SMsgInstr* e) {
    if (ResolveTalkEntity(e->x) != nullptr) snd_cue::Play(e->z, nullptr, 16, 18);
}

}  // namespace

// The prefix test is case-sensitive. "bow" becomes "ADV/bow", "ADV/bow" stays as it is, and a null
// name gives "ADV/". The result is terminated even when it is cut to capacity.
void FormatTalkMotionName(char* out, size_t capacity, const char* name) {
    if (out == nullptr || capacity == 0) return;
    if (name == nullptr) name = "";
    if (std::strncmp(name, "ADV/", 4) == 0) std::snprintf(out, capacity, "%s", name);
    else std::snprintf(out, capacity, "ADV/%s", name);
}

// Uses the low 16 bits of the angle, so negative values wrap round. Angle 0 gives the up vector
// (0, 1, 0) and 16384 gives (-1, 0, 0).
void SetTalkCameraRoll(CMsgCamera* camera, int32_t angle) {
    if (camera == nullptr) return;
    const float r = float(uint16_t(angle)) * kAngle16ToRadians;
    camera->m_up[0] = -std::sin(r);
    camera->m_up[1] = std::cos(r);
    camera->m_up[2] = 0.0f;
    camera->m_up[3] = 0.0f;
}

// Passes each staging event to its handler; codes not listed are ignored. Handlers shared by
// several codes test e->code again, and their last branch takes whatever remains, so a code added
// to such a group needs its own branch there too.
void TalkEventStaging(SMsgInstr* e) {
    switch (e->code) {
    case 6: Code6(e); break;
    case 10: Code10(e); break;
    case 11: Code11(e); break;
    case 12: Code12(e); break;
    case 13: Code13(e); break;
    case 14:
    case 15: Code14And15(e); break;
    case 17: Code17(e); break;
    case 18: Code18(e); break;
    case 19:
    case 20: Code19And20(e); break;
    case 21: Code21(e); break;
    case 25: Code25(e); break;
    case 28: Code28(e); break;
    case 47: Code47(e); break;
    case 49: Code49(e); break;
    case 76: Code76(e); break;
    case 22: Code22(e); break;
    case 23: Code23(e); break;
    case 24: Code24(e); break;
    case 26:
    case 27: Code26And27(e); break;
    case 29: Code29(e); break;
    case 30: Code30(e); break;
    case 31:
    case 32:
    case 33: Code31To33(e); break;
    case 34:
    case 35: Code34And35(e); break;
    case 44: Code44(e); break;
    case 45: Code45(e); break;
    case 48: Code48(e); break;
    default: break;
    }
}

// The call is recorded before the conversation is looked up, so the counter and last target change
// even when there is no conversation to receive them.
void SetParticipantTarget(int32_t id, const TalkTargetSpec& spec) {
    ++g_TalkParticipantCalls.targetCalls;
    g_TalkParticipantCalls.targetId = id;
    g_TalkParticipantCalls.target = spec;
    if (CCCC* c = GetTalkConversation()) c->SetParticipantTarget(id, &spec);
}

// Shares targetId with SetParticipantTarget, so that field holds the last id of either call. The
// point must have four floats, as 16 bytes are copied.
void SetParticipantLook(int32_t id, int32_t on, const float point[4]) {
    ++g_TalkParticipantCalls.lookCalls;
    g_TalkParticipantCalls.targetId = id;
    std::memcpy(g_TalkParticipantCalls.lookPoint, point, 16);
    if (CCCC* c = GetTalkConversation()) c->SetParticipantLook(id, on, point);
}

// The conversation does the placing when there is one, with the snap settings. Without it the
// position and heading are set directly and the snaps have no effect. position must have four
// floats, since all 16 bytes are recorded.
void PlaceTalkEntity(Entity* entity, const float position[4], int32_t heading, int32_t groundSnap, int32_t nearSnap,
                     int32_t viaMotion) {
    ++g_TalkParticipantCalls.placeCalls;
    std::memcpy(g_TalkParticipantCalls.placePosition, position, 16);
    g_TalkParticipantCalls.placeHeading = heading;
    if (entity == nullptr) return;
    if (CCCC* c = GetTalkConversation()) {
        c->PlaceTalkEntity(entity, position, heading, groundSnap, nearSnap, viaMotion);
        return;
    }
    entity->SetPosition(EntityVec4{position[0], position[1], position[2], 0.0f});
    entity->SetAngle(heading);
}

// The path-group manager reopens the edges around the talk and, while the talk lays its block, closes them
// again around the participants.
void RefreshTalkPathBlock() {
    ++g_TalkParticipantCalls.pathBlockRefreshes;
    if (CActWandererPathGroupManager* groups = GetPathGroupManager()) groups->UpdateTalkClosing();
}

// Finds the step by address, so the event must be the record inside the current talk image; a copy
// of it is not found. In a step of three events, the first yields the second and the third yields
// null.
SMsgInstr* FindFollowingEvent(const SMsgInstr* event) {
    const SMsgHeader* image = GetCurrentTalkImage();
    if (image == nullptr || event == nullptr) return nullptr;
    for (uint32_t m = 0; m < image->msgCount; ++m) {
        const SMsgEntry* entry = image->Message(int32_t(m));
        SMsgTalk* talks = entry != nullptr ? entry->Talks() : nullptr;
        if (talks == nullptr) continue;
        for (uint32_t t = 0; t < entry->talkCount; ++t)
            for (uint32_t s = 0; s < talks[t].stepCount; ++s) {
                SMsgStep* step = talks[t].Step(int32_t(s));
                SMsgInstr* events = step != nullptr ? step->Events() : nullptr;
                if (events == nullptr || event < events || event >= events + step->eventCount) continue;
                // May point just past the step's last record; it is compared with the end before
                // it is returned, and never read here.
                const SMsgInstr* next = event + 1;
                return next < events + step->eventCount ? const_cast<SMsgInstr*>(next) : nullptr;
            }
    }
    return nullptr;
}

// Acts only in talks of kind 4 or 5 whose player really is a CMsgPlayTelBase; the cast checks the
// object itself, so a matching kind alone is not enough.
void TalkEventPhonePicture(int32_t picture) {
    CCCC* c = GetTalkConversation();
    if (c == nullptr || c->talkPlayer == nullptr || (c->talkKind != 4 && c->talkKind != 5)) return;
    if (auto* tel = dynamic_cast<CMsgPlayTelBase*>(c->talkPlayer)) tel->LoadCallerPicture(picture);
}
