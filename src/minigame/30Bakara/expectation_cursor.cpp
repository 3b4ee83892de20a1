#include "src/minigame/30Bakara/expectation_cursor.h"

#include <new>

#include "src/minigame/30Bakara/chip_pool.h"

namespace mng_bakara {

namespace {

struct MarkerRow {
    int32_t mesh;
    float z;         // the marker on the cloth
    float previewZ;  // the chip preview beside it
};
constexpr MarkerRow kMarkerRows[3] = {{6, 0.097f, 0.119f}, {4, 0.241f, 0.263f}, {5, 0.368f, 0.3931f}};
constexpr float kMarkerX = 0.004f;
constexpr float kMarkerY = 0.001f;
constexpr float kPreviewX = -0.099f;
constexpr const char* kMarkerName = "mng_bakara::CGeometryObject";

}  // namespace

void CExpectationCursor::Setup() {
    Release();
    for (int32_t i = 0; i < 3; ++i) {
        markers[i] = new (std::nothrow) CGeometryObject(kMarkerRows[i].mesh);
        if (markers[i] == nullptr) continue;
        markers[i]->Register(kMarkerName);
        markers[i]->SetPosition(BkVec4{kMarkerX, kMarkerY, kMarkerRows[i].z, 0.0f});
    }
}

void CExpectationCursor::Show(int32_t s) {
    if (s == side) return;
    side = s;
    for (CGeometryObject* m : markers)
        if (m != nullptr) m->SetShown(0);
    if (CGeometryObject* m = Marker(s)) m->SetShown(1);
    blinkCounter = blinkPeriod;
    if (chips == nullptr) return;
    if (s >= 0 && s < 3) {
        // The stack a bet of 100 would lay on the area pointed at, square to the table and never jittered.
        const float at[4] = {kPreviewX, kMarkerY, kMarkerRows[s].previewZ, 0.0f};
        chips->Build(at, kCursorPreviewValue, 0.0f, 0);
    } else {
        chips->Clear();
    }
}

void CExpectationCursor::Update() {
    if (side != kCursorNone) {
        // The counter runs down to 0 and the flip takes the next update: a toggle every period + 1 updates.
        if (blinkCounter > 0) {
            --blinkCounter;
        } else {
            if (CGeometryObject* m = Marker(side)) m->SetShown(m->IsShown() ? 0 : 1);
            blinkCounter = blinkPeriod;
        }
    }
    for (CGeometryObject* m : markers)
        if (m != nullptr) m->UpdateDrawMatrix();
}

void CExpectationCursor::Reset() {
    side = kCursorNone;
    for (CGeometryObject* m : markers)
        if (m != nullptr) m->SetShown(0);
    if (chips != nullptr) chips->Clear();
}

void CExpectationCursor::Release() {
    for (CGeometryObject*& m : markers) {
        if (m != nullptr) m->Unregister();
        delete m;
        m = nullptr;
    }
}

}  // namespace mng_bakara
