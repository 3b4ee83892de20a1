// The computer golfers of a round: the versus opponent (kind 4), who plays her own ball, and the doubles
// partner (kind 8), who plays player 1's ball with the protagonist watching beside her. The round decides
// whose turn it is; during it the golfer plays one stroke through a chain of states of her own: plan, address,
// turn the aim, take the club, swing through a simulated gauge, follow the ball, judge its rest and hand the
// turn back.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_vec.h"

class CSIXAXISListener;
class Human;
class reactive_object;

namespace mng_golf {

class CGolfBall;
class CGolfCamera;
class CGolfPlay;
class CGolfTalkEvent;
class GolfHuman;
class GolfMotion;

constexpr int32_t kGolfPartnerCharacters = 10;
constexpr int32_t kPartnerKindOpponent = 4;
constexpr int32_t kPartnerKindCooperator = 8;

// The golf model of each hostess (partner character 0-9); the first for a character outside the table.
const char* GolfHostessModelName(int32_t character);

// What she carries: launch power and loft of each club, and the scaled distance each carries at full power.
struct GolfPartnerClub {
    float power;
    float loft;
};
constexpr GolfPartnerClub kPartnerClubLaunch[14] = {{2939, 10}, {2372, 11}, {2113, 12}, {1902, 13}, {1697, 15},
                                                    {1611, 17}, {1526, 19}, {1462, 21}, {1397, 23}, {1343, 25},
                                                    {1339, 27}, {1340, 30}, {1068, 35}, {510, 0}};
constexpr float kPartnerClubCarry[14] = {200, 160, 140, 125, 110, 105, 100, 95, 90, 86, 83, 80, 60, 30};

// The club (0-12) her carries give a scaled distance: 0 from 200 on, 12 up to 60, otherwise the club before
// the first whose carry the distance exceeds.
int32_t PartnerClubForDistance(float scaled);
// The fraction of full power a shot of the scaled distance d takes with a club of carry c, limited to 0..1.
float PartnerShotPower(float d, float c, bool putter);
// The two approach points of the doubles partner's hole (1-9); a slot without a point holds (999, 999, 999).
GolfVec PartnerApproachPoint(int32_t hole, int32_t slot);
// Her address motion by club group: woods 5615, irons 5616, putter 5617.
int32_t PartnerAddressMotion(int32_t club);
// The score reaction by strokes minus par: 6553 under, 5648 par, 6555 one over, 6554 more.
int32_t PartnerScoreMotion(int32_t toPar);

class CGolfPartner : public CGolfBase {
public:
    using Handler = void (CGolfPartner::*)();

    explicit CGolfPartner(int32_t kind = kPartnerKindOpponent, int32_t character = 0, CSIXAXISListener* listener = nullptr);
    ~CGolfPartner() override;
    CGolfPartner(const CGolfPartner&) = delete;
    CGolfPartner& operator=(const CGolfPartner&) = delete;

    void Draw() override;
    void Update() override;

    // ---- what the round calls
    bool IsIdle() const { return m_updateHandler == &CGolfPartner::Idle; }
    bool IsAtAddress() const {
        return m_updateHandler == &CGolfPartner::UpdatePrepareShot || m_updateHandler == &CGolfPartner::UpdateAddress;
    }
    GolfMotion* GetMotion() const;
    void RefreshIdle();
    void GetBallPosition(GolfVec* out) const;
    void ResetBallAt(GolfVec position);
    void ClearClothWeights();
    // Her round-result pose at p facing heading degrees: 6554 when lost is 0, 6553 otherwise.
    void PoseAt(int32_t lost, GolfVec p, float heading);
    // A new hole: the cup as target, its number and the ball put back on the tee.
    void StartHole(GolfVec cup, int32_t hole, GolfVec tee);

    // ---- planning and the swing
    void PlanStroke();
    void PlanShot(int32_t club, float turn, float power, float impact);
    int32_t ChooseClub();
    void AimAtCup();
    void ScatterImpact(int32_t low, int32_t high);

