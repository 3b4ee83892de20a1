// The movable things of the baccarat table: a transform with a velocity and a spin that integrate once a
// frame (CObject), and the same drawing a stage mesh about a pivot through its entity (CGeometryObject).
// Rotations are quaternions (x, y, z, w), w last, multiplied with the Hamilton product.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_collision.h"
#include "src/minigame/30Bakara/bakara_entity.h"

namespace mng_bakara {

constexpr BkVec4 kBkQuatIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// a ⊗ b: turns by b first, then by a.
BkVec4 BkQuatMul(const BkVec4& a, const BkVec4& b);
// v (x, y, z) turned by the unit quaternion q; w of the result is v's.
BkVec4 BkQuatRotate(const BkVec4& q, const BkVec4& v);
// (0, ±sin a, 0, cos a) from the shared angle table at the 16-bit angle a: a turn by twice a about the
// vertical axis.
BkVec4 BkQuatFromTableY(int32_t angle16, float ySign = 1.0f);

// A point of the table an object follows the camera with (its position in x, y, z).
class CBakaraFollowed {
public:
    virtual ~CBakaraFollowed() = default;
    virtual void GetFollowPosition(float out[4]) const = 0;
};

// Every table object can be followed by the camera: it follows the object's position.
class CObject : public CBakaraFollowed {
public:
    CObject() = default;
    ~CObject() override = default;
    void GetFollowPosition(float out[4]) const override {
        out[0] = position.x;
        out[1] = position.y;
        out[2] = position.z;
        out[3] = 0.0f;
    }

    // position += velocity; a spin of length above 1e-4 turns the (renormalised) rotation, the spin applied
    // on the left.
    virtual void Integrate();
    virtual void ResetMotion();
    virtual void ClearTag() { tag = 0; }
    virtual BkVec4 GetPosition() const { return position; }
    virtual BkVec4 GetVelocity() const { return velocity; }
    virtual BkVec4 GetAngularVelocity() const { return angularVelocity; }
    virtual BkVec4 GetRotation() const { return rotation; }
    virtual uint32_t GetTag() const { return tag; }
    virtual void SetPosition(const BkVec4& v) { position = v; }
    virtual void SetVelocity(const BkVec4& v) { velocity = v; }
    virtual void SetAngularVelocity(const BkVec4& v) { angularVelocity = v; }
    virtual void SetRotation(const BkVec4& q) { rotation = q; }
    virtual void SetTag(uint32_t t) { tag = t; }

    // Kept for subclasses: the squeeze card keeps its light position in the first.
    BkVec4 extra[3];
    BkVec4 baseRotation = kBkQuatIdentity;
    BkVec4 rotation = kBkQuatIdentity;
    BkVec4 position;
    BkVec4 velocity;
    BkVec4 angularVelocity;
    uint32_t tag = 0;
};

class CGeometryObject : public CObject {
public:
    explicit CGeometryObject(int32_t meshId) : meshId(meshId), entity(uint16_t(meshId)) {}
    ~CGeometryObject() override = default;

    // Clears the tag, hides the mesh, stops its shadow and puts the pivot back on the position.
    void ClearTag() override;
    // World matrix (row vectors): the object turns about position + pivot; kept here and handed to the
    // geometry when there is one.
    virtual void UpdateDrawMatrix();
    virtual void SetPivot(const BkVec4& p) { pivot = p; }

    void SetShown(int32_t flag) { entity.SetShown(flag); }
    void SetShadow(int32_t flag) { entity.SetShadow(flag); }
    bool IsShown() { return entity.ForwardToModule() != 0; }
    // Names the entity and enters it into the entity manager's active list; Unregister takes it out.
    void Register(const char* name);
    void Unregister();
    // The stage mesh the object draws (null while none was found).
    IStagePartMesh* Mesh() const { return entity.geometry != nullptr ? entity.geometry->m_mesh : nullptr; }

    int32_t meshId;
    CBakaraEntity entity;
    BkVec4 pivot;
    float drawMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

}  // namespace mng_bakara
