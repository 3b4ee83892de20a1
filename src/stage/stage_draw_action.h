// CActionStageDraw (action id 8): the stage's flex draws (reflection, glare and water nodes that exist only
// while some stage data needs them, behind reference-counted switches) and its 1,024 sort objects through
// which stage-mesh drawing defers parts into the depth-sorted passes. Its update prepares the meshes of
// every loaded stage-data block for the frame. IsHazuroStage answers whether the city district is loaded.
#pragma once

#include <atomic>
#include <cstdint>

#include "src/action/action_base.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"

// True when the stage action exists and its current stage id is the city district (0).
bool IsHazuroStage();

// One deferred draw of a depth-sorted pass: the submitter's world matrix and a function with two arguments.
class CStageDrawSortObject : public CDrawBase {
public:
    using DrawFn = void (*)(void* data, void* part);
    CStageDrawSortObject(CActionBase* owner) : CDrawBase(owner, nullptr, 0, 0) {}
    void Draw() override;
    // Storage comes from the sort-object pool: deleting one returns it to the pool's free list.
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void* p);

    alignas(16) float world[4][4] = {};
    void* data = nullptr;
    void* part = nullptr;
    DrawFn fn = nullptr;
    StageObjectBody meshBody = nullptr;  // a stage mesh's object body, called with (mesh, record)
};

// One flex draw: its node (owned) and whether the node is registered.
class CStageFlexDrawBase {
public:
    virtual ~CStageFlexDrawBase();
    void RegisterAll();
    void UnregisterAll();
    CDrawBase* node = nullptr;
    uint32_t registered = 0;
};

// A flex draw over a node class and a scene-pass mask, with an opaque order key.
template <typename Node, uint32_t Mask>
class CStageFlexDrawT : public CStageFlexDrawBase {
public:
    explicit CStageFlexDrawT(int32_t key = 0) {
        auto* n = new Node(GetActionById(kStageDrawActionId), nullptr, Mask, 0);
        n->useJob = 0;
        n->m_sortKeyOpaque = key;
        node = n;
    }
};

// The decal form: decal group i draws with order i + 3.
template <typename Node, uint32_t Mask>
class CStageFlexDrawDecalT : public CStageFlexDrawBase {
public:
    explicit CStageFlexDrawDecalT(uint32_t group) {
        auto* n = new Node(GetActionById(kStageDrawActionId), nullptr, Mask, 0);
        n->decalLayer = group;
        n->useJob = 0;
        n->m_sortKeyOpaque = int32_t(group + 3);
        node = n;
    }
};

// A group of flex draws (owned).
class CStageFlexDrawGroupBase {
public:
    virtual ~CStageFlexDrawGroupBase();
    void RegisterAll();
    void UnregisterAll();
    CStageFlexDrawBase** entries = nullptr;
    uint32_t count = 0;
};

// The glare pass: opaque glare (0), translucent glare (7), decal groups 0-3 (3-6).
class CStageFlexDrawGlare : public CStageFlexDrawGroupBase {
public:
    CStageFlexDrawGlare();
};

// The water nodes: none without the stage state's water bit 0x20 (GetStageFlags); one (main pass) or, with
// 0x80 as well, two (also the luminance map). The flags are read when the group is built.
class CStageFlexDrawWater : public CStageFlexDrawGroupBase {
public:
    CStageFlexDrawWater();
};

using CStageFlexDrawReflection = CStageFlexDrawT<CDrawStage<&StageDrawReflection>, 64>;

class CActionStageDraw : public CActionBase {
public:
    static constexpr uint32_t kSortObjectCount = 1024;
    static constexpr uint32_t kFlagSortObjectsTaken = 1;

    class CSwitch {
    public:
        virtual ~CSwitch() = default;
        virtual void On() = 0;
        virtual void Off() = 0;
    };
    // A reference-counted switch: the object exists exactly while the count is positive.
    template <typename T>
    class CSwitchT : public CSwitch {
    public:
        ~CSwitchT() override { Drop(); }
        void On() override {
            if (object != nullptr) {
                ++count;
                return;
            }
            object = new T();
            object->RegisterAll();
            count = 1;
        }
        void Off() override {
            const int32_t was = count;
            count = was - 1;
            if (was == 1) Drop();
        }
        T* object = nullptr;
        int32_t count = 0;

    private:
        void Drop() {
            if (object == nullptr) return;
            object->UnregisterAll();
            delete object;
            object = nullptr;
        }
    };

    CActionStageDraw(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionStageDraw() override;
    void Update() override;

    void TakeSortObjects();
    void ReleaseSortObjects();
    // Thread-safe: one atomic add reserves the index; submissions past 1,024 a frame, or while the objects
    // are not taken, are dropped.
    // meshBody: a stage mesh object's body in place of fn (data is the mesh, part its object record).
    // The object is drawn at `world`, or without one at the calling thread's current world matrix (the
    // identity on a thread without a render context).
    void AddSortObject(uint32_t passMask, void* data, void* part, float depth, CStageDrawSortObject::DrawFn fn,
                       StageObjectBody meshBody = nullptr, const float (*world)[4] = nullptr);

    uint32_t GetFlags() const { return flags; }
    uint32_t GetUsedCount() const { return usedCount.load(std::memory_order_relaxed); }
    CStageDrawSortObject* GetSortObject(uint32_t i) const { return i < kSortObjectCount ? sortObjects[i] : nullptr; }

    uint32_t flags = 0;
    CSwitchT<CStageFlexDrawGlare>* glareSwitch = nullptr;
    CSwitchT<CStageFlexDrawReflection>* reflectionSwitch = nullptr;
    CSwitchT<CStageFlexDrawWater>* waterSwitch = nullptr;

private:
    CStageDrawSortObject* sortObjects[kSortObjectCount] = {};
    std::atomic<uint32_t> usedCount{0};
};
