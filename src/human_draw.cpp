/*
 * Chooses which human draw loads next and which model, height, list entry or name a human gets. A
 * load round starts with BeginLoadSelection, takes one OfferForLoad per draw and ends with
 * LoadSelected, all sharing g_selection. The other functions keep no state here, though some draw
 * from the shared Random15 generator, so their call order affects later results.
 */
#include "src/human_draw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "src/fighter/name_key.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"


namespace {
namespace human_draw_main {

constexpr int32_t kStageActionId = 7;

// The time-of-day index of the loaded stage (0 night, 1 day, 2 evening, 3 special); -1 without a stage.
int32_t StageTimeOfDayIndex() {
    // The cast gives null both for a missing action and for one of another type; a stage id of -1
    // also counts as no stage.
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr && stage->m_stageId != -1 ? stage->timeOfDay : -1;
}

struct LoadSelection {
    uint8_t busy = 0;
    // Starts at 1, so a round without offers reports ready.
    uint8_t allReady = 1;
    // Not owned; ForgetForLoad drops it when a draw must no longer be loaded.
    CHumanDraw* selected = nullptr;
    float nearest = std::numeric_limits<float>::max();
};
LoadSelection g_selection;

bool EndsWith(const char* s, const char* tail) {
    const size_t n = std::strlen(s), m = std::strlen(tail);
    // The length test comes first, or the pointer could land before the start of s.
    return n >= m && std::strcmp(s + n - m, tail) == 0;
}
bool KeyIs(const uint8_t* key, const char* name) {
    uint8_t k[32];
    return std::memcmp(key, MakeNameKey(k, name), 32) == 0;
}

}  // namespace human_draw_main
}  // namespace

// ---- load selection

void CHumanDraw::BeginLoadSelection() { human_draw_main::g_selection = {}; }

uint8_t CHumanDraw::OfferForLoad(CHumanDraw* draw, float squaredDistance) {
    auto& sel = human_draw_main::g_selection;
    if (draw == nullptr) return sel.allReady;
    const int32_t s = UpdateLoadState(draw);
    // One draw in state 1 blocks loading for the whole round, even if a candidate was chosen
    // before it. Otherwise the nearest draw in state 0 wins, and the first offered wins a tie:
    // squared distances 90, 40, 40 select the second.
    if (sel.busy == 0) {
        if (s == 1) {
            sel.busy = 1;
        } else if (s == 0 && (sel.selected == nullptr || squaredDistance < sel.nearest)) {
            sel.selected = draw;
            sel.nearest = squaredDistance;
        }
    }
    // Tested after UpdateLoadState, so the state it leaves is the one that counts.
    if (sel.allReady == 1 && draw->m_state != kReady) sel.allReady = 0;
    return sel.allReady;
}

uint8_t CHumanDraw::LoadSelected() {
    auto& sel = human_draw_main::g_selection;
    if (sel.busy == 0 && sel.selected != nullptr) {
        UpdateDrawObjects(sel.selected);
        UpdateLoadState(sel.selected);
    }
    // Still the answer gathered from the offers; a draw that becomes ready just above shows up in
    // the next round.
    return sel.allReady;
}

void CHumanDraw::ForgetForLoad(const CHumanDraw* draw) {
    auto& sel = human_draw_main::g_selection;
    if (draw == nullptr || sel.selected != draw) return;
    // The runner-up was not kept, so nothing is loaded this round unless another draw is offered
    // afterwards.
    sel.selected = nullptr;
    sel.nearest = std::numeric_limits<float>::max();
}

CHumanDraw* CHumanDraw::SelectedForLoad() {
    auto& sel = human_draw_main::g_selection;
    return sel.busy == 0 ? sel.selected : nullptr;
}

// ---- model choice

