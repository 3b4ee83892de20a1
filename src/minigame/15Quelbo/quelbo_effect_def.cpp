/*
 * Builds one effect id for each contestant motion from a loaded table. The position of a name in
 * kQuelboMotionNames is also the index into effectId, so both arrays must keep the same order and
 * length. Ids start at -1, OnLoaded fills those the table names, and ready then tells readers that
 * the ids are final.
 */
#include "src/minigame/15Quelbo/quelbo_effect_def.h"

#include <cstring>

#include "engine/base/heap.h"
#include "src/ptc/ptc_id.h"

namespace mng_quelbo {

// The female forms first, then the male ones (which have no eighth wait motion).
const char* const kQuelboMotionNames[kQuelboMotionCount] = {
    "CLS_RST_00_F",
    "CLS_RST_01_F",
    "CLS_RST_02_F",
    "CLS_RST_03_F",
    "CLS_RST_04_F",
    "QZ_ANSWER_01_F",
    "QZ_ANSWER_01_LOSE_01_F",
    "QZ_ANSWER_01_WIN_01_F",
    "QZ_ANSWER_01_WIN_02_F",
    "QZ_ANSWER_02_F",
    "QZ_ANSWER_02_LOSE_01_F",
    "QZ_ANSWER_02_WIN_01_F",
    "QZ_ANSWER_03_F",
    "QZ_ANSWER_03_LOSE_01_F",
    "QZ_ANSWER_03_WIN_01_F",
    "QZ_ANSWER_04_LOSE_01_F",
    "QZ_ANSWER_04_LOSE_02_F",
    "QZ_ANSWER_04_LOSE_03_F",
    "QZ_ANSWER_04_LOSE_04_F",
    "QZ_PRESSBTN_01_F",
    "QZ_PRESSBTN_02_F",
    "QZ_PRESSBTN_03_F",
    "QZ_RST_LOSE_01_F",
    "QZ_RST_LOSE_02_F",
    "QZ_RST_LOSE_03_F",
    "QZ_RST_LOSE_04_F",
    "QZ_RST_WIN_010_F",
    "QZ_RST_WIN_011_F",
    "QZ_RST_WIN_012_F",
    "QZ_RST_WIN_020_F",
    "QZ_RST_WIN_021_F",
    "QZ_RST_WIN_022_F",
    "QZ_RST_WIN_03_F",
    "QZ_RST_WIN_04_F",
    "QZ_RST_WIN_05_F",
    "QZ_THINK_01_F",
    "QZ_THINK_02_F",
    "QZ_WAIT_011_F",
    "QZ_WAIT_012_F",
    "QZ_WAIT_013_F",
    "QZ_WAIT_014_F",
    "QZ_WAIT_015_F",
    "QZ_WAIT_01_F",
    "QZ_WAIT_02_F",
    "QZ_WAIT_03_F",
    "QZ_WAIT_04_F",
    "QZ_WAIT_05_F",
    "QZ_WAIT_06_F",
    "QZ_WAIT_07_F",
    "QZ_WAIT_08_F",
    "SEL_WAIT_02_F",
    "ZZ00_VS_POSE_L_F",
    "ZZ00_VS_POSE_R_F",
    "VS_RST_LOSE_01_F",
    "VS_RST_LOSE_02_F",
    "VS_RST_LOSE_03_F",
    "VS_RST_WIN_01_F",
    "VS_RST_WIN_02_F",
    "CLS_RST_00_M",
    "CLS_RST_01_M",
    "CLS_RST_02_M",
    "CLS_RST_03_M",
    "CLS_RST_04_M",
    "QZ_ANSWER_01_LOSE_01_M",
    "QZ_ANSWER_01_M",
    "QZ_ANSWER_01_WIN_01_M",
    "QZ_ANSWER_01_WIN_02_M",
    "QZ_ANSWER_02_LOSE_01_M",
    "QZ_ANSWER_02_M",
    "QZ_ANSWER_02_WIN_01_M",
    "QZ_ANSWER_03_LOSE_01_M",
    "QZ_ANSWER_03_M",
    "QZ_ANSWER_03_WIN_01_M",
    "QZ_ANSWER_04_LOSE_01_M",
    "QZ_ANSWER_04_LOSE_02_M",
    "QZ_ANSWER_04_LOSE_03_M",
    "QZ_ANSWER_04_LOSE_04_M",
    "QZ_PRESSBTN_01_M",
    "QZ_PRESSBTN_02_M",
    "QZ_PRESSBTN_03_M",
    "QZ_RST_LOSE_01_M",
    "QZ_RST_LOSE_02_M",
    "QZ_RST_LOSE_03_M",
    "QZ_RST_LOSE_04_M",
    "QZ_RST_WIN_010_M",
    "QZ_RST_WIN_011_M",
    "QZ_RST_WIN_012_M",
    "QZ_RST_WIN_020_M",
    "QZ_RST_WIN_021_M",
    "QZ_RST_WIN_022_M",
    "QZ_RST_WIN_03_M",
    "QZ_RST_WIN_04_M",
    "QZ_RST_WIN_05_M",
    "QZ_THINK_01_M",
    "QZ_THINK_02_M",
    "QZ_WAIT_011_M",
    "QZ_WAIT_012_M",
    "QZ_WAIT_013_M",
    "QZ_WAIT_014_M",
    "QZ_WAIT_015_M",
    "QZ_WAIT_01_M",
    "QZ_WAIT_02_M",
    "QZ_WAIT_03_M",
    "QZ_WAIT_04_M",
    "QZ_WAIT_05_M",
    "QZ_WAIT_06_M",
    "QZ_WAIT_07_M",
    "SEL_WAIT_02_M",
    "ZZ00_VS_POSE_L_M",
    "ZZ00_VS_POSE_R_M",
    "VS_RST_LOSE_01_M",
    "VS_RST_LOSE_02_M",
    "VS_RST_LOSE_03_M",
    "VS_RST_WIN_01_M",
    "VS_RST_WIN_02_M",
};

// Null and empty codes are answered here with -1, so the name lookup gets only real text.
int32_t ParseEffectCode(const char* code) {
    if (code == nullptr || code[0] == '\0') return -1;
    return ParticleIdFromName(code);
}

CFileEffectDef::CFileEffectDef(const char* path, uint32_t heapCategory) : CFileCSV(path, heapCategory, kFileLoadAlloc) {
    // With -1 set before loading, a motion the table does not list, or a load that fails, reads as
    // having no effect.
    for (int32_t& id : effectId) id = -1;
}

// Walks the rows once, matching column 1 against the motion names and parsing column 2. Any load
// result other than 1 skips the table, but the buffer cleanup and the ready flag still follow.
void CFileEffectDef::OnLoaded(uint32_t, int32_t loadResult, uint32_t) {
    void* table = loadResult == 1 ? PrepareTable() : nullptr;
    if (table != nullptr) {
        const uint32_t rows = BinaryTableRowCount(table);
        for (uint32_t r = 0; r < rows; ++r) {
            const char* name = BinaryTableGetCell(table, 1, r);
            if (name == nullptr) continue;
            // The match is exact and case-sensitive, and a name not in the list changes nothing.
            // For example, "CLS_RST_02_F" stops at k = 2 and sets effectId[2].
            for (int32_t k = 0; k < kQuelboMotionCount; ++k) {
                if (std::strcmp(name, kQuelboMotionNames[k]) != 0) continue;
                // The first row that yields an id wins. If an earlier row for the same motion
                // parsed to -1, a later row can still fill it.
                if (effectId[k] == -1) effectId[k] = ParseEffectCode(BinaryTableGetCell(table, 2, r));
                break;
            }
        }
    }
    // Only the ids are kept: the table goes as soon as it has been read.
    if (buffer != nullptr && !externalBuffer) {
        // An external buffer belongs to someone else and is left alone. Clearing buffer and size
        // keeps the freed memory from being used or freed again.
        vqd::heap_free(buffer);
        buffer = nullptr;
        size = 0;
    }
    // Set after a failed load too, so code waiting on ready does not wait forever; the ids then
    // simply stay at -1.
    ready = true;
}

}  // namespace mng_quelbo
