#include "src/mission/mission_resume.h"

#include <cstring>

#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {

constexpr size_t kAtPosition = 0, kAtHeading = 16, kAtType = 20, kAtStage = 24, kAtScenario = 28, kAtMode = 32,
                 kAtCamera = 48, kAtCameraValid = 64, kAtSecondScenario = 68, kAtPursuers = 80, kAtPursuerCount = 112;

template <class T>
T ReadLe(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    T out;
    std::memcpy(&out, &v, 4);
    return out;
}

template <class T>
void WriteLe(uint8_t* p, T value) {
    uint32_t v;
    std::memcpy(&v, &value, 4);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool Fits(size_t size, size_t offset) { return offset <= size && size - offset >= kResumeBlockBytes; }

// The current camera's position (camera slot 1 of the camera manager); false without one.
bool CurrentCameraPosition(float* out) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(1) : nullptr;
    if (camera == nullptr) return false;
    EntityVec4 p;
    camera->GetPosition(&p);
    std::memcpy(out, &p, 16);
    return true;
}

bool IsResumableType(int32_t type) {
    return type == 102 || type == 106 || type == 234 || type == 300 || type == 301 || type == 302;
}

}  // namespace

bool ReadResumeBlock(const uint8_t* record, size_t size, size_t offset, ResumeBlock* out) {
    if (record == nullptr || out == nullptr || !Fits(size, offset)) return false;
    const uint8_t* b = record + offset;
    ResumeBlock r;
    for (int i = 0; i < 4; ++i) r.position[i] = ReadLe<float>(b + kAtPosition + 4 * i);
    r.heading = ReadLe<int32_t>(b + kAtHeading);
    r.missionType = ReadLe<int32_t>(b + kAtType);
    r.stageId = ReadLe<int32_t>(b + kAtStage);
    r.scenarioId = ReadLe<int32_t>(b + kAtScenario);
    r.storeMode = ReadLe<int32_t>(b + kAtMode);
    for (int i = 0; i < 4; ++i) r.camera[i] = ReadLe<float>(b + kAtCamera + 4 * i);
    r.cameraValid = ReadLe<int32_t>(b + kAtCameraValid);
    r.secondScenarioId = ReadLe<int32_t>(b + kAtSecondScenario);
    for (int p = 0; p < kResumeMaxPursuers; ++p)
        for (int i = 0; i < 4; ++i) r.pursuers[p][i] = ReadLe<float>(b + kAtPursuers + 16 * p + 4 * i);
    r.pursuerCount = ReadLe<int32_t>(b + kAtPursuerCount);
    if (r.pursuerCount < 0 || r.pursuerCount > kResumeMaxPursuers) return false;
    *out = r;
    return true;
}

bool WriteResumeBlock(uint8_t* record, size_t size, size_t offset, const ResumeBlock& r) {
    if (record == nullptr || !Fits(size, offset)) return false;
    uint8_t* b = record + offset;
    for (int i = 0; i < 4; ++i) WriteLe(b + kAtPosition + 4 * i, r.position[i]);
    WriteLe(b + kAtHeading, r.heading);
    WriteLe(b + kAtType, r.missionType);
    WriteLe(b + kAtStage, r.stageId);
    WriteLe(b + kAtScenario, r.scenarioId);
    WriteLe(b + kAtMode, r.storeMode);
    for (int i = 0; i < 4; ++i) WriteLe(b + kAtCamera + 4 * i, r.camera[i]);
    WriteLe(b + kAtCameraValid, r.cameraValid);
    WriteLe(b + kAtSecondScenario, r.secondScenarioId);
    for (int p = 0; p < kResumeMaxPursuers; ++p)
        for (int i = 0; i < 4; ++i) WriteLe(b + kAtPursuers + 16 * p + 4 * i, r.pursuers[p][i]);
    WriteLe(b + kAtPursuerCount, r.pursuerCount);
    return true;
}

