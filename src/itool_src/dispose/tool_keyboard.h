// Two input helpers of the placement tool: per-key edges of the keyboard (pressed this update, held, released
// this update) for all 256 virtual keys, and a rubber-band rectangle drawn over the scene while a drag is on.
// Neither owns a resource.
#pragma once

#include <cstdint>

class ToolKeyboard {
public:
    ToolKeyboard();
    // Reads the keyboard once and updates the three arrays.
    void Update();

    uint8_t pressed[256];   // 1 for the update in which the key went down
    uint8_t held[256];      // 1 while the key is down
    uint8_t released[256];  // 1 for the update in which the key went up
};

// Corners are in window pixels; the outline is drawn in the 1024 x 768 drawing units of the tool's 2-D view.
class DragRect {
public:
    static constexpr float kUnitsPerPixelX = 1.25f;   // 1280 pixels -> 1024 units
    static constexpr float kUnitsPerPixelY = 0.9375f;  // 720 pixels -> 768 units
    static constexpr int32_t kBlendMode = 3;
    static constexpr uint32_t kColour = 0xFFFFFFFF;

    // The outline's vertex: position and a colour word.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };

    DragRect();
    void Begin(uint16_t x, uint16_t y);   // both corners
    void Update(uint16_t x, uint16_t y);  // the end corner
    // The left, bottom, right and top edges as a line list, only while active.
    void Draw() const;

    uint16_t startX, startY;
    uint16_t endX, endY;
    int32_t active;  // the owner's switch
};
