/*
 * AddChapter finds a chapter's group in the scenario data through its flag name and turns the
 * group's viewable movies into one row of scenes, which the getters then read by row and slot.
 * QueueScenesFrom goes back from a row to the group and pushes movies into the replay queue.
 * RecordViewedBits and ApplyViewedBits carry progress between the scenario manager and the words
 * in the system data; they walk the groups themselves and need no rows. Throughout, a scenario id
 * is the group number in the high 16 bits and the index within the group in the low 16.
 */
#include "src/action/gallery_scene_list.h"

#include <cstdio>

#include "src/action/action_manager.h"
#include "src/mission/mission_globals.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/system_data.h"

// The array size comes from the header constant: an extra row fails to compile, while a missing
// one leaves a pair of null pointers at the end.
const MovieChapterRow MovieChapterTable[kMovieChapterCount] = {
    {"p11", "P1C1_開始"},
    {"p12", "P1C2_開始"},
    {"p13", "P1C3_開始"},
    {"p14", "P1C4_開始"},
    {"p21", "Interlude1_25年前計画前日"},
    {"p22", "P2C2_開始"},
    {"p23", "P2C3_開始"},
    {"p24", "P2C4_開始"},
    {"p31", "P3C1_開始"},
    {"p32", "P3C2_開始"},
    {"p33", "P3C3_開始"},
    {"p34", "P3C4_開始"},
    {"p41", "P4C1_開始"},
    {"p42", "P4C2_開始"},
    {"p43", "P4C3_開始"},
    {"p44", "P4C4_開始"},
    {"p51", "LastChapter_開始"},
    {"pa1", "SUB_A01_オーサ開始"},
    {"pa2", "SUB_A02_オーサ開始"},
    {"pb1", "SUB_B01_オーサ開始"},
    {"pb2", "SUB_B02_チェイス開始"},
    {"pc1", "SUB_C01_バトル01開始"},
    {"pc2", "SUB_C02_（AUTH）_ロシアンルーレット_開始"},
    {"pd1", "SUB_D01_オーサ開始"},
    {"pd2", "SUB_D02_オーサ開始"},
    {"p59", "COMMON_スタッフロール"},
};

namespace {
namespace gallery_scene_list {

constexpr uint32_t kMaxApplyScenarios = 64;

CScenarioManager* Scenarios() { return g_pScenarioManager; }

// IsMovie and Param use the manager without a test, so their callers check it for null first.
bool IsMovie(uint32_t id) { return Scenarios()->GetScenarioKind(id) == kMovieScenarioKind; }
int32_t Param(uint32_t id, int32_t parameter) { return Scenarios()->GetScenarioParamInt(id, parameter, 0); }

// The index of the file's group with the number, or -1.
int32_t FindGroup(const CFileBase* file, uint32_t number) {
    const uint32_t groups = ScenarioDataGroupCount(file);
    for (uint32_t n = 0; n < groups; ++n) {
        uint32_t groupNumber = 0;
        if (ScenarioDataGroup(file, n, nullptr, nullptr, &groupNumber) && groupNumber == number)
            return static_cast<int32_t>(n);
    }
    return -1;
}

}  // namespace gallery_scene_list
}  // namespace

// Parameter 47 equal to 1 opens a scene regardless of progress. The story flag opens the ids whose
// top byte is 3, and everything else depends on the scenario manager.
int32_t IsSceneViewable(uint32_t id) {
    CScenarioManager* scenarios = gallery_scene_list::Scenarios();
    if (scenarios == nullptr) return 0;
    if (gallery_scene_list::Param(id, 47) == 1) return 1;
    if (CScenarioState::TestNamedFlag(kGalleryStoryOpenSlot, 1) != 0 && id >= 0x3000000 && id <= 0x3FFFFFF) return 1;
    return scenarios->IsScenarioOpen(id);
}

