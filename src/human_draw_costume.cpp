// Costume substitution: a fixed model name asked for a protagonist or the girl becomes the model of the
// costume the person wears now, keeping the kind letter (common, cut-scene) of the requested name.
#include <cstring>
#include <mutex>

#include "src/fighter/name_key.h"
#include "src/file/file_human_model.h"
#include "src/human_draw.h"
#include "src/costume_table.h"
#include "src/human_info.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_globals.h"
#include "src/mission/scenario_state.h"

namespace {
namespace human_draw_costume {

// Each row belongs to one protagonist, and its columns follow the column order of the costume
// table, so a costume found in table column i picks the darts model in column i. Column 0 doubles
// as the requested name that selects the row.
const char* const kDarts[4][4] = {
    {"c_am_hodan_darts", "c_am_hodan_darts_m", "c_am_hodan_darts_o", "c_am_hodan_darts_n"},
    {"c_am_sekimon_darts", "c_am_sekimon_darts_m", "c_am_sekimon_darts_h", "c_am_sekimon_darts_n"},
    {"c_am_torigai_darts", "c_am_torigai_mofuku_darts", "c_am_torigai_p_darts", "c_am_torigai_mask_darts"},
    {"c_am_minegawa_darts", "c_am_minegawa_mohuku_darts", "c_am_minegawa_kanghuA_darts",
     "c_am_minegawa_kanghuB_darts"},
};
// Both girl tables share their column order with row 4 of the costume table: the column of the
// worn costume there is the column of the answer here.
const char* const kGirlNoCloth[4] = {"c_ak_tamsel13_fuyu_nocloth", "c_ak_tamsel13_nocloth",
                                     "c_ak_tamsel12_k_nocloth", "c_ak_tamsel13_ex_nocloth"};
const char* const kGirlSeparate[4] = {"c_as_tamsel13_fuyu", "c_as_tamsel13", "c_as_tamsel12_k", "c_as_tamsel13_ex"};
// Only these requested names may be replaced. The count 69 is repeated in the key array and in the
// loop of IsSubstitutable, so adding a name means changing all three.
const char* const kSubstitutable[69] = {
    "c_cm_hodan", "c_cm_hodan_mask", "c_cm_hodan_mohuku", "c_cm_hodan_o", "c_am_hodan", "c_am_hodan_mask",
    "c_am_hodan_mohuku", "c_am_hodan_o", "c_am_hodan_pee", "c_am_hodan_darts", "c_am_hodan_darts_o",
    "c_am_hodan_darts_m", "c_am_hodan_darts_n", "c_ck_tamsel13", "c_ck_tamsel12_k", "c_ck_tamsel13_ex",
    "c_ck_tamsel13_fuyu", "c_ak_tamsel13", "c_ak_tamsel12_k", "c_ak_tamsel13_ex", "c_ak_tamsel13_fuyu",
    "c_ak_tamsel13_fuyu_nocloth", "c_ak_tamsel13_nocloth", "c_ak_tamsel12_k_nocloth", "c_ak_tamsel13_ex_nocloth",
    "c_as_tamsel13_fuyu", "c_as_tamsel13", "c_as_tamsel12_k", "c_as_tamsel13_ex", "c_cm_sekimon",
    "c_cm_sekimon_homeless", "c_cm_sekimon_mohuku", "c_cm_sekimon_narikin", "c_am_sekimon",
    "c_am_sekimon_homeless", "c_am_sekimon_mohuku", "c_am_sekimon_narikin", "c_am_sekimon_darts",
    "c_am_sekimon_darts_h", "c_am_sekimon_darts_m", "c_am_sekimon_darts_n", "c_ap_sekimon", "c_cm_torigai",
    "c_cm_torigai_mask", "c_cm_torigai_mofuku", "c_cm_torigai_p", "c_am_torigai", "c_am_torigai_mask",
    "c_am_torigai_mohuku", "c_am_torigai_p", "c_am_torigai_darts", "c_am_torigai_p_darts",
    "c_am_torigai_mohuku_darts", "c_am_torigai_mask_darts", "c_cm_minegawa", "c_cm_minegawa_kungfuA",
    "c_cm_minegawa_kungfuB", "c_cm_minegawa_mohuku", "c_am_minegawa", "c_am_minegawa_185",
    "c_am_minegawa_185_kungfuA", "c_am_minegawa_185_kungfuB", "c_am_minegawa_185_mohuku", "c_am_minegawa_mohuku",
    "c_ah_minegawa", "c_am_minegawa_darts", "c_am_minegawa_mohuku_darts", "c_am_minegawa_kanghuA_darts",
    "c_am_minegawa_kanghuB_darts"};

uint8_t g_substitutableKeys[69][32];
std::once_flag g_keysOnce;
// Backs the pointer returned by GetCostumeModelName, so that text lasts only until the next call
// that builds a name; a caller that keeps it must copy it.
char g_result[32];

bool SameKey(const uint8_t* a, const char* name) {
    uint8_t k[32];
    MakeNameKey(k, name);
    return std::memcmp(a, k, 32) == 0;
}
bool SameName(const char* a, const char* b) {
    uint8_t ka[32], kb[32];
    return std::memcmp(MakeNameKey(ka, a), MakeNameKey(kb, b), 32) == 0;
}
// The keys are built once, on the first query; after that a query is a plain search over whole
// 32-byte keys.
bool IsSubstitutable(const uint8_t* key) {
    std::call_once(g_keysOnce, [] {
        for (int i = 0; i < 69; ++i) MakeNameKey(g_substitutableKeys[i], kSubstitutable[i]);
    });
    for (const auto& k : g_substitutableKeys)
        if (std::memcmp(k, key, 32) == 0) return true;
    return false;
}
// The name text of a key (the key's bytes after the sum, at most 30 of them) with a terminator.
void KeyText(const uint8_t* key, char out[31]) {
    std::memcpy(out, key + 2, 30);
    // A name of 30 characters fills the field and brings no zero of its own, so the terminator
    // needs this extra byte.
    out[30] = 0;
}

}  // namespace human_draw_costume
}  // namespace

