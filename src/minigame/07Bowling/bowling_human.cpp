/*
 * Builds bowlers as human entities from a character table, plays their motions by slot and keeps
 * them in a fixed list. The list creates and registers each bowler at a position that becomes its
 * playerIndex, and NextBowler uses that index to pass the turn. A slot and the bowler's motion
 * style together select a motion number. Motions are changed at once through PlaySlot, or left in
 * pendingSlot until Update finds that the running motion may be left.
 */
#include "src/minigame/07Bowling/bowling_human.h"

#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/human_hands.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/item_inventory.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/string_tbl/text_tables.h"

namespace mng_bowling {

namespace {

// Indexed by character number; the last row stands in for any number outside the table.
constexpr CBowlingCharacter kCharacters[kBowlerCharacters + 1] = {
    {"c_cm_hodan", 185, 0, 5, 77.5f, 3, 3},
    {"c_cm_sekimon", 185, 1, 6, 77.5f, 3, 3},
    {"c_cm_torigai", 185, 2, 7, 77.5f, 3, 3},
    {"c_cm_minegawa", 185, 3, 8, 77.5f, 3, 3},
    {"c_cm_hodan_1P", 185, 0, 1, 77.5f, 3, 3},
    {"c_cm_hodan_2P", 185, 0, 1, 77.5f, 3, 3},
    {"c_ck_tamsel13", 150, 5, 4, 78.0f, 0, 1},
    {"c_em_k_bowling_01", 165, 4, 0, 86.5f, 2, 2},
    {"c_em_mm87_001", 170, 4, 0, 78.0f, 2, 1},
    {"c_et_cb01_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb02_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb03_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb04_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb05_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb06_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb07_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb08_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb09_001", 165, 6, 3, 78.0f, 1, 1},
    {"c_et_cb10_001", 165, 6, 3, 78.0f, 1, 1},
    {"", 0, 0, 0, 0.0f, 0, 0},
};

// Seven styles of eleven slots, then the entry that slot 11 reads.
constexpr int32_t kMotions[7][12] = {
    {3207, 3208, 3366, 3365, 3367, 2176, 2194, 2113, 2094, 2102, 2097, 0},
    {3207, 3208, 3366, 3365, 3367, 4883, 4896, 5831, 5812, 5818, 5815, 0},
    {3207, 3208, 3366, 3365, 3367, 5056, 5086, 5902, 5889, 5889, 5886, 0},
    {3207, 3208, 3366, 3365, 3367, 5395, 5428, 5976, 5963, 5963, 5959, 0},
    {3363, 3364, 3361, 3360, 3362, 1132, 1146, 1051, 1030, 1038, 1033, 0},
    {3119, 3120, 3117, 3116, 3118, 1537, 1529, 1452, 1432, 1440, 1435, 0},
    {3205, 3206, 3358, 3357, 3359, 2353, 2368, 2282, 2261, 2269, 2264, 0},
};

}  // namespace

const CBowlingCharacter& BowlingCharacter(int32_t character) {
    return kCharacters[character >= 0 && character < kBowlerCharacters ? character : kBowlerCharacters];
}

// The slot is checked before the style, so a bad slot gives kBowlerNoMotion whatever the style,
// while a bad style gives 0. Style 6 with slot 5 reads 2353.
int32_t BowlingSlotMotion(int32_t style, int32_t slot) {
    if (slot < 0 || slot > kBowlerNoSlot) return kBowlerNoMotion;
    if (style < 0 || style > 6) return 0;
    return kMotions[style][slot];
}

// For characters 0-3 an item in the inventory replaces the table's ball with kind 2. The
// constructor and SetTableIndex copy the table's kind directly, so the item has no part in the
// ballKind they store.
int32_t GetBallKind(int32_t character) {
    if (character >= 0 && character <= 3) {
        const uint16_t item = FindItemByName28("ZADOD4000");
        if (item != kItemIdNone && HasInventoryItem(1, item) != 0) return 2;
    }
    return BowlingCharacter(character).ballKind;
}

const char* GetCharacterModelName(int32_t character) { return BowlingCharacter(character).modelName; }

CBowlingHuman::CBowlingHuman(int32_t c, int32_t index) : CBowlingHuman(c, index, nullptr) {}

// The human of the model, at the origin facing heading 0 and stood on the ground; its height picks the draw's
// height class.
CBowlingHuman::CBowlingHuman(int32_t c, int32_t index, const char* name)
    : Human(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f}, 0, 0, name != nullptr ? name : BowlingCharacter(c).modelName,
            uint16_t(BowlingCharacter(c).height), -1),
      playerIndex(index),
      character(c),
      nameIndex(c),
      voiceCharacter(c) {
    const CBowlingCharacter& row = BowlingCharacter(c);
    styleLevel = row.styleSet;
    motionStyle = row.motionStyle;
    ballKind = row.ballKind;
    releaseFrame = row.releaseFrame;
    routine = std::make_unique<CBowlingRoutine>(row.routineLevel);
    hasCustomModel = name != nullptr ? 1 : 0;
    const char* model = name != nullptr ? name : row.modelName;
    std::strncpy(modelName, model, sizeof modelName - 1);
    // Paired with the release in the destructor, which uses voiceCharacter again; that field must
    // not change in between, and SetTableIndex leaves it alone.
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->LoadVoiceSheets(voiceCharacter);
}