void GallerySceneList::AddChapter(int32_t chapter, const char* flagGroup) {
    CScenarioManager* scenarios = gallery_scene_list::Scenarios();
    if (scenarios == nullptr || scenario_data == nullptr) return;
    const int32_t found = scenarios->FindScenarioByFlagName(flagGroup);
    if (found == -1) return;
    // The shift leaves the group number: id 0x04010003 belongs to group 0x0401.
    const int32_t groupIndex = gallery_scene_list::FindGroup(scenario_data, static_cast<uint32_t>(found) >> 16);
    if (groupIndex < 0) return;
    if (row_count >= kMaxRows) {
        std::fprintf(stderr, "gallery: more than %u chapters, chapter %d left out\n", kMaxRows, chapter);
        return;
    }
    uint32_t count = 0, number = 0;
    ScenarioDataGroup(scenario_data, static_cast<uint32_t>(groupIndex), &count, nullptr, &number);
    // The row is filled in place but becomes part of the list only when row_count grows at the
    // end. A chapter without a viewable movie therefore leaves no row, and the next chapter
    // overwrites what was written.
    Row& row = rows[row_count];
    row.record_index = static_cast<uint32_t>(groupIndex);
    row.row_number = static_cast<uint32_t>(chapter);
    row.entry_count = 0;
    int32_t j = 0;
    bool taken = false;
    int32_t lastTaken = 0;
    // The index has only 16 bits in the id; a larger k would run into the group number.
    for (uint32_t k = 0; k < count && k <= 0xFFFF; ++k) {
        const uint32_t c = number << 16 | k;
        if (!gallery_scene_list::IsMovie(c) || IsSceneViewable(c) == 0) continue;
        const int32_t e = gallery_scene_list::Param(c, 54);
        // Consecutive scenarios sharing one parameter 54 form one scene.
        const bool add = e == -1 || !taken || e != lastTaken;
        // Parameter 54 values 5, 5, -1, 6 give three entries at positions 0, 2 and 3, since -1
        // marks a scene of its own. The taken flag is needed because lastTaken starts at 0, which
        // would otherwise swallow a first scene whose value is 0.
        if (e != -1 && add) {
            taken = true;
            lastTaken = e;
        }
        if (add) {
            if (row.entry_count < kMaxEntries) {
                row.entries[row.entry_count++] = Entry{j, c};
            } else {
                std::fprintf(stderr, "gallery: chapter %d has more than %u scenes, the rest left out\n", chapter,
                             kMaxEntries);
            }
        }
        // The position counts each viewable movie, also one merged into the scene before it or
        // left out because the row is full.
        ++j;
    }
    if (j != 0) ++row_count;
}

// The getters accept any row and slot. Outside the list they return -1, 0 or null, so a caller can
// probe without asking for the counts first.
int32_t GallerySceneList::GetPosition(uint32_t row, uint32_t slot) const {
    return row < row_count && slot < rows[row].entry_count ? rows[row].entries[slot].position : -1;
}

uint32_t GallerySceneList::GetScenarioId(uint32_t row, uint32_t slot) const {
    return row < row_count && slot < rows[row].entry_count ? rows[row].entries[slot].scenario_id : 0;
}

const char* GallerySceneList::GetTitle(uint32_t row, uint32_t slot) const {
    if (gallery_scene_list::Scenarios() == nullptr || row >= row_count || slot >= rows[row].entry_count) return nullptr;
    return gallery_scene_list::Scenarios()->GetScenarioParamText(rows[row].entries[slot].scenario_id, 13, 0);
}

const char* GallerySceneList::GetThumbnailName(uint32_t row, uint32_t slot) const {
    if (gallery_scene_list::Scenarios() == nullptr || row >= row_count || slot >= rows[row].entry_count) return nullptr;
    const uint32_t id = rows[row].entries[slot].scenario_id;
    // Parameter 27 is the preferred name, and parameter 12 serves when it has no text.
    if (const char* name = gallery_scene_list::Scenarios()->GetScenarioParamText(id, 27, 0)) return name;
    return gallery_scene_list::Scenarios()->GetScenarioParamText(id, 12, 0);
}

uint32_t GallerySceneList::GetSceneCount(uint32_t row) const {
    return row < row_count ? static_cast<uint32_t>(rows[row].entry_count) : 0;
}

int32_t GallerySceneList::GetChapter(uint32_t row) const {
    return row < row_count ? static_cast<int32_t>(rows[row].row_number) : -1;
}

void GallerySceneList::QueueScenesFrom(uint32_t rowIndex, uint32_t slot, bool all) const {
    if (gallery_scene_list::Scenarios() == nullptr || rowIndex >= row_count || slot >= rows[rowIndex].entry_count)
        return;
    const Row& row = rows[rowIndex];
    const Entry& p = row.entries[slot];
    const int32_t b = gallery_scene_list::Param(p.scenario_id, 54);
    uint32_t count = 0, number = 0;
    if (!ScenarioDataGroup(scenario_data, row.record_index, &count, nullptr, &number)) return;
    int32_t i = 0;
    bool started = false;
    for (uint32_t k = 0; k < count && k <= 0xFFFF; ++k) {
        const uint32_t c = number << 16 | k;
        if (!gallery_scene_list::IsMovie(c)) continue;
        // With all set, the run starts at the group's first movie, and the slot only has to be a
        // valid one.
        if (!started && (all || i == p.position)) started = true;
        if (started) {
            // The run ends at the first movie that isn't viewable instead of skipping it. Without
            // all it also ends where parameter 54 changes: from a scene with values 5, 5, 6 the
            // first two movies are queued.
            if ((!all && gallery_scene_list::Param(c, 54) != b) || IsSceneViewable(c) == 0) break;
            PushReplayEntry(static_cast<int32_t>(row.row_number), i, c);
            // Neighbouring movies with -1 compare as equal although each is a separate scene, so
            // the run must stop after one.
            if (!all && b == -1) break;
        }
        ++i;
    }
}

