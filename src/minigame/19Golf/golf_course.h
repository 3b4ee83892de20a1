// The golf course: the constant tables of the nine holes, the hole area flags that show each hole's part
// of the golf stage, and the placed model of a golf ball.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/minigame/19Golf/golf_base.h"
#include "src/stage_parts/stage_parts_geometry.h"

class CActionBase;
class IStagePartMesh;

namespace mng_golf {

struct GolfPoint {
    float x, y, z;
};

constexpr int32_t kGolfHoleCount = 9;
// Ten rows each, indexed by the hole number 1-9; row 0 selects no hole.
constexpr int32_t kHolePar[10] = {0, 4, 3, 4, 4, 5, 4, 3, 4, 5};
constexpr GolfPoint kHoleTee[10] = {
    {0, 0.03f, 0},  {0, 0.03f, 0}, {0, 0.03f, 0},  {15.1674f, 3.1063f, 184.941f}, {0, 0.03f, 0},
    {-19.9251f, -2.2282f, 166.8488f}, {0, 0.03f, 0}, {4.394f, 0.008f, 118.272f}, {0, 0.03f, 0},
    {-73.0344f, -4.7687f, 264.5417f}};
constexpr GolfPoint kHoleCup[10] = {
    {0, 0, 0},
    {-0.9829f, -4.7721f, -377.965f}, {-0.1374f, -12.9777f, -180.415f}, {21.6951f, -8.0802f, -183.283f},
    {31.405f, -11.2415f, -406.584f}, {-8.2387f, -5.0041f, -239.711f}, {148.913f, -4.9059f, -351.709f},
    {-0.936f, -5.294f, -78.31f},     {-33.535f, 5.9144f, -362.578f},  {-3.5775f, -2.8157f, -188.452f}};
constexpr GolfPoint kHoleGridReference[10] = {
    {0, 0, 0},
    {-0.9829f, 0, -377.965f}, {-0.1374f, 0, -180.415f}, {21.6951f, 0, -283.284f}, {31.405f, 0, -406.584f},
    {-12.076f, 0, -247.21f},  {148.913f, 0, -351.709f}, {-60, 0, -105},            {-133.535f, 0, -462.578f},
    {-12.708f, 0, -183.332f}};
constexpr GolfPoint kPartnerApproachPoints[9] = {
    {-5, -5, -397},      {-25, -5, -230},   {1, -11.5f, -40},      {14.5f, -7.8f, -185}, {63.5f, -11.5f, -421},
    {-64, -8.8f, -200.5f}, {-37.5f, -3, -244.5f}, {144, -6.5f, -311.5f}, {-10, -4.5f, -69}};

constexpr int32_t kGolfStageActionId = 7;
// The hole area flags: hole n shows its part of the stage through the flag ending in n - 1.
constexpr const char* kHoleAreaFlags[kGolfHoleCount] = {
    "STID_MG_GOLF_AR000", "STID_MG_GOLF_AR001", "STID_MG_GOLF_AR002", "STID_MG_GOLF_AR003", "STID_MG_GOLF_AR004",
    "STID_MG_GOLF_AR005", "STID_MG_GOLF_AR006", "STID_MG_GOLF_AR007", "STID_MG_GOLF_AR008"};

// The course as the round sees it: its area flags, and drawing handed to the stage.
class CGolfCourse final : public CGolfBase {
public:
    CGolfCourse();
    ~CGolfCourse() override;
    void Draw() override;
    void Update() override {}

    void ShowStartArea();
    // Exactly the hole's area is shown afterwards; a number outside 1-9 shows the first hole's.
    void SetHoleArea(int32_t hole);
    void ClearHoleAreas();
    void SetStageFlag(uint32_t value);

    CActionBase* m_stage = nullptr;
};

// The geometry a golf entity draws: the stage mesh, where the model stands, how it is turned, and whether it
// shows and casts a shadow. Its draws are the stage-parts passes a placed model takes part in.
class CStagePartsGolfGeometry final : public CStagePartsGeometry {
public:
    explicit CStagePartsGolfGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {}

    void ClipSetup() override;          // pass 1: the shadow-caster box
    void DrawShadow() override;         // pass 2
    void DrawLuminance() override;      // pass 4
    void DrawOpaque() override;         // pass 10
    void DrawSort() override;           // pass 12 (no golf node asks for it)

    IStagePartMesh* m_mesh = nullptr;
    float m_position[4] = {0, 0, 0, 0};
    float m_rotation[4] = {0, 0, 0, 1};
    float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_visible = 1;
    int32_t m_castsShadow = 1;

private:
    // What each drawn part applies before its items: its whole material, only its textures, or nothing.
    enum class PartState { Material, Texture, None };
    void DrawParts(uint32_t bits, PartState state);
    bool HasParts(uint32_t bits) const;
};

// Half extents of the ball's shadow-caster box; it stays axis-aligned whatever the ball's spin.
constexpr float kGolfCasterHalfExtents[3] = {0.253464f, 0.206752f, 0.252681f};

// The screen the ball may be seen in, in pixels of the current viewport whatever its size.
constexpr float kGolfScreenBound = 2000.0f;
inline bool IsWithinGolfScreen(float x, float y) {
    return x >= 0.0f && x <= kGolfScreenBound && y >= 0.0f && y <= kGolfScreenBound;
}

// One stage mesh placed by the golf code (the ball's model): the mesh of that id in the stage's current area,
// drawn through its geometry by six render nodes.
class CGolfEntity : public Entity {
public:
    explicit CGolfEntity(int32_t meshId);
    ~CGolfEntity() override = default;
    // Hides the model while its projected position leaves the golf screen.
    void UpdateScreenVisibility();
    CStagePartsGolfGeometry* m_geometry = nullptr;
};

class CGolfEntityBall final : public CGolfEntity {
public:
    using CGolfEntity::CGolfEntity;
};

}  // namespace mng_golf