CBowlingHuman::~CBowlingHuman() {
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->ReleaseVoiceSheets(voiceCharacter);
}

float CBowlingHuman::MotionFrame() const { return m_motion != nullptr ? m_motion->GetFrame() : 0.0f; }

float CBowlingHuman::MotionEndFrame() const { return m_motion != nullptr ? m_motion->GetLength() : 0.0f; }

bool CBowlingHuman::MotionAtCancelPoint() const { return m_motion != nullptr && m_motion->MayBeLeft(); }

// `across` shifts the place along z, the direction across the lane, and is kept in lateralOffset.
void CBowlingHuman::PlaceAtStance(int32_t kind, float across) {
    const CStancePlace place = GetStancePlace(kind, *this);
    lateralOffset = across;
    SetPosition(EntityVec4{place.position.x, place.position.y, place.position.z + across, 1.0f});
    SetAngle(place.heading);
}

void CBowlingHuman::CreateRenderPasses() {
    Human::CreateRenderPasses();
    baseMotionId = motionId = BowlingSlotMotion(motionStyle, 0);
    if (m_motion == nullptr) return;
    // The stance as the first pose; the bowler stands on the lane's floor and is placed by the game, not
    // pushed by its collision or moved by its motions' root.
    m_motion->ResetPose(motionId);
    m_motion->collision.SetEnabled(false);
    m_motion->SetPositionMode(0);
    m_motion->SetGroundCollision(true);
    m_motion->SetMotionId(motionId);
    m_motion->SetSuspended(0);
}

// motionId and currentSlot are set even without a motion object, so code that asks for the slot
// sees the request. A blend of 0 is a hard cut, and the cloth is reset with it because the pose
// jumps.
void CBowlingHuman::PlaySlot(int32_t slot, int32_t blend) {
    motionId = slot >= 0 && slot <= kBowlerNoSlot ? BowlingSlotMotion(motionStyle, slot) : kBowlerNoMotion;
    currentSlot = slot;
    if (m_motion == nullptr) return;
    if (blend != 0) {
        // Started with the transition its motion's properties ask for.
        m_motion->SetMotionId(motionId);
    } else {
        m_motion->ChangeMotion(motionId);
        CHumanDraw::ResetCloth(m_humanDraw);
    }
}

// Evaluating at once lets bone positions be read from the new pose in the same frame.
void CBowlingHuman::PlaySlotNow(int32_t slot) {
    PlaySlot(slot, 0);
    if (m_motion != nullptr) m_motion->EvaluateNow();
}

void CBowlingHuman::RestartIfFinished() {
    if (m_motion == nullptr || currentSlot == kBowlerNoSlot || motionId == kBowlerNoMotion) return;
    if (!(MotionEndFrame() > MotionFrame())) m_motion->ChangeMotion(motionId);
}

// The arm solver's hand bone is preferred; 0xffff there means it has none, and the default hand
// bone is used.
int32_t CBowlingHuman::HoldBone() const {
    if (m_motion != nullptr && m_motion->armSolvers[0] != nullptr && m_motion->armSolvers[0]->handBone != 0xffff)
        return m_motion->armSolvers[0]->handBone;
    return kHumanHandBones[0];
}

// Overwrites the top of the thread's matrix stack without a push or pop, so a caller that still
// needs the old matrix must save it. The offset is applied after the bone matrix is loaded and
// therefore follows the hand's own axes.
void CBowlingHuman::ApplyHoldMatrix() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    if (m_motion != nullptr) m_motion->LoadBoneMatrixUpdated(uint32_t(HoldBone()));
    stack->translate(0.0f, HoldDrop(), 0.025f);
}

