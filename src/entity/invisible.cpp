/*
 * Point entities that store a position and ignore both extra arguments.
 */
#include "src/entity/invisible.h"

#include "src/entity/translator.h"

void Invisible::SetPosition(const EntityVec4& position, int64_t, int64_t) { m_position = position; }
// Each call allocates a new translator; nothing here keeps it.
translator* Invisible::CreateTranslator() { return new WandererTranslator(this); }
void Invisible::OnExtra() {}

void StalkerPos::SetPosition(const EntityVec4& position, int64_t, int64_t) { m_position = position; }
void StalkerPos::OnExtra() {}