int32_t CHumanDraw::GetPartKind(const uint8_t key[32]) {
    // The name text starts at the key's third byte. A leading b decides at once; otherwise the
    // name's third character does, so "c_am_hodan" gives 1 and "c_cm_hodan" gives 0.
    const char* name = reinterpret_cast<const char*>(key + 2);
    if (name[0] == 'b' || name[0] == 'B') return 5;
    // Keeps name[2] from being read past the end of a shorter name.
    if (name[0] == 0 || name[1] == 0) return 0;
    switch (name[2]) {
    case 'b': return 3;
    case 'f': return 4;
    case 'a': return 1;
    default: return 0;
    }
}

int32_t CHumanDraw::GetBodyType(const char* name) {
    if (name == nullptr) return 0;
    if (human_draw_main::EndsWith(name, "_norm")) return 0;
    if (human_draw_main::EndsWith(name, "_mus")) return 1;
    if (human_draw_main::EndsWith(name, "_fat")) return 2;
    return 0;
}

// Returns a row of HumanHeightTable, not centimetres. The code is 0 for the default row, 0xFFFF to
// take the height from info, or else a height in centimetres.
int32_t CHumanDraw::ChooseHeightClass(int32_t code, int32_t c, const human_draw::CHumanInfo* info) {
    int32_t first, last, def;
    if (c >= 0 && c <= 55 && c != 11 && c != 39) {
        first = 8, last = 21, def = 16;
    } else if (c == 11 || c == 39) {
        first = 0, last = 7, def = 5;
    } else if (c >= 56 && c <= 87) {
        first = 0, last = 7, def = 5;
        // Done before the 0xFFFF case, so a height of 185 that comes from info is not replaced.
        if (code == 185) code = 130;
    } else {
        return 16;
    }
    if (code == 0) return def;
    if (code == 0xFFFF) {
        if (info == nullptr) return def;
        // Both are read first: the variation takes its own draw from the shared generator even when the height
        // is undefined and a random row is drawn after it.
        const int32_t height = info->GetHeight();
        const int32_t variation = info->GetHeightVariation();
        if (height == 0xFFFF) {
            if (c == 11 || c == 39) return 4 + Random15() % 3;
            if (c == 23 || c == 51) return 8 + Random15() % 4;
            // The limits are cumulative: rows 11, 12, 13, 15, 16 and 17 get about 10, 30, 35, 15,
            // 8 and 2 percent. A p of 42 gives row 13.
            const int32_t p = Random15() % 100;
            if (p < 10) return 11;
            if (p < 40) return 12;
            if (p < 75) return 13;
            if (p < 90) return 15;
            if (p < 98) return 16;
            return 17;
        }
        code = variation != 0xFFFF ? height + variation : height;
    }
    // Nearest row within first to last; because of <=, the later row wins when two are equally
    // close.
    int32_t best = first;
    for (int32_t row = first; row <= last; ++row)
        if (std::abs(HumanHeightTable[row].centimetres - code) <= std::abs(HumanHeightTable[best].centimetres - code))
            best = row;
    return best;
}

int32_t CHumanDraw::PickHumanListEntry(const human_draw::CHumanList* list, float x) {
    const uint32_t count = list != nullptr ? list->EntryCount() : 0;
    if (count == 0) return -1;
    const float total = list->TotalWeight();
    if (total != 0.0f) {
        // Weights are compared as running sums: with 1, 3, 4 and a total of 4, x = 0.5 looks for 2
        // and picks entry 1.
        for (uint32_t i = 0; i < count; ++i)
            if (list->EntryWeight(i) >= total * x) return int32_t(i);
        return int32_t(count - 1);
    }
    // With no weights every entry is equally likely; x = 1 with four entries gives 4, which is
    // clamped to 3.
    const auto i = int32_t(std::floor(float(count) * x));
    return i < 0 ? 0 : (i > int32_t(count) - 1 ? int32_t(count) - 1 : i);
}