    // ---- stroke states (update handlers)
    void Idle() {}
    void UpdatePrepareShot();
    void UpdateAddress();
    void UpdateTurnToAim();
    void UpdateTakeClub();
    void UpdateBackswing();
    void UpdateDownswing();
    void UpdateFollowBall();
    void UpdateShotResult();
    void UpdateOutOfBounds();
    void UpdateWaterDrop();
    void UpdateHoleDone();
    void UpdateGiveUp() { UpdateHoleDone(); }
    void UpdateWaitTalk();
    void UpdateAfterTalk();

    // ---- draw states
    void DrawShotHud();
    void DrawFollowHud();
    void DrawResultHud();
    void DrawHoleOutHud();
    void DrawGiveUpHud();

    Handler m_updateHandler = &CGolfPartner::UpdatePrepareShot;
    Handler m_drawHandler = &CGolfPartner::DrawShotHud;
    GolfHuman* m_human = nullptr;  // owned
    CGolfPlay* m_play = nullptr;
    CGolfBall* m_ball = nullptr;  // owned in kind 4; player 1's in kind 8
    CGolfCamera* m_camera = nullptr;
    reactive_object* m_heldClubs[3] = {};
    float m_gauge = 0;
    float m_targetHeading = 0;
    float m_plannedPower = 0;
    float m_lockedPower = 0;
    float m_plannedImpact = 0;
    float m_impact = 0;
    float m_errorScale = 0.15f;
    uint32_t m_frames = 0;
    uint32_t m_club = 0;
    uint32_t m_heldClub = 0;
    int32_t m_strokes = 0;
    GolfVec m_target{};
    uint32_t m_hole = 0;
    uint32_t m_kind = 0;
    uint32_t m_addressLie = 37;
    float m_turnRate = 0;
    GolfVec m_impactOffset{};
    int32_t m_fullPower = 0;
    GolfVec m_landingPoint{};
    CSIXAXISListener* m_listener = nullptr;
    int32_t m_skipped = 0;
    GolfVec m_lastSpot{};
    float m_powerMode = 1.0f;
    int32_t m_hudHoldFrames = 0;
    int32_t m_guideHoldFrames = 0;
    uint32_t m_character = 0;
    Human* m_spectator = nullptr;  // owned (kind 8)
    int32_t m_forceWhiff = 0;
    int32_t m_spectatorReady = 0;
    reactive_object* m_preloadedClubs[3] = {};

protected:
    // Common steps of the stroke states.
    void StandAtBall(int32_t flag);
    void PlayAddressMotion();
    void CameraBehindBall();
    void EndTurn();
    void ReleaseHeldClubs();
    void HoldClubProp(int32_t group);
    void HoldPropForClub(uint32_t club);
    void PlayScoreReaction();
    void StandBesideCup(GolfVec p);
    void PlaceSpectatorAtCup(GolfVec p);
    void PlaceSpectatorAtAddress();
    bool FindWaterDrop();
    void FinishPenalty();
    void PlayMotion(int32_t id);
    void SpectatorMotion(int32_t id);
    void RefreshSpectator();
    void SayHostess(int32_t column) const;
    void SayGolfer(int32_t column) const;
    bool PlayerBallFarther() const;
    bool IsPutter() const { return m_heldClub == 13; }
    int32_t Par() const;
    float Scaled(GolfVec a, GolfVec b) const;
    void PlaceHuman(Human* human, GolfVec at, int32_t heading16, bool warp);
    void Transparent();
    // The manager's talk event; null outside a golf game.
    CGolfTalkEvent* Talk() const;
    void TalkUpdate();
    bool ArmSpotTalk();
    void DrawClubAndLie(uint32_t club, float factor);
    int32_t TalkState() const;
};

// The doubles partner: plays player 1's ball, keeps the rapport the round gives her after the player's shots,
// and has the protagonist stand beside her as a spectator.
class CGolfCooperator : public CGolfPartner {
public:
    explicit CGolfCooperator(int32_t kind = kPartnerKindCooperator, CSIXAXISListener* listener = nullptr,
                             CGolfBall* ball = nullptr, int32_t character = 0);

    int32_t GetRapport() const { return m_rapport; }
    void LowerRapport() { --m_rapport; }
    void RaiseRapport() { ++m_rapport; }
    void CreateSpectator();
    void StartNextHole(int32_t flag);
    // 1 when an approach point of the hole gives a landing within 50 of it.
    int32_t PlanApproach();

    int32_t m_rapport = 0;
};

}  // namespace mng_golf
