/*
 * Runs the darts visit as an action: it requests the motion archive on construction, waits in
 * PostUpdate until the archive manager is idle, then creates the manager and updates it on later
 * frames. Drawing and the state queries go through the manager to its current sequence, and each
 * query has a neutral answer while either is absent.
 */
#include "src/minigame/04Darts/mini04_darts.h"

#include "src/minigame/04Darts/darts_game.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/motion/motion_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

namespace {
// Bit 10 is 0x400 and bit 22 is 0x400000; Draw tests for the same two passes, so mask and
// constants must change together.
constexpr uint32_t kDartsPassMask = 0x400400;  // scene passes 10 and 22
constexpr int32_t kDartsPass3D = 10;
constexpr int32_t kDartsPass2D = 22;
constexpr int32_t kDartsScoreDetailState = 67;
}  // namespace

CActionMini04Darts::CActionMini04Darts(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    if (Motion::ResourceManager* motions = MotionManager::Get())
        motions->RequestArchive(MGDarts::kDartsMotionArchive, false, false);
}

CActionMini04Darts::~CActionMini04Darts() {
    // The manager goes first, so the archive is still held while its objects are destroyed.
    delete m_manager;
    m_manager = nullptr;
    if (Motion::ResourceManager* motions = MotionManager::Get()) motions->ReleaseArchive(MGDarts::kDartsMotionArchive);
}

int32_t CActionMini04Darts::GetKind() {
    MGDarts::Sequence* sequence = m_manager != nullptr ? m_manager->GetSequence() : nullptr;
    return sequence != nullptr ? sequence->GetPauseMode() : kPauseNoOpinion;
}

bool CActionMini04Darts::IsReady() {
    const Motion::ResourceManager* motions = MotionManager::Get();
    // Without a motion manager there is nothing to wait for, so this counts as ready.
    return motions == nullptr || motions->IsIdle();
}

void CActionMini04Darts::PostUpdate() {
    if (m_manager != nullptr)
        m_manager->Update();
    else if (IsReady())
        m_manager = new MGDarts::DartsManager();
    // Read after the update, so a sequence change made in this frame already shows in the
    // letterbox state.
    m_state = HidesLetterbox() ? 1 : 0;
}

void CActionMini04Darts::Draw() {
    if (m_manager == nullptr) return;
    const int32_t pass = SceneCameras.currentPass;
    if (pass == kDartsPass3D) {
        m_manager->Draw3D();
    } else if (pass == kDartsPass2D) {
        if (MGDarts::Sequence* sequence = m_manager->GetSequence()) sequence->Draw2D();
    }
}

void CActionMini04Darts::CreateDrawNode() { new CDrawBase(this, nullptr, kDartsPassMask, 1); }

bool CActionMini04Darts::HidesLetterbox() const {
    MGDarts::Sequence* sequence = m_manager != nullptr ? m_manager->GetSequence() : nullptr;
    return sequence != nullptr && sequence->HidesLetterbox();
}

int32_t CActionMini04Darts::IsPauseRestricted() const {
    MGDarts::Sequence* sequence = m_manager != nullptr ? m_manager->GetSequence() : nullptr;
    return sequence != nullptr ? sequence->IsPauseRestricted() : 0;
}

bool CActionMini04Darts::IsInScoreDetail() const {
    MGDarts::Sequence* sequence = m_manager != nullptr ? m_manager->GetSequence() : nullptr;
    // The cast gives null both for no sequence and for a sequence of another type, so one test
    // covers both.
    const auto* game = dynamic_cast<const MGDarts::GameSequence*>(sequence);
    return game != nullptr && game->GetState() == kDartsScoreDetailState;
}
