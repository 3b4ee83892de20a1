// The first gallery's head-up display, drawn in the glow pass with the gallery's glyph picture: floating
// texts (the level banner), the score line with its bonus line, and the remaining-time bar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/minigame/26Shooting/shooting_obj.h"

namespace MGShooting {

// The HUD scale against the 1280 x 720 reference layout.
float ShootingHudScale(float width, float height);

struct ShootingHudVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// One 2-D quad (four vertices) from (x0, y0) to (x1, y1) in one colour.
void ShootingHudQuad(ShootingHudVertex* v, float x0, float y0, float x1, float y1, uint32_t colour);
// Flat quads: no depth, no blending, no texture.
void ShootingHudFlatState();
// Text: no depth, alpha blending, the glyph picture.
void ShootingHudTextState(int32_t picture);

// What both galleries' score lines and time bars share: the slide of a HUD (in over 30 frames, out over
// 12), the bonus line's, the pause gauge's ease toward the clock's pause, and their drawing.
float ShootingHudFade(float fade, int32_t visible);
void ShootingHudBonusStep(int32_t* frames, float* fade);
float ShootingHudPauseGauge(float gauge, int32_t pause);
// "TIME:%dxLEVEL:%d :%d" with t, the level and their product, cut to the buffer.
int32_t ShootingFormatBonus(char* out, size_t size, int32_t t, int32_t level);

struct ShootingScoreLine {
    const char* text;  // "SCORE:" and the digits
    float topEdge;     // the top mask's lower edge, a fraction of the height
    float fade;
    const char* bonusText;
    float bonusFade;
    int32_t picture;  // the glyph picture
};
void ShootingDrawScoreLine(const ShootingScoreLine& line);

struct ShootingTimeBar {
    int32_t shown = 0;  // the shown time in 1/300 second
    bool running = false;
    bool paused = false;
    float bottomEdge = 0.0f;  // the bottom mask's upper edge, a fraction of the height
    float fade = 0.0f;
    float pauseGauge = 0.0f;
    uint32_t stoppedDash = 0;  // the dashes' colour while the clock is stopped
    int32_t picture = -1;
};
void ShootingDrawTimeBar(const ShootingTimeBar& bar);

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
