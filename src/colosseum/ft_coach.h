// The coach of a training match (action 309): the disciple fights, the player taps the confirm button to
// fill the coach gauge and, when it is full, the heavy-attack button has the disciple perform its special
// move at the cost of 5 Morale. It owns the match camera and the match HUD (action 310) drawn from
// "pjs_t_ikusei_btl": both fighters' vitality bars, the gauge, the disciple's three skills, the names and the
// button prompts. The arena mission creates it for the training kinds 13-28, shows the HUD and pauses it.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;

constexpr int32_t kFighterTrainingBattleActionId = 309;
constexpr int32_t kFtBattleHudActionId = 310;
constexpr int32_t kFtCoachGaugeFull = 1000;
constexpr int32_t kFtBattleHudObjects = 21;

// Set when the coach's special command was used in the training match; the match set-up clears it.
inline int32_t SpecialCommandUsed = 0;

class CActionFT_BTLCse final : public CActionBase {
public:
    CActionFT_BTLCse(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_BTLCse() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // The HUD start: the bars, gauge, prompts and name plate come up.
    void Start();
    // The gauge leaves the full state.
    void LeaveFull();
    void ShowDodge(bool shown);
    void ShowHeavyPrompt(bool shown);
    void ShowNotice(int32_t kind);
    void PlayTapPulse();
    bool HasSpecial() const { return hasSpecial != 0; }
    CSEObj* Obj(int32_t n) const { return n >= 0 && n < kFtBattleHudObjects ? objects[n] : nullptr; }

    CCSEObjAll* layout = nullptr;
    int32_t built = 0;
    CSEObj* objects[kFtBattleHudObjects] = {};
    int32_t skills[3] = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    uint32_t skillTextNodes[3] = {0x140003, 0x130003, 0x120003};
    int32_t hudOn = 0;
    int32_t gaugeFullShown = 0;
    int32_t discipleTrail = 0;
    int32_t opponentTrail = 0;
    int32_t opponentStart = 0;
    float discipleMax = 0.0f;
    float discipleCap = 0.0f;
    int32_t heavyPromptShown = 0;
    int32_t hasSpecial = 0;
};

class CActionFT_BTLManager final : public CActionBase {
public:
    CActionFT_BTLManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_BTLManager() override;
    void Update() override;

    // Unless the final was won (flag 1157): the HUD starts and the coach takes input.
    void ShowHud();
    void Pause();
    void ActivateCamera();
    void UseSpecialCommand(int32_t amount);
    void UpdateGauge(bool confirm);
    // The pre-battle cut-in has ended: the camera takes the match.
    void OnCutInEnd();
    // The fight has ended: the coach stops taking input.
    void EndDisplay();
    CActionFT_BTLCse* Hud() const;

    CSIXAXISListener* listener = nullptr;
    int32_t hudId = -1;
    int32_t CoachGauge = 0;
    int32_t cameraId = -1;
    int32_t paused = 1;
    int32_t justUsed = 0;
    int32_t noticePending = 0;
    int32_t noticeKind = 0;
    int32_t specialUsed = 0;
    int32_t m_cutInEnds = 0;
    int32_t m_displayEnds = 0;
};
