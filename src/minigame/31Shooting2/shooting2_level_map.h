// The level map the run end shows beside the ranking: a strip of 100 hexagonal cells, one per level, seen
// through a camera of its own that flies from the last 33 cells toward the level reached, while the passed
// cells are labelled "LEVEL n:CLEAR" one after another and the level reached "LEVEL n".
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_obj.h"

namespace MGShooting {

class MGShooting2LevelMap final : public MGShooting2Obj {
public:
    static constexpr int32_t kCells = 100;
    static constexpr int32_t kCameraFrames = 120;

    struct Cell {
        int32_t revealTimer = 0;  // frames until "LEVEL n:CLEAR"; 0 = none pending
        int32_t index = 0;
        float frame[4][4] = {};  // x axis, y axis, z axis, position
        float shown = 0.0f;      // label characters shown so far
        uint32_t textLength = 0;
        char label[40] = {};
    };
    struct Camera {
        int32_t eyeFrames = 0;
        int32_t lookFrames = 0;
        float eye[4] = {};
        float endEye[4] = {};
        float lookAt[4] = {};
        float endLookAt[4] = {};
        float view[16] = {};
        float projection[16] = {};
    };

    // A map for the run's last level index (0-based; the frame is not read); null when it cannot be made
    // or registered.
    static MGShooting2LevelMap* Create(int32_t level, const float* frame);
    void SetUp(int32_t level);
    // Always 1: the map lives until the run end destroys it.
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_cellCount = kCells;
    Cell m_cells[kCells];
    Camera m_camera;

private:
    void SetUpCamera(int32_t first, int32_t last);
    void DrawCells() const;
    void DrawLabels() const;
};

}  // namespace MGShooting
