// The boat chase's distance gauge: a bar with the player's icon at a fixed point and the enemy's slider
// climbing from the bottom (boats together) to the top (escape distance). It draws nothing itself: it drives
// objects of the chase HUD layout and does nothing while that layout is not built.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;

// Objects of the chase HUD layout and their nodes.
constexpr int32_t kBcGaugeBar = 1;
constexpr int32_t kBcGaugePlayerIcon = 4;
constexpr int32_t kBcGaugeEnemyIcon = 5;
constexpr int32_t kBcGaugeSlider = 6;
constexpr uint32_t kBcGaugePlayerPointNode = 11;
constexpr uint32_t kBcGaugeTopNode = 12;
constexpr uint32_t kBcGaugeBottomNode = 13;
constexpr uint32_t kBcGaugeCarryNode = 2;
// Animations (raw indices).
constexpr int32_t kBcGaugeAnimAppear = 0;
constexpr int32_t kBcGaugeAnimNormal = 1;
constexpr int32_t kBcGaugeAnimWarning = 2;  // the bar's
constexpr int32_t kBcGaugeAnimFlash = 2;    // the icons'
constexpr int32_t kBcGaugeAnimEnd = 3;
constexpr int32_t kBcGaugeSliderAnimEnd = 2;
constexpr float kBcGaugeFlashFrames = 40.0f;
constexpr float kBcGaugeWarningRatio = 0.75f;

class CMgBcGaugeDistance {
public:
    virtual ~CMgBcGaugeDistance() = default;
    void Show();
    // Stores the ratio (0 together, 1 the escape distance), then settles the icons, places the slider and
    // switches the bar's warning.
    void SetDistance(float ratio);
    void Hide();
    void FlashPlayerIcon();
    void FlashEnemyIcon();
    float GetDistance() const { return m_ratio; }

    void SettleIcons();
    void Layout();
    void UpdateWarning();

private:
    float m_ratio = 0.0f;
};

// The chase HUD layout (layout 0 of the boat-chase manager action) and its object n; null while the layout
// is not built.
CCSEObjAll* BcChaseHudLayout();
CSEObj* BcChaseHudObject(int32_t n);
