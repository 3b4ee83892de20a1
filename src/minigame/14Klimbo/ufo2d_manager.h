// The crane game's 2-D HUD: its layout's eight elements (win banner, credit counter, button prompts).
// Minimal for now: the layout is not loaded; the elements keep their shown state, digit and position so the
// game's steps can drive them, and the manager reports its loading done at once.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/loading_queue.h"
#include "src/minigame/14Klimbo/ufo_task.h"

namespace mg_ufo {

class ufo2d_element : public loading_queue_element {
public:
    void Show(int32_t /*frames*/ = 15) { visible = 1; }
    void Hide(int32_t /*frames*/ = 15) { visible = 0; }
    // A fade-out to the given level over the given frames; the element counts as hidden from then on.
    void FadeOut(int32_t /*frames*/, float /*level*/) { visible = 0; }
    bool IsVisible() const { return visible != 0; }
    void SetHidden(int32_t on) {
        if ((hidden != 0) != (on != 0)) hidden = on != 0 ? 1 : 0;
    }
    void ShowDigit(int32_t d) { digit = d; }
    void SetPosition(float px, float py) {
        x = px;
        y = py;
    }

    int32_t visible = 0;
    int32_t hidden = 0;
    int32_t digit = 0;
    float x = 0, y = 0;
};

class ufo2d_manager : public task, public loading_queue_element {
public:
    static constexpr int32_t kElements = 8;
    ufo2d_element* GetElement(int32_t i) { return i >= 0 && i < kElements ? &elements[i] : nullptr; }

    ufo2d_element elements[kElements];
};

}  // namespace mg_ufo
