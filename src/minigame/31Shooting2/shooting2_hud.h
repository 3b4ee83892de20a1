// The second gallery's head-up display, drawn in the glow pass with the gallery's glyph picture: the score
// line with its bonus line and the remaining-time bar as the first gallery's, and the level banner: a band
// that closes in from both screen edges on "LEVEL n", flashes, and lets the formation's size run out of the
// joint.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_obj.h"

namespace MGShooting {

constexpr int32_t kShooting2HudPass = 3;

class MGShooting2InfoScore final : public MGShooting2Obj {
public:
    MGShooting2InfoScore();
    ~MGShooting2InfoScore() override;
    static MGShooting2InfoScore* Instance();
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_visible = 1;
    float m_fade = 0.0f;
    int32_t m_bonusFrames = 0;
    float m_bonusFade = 0.0f;
    char m_bonusText[256] = {};
};

class MGShooting2InfoTimer final : public MGShooting2Obj {
public:
    MGShooting2InfoTimer();
    ~MGShooting2InfoTimer() override;
    static MGShooting2InfoTimer* Instance();
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_visible = 1;
    float m_fade = 0.0f;
    float m_pauseGauge = 0.0f;
};

struct MGShooting2InfoLevelSetUp {
    uint32_t level = 0;
    char text[256] = {};
};

class MGShooting2InfoLevel final : public MGShooting2Obj {
public:
    static constexpr float kSlide = 0.033333335f;
    static constexpr float kFlashDecay = 0.86f;

    MGShooting2InfoLevel();
    ~MGShooting2InfoLevel() override;
    static MGShooting2InfoLevel* Instance();
    // Replaces the banner there is (at once, without its slide-out) by a new one; null when it cannot be
    // made.
    static MGShooting2InfoLevel* Create(const MGShooting2InfoLevelSetUp& setUp);
    void SetUp(const MGShooting2InfoLevelSetUp& setUp);
    // A hidden banner slides out and then ends.
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_visible = 0;
    float m_fade = 0.0f;
    float m_subWidth = 0.0f;
    float m_reveal = 0.0f;
    float m_flash = 0.0f;
    char m_title[64] = {};
    char m_subText[256] = {};
};

// Show makes the HUD when there is none and slides it in (0 only when it cannot be made); hide slides it
// out, and it ends once gone.
int32_t MGShooting2ShowScore();
void MGShooting2HideScore();
int32_t MGShooting2ShowTimer();
void MGShooting2HideTimer();
void MGShooting2HideLevel();
// The bonus line "TIME:%dxLEVEL:%d :%d" for time t and the 0-based level, up for 120 frames; 0 without a
// score HUD.
int32_t MGShooting2SetBonusText(int32_t t, int32_t level);
// Text in the gallery's glyph picture (bound by the caller's text state), as the first gallery draws it.
int32_t MGShooting2DrawText(const char* text, const float* position, uint32_t colour, float advance, float height);

// The HUD scale of the current render target; 0 without one.
float Shooting2HudScale();
// The current render target's size; false without a render context.
bool Shooting2TargetSize(float* width, float* height);
// Copies a zero-terminated text into a buffer, cut to fit and never inside a UTF-8 sequence.
void Shooting2CopyText(char* out, size_t size, const char* text);

}  // namespace MGShooting