void GallerySceneList::RecordViewedBits() const {
    CScenarioManager* scenarios = gallery_scene_list::Scenarios();
    if (scenarios == nullptr) return;
    const uint32_t groups = ScenarioDataGroupCount(scenario_data);
    int32_t w = 0;
    for (uint32_t g = 0; g < groups; ++g) {
        uint32_t count = 0, number = 0;
        int32_t kind = 0;
        ScenarioDataGroup(scenario_data, g, &count, &kind, &number);
        if (kind != kGalleryGroupKind) continue;
        // The word index moves on for every gallery group, even one without a word, so it keeps
        // counting groups. Other kinds of group take no index.
        uint32_t* word = CSystemData::ViewedWord(g_pSystemData, w++);
        if (word == nullptr) continue;  // more groups than the system data keeps words for
        // Bits are handed out from the top, and n grows only when one is set: three recorded
        // movies set 0xE0000000. Bits are only added, so earlier records stay, and the limit of 32
        // keeps the shift in range.
        int32_t n = 0;
        for (uint32_t k = 0; k < count && k <= 0xFFFF && n < 32; ++k) {
            const uint32_t c = number << 16 | k;
            if (!gallery_scene_list::IsMovie(c) || gallery_scene_list::Param(c, 47) != 0) continue;
            const bool storyOpen = CScenarioState::TestNamedFlag(kGalleryStoryOpenSlot, 1) != 0 && (c >> 24) == 3;
            if (!storyOpen && scenarios->IsScenarioOpen(c) == 0) continue;
            *word |= 1u << (31 - n);
            ++n;
        }
    }
}

void GallerySceneList::ApplyViewedBits() const {
    CScenarioManager* scenarios = gallery_scene_list::Scenarios();
    if (scenarios == nullptr) return;
    // The flag stays up for the whole walk and is lowered after it. The loops leave no other way
    // out, and an early return added here would have to clear it too.
    scenarios->m_bulkFlag = 1;
    const uint32_t groups = ScenarioDataGroupCount(scenario_data);
    uint32_t i = 0;
    for (uint32_t g = 0; g < groups; ++g) {
        uint32_t count = 0, number = 0;
        int32_t kind = 0;
        ScenarioDataGroup(scenario_data, g, &count, &kind, &number);
        if (kind != kGalleryGroupKind) continue;
        uint32_t movies[gallery_scene_list::kMaxApplyScenarios];
        uint32_t collected = 0;
        for (uint32_t k = 0; k < count && k <= 0xFFFF && collected < gallery_scene_list::kMaxApplyScenarios; ++k) {
            const uint32_t c = number << 16 | k;
            if (gallery_scene_list::IsMovie(c)) movies[collected++] = c;
        }
        const uint32_t* word = CSystemData::ViewedWord(g_pSystemData, static_cast<int32_t>(i));
        uint32_t b = word != nullptr ? *word : 0;
        // This is the first id of the range still to complete, built from the count of gallery
        // groups so far: the third one, with i at 2, starts at 0x04020000.
        uint32_t c = (i | 0x400) << 16;
        for (uint32_t k = 0; k < collected && k < 32 && b != 0; ++k) {
            const uint32_t bit = 1u << (31 - k);
            if ((b & bit) == 0) continue;
            // Each range begins just after the last completed movie. In the first group, with
            // movies at indices 2 and 5 and both bits set, the calls cover 0x04000000 to
            // 0x04000002 and then 0x04000003 to 0x04000005. With only the second bit set, a single
            // call covers 0x04000000 to 0x04000005.
            scenarios->CompleteUpTo(c, movies[k]);
            // Clearing each handled bit lets the loop stop as soon as none is left.
            b &= ~bit;
            c = movies[k] + 1;
        }
        ++i;
    }
    scenarios->m_bulkFlag = 0;
}

int32_t MovieWindowHasNoNewScenes(const GallerySceneList* list) {
    if (list == nullptr || list->row_count == 0) return 1;
    const uint32_t rows = list->row_count < 3 ? static_cast<uint32_t>(list->row_count) : 3;
    // The unlock bits are addressed by row and slot, not by scenario id, so the answer depends on
    // the order in which the chapters were added.
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t s = 0; s < list->rows[r].entry_count; ++s)
            if (CSystemData::TestUnlockBit(g_pSystemData, static_cast<int32_t>(r), static_cast<int32_t>(s)) == 1)
                return 0;
    return 1;
}

// No chapter is added to this temporary list, because recording reads the groups and not the rows.
// The same holds for applying below.
void RecordViewedScenes() {
    GallerySceneList list;
    list.RecordViewedBits();
}

void ApplyViewedBitsToScenario() {
    GallerySceneList list;
    list.ApplyViewedBits();
}

void OpenMovieWindow() {
    if (GetActionById(kMovieWindowActionId) == nullptr) CreateAction(kMovieWindowActionId, GetActionById(1));
}
