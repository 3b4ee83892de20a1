// The end-card action (id 240): shows two full-screen pictures one after the other, each fading in and
// out, then removes itself.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CFileTexture;
class CSprite;

constexpr int32_t kActionIdEventKan = 240;
constexpr uint32_t kEventKanPassMask = 0x400000;

class CActionEventKan final : public CActionBase {
public:
    CActionEventKan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionEventKan() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    int32_t state = 0;  // 0 none, 1 loading, 2 showing, 3 ending
    int32_t nextState = 0;
    int32_t frameCounter = 0;
    CFileTexture* pictures[2] = {};
    CSprite* sprites[2] = {};
    float alphas[2] = {};
};