// False only in slot 1 from releaseFrame on: with 78.0, frame 77.9 is still before the release and
// 78.0 is not. Changing to another slot makes it true again.
bool CBowlingHuman::IsBeforeRelease() const { return !(currentSlot == 1 && MotionFrame() >= releaseFrame); }

const char* CBowlingHuman::GetDisplayName() const {
    // Characters 16-18 take names 0-2 of another table; the rest go by nameIndex, which a
    // two-player game sets to 4 or 5.
    if (character >= 16 && character <= 18) return GetCabaikuGirlName(uint32_t(character - 16));
    if (character > 18 || nameIndex < 0 || nameIndex >= kBowlerCharacters) return nullptr;
    return BowlingPlayerNameTexts[nameIndex];
}

// Takes over another row's name, ball, release frame and motion style, while character,
// playerIndex, voice and routine stay.
void CBowlingHuman::SetTableIndex(int32_t index) {
    const CBowlingCharacter& row = BowlingCharacter(index);
    nameIndex = index;
    ballKind = row.ballKind;
    releaseFrame = row.releaseFrame;
    motionStyle = row.motionStyle;
}

void CBowlingHuman::Update() {
    // The held object is updated before the hold test, so it still moves with a bowler whose pose,
    // cues and pending slot are stopped.
    if (idle != 0) UpdateHeldObject();
    if (hold != 0) return;
    // The pose of this frame now: the ball reads the hand from it before the draw.
    if (m_motion != nullptr) m_motion->EvaluateNow();
    PlayMotionCue();
    // Slots above 10 mean that nothing is waiting. A pending slot stays until the cancel point
    // comes and is then cleared, so it plays once.
    if (pendingSlot <= 10 && MotionAtCancelPoint()) {
        PlaySlot(pendingSlot, pendingBlend);
        pendingSlot = kBowlerNoSlot;
    }
}

namespace {

// A new bowler enters the registry's active list under its class name and is set up there.
CBowlingHuman* CreateRegisteredBowler(int32_t character, int32_t position, const char* modelName) {
    ++g_EntityChangeCounter;
    // Once registered, the bowler is given up through DestroyRegisteredBowler and not by a plain
    // delete.
    auto* b = new CBowlingHuman(character, position, modelName);
    b->SetNameAndRegister("CBowlingHuman");
    return b;
}

void DestroyRegisteredBowler(CBowlingHuman* b) {
    if (b == nullptr) return;
    DestroyWorldEntity(b);
}

}  // namespace

int32_t CBowlingHumanList::AddBowler(int32_t character, const char* modelName) {
    // The list holds nineteen; a further bowler is refused instead of written past the end.
    if (count >= kCapacity) return -1;
    const int32_t position = int32_t(count);
    bowlers[count] = CreateRegisteredBowler(character, position, modelName);
    ++count;
    return position;
}

// The new bowler keeps the position and so the playerIndex, but it is a new object: pointers to
// the old one must be fetched again.
void CBowlingHumanList::ReplaceBowler(uint32_t position, int32_t character) {
    if (position >= count) return;
    RemoveBowler(position);
    bowlers[position] = CreateRegisteredBowler(character, int32_t(position), nullptr);
}

// Leaves a null entry and does not lower count, so the other bowlers' positions still equal their
// playerIndex. Loops over the list have to skip nulls.
void CBowlingHumanList::RemoveBowler(uint32_t position) {
    if (position >= count) return;
    DestroyRegisteredBowler(bowlers[position]);
    bowlers[position] = nullptr;
}

void CBowlingHumanList::Clear() {
    // The unsigned index is tested before it is lowered, so the loop runs from the last bowler to
    // 0 and an empty list is skipped.
    for (uint32_t i = count; i-- > 0;) RemoveBowler(i);
    count = 0;
}

void CBowlingHumanList::UpdateAll() {
    for (CBowlingHuman* b : *this)
        if (b != nullptr) b->Update();
}

void CBowlingHumanList::SetAllIdle() {
    for (CBowlingHuman* b : *this)
        if (b != nullptr) b->idle = 1;
}

// Wraps round: with two bowlers, 0 is followed by 1 and 1 by 0. A null bowler starts at the first,
// and a removed position gives null.
CBowlingHuman* CBowlingHumanList::NextBowler(const CBowlingHuman* bowler) const {
    if (count == 0) return nullptr;
    if (bowler == nullptr) return bowlers[0];
    const int32_t next = bowler->playerIndex + 1;
    return next >= 0 && uint32_t(next) < count ? bowlers[next] : bowlers[0];
}

}  // namespace mng_bowling
