/*
 * Keeps a table of hostess parameters and turns it into model names, colours and draw flags. The
 * names and keys are built once, on first use, by whichever function needs them first.
 * LoadHostessDress decodes a dress record into the table, and GetHostessDrawFlags later finds the
 * hostess from a face key and turns the stored selections into flag bits, so the record has to be
 * loaded before the flags mean anything. An extra edit entry holds flags and selections apart from
 * the hostess's own.
 */
#include "src/human_draw_hostess.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/system/debug_output.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"

namespace {
namespace human_draw_hostess {

// The hostesses' names: any names consistent across the face, body and own-hair tables.
const char* const kNames[kHostessCount] = {"yui", "rina", "saki", "mao", "nana", "emi", "aya",
                                           "kaede", "hikari", "sora", "tsubaki"};
// Indexed by the record's hair byte. Row 0 is never read, because GetHostessHairName answers hair
// 0 with the hostess's own hair.
const char* const kHair[kHostessHairRows] = {
    "", "c_ft_ch_halfup_01", "c_ft_ch_pony_01", "c_ft_ch_2tail_01", "c_ft_ch_up_01", "c_ft_ch_up_02",
    "c_ft_ch_short_01", "c_ft_ch_long_01", "c_ft_ch_long_02", "c_ft_ch_long_03", "c_ft_ch_long_04",
    "c_ft_ch_long_05", "c_ft_ch_long_06", "c_ft_ch_long_07", "c_ft_ch_midium_01", "c_ft_ch_midium_02"};
const char* const kDress[kHostessDressRows] = {
    "c_bt_cd_bare_01", "c_bt_cd_bare_02", "c_bt_cd_bare_03", "c_bt_cd_bare_04", "c_bt_cd_hold_01",
    "c_bt_cd_hold_02", "c_bt_cd_hold_03", "c_bt_cd_hold_04", "c_bt_cd_hold_05", "c_bt_cd_hold_06",
    "c_bt_cd_hold_07", "c_bt_cd_hold_08", "c_bt_cd_mini_01", "c_bt_cd_mini_02", "c_bt_cd_mini_03",
    "c_bt_cd_mini_04", "c_bt_cd_mini_05", "c_bt_cd_mini_06", "c_bt_cd_suit_01", "c_bt_cd_suit_02",
    "c_bt_cd_china", "c_bt_cd_maid", "c_bt_cd_blazer"};

// The name getters return pointers into these buffers, which stay valid and unchanged once Build
// has run.
char g_faces[kHostessCount][32];
char g_bodies[kHostessCount][32];
char g_ownHair[4][32];
HostessParam g_params[kHostessCount + 1];
std::once_flag g_once;

// These four have their own hair and texture names, stored at h - 7. The range is one wider than
// the "cf" naming in Build, which stops at 9.
bool IsCustom(int32_t h) { return h >= 7 && h <= 10; }

// Runs inside call_once, so it must not call a function that goes through EnsureBuilt. Index 7
// gets face "c_ft_cf_kaede" and body "c_bt_cd_kaede", while index 10 gets "c_ft_tsubaki" and
// "c_bt_tsubaki" although its textures still use "c_ft_cf_".
void Build() {
    static const char* const kTextureSuffixes[4] = {"_eyebrow_di", "_eyeline_di", "_eyeshadow_di", "_cheek_di"};
    for (int32_t h = 0; h < kHostessCount; ++h) {
        const bool cf = h >= 7 && h <= 9;
        std::snprintf(g_faces[h], 32, cf ? "c_ft_cf_%s" : "c_ft_%s", kNames[h]);
        std::snprintf(g_bodies[h], 32, cf ? "c_bt_cd_%s" : "c_bt_%s", kNames[h]);
        HostessParam& p = g_params[h];
        p.index = h;
        MakeNameKey(p.face, g_faces[h]);
        if (IsCustom(h)) {
            std::snprintf(g_ownHair[h - 7], 32, "c_ft_ch_%s", kNames[h]);
            char name[64];
            // eyebrow, eyelash, eyeline, eyeshadow, cheek, mouth, eye
            std::snprintf(name, sizeof name, "c_ft_cf_%s%s", kNames[h], kTextureSuffixes[0]);
            MakeNameKey(p.textures[0], name);
            MakeNameKey(p.textures[1], "c_ft_com_eyelash_di");
            std::snprintf(name, sizeof name, "c_ft_cf_%s%s", kNames[h], kTextureSuffixes[1]);
            MakeNameKey(p.textures[2], name);
            std::snprintf(name, sizeof name, "c_ft_cf_%s%s", kNames[h], kTextureSuffixes[2]);
            MakeNameKey(p.textures[3], name);
            std::snprintf(name, sizeof name, "c_ft_cf_%s%s", kNames[h], kTextureSuffixes[3]);
            MakeNameKey(p.textures[4], name);
            MakeNameKey(p.textures[5], "c_ac_com_mouth_di");
            MakeNameKey(p.textures[6], "c_ac_com_eyea_di");
        }
    }
    g_params[kHostessEditEntry].index = kHostessEditEntry;
}
void EnsureBuilt() { std::call_once(g_once, Build); }

// Copied bytewise because the record pointer carries no alignment guarantee.
int16_t Read16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void SetColour(float* c, float a, float b, float d, float e) {
    c[0] = a;
    c[1] = b;
    c[2] = d;
    c[3] = e;
}

}  // namespace human_draw_hostess
}  // namespace

