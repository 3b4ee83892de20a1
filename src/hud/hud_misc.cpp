/*
 * Runs the small HUD actions: a frame count that shows and later hides the gauges, and a list that
 * frees icon loaders as they finish. Talk events restart the count through TouchGaugeView, which
 * finds the action by id.
 */
#include "src/hud/hud_misc.h"

#include "src/action/action_manager.h"
#include "src/file/file_base.h"
#include "src/hud/gauge.h"

CActionAlcoholGauge::CActionAlcoholGauge(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    s_live = this;
}

CActionAlcoholGauge::~CActionAlcoholGauge() {
    if (s_live == this) s_live = nullptr;
}

void SetAlcoholGaugeHidden(int32_t hidden) {
    if (CActionAlcoholGauge* g = CActionAlcoholGauge::Live()) g->SetHidden(hidden != 0);
}

void CActionGaugeView::Update() {
    // A count that starts (the view was made, or a talk event started it again) shows the gauges; they go
    // when it reaches its end.
    if (m_frames == 0) ShowGaugeManager(1, 0);
    // The increment is what trips the test, so the hide is sent once, as 179 becomes 180; the
    // count then rests at 180 until ResetCount.
    if (m_frames < kGaugeViewHideFrames && ++m_frames == kGaugeViewHideFrames) ShowGaugeManager(0, 0);
}

void TouchGaugeView() {
    if (CActionGaugeView* v = dynamic_cast<CActionGaugeView*>(GetActionById(kGaugeViewActionId))) {
        v->ResetCount();
        return;
    }
    CreateAction(kGaugeViewActionId, GetActionById(kGaugeViewParentId));
}

CActionIconManager::~CActionIconManager() {
    for (CFileBase* l : m_loaders) delete l;
}

void CActionIconManager::AddIconFile(CFileBase* loader) {
    if (loader != nullptr) m_loaders.push_back(loader);
}

void CActionIconManager::Update() {
    for (size_t i = 0; i < m_loaders.size();) {
        if (!m_loaders[i]->loaded) {
            ++i;
            continue;
        }
        delete m_loaders[i];
        // The index stays put, as the next loader has moved into this slot.
        m_loaders.erase(m_loaders.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
