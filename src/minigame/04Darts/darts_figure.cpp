/*
 * Wraps one human so that it can be driven by entry numbers of the motion table. PlayMotion starts
 * an entry and notes its speed, direction and follower; Update, called each frame, detects the
 * end, starts the follower and hands the speed to the motion. A figure of an unknown kind has no
 * human, and every method copes with that by doing nothing or returning a neutral value. Positions
 * and bone matrices are in world space.
 */
#include "src/minigame/04Darts/darts_figure.h"

#include <cmath>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/bone_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/action/listed_entity_managers.h"

namespace MGDarts {

// Other code picks kinds by bare index, such as 10 and 12 to 14 for the throwing protagonists, so
// rows cannot be moved or inserted without changing those numbers.
const DartsFigureKind kDartsFigureKindTable[kDartsFigureKinds] = {
    // The protagonists in street clothes, six club hostesses.
    {"c_am_hodan", 0}, {"c_am_sekimon", 0}, {"c_am_torigai", 0}, {"c_am_minegawa", 0},
    {"c_at_hostess01", 1}, {"c_at_hostess02", 1}, {"c_at_hostess03", 1}, {"c_at_hostess04", 1},
    {"c_at_hostess05", 1}, {"c_at_hostess06", 1},
    // The first protagonist's darts model, the other three protagonists' darts models.
    {"c_am_hodan_darts", 0}, {"c_am_hodan_darts", 0}, {"c_am_sekimon_darts", 0}, {"c_am_torigai_darts", 0},
    {"c_am_minegawa_darts", 0},
    // Three hostesses' darts models, a club hostess's darts model, the bartender's.
    {"c_at_hostess07_darts", 1}, {"c_at_hostess08_darts", 1}, {"c_at_hostess09_darts", 1},
    {"c_at_hostess10_darts", 1}, {"c_at_hostess10_darts", 1}, {"c_at_hostess10_darts", 1},
    {"c_am_bartender_darts", 0},
    // The protagonists' other outfits, and their darts models.
    {"c_am_hodan_b", 0}, {"c_am_sekimon_b", 0}, {"c_am_torigai_b", 0}, {"c_am_minegawa_b", 0},
    {"c_am_hodan_b_darts", 0}, {"c_am_sekimon_b_darts", 0}, {"c_am_torigai_b_darts", 0},
    {"c_am_minegawa_b_darts", 0},
};

namespace {

// A backward motion has ended once its frame falls below this, in effect at frame 0.
constexpr float kStillTime = 1.1920929e-7f;
// The motion's ground adjustment: the figure's feet follow the floor in front of the machine.
constexpr uint32_t kFigureMotionOption = 0x20000000;

bool ValidEntry(int32_t entry) { return entry >= 0 && entry < kDartsFigureMotions; }
bool ValidKind(int32_t kind) { return kind >= 0 && kind < kDartsFigureKinds; }

}  // namespace

float DartsFigure::GetEntrySpeed(int32_t entry) { return ValidEntry(entry) ? kDartsFigureMotionTable[entry].speed : 0.0f; }

const char* DartsFigure::GetEntryName(int32_t entry) { return ValidEntry(entry) ? kDartsFigureMotionTable[entry].name : ""; }

// Entry 2 with set 1 gives 3247; every set other than 1 takes the male column.
int32_t DartsFigure::GetEntryMotionId(int32_t entry, int32_t motionSet) {
    if (!ValidEntry(entry)) return -1;
    return motionSet == 1 ? kDartsFigureMotionTable[entry].female : kDartsFigureMotionTable[entry].male;
}

const char* DartsFigure::GetModelName(int32_t kind) { return ValidKind(kind) ? kDartsFigureKindTable[kind].modelName : ""; }

DartsFigure::DartsFigure(int32_t kind, const float position[4], int32_t angle) : m_kind(kind) {
    // Leaves m_human null, the state that all other methods test for.
    if (!ValidKind(kind)) return;
    m_motionSet = kDartsFigureKindTable[kind].motionSet;
    m_human = new Human(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f}, 0x8000, 1, kDartsFigureKindTable[kind].modelName,
                        kDartsFigureHeight, -1);
    m_human->SetNameAndRegister("Human");
    if (Motion::HumanMotion* motion = m_human->m_motion) {
        // The first pose is table entry 0 of the figure's own set, so m_motionSet must be filled
        // in before this, and m_motion's initial 0 agrees with it.
        motion->ResetPose(MotionId(0));
        motion->optionFlags |= kFigureMotionOption;
    }
    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    SetPosition(position != nullptr ? position : origin);
    SetAngle(angle);
}

