// A quiz contestant's world entity: its geometry updates the model record each frame and draws the
// attachment model (and the mask while it shows) in the character passes, lit by the contestant's light.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/stage_parts/stage_parts_geometry.h"

class CMesh;

namespace mng_quelbo {

struct SContestantModel;

// The second draw's distance constants: the pass colour's fourth value and the colour scale of its first
// two components, for a camera at distance d from the model.
float CharacterFadeColourW(float d);
float CharacterFadeScale(float d);

class CCharacterGemetry : public CStagePartsGeometry {
public:
    explicit CCharacterGemetry(SContestantModel* model) : Model(model) {}
    void Update() override;
    // The main draw (light, attachment, mask) and the second draw with the distance fade.
    void DrawLuminance() override { DrawMain(); }
    void DrawOpaque() override { DrawSecond(); }
    void DrawMain();
    void DrawSecond();

    SContestantModel* Model;
    float Position[3] = {};
    int32_t Heading = 0;
    float LastFadeColourW = 0.0f;  // the second draw's constants of the last frame
    float LastFadeScale = 1.0f;
    int32_t MainDraws = 0;
    int32_t MaskDraws = 0;

private:
    // The entity's placement: its position and heading (row layout).
    void Placement(float out[4][4]) const;
    void DrawModels();
    void DrawAttachment(CMesh* at);
};

class CCharacterEntity : public Entity {
public:
    explicit CCharacterEntity(SContestantModel* model);
    ~CCharacterEntity() override;
    void Update() override;
    void PlaceAt(const float p[3], int32_t heading);

    CCharacterGemetry* Geometry = nullptr;  // owned through the entity's geometry list
    uint8_t Active = 1;
};

}  // namespace mng_quelbo
