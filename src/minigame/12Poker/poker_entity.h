// The poker table's 3-D objects: the card entity that draws one card's face mesh with the matrix its card
// builds each frame, and the poker camera with its two shots.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/entity/entity.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

namespace mng_poker {

// The geometry of one card: a stage mesh drawn under a world matrix and visibility written by its card
// rather than by a placement. A geometry without a mesh draws nothing in any pass.
class CStagePartsPokerGeometry : public CStagePartsGeometry {
public:
    explicit CStagePartsPokerGeometry(IStagePartMesh* mesh);

    int32_t IsVisible(int32_t) override { return 1; }
    // Shadow-caster bounds (clip set-up pass).
    void ClipSetup() override;
    void DrawShadow() override;
    void DrawLuminance() override;
    void DrawOpaque() override;
    void DrawSort() override;

    IStagePartMesh* mesh = nullptr;
    float position[4] = {};
    float world[4][4];
    int32_t visible = 1;
    int32_t enabled = 1;

private:
    void BindNearestLights();
    bool Drawable(bool needEnabled) const { return mesh != nullptr && visible != 0 && (!needEnabled || enabled != 0); }
};

// An entity carrying one stage mesh of the current area, with the seven render nodes of a card's passes.
class CPKEntity : public Entity {
public:
    explicit CPKEntity(int32_t meshId);
    ~CPKEntity() override;

    CStagePartsPokerGeometry* geometry = nullptr;
};

class CPKEntityCard : public CPKEntity {
public:
    explicit CPKEntityCard(int32_t meshId) : CPKEntity(meshId), meshId(meshId) {}

    // The frame's placement from the card: matrix (row vectors, row 3 the translation), position and
    // whether the card is on the table at all.
    void SetFrame(const float matrix[16], const float position[4], int32_t visible);

    int32_t meshId = 0;
    int32_t visible = 0;
};

// The table camera: it glides from where it is to one of two fixed shots.
struct PokerShot {
    float eye[4];
    float lookAt[4];
    int32_t steps;
    float arrival;  // the eye counts as arrived this close to the shot's eye
};
inline constexpr PokerShot kPokerShots[2] = {
    {{0.0f, 0.5f, 0.349f, 0.0f}, {0.0f, 0.055f, 0.017f, 0.0f}, 20, 0.000001f},
    {{0.0f, 0.7f, 0.393f, 0.0f}, {0.0f, -0.09f, -0.119f, 0.0f}, 60, 0.00001f},
};
constexpr float kPokerCameraFov = 0.3490658f;  // 20 degrees

class CPKCamera : public CCameraBase {
public:
    CPKCamera() = default;
    // The view it starts with: the first shot's eye and look-at.
    void Enter() override;
    void Update() override;
    // Starts the glide to shot 1 or 2; any other value only marks the camera moving.
    void SetShot(int32_t shot);

    float eyeStep[4] = {};
    float lookAtStep[4] = {};
    float targetEye[4] = {};
    float targetLookAt[4] = {};
    float framesLeft = 0.0f;
    int32_t shot = 0;
    int32_t moving = 0;
    int32_t updates = 0;

private:
    void StartShot();
};

}  // namespace mng_poker
