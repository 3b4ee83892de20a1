// CActionRoot: the first action of the game and the top of the action tree (id 0). It puts the file
// manager into boot mode and starts the boot loading action under itself.
#pragma once

#include "src/action/action_base.h"

constexpr int32_t kFirstLoadActionId = 95;
constexpr int32_t kHActManagerActionId = 112;

class CActionRoot : public CActionBase {
public:
    CActionRoot(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionRoot() override;
    void Update() override;
    void CreateDrawNode() override;

    // Whether a new root starts the boot load (tests of single subsystems build a bare root).
    static inline bool s_startBootLoad = true;
};
