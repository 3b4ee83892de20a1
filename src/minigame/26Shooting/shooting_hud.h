// The first gallery's head-up display, drawn in the glow pass with the gallery's glyph picture: floating
// texts (the level banner), the score line with its bonus line, and the remaining-time bar.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_obj.h"

namespace MGShooting {

// The HUD scale against the 1280 x 720 reference layout.
float ShootingHudScale(float width, float height);

struct MGShootingInfoSetUp {
    float life = 0.0f;
    int32_t space = 0;  // 1: a world point projected every frame; else normalised screen (-1..1, y down)
    float position[4] = {};
    float velocity[4] = {};
    char text[64] = {};
};

class MGShootingInfoObj final : public MGShootingObj {
public:
    static constexpr uint32_t kColour = 0xFF00FFFFu;

    explicit MGShootingInfoObj(const MGShootingInfoSetUp& setUp);
    // Makes and registers a floating text; 0 when it cannot be made.
    static int32_t Create(const MGShootingInfoSetUp& setUp);
    int32_t Update(const MGShootingUpdateContext& context) override;
    void Draw(int32_t pass) override;

    float m_life = 0.0f;
    int32_t m_space = 0;
    float m_position[4] = {};
    float m_velocity[4] = {};
    char m_text[64] = {};
};

class MGShootingInfoScore final : public MGShootingObj {
public:
    MGShootingInfoScore();
    ~MGShootingInfoScore() override;
    static MGShootingInfoScore* Instance();
    int32_t Update(const MGShootingUpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_visible = 1;
    float m_fade = 0.0f;
    int32_t m_bonusFrames = 0;
    float m_bonusFade = 0.0f;
    char m_bonusText[256] = {};
};

class MGShootingInfoTimer final : public MGShootingObj {
public:
    MGShootingInfoTimer();
    ~MGShootingInfoTimer() override;
    static MGShootingInfoTimer* Instance();
    int32_t Update(const MGShootingUpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_visible = 1;
    float m_fade = 0.0f;
    float m_pauseGauge = 0.0f;
};

// Show makes the HUD when there is none and slides it in (0 only when it cannot be made); hide slides it
// out, and it ends once gone.
int32_t MGShootingShowScore();
void MGShootingHideScore();
int32_t MGShootingShowTimer();
void MGShootingHideTimer();
// Writes the bonus line "TIME:%dxLEVEL:%d :%d" and keeps it up for 120 frames; 0 without a score HUD.
int32_t MGShootingSetBonusText(int32_t t, int32_t level);

}  // namespace MGShooting
