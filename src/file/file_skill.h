// The skill table ("data/boot/exp.bin"): the skills and the story flags that mark each one learnt.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// The file is read and kept, but the layout of its skill records (the story-flag pair that marks each skill
// learnt for a protagonist) is not recorded anywhere, so they are not read: which skills are learnt is this
// bit table, which SetLearnt fills. Unlocking every skill clears it (ResetLearnt) and then raises the skill
// flag groups of the scenario state, which this table cannot map back to skill numbers.
class CFileSkill : public CFileBase {
public:
    CFileSkill(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}

    static constexpr int32_t kSkills = 128;
    // Whether skill n is learnt (0 for numbers outside the table).
    static int32_t IsLearnt(int32_t n) {
        return n >= 0 && n < kSkills && (s_learnt[n / 32] >> (n % 32)) & 1u ? 1 : 0;
    }
    static void SetLearnt(int32_t n, int32_t on) {
        if (n < 0 || n >= kSkills) return;
        const uint32_t bit = 1u << (n % 32);
        s_learnt[n / 32] = on != 0 ? s_learnt[n / 32] | bit : s_learnt[n / 32] & ~bit;
    }
    // Forgets every learnt skill.
    static void ResetLearnt() {
        for (uint32_t& w : s_learnt) w = 0;
    }
    static inline uint32_t s_learnt[kSkills / 32] = {};
};

// The table the boot load creates; null until then and after its unload.
inline CFileSkill* g_pFileSkill = nullptr;
