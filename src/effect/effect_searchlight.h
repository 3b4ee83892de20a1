// The searchlight manager: searchlight beams made from {size, matrix} and removed again.
// Minimal for now: the manager keeps the made searchlights (up to 64) in a list; nothing is drawn.
#pragma once

#include <cstdint>
#include <cstring>

class EffectSearchlightMngr {
public:
    struct Searchlight {
        float size = 0.0f;
        float matrix[4][4] = {};
    };
    static constexpr int32_t kMaxLights = 64;

    // A new searchlight entered in the list, or null when the list is full.
    static Searchlight* Make(float size, const float matrix[4][4]) {
        State& s = Get();
        if (s.count >= kMaxLights) return nullptr;
        auto* light = new Searchlight();
        light->size = size;
        std::memcpy(light->matrix, matrix, sizeof light->matrix);
        s.lights[s.count++] = light;
        return light;
    }
    // Takes a searchlight out of the list and frees it.
    static void Remove(Searchlight* light) {
        State& s = Get();
        for (int32_t i = 0; i < s.count; ++i) {
            if (s.lights[i] != light) continue;
            for (int32_t j = i + 1; j < s.count; ++j) s.lights[j - 1] = s.lights[j];
            --s.count;
            delete light;
            return;
        }
    }
    static int32_t Count() { return Get().count; }
    static const Searchlight* At(int32_t i) { return i >= 0 && i < Get().count ? Get().lights[i] : nullptr; }

private:
    struct State {
        Searchlight* lights[kMaxLights] = {};
        int32_t count = 0;
    };
    static State& Get() {
        static State s;
        return s;
    }
};
