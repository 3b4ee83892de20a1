#include "src/minigame/07Bowling/bowling_human.h"

#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/item_inventory.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/string_tbl/bowler_display_names.h"

namespace mng_bowling {

namespace {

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

int32_t BowlingSlotMotion(int32_t style, int32_t slot) {
    if (slot < 0 || slot > kBowlerNoSlot) return kBowlerNoMotion;
    if (style < 0 || style > 6) return 0;
    return kMotions[style][slot];
}

int32_t GetBallKind(int32_t character) {
    if (character >= 0 && character <= 3) {
        const uint16_t item = FindItemByName28("ZADOD4000");
        if (item != kItemIdNone && HasInventoryItem(1, item) != 0) return 2;
    }
    return BowlingCharacter(character).ballKind;
}

const char* GetCharacterModelName(int32_t character) { return BowlingCharacter(character).modelName; }

CBowlingHuman::CBowlingHuman(int32_t c, int32_t index) : CBowlingHuman(c, index, nullptr) {}

CBowlingHuman::CBowlingHuman(int32_t c, int32_t index, const char* name)
    : playerIndex(index), character(c), nameIndex(c) {
    const CBowlingCharacter& row = BowlingCharacter(c);
    styleLevel = row.styleSet;
    motionStyle = row.motionStyle;
    ballKind = row.ballKind;
    releaseFrame = row.releaseFrame;
    routineLevel = row.routineLevel;
    hasCustomModel = name != nullptr ? 1 : 0;
    const char* model = name != nullptr ? name : row.modelName;
    std::strncpy(modelName, model, sizeof modelName - 1);
}

CBowlingHuman::~CBowlingHuman() = default;

void CBowlingHuman::CreateRenderPasses() {
    baseMotionId = motionId = BowlingSlotMotion(motionStyle, 0);
    motion.SetMotionId(motionId, 0);
    motion.active = 1;
}

void CBowlingHuman::PlaySlot(int32_t slot, int32_t blend) {
    motionId = slot >= 0 && slot <= kBowlerNoSlot ? BowlingSlotMotion(motionStyle, slot) : kBowlerNoMotion;
    currentSlot = slot;
    playedSlots.push_back(slot);
    if (blend != 0) {
        motion.SetMotionId(motionId, blend);
    } else {
        motion.ChangeMotion(motionId);
        ++motion.clothResets;
    }
}

void CBowlingHuman::PlaySlotNow(int32_t slot) {
    PlaySlot(slot, 0);
    ++motion.evaluations;
}

void CBowlingHuman::RestartIfFinished() {
    if (currentSlot != kBowlerNoSlot && motionId != kBowlerNoMotion && !(motion.endFrame > motion.currentFrame))
        motion.ChangeMotion(motionId);
}

void CBowlingHuman::ApplyHoldMatrix() const {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    stack->translate(0.0f, HoldDrop(), 0.025f);
}

bool CBowlingHuman::IsBeforeRelease() const { return !(currentSlot == 1 && motion.currentFrame >= releaseFrame); }

const char* CBowlingHuman::GetDisplayName() const {
    if (character >= 16 && character <= 18) return GetCabaikuGirlName(uint32_t(character - 16));
    if (character > 18 || nameIndex < 0 || nameIndex >= kBowlerCharacters) return nullptr;
    return BowlerDisplayNameTable[nameIndex];
}

void CBowlingHuman::SetTableIndex(int32_t index) {
    const CBowlingCharacter& row = BowlingCharacter(index);
    nameIndex = index;
    ballKind = row.ballKind;
    releaseFrame = row.releaseFrame;
    motionStyle = row.motionStyle;
}

void CBowlingHuman::Update() {
    if (idle != 0) ++heldRefreshes;
    if (hold != 0) return;
    ++motion.evaluations;
    motion.currentFrame += 1.0f;  // one frame of playback per evaluation
    if (pendingSlot <= 10 && motion.AtCancelPoint()) {
        PlaySlot(pendingSlot, pendingBlend);
        pendingSlot = kBowlerNoSlot;
    }
}

int32_t CBowlingHumanList::AddBowler(int32_t character, const char* modelName) {
    // The list holds nineteen; a further bowler is refused instead of written past the end.
    if (count >= kCapacity) return -1;
    const int32_t position = int32_t(count);
    bowlers[count] = new CBowlingHuman(character, position, modelName);
    bowlers[count]->CreateRenderPasses();
    ++count;
    return position;
}

void CBowlingHumanList::ReplaceBowler(uint32_t position, int32_t character) {
    if (position >= count) return;
    RemoveBowler(position);
    bowlers[position] = new CBowlingHuman(character, int32_t(position));
    bowlers[position]->CreateRenderPasses();
}

void CBowlingHumanList::RemoveBowler(uint32_t position) {
    if (position >= count) return;
    delete bowlers[position];
    bowlers[position] = nullptr;
}

void CBowlingHumanList::Clear() {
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

CBowlingHuman* CBowlingHumanList::NextBowler(const CBowlingHuman* bowler) const {
    if (count == 0) return nullptr;
    if (bowler == nullptr) return bowlers[0];
    const int32_t next = bowler->playerIndex + 1;
    return next >= 0 && uint32_t(next) < count ? bowlers[next] : bowlers[0];
}

}  // namespace mng_bowling
