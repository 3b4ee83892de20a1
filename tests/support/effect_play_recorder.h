// A common-family element kind for the tests of timeline owners: it plays its window like every common
// element and records what its owner did with it. ScopedEffectPlayRecorder makes the factory create it for
// the given type ids while it lives.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "src/effect/effect_play.h"
#include "src/effect/effect_play_cmn.h"

namespace zelk_test {

class RecordingEffectPlay : public CEffectPlayCmn {
public:
    int32_t Update(float time, const void* model, const float* matrices, int32_t count, CEffectPlayParentBase* parent,
                   int32_t flag) override {
        ++updates;
        lastTime = time;
        lastFlag = flag;
        if (const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack(); stack != nullptr && stack->top != nullptr)
            std::memcpy(lastStackTop, stack->top, sizeof lastStackTop);
        lastParent = parent;
        if (time < 0.0f) finished = true;  // a detached element runs out at once
        return CEffectPlayCmn::Update(time, model, matrices, count, parent, flag) | 1;
    }
    void Draw() override { ++draws; }
    bool IsFinished() override { return finished; }
    void Validate() override { ++validates; }
    void Stop() override {
        ++stops;
        CEffectPlayCmn::Stop();
    }
    void SetHeldObjectData(const void* record) override {
        ++sourceRecords;
        if (record != nullptr) std::memcpy(source, record, sizeof source);
    }
    void SetAttachParams(const EffectAttachParams* params) override {
        ++attachParams;
        if (params != nullptr) attach = *params;
    }
    void SetHumanDraw(CHumanDraw* draw) override {
        ++humanDraws;
        humanDraw = draw;
    }
    void SetHuman(Human* h) override { human = h; }

    int32_t updates = 0;
    int32_t validates = 0;
    int32_t stops = 0;
    int32_t sourceRecords = 0;
    int32_t attachParams = 0;
    int32_t humanDraws = 0;
    int32_t draws = 0;  // the owner's draw passes that drew the element
    float lastTime = 0.0f;
    int32_t lastFlag = -1;  // the last update's flag argument (whether the owner is seen)
    float lastStackTop[16] = {};  // the parent matrix the owner's placement left for the last update
    bool finished = false;
    CEffectPlayParentBase* lastParent = nullptr;
    uint8_t source[96] = {};
    EffectAttachParams attach = {};
    CHumanDraw* humanDraw = nullptr;
    Human* human = nullptr;
};

inline RecordingEffectPlay* AsRecorder(CEffectPlayBase* player) { return dynamic_cast<RecordingEffectPlay*>(player); }

class ScopedEffectPlayRecorder {
public:
    explicit ScopedEffectPlayRecorder(std::initializer_list<int32_t> types) {
        for (int32_t t : types) {
            saved_.emplace_back(t, EffectPlayCreatorFor(t));
            EffectPlayCreatorFor(t) = [](const uint8_t*, const uint8_t*) -> CEffectPlayBase* {
                return new (std::nothrow) RecordingEffectPlay();
            };
        }
    }
    ~ScopedEffectPlayRecorder() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) EffectPlayCreatorFor(it->first) = it->second;
    }
    ScopedEffectPlayRecorder(const ScopedEffectPlayRecorder&) = delete;
    ScopedEffectPlayRecorder& operator=(const ScopedEffectPlayRecorder&) = delete;

private:
    std::vector<std::pair<int32_t, EffectPlayCreator>> saved_;
};

}  // namespace zelk_test
