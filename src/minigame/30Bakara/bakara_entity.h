// The entity part every drawn baccarat table object carries: its stage mesh's geometry and the seven render
// nodes that draw it in the scene passes, with the two switches the objects use, shown and shadow.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/minigame/30Bakara/bakara_geometry.h"

namespace mng_bakara {

class CBakaraEntity : public Entity {
public:
    explicit CBakaraEntity(uint16_t meshId);
    ~CBakaraEntity() override;

    // The shown flag.
    int32_t ForwardToModule() override;
    virtual void SetShown(int32_t flag);
    virtual void SetShadow(int32_t flag);
    virtual int32_t GetShadow();

    CStagePartsBakaraGeometry* geometry = nullptr;
};

}  // namespace mng_bakara
