/*
 * Gives the screens a null-tolerant free and turns a turn count into the opponent kinds of three
 * training matches. Each kind lookup first folds the turn through GetWeekStage and then reads a
 * table or a chain of stage ranges, with no stored state.
 */
#include "src/cse/cse_services.h"

#include "engine/base/heap.h"

void SafeFree(void* block) {
    if (block != nullptr) vqd::heap_free(block);
}

// Turn 50 gives 50 - 20 = 30, turn 69 gives 49 and turn 70 gives 70 - 40 = 30 again. Negative
// turns pass through unchanged.
int32_t GetWeekStage(int32_t turns) { return turns < 50 ? turns : turns - 20 * ((turns - 50) / 20 + 1); }

int32_t GetMatchKindA(int32_t turn) {
    static constexpr int8_t kKinds[50] = {13, 13, 13, 14, 14, 14, 15, 15, 15, 16, 16, 17, 13, 13, 13, 14, 14,
                                          14, 15, 15, 15, 16, 16, 16, 16, 15, 15, 14, 14, 13, 13, 17, 16, 16,
                                          15, 15, 14, 13, 13, 16, 16, 15, 15, 14, 14, 13, 13, 16, 17, 17};
    const int32_t stage = GetWeekStage(turn);
    // The upper bound holds after folding; the lower one catches negative turns, which read the
    // first entry.
    return stage >= 0 && stage < 50 ? kKinds[stage] : kKinds[0];
}

int32_t GetMatchKindB(int32_t turn, int32_t losses) {
    const int32_t w = GetWeekStage(turn);
    const bool unbeaten = losses == 0;
    auto in = [w](int32_t a, int32_t b) { return w >= a && w <= b; };
    if (in(0, 5)) return 19;
    if (in(6, 8) || in(16, 18) || in(27, 28) || in(40, 41)) return 18;
    if (in(9, 10) || in(19, 20) || in(29, 30)) return unbeaten ? 20 : 18;
    if (in(11, 12) || in(31, 32) || w == 45) return unbeaten ? 20 : 22;
    if (in(13, 15) || in(33, 35) || in(42, 44)) return 22;
    if (in(21, 22) || w == 46) return unbeaten ? 20 : 21;
    // Reached by stages 23-26, 36-39 and 47-49, and by negative turns.
    return 21;
}

int32_t GetMatchKindC(int32_t turn, int32_t statA, int32_t statB, int32_t statC) {
    const int32_t w = GetWeekStage(turn);
    const bool a = statA >= 50, b = statB >= 50, c = statC >= 50;
    auto in = [w](int32_t lo, int32_t hi) { return w >= lo && w <= hi; };
    // The first stat that counts, in the given order, picks its kind (A 24, B 25, C 26); else the fallback.
    auto abc = [&](int32_t fallback) { return a ? 24 : b ? 25 : c ? 26 : fallback; };
    // At stage 6 with stats 60, 70 and 10, C does not count and A comes next, so the kind is 24
    // although B is higher.
    auto cab = [&](int32_t fallback) { return c ? 26 : a ? 24 : b ? 25 : fallback; };
    auto bca = [&](int32_t fallback) { return b ? 25 : c ? 26 : a ? 24 : fallback; };
    if (in(0, 1) || in(14, 16) || in(29, 30) || in(43, 44)) return 23;
    if (in(2, 4)) return abc(23);
    if (in(5, 8)) return cab(22);
    if (in(9, 10)) return bca(27);
    if (in(17, 18)) return bca(23);
    if (w == 19) return bca(22);
    if (in(20, 22)) return abc(22);
    if (w == 23) return cab(22);
    if (in(24, 25)) return cab(27);
    if (in(31, 33)) return cab(23);
    if (in(34, 35)) return abc(23);
    if (w == 36) return abc(27);
    if (in(37, 39) || w == 47) return bca(27);
    if (w == 45) return abc(22);
    if (w == 46) return cab(27);
    // Stages 11-13, 26-28, 40-42 and 48-49 end here whatever the stats are.
    return 27;
}
