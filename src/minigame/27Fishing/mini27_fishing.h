// The fishing game (action id 274): a thin shell that owns the fishing manager, forwards its update and its
// draw passes to it, and answers the minigame questions with the base answers.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

class CFishingManager;

constexpr int32_t kFishingActionId = 274;
constexpr uint32_t kFishingDrawPassMask = 0x442400;  // passes 10, 13, 18 and the 2-D pass 22
constexpr uint32_t kFishingActionFlagModal = 0x1000;  // mode 12 in its mode mask: it plays on under the bait list

class CActionMini27Fishing final : public CActionMinigame {
public:
    CActionMini27Fishing(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini27Fishing() override;

    void Update() override;
    void Draw() override;
    void DrawPass(int32_t scenePass);
    void CreateDrawNode() override;

    CFishingManager* GetManager() const { return m_manager; }

private:
    CFishingManager* m_manager = nullptr;
    // Without a manager the game cannot run: the mission is ended once it can take the end.
    int32_t m_endedWithoutManager = 0;
};
