// One golfer of a round: its ball, the club in hand, the stroke count and the hole, and the club motions it
// asks of its body.
// Minimal for now: the golfer's body is not built yet, so the motions asked for are kept as the last motion
// id and the stance steps that need the body are skipped.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_vec.h"

class Human;

namespace mng_golf {

class CGolfBall;
class CGolfManager;
class CGolfPlay;

class CGolfPlayer final : public CGolfBase {
public:
    explicit CGolfPlayer(const char* modelName);
    ~CGolfPlayer() override;

    // On the tee of m_hole with the driver of the saved distance level.
    void StartHole(CGolfManager* manager);
    CGolfBall* StoreImpactOffset();
    float GetDistanceToCup() const;

    void StartBackswing();
    void ReturnToAddress();
    void TakeAddress();
    // Exactly 1.0 (the gauge stopped above 0.99) takes the full-power downswing.
    void StartDownswing(float power);

    Human* m_human = nullptr;
    CGolfBall* m_ball = nullptr;
    CGolfPlay* m_play = nullptr;
    int32_t m_club = 0;
    int32_t m_stroke = 1;
    GolfVec m_impactOffset{};
    uint32_t m_hole = 0;
    int32_t m_holeDone = 0;
    int32_t m_protagonist = 0;
    int32_t m_lastMotion = 0;
};

}  // namespace mng_golf
