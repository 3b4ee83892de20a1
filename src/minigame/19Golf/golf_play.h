// The round of golf: the golfers, their balls, the course, the camera and the turn order.
// Minimal for now: the round itself is not played yet; the play object holds the course with its start area
// shown and answers the manager's questions with the values of a round that has not begun.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_course.h"

class CCSEObjAll;
class CSIXAXISListener;

namespace mng_golf {

class CGolfManager;

constexpr int32_t kGolfPauseAllowed = 37;
constexpr int32_t kGolfPauseBlocked = 2;

// The rival golfer of the round; it keeps the standing the round gives it after the player's shots.
class CGolfCooperator final : public CGolfBase {
public:
    int32_t GetRapport() const { return m_rapport; }
    int32_t m_rapport = 0;
};

class CGolfPlay final : public CGolfBase {
public:
    explicit CGolfPlay(CSIXAXISListener* listener);
    ~CGolfPlay() override = default;

    int32_t GetPauseAnswer() const { return m_pauseAnswer; }
    void UpdateGolferPoses() { ++m_poseUpdates; }
    void DrawLate() { ++m_lateDraws; }
    void Draw() override { ++m_draws; }
    void SetPartnerCharacter(int32_t hostess) { m_partnerCharacter = hostess; }
    void CreateHostessPartner(int32_t hostess) { m_hostessPartner = hostess; }
    void CreateMissionPartner() { m_missionPartner = 1; }
    void StartTurn(int32_t golfer) { m_turn = golfer; }
    void CreateSecondPlayer() { m_secondPlayer = 1; }
    void SetStageFlag(uint32_t value) { m_course.SetStageFlag(value); }

    CGolfManager* m_manager = nullptr;
    CCSEObjAll* m_hudLayout = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    CGolfCourse m_course;
    CGolfCooperator* m_rival = nullptr;  // the round that makes a rival owns it
    int32_t m_mode = 0;
    int32_t m_protagonist = 0;
    int32_t m_partnerCharacter = 0;
    int32_t m_hostessPartner = -1;
    int32_t m_missionPartner = 0;
    int32_t m_secondPlayer = 0;
    int32_t m_turn = -1;
    int32_t m_pauseAnswer = kGolfPauseAllowed;
    int32_t m_poseUpdates = 0;
    int32_t m_lateDraws = 0;
    int32_t m_draws = 0;
};

}  // namespace mng_golf