// The answer depends on global mission state alone and is the same for every person. A mission
// must exist, flag 1 must be clear in all of entries 622 to 626 and set in entry 3, and the
// mission's special flag must be zero.
bool CHumanDraw::IsCostumeChangeAllowed(const human_draw::CHumanInfo* /*info*/) {
    if (GetCurrentMission() == nullptr) return false;
    for (int32_t entry = 622; entry <= 626; ++entry)
        if (CScenarioState::TestNamedFlag(entry, 1) != 0) return false;
    if (CScenarioState::TestNamedFlag(3, 1) == 0) return false;
    return GetMissionSpecialFlag() == 0;
}

// Finds the worn costume by the person's kind, maps it to a darts or girl variant where the
// request calls for one, then puts the requested kind letter on it. A null result means no
// substitution. The other results are either string literals or g_result.
const char* CHumanDraw::GetCostumeModelName(const uint8_t requested[32], const human_draw::CHumanInfo* info) {
    using namespace human_draw_costume;
    // Only while the human model table is in memory.
    const bool modelFile = g_pFileHumanModel != nullptr && g_pFileHumanModel->IsLoaded() && g_pFileHumanModel->result == 1;
    if (!modelFile || info == nullptr || requested == nullptr || !IsCostumeChangeAllowed(info))
        return nullptr;
    char r[31];
    KeyText(requested, r);
    const int32_t kind = human_draw::CHumanInfo::GetKindCode(info);
    const char* s = nullptr;
    if (kind == 0 || kind == 3 || kind == 4 || kind == 5) {
        int32_t p = human_draw::CHumanInfo::GetProtagonistIndex(info);
        s = GetProtagonistCostumeModel(p);
        if (s == nullptr) return nullptr;
        // The row comes from the requested name, not from the person's index. For
        // "c_am_sekimon_darts" it is row 1; if the worn costume is entry 2 of that table row, the
        // answer becomes "c_am_sekimon_darts_h". With no match, s stays the ordinary costume name.
        int32_t dartsRow = -1;
        for (int32_t row = 0; row < 4; ++row)
            if (SameKey(requested, kDarts[row][0])) dartsRow = row;
        if (dartsRow >= 0) {
            p = dartsRow;
            for (int32_t i = 0; i < 4; ++i) {
                if (!SameName(GetCostumeTableEntry(p, i), s)) continue;
                s = kDarts[p][i];
                break;
            }
        } else if ((SameKey(requested, "c_am_hodan_pee") || SameKey(requested, "c_ah_minegawa")) && p < 4 &&
                   SameName(s, GetCostumeTableEntry(p, 0))) {
            // While the protagonist wears the costume of column 0, these two special models stay
            // as requested. In other costumes the request goes on to the normal substitution.
            return nullptr;
        }
    } else if (kind == 1) {
        s = GetMissionDescriptorName(1);
        for (int32_t col = 0; col < 4; ++col) {
            const bool noCloth = SameKey(requested, kGirlNoCloth[col]);
            // The requested name settles which girl table answers, while the worn costume settles
            // the column. A request for "c_as_tamsel13_fuyu" with entry 2 of row 4 worn gives
            // "c_as_tamsel12_k".
            if (!noCloth && !SameKey(requested, kGirlSeparate[col])) continue;
            for (int32_t j = 0; j < 4; ++j) {
                if (s == nullptr || std::strcmp(GetCostumeTableEntry(4, j), s) != 0) continue;
                s = noCloth ? kGirlNoCloth[j] : kGirlSeparate[j];
                break;
            }
            break;
        }
    } else {
        return nullptr;
    }
    // An empty costume name (a descriptor that names no model) substitutes nothing.
    if (s == nullptr || s[0] == 0) return nullptr;
    // Tested before g_result is touched, so a refused request leaves the previous answer intact.
    if (!IsSubstitutable(requested)) return nullptr;
    const bool cutScene = std::strncmp(r, "c_a", 3) == 0;
    if (kind == 5 && cutScene) {
        // Kind 5 uses separate "_185" models in cut scenes, which a change of the kind letter
        // alone could not produce.
        if (SameName(s, "c_cm_minegawa")) return "c_am_minegawa_185";
        if (SameName(s, "c_cm_minegawa_mohuku")) return "c_am_minegawa_185_mohuku";
        if (SameName(s, "c_cm_minegawa_kungfuA")) return "c_am_minegawa_185_kungfuA";
        if (SameName(s, "c_cm_minegawa_kungfuB")) return "c_am_minegawa_185_kungfuB";
    }
    // The cut-scene model is spelled "mohuku" where the costume says "mofuku", so swapping the
    // letter would give a different name.
    if (kind == 4 && cutScene && SameName(s, "c_cm_torigai_mofuku")) return "c_am_torigai_mohuku";
    // Bounded copy: the result buffer always keeps its terminator.
    std::memset(g_result, 0, sizeof g_result);
    std::memcpy(g_result, s, strnlen(s, sizeof g_result - 1));
    // Only the third character changes: "c_am_hodan" requested with "c_cm_hodan_mask" worn gives
    // "c_am_hodan_mask". Requests with another letter there, such as "c_as_", keep the letter of
    // s. The zero test keeps a two-character name from growing.
    if (r[0] == 'c' && r[1] == '_' && (r[2] == 'a' || r[2] == 'c') && g_result[2] != 0) g_result[2] = r[2];
    return g_result;
}

// A key that belongs to no known person needs no test here, because GetCostumeModelName answers a
// null info with null.
const char* CHumanDraw::GetCostumeModelNameForKey(const uint8_t requested[32]) {
    return GetCostumeModelName(requested, human_draw::CHumanInfo::FindByName(requested));
}