void StoreResumePoint(const CMission* mission, int32_t mode) {
    if (g_pSaveData == nullptr || mission == nullptr) return;
    ResumeBlock r;
    uint8_t* image = g_pSaveData->m_image;
    const size_t offset = g_pSaveData->m_resumeBlockOffset;
    // Keep what the block holds in the bytes this step does not write.
    if (!ReadResumeBlock(image, CSaveData::kImageSize, offset, &r) && !Fits(CSaveData::kImageSize, offset)) return;
    if (Fighter* player = GetPlayerFighter()) {
        std::memcpy(r.position, &player->m_position, sizeof r.position);
        r.heading = player->m_angle;
    } else {
        CMissionStack::GetSavedPosition(r.position);
        r.heading = CMissionStack::GetSavedHeading();
    }
    r.stageId = CMissionStack::GetStageId();
    r.scenarioId = int32_t(CMissionStack::GetScenarioId());
    const int32_t type = mission->m_desc.type;
    r.missionType = type == 234 || r.stageId == -1 ? CMissionStack::GetMissionType() : type;
    if (mode < 0 || type == 234 || !CurrentCameraPosition(r.camera)) CMissionStack::GetSavedCamera(r.camera);
    r.cameraValid = 1;
    r.secondScenarioId = CMissionStack::GetSecondScenarioId();
    r.storeMode = mode;
    std::memset(r.pursuers, 0, sizeof r.pursuers);
    r.pursuerCount = 0;
    if (const auto* stalkers = dynamic_cast<const CActStalkerManager*>(GetActionById(kStalkerManagerActionId))) {
        r.pursuerCount = int32_t(stalkers->count < uint32_t(kResumeMaxPursuers) ? stalkers->count : uint32_t(kResumeMaxPursuers));
        for (int32_t p = 0; p < r.pursuerCount; ++p) stalkers->GetStalkerPosition(p, r.pursuers[p]);
    }
    WriteResumeBlock(image, CSaveData::kImageSize, offset, r);
}

int32_t LoadResumePoint(const CMission* mission, int32_t keepCaption) {
    if (g_pSaveData == nullptr) return 0;
    ResumeBlock r;
    // A block outside the record or with more than two pursuers is refused like an unknown type.
    if (!ReadResumeBlock(g_pSaveData->m_image, CSaveData::kImageSize, g_pSaveData->m_resumeBlockOffset, &r)) return 0;
    if (!IsResumableType(r.missionType)) return 0;
    CMissionCommand command(const_cast<CMission*>(mission));
    CScenarioState::ResetTransient();
    CMissionStack::SetScenarioId(uint32_t(r.scenarioId));
    if (r.missionType == 106) {
        command.ApplyStackedScenarioRules(18, 0);
        const int32_t pending = CScenarioState::GetPendingScenario();
        CMissionStack::SetScenarioId(uint32_t(pending));
        r.scenarioId = pending;
        g_resumedFromSave = 0;
    } else {
        g_resumedFromSave = 1;
    }
    if (r.missionType != 300) {
        command.ApplyStackedScenarioRules(17, 1);
        if (g_pScenarioManager != nullptr) g_pScenarioManager->ReenterStackedScenario();
    }
    CMissionStack::SetSavedPlace(r.position, r.heading, r.stageId);
    CMissionStack::SetSecondScenarioId(r.secondScenarioId);
    if (r.cameraValid != 0) CMissionStack::SetSavedCameraPlace(r.camera);
    if (auto* stalkers = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId)))
        for (int32_t p = 0; p < r.pursuerCount; ++p) stalkers->PlaceNearPlayer(r.pursuers[p], 0, p);
    CMissionStack::SetMissionType(r.missionType);
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) {
        if (keepCaption == 0) caption->Reset();
    }
    if (CScenarioState::TestNamedFlag(294, 1) != 0) CScenarioState::SetNamedFlag(294, 0);
    return r.missionType;
}
