// The roulette main task: holds every other task back until the scene has loaded, sets the table up, runs
// the game task's job and, when it has ended, fades out, answers the visit's win goals and ends the mission.
#pragma once

#include <cstdint>

#include "src/minigame/11Roulette/roulette_task.h"

namespace mng_roulette {

class CRouletteTaskGame;

constexpr int32_t kRouletteActionButtonKind = 4;
constexpr int32_t kRouletteActionButtonParam = 30;
// Word 3 of the prompt command while the board's item button can be used.
constexpr int32_t kRouletteItemPrompt = 18;
constexpr const char* kRouletteAmbience = "data/sound/stream/amb_casino.aix";
constexpr int32_t kRouletteLeaveFrames = 120;
// The pause flags of a first visit.
constexpr uint32_t kRouletteFirstVisitPauseFlags = 6;

// Story flags of the visit.
constexpr int32_t kRouletteVisitedFlag = 575;
constexpr int32_t kRouletteFirstVisitDoneFlag = 607;
constexpr int32_t kRouletteGoal1000Flag = 1371;
constexpr int32_t kRouletteGoal2000Flag = 1372;
constexpr int32_t kRouletteGoalMetFlag = 1393;
constexpr int32_t kRouletteGoalOpenFlag = 1394;
constexpr int32_t kRouletteGoal1000 = 1000;
constexpr int32_t kRouletteGoal2000 = 2000;

// The table's lighting.
constexpr float kRouletteShadowTilt = -0.7139983f;   // about z
constexpr float kRouletteShadowTurn = 0.7853982f;    // then about the vertical
constexpr float kRouletteShadowDensity = 0.15f;
constexpr float kRouletteShadowLevel1 = 0.455f;
constexpr float kRouletteTopLightIntensity = 1.15f;

class CRouletteTaskMain final : public CRouletteTask<CRouletteTaskMain> {
public:
    CRouletteTaskMain();
    ~CRouletteTaskMain() override;

    void Update() override;
    // Scene pass 22 goes to DrawTexts; every other binding is called as bound.
    void InvokeHandler(int32_t binding) override;
    // Scene pass 22: the pass-22 handler, then the 2-D objects' texts over it.
    void DrawTexts();
    // The action's pause answer.
    int32_t GetPauseMode() const;

    // The steps, in order.
    void SuspendOthers();
    void WaitSceneReady();
    void SetUpTable();
    void CheckFirstVisit();
    void StartGame();
    void WaitGameEnd();
    void BeginLeave();
    void FadeOut();
    void Finish();
    // After a failed load: the mission is still starting and hears no end yet.
    void EndFailedVisit();

    CRouletteTaskGame* game = nullptr;
    int32_t unused = 0;

private:
    void SetUpLights();
    void AnswerGoalsAndEnd();
};

}  // namespace mng_roulette
