// Keeps the arena's run-time state (arena mode, the tournament and its rounds, the opponents with what each
// is worth and how strong it is, the tag partner, the weapon, the cliff camera, the match bonuses) for the
// life of the scope: the arena screens, the fighter training and the arena missions write these process-wide
// values, and the next test must find them as the one before found them.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

#include "src/colosseum/arena_match.h"
#include "src/colosseum/arena_state.h"
#include "src/mission/arena_globals.h"

namespace zelk_test {

class ArenaStateScope {
public:
    ArenaStateScope() {
        Each([this](void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            m_saved.insert(m_saved.end(), b, b + n);
        });
    }
    ~ArenaStateScope() {
        size_t at = 0;
        Each([this, &at](void* p, size_t n) {
            std::memcpy(p, m_saved.data() + at, n);
            at += n;
        });
    }
    ArenaStateScope(const ArenaStateScope&) = delete;
    ArenaStateScope& operator=(const ArenaStateScope&) = delete;

private:
    template <class F>
    static void Each(F&& f) {
        Add(f, g_ArenaGlobals);  // the tournament kind lives here
        Add(f, ArenaModeActive);
        Add(f, ArenaOpponents);
        Add(f, ArenaTagPartner);
        Add(f, ArenaRoundPrizeClass);
        Add(f, ArenaPartnerCarriedHp);
        Add(f, ArenaOpponentParams);
        Add(f, ArenaTrainedThresholds);
        Add(f, ArenaOpponentKinds);
        Add(f, ArenaOpponentMotionSets);
        Add(f, ArenaWeaponName);
        Add(f, ArenaOpponentHp);
        Add(f, ArenaCliffCameraId);
        Add(f, ArenaBonusCount);
        Add(f, ArenaBonusSum);
    }
    template <class F, class T>
    static void Add(F& f, T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        f(static_cast<void*>(&value), sizeof value);
    }
    std::vector<uint8_t> m_saved;
};

}  // namespace zelk_test
