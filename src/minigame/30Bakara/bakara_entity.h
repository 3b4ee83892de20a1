// The entity part of a drawn table object and the geometry of its stage mesh: the shown and shadow switches
// and the world matrix the owning object writes each frame.
// Minimal for now: the geometry keeps the switches, the matrix and the position; finding the stage mesh,
// the render nodes and the entity registration come with the entity.
#pragma once

#include <cstdint>

namespace mng_bakara {

class CStagePartsBakaraGeometry {
public:
    explicit CStagePartsBakaraGeometry(int32_t meshId) : meshId(meshId) {}
    virtual ~CStagePartsBakaraGeometry() = default;
    virtual int32_t IsVisible() const { return visible; }

    int32_t meshId = -1;
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t visible = 0;
    int32_t shadow = 0;
    float position[4] = {};
    float lightPoint[4] = {};
};

class CBakaraEntity {
public:
    explicit CBakaraEntity(int32_t meshId) : geometry(new CStagePartsBakaraGeometry(meshId)) {}
    virtual ~CBakaraEntity() { delete geometry; }
    CBakaraEntity(const CBakaraEntity&) = delete;
    CBakaraEntity& operator=(const CBakaraEntity&) = delete;

    virtual int32_t ForwardToFirstModule() { return geometry != nullptr ? geometry->IsVisible() : 0; }
    virtual void SetShown(int32_t flag) {
        if (geometry != nullptr) geometry->visible = flag;
    }
    virtual void SetShadow(int32_t flag) {
        if (geometry != nullptr) geometry->shadow = flag;
    }
    virtual int32_t GetShadow() const { return geometry != nullptr ? geometry->shadow : 0; }

    CStagePartsBakaraGeometry* geometry = nullptr;
    char name[64] = {};
    int32_t registered = 0;
};

}  // namespace mng_bakara
