// The computer golfers of a round: the versus opponent, who plays her own ball, and the doubles partner, who
// plays the player's. The round decides whose turn it is and steps them during it.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_vec.h"

namespace mng_golf {

class GolfHuman;
class GolfMotion;

// What both computer golfers share with the round: the body it poses and whether she stands at her ball.
// Minimal for now: the golfer does not play yet; her body is handed to her, and her turn starts at the ball.
class CGolfComputerGolfer : public CGolfBase {
public:
    CGolfComputerGolfer() = default;
    ~CGolfComputerGolfer() override;
    CGolfComputerGolfer(const CGolfComputerGolfer&) = delete;
    CGolfComputerGolfer& operator=(const CGolfComputerGolfer&) = delete;

    bool IsIdle() const { return m_playing == 0; }
    // Her two address states: preparing the shot and standing at the ball before the aim turns.
    bool IsAtAddress() const { return m_playing != 0 && m_atAddress != 0; }
    // The motion of her body (null without a body or while the motion system is not running).
    GolfMotion* GetMotion() const;

    GolfHuman* m_human = nullptr;  // owned: released, unregistered and deleted with her
    int32_t m_playing = 0;
    int32_t m_atAddress = 0;
    int32_t m_stroke = 0;
    GolfVec m_ballPos{};

protected:
    // A turn starts with the shot being prepared at the ball.
    void BeginTurn() {
        m_playing = 1;
        m_atAddress = 1;
    }
};

// The rival golfer of the doubles round; it keeps the standing the round gives it after the player's shots.
// Minimal for now: the doubles partner does not play yet.
class CGolfCooperator : public CGolfComputerGolfer {
public:
    int32_t GetRapport() const { return m_rapport; }
    void LowerRapport() { ++m_rapportLowered; }
    void RaiseRapport() { ++m_rapportRaised; }
    // Her hole: the cup as the target, the hole number and the tee she starts from.
    void StartHole(GolfVec cup, int32_t hole, GolfVec tee) {
        m_target = cup;
        m_hole = hole;
        m_ballPos = tee;
    }
    void Start(int32_t) { BeginTurn(); }
    int32_t m_rapport = 0;
    int32_t m_rapportLowered = 0;
    int32_t m_rapportRaised = 0;
    int32_t m_hole = 0;
    int32_t m_character = 0;  // the hostess 0-9: her model, her voice and her talks
    GolfVec m_target{};
};

// The computer-played opponent of the versus round; it plays each hole before or after the player.
// Minimal for now: the opponent does not play yet.
class CGolfPartner : public CGolfComputerGolfer {
public:
    void StartPartnerTurn() { BeginTurn(); }
};

}  // namespace mng_golf
