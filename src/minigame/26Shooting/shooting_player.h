// The player's gun, steered across the screen plane and firing to the right of the screen, with the short
// beams and sparks each frame of fire leaves.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_beam.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_sound.h"

class CSIXAXISListener;
class IStagePartMesh;

namespace MGShooting {

class MGShootingPlayer : public MGShootingObj {
public:
    // The phases the level flow and the core move the gun between (each enters its running state).
    static constexpr int32_t kStateDrift = 0;
    static constexpr int32_t kStateReady = 2;
    static constexpr int32_t kStatePlay = 4;
    static constexpr int32_t kStateEnded = 6;
    static constexpr float kGravity = 0.0027222224f;

    MGShootingPlayer();
    ~MGShootingPlayer() override;
    static MGShootingPlayer* Instance();
    // Makes, sets up and registers the gun at the position; false when it cannot (no gun model).
    static bool Create(const float* position);
    int32_t Init(const float* position);

    int32_t Update(const MGShootingUpdateContext& context) override;
    void Draw(int32_t pass) override;

    // The world matrix: right, up, back (minus the aim), position.
    const float* WorldMatrix() const { return &m_frame[0][0]; }
    const float* Position() const { return m_frame[3]; }

    // The listener the gun reads; the core sets it.
    static inline CSIXAXISListener* s_pad = nullptr;

    int32_t m_state = 0;
    int32_t m_trigger = 0;  // 0 released, 1 firing, any other value: no fire
    float m_glowPhase = 0.0f;
    float m_glowSize = 2.0f;
    float m_hitDistance = 2.0f;
    IStagePartMesh* m_model = nullptr;
    float m_rollAngle;
    float m_rollRate;
    float m_frame[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float m_previousFrame[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float m_motion[4] = {};
    float m_viewPosition[4] = {};
    const MGShootingUpdateContext* m_context = nullptr;
    MGShootingSoundEmitter m_firingSound;

private:
    int32_t RunState();
    void Drift();
    void Ready();
    void Play();
    void Finish();
    void Fire(const float* candidate, float push);
    void BuildFrame(const float* aim);
    void TurnAimToward(const float* target);
    void DrawModel();
    void DrawGlow();
};

// The sun's light colour for a direction, as 8-bit red, green, blue scaled so that the largest channel is
// 255, and that largest channel; a colour with no channel above 2^-23 gives black lights and 0.
void ShootingSunLightColour(const float* direction, uint8_t* rgb, float* largest);
// The same for a given colour.
void ShootingPackLightColour(const float* colour, uint8_t* rgb, float* largest);

// The gun model draw both galleries share. The two sun lights: light 0 shines along -s, light 1 along the
// fill direction (s.x / 2, -s.y, s.z / 2) made unit by `normalise`, each of the colour rgb and of intensity
// (max(0, its direction . toGun) x 12 + 1) x m, toGun the unit direction from the camera to the gun.
void ShootingSetGunSunLights(const float* s, const uint8_t* rgb, float m, const float* toGun, void (*normalise)(float*));
// The world matrix of the gun drawn at a fifth of its size under its frame (rows right, up, back, position).
void ShootingGunWorld(const float (*frame)[4], float* world);
// The model's parts in the four material groups (0x11 opaque, 0x22 alpha blended, 0x44 multiplied, 0x08
// added), each group's depth and blend modes set before its first part; a group without parts is skipped.
void ShootingDrawGunGroups(IStagePartMesh* model);

class MGShootingPlayerBullet final : public MGShootingObj, public ShootingBeamBody {
public:
    explicit MGShootingPlayerBullet(const MGShootingBulletSpawn& spawn);
    // Made and added to the object list at once; null when it cannot be made.
    static MGShootingPlayerBullet* Spawn(const MGShootingBulletSpawn& spawn);
    int32_t Update(const MGShootingUpdateContext& context) override;
    void Draw(int32_t pass) override;
};

class MGShootingPlayerBulletSpark final : public MGShootingObj, public ShootingSparkBody {
public:
    explicit MGShootingPlayerBulletSpark(const MGShootingSparkSpawn& spawn);
    static MGShootingPlayerBulletSpark* Spawn(const MGShootingSparkSpawn& spawn);
    int32_t Update(const MGShootingUpdateContext& context) override;
    void Draw(int32_t pass) override;
};

}  // namespace MGShooting
