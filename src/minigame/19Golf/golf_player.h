// One golfer of a round: its body and ball, the club in hand, the stroke count and the hole, and the club
// motions it plays on its body.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/minigame/19Golf/golf_vec.h"


namespace mng_golf {

class CGolfBall;
class CGolfManager;
class CGolfPlay;

class CGolfPlayer final : public CGolfBase {
public:
    // The body is built from the model, registered as "GolfHuman" and stood in the wood address.
    explicit CGolfPlayer(const char* modelName);
    ~CGolfPlayer() override;
    CGolfPlayer(const CGolfPlayer&) = delete;
    CGolfPlayer& operator=(const CGolfPlayer&) = delete;

    // On the tee of m_hole with the driver of the saved distance level, stood at the ball facing its aim.
    void StartHole(CGolfManager* manager);
    // The body at the ball, keeping its heading, in the address of the club.
    void PlaceAtBall();
    // On the ground 0.8 to the -x side of the point, facing heading 0.
    void PlaceBesideCup(const GolfVec& point);
    // The club props in both hands switched on and carried by the hand bones.
    void ShowClub();
    void HideClubAndBall();
    CGolfBall* StoreImpactOffset();
    float GetDistanceToCup() const;

    void StartBackswing();
    void ReturnToAddress();
    void TakeAddress();
    // Exactly 1.0 (the gauge stopped above 0.99) takes the full-power downswing.
    void StartDownswing(float power);

    // The motion of the body (null while the motion system is not running).
    GolfMotion* GetMotion() const { return m_human != nullptr ? m_human->GetGolfMotion() : nullptr; }

    GolfHuman* m_human = nullptr;
    CGolfBall* m_ball = nullptr;
    CGolfPlay* m_play = nullptr;
    int32_t m_club = 0;
    int32_t m_stroke = 1;
    GolfVec m_impactOffset{};
    uint32_t m_hole = 0;
    int32_t m_holeDone = 0;
    int32_t m_protagonist = 0;

private:
    void PlayMotion(int32_t id);
};

}  // namespace mng_golf
