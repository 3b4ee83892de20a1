/*
 * Runs the player's health and heat bars. On each update a gauge reads its target and maximum,
 * moves its shown value towards the target and steps its fade; drawing uses only those stored
 * results. The manager owns the gauges and the layout, and a player fighter appearing or vanishing
 * switches it between fight and idle. Because the layout becomes ready in its own time, visibility
 * and the idle animation are remembered and applied once it is.
 */
#include "src/hud/gauge.h"

#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/cse/layout.h"
#include "src/fighter/fighter.h"
#include "src/hud/hud_layouts.h"
#include "src/mission/mission_flags.h"

namespace {
namespace hud_gauge {

constexpr int32_t kIdleAnim = 2;
constexpr float kGaugeRowPitch = 24.0f;
constexpr float kGaugeLeft = 40.0f;
constexpr float kGaugeTop = 40.0f;
constexpr float kGaugeHeight = 12.0f;
constexpr uint32_t kPreviewColour = 0x80FFFFFFu;

Fighter* Player() { return GetPlayerFighter(); }

}  // namespace hud_gauge
}  // namespace

float HeatModeLevelFor(int32_t protagonist) {
    return protagonist == 2 ? kHeatModeLevelProtagonist2 : kHeatModeLevelDefault;
}

// ---- the gauge

float CGaugeBase::GetLength() const {
    // Guards the division while no maximum is known. The share is then clamped: 150 of 200 gives
    // three quarters of the full length, 250 of 200 just the full length.
    if (m_maximum <= 0.0f) return 0.0f;
    const float share = m_shown / m_maximum;
    return kGaugeFullLength * (share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share));
}

// A fixed share of the remaining gap, so the bar moves fast when far off and slows as it nears;
// the sign gives the direction.
float CGaugeBase::GetStep() const { return (m_target - m_shown) * GetSpeed(); }

float CGaugeBase::ClampStep(float step) const {
    const float gap = m_target - m_shown;
    if (gap == 0.0f) return 0.0f;
    if (std::fabs(step) < 1.0f) step = gap > 0.0f ? 1.0f : -1.0f;
    return step;
}

float CGaugeBase::Approach(float value, float target, float step) const {
    const float next = value + step;
    if ((step > 0.0f && next > target) || (step < 0.0f && next < target)) return target;
    return next;
}

void CGaugeBase::Tick() { m_shown = Approach(m_shown, m_target, ClampStep(GetStep())); }

// Jumps straight to the source's value, with no slide. The target has to be read first because the
// shown value is copied from it.
void CGaugeBase::Snap() {
    m_target = GetTarget();
    m_maximum = GetSourceMaximum();
    m_shown = m_target;
}

// The counter moves one step per update between 0 and kGaugeFadeMax, so a change of visibility
// halfway through continues from the current alpha instead of jumping.
void CGaugeBase::UpdateFade() {
    if (m_visible && m_fade < kGaugeFadeMax) ++m_fade;
    if (!m_visible && m_fade > 0) --m_fade;
    m_alpha = static_cast<float>(m_fade) / static_cast<float>(kGaugeFadeMax);
}

// Target and maximum are refreshed before the step so that it works on this update's values;
// OnTick runs last and finds both the shown value and the fade settled.
void CGaugeBase::Update() {
    m_target = GetTarget();
    m_maximum = GetSourceMaximum();
    Tick();
    UpdateFade();
    OnTick();
}

void CGaugeBase::Draw() {
    const float length = GetLength();
    if (m_fade <= 0 || length <= 0.0f) return;
    m_bar.SetUvMode(0);
    m_bar.SetPosition(m_x, m_y, m_priority);
    m_bar.SetSize(length, hud_gauge::kGaugeHeight);
    m_bar.SetColor(m_colour);
    m_bar.SetAlpha(static_cast<uint8_t>(std::lround(m_alpha * 255.0f)));
    m_bar.Draw();
}

// Without a player the last target is returned, so the bar holds its value instead of dropping to
// zero.
float CPlayerGauge::GetTarget() const {
    const Fighter* p = hud_gauge::Player();
    if (p == nullptr) return m_target;
    return m_kind == kGaugeHeat ? p->GetHeat() : static_cast<float>(p->GetHealth());
}

// Falls back to the last maximum in the same way, which keeps the bar's proportion unchanged.
float CPlayerGauge::GetSourceMaximum() const {
    const Fighter* p = hud_gauge::Player();
    if (p == nullptr) return m_maximum;
    return m_kind == kGaugeHeat ? p->GetMaxHeat() : static_cast<float>(p->GetMaxHealth());
}

// ---- the manager

CActionGaugeManager::CActionGaugeManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    // Gauge 0 has no value of its own to follow; 1 and 2 follow the player's health and heat.
    m_gauges[0] = new CGaugeBase();
    m_gauges[kGaugeHealth] = new CPlayerGauge(kGaugeHealth);
    m_gauges[kGaugeHeat] = new CPlayerGauge(kGaugeHeat);
    // Rows are 24 apart from 40 down: gauge 1 sits at y 64 and gauge 2 at 88.
    for (int32_t i = 0; i < kGaugeCount; ++i) {
        m_gauges[i]->m_x = hud_gauge::kGaugeLeft;
        m_gauges[i]->m_y = hud_gauge::kGaugeTop + hud_gauge::kGaugeRowPitch * static_cast<float>(i);
    }
    s_live = this;
}

CActionGaugeManager::~CActionGaugeManager() {
    if (s_live == this) s_live = nullptr;
    for (CGaugeBase*& g : m_gauges) {
        delete g;
        g = nullptr;
    }
    delete m_layout;
}

