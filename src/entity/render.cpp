/*
 * Gates an entity's drawing on m_enabled; the base body draws nothing.
 */
#include "src/entity/render.h"

#include "src/entity/entity_registry.h"
#include "src/entity/geometry.h"

render::render(geometry* g) : CDrawBase(), m_entityLink(this), m_geometry(g) {}

render::~render() {
    // A render destroyed before its creator linked it has no list to leave.
    if (m_entityLink.list != nullptr) m_entityLink.list->remove(&m_entityLink);
}

void render::DrawIfEnabled() {
    if (m_enabled != 0) DrawBody();
}

void render::Register() { Setup(GetEntityRegistryAction(), m_geometry, kRenderPassMask, 1); }

void render::DrawBody() {}
