// CActionDrawMesh (action id 151): lets a mesh drawn in an opaque pass hand its see-through part to the
// depth-sorted passes. It keeps 256 ready-made nodes; a submission fills the next one with the world
// matrix, opacity, light selection and depth and registers it for the frame. A begin node (sorted first)
// chooses how the nodes draw in the current pass; an end node (sorted last) releases them.
#pragma once

#include <atomic>
#include <cstdint>

#include "src/scene/draw_node.h"
#include "src/stage/stage_draw_nodes.h"

class CMesh;
class CActionDrawMesh;

// One deferred mesh.
class CDrawMeshIgnoreMatrix : public CDrawBase {
public:
    explicit CDrawMeshIgnoreMatrix(CActionBase* owner);
    void Draw() override;

    alignas(16) float world[4][4] = {};
    CMesh* mesh = nullptr;
    // The light selection of the submitting thread: kind (0 character lighting, else stage), point-light
    // flag, count, and up to two packed 16-bit indices.
    uint32_t lightKind = 1;
    uint32_t pointLightFlag = 0;
    uint32_t lightCount = 0;
    uint32_t lightIndices = 0;
    float opacity = 0.0f;
    StageSortFilter filter;
};

// The draw of every handed-out node: the pass-5 form or the lit form, chosen by the begin node per pass.
using DrawMeshFn = void (*)(CDrawMeshIgnoreMatrix* node);
void DrawMeshPass5(CDrawMeshIgnoreMatrix* node);
void DrawMeshLit(CDrawMeshIgnoreMatrix* node);
inline std::atomic<DrawMeshFn> g_DrawMeshFn{&DrawMeshLit};

template <void (CActionDrawMesh::*Member)()>
class CDrawActionDrawMesh : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};

class CActionDrawMesh : public CActionBase {
public:
    static constexpr uint32_t kNodeCount = 256;
    static constexpr uint32_t kPassMask = 0x12A0;  // passes 5, 7, 9 and 12

    CActionDrawMesh(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionDrawMesh() override;
    void CreateDrawNode() override;

    // Thread-safe: the node index is reserved by one atomic add; past 256 the submission is dropped.
    void AddMesh(CMesh* mesh, float depth, StageSortFilter filter = {});
    void AddMeshAtBounds(CMesh* mesh, StageSortFilter filter = {});
    void DrawBegin();
    void DrawEnd();

    uint32_t GetUsedCount() const {
        const uint32_t n = usedCount.load(std::memory_order_relaxed);
        return n < kNodeCount ? n : kNodeCount;
    }
    CDrawMeshIgnoreMatrix* GetNode(uint32_t i) const { return i < kNodeCount ? nodes[i] : nullptr; }

private:
    CDrawMeshIgnoreMatrix* nodes[kNodeCount] = {};
    std::atomic<uint32_t> usedCount{0};
};

using CDrawActionDrawMeshBegin = CDrawActionDrawMesh<&CActionDrawMesh::DrawBegin>;
using CDrawActionDrawMeshEnd = CDrawActionDrawMesh<&CActionDrawMesh::DrawEnd>;

template <void (CActionDrawMesh::*Member)()>
void CDrawActionDrawMesh<Member>::Draw() {
    if (auto* owner = static_cast<CActionDrawMesh*>(GetOwner())) (owner->*Member)();
}

// The view depth of a mesh's bounds under the calling thread's world and view matrices: the view z of the
// box centre plus the largest absolute view z of the three half-extent axes.
float DeferredMeshBoundsDepth(const CMesh* mesh);
