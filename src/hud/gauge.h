// The HUD gauges: CGaugeBase, the bar that eases its shown value towards a target, and the gauge manager
// (action 110) whose health and heat gauges follow the player fighter. HeatModeLevel is the heat a fighter
// needs for heat mode; the gauge manager keeps it for the protagonist being played.
#pragma once

#include <cstdint>

#include "src/hud/hud_layouts.h"

#include "src/cse/cse_reload_base.h"
#include "src/cse/sprite.h"

class CCSEObjAll;
class Fighter;

constexpr float kHeatModeLevelDefault = 6800.0f;
constexpr float kHeatModeLevelProtagonist2 = 10800.0f;
inline float HeatModeLevel = kHeatModeLevelDefault;
// The heat-mode level while a protagonist is played.
float HeatModeLevelFor(int32_t protagonist);

constexpr int32_t kGaugeManagerActionId = 110;
constexpr int32_t kGaugeFadeMax = 10;
constexpr int32_t kGaugeCount = 3;
constexpr int32_t kGaugeHealth = 1;
constexpr int32_t kGaugeHeat = 2;
// The share of the gap to its target a gauge's shown value closes each tick.
constexpr float kGaugeDefaultSpeed = 0.125f;
// A full bar's length in layout units.
constexpr float kGaugeFullLength = 400.0f;

class CGaugeBase {
public:
    CGaugeBase() = default;
    virtual ~CGaugeBase() = default;
    // The bar's length for the shown value.
    virtual float GetLength() const;
    // One step of the shown value towards the target: the fraction GetSpeed of the gap, at least 1 in size,
    // never past the target.
    virtual void Tick();
    // Shown and target take the current value at once.
    virtual void Snap();
    // Draws the bar (nothing while fully faded out).
    virtual void Draw();
    virtual float GetStep() const;
    virtual float ClampStep(float step) const;
    // The value the gauge follows now (its source); the stored target by default.
    virtual float GetTarget() const { return m_target; }
    virtual float GetSpeed() const { return m_speed; }
    // The frame's step: takes the target and maximum from the source, ticks, fades, then OnTick.
    virtual void Update();
    virtual void OnTick() {}
    // Fades in while shown and out while hidden, one level a frame.
    virtual void UpdateFade();
    // `value` moved by `step` towards `target`, never past it.
    virtual float Approach(float value, float target, float step) const;
    // The maximum of the source; the stored one by default.
    virtual float GetSourceMaximum() const { return m_maximum; }

    void SetShown(bool shown) { m_visible = shown; }
    bool IsShown() const { return m_visible; }

    int32_t m_fade = 0;  // 0-10
    float m_target = 0.0f;
    float m_shown = 0.0f;
    float m_maximum = 0.0f;
    float m_extra = 0.0f;
    float m_x = 0.0f, m_y = 0.0f;
    uint16_t m_priority = 0xC000;
    float m_alpha = 1.0f;
    float m_speed = kGaugeDefaultSpeed;
    uint32_t m_colour = 0xFFFFFFFFu;
    bool m_visible = false;
    CSprite m_bar;
};

// A gauge that follows a value of the player fighter; with no player it keeps what it shows.
class CPlayerGauge : public CGaugeBase {
public:
    explicit CPlayerGauge(int32_t kind) : m_kind(kind) {}
    float GetTarget() const override;
    float GetSourceMaximum() const override;
    int32_t GetKind() const { return m_kind; }

private:
    int32_t m_kind;  // kGaugeHealth or kGaugeHeat
};

class CActionGaugeManager final : public CActionCseReloadBase {
public:
    CActionGaugeManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionGaugeManager() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }

    // Shows or hides the gauges and their layout; force makes a hidden manager show even while gauges are
    // not allowed.
    void ShowGaugeManager(int32_t show, int32_t force);
    // The gauges stop following their values.
    void Stop();
    // None of the gauges' layouts is still loading.
    bool AreGaugesReady() const;
    // Idle (state 0): the gauge layouts play animation 2; not ready or not allowed keeps a pending bit.
    void EnterIdle();
    // The fight runs (state 2): the gauges follow and show.
    void EnterFight();
    // Every gauge shows its current value at once.
    void SnapAll();
    // A previewed change of gauge 1 or 2 (flag 1 the chosen amount, 0 the cursor's); 0 clears it.
    void SetGaugePreview(int32_t gauge, float amount, int32_t flag);
    void SetGaugesAllowed(bool allowed) { m_allowed = allowed; }

    CGaugeBase* GetGauge(int32_t n) { return n >= 0 && n < kGaugeCount ? m_gauges[n] : nullptr; }
    int32_t GetState() const { return m_state; }
    bool IsPending() const { return m_pending; }
    bool IsShown() const { return m_shown; }
    float GetPreview(int32_t gauge, int32_t flag) const;
    CCSEObjAll* GetLayout() const { return m_layout; }

    static CActionGaugeManager* Live() { return s_live; }

private:
    void ApplyPending();

    CCSEObjAll* m_layout = nullptr;
    CGaugeBase* m_gauges[kGaugeCount] = {};
    int32_t m_state = 0;
    bool m_pending = false;
    bool m_shown = false;
    bool m_running = false;
    bool m_allowed = true;
    float m_preview[kGaugeCount][2] = {};
    static inline CActionGaugeManager* s_live = nullptr;
};

// The live gauge manager, or null.
CActionGaugeManager* GetGaugeManager();
void ShowGaugeManager(int32_t show, int32_t force);
bool AreGaugesReady();
