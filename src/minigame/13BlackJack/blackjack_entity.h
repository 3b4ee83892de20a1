// The table's stage-mesh entities: one mesh of the current stage area, found by its id, shown as an object of
// its own. Every card carries one. Minimal for now: the entity finds and keeps its mesh; its geometry and the
// render nodes that draw it come with the table's drawing.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class IStagePartMesh;

namespace mng_blackjack {

// The mesh of the current stage area with that id, or null (no stage, or no such mesh).
IStagePartMesh* FindBJStageMesh(int32_t id);

class CBJEntity : public Entity {
public:
    explicit CBJEntity(int32_t id);
    ~CBJEntity() override = default;

    IStagePartMesh* mesh = nullptr;
    int32_t meshId = -1;
};

class CBJEntityCard final : public CBJEntity {
public:
    explicit CBJEntityCard(int32_t id) : CBJEntity(id) {}
    ~CBJEntityCard() override = default;
};

}  // namespace mng_blackjack
