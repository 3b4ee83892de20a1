// A contestant's name plate: rank, area and venue beside the booth.
// Minimal for now: its layout objects are not made yet; the plate keeps what it was told.
#pragma once

#include <cstdint>
#include <cstdio>

class CCSEObjAll;

namespace mng_quelbo {

class CNamePlateB2D {
public:
    CNamePlateB2D(CCSEObjAll* layout, int32_t plate) : Layout(layout), Plate(plate) {}
    void Open() { IsOpen = true; }
    void Close() { IsOpen = false; }
    void SetRank(int32_t rank) { Rank = rank; }
    void SetArea(const char* text) { std::snprintf(Area, sizeof Area, "%s", text != nullptr ? text : ""); }
    void SetVenue(const char* text) { std::snprintf(Venue, sizeof Venue, "%s", text != nullptr ? text : ""); }
    void Place(float x, float y) {
        X = x;
        Y = y;
    }
    void Update() {}
    void Draw() {}

    CCSEObjAll* Layout;
    int32_t Plate;
    bool IsOpen = false;
    int32_t Rank = 0;
    char Area[12] = {};
    char Venue[24] = {};
    float X = -1.0f, Y = -1.0f;
};

}  // namespace mng_quelbo
