// CEffectHumanEventPlay: plays the elements of one human event-effect file on one human, outside any
// cut-scene. It is the parent the elements see; its kind id tells the particle elements they run on a human
// event. The files are loaded and numbered by the human event-effect action.
#pragma once

#include <cstdint>

#include "src/effect/effect_human_flash.h"
#include "src/effect/effect_play_parent.h"
#include "src/hact/hact_effect_list.h"

class Human;

constexpr int32_t kEffectHumanEventKindId = int32_t(0xE584BF6Au);
constexpr uint32_t kEffectHumanEventCapacity = 8;

class CEffectHumanEventPlay : public CEffectPlayParentBase {
public:
    using List = TVEffectList<Human, kEffectHumanEventCapacity>;

    ~CEffectHumanEventPlay() override { ReleaseList(); }

    // A new list filled from effect file `eventId` of the human event-effect action, placed by the human.
    void Setup(Human* human, int32_t eventId);
    // Plays the elements at the time before this update, then advances it by the scaled frame time of group 0.
    void Update(Human* human, float factor);
    void DetachAll();
    bool HasList() const { return effects != nullptr; }
    bool IsEmpty() const { return effects == nullptr || effects->GetCount() == 0; }
    float GetTime() const { return time; }
    void SetTime(float t) { time = t; }
    void ReleaseList();

    float GetEffectFactor() override { return effectFactor; }
    int32_t GetKindId() override { return kEffectHumanEventKindId; }

    List* effects = nullptr;
    float time = 0.0f;
    int32_t eventId = 0;
    float effectFactor = 1.0f;
};

// Clears a flash request and points it at the program's default flash data (version 2; 4.0, 0.0, 0.2, 0.5,
// 1.0, 1.2, 2.0, 0.25; no fades, hold mode and start condition 0). The character flash effects fill in the
// human and the rest after it.
void InitHumanFlashRequest(HumanFlashRequest* request);
const HumanFlashData& DefaultHumanFlashParams();
