// A scripted moveset for fighter tests: every moveset code has the motion kScriptedMotionBase + code, except
// the codes the test leaves out or gives a motion of its own. Installed for the scope's lifetime.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>

#include "src/fighter/fighter_motion_view.h"

namespace fighter_test {

constexpr int32_t kScriptedMotionBase = 10000;

class ScriptedMoveset {
public:
    explicit ScriptedMoveset(std::initializer_list<int32_t> missing = {}) {
        Motions().clear();
        for (const int32_t code : missing) Motions()[code] = 0;
        SetMovesetResolver(&Resolve);
    }
    ~ScriptedMoveset() {
        SetMovesetResolver(nullptr);
        Motions().clear();
    }
    ScriptedMoveset(const ScriptedMoveset&) = delete;
    ScriptedMoveset& operator=(const ScriptedMoveset&) = delete;

    // The code's motion becomes `motion` (0: the moveset has no such code).
    void Set(int32_t code, int32_t motion) { Motions()[code] = motion; }
    static int32_t MotionOf(int32_t code) {
        const auto it = Motions().find(code);
        return it != Motions().end() ? it->second : kScriptedMotionBase + code;
    }

private:
    static std::map<int32_t, int32_t>& Motions() {
        static std::map<int32_t, int32_t> motions;
        return motions;
    }
    static int32_t Resolve(int32_t /*moveset*/, int32_t code) { return MotionOf(code); }
};

}  // namespace fighter_test
