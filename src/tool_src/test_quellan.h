// A developer test action for the swept-edge contact tests: a fixed edge swept along a vector that circles
// about z once every 128 frames, tested and timed against a fixed triangle each update, and drawn with the
// debug primitives together with the earliest contact among the world's collision polygons under the sweep.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"
#include "src/action/action_base.h"

class CSIXAXISListener;

// The test's data, one for the whole process: every instance moves and reads the same scene.
struct SweepTestScene {
    ct::vec4 p0, p1;  // the edge
    ct::vec4 d;       // the sweep: x and y rewritten by every update, z fixed
    ct::vec4 n;       // unit normal of the plane through the edge and the sweep
    ct::vec4 a, b, c;  // the triangle
    int32_t hit;
    ct::vec4 time;  // the triangle contact's sweep fraction, in all four components
    ct::vec4 point;
    uint32_t frame;
};
extern SweepTestScene g_SweepTestScene;

class CActionTestQuellan : public CActionBase {
public:
    CActionTestQuellan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTestQuellan() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    const CSIXAXISListener* Listener() const { return listener; }

    static constexpr uint32_t kListenerRow = 6;
    static constexpr uint32_t kPassMask = 0x400;  // scene pass 10 only

private:
    CSIXAXISListener* listener = nullptr;  // holds its row of input slot 0; reads nothing
};
