// The fishing rod: a chain of rope nodes posed on the rod mesh's bones, bent by the line's tension.
// Minimal for now: the tackle's calls are accepted and counted; the rod never reports a cast.
#pragma once

#include <cstdint>

class CSIXAXISListener;
class IStagePartMesh;

class CFishingRod {
public:
    explicit CFishingRod(IStagePartMesh* mesh) : mesh(mesh) {}
    void UpdateMatrices() {}
    void Integrate() { ++integrateCalls; }
    bool IsCastReady() const { return castReady; }
    bool IsCastDone() const { return castDone; }
    void UpdateInput(CSIXAXISListener* listener, int32_t state) {
        (void)listener;
        (void)state;
    }
    void Bend(float tension) { lastTension = tension; }
    void UpdateFrames() {}
    void Reset() { ++resetCalls; }
    void Draw(int32_t pass) {
        lastDrawPass = pass;
        ++drawCalls;
    }

    IStagePartMesh* mesh = nullptr;
    bool castReady = false;
    bool castDone = false;
    float lastTension = 0.0f;
    int32_t integrateCalls = 0, resetCalls = 0, drawCalls = 0, lastDrawPass = -1;
};
