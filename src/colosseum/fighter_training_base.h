// The base of the fighter-training mode (action 291): the arena table's loader, one pad listener and the
// match set-up fighter training hands to the arena (match kind, disciple, three opponents, the disciple's
// values). StartMatch writes that set-up into the arena state and the story flags and ends the mode.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CFileTougijyo;
class CSIXAXISListener;

constexpr int32_t kFighterTrainingBaseActionId = 291;
constexpr const char* kFtArenaTablePath = "data/pause/tougijyo/tougijyo.bin";
constexpr int32_t kFtNameBytes = 64;

class CActionFighterTrainingBase : public CActionBase {
public:
    CActionFighterTrainingBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFighterTrainingBase() override;

    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}
    // Hands the prepared match to the arena and kills the action (its children go with it).
    virtual void StartMatch();

    // A bounded copy of a table text into an opponent's name or key field (null clears it).
    static void CopyName(char (&out)[kFtNameBytes], const char* text);

    CSIXAXISListener* m_listener = nullptr;
    CFileTougijyo* m_arenaTable = nullptr;
    int32_t m_discipleIndex = 0;
    uint8_t m_opponentIds[3] = {0, 0, 0};
    int32_t m_statA = 1, m_statB = 1, m_statC = 1;
    int32_t m_hp = 2, m_hpMax = 2;
    int32_t m_condition = 0, m_morale = 0;
    int32_t m_skills[3] = {10, 10, 10};
    int32_t m_specialMove = 10;
    int32_t m_matchKind = 13;
    uint8_t m_tableLoaded = 0;
    char m_opponentNames[3][kFtNameBytes] = {};
    char m_opponentKeys[3][kFtNameBytes] = {};
};

// A skill or special-move word as the arena takes it: 0-9 kept, anything else empty (0x7FFFFFFF).
int32_t FtArenaSlotWord(int32_t value);
// The arena's 16-bit vitality of a disciple value: at least 4, at most 1000, halved.
uint16_t FtArenaVitality(int32_t value);
// The named flag of a morale value: 1406 level 0, 1405 level 1, 1403 level 3, 1402 level 4, else 1404.
int32_t FtMoraleFlag(int32_t morale);
