// The area ambience table (stage, time of day, weather → AIX and ADX ambience names), music requests, the
// stages where battle music may take over the ADX stream, and the placing of a request and the ambience
// on the two stream kinds.
#include <cstring>

#include "engine/base/path.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"
#include "src/action/action_manager.h"

namespace {
namespace bgm_area {

constexpr int32_t kStreamRangeManagerId = 119;
constexpr const char* kSilent = "amb_silent_hayou.aix";

// Stages whose ambience is one fixed AIX name (and sometimes a fixed ADX name).
struct FixedRow {
    int16_t stage;
    const char* aix;
    // Null leaves the ADX output empty, since Put skips a null name.
    const char* adx;
};
// GetAreaAmbienceNames searches these rows before its switch and stops at the first match, so a
// stage entered here no longer reaches a case of its own there.
constexpr FixedRow kFixedRows[] = {
    {3, "amb_summit.aix", nullptr},        {6, "amb_bantum.aix", nullptr},
    {7, "amb_shellac.aix", nullptr},       {8, "amb_battig.aix", nullptr},
    {9, "amb_billiard.aix", nullptr},      {11, "amb_k_bowling.aix", nullptr},
    {114, "amb_k_bowling.aix", nullptr},   {12, "amb_brand.aix", nullptr},
    {13, "amb_buki.aix", nullptr},         {25, "amb_buki.aix", nullptr},
    {14, "amb_burger.aix", nullptr},       {15, "amb_caba_gem.aix", nullptr},
    {16, "amb_caba_gleam.aix", nullptr},   {17, "amb_casino.aix", nullptr},
    {18, "amb_casino.aix", nullptr},       {19, "amb_k_game.aix", nullptr},
    {20, "amb_k_game.aix", nullptr},       {21, "amb_konbini01.aix", nullptr},
    {22, "amb_konbini01.aix", nullptr},    {23, "amb_konbini01.aix", nullptr},
    {24, "amb_konbini01.aix", nullptr},    {35, "amb_gesui.aix", nullptr},
    {36, "amb_gesui02.aix", nullptr},      {43, "amb_ice.aix", nullptr},
    {56, "amb_karaoke.aix", nullptr},      {60, "amb_koma_chika.aix", nullptr},
    {61, "amb_koma_chika.aix", nullptr},   {62, "amb_billtop.aix", nullptr},
    {69, "amb_billtop.aix", nullptr},      {63, "amb_mahjong.aix", nullptr},
    {65, "amb_gyudon.aix", nullptr},       {66, "amb_gyudon.aix", nullptr},
    {67, "amb_sai_hiroma.aix", "amb_monitor_room.adx"},
    {74, "amb_keimusyo_niwa.aix", "amb_keimusyo_st.adx"},
    {75, "amb_keimusyo.aix", nullptr},     {77, "amb_keimusyo.aix", nullptr},
    {76, "amb_keimusyo_eat.aix", nullptr}, {78, "amb_pachinko.aix", nullptr},
    {79, "amb_chusya.aix", nullptr},       {81, "amb_cafebar.aix", nullptr},
    {82, "amb_ramen.aix", nullptr},        {88, "amb_shitiya.aix", nullptr},
    {89, "amb_shogi.aix", nullptr},        {90, "amb_snack.aix", nullptr},
    {93, "amb_starlight.aix", nullptr},    {94, "amb_pub_rouka.aix", nullptr},
    {95, "amb_sushi.aix", nullptr},        {99, "amb_toba.aix", nullptr},
    {105, "amb_video.aix", nullptr},       {107, "amb_yakiniku.aix", nullptr},
    {108, "amb_kusuri.aix", nullptr},
    // The three stages with an ambience of their own, named here.
    {38, "amb_stage038.aix", nullptr},     {73, "amb_keisatsu.aix", nullptr},
    {87, "amb_bar.aix", nullptr},
};

// Day, evening and night names of a time-of-day row; the special time (3) has none.
const char* ByTime(int32_t time, const char* day, const char* evening, const char* night) {
    switch (time) {
        case 1: return day;
        case 2: return evening;
        case 0: return night;
        // Put ignores the null, so the output stays empty: stage 5 at time 3 gets neither an AIX
        // nor an ADX name.
        default: return nullptr;
    }
}

// Either pointer may be null, which lets a caller ask for one kind of name. The output buffer must
// hold kBgmNameChars characters, the size passed on here.
void Put(char* out, const char* name) {
    if (out != nullptr && name != nullptr) BgmJoinName(out, kBgmNameChars, "", name);
}

constexpr int32_t kAdxBattleStages[] = {0, 5, 32, 33, 35, 36, 57, 58, 60, 61, 67, 79, 83, 84, 86};

// A missing stage action, or one of another type, counts as time 0, because dynamic_cast yields
// null in both cases.
int32_t StageTimeValue() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    return stage != nullptr ? stage->m_stageTime : 0;
}

}  // namespace bgm_area
}  // namespace