// An index out of range yields the edit entry, so the reference is always valid, but a write
// through it then changes the edit entry.
HostessParam& GetHostessParam(int32_t entry) {
    human_draw_hostess::EnsureBuilt();
    if (entry < 0 || entry > kHostessEditEntry) entry = kHostessEditEntry;
    return human_draw_hostess::g_params[entry];
}

const char* GetHostessFaceName(int32_t h) {
    human_draw_hostess::EnsureBuilt();
    return h >= 0 && h < kHostessCount ? human_draw_hostess::g_faces[h] : nullptr;
}

// Accepts face parts only and returns kHostessCount when nothing matches. A "_up" or "_mm" ending
// is cut before the key is made again, so "c_ft_yui_up" is looked up as "c_ft_yui" and gives 0.
// "c_ft_cpu" also counts as hostess 0.
int32_t CHumanDraw::GetHostessIndex(const uint8_t partKey[32]) {
    using namespace human_draw_hostess;
    EnsureBuilt();
    char name[31];
    std::memcpy(name, partKey + 2, 30);
    name[30] = 0;
    if (std::strlen(name) < 4 || name[2] != 'f' || name[3] != 't') return kHostessCount;
    const size_t n = std::strlen(name);
    if (n > 3 && (std::strcmp(name + n - 3, "_up") == 0 || std::strcmp(name + n - 3, "_mm") == 0)) name[n - 3] = 0;
    uint8_t key[32];
    MakeNameKey(key, name);
    for (int32_t h = 0; h < kHostessCount; ++h)
        if (std::memcmp(key, g_params[h].face, 32) == 0) return h;
    return std::strcmp(name, "c_ft_cpu") == 0 ? 0 : kHostessCount;
}

// The record must hold at least 128 bytes, since the flag word occupies bytes 120 to 127. With
// edit set, flags and selections go to the edit entry, but hair, dress and dress colour still go
// to the hostess's own entry.
void CHumanDraw::LoadHostessDress(int32_t h, const uint8_t* r, float (*colours)[4], bool edit) {
    using namespace human_draw_hostess;
    if (h < 0 || h >= kHostessCount || r == nullptr) return;
    EnsureBuilt();
    HostessParam& p = g_params[edit ? kHostessEditEntry : h];
    HostessParam& own = g_params[h];
    uint64_t word;
    std::memcpy(&word, r + 120, 8);
    // Keeps bits 18, 19, 30 and the upper 32. The mask is widened before it is inverted; inverting
    // it in 32 bits would clear the upper half as well.
    p.flags = word & ~uint64_t(0xBFF3FFFFu);
    uint8_t hair = r[96], dress = r[98];
    // Bad indices are replaced here, before they are stored: hair falls back to 0 and dress to
    // 255, which both mean the hostess's own.
    if (hair >= kHostessHairRows) {
        vqd::debug_print("hostess %d: hair %u refused\n", h, hair);
        hair = 0;
    }
    if (dress >= kHostessDressRows && dress != 255) {
        vqd::debug_print("hostess %d: dress %u refused\n", h, dress);
        dress = 255;
    }
    own.hair = hair;
    own.dress = dress;
    own.dressColour = r[99];
    const uint8_t picks[10] = {r[100], r[102], r[104], r[106], r[111], 0, r[109], r[116], r[108], r[113]};
    for (int i = 0; i < 10; ++i) p.selections[i] = picks[i];
    // The byte is read as signed and stored as its negative magnitude, so 3 and -3 both become
    // 253.
    p.selections[5] = uint8_t(-std::abs(int32_t(int8_t(r[114]))));
    if (colours != nullptr)
        for (int32_t i = 0; i < kHostessColours; ++i)
            for (int32_t k = 0; k < 4; ++k) colours[i][k] = float(Read16(r + 2 * (4 * i + k))) / 16384.0f;
}

uint64_t CHumanDraw::GetHostessDrawFlags(const uint8_t partKey[32], uint64_t w, bool edit) {
    const int32_t h = GetHostessIndex(partKey);
    // Only bits 0 to 17, 20 and 31 of the incoming word survive. Bits 21 to 29 are cleared here
    // and in the stored flags, so the selections alone decide them.
    const uint64_t kept = w & 0x8013FFFFu;
    if (h >= kHostessCount) return kept;
    const HostessParam& p = GetHostessParam(edit ? kHostessEditEntry : h);
    uint64_t out = kept | p.flags;
    // Bit for each selection slot; -1 marks a slot without one. A selection of 255 means none:
    // slot 0 holding 3 sets bit 21, holding 255 it does not.
    static const int8_t kBits[10] = {21, -1, 27, 22, 23, 24, 26, 25, 28, 29};
    for (int i = 0; i < 10; ++i)
        if (kBits[i] >= 0 && p.selections[i] != 255) out |= uint64_t(1) << kBits[i];
    return out;
}

