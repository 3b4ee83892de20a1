#include "src/stage_parts/stage_parts.h"

#include "src/stage_parts/stage_parts_geometry.h"
#include "src/stage_parts/stage_parts_layout.h"

CStageParts::CStageParts() = default;
CStageParts::~CStageParts() = default;

void CStageParts::SetupFromRecord(uint16_t, StagePartRecord*) {}

void CStageParts::UpdateGeometries() {
    otl::ilist_node<geometry>* n = m_geometries.first();
    while (n != nullptr) {
        // Fetch the next one first: an update may move its own geometry.
        otl::ilist_node<geometry>* next = n->next;
        static_cast<CStagePartsGeometry*>(n->element)->Update();
        n = next;
    }
}

void CStageParts::Activate() {}
void CStageParts::Deactivate() {}

void CStageParts::RunActivation() {
    m_active = 1;
    SetHidden(1);
    Activate();
}

void CStageParts::RunDeactivation() {
    m_active = 0;
    SetHidden(0);
    Deactivate();
}

void CStageParts::Update() {
    // A held part keeps its state whatever its layout says.
    if (m_held != 0) {
        if (m_active != 0) UpdateGeometries();
        return;
    }
    if (m_active != 0) {
        if (m_layout != nullptr && m_layout->activeWord == 0) RunDeactivation();
        // The frame in which a part goes inactive still runs its per-frame work once.
        UpdateGeometries();
        return;
    }
    if (m_layout != nullptr && m_layout->activeWord != 0) RunActivation();
}
