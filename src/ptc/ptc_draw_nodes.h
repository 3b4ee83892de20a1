// The particle manager's five pass nodes: each draws the manager's loop of its scene pass and nothing
// without an action manager or a particle manager.
#pragma once

#include <cstdint>

#include "src/scene/draw_node.h"

constexpr uint32_t kPtcPassMaskOpaque = 0x400;       // pass 10
constexpr uint32_t kPtcPassMaskGlare = 0x2000;       // pass 13
constexpr uint32_t kPtcPassMaskWaterMaskA = 0x10000; // pass 16
constexpr uint32_t kPtcPassMaskWaterMaskB = 0x20000; // pass 17
constexpr uint32_t kPtcPassMaskRefraction = 0x80000; // pass 19

class CActionPtcMan;

// A pass node: the manager's loop for its pass, `Loop`.
template <void (CActionPtcMan::*Loop)(), int32_t NodeWord>
class CDrawPtcPass : public CDrawBase {
public:
    CDrawPtcPass(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow)
        : CDrawBase(owner, visible, passMask, registerNow) {}
    static CDrawPtcPass* Create(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow) {
        return new CDrawPtcPass(owner, visible, passMask, registerNow);
    }
    void Draw() override;
    // The word the scene passes read: 1 for the main node, 7 for the glare node, 0 otherwise.
    int32_t m_nodeWord = NodeWord;
};

void PtcRunPassLoop(void (CActionPtcMan::*loop)());

template <void (CActionPtcMan::*Loop)(), int32_t NodeWord>
void CDrawPtcPass<Loop, NodeWord>::Draw() {
    PtcRunPassLoop(Loop);
}
