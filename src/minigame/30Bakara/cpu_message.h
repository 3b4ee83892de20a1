// The CPU customers' remark balloons: each seat has a fixed path from the screen's edge to beside its
// customer; the balloons are moved, faded and drawn by a popup text list.
#pragma once

#include <cstdint>

class CSprPopupTextList;

namespace mng_bakara {

constexpr int32_t kCpuBalloonSeats = 11;
constexpr uint32_t kBalloonTextColour = 0xFF323232u;

struct BalloonPath {
    float startX, endX, startY, endY, frames, hold;
};

class CCPUMessage {
public:
    CCPUMessage();
    ~CCPUMessage() { Release(); }
    CCPUMessage(const CCPUMessage&) = delete;
    CCPUMessage& operator=(const CCPUMessage&) = delete;

    // 1 once the list exists (again 1 when it does already).
    int32_t Setup();
    void Show(int32_t seat, const char* text);
    void Update();
    void Draw();
    void FadeIn(int32_t frames);
    void FadeOut(int32_t frames);
    void Release();

    CSprPopupTextList* balloons = nullptr;
    BalloonPath paths[kCpuBalloonSeats];
    int32_t fade = 0;  // the last fade asked for: frames in, or minus the frames out
    int32_t draws = 0;
};

}  // namespace mng_bakara
