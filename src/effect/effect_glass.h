// The glass effect of the environment effects: glass instances, each a stage mesh at a 4 x 4 placement,
// registered with the glass effect manager, which draws the meshes' glass parts at every instance.
// Minimal for now: the manager keeps its instances in a list that tests read; nothing is drawn. Its control
// side can make the manager's creation fail.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

class IStagePartMesh;
struct EffectGlassInstance;

class EffectGlassMngr {
public:
    std::vector<EffectGlassInstance*> instances;
    // The step after the glare pass (pass 13). Minimal for now: counted.
    void EndGlare() { ++glareEnds; }
    uint32_t glareEnds = 0;
    // Control side: while set, the manager counts as one that cannot be made, so no instance is created.
    static inline bool s_failCreation = false;
};

struct EffectGlassInstance {
    IStagePartMesh* mesh = nullptr;
    float matrix[4][4] = {};
};

// The manager, made on first use; null when it cannot be made.
inline EffectGlassMngr* GetGlassEffectManager(bool create) {
    static std::unique_ptr<EffectGlassMngr> manager;
    if (create && EffectGlassMngr::s_failCreation) return nullptr;
    if (!manager && create) manager = std::make_unique<EffectGlassMngr>();
    return manager.get();
}

// A new instance of the mesh at the matrix, registered with the manager; null when the manager cannot be made.
inline EffectGlassInstance* CreateGlassInstance(IStagePartMesh* mesh, const float matrix[4][4]) {
    EffectGlassMngr* manager = GetGlassEffectManager(true);
    if (manager == nullptr) return nullptr;
    auto* instance = new (std::nothrow) EffectGlassInstance;
    if (instance == nullptr) return nullptr;
    instance->mesh = mesh;
    std::memcpy(instance->matrix, matrix, sizeof instance->matrix);
    manager->instances.push_back(instance);
    return instance;
}

// Unlinks the instance from the manager and frees it.
inline void DestroyGlassInstance(EffectGlassInstance* instance) {
    if (instance == nullptr) return;
    if (EffectGlassMngr* manager = GetGlassEffectManager(false)) {
        auto& list = manager->instances;
        list.erase(std::remove(list.begin(), list.end(), instance), list.end());
    }
    delete instance;
}