// Fixed rows are tried first, then the stages whose names depend on time, weather, story or
// chance. Both outputs are rewritten on each call, and an empty string means that the stage has no
// ambience of that kind.
void GetAreaAmbienceNames(CActionSoundBGMManager* /*manager*/, int32_t stage, char* aixOut, char* adxOut) {
    using namespace bgm_area;
    // Clearing comes first because Put writes nothing for a null name; without it a caller's old
    // text would pass for the answer.
    if (aixOut != nullptr) aixOut[0] = '\0';
    if (adxOut != nullptr) adxOut[0] = '\0';
    const int32_t time = g_GameTimeOfDay;
    const bool rain = g_GameWeather == 1;
    for (const FixedRow& row : kFixedRows) {
        if (row.stage != stage) continue;
        Put(aixOut, row.aix);
        Put(adxOut, row.adx);
        return;
    }
    switch (stage) {
        case 0:
            // Rain is tested before the time, so a rainy day gets the same names as a rainy night.
            // When dry, only time 0 takes the night names; times 1, 2 and 3 share the day ones.
            Put(aixOut, rain ? "amb_hazuro_yoru_rain.aix" : time == 0 ? "amb_hazuro_yoru.aix" : "amb_hazuro_hiru.aix");
            Put(adxOut, rain            ? "amb_hazuro_yoru_rain_base.adx"
                        : time == 0     ? "amb_hazuro_yoru_base.adx"
                                        : "amb_hazuro_hiru_base.adx");
            return;
        case 2:
            Put(aixOut, IsStoryWindowP1C3Test() || IsStoryWindowP1C3Date() ? "amb_caba_ellise.aix" : "amb_caba_ikusei.aix");
            return;
        case 5:
            Put(aixOut, ByTime(time, "amb_seaside.aix", "amb_seaside_yu.aix", "amb_seaside_yoru.aix"));
            Put(adxOut, ByTime(time, "amb_sea.adx", "amb_sea02.adx", "amb_sea02.adx"));
            return;
        case 29: {
            static const char* const kDiscount[4] = {"amb_discount.aix", "amb_discount_e.aix", "amb_discount_c.aix",
                                                     "amb_discount_k.aix"};
            // The mask keeps the index within 0 to 3: a draw of 6 gives 6 & 3 = 2, the third name.
            // The draw is made anew on each call, so two queries for this stage can return
            // different names.
            Put(aixOut, kDiscount[Random15() & 3]);
            return;
        }
        case 30:
            Put(aixOut, IsStoryWindow1696() ? kSilent : "amb_elnard.aix");
            return;
        case 32:
        case 33:
            Put(aixOut, ByTime(time, "amb_skytop_hiru.aix", "amb_skytop_yu.aix", "amb_skytop_yoru.aix"));
            // This name does not depend on the time, so at time 3 the ADX output is filled while
            // the AIX output stays empty.
            Put(adxOut, "amb_silent_hayou_st.adx");
            return;
        case 34:
            if (IsStoryWindowP3C4Talk() || IsStoryWindowP3C4Confront())
                Put(aixOut, kSilent);
            else
                Put(aixOut, ByTime(time, "amb_futou_hiru.aix", "amb_futou_yu.aix", "amb_futou_yoru.aix"));
            return;
        case 57:
            Put(aixOut, ByTime(time, "amb_sai_hiru.aix", "amb_sai_yu.aix", "amb_sai_yoru.aix"));
            return;
        case 58:
            // The choice follows the stage action's own time value, not g_GameTimeOfDay as in the
            // other cases.
            Put(aixOut, StageTimeValue() == 0 ? "amb_sai_hiroma.aix" : "amb_sai_tika.aix");
            return;
        case 83:
        case 84:
        case 85:
        case 86:
            Put(aixOut, ByTime(time, "amb_okujyo_hiru.aix", "amb_okujyo_yu.aix", "amb_okujyo_yoru.aix"));
            return;
        default:
            Put(aixOut, kSilent);
            return;
    }
}

// Cuts a comma-separated request into at most three names. Each non-null buffer must hold
// kBgmNameChars characters, and parts the request lacks come back empty. A null buffer skips its
// part without shifting the later ones: "a.aix,b.adx" with a null first still puts "b.adx" in
// second.
void SplitMusicRequest(CActionSoundBGMManager* /*manager*/, const char* request, char* first, char* second,
                       char* third) {
    char* parts[3] = {first, second, third};
    for (char* p : parts)
        if (p != nullptr) p[0] = '\0';
    // A null or empty request has no parts (the walk starts at the second character).
    if (request == nullptr || request[0] == '\0') return;
    int32_t part = 0;
    size_t start = 0;
    // The end of the string is handled like a comma and the loop is left only after the copy, so
    // the last part is stored too. In "ab,c" the comma at 2 copies two characters from 0, then the
    // end at 4 copies one from 3.
    for (size_t i = 1;; ++i) {
        const char c = request[i];
        if (c != ',' && c != '\0') continue;
        // More than three parts: the rest is dropped; a long part is cut to its buffer.
        if (part < 3 && parts[part] != nullptr) {
            size_t n = i - start;
            if (n > kBgmNameChars - 1) n = kBgmNameChars - 1;
            std::memcpy(parts[part], request + start, n);
            parts[part][n] = '\0';
        }
        ++part;
        start = i + 1;
        if (c == '\0') break;
    }
}

