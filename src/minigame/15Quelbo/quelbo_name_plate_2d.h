// A contestant's name plate: the name, an area line and a venue line, and a rank of two stamped objects.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"

namespace mng_quelbo {

constexpr int32_t kNamePlateAreaBytes = 12;
constexpr int32_t kNamePlateVenueBytes = 24;
constexpr int32_t kNamePlateMaxRank = 19;

class CNamePlateB2D : public CQuelbo2DBase {
public:
    CNamePlateB2D(CCSEObjAll* layout, int32_t plate);
    ~CNamePlateB2D() override;
    CNamePlateB2D(const CNamePlateB2D&) = delete;
    CNamePlateB2D& operator=(const CNamePlateB2D&) = delete;

    void Open();
    void Close();
    // Copied bounded: a longer text is cut at the field's size, on a whole character.
    void SetArea(const char* text);
    void SetVenue(const char* text);
    void SetRank(int32_t rank);
    // The plate's three objects to the screen point of a node of another object, moved by (dx, dy).
    void SetPosition(uint32_t node, CSEObj* object, float dx, float dy);
    // The plate's three objects to a screen point.
    void Place(float x, float y);
    void Update();
    void Draw();

    int32_t Plate;
    CSEObj* Objects[3] = {};
    float TextAlpha = 0.0f;
    int32_t Rank = 0;              // as the flow gave it
    float X = -1.0f, Y = -1.0f;  // where the plate was last placed
    uint8_t IsOpen = 0;
    char Area[kNamePlateAreaBytes + 1] = {};
    char Venue[kNamePlateVenueBytes + 1] = {};
};

}  // namespace mng_quelbo