int32_t CHumanDraw::GetStoryStage() {
    if (!CScenarioState::Exists()) return 0;
    for (int32_t i = 0; i < 16; ++i)
        if (CScenarioState::TestNamedFlag(21 + 2 * i, 1) == 0) return i;
    return 0;
}

// Returns either the caller's own pointer or a string literal, so the result must not be freed and
// may live only as long as the argument.
const char* CHumanDraw::ResolveSceneSetName(const char* name) {
    using human_draw_main::KeyIs;
    if (name == nullptr) return name;
    uint8_t key[32];
    MakeNameKey(key, name);
    if (KeyIs(key, "HAZURO_1ST_ADV") || KeyIs(key, "HAZURO_1ST_BTL")) return "HAZURO_WALKER";
    // Without a stage the index is -1, which selects the plain name.
    if (KeyIs(key, "VESSAL_1ST_ADV") || KeyIs(key, "VESSAL_1ST_BTL") || KeyIs(key, "VESSAL_WALKER"))
        return human_draw_main::StageTimeOfDayIndex() == 0 ? "VESSAL_WALKER_NGT" : "VESSAL_WALKER";
    static const char* const kAdv[4] = {"c_cm_hodan", "c_cm_sekimon", "c_cm_torigai", "c_cm_minegawa"};
    static const char* const kAuth[4] = {"c_am_hodan", "c_am_sekimon", "c_am_torigai", "c_am_minegawa_185"};
    const int32_t p = GetCurrentProtagonist();
    // Protagonists are 0-3; any other index keeps the scene-set name.
    if (KeyIs(key, "PLAYER_ADV")) return p >= 0 && p < 4 ? kAdv[p] : name;
    if (KeyIs(key, "PLAYER_AUTH")) return p >= 0 && p < 4 ? kAuth[p] : name;
    return name;
}

int32_t CHumanDraw::IsProtagonistKind(const human_draw::CHumanInfo* info) {
    if (info == nullptr) return 0;
    const int32_t k = human_draw::CHumanInfo::GetKindCode(info);
    return k == 0 || k == 3 || k == 4 || k == 5 ? 1 : 0;
}

bool CHumanDraw::CheckColourIndex(const uint8_t key[32], int32_t* colourIndex, int32_t* colourTotal) {
    int32_t n = 1, b = 0;
    // For an unknown element the colour index stays as it was and the total becomes 99. Either
    // output pointer may be null.
    if (!LookupElement(key, &n, &b)) {
        if (colourTotal != nullptr) *colourTotal = 99;
        return false;
    }
    if (colourIndex != nullptr && !IsColourIndexValid(*colourIndex, n, b)) *colourIndex = 0;
    if (colourTotal != nullptr) *colourTotal = n + b;
    return true;
}

int32_t CHumanDraw::GetInfoClassForName(const uint8_t nameKey[32]) {
    const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(nameKey);
    return info != nullptr ? info->GetClass() : 10;
}

uint8_t CHumanDraw::GetVoiceKind() {
    // The value is dropped, but the draw advances the shared generator, so removing it would shift
    // later random results.
    if (m_id == -1) Random15();
    return m_info != nullptr ? m_info->GetVoiceKind() : 0;
}

uint8_t CHumanDraw::GetVoiceKindForName(const uint8_t nameKey[32]) {
    const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(nameKey);
    return info != nullptr ? info->GetVoiceKind() : 0;
}

bool CHumanDraw::NameExists(const uint8_t key[32]) {
    const human_draw::CHumanList* list = human_draw::CHumanList::FindByName(key);
    // An empty list does not count by itself; the name must then belong to an info.
    if (list != nullptr && list->EntryCount() != 0) return true;
    return human_draw::CHumanInfo::FindByName(key) != nullptr;
}

void CHumanDraw::CopyColoursFrom(const CHumanDraw& other) {
    if (&other == this) return;
    m_colourScale = other.m_colourScale;
    for (int i = 0; i < 4; ++i) m_effectColour[i] = other.m_effectColour[i];
}
