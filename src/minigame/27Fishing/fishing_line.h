// The fishing line: rope nodes from the rod tip to the lure, cast, reeled and pulled by the hooked fish.
// Minimal for now: the tackle's calls are accepted and counted.
#pragma once

#include <cstdint>

class CSIXAXISListener;
class IStagePartMesh;

class CFishingLine {
public:
    explicit CFishingLine(IStagePartMesh* mesh) : mesh(mesh) {}
    void Bind() {}
    void PullTaut() { ++pullTautCalls; }
    void Integrate() { ++integrateCalls; }
    void UpdateReel(CSIXAXISListener* listener, int32_t state) {
        (void)listener;
        (void)state;
    }
    void ApplyFishPull() {}
    void Relax() { ++relaxCalls; }
    void RelaxReeling() { ++relaxReelingCalls; }
    void UpdateCast(int32_t power) { lastCastPower = power; }
    void CheckStraight() {}
    void Reset() { ++resetCalls; }
    void Draw(int32_t pass) {
        lastDrawPass = pass;
        ++drawCalls;
    }

    IStagePartMesh* mesh = nullptr;
    int32_t lastCastPower = 0;
    int32_t pullTautCalls = 0, integrateCalls = 0, relaxCalls = 0, relaxReelingCalls = 0, resetCalls = 0;
    int32_t drawCalls = 0, lastDrawPass = -1;
};
