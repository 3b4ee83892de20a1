/*
 * Sends each seat's remark along that seat's path by handing it to one popup text list, which this
 * class creates in Setup and owns until Release. Until the list exists, showing, updating, drawing
 * and fading pass over it without failing.
 */
#include "src/minigame/30Bakara/cpu_message.h"

#include <new>

#include "src/cse/sprite_window.h"

namespace mng_bakara {

namespace {
// Each row gives both x values before both y values: the first seat's balloon goes from (90, 5) to
// (270, 110). Show hands them over as start point, then end point.
constexpr BalloonPath kSeatBalloonPaths[kCpuBalloonSeats] = {
    {90, 270, 5, 110, 30, 60},     {5, 150, 190, 210, 30, 60},    {5, 150, 345, 295, 30, 60},
    {10, 175, 470, 380, 30, 60},   {150, 270, 690, 480, 30, 60},  {320, 350, 720, 500, 30, 60},
    {1130, 1010, 690, 480, 30, 60}, {1270, 1105, 470, 380, 30, 60}, {1275, 1130, 345, 295, 30, 60},
    {1275, 1130, 190, 210, 30, 60}, {1190, 1010, 5, 110, 30, 60}};
}  // namespace

CCPUMessage::CCPUMessage() {
    for (int32_t i = 0; i < kCpuBalloonSeats; ++i) paths[i] = kSeatBalloonPaths[i];
}

int32_t CCPUMessage::Setup() {
    if (balloons == nullptr) {
        balloons = new (std::nothrow) CSprPopupTextList;
        if (balloons != nullptr) balloons->Init(0);
    }
    return balloons != nullptr ? 1 : 0;
}

void CCPUMessage::Show(int32_t seat, const char* text) {
    if (balloons == nullptr || seat < 0 || seat >= kCpuBalloonSeats || text == nullptr) return;
    const BalloonPath& p = paths[seat];
    balloons->AddMoving(p.startX, p.startY, p.endX, p.endY, text, int32_t(p.frames), int32_t(p.hold),
                        kBalloonTextColour);
}

void CCPUMessage::Update() {
    if (balloons != nullptr) balloons->Update();
}

void CCPUMessage::Draw() {
    ++draws;
    if (balloons != nullptr) balloons->Draw();
}

void CCPUMessage::FadeIn(int32_t frames) {
    // Kept even without a list: a fade out over 30 frames is stored as -30, and 0 can mean either
    // direction.
    fade = frames;
    if (balloons != nullptr) balloons->FadeIn(frames);
}

void CCPUMessage::FadeOut(int32_t frames) {
    fade = -frames;
    if (balloons != nullptr) balloons->FadeOut(frames);
}

void CCPUMessage::Release() {
    if (balloons == nullptr) return;
    balloons->Release();
    delete balloons;
    balloons = nullptr;
}

}  // namespace mng_bakara
