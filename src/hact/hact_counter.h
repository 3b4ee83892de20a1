// CActionHActCounter (action id 114): the counter chance some strong enemies' heat actions offer. While the
// heat action is paused it shows the layout "pjs_shouki", optionally explains the rule once, lets the player
// fill the heat gauge with timed presses when it is not full, then asks for one final timed press; the
// outcome goes into the heat-action manager's pending condition flags and the game resumes.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/hact/hact_button_input.h"
#include "src/hact/hact_template_effects_defs.h"

class CCSEObjAll;
class CSIXAXISListener;

constexpr int32_t kHActCounterActionId = 114;
constexpr const char* kHActCounterLayout = "pjs_shouki";
constexpr uint32_t kHActCounterStarted = 0x80000000u;  // flag bit 31
constexpr uint32_t kHActCounterExplain = 0x20000000u;  // flag bit 29
constexpr int32_t kHActCounterTutorialTitle = 54;      // strings of string table 127
constexpr int32_t kHActCounterTutorialText = 55;
constexpr int32_t kHActCounterDefaultPresses = 4;
constexpr int32_t kHActCounterFinalButton = 3;

class CActionHActCounter final : public CActionBase {
public:
    CActionHActCounter(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionHActCounter() override;
    void Update() override;
    void PostUpdate() override {}

    // Stores the parameters (the type-31 effect's definition), pauses the game through the heat-action
    // manager when there is one, and creates the pad listener.
    void StartCounter(const void* definition, int32_t explain);
    void StartCounter(const HActEffectDefFields& parameters, int32_t explain);
    void CreateListener();
    bool HeatIsFull() const;
    void StartPrompt();
    void StartFinalPress();

    int32_t currentState = 0;
    int32_t requestedState = 0;
    uint8_t work[384] = {};
    int32_t timer = 0;
    uint32_t flags = 0;
    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layout = nullptr;
    uint32_t soundHandle = 0;
    HActButtonInput input;
    int32_t promptHandled = 0;
    HActEffectDefFields parameters;

private:
    int32_t HalfSecond() const;
    void ApplyFailure();
    void RunGaugePrompt();
    int32_t Presses() const;
};