int32_t IsAdxBattleStage(CActionSoundBGMManager* /*manager*/, int32_t stage) {
    for (int32_t id : bgm_area::kAdxBattleStages)
        if (id == stage) return 1;
    return 0;
}

// Without a name both stream kinds get the area ambience. With one, the extension decides which
// kind the music may take over while the other keeps or regains its ambience. The mode is passed
// on to both play calls.
void CActionSoundBGMManager::StartAreaStreams(const char* name, int32_t mode) {
    const int32_t h = HalfSecond();
    // Both kinds start with a half-second fade; the branch that gives a slot to the requested
    // music sets that slot's fade to 0.
    int32_t aixFade = h, adxFade = h;
    char aixName[kBgmNameChars], adxName[kBgmNameChars];
    // Local copies are used because a request may overwrite one of them below, and the stored area
    // names are needed again when the music gives way to the ambience.
    std::memcpy(aixName, m_areaAixName, sizeof aixName);
    std::memcpy(adxName, m_areaAdxName, sizeof adxName);
    auto* range = dynamic_cast<CActSndstreamRangeManager*>(GetActionById(bgm_area::kStreamRangeManagerId));
    if (name == nullptr || name[0] == '\0') {
        m_adxBattleMusic = 0;
        if (aixName[0] != '\0') {
            SetAixName(aixName, kBgmCategoryArea);
            PlayAixSlot(mode, 0, GetTargetAixVolume(), aixFade);
        } else {
            m_aix.Reset();
        }
        if (adxName[0] != '\0') {
            SetAdxName(adxName, kBgmCategoryArea, 0);
            PlayAdxSlot(mode, 0, GetTargetAdxVolume(), adxFade);
        } else {
            m_adx.Reset();
        }
        if (range != nullptr) range->SetEnabled(1, 1);
    } else {
        char extension[kBgmNameChars];
        // The comparisons below expect the extension without its dot and in lower case.
        vqd::path_get_part(extension, sizeof extension, name, 1);
        int32_t rangeAix = 1, rangeAdx = 1;
        if (std::strcmp(extension, "aix") == 0) {
            m_adxBattleMusic = 0;
            // The local copy takes the requested name too, so that the test before the play calls
            // sees a non-empty AIX name even where the area has none.
            BgmJoinName(aixName, sizeof aixName, "", name);
            SetAixName(name, kBgmCategoryBattleReplacing);
            SetAdxName(adxName, kBgmCategoryArea, 0);
            aixFade = 0;
            rangeAix = 0;
        } else if (std::strcmp(extension, "adx") == 0) {
            // The music may replace the ADX ambience only on the listed stages; there the AIX slot
            // goes on carrying the area's sound beneath it.
            if (IsAdxBattleStage(this, CMissionStack::GetStageId()) != 0) {
                m_adxBattleMusic = 1;
                BgmJoinName(adxName, sizeof adxName, "", name);
                SetAdxName(name, kBgmCategoryBattleReplacing, 0);
                adxFade = 0;
                rangeAdx = 0;
            } else if (m_adx.handle != -1 && snd_stream::IsActive(static_cast<uint32_t>(m_adx.handle)) &&
                       m_adx.category != kBgmCategoryArea) {
                // Reached on an unlisted stage when the ADX slot still has an active stream of
                // another category than area; an area stream is left running. The handle is
                // compared with -1 before the cast, as that value marks no stream.
                StopAdx(h, 1);
            }
            // An earlier .aix request may have left its music's name in this slot, so the area
            // name is put back.
            SetAixName(aixName, kBgmCategoryArea);
            m_aixStartState = 1;
        }
        if (aixName[0] != '\0') {
            PlayAixSlot(mode, 0, GetTargetAixVolume(), aixFade);
            PlayAdxSlot(mode, 0, GetTargetAdxVolume(), adxFade);
        } else {
            m_aix.Reset();
        }
        // The kind taken over by the requested music has its range handling switched off: an .aix
        // request passes 0 and 1, an .adx request on a listed stage 1 and 0.
        if (range != nullptr) range->SetEnabled(rangeAix, rangeAdx);
    }
    if (mode == 0) m_started = 1;
}
