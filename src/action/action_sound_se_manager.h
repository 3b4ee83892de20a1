// The mission SE pack manager (action 126): told by the mission start-up which mission begins, it
// reserves the sheet slots the mission's sound mode, story phase, protagonist and stage need, requests the
// sheets, follows their loading and gives back the right ones when the next mission starts or this one ends.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kSoundSEManagerActionId = 126;

// The sound mode of a mission from its attribute word and type code.
int32_t GetMissionSoundMode(uint32_t attributes, int32_t type);
// The SE sheet of a protagonist (columns 0-3); column 0 follows the mission's player model.
uint32_t GetProtagonistSeSheet(int32_t column, int32_t protagonist);
// The stage's SE sheet, 0 when it has none.
uint32_t GetStageSeSheet(int32_t stage);
// The sheet group of an SE level: 1 → 10, 2 → 11, 3 → 12, else 9.
int32_t GetSeGroupForLevel(int32_t level);

class CActionSoundSEManager : public CActionBase {
public:
    static constexpr int32_t kMaxMissionSheets = 32;
    static constexpr int32_t kMaxNamedSheets = 8;
    static constexpr int32_t kMaxStageSheets = 6;
    static constexpr int32_t kLoadFrames = 10800;

    CActionSoundSEManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSoundSEManager() override;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}

    void SetupMission(const char* names, uint32_t attributes, int32_t type, int32_t unused1, int32_t unused2,
                      int32_t phase);
    void SetupStage(uint32_t attributes, int32_t unused1, int32_t unused2, int32_t force);
    void EndMission(uint32_t attributes, int32_t type);
    void ReleaseStage();
    void ReleaseAll();
    bool IsReady() const;
    static void StopAllSounds();

    int32_t m_state = 2;  // 0 idle, 1 loading, 2 never set up
    int32_t m_soundMode = 0;
    int32_t m_missionType = 0;
    int32_t m_stageReload = 0;
    int32_t m_protagonist = 0;
    uint32_t m_missionSheets[kMaxMissionSheets] = {};
    int32_t m_missionCount = 0;
    uint32_t m_namedSheets[kMaxNamedSheets] = {};
    int32_t m_namedCount = 0;
    uint32_t m_stageSheets[kMaxStageSheets] = {};
    int32_t m_stageCount = 0;
    int32_t m_stage = -1;
    int32_t m_loadTimer = -1;

private:
    // Appends to a fixed list; a full list refuses the id (reported) and answers false.
    static bool Append(uint32_t* list, int32_t* count, int32_t capacity, uint32_t sheet, const char* what);
    // Sheet 0 is no sheet (a protagonist without a table row): nothing is listed for it.
    void AddMissionSheet(uint32_t sheet) {
        if (sheet != 0) Append(m_missionSheets, &m_missionCount, kMaxMissionSheets, sheet, "mission");
    }
    void AddStageSheet(uint32_t sheet);
    void UnreserveForOldMode();
    void ReserveForNewMode(int32_t mode, int32_t type, int32_t phase, int32_t protagonist);
};
