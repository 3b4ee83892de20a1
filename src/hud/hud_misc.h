// The smaller HUD actions: the alcohol gauge (89), the gauge view (164) that hides the gauges after a while,
// the icon manager (123) that owns pause-item icon loaders until they have loaded, and the special counter
// (93), gauge timer (163) and pleading gauge (200), which the game creates but asks nothing of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/action/action_base.h"
#include "src/cse/cse_reload_base.h"

class CFileBase;

constexpr int32_t kAlcoholGaugeActionId = 89;
constexpr int32_t kGaugeViewActionId = 164;
constexpr int32_t kIconManagerActionId = 123;
constexpr int32_t kGaugeViewHideFrames = 180;
constexpr int32_t kGaugeViewParentId = 1;

class CActionAlcoholGauge final : public CActionCseReloadBase {
public:
    CActionAlcoholGauge(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionAlcoholGauge() override;
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool IsHidden() const { return m_hidden; }
    // The level byte (0-10; callers show 10 minus it).
    uint8_t m_level = 0;

    static CActionAlcoholGauge* Live() { return s_live; }

private:
    bool m_hidden = false;
    static inline CActionAlcoholGauge* s_live = nullptr;
};
void SetAlcoholGaugeHidden(int32_t hidden);

class CActionGaugeView final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Counts frames from 0: the gauges are shown as a count starts and hidden at 180.
    void Update() override;
    void ResetCount() { m_frames = 0; }
    int32_t GetFrames() const { return m_frames; }

private:
    int32_t m_frames = 0;
};
// The talk events 40, 41 and 43: reset the gauge view's count, or create it under the mission action.
void TouchGaugeView();

class CActionIconManager final : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionIconManager() override;
    void Update() override;
    // Takes over a pause-item icon loader; it is deleted once it has loaded.
    void AddIconFile(CFileBase* loader);
    size_t PendingCount() const { return m_loaders.size(); }

private:
    std::vector<CFileBase*> m_loaders;
};

class CActionSpecialCounter final : public CActionBase {
public:
    using CActionBase::CActionBase;
};
// The gauge timer (action 163): its flag word, which a timed minigame's mission clears before it finishes.
// The text gives nothing more of it.
class CActionGaugeTimer final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void ClearFlagWord() { m_flagWord = 0; }
    uint32_t m_flagWord = 0;
};
class CActionOnedariGauge final : public CActionBase {
public:
    using CActionBase::CActionBase;
};
