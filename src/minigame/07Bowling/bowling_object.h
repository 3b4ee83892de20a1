// The rigid bodies of a bowling lane (CObject), the world entity that carries a body's drawable model
// (CBowlingEntity) and the two joined (CGeometryObject): balls, pins, rake and setter are both.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/stage_parts/stage_parts_geometry.h"
#include "src/minigame/07Bowling/bowling_shapes.h"

class IStagePartMesh;

namespace mng_bowling {

struct Mat44 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Mat44 MatMul(const Mat44& a, const Mat44& b);
Mat44 Transpose(const Mat44& a);
// The 3 x 3 part applied to the vector (x, y, z).
Float4 MatApply(const Mat44& a, Float4 v);
Mat44 RotationOfQuat(Float4 q);
// Hamilton product a x b (b's turn first).
Float4 QuatMul(Float4 a, Float4 b);
Float4 QuatNormalise(Float4 q);
// v turned by the unit quaternion q.
Float4 QuatRotate(Float4 q, Float4 v);

constexpr float kBowlingLargestFloat = 3.4028235e+38f;
// Velocity change of gravity per collision substep: 9.2 m/s^2 over 1/1200 s.
constexpr float kBowlingGravityStep = -0.0076666670f;

// One row of the body material table.
struct CBowlingMaterial {
    float staticFriction, stickFactor, dynamicFriction, mass, restitution;
};
constexpr int32_t kBowlingMaterialMarks = 0;  // marks, setter
constexpr int32_t kBowlingMaterialPin = 1;
constexpr int32_t kBowlingMaterialBall = 2;
constexpr int32_t kBowlingMaterialFixed = 3;  // rake, stage, miniature garden: immovable
const CBowlingMaterial& BowlingMaterial(int32_t index);

class CObject {
public:
    explicit CObject(int32_t materialIndex);
    virtual ~CObject() = default;

    virtual void ApplyImpulse(Float4 point, Float4 impulse);
    virtual float GetImpulseDenominator(Float4 point, Float4 direction);
    virtual void Integrate(float dt);
    virtual void ApplyGravity();
    virtual void UpdateWorldInertia();
    virtual void Draw() {}
    virtual void ClearSavedState();
    virtual void SaveState();
    virtual void RestoreState();
    virtual void ResetMotion();
    virtual void Deactivate() { active = 0; }
    virtual Float4 GetPointVelocity(Float4 point);
    virtual Float4 GetPosition() { return position; }
    virtual Float4 GetVelocity() { return velocity; }
    virtual Float4 GetAngularVelocity() { return angularVelocity; }
    virtual Float4 GetOrientation() { return orientation; }
    virtual float GetDynamicFriction() { return dynamicFriction; }
    virtual float GetStickFactor() { return stickFactor; }
    virtual int32_t IsActive() { return active; }
    virtual void SetPosition(Float4 p) { position = p; }
    virtual void SetVelocity(Float4 v) { velocity = v; }
    virtual void SetAngularVelocity(Float4 w) { angularVelocity = w; }
    virtual void SetOrientation(Float4 q) { orientation = q; }
    virtual void SetActive(int32_t flag) { active = flag; }
    virtual void SetDynamicFriction(float f) { dynamicFriction = f; }
    virtual void SetStickFactor(float f) { stickFactor = f; }

    float GetStaticFriction() const { return staticFriction; }
    float GetRestitution() const { return restitution; }
    float GetMass() const { return mass; }

    Float4 position;
    Float4 velocity;
    Float4 angularVelocity;
    Float4 orientation{0, 0, 0, 1};
    Float4 centreOfMassOffset;
    float mass;
    float restitution;
    float stickFactor;
    float dynamicFriction;
    float staticFriction;
    int32_t active = 0;
    Mat44 localInertia;
    Mat44 localInverseInertia;
    Mat44 rotation;
    Mat44 rotationTransposed;
    Mat44 worldInertia;
    Mat44 worldInverseInertia;
    Float4 savedPosition;
    Float4 savedVelocity;
    Float4 savedAngularVelocity;
    Float4 savedOrientation{0, 0, 0, 1};

protected:
    // The orientation turned about the world axis of w by |w| dt (unit turn quaternion applied on the left
    // of the normalised orientation); untouched when |w|^2 <= 1e-8.
    void TurnOrientation(Float4 w, float dt);
};

// The drawable model of a bowling body: a mesh of the alley's stage data with its own world matrix, drawn
// in the scene passes while enabled (and casting its shadow while also shown).
class CStagePartsBowlingGeometry : public CStagePartsGeometry {
public:
    CStagePartsBowlingGeometry(IStagePartMesh* mesh, int32_t modelId);
    ~CStagePartsBowlingGeometry() override = default;

    int32_t IsVisible(int32_t cameraIndex) override;
    void SetMesh(IStagePartMesh* m) { mesh = m; }
    void SetModel(int32_t modelId);
    void SetWorld(const float* matrix);
    // Loads the world matrix onto the thread's matrix stack and makes it the world matrix.
    void PushWorld();

    // The scene-pass draws.
    virtual void AddShadowCasterBounds();
    virtual void DrawShadowDepth();
    void DrawOpaque() override;
    virtual void DrawOpaqueAlt();
    virtual void DrawLit();
    virtual void DrawLitAlt();
    virtual void DrawSpecial();

    int32_t lightKey = 0;
    IStagePartMesh* mesh;
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t enabled = 0;
    int32_t shown = 0;
    int32_t modelKind;

private:
    // Draws the parts whose material attribute has a bit of `flags` (each with its material set up).
    void DrawParts(uint32_t flags);
    void BindLights();
    // Poses the mesh's nodes under the world matrix on the stack and builds their palette in the thread's
    // node scratch, which the part draws read.
    void CalcNodeMatrices();
    template <typename F>
    void WithWorld(F&& draw);
};

// An entity that shows one stage mesh found by its id; without stage data it has no geometry.
class CBowlingEntity : public Entity {
public:
    explicit CBowlingEntity(int32_t modelId);
    ~CBowlingEntity() override;

    int32_t ForwardToModule() override;
    virtual void SetModel(int32_t modelId);
    virtual void SetGeometryEnabled(int32_t flag);
    virtual void SetGeometryShown(int32_t flag);
    virtual int32_t IsGeometryShown();

    CStagePartsBowlingGeometry* GetGeometry() { return m_geometry; }

protected:
    CStagePartsBowlingGeometry* m_geometry;
};

class CGeometryObject : public CObject, public CBowlingEntity {
public:
    CGeometryObject(int32_t modelId, int32_t materialIndex);

    void Draw() override;
    void Deactivate() override;
    // Both the body and the entity answer these; the body's state is meant.
    Float4 GetPosition() override { return CObject::GetPosition(); }
    void SetPosition(Float4 p) override { CObject::SetPosition(p); }

    uint64_t extra[2] = {0, 0};
};

// A body of the alley (ball, pin, deck machine, end model) takes the active flag and enters the entity
// registry's active list under its class name, the registry's change counter raised first; without a
// registry it is only named and set up.
void RegisterBowlingBody(CGeometryObject& body, const char* className);
// Takes a registered body off the registry's active list (nothing without a registry).
void UnregisterBowlingBody(CGeometryObject& body);

}  // namespace mng_bowling