DartsFigure::~DartsFigure() {
    if (m_human == nullptr) return;
    // The human was registered as an entity, so it is removed through the entity system and not
    // with a plain delete.
    DestroyWorldEntity(m_human);
    m_human = nullptr;
}

int32_t DartsFigure::MotionId(int32_t entry) const { return GetEntryMotionId(entry, m_motionSet); }

void DartsFigure::PlayMotion(int32_t entry, int32_t blend) {
    if (!ValidEntry(entry)) return;
    const DartsFigureMotion& m = kDartsFigureMotionTable[entry];
    const int32_t id = MotionId(entry);
    Motion::HumanMotion* motion = m_human != nullptr ? m_human->m_motion : nullptr;
    if (motion != nullptr) {
        if (blend != 0)
            motion->SetMotionId(id);
        else
            motion->ChangeMotion(id);
    }
    m_motion = entry;
    m_speed = m.speed;
    if (m.reversed) {
        // From the last frame of the motion backwards.
        const MotionManager* motions = MotionManager::Get();
        const float length = motions != nullptr ? motions->GetMotionLength(Motion::BoneMotion::IndexOf(id)) : 1.0f;
        // Frames count from 0, so a motion of 40 frames starts at 39. The request comes after the
        // motion change above. Without a motion manager the length is 1 and the start is frame 0.
        if (motion != nullptr) motion->requestedStartFrame = length - 1.0f;
        // A reversed entry runs at -1 whatever speed its table row gives.
        m_speed = -1.0f;
    }
    m_reversed = m.reversed ? 1 : 0;
    m_nextMotion = m.next;
    // The next Update skips its end test, since the frame it would read may still belong to the
    // state before this change.
    m_justChanged = 1;
}

void DartsFigure::Update() {
    if (m_human == nullptr) return;
    // The request is repeated in every update for as long as the figure is hidden.
    if (m_visible == 0) m_human->RequestDrawSkip();
    Motion::HumanMotion* motion = m_human->m_motion;
    if (m_justChanged == 0 && motion != nullptr && m_nextMotion != kNoNextMotion) {
        // Forward motions ask the motion itself; backward ones end at their first frame. An entry
        // that names itself as follower, such as 3, loops this way.
        const bool ended = m_reversed != 0 ? motion->GetFrame() < kStillTime : motion->MayBeLeft();
        if (ended) PlayMotion(m_nextMotion, 1);
    }
    m_justChanged = 0;
    if (motion != nullptr) motion->SetPlaySpeed(m_speed);
}

void DartsFigure::SetPosition(const float position[4]) {
    if (m_human != nullptr) m_human->SetPosition(EntityVec4{position[0], position[1], position[2], 1.0f});
}

void DartsFigure::SetAngle(int32_t angle) {
    // The mask wraps any integer into 16 bits, so -0x8000 becomes 0x8000.
    if (m_human != nullptr) m_human->SetAngle(angle & 0xFFFF);
}

int32_t DartsFigure::GetAngle() const { return m_human != nullptr ? m_human->CurrentHeading() : 0; }

void DartsFigure::GetPosition(float out[4]) const {
    const EntityVec4 at = m_human != nullptr ? m_human->CurrentPosition() : EntityVec4{0.0f, 0.0f, 0.0f, 1.0f};
    out[0] = at.x, out[1] = at.y, out[2] = at.z, out[3] = 1.0f;
}

void DartsFigure::GetBoneMatrix(int32_t bone, float out[16]) const {
    // Indices 0, 5, 10 and 15 are the diagonal, so a figure without a human yields the identity
    // matrix.
    for (int32_t i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
    if (m_human == nullptr) return;
    Motion::HumanMotion* motion = m_human->m_motion;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // The push is tried last, so every path into this fallback leaves the matrix stack as it was.
    if (motion == nullptr || bone < 0 || stack == nullptr || !stack->push()) {
        m_human->GetWorldMatrix(out);
        return;
    }
    // Starting from identity keeps whatever the caller had on the stack out of the bone's matrix;
    // the pop then restores the caller's top.
    stack->load_identity();
    motion->LoadBoneMatrixUpdated(uint32_t(bone));
    for (int32_t i = 0; i < 16; ++i) out[i] = stack->top[i];
    stack->pop();
}

}  // namespace MGDarts
