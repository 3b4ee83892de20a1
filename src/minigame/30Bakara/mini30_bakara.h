// The baccarat table (action id 277): the action owns the table's manager, forwards its frame step and its
// drawing to it, and tears the table down when it is destroyed.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

namespace mng_bakara {
class CBakaraManager;
}

constexpr int32_t kBakaraKind = 30;
// Scene passes 3, 4, 10, 12 and 22.
constexpr uint32_t kBakaraPassMask = 0x401418;

class CActionMini30Bakara final : public CActionMinigame {
public:
    CActionMini30Bakara(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini30Bakara() override;

    int32_t GetKind() override { return kBakaraKind; }
    void OnFirstFrame() override {}
    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t*) override { return 1; }
    void CreateDrawNode() override;

    mng_bakara::CBakaraManager* Manager() const { return manager; }

private:
    mng_bakara::CBakaraManager* manager = nullptr;
};
