// The player's boat of the chase: the pad's steering, automatic throttle, boost and attack, the rider's
// motions (driving lean, aiming to a side, attack swing, hit reactions, boost, finish) and its reactions to
// being hit by the CPU boat or an obstacle.
#pragma once

#include <cstdint>

#include "src/minigame/32BoatChase/mgbc_boat_base.h"

class CSIXAXISListener;

// Flag bits of the player's boat.
constexpr const char* kBcPlayerRiderModel = "c_cm_minegawa";
constexpr uint32_t kBcPlayerRiderPrepared = 0x1;
constexpr uint32_t kBcPlayerAttack = 0x2;
constexpr uint32_t kBcPlayerHit6705 = 0x4;
constexpr uint32_t kBcPlayerHit6703 = 0x8;
constexpr uint32_t kBcPlayerRaceOver = 0x10;
constexpr uint32_t kBcPlayerBoost = 0x20;
constexpr uint32_t kBcPlayerBoost2 = 0x40;
constexpr uint32_t kBcPlayerBoost3 = 0x80;
constexpr uint32_t kBcPlayerAimVoice = 0x100;
constexpr uint32_t kBcPlayerCoasting = 0x200;

constexpr int32_t kBcBoostFrames = 80;
constexpr uint32_t kBcButtonBoost = 0x4;
constexpr uint32_t kBcButtonAttack = 0x8;
constexpr int32_t kBcMotionDrive = 6925;
constexpr uint32_t kBcPlayerHitEffect = 112520004;
constexpr uint32_t kBcAltWake0 = 112520008;
constexpr uint32_t kBcAltWake1 = 112520009;

class CMgBcBoatPlayer : public CMgBcBoatBase {
public:
    CMgBcBoatPlayer();
    ~CMgBcBoatPlayer() override;

    bool IsReady() override;
    void Update(const BcRoute* route) override;
    bool TakeHit() override;
    void SetAim(int32_t inRange, int32_t side) override;
    void OnRaceEnd(bool won) override;
    void LoadParameters() override;
    void CreateRider() override;

    // Reads the stick and the buttons: 0 nothing, 1 attack, 2 boost. Null: no stick and no buttons.
    int32_t HandleInput(CSIXAXISListener* listener);
    void OnObstacleDamage();
    // The first half of a boost.
    bool IsBoosting() const { return m_boostTimer > 40; }
    bool IsAiming() const;

    uint32_t m_playerFlags = 0;
    int32_t m_boostTimer = 0;
    int32_t m_surgeAngle = 0;
    float m_lean = 0.0f;
    float m_normalMaxSpeed = 0.0f;
    float m_boostMaxSpeed = 0.0f;
    float m_accelerationParam = 0.0f;
    uint32_t m_voice = 0xFFFFFFFFu;
    float m_throttle = 0.0f;

private:
    void ReadStick(CSIXAXISListener* listener);
    int32_t ReadButtons(CSIXAXISListener* listener);
    void UpdateRiderMotion();
    void PlayVoice();
    void PrepareRider();
    int32_t CurrentMotion() const;
    void SetMotion(int32_t id);
    bool MotionEnded() const;
};
