#include "src/mission/mission_resume.h"

#include <cstring>

#include "src/action/action_encount_mission.h"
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

// Marks of the protagonist's story-entry list that a resume turns over.
constexpr uint32_t kStoryEntryNew = 0x04000000u;
constexpr uint32_t kStoryEntrySeen = 0x20000000u;

bool IsResumableType(int32_t type) {
    return type == 102 || type == 106 || type == 234 || type == 300 || type == 301 || type == 302;
}

}  // namespace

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
        // A game saved at a chapter card goes on with the chapter's first scenario; the block in the game
        // data takes it too, so that the next save or resume starts there.
        command.ApplyStackedScenarioRules(18, 0);
        // Without a rule that starts one (or with its flag already set) the saved scenario stays: writing
        // "none" over it would lose the save's place for good.
        if (const int32_t pending = CScenarioState::GetPendingScenario(); pending != -1) {
            CMissionStack::SetScenarioId(uint32_t(pending));
            r.scenarioId = pending;
            WriteResumeBlock(g_pSaveData->m_image, CSaveData::kImageSize, g_pSaveData->m_resumeBlockOffset, r);
        }
        g_resumedFromSave = 0;
    } else {
        g_resumedFromSave = 1;
    }
    if (r.missionType != 300) {
        // The resumed scenario is entered once: its kind-17 rules at once, then its entry data (entering the
        // stacked scenario again would apply the kind-17 rules a second time).
        command.ApplyStackedScenarioRules(17, 1);
        if (g_pScenarioManager != nullptr) g_pScenarioManager->ApplyEntryData(r.scenarioId);
    }
    CMissionStack::SetSavedPlace(r.position, r.heading, r.stageId);
    CMissionStack::SetSecondScenarioId(r.secondScenarioId);
    if (r.cameraValid != 0) CMissionStack::SetSavedCameraPlace(r.camera);
    if (auto* stalkers = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId)))
        for (int32_t p = 0; p < r.pursuerCount; ++p) stalkers->PlaceNearPlayer(r.pursuers[p], 0, p);
    CMissionStack::SetMissionType(r.missionType);
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) {
        caption->SetState(0);
        if (keepCaption == 0) caption->Reset();
    }
    // The protagonist's new entries count as seen after a resume; seen ones lose their mark.
    if (g_pSaveData != nullptr) {
        const int32_t rows = g_pSaveData->GetMailCount();
        for (int32_t row = 0; row < rows; ++row) {
            const uint32_t flags = g_pSaveData->GetMailFlags(row);
            if ((flags & kStoryEntryNew) == 0) continue;
            if ((flags & kStoryEntrySeen) == 0) {
                g_pSaveData->ChangeMailFlags(row, kStoryEntrySeen, true);
                g_pSaveData->ChangeMailFlags(row, kStoryEntryNew, false);
            } else {
                g_pSaveData->ChangeMailFlags(row, kStoryEntrySeen, false);
            }
        }
    }
    // The street assignments are chosen again from the flags the resume brought back.
    if (auto* encounters = dynamic_cast<CActionEncountMission*>(GetActionById(kEncountMissionActionId))) encounters->OnGameRestart();
    ClearFlag294();
    return r.missionType;
}