// A layout that failed to load also counts as ready, so a caller waiting on this is not held up by
// it.
bool CActionGaugeManager::AreGaugesReady() const {
    return m_layout != nullptr && (m_layout->IsBuilt() || m_layout->HasFailed());
}

// The request stays pending until the layout is ready and gauges are allowed; Update retries it
// each time. Clearing the flag makes the animation start once per request.
void CActionGaugeManager::ApplyPending() {
    if (!m_pending || !HudLayoutReady(m_layout) || !m_allowed) return;
    m_pending = false;
    for (int32_t i = 0; i < m_layout->GetObjCount() && i < kGaugeCount; ++i) m_layout->GetObj(i)->SetAnim(hud_gauge::kIdleAnim, 0);
}

void CActionGaugeManager::EnterIdle() {
    m_state = 0;
    m_pending = true;
    ApplyPending();
}

// Snapping comes before showing, so the bars appear at the player's current values and do not
// slide there from old ones. With force 0 they stay hidden while gauges are not allowed.
void CActionGaugeManager::EnterFight() {
    m_state = 2;
    m_running = true;
    SnapAll();
    ShowGaugeManager(1, 0);
}

void CActionGaugeManager::SnapAll() {
    for (CGaugeBase* g : m_gauges)
        if (g != nullptr) g->Snap();
}

// Force overrides a missing permission, but only for showing; show 0 hides in either case. The
// result is kept in m_shown because the layout may not be ready yet, and Update applies it again
// when it is.
void CActionGaugeManager::ShowGaugeManager(int32_t show, int32_t force) {
    m_shown = show != 0 && (m_allowed || force != 0);
    for (int32_t i = 1; i < kGaugeCount; ++i) m_gauges[i]->SetShown(m_shown);
    if (HudLayoutReady(m_layout))
        for (int32_t i = 0; i < m_layout->GetObjCount(); ++i) m_layout->GetObj(i)->SetHidden(m_shown ? 0 : 1);
}

// Update then returns before its gauge loop, so shown values and fades stay where they are.
void CActionGaugeManager::Stop() { m_running = false; }

// The kind test also keeps the array index in range. Each gauge has two amounts, chosen by the
// flag; one stays in force until it is overwritten, and 0 removes it.
void CActionGaugeManager::SetGaugePreview(int32_t gauge, float amount, int32_t flag) {
    if (gauge != kGaugeHealth && gauge != kGaugeHeat) return;
    m_preview[gauge][flag != 0 ? 1 : 0] = amount;
}

float CActionGaugeManager::GetPreview(int32_t gauge, int32_t flag) const {
    return gauge >= 0 && gauge < kGaugeCount ? m_preview[gauge][flag != 0 ? 1 : 0] : 0.0f;
}

void CActionGaugeManager::Update() {
    HeatModeLevel = HeatModeLevelFor(GetCurrentProtagonist());
    // The layout opens with the manager's first update, not at its creation: the boot load makes the HUD
    // actions long before a fight needs them.
    if (m_layout == nullptr) m_layout = OpenHudLayout(kHudGaugeLayout);
    // The fight runs while there is a player fighter: the gauges follow it; without one they go idle.
    const bool player = GetPlayerFighter() != nullptr;
    // State 2 is the fight. Testing the state along with the player makes each change run once,
    // not on every update.
    if (player && m_state != 2) EnterFight();
    if (!player && m_state == 2) {
        Stop();
        EnterIdle();
    }
    // Sampled before HudLayoutReady is asked, so the call below is tied to the update in which the
    // layout turns ready.
    const bool wasReady = m_layout != nullptr && m_layout->IsBuilt();
    // m_shown already includes the permission decision, so force 1 passes it on to the new panels
    // without judging it again.
    if (HudLayoutReady(m_layout) && !wasReady) ShowGaugeManager(m_shown ? 1 : 0, 1);
    ApplyPending();
    if (!m_running) return;
    for (CGaugeBase* g : m_gauges) g->Update();
}

void CActionGaugeManager::Draw() {
    for (int32_t i = 1; i < kGaugeCount; ++i) {
        CGaugeBase* g = m_gauges[i];
        g->Draw();
        // A previewed change shows as a lighter bar of its length beyond the shown value.
        const float amount = m_preview[i][1] != 0.0f ? m_preview[i][1] : m_preview[i][0];
        // The amount stored under the set flag takes precedence over the other. A maximum of 0
        // must be skipped here because the width below divides by it.
        if (amount == 0.0f || g->m_maximum <= 0.0f || g->m_fade <= 0) continue;
        CSprite preview;
        preview.SetUvMode(0);
        preview.SetPosition(g->m_x + g->GetLength(), g->m_y, g->m_priority);
        // An amount of 50 against a maximum of 200 is a quarter of the full length; the absolute
        // value keeps the width positive for a negative amount.
        preview.SetSize(kGaugeFullLength * std::fabs(amount) / g->m_maximum, hud_gauge::kGaugeHeight);
        preview.SetColor(hud_gauge::kPreviewColour);
        preview.Draw();
    }
}

CActionGaugeManager* GetGaugeManager() { return CActionGaugeManager::Live(); }

// For callers outside the manager; inside its methods the same name means the member function.
void ShowGaugeManager(int32_t show, int32_t force) {
    if (CActionGaugeManager* m = GetGaugeManager()) m->ShowGaugeManager(show, force);
}

// With no manager the answer is false, unlike a manager whose layout failed.
bool AreGaugesReady() {
    const CActionGaugeManager* m = GetGaugeManager();
    return m != nullptr && m->AreGaugesReady();
}
