/*
 * Keeps a small pool of gauge slots that callers refresh through Post and that Update ages. Post
 * marks a slot as posted, Update closes the open slots that lack the mark and clears it for the
 * next round, and Draw prints the text of those still open. A slot's index is also the index of
 * its layout object, so a slot must keep its place while it is open. The free functions at the end
 * reach their action at call time and do nothing when it is absent.
 */
#include "src/hud/enemy_gauge.h"

#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/hud/hud_layouts.h"
#include "src/menu/action_item.h"
#include "src/action/action_continue.h"

namespace {
namespace enemy_gauge {
constexpr float kSlotTextPriority = 0x4000;

// The panels stay out of the way of the game-over screen.
bool GameOverShowing() {
    const CActionGameOver* g = dynamic_cast<CActionGameOver*>(GetActionById(kGameOverActionId));
    return g != nullptr && g->IsShowing();
}
}  // namespace enemy_gauge
}  // namespace

CActionEnemyGauge::CActionEnemyGauge(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    s_live = this;
}

CActionEnemyGauge::~CActionEnemyGauge() {
    // Only the registered instance clears the pointer, so destroying an older gauge after a newer
    // one was made leaves the newer one reachable.
    if (s_live == this) s_live = nullptr;
    delete m_layout;
}

// Looks for an open slot with the same kind and id, then for a free one. When all slots are taken
// the post is dropped with -1; no open gauge is pushed out.
int32_t CActionEnemyGauge::Post(int32_t kind, uint32_t id, const char* name, int32_t value, int32_t maximum,
                                int32_t extra) {
    int32_t slot = -1;
    for (int32_t i = 0; i < kEnemyGaugeSlotCount && slot < 0; ++i)
        if (m_slots[i].open && m_slots[i].kind == kind && m_slots[i].id == id) slot = i;
    if (slot < 0) {
        // These conditions apply to opening only: a gauge already open can fall to 0 and stay on
        // screen while it is still posted.
        if (!m_on || value == 0) return -1;
        for (int32_t i = 0; i < kEnemyGaugeSlotCount && slot < 0; ++i)
            if (!m_slots[i].open) slot = i;
        if (slot < 0) return -1;
    }
    EnemyGaugeSlot& s = m_slots[slot];
    s.open = true;
    s.posted = true;
    s.kind = kind;
    s.id = id;
    // The name is copied, cut to 31 characters plus the NUL, so the caller's string need not
    // outlive the call.
    std::snprintf(s.name, sizeof s.name, "%s", name != nullptr ? name : "");
    s.value = value;
    s.maximum = maximum;
    s.extra = extra;
    return slot;
}

// Switching on again restores nothing by itself; slots reopen with the next posts.
void CActionEnemyGauge::SetOn(int32_t on) {
    m_on = on != 0;
    if (!m_on) ResetDisplay();
}

void CActionEnemyGauge::ResetDisplay() {
    for (EnemyGaugeSlot& s : m_slots) s = EnemyGaugeSlot{};
}

int32_t CActionEnemyGauge::OpenSlotCount() const {
    int32_t n = 0;
    for (const EnemyGaugeSlot& s : m_slots) n += s.open ? 1 : 0;
    return n;
}

// A weapon slot with value 7 of 12 prints 70/120; for other kinds the same numbers print as 7/12.
void CActionEnemyGauge::FormatSlot(const EnemyGaugeSlot& slot, char* out, size_t size) {
    if (slot.kind == kBattleGaugeWeapon) {
        // The weapon panel counts whole points, shown ten to a point.
        std::snprintf(out, size, "%s %d/%d", slot.name, slot.value * 10, slot.maximum * 10);
        return;
    }
    std::snprintf(out, size, "%s %d/%d", slot.name, slot.value, slot.maximum);
}

void CActionEnemyGauge::Update() {
    if (m_layout == nullptr) m_layout = OpenHudLayout(kHudEnemyGaugeLayout);
    const bool ready = HudLayoutReady(m_layout);
    const bool gameOver = enemy_gauge::GameOverShowing();
    for (int32_t i = 0; i < kEnemyGaugeSlotCount; ++i) {
        EnemyGaugeSlot& s = m_slots[i];
        // The mark is tested before it is cleared. One post therefore survives the next update
        // and, if not repeated, is closed by the one after.
        if (s.open && !s.posted) s = EnemyGaugeSlot{};
        s.posted = false;
        // The layout may hold fewer objects than there are slots. During game over the panels are
        // only hidden; the slots go on ageing as usual.
        if (ready && i < m_layout->GetObjCount()) m_layout->GetObj(i)->SetHidden(s.open && !gameOver ? 0 : 1);
    }
}

void CActionEnemyGauge::Draw() {
    if (m_layout == nullptr || !m_layout->IsBuilt() || enemy_gauge::GameOverShowing()) return;
    // Large enough for the longest line: 31 characters of name, a space, two numbers of up to 11
    // characters, the slash and the NUL make 56.
    char text[64];
    for (int32_t i = 0; i < kEnemyGaugeSlotCount && i < m_layout->GetObjCount(); ++i) {
        if (!m_slots[i].open) continue;
        FormatSlot(m_slots[i], text, sizeof text);
        HudPrintAtNode(m_layout->GetObj(i), kHudTextNode, enemy_gauge::kSlotTextPriority, text);
    }
}

// The slot index from Post is discarded, so callers here cannot tell whether the gauge found a
// place.
void PostBattleGauge(int32_t kind, uint32_t id, const char* name, int32_t value, int32_t maximum, int32_t extra) {
    if (CActionEnemyGauge* g = CActionEnemyGauge::Live()) g->Post(kind, id, name, value, maximum, extra);
}

void SetWeaponGauge(const char* name, int32_t durabilityShown, int32_t uses, int32_t useCount, int32_t weaponType) {
    if (CActionItem* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId)))
        item->SetWeaponGauge(name, durabilityShown, uses, useCount, weaponType);
}
