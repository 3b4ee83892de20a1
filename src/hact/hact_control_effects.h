// The effects that steer a heat action itself: branches that skip or repeat a stretch of its timeline or
// chain another heat action after it, a scenario flag set when it ends, the hand-IK query, the quiz, a 2-D
// layout shown during a range, and the three effects chosen by the record's sub-kind (draw-off, forced
// shadow, pad vibration).
#pragma once

#include <cstdint>

constexpr const char* kHActHiramekiLayout = "pjs_heat_hirameki";
constexpr const char* kHActHiramekiOnceFlag = "VACT_使い込み成長初回";
constexpr const char* kHActHiramekiGroup = "TORA_ヒートアクションの強化";
constexpr uint32_t kHActHiramekiCues[4] = {0x00090038, 0x045C003A, 0x04610038, 0x0462003A};
constexpr float kHActOneFrameRange = 1.0000001f;
constexpr int32_t kHActDrawModeLimit = 15;

// Installs the control effects' classes (definition types and record sub-kinds) in the effect factory.
void RegisterHActControlEffects();