// Within a group, b replaces a as a whole: bit 41 in a and bit 43 in b leave only bit 43. A group
// that b leaves empty keeps a's bits, so the order of the arguments matters.
uint64_t CHumanDraw::MergeDrawFlagWords(uint64_t a, uint64_t b) {
    auto bits = [](std::initializer_list<int> list) {
        uint64_t m = 0;
        for (int i : list) m |= uint64_t(1) << i;
        return m;
    };
    const uint64_t groups[4] = {bits({30, 53, 54, 55, 56}), bits({41, 42, 43, 44, 45, 46}), bits({57, 58, 59}),
                                bits({18, 19, 63})};
    for (uint64_t g : groups)
        if ((b & g) != 0) a &= ~g;
    return a | b;
}

// One component above zero, the fourth included, makes the set non-empty; negative values count as
// empty.
bool CHumanDraw::AreDressColoursEmpty(const float (*colours)[4]) {
    if (colours == nullptr) return true;
    for (int32_t i = 0; i < kHostessColours; ++i)
        for (int32_t k = 0; k < 4; ++k)
            if (colours[i][k] > 0.0f) return false;
    return true;
}

// Writes rows 0 to 10, so the array needs at least eleven. Hostess 10 differs only in rows 0 and
// 10.
void CHumanDraw::SetDefaultDressColours(int32_t h, float (*c)[4]) {
    using human_draw_hostess::SetColour;
    if (c == nullptr) return;
    if (h == 10)
        SetColour(c[0], 35.0f / 360, 0, 0, 1);
    else
        SetColour(c[0], 35.0f / 360, 0.4f, 0.125f, 1);
    SetColour(c[1], 0, 0, 0, 1);
    SetColour(c[2], 0, 0, 0, 0.7f);
    SetColour(c[3], 31.0f / 360, 1.0f, 0.775f, 1);
    SetColour(c[4], 5.0f / 360, 0.75f, 0.325f, 0.7f);
    SetColour(c[5], 26.0f / 360, 0.83f, 0.15f, 1);
    SetColour(c[6], 22.0f / 360, 0.44f, 0.095f, 1);
    SetColour(c[7], 26.0f / 360, 0.83f, 0.15f, 1);
    SetColour(c[8], 0, 0, 0.5f, 1);
    SetColour(c[9], 0, 0, 0.5f, 1);
    SetDefaultHairColour(h, c);
}

void CHumanDraw::SetDefaultHairColour(int32_t h, float (*c)[4]) {
    if (c == nullptr) return;
    if (h == 10)
        human_draw_hostess::SetColour(c[10], 40.0f / 360, 0.1f, 0.175f, 1);
    else
        human_draw_hostess::SetColour(c[10], 35.0f / 360, 0.15f, 0.2f, 1);
}

// Hair 0 gives null for hostesses without their own hair model; the IsCustom test also keeps h - 7
// inside g_ownHair.
const char* GetHostessHairName(int32_t h, uint8_t hair) {
    using namespace human_draw_hostess;
    EnsureBuilt();
    if (hair != 0) return hair < kHostessHairRows ? kHair[hair] : nullptr;
    return IsCustom(h) ? g_ownHair[h - 7] : nullptr;
}

// The hostess matters only for dress 255; other dresses are shared by all.
const char* GetHostessDressName(int32_t h, uint8_t dress) {
    using namespace human_draw_hostess;
    EnsureBuilt();
    if (dress == 255) return h >= 0 && h < kHostessCount ? g_bodies[h] : nullptr;
    return dress < kHostessDressRows ? kDress[dress] : nullptr;
}

// Writes indices into names, in the order bodies, faces, "c_ct_" parts, hair, the rest, keeping
// the input order within each group. {"c_ft_ch_long_01", "c_ft_yui", "c_bt_yui"} gives 2, 1, 0.
// Parts past the sixteenth are dropped, and out needs room for the others.
uint32_t OrderHostessParts(const char* const* names, uint32_t count, uint32_t* out) {
    if (count > 16) count = 16;
    bool taken[16] = {};
    uint32_t n = 0;
    auto take = [&](auto test) {
        for (uint32_t i = 0; i < count; ++i)
            if (!taken[i] && names[i] != nullptr && test(names[i])) {
                taken[i] = true;
                out[n++] = i;
            }
    };
    take([](const char* s) { return std::strstr(s, "c_bt_") != nullptr; });
    // Hair names contain "c_ft_" too, so they are excluded here; otherwise this pass would take
    // them along with the faces.
    take([](const char* s) { return std::strstr(s, "c_ft_") != nullptr && std::strstr(s, "c_ft_ch") == nullptr; });
    take([](const char* s) { return std::strstr(s, "c_ct_") != nullptr; });
    take([](const char* s) { return std::strstr(s, "c_ft_ch") != nullptr; });
    take([](const char*) { return true; });
    for (uint32_t i = 0; i < count; ++i)
        if (!taken[i]) out[n++] = i;  // parts without a name keep their place at the end
    return n;
}
