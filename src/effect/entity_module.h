// EntityModule: a named part that character effects attach to an entity (the talk module and the
// like), linked into the entity's module tree by its name key. Minimal for now: the link and owner.
#pragma once

#include "src/entity/name_key_tree.h"

class Entity;

class EntityModule {
public:
    EntityModule() { m_node.value = this; }
    virtual ~EntityModule() = default;
    EntityModule(const EntityModule&) = delete;
    EntityModule& operator=(const EntityModule&) = delete;

    NameKeyTree<EntityModule>::node m_node;
    Entity* m_owner = nullptr;
};
