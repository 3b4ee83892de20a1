/*
 * Shows the name of the street the player enters and hides it again on leaving. The static range
 * callbacks reach the live action through s_live, and entering takes the name from the stage
 * action. The state runs from hidden to showing to hiding and back; Update ends the hiding, and
 * Draw prints the stored name at a node of the layout.
 */
#include "src/hud/street_name_range.h"

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/hud/hud_layouts.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_range_check.h"
#include "src/stage/stage_street_name.h"

namespace {
namespace street_name {
constexpr int32_t kStageActionId = 7;
constexpr int32_t kHideAnim = 1;
constexpr float kStreetTextPriority = 0x4000;

// Casting a null action gives null too, so one test covers a stage action that is absent or of
// another type.
const char* StageStreetName(int32_t street) {
    const CActionStage* s = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (s == nullptr || s->streetNames == nullptr) return nullptr;
    return s->streetNames->FindName(street);
}
int32_t StageId() { return GetCurrentStageId(); }
}  // namespace street_name
}  // namespace

CActionStreetName::CActionStreetName(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    s_live = this;
}

CActionStreetName::~CActionStreetName() {
    // A newer instance may have replaced s_live in its constructor and must stay registered when
    // an older one goes.
    if (s_live == this) s_live = nullptr;
    delete m_layout;
}

void CActionStreetName::OnEnterStreetRange(const stage::SStageRangeItem* item, int32_t kind) {
    CActionStreetName* self = Live();
    if (self == nullptr || item == nullptr || kind != kStreetWatcherPlayer) return;
    if (item->rangeId == kStreetQuietRange && street_name::StageId() == 0 && IsMissionFlagBit30() != 0) return;
    const char* name = street_name::StageStreetName(item->value);
    // A street without a name leaves the caption as it is.
    if (name == nullptr) return;
    self->ShowName(name);
}

void CActionStreetName::OnLeaveStreetRange(const stage::SStageRangeItem* /*item*/, int32_t kind) {
    CActionStreetName* self = Live();
    if (self == nullptr || kind != kStreetWatcherPlayer) return;
    self->StartHiding();
}

void CActionStreetName::ShowName(const char* name) {
    m_name = name != nullptr ? name : "";
    // Opened on first use and kept until the destructor, so later names reuse it.
    if (m_layout == nullptr) m_layout = OpenHudLayout(kHudStreetLayout);
    m_state = kShowing;
    if (HudLayoutReady(m_layout) && m_layout->GetObj(0) != nullptr) m_layout->GetObj(0)->Restart(0);
}

void CActionStreetName::StartHiding() {
    // A second leave while hiding must not start the hide animation over.
    if (m_state != kShowing) return;
    m_state = kHiding;
    if (m_layout != nullptr && m_layout->IsBuilt() && m_layout->GetObj(0) != nullptr)
        m_layout->GetObj(0)->SetAnim(street_name::kHideAnim, kCseAnimRawIndex | kCseAnimStopAtEnd);
}

void CActionStreetName::Reset() {
    m_state = kHidden;
    m_name.clear();
    if (m_layout != nullptr && m_layout->IsBuilt())
        for (int32_t i = 0; i < m_layout->GetObjCount(); ++i) m_layout->GetObj(i)->SetHidden(1);
}

void CActionStreetName::Update() {
    if (m_layout == nullptr || m_state == kHidden) return;
    // Read before HudLayoutReady, to tell the update in which the layout becomes built from later
    // ones; otherwise the animation would restart on each update.
    const bool wasBuilt = m_layout->IsBuilt();
    if (!HudLayoutReady(m_layout)) return;
    CSEObj* o = m_layout->GetObj(0);
    if (o == nullptr) return;
    if (!wasBuilt) o->Restart(0);  // it was asked to show while loading
    if (m_state == kHiding && o->IsFinished()) Reset();
}

void CActionStreetName::Draw() {
    // Hiding still draws, which is why the name is kept until Reset.
    if (m_state == kHidden || m_layout == nullptr || !m_layout->IsBuilt()) return;
    HudPrintAtNode(m_layout->GetObj(0), kHudTextNode, street_name::kStreetTextPriority, m_name.c_str());
}
