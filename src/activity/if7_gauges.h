// The two small actions that serve the IF7 battle: the gauge manager (action id 211) shows the battle's
// layout with both health bars, the three-digit clock of seconds, the low-time warning, the finish banner,
// three result banners and a pause overlay; the effect (action id 210) keeps a colour-correction pulse and a
// lens treatment on the screen for the length of the battle. The battle controller makes both.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/screen_effect_params.h"

class CCSEObjAll;
class CSprite;

constexpr int32_t kIF7EffectActionId = 210;
constexpr int32_t kIF7GaugeManagerActionId = 211;
constexpr const char* kIF7LayoutName = "pjs_if7";
// The player's bar is a share of this fixed health.
constexpr float kIF7PlayerGaugeHealth = 1400.0f;
constexpr int32_t kIF7FinishFrames = 60;

// Layout objects of "pjs_if7".
enum IF7LayoutObject : int32_t {
    kIF7ObjBanner0 = 0,
    kIF7ObjBanner1 = 1,
    kIF7ObjBanner2 = 2,
    kIF7ObjClock = 3,
    kIF7ObjPlates = 4,
    kIF7ObjFinish = 5,
    kIF7ObjBar0 = 6,
    kIF7ObjBar1 = 7,
    kIF7ObjPause = 8,
    kIF7ObjCount = 9,
};

class CActionIF7GaugeManager final : public CActionBase {
public:
    CActionIF7GaugeManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionIF7GaugeManager() override;

    void SetBattle(const char* name, int32_t time, int32_t twoGauges) {
        m_opponentName = name;
        m_timeLeft = time;
        m_twoGauges = twoGauges;
    }
    void SetTime(int32_t time) { m_timeLeft = time; }
    void SetPlayerHealth(int32_t health, int32_t maximum);
    void SetOpponentHealth(int32_t health, int32_t maximum);
    void ShowGauges();
    void HideGauges();
    void ShowLowTime();
    void ShowFinish();
    bool IsFinishDone() const { return m_finishStarted != 0 && m_finishWait <= 0; }
    void ShowBanner0() { ShowBanner(kIF7ObjBanner0); }
    void ShowBanner1() { ShowBanner(kIF7ObjBanner1); }
    void ShowBanner2() { ShowBanner(kIF7ObjBanner2); }
    void ShowPauseOverlay();
    void HidePauseOverlay();
    // Moves both ratios toward their health shares: at once with snap, else halfway.
    void SmoothGauges(int32_t snap);
    // The clock's three digits (hundreds, tens, units of seconds) for a time in frames.
    static void ClockDigits(int32_t frames, int32_t out[3]);

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    CCSEObjAll* GetLayout() const { return m_layout; }

    int32_t m_finishStarted = 0;
    int32_t m_finishWait = 0;
    int32_t m_timeLeft = 0;
    int32_t m_lowTimeShown = 0;
    int32_t m_twoGauges = 0;
    const char* m_opponentName = nullptr;
    uint16_t m_playerHealth = 0, m_playerMaximum = 0;
    float m_playerRatio = 0.0f;
    uint16_t m_opponentHealth = 0, m_opponentMaximum = 0;
    float m_opponentRatio = 0.0f;

private:
    void ShowBanner(int32_t object);
    void DrawGauge(int32_t n, float ratio);
    float PlayerTarget() const;
    float OpponentTarget() const;

    CCSEObjAll* m_layout = nullptr;
    CSprite* m_bars[3] = {};
};

class CActionIF7Effect final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Puts screen-effect kinds 1, 3 and 0 back to their defaults.
    ~CActionIF7Effect() override;

    // Once: keeps the colour correction in force, raised by 0.1 in value B, and starts the treatment.
    void Snapshot();
    void SetFadeMode(int32_t mode) { m_fadeMode = mode; }
    void Update() override;

    int32_t m_active = 0;
    float m_phase = 0.0f;
    int32_t m_fadeMode = 0;
    float m_darkening = 0.0f;
    ColorCorrectParams m_snapshot;
};
