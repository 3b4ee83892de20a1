// The rolling camera: the opening camera of a foot chase. It drives the free camera toward the chase heading
// through the free camera's heading lock and shows a view that moves from a style's opening shot to the
// free camera's view over the opening's duration. The chase action calls Step once per frame.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

// Styles, chosen by name.
constexpr int32_t kRollingDidaver = 0;
constexpr int32_t kRollingBilliards = 1;
constexpr int32_t kRollingSimple = 2;
constexpr int32_t kRollingOther = 3;
constexpr int32_t kRollingUnset = 4;

class CCameraRolling : public CCameraStage {
public:
    CCameraRolling() = default;
    ~CCameraRolling() override;

    void SetDefaults(int32_t) override {}
    void EnterBlended() override;
    void Update() override {}
    void ApplyToRender() override {}
    void OnNotify() override {}
    int32_t AcceptsCameraInput() override { return 0; }

    void Setup(const char* styleName, int32_t chaseHeading, float duration);
    void Step();
    void Place(float time);
    // The positions of the alive fighters, each raised by 1.0 (at most capacity); returns their number.
    static uint32_t CollectFighterPoints(float (*out)[4], uint32_t capacity);
    // The opening shot's eye offset at a time along the path (before the chase heading turns it).
    static void PathOffset(float time, float* out);

    char m_styleName[260] = {};
    int32_t m_style = kRollingUnset;
    int32_t m_advance = 0;
    int32_t m_chaseHeading = 0;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    int32_t m_entryHeading = 0;
};
