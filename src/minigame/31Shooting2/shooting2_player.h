// The second gallery's gun: steered over the ground at constant speed, two units above it, bouncing off
// the enemy cubes, aiming along its smoothed heading and firing sphere-swept shots at the cube faces; it
// casts a shadow and wanders on an autopilot between rounds.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"

class CSIXAXISListener;
class IStagePartMesh;

namespace MGShooting {

class MGShooting2Player : public MGShooting2Obj {
public:
    static constexpr int32_t kModelPass = 6;
    static constexpr int32_t kGlowPass = 5;
    static constexpr float kNoHit = 32.0f;
    // Move's mode bits.
    static constexpr uint32_t kModeInput = 1, kModeFire = 2, kModeGravity = 4, kModeAutopilot = 8;

    class Shadow final : public MGShooting2Shadow {
    public:
        explicit Shadow(MGShooting2Player* player) : m_player(player) {}
        void GetBounds(float* min, float* max, const float* m) override;
        void Draw() override;
        MGShooting2Player* m_player;
    };

    // An identity frame, so that the aim Init reads is (0, 0, 1).
    MGShooting2Player();
    ~MGShooting2Player() override;
    static MGShooting2Player* Instance() { return s_instance; }

    // Makes, sets up and registers the gun at the position; null when it cannot (no gun model).
    static MGShooting2Player* Create(const float* position);
    int32_t Init(const float* position);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;
    void Move(uint32_t mode);
    // A shot along the aim from g; without fire only the hit distance is reset.
    void Shoot(bool fire, const float* g, const float* aim, float push);
    // The sphere swept from p0 to the candidate against the cube faces; the candidate moved out and the push
    // velocity bounced on contact.
    void CollideCubes(float* candidate, const float* p0);

    // The listener the gun reads (the core's pad); null reads as no buttons.
    static inline CSIXAXISListener* s_pad = nullptr;

    int32_t m_state = 2;
    int32_t m_trigger = 0;
    int32_t m_triggerAux = 0;
    float m_glowPhase = 0.0f;
    float m_glowSize = 0.0f;
    float m_hitDistance = kNoHit;
    float m_aim[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    IStagePartMesh* m_model = nullptr;
    float m_rollAngle = 3.4028235e38f;
    float m_rollRate = 3.4028235e38f;
    float m_frame[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float m_previousFrame[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float m_motion[4] = {};
    float m_push[4] = {};
    const MGShooting2UpdateContext* m_context = nullptr;
    Shadow m_shadow{this};
    MGShootingSoundEmitter m_firingSound;
    float m_autopilotAngles[2] = {};
    float m_autopilotDir[4] = {};
    int32_t m_visible = 1;
    // The position the cameras and enemies read (the frame's fourth row).
    float m_position[4] = {0.0f, 0.0f, 0.0f, 1.0f};

private:
    int32_t RunState();
    void ResetMotion();
    void BuildFrame(const float* facing);
    void DrawGlow();

    static inline MGShooting2Player* s_instance = nullptr;
};

// The gun model lit by the gallery's sun, darkened by the fade-out mask; also drawn by the title player.
// frame: four rows of four (right, up, back, position).
void MGShooting2DrawLitModel(const IStagePartMesh* model, const float* frame);

}  // namespace MGShooting
