// What lives beside one arena match: the bonus tally of the match (counts and money of seven kinds of bonus
// event, read by the result screen), the manager action that clears the tally and holds the announcer's cue
// sheet, and the start action that owns the match opening's layout.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;

constexpr int32_t kArenaBonusKinds = 7;
constexpr int32_t kArenaBonusLimit = 999999;
constexpr int32_t kColosseumManagerActionId = 228;
constexpr int32_t kColosseumStartActionId = 190;
constexpr uint32_t kArenaAnnouncerSheet = 587;

// Events of each bonus kind (saturating at 255) and their money (kept within -999999..999999).
inline uint8_t ArenaBonusCount[kArenaBonusKinds] = {};
inline int32_t ArenaBonusSum[kArenaBonusKinds] = {};

// Counts one event of a bonus kind (0-6) at a round's prize class (0-6) and adds its money; nothing during a
// fighter-training match. Answers the kind's new sum (0 for a kind outside 0-6). A class outside 0-6 adds
// the table's unused eighth entry, 0.
int32_t AddArenaBonus(int32_t kind, int32_t prizeClass);
void ClearArenaBonus();

class CActionColosseumManager final : public CActionBase {
public:
    CActionColosseumManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionColosseumManager() override;
    void CreateDrawNode() override;

    void LoadArenaSheet();
    void ReleaseArenaSheet();

    uint8_t sheetLoaded = 0;
};

class CActionColosseumStart final : public CActionBase {
public:
    CActionColosseumStart(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionColosseumStart() override;
    // Builds the layout's objects (hidden and held) once the layout has loaded.
    void Update() override;
    void CreateDrawNode() override;

    CCSEObjAll* layout = nullptr;
};
