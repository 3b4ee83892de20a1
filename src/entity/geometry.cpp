/*
 * Answers culling for an entity: UpdateVisibility passes the scene's current camera to the virtual
 * IsVisible and reduces the result to 0 or 1, so subclasses override only the test.
 */
#include "src/entity/geometry.h"

#include "src/entity/entity_registry.h"
#include "src/scene/scene_pass.h"

geometry::geometry() : CVisibleBase(GetEntityRegistryAction(), 1), m_entityLink(this) {}

geometry::~geometry() {
    if (m_entityLink.list != nullptr) m_entityLink.list->remove(&m_entityLink);
}

// Without this the registry action, the nodes' owner, would answer for every entity at once.
int32_t geometry::UpdateVisibility() { return IsVisible(SceneCameras.currentCamera) != 0 ? 1 : 0; }

int32_t geometry::IsVisible(int32_t) { return 1; }

EntityVec4* geometry::GetPosition(EntityVec4* out) {
    *out = m_position;
    return out;
}

// Goes through the virtual GetPosition, so a subclass that overrides only that one moves the
// centre too.
EntityVec4* geometry::GetCenter(EntityVec4* out) { return GetPosition(out); }
void geometry::SetPosition(const EntityVec4& position) { m_position = position; }
void* geometry::GetShape() { return nullptr; }
geometry* geometry::GetSelf() { return this; }
