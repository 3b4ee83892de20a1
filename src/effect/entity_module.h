// EntityModule: a named part that an entity carries in its module tree (a human's effects, the liquid of a
// held glass). Gameplay code never keeps module pointers: it finds a module by its name on every call, and
// the module creates, feeds and ends its effect. A module leaves the tree only by name (RemoveModuleByName)
// before it is deleted; its destructor does not leave the tree.
#pragma once

#include <new>

#include "engine/base/heap.h"
#include "src/entity/entity.h"
#include "src/entity/name_key_tree.h"

class EntityModule {
public:
    EntityModule() { m_node.value = this; }
    virtual ~EntityModule() = default;
    // What the owner's ForwardToModule answers when this is its first module (1: shown, alpha taken).
    virtual int32_t ForwardQuery() { return 1; }
    EntityModule(const EntityModule&) = delete;
    EntityModule& operator=(const EntityModule&) = delete;

    // The tree entry: the name key and the module itself as its value.
    NameKeyTree<EntityModule>::node m_node;
    Entity* m_owner = nullptr;
};

// The module of that name, as a T (null when absent, null or of another kind).
template <class T>
T* FindEntityModule(Entity* entity, const char* name) {
    if (entity == nullptr) return nullptr;
    return dynamic_cast<T*>(entity->FindModuleByName(name));
}

// Create-or-find: the module of that name, else a new T made under the effect heap category and attached
// under the name. Null when it cannot be made or is not found again after attaching (the new module is then
// taken out and deleted). `created` tells whether this call made it, so that a caller whose own next step
// fails can remove it again (RemoveEntityModule).
template <class T>
T* EnsureEntityModule(Entity* entity, const char* name, bool* created = nullptr) {
    if (created != nullptr) *created = false;
    if (entity == nullptr) return nullptr;
    if (T* found = FindEntityModule<T>(entity, name)) return found;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    T* made = new (std::nothrow) T;
    if (made != nullptr) {
        uint8_t key[32];
        AttachEntityModule(entity, key, name, made);
    }
    T* module = made != nullptr ? FindEntityModule<T>(entity, name) : nullptr;
    if (made != nullptr && module == nullptr) {
        // Not found again: the new module must not stay in the tree.
        entity->Modules().erase(&made->m_node);
        delete made;
    }
    vqd::heap_pop_category();
    if (created != nullptr) *created = module != nullptr && module == made;
    return module;
}

// Takes the module of that name out of the tree and deletes it; nothing when absent.
inline void RemoveEntityModule(Entity* entity, const char* name) {
    if (entity == nullptr) return;
    delete entity->RemoveModuleByName(name);
}
