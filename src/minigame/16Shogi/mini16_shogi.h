// The shogi game (action id 267): loads the cue sheets and the shogi pack, then makes the shogi manager and
// hands it every update, draw and pause question.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

class CFileArchive;
class CSIXAXISListener;

namespace mng_shogi {
class CActionShogiManager;
}

constexpr int32_t kMini16ShogiActionId = 267;
constexpr const char* kShogiPackPath = "data/minigame/shogi/shogi.par";
constexpr const char* kShogiMountName = "data/minigame/shogi";
constexpr int32_t kShogiStartedFlag = 580;
constexpr int32_t kShogiEndedFlag = 612;
constexpr int32_t kShogiVisitFlag = 855;
constexpr uint32_t kShogiGameSheet = 148;
constexpr uint32_t kShogiCommonSheet = 1;
constexpr int32_t kShogiSheetCount = 6;

// The opponent's voice sheet the story flags choose; 0 none.
uint32_t ShogiOpponentSheet();
// The two sheets of a protagonist.
void ShogiProtagonistSheets(int32_t protagonist, uint32_t* a, uint32_t* b);
// Decide in the shogi screens: the configured confirm button, or a left click anywhere this frame while the
// keyboard and mouse are the active device.
bool ShogiDecidePressed(CSIXAXISListener* listener);

class CActionMini16Shogi final : public CActionMinigame {
public:
    using Step = void (CActionMini16Shogi::*)();

    CActionMini16Shogi(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini16Shogi() override;

    int32_t QueryPauseMode() override;
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

    void StepLoad();
    void StepRun();
    void DrawRun();

    mng_shogi::CActionShogiManager* GetManager() const { return manager; }
    CFileArchive* GetPack() const { return pack; }
    // The sheets in the order they were acquired.
    const uint32_t* Sheets() const { return sheets; }
    bool IsRunning() const { return postUpdate == &CActionMini16Shogi::StepRun; }

private:
    // Creates the pack loader; leaves the pack null when there is no room for it.
    void MakePack();

    mng_shogi::CActionShogiManager* manager = nullptr;
    CFileArchive* pack = nullptr;
    Step postUpdate = nullptr;
    Step drawStep = nullptr;
    uint32_t sheetA = 0;
    uint32_t sheetB = 0;
    uint32_t opponentSheet = 0;
    uint32_t sheets[kShogiSheetCount] = {};
    uint32_t sheetsHeld = 0;  // bit i: sheets[i] was taken
};
