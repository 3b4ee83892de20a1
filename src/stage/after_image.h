// The after-image action (id 41): one per program, made on demand by the first manager that registers.
// Each update marks the trails due for one step; each run of its scene pass (18) steps them when due,
// sizes the frame's scratch block of blended bone matrices, and draws every manager's trails.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/effect_updater.h"
#include "src/stage/after_image_types.h"

constexpr int32_t kAfterImageActionId = 41;
constexpr uint32_t kAfterImagePassMask = 0x40000;  // pass 18

// A bone matrix of the skinning palette: 3 rows of 4 floats (48 bytes).
using AfterImageMatrix = float[12];

// The frame's block of blended bone matrices, reused by every run of the pass in the frame.
struct AfterImageScratch {
    uint32_t remaining = 0;  // matrices still free in this run
    uint32_t capacity = 0;
    AfterImageMatrix* base = nullptr;
    AfterImageMatrix* cursor = nullptr;
    // n matrices from the block, or null when fewer are left.
    AfterImageMatrix* Take(uint32_t n);
};

// The live action's scratch block, or null while there is no action.
AfterImageScratch* GetAfterImageScratch();

class CActAfterImage : public Singleton<CActAfterImage>, public CActionBase {
public:
    CActAfterImage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Takes every manager out of its list; the managers belong to their character draws and stay alive
    // (they register again with the next action).
    ~CActAfterImage() override;

    void Update() override;
    void CreateDrawNode() override;
    void Draw() override;

    // Links the manager at the head of the action's list, creating the action when there is none.
    static bool RegisterManager(AfterImageMngr* manager);
    uint32_t ManagerCount() const { return static_cast<uint32_t>(m_managers.count()); }

    otl::ilist<AfterImageMngr> m_managers;
    AfterImageScratch m_scratch;
    uint8_t m_updatePending = 0;
};
