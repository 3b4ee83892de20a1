// The dojo's summary over all five disciples (action 306): total prize money, record and turns, the share of
// match kinds conquered, skills and special moves learned, the dojo rank, a rating badge and portrait per
// disciple and the dojo score picture. A talk script opens it; it reads only the save block.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;
class CFileTexture;

constexpr int32_t kFtDiscipleInfoActionId = 306;

// The rank letter of a dojo rank 0-6 ("F" to "S"); "" outside.
const char* FtFarmRankLetter(int32_t rank);

class CActionFT_DiscripleInfo final : public CActionBase {
public:
    enum State : int32_t { kLoad = 0, kShown = 1, kClosing = 2 };
    static constexpr int32_t kCloseFrames = 60;

    CActionFT_DiscripleInfo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_DiscripleInfo() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void StepLoad();
    void StepShow(bool confirm);
    void StepClose();

    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layout = nullptr;
    CSEObj* panel = nullptr;
    CSEObj* prompt = nullptr;
    CSEObj* scoreSign = nullptr;
    CSEObj* badges[5] = {};
    int32_t state = kLoad;
    int32_t built = 0;
    int32_t closing = 0;
    int32_t closeFrames = 0;
    uint32_t totalPrize = 0, totalWins = 0, totalLosses = 0, totalTurns = 0, totalSkills = 0, totalSpecials = 0;
    float conquestRate = 0.0f;
    CFileTexture* portraits[5] = {};
    int32_t portraitsReady = 0;
    int32_t failed = 0;
};
