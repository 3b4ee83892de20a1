/*
 * Keeps the story state of a game: flags, conditions, counters and timers, laid out by a binary
 * file and stored for the most part in the save record. The file image is checked and converted in
 * place once, side-story lists are derived from it, and the record, if there is one, is reset. The
 * static entry points then go through Live(), which yields the instance once both image and record
 * are there; without it they use small static tables or do nothing. Flag changes go straight to
 * LiveSet, or wait in a queue that a flush applies as one batch.
 */
#include "src/msg/scenario_state.h"

#include "src/action/action_tutorial.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/system/debug_output.h"
#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/menu/completion_record.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/message_refresh.h"
#include "src/save_data/achievements.h"
#include "src/save_data/coin_locker_keys.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/fighter/player.h"
#include "src/item_inventory.h"
#include "src/map/action_map.h"
#include "src/stage/light_animation.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_prop_anim_extra.h"

namespace scenario_state_file {

// The copy through memcpy puts no alignment demand on `p`. The swap assumes a little-endian host:
// the bytes 00 00 00 37 come back as 55.
uint32_t LoadBe32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}
uint16_t LoadBe16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return __builtin_bswap16(v);
}
// Swapping twice restores the file order, so a field must pass through here exactly once. The
// claim map of ImageCheck guarantees that for table fields.
void SwapWord(uint8_t* p) {
    const uint32_t v = LoadBe32(p);
    std::memcpy(p, &v, 4);
}
void SwapHalf(uint8_t* p) {
    const uint16_t v = LoadBe16(p);
    std::memcpy(p, &v, 2);
}
// A file offset turned self-relative to the field at `at` (0 stays 0).
void Relocate(uint8_t* base, uint32_t at) {
    uint32_t v;  // unsigned: an unused offset of an empty table may hold anything
    std::memcpy(&v, base + at, 4);
    // The subtraction may wrap, which gives a negative distance in two's complement: a target at
    // 64 seen from a field at 80 becomes 0xFFFFFFF0, that is -16.
    if (v != 0) v -= at;
    std::memcpy(base + at, &v, 4);
}

// Bounds checks on the big-endian image before anything is converted. Every table is claimed byte by byte:
// two tables that overlap would convert the same field twice, and a name that runs into a table could lose
// its terminator to the conversion, so both are refused.
struct ImageCheck {
    const uint8_t* data;
    uint32_t size;
    // One byte per image byte, nonzero once the header or a table covers it. Names are tested
    // against it but claim nothing, so two fields may share one string.
    std::vector<uint8_t> claimed;
    ImageCheck(const uint8_t* d, uint32_t n) : data(d), size(n), claimed(n, 0) {}
    // A table of `count` entries of `bytes` each at file offset `at`: inside the image, 4-aligned, apart.
    bool Table(uint32_t at, uint32_t count, uint32_t bytes) {
        // An empty table passes whatever its offset says, because no later loop reads an entry of
        // it.
        if (count == 0) return true;
        // The test against `size` has to come before the subtraction on the next line, which would
        // wrap for an offset past the end.
        if (at == 0 || (at & 3u) != 0 || at >= size) return false;
        // The product is taken in 64 bits: 0x20000000 entries of 8 bytes would come out as 0 in 32
        // bits and pass.
        if (uint64_t(count) * bytes > uint64_t(size - at)) return false;
        // This sum cannot overflow, since the line above has bounded it by `size`.
        const uint32_t end = at + count * bytes;
        for (uint32_t i = at; i < end; ++i)
            if (claimed[i]++ != 0) return false;
        return true;
    }
    // A NUL-terminated name at file offset `at` (0 absent is allowed), outside every table.
    bool Name(uint32_t at) const {
        if (at == 0) return true;
        if (at >= size) return false;
        // The search stops at the end of the image, so a name without a terminator is refused
        // instead of being read beyond the buffer.
        const void* nul = std::memchr(data + at, 0, size - at);
        if (nul == nullptr) return false;
        const uint32_t end = uint32_t(static_cast<const uint8_t*>(nul) - data);
        // The range includes the terminator itself, as a zero byte that belongs to a table field
        // may change place when that field is swapped.
        for (uint32_t i = at; i <= end; ++i)
            if (claimed[i] != 0) return false;
        return true;
    }
};

}  // namespace scenario_state_file

// Checks the whole image first and converts it afterwards, so a false return leaves the buffer as
// it was. After a true return numbers are in host order and offsets are relative to their own
// field, which is the form ScenarioRel is used on in the rest of the code.
bool PrepareScenarioStateImage(uint8_t* data, uint32_t size) {
    using namespace scenario_state_file;
    if (data == nullptr || size < sizeof(ScenarioStateHeader)) return false;
    // A file holds 0 in its conversion word; one that claims to be converted would skip every check.
    if (LoadBe32(data + 4) != 0 || LoadBe32(data) != 1) return false;
    ImageCheck c(data, size);
    // The header is claimed before any table, so a table offset that points into it is refused.
    std::memset(c.claimed.data(), 1, sizeof(ScenarioStateHeader));
    // From byte 8 on the header is pairs of a count and a table offset. These locals stay plain
    // file offsets, so the conversion below can go on using them after the header fields have
    // become relative.
    const uint32_t groups = LoadBe32(data + 8), groupAt = LoadBe32(data + 12);
    const uint32_t conds = LoadBe32(data + 16), condAt = LoadBe32(data + 20);
    const uint32_t timers = LoadBe32(data + 24), timerAt = LoadBe32(data + 28);
    const uint32_t counters = LoadBe32(data + 32), counterAt = LoadBe32(data + 36);
    const uint32_t named = LoadBe32(data + 40), namedAt = LoadBe32(data + 44);
    const uint32_t namedTimers = LoadBe32(data + 48), namedTimerAt = LoadBe32(data + 52);
    const uint32_t namedCounters = LoadBe32(data + 56), namedCounterAt = LoadBe32(data + 60);
    // Timers and counters index fixed areas of the save record. A larger count in the file would
    // make Reset and UpdateTimers run beyond those areas.
    if (timers > scenario_record::kTimerCount || counters > scenario_record::kCounterCount) return false;
    if (!c.Table(groupAt, groups, 16) || !c.Table(condAt, conds, 8) || !c.Table(timerAt, timers, 8) ||
        !c.Table(counterAt, counters, 8) || !c.Table(namedAt, named, 4) || !c.Table(namedTimerAt, namedTimers, 4) ||
        !c.Table(namedCounterAt, namedCounters, 4))
        return false;
    // Every table first, then every name against all of them.
    for (uint32_t g = 0; g < groups; ++g) {
        const uint8_t* e = data + groupAt + 16 * g;
        // Only the low half of the second word is the flag count, so 0x00010005 means 5 flags.
        // Readers of `flagCount` apply the same mask.
        const uint32_t flags = LoadBe32(e + 4) & 0xFFFFu, namesAt = LoadBe32(e + 8), first = LoadBe32(e + 12);
        // LiveTest and LiveSet add `firstBit` to the bit without a further check, so the whole run
        // has to fit the record here. The 64-bit sum keeps a first bit of 0xFFFFFFFF from wrapping
        // to a small number.
        if (uint64_t(first) + flags > scenario_record::kFlagCount || !c.Table(namesAt, flags, 4)) return false;
    }
    for (uint32_t i = 0; i < conds; ++i) {
        const uint8_t* e = data + condAt + 8 * i;
        const uint32_t termAt = LoadBe32(e), terms = LoadBe16(e + 4);
        // The group of each term is checked here but not its bit. LiveTest answers 0 for a bit
        // outside the group, which makes such a condition false.
        if (!c.Table(termAt, terms, 4)) return false;
        for (uint32_t t = 0; t < terms; ++t)
            if (LoadBe16(data + termAt + 4 * t) >= groups) return false;
    }
    for (uint32_t g = 0; g < groups; ++g) {
        const uint8_t* e = data + groupAt + 16 * g;
        const uint32_t flags = LoadBe32(e + 4) & 0xFFFFu, namesAt = LoadBe32(e + 8);
        if (!c.Name(LoadBe32(e))) return false;
        for (uint32_t f = 0; f < flags; ++f)
            if (!c.Name(LoadBe32(data + namesAt + 4 * f))) return false;
    }
    for (uint32_t i = 0; i < timers; ++i)
        if (!c.Name(LoadBe32(data + timerAt + 8 * i))) return false;
    for (uint32_t i = 0; i < counters; ++i)
        if (!c.Name(LoadBe32(data + counterAt + 8 * i))) return false;
    for (uint32_t i = 0; i < named; ++i) {
        // A named flag has to point at an existing group and bit. The flag count is read
        // big-endian here because nothing has been converted yet.
        const uint32_t g = LoadBe16(data + namedAt + 4 * i), bit = LoadBe16(data + namedAt + 4 * i + 2);
        if (g >= groups || bit >= (LoadBe32(data + groupAt + 16 * g + 4) & 0xFFFFu)) return false;
    }
    for (uint32_t i = 0; i < namedTimers; ++i)
        if (LoadBe16(data + namedTimerAt + 4 * i) >= timers) return false;
    for (uint32_t i = 0; i < namedCounters; ++i)
        if (LoadBe16(data + namedCounterAt + 4 * i) >= counters) return false;

    // Everything checked: convert.
    for (uint32_t at = 0; at < 64; at += 4) SwapWord(data + at);
    // The offsets are the second word of each pair, at 12, 20 and so on up to 60. They can be made
    // relative only after the swap above, since the subtraction needs host order.
    for (uint32_t at = 12; at < 64; at += 8) Relocate(data, at);
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t e = groupAt + 16 * g;
        // The entry is swapped before its count and name table offset are read back below, because
        // those reads expect host order.
        for (uint32_t k = 0; k < 16; k += 4) SwapWord(data + e + k);
        uint32_t flags, namesAt;
        std::memcpy(&flags, data + e + 4, 4);
        std::memcpy(&namesAt, data + e + 8, 4);
        for (uint32_t f = 0; f < (flags & 0xFFFFu); ++f) {
            SwapWord(data + namesAt + 4 * f);
            Relocate(data, namesAt + 4 * f);
        }
        // Only the words at 0 and 8 are offsets. The flag count at 4 and the first bit at 12 stay
        // plain numbers.
        Relocate(data, e);
        Relocate(data, e + 8);
    }
    for (uint32_t i = 0; i < conds; ++i) {
        const uint32_t e = condAt + 8 * i;
        SwapWord(data + e);
        SwapHalf(data + e + 4);
        uint32_t termAt;
        uint16_t terms;
        std::memcpy(&termAt, data + e, 4);
        std::memcpy(&terms, data + e + 4, 2);
        // Only the leading 16 bits of a term, its group number, are swapped. The two bytes after
        // it stay as they are in the file.
        for (uint32_t t = 0; t < terms; ++t) SwapHalf(data + termAt + 4 * t);
        Relocate(data, e);
    }
    // Only the name offset of a timer entry is converted; the other four bytes are left as they
    // stand.
    for (uint32_t i = 0; i < timers; ++i) {
        SwapWord(data + timerAt + 8 * i);
        Relocate(data, timerAt + 8 * i);
    }
    for (uint32_t i = 0; i < counters; ++i) {
        const uint32_t e = counterAt + 8 * i;
        SwapWord(data + e);
        SwapHalf(data + e + 4);
        SwapHalf(data + e + 6);
        Relocate(data, e);
    }
    const uint32_t namedTables[3][2] = {{namedAt, named}, {namedTimerAt, namedTimers}, {namedCounterAt, namedCounters}};
    for (const auto& t : namedTables)
        for (uint32_t i = 0; i < t[1]; ++i) {
            SwapHalf(data + t[0] + 4 * i);
            SwapHalf(data + t[0] + 4 * i + 2);
        }
    const uint32_t one = 1;
    // The mark goes in last, when the image is complete. Ready() looks for it, and it also makes a
    // second call on the same image fail: the host-order 1 reads as 0x01000000 big-endian, not as
    // 0.
    std::memcpy(data + 4, &one, 4);
    return true;
}

// The owner pointer is borrowed. The state owns this file object and deletes it in Destroy.
CFileScenarioState::CFileScenarioState(const char* p, CScenarioState* o)
    : CFileBase(p, vqd::eHEAP_CATEGORY_MSG, kFileLoadAllocFlagged, 0), owner(o) {}

void CFileScenarioState::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1) vqd::debug_print("CScenarioState: %s could not be read; no story can start without it\n", path);
    // On failure the owner keeps a null image, so Ready() stays false. On success the state goes
    // on pointing into this file's buffer, which therefore has to last as long as the state uses
    // it.
    if (result != 1 || buffer == nullptr || owner == nullptr) return;
    owner->PrepareData(static_cast<uint8_t*>(buffer), size);
}

// ---- lifetime

void CScenarioState::Create() {
    // A second call keeps the existing state and starts no new load.
    if (s_instance != nullptr) return;
    s_instance = new CScenarioState();
    char path[vqd::kPathChars];
    std::snprintf(path, sizeof(path), "data/scenario%s/scenario_state.bin", GetLanguageSuffix());
    s_instance->file = new CFileScenarioState(path, s_instance);
}

// Replaces any existing state with one that has no file object, so its readiness rests on the
// image alone. The image is used in place and not deleted by Destroy: the caller has to keep it
// alive. The returned state may have refused the image, which Ready() tells.
CScenarioState* CScenarioState::CreateFromImage(uint8_t* image, uint32_t size) {
    Destroy();
    s_instance = new CScenarioState();
    s_instance->PrepareData(image, size);
    return s_instance;
}

void CScenarioState::Destroy() {
    if (s_instance == nullptr) return;
    delete[] s_instance->prefixLengths;
    delete s_instance->file;
    delete s_instance;
    s_instance = nullptr;
}

bool CScenarioState::Ready() const {
    if (data == nullptr || Header()->converted != 1 || Header()->version != 1) return false;
    // A state made from an image has no file to ask. With a file, both the finished load and a
    // result of 1 are required.
    return file == nullptr || (file->IsLoaded() && file->result == 1);
}

bool CScenarioState::IsReady() {
    if (s_instance == nullptr) return s_ready;
    // A state whose file failed to load or was refused is not ready: its flags would live nowhere that a
    // save keeps, so nothing may start on it.
    return s_instance->Ready();
}

// The gate for the static functions. A non-null result means a converted image and a non-null
// record, which is why the Live* methods and the record accessors use Record() without testing it.
CScenarioState* CScenarioState::Live() {
    return s_instance != nullptr && s_instance->Ready() && s_instance->Record() != nullptr ? s_instance : nullptr;
}

uint8_t* CScenarioState::Record() const {
    // With the alternate in use there is no fall back to the save data: a null alternate means no
    // record at all, and Live() then returns null.
    if (useAlternate != 0) return alternate;
    return g_pSaveData != nullptr ? g_pSaveData->m_image : nullptr;
}

// The three accessors add an offset to Record() unchecked, so they may be called only where the
// record is known to exist.
int16_t* CScenarioState::Counters() const { return reinterpret_cast<int16_t*>(Record() + scenario_record::kCountersAt); }
uint32_t* CScenarioState::Values() const { return reinterpret_cast<uint32_t*>(Record() + scenario_record::kValuesAt); }
uint32_t* CScenarioState::Running() const { return reinterpret_cast<uint32_t*>(Record() + scenario_record::kRunningAt); }

const ScenarioGroupEntry* CScenarioState::Group(uint32_t g) const {
    // Null past the last group is relied on: BuildStageTable asks for the group after the last
    // one, and GroupOk turns null into a refusal.
    if (data == nullptr || g >= Header()->groupCount) return nullptr;
    return ScenarioRel<ScenarioGroupEntry>(Header()->groupTable) + g;
}

const char* CScenarioState::FlagName(uint32_t g, uint32_t bit) const {
    const ScenarioGroupEntry* e = Group(g);
    if (e == nullptr || bit >= (e->flagCount & 0xFFFFu)) return nullptr;
    // Two hops: the group leads to an array of offsets, and each of those is relative to its own
    // place in the array. The element therefore has to be used in place, not copied out first.
    return ScenarioRel<char>(ScenarioRel<int32_t>(e->flagNames)[bit]);
}

void CScenarioState::PrepareData(uint8_t* buffer, uint32_t size) {
    // An image already accepted is kept and later calls are ignored, so the derived tables and the
    // record are not rebuilt under a running story.
    if (data != nullptr && Header()->converted == 1) return;
    if (!PrepareScenarioStateImage(buffer, size)) {
        vqd::debug_print("CScenarioState: scenario_state.bin refused (%u bytes); no story can start without it\n", size);
        return;
    }
    data = buffer;
    dataSize = size;
    const uint32_t groups = Header()->groupCount;
    delete[] prefixLengths;
    // At least one element is allocated, zeroed, so the pointer is valid even for a file without
    // groups.
    prefixLengths = new uint32_t[groups > 0 ? groups : 1]();
    for (uint32_t g = 0; g < groups; ++g) {
        const char* name = FlagName(g, 0);
        const char* bar = name != nullptr ? std::strchr(name, '_') : nullptr;
        // Length of the text before the first underscore in the group's first flag name:
        // "SUB_A01_x" gives 3. It is 0 without an underscore, and FindFlagByName then searches the
        // group in full.
        prefixLengths[g] = bar != nullptr ? uint32_t(bar - name) : 0;
    }
    BuildSideStories();
    // Without a record the reset is skipped here, and a record that turns up later has to be reset
    // or loaded by someone else.
    if (Record() != nullptr) Reset();
}

// Finds the groups of each side-story list and the bit in each group that marks the story as done.
// It needs only the image, not the record, as both GetNamedFlag and LiveFindBit read names and
// tables alone.
void CScenarioState::BuildSideStories() {
    sideStoryTotal = 0;
    for (int32_t m = 0; m < kSideStoryLists; ++m) {
        sideStoryFirst[m] = sideStoryLast[m] = sideStoryCount[m] = 0;
        // Two named flags fence each list: 52 and 53 for list 0, 54 and 55 for list 1. The stories
        // are the groups strictly between them, so fences in groups 100 and 112 give 101 to 111,
        // that is 11 stories.
        const ScenarioFlagRef lo = GetNamedFlag(52 + 2 * m), hi = GetNamedFlag(53 + 2 * m);
        if (lo.group < 0 || hi.group < 0) continue;
        const int32_t first = lo.group + 1, last = hi.group - 1;
        // A list that would run backwards or past its 20 entries is refused (left empty).
        if (last < first || last - first + 1 > kSideStoriesPerList) continue;
        sideStoryFirst[m] = uint16_t(first);
        sideStoryLast[m] = uint16_t(last);
        sideStoryCount[m] = uint16_t(last - first + 1);
        sideStoryTotal += sideStoryCount[m];
        for (int32_t k = 0; k < sideStoryCount[m]; ++k) {
            // "SUB_%c%02d_" then the Shift-JIS word for "done".
            char name[32];
            // Story numbers start at 1 while `k` starts at 0: list 1 with k = 4 looks for a name
            // that begins "SUB_B05_". The last word is spelled in bytes because LiveFindBit
            // compares with the file's own encoding.
            std::snprintf(name, sizeof(name), "SUB_%c%02d_\x8A\xAE\x97\xB9", 'A' + m, k + 1);
            sideStoryBit[m][k] = uint8_t(LiveFindBit(uint32_t(first + k), name));
        }
    }
}

// Puts the record and the runtime links into the state of a new story. It does nothing without a
// record or an image.
void CScenarioState::Reset() {
    uint8_t* record = Record();
    if (record == nullptr || data == nullptr) return;
    std::memset(record + scenario_record::kFlagsAt, 0, scenario_record::kFlagBytes);
    EvaluateConditions();
    // Clears the timer values and the 16 bytes that follow them. The links go as well, otherwise
    // UpdateTimers would go on counting timers that were running before.
    std::memset(record + scenario_record::kValuesAt, 0, scenario_record::kTimerCount * 4 + 16);
    std::memset(timerLinks, 0, sizeof(timerLinks));
    std::memset(record + scenario_record::kCountersAt, 0, scenario_record::kCounterCount * 2);
    const ScenarioCounterEntry* limits = ScenarioRel<ScenarioCounterEntry>(Header()->counterTable);
    for (uint32_t n = 0; n < Header()->counterCount; ++n) {
        // Counters start at 0, moved into their limits: limits 3 to 10 start at 3, limits -5 to 10
        // at 0, limits -5 to -2 at -2.
        int32_t v = limits[n].minimum > 0 ? limits[n].minimum : 0;
        if (v > limits[n].maximum) v = limits[n].maximum;
        Counters()[n] = int16_t(v);
    }
    // With both switches off LiveSet writes the bits below without evaluating conditions, running
    // reactions or telling the scenario manager, so the initial flags do not look like story
    // events.
    hooksEnabled = 0;
    notifyEnabled = 0;
    // Built once per state. If the file lacks the run of stage groups the mark stays 0, and the
    // next reset tries again.
    if (stageTableBuilt == 0) {
        BuildStageTable();
        // The stage action that exists now takes the table here; one made later takes it when it is made.
        if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); stage != nullptr && stageTableBuilt != 0)
            stage->TakeFlagGroups(stageGroups);
    }
    for (const auto& entry : stageGroups) {
        // 0xFFFF marks a stage without a twin group. Where there is a twin, all its flags start as
        // set.
        if (entry[1] == 0xFFFF) continue;
        const ScenarioGroupEntry* twin = Group(entry[1]);
        for (uint32_t b = 0; twin != nullptr && b < (twin->flagCount & 0xFFFFu); ++b) LiveSet(entry[1], b, 1);
    }
    const ScenarioFlagRef start = GetNamedFlag(0);
    if (start.group >= 0) LiveSet(uint32_t(start.group), uint32_t(start.bit), 1);
    notifyEnabled = 1;
    hooksEnabled = 1;
}

void CScenarioState::BuildStageTable() {
    // The table is blanked first, so an early return below leaves entries that Reset skips.
    for (auto& entry : stageGroups) entry[0] = entry[1] = 0xFFFF;
    const int32_t start = LiveFindGroup("STID_ST_HAZURO");
    // Only a file that holds the whole run of stage groups gets a table.
    if (start < 0) return;
    uint32_t g = uint32_t(start);
    const uint32_t groups = Header()->groupCount;
    // Filled locally and copied only when complete, so a file that ends within the run leaves no
    // half-built table.
    uint16_t table[kStageGroups][2];
    for (int32_t i = 0; i < kStageGroups; ++i, ++g) {
        if (g >= groups) return;
        table[i][0] = uint16_t(g);
        table[i][1] = 0xFFFF;
        const ScenarioGroupEntry* next = Group(g + 1);
        // A group whose name ends in "(RNG)" belongs to the stage group just before it. If 40 is a
        // stage, 41 its "(RNG)" twin and 42 the next stage, the entries are {40, 41} and {42,
        // 0xFFFF}.
        const char* name = next != nullptr ? ScenarioRel<char>(next->name) : nullptr;
        const size_t len = name != nullptr ? std::strlen(name) : 0;
        if (len >= 5 && std::memcmp(name + len - 5, "(RNG)", 5) == 0) {
            table[i][1] = uint16_t(g + 1);
            // Steps over the twin in addition to the loop's own step, so it is not taken for the
            // next stage.
            ++g;
        }
    }
    std::memcpy(stageGroups, table, sizeof(table));
    stageTableBuilt = 1;
}

// ---- flags

bool CScenarioState::GroupOk(uint32_t group, uint32_t bit) const {
    // Both arguments are unsigned, so a -1 from a failed lookup arrives as 0xFFFFFFFF and is
    // refused like any other number out of range.
    const ScenarioGroupEntry* e = Group(group);
    return e != nullptr && bit < (e->flagCount & 0xFFFFu);
}

int32_t CScenarioState::LiveTest(uint32_t group, uint32_t bit, uint32_t expected) const {
    // A flag that does not exist answers 0 for either expected value, so "is it clear?" is not
    // confirmed for it.
    if (!GroupOk(group, bit)) return 0;
    // The groups share one long bit array. With a first bit of 100, bit 5 is number 105: word 3,
    // bit 9.
    const uint32_t i = Group(group)->firstBit + bit;
    const uint32_t* words = reinterpret_cast<const uint32_t*>(Record() + scenario_record::kFlagsAt);
    return ((words[i / 32] >> (i % 32)) & 1u) == (expected & 1u) ? 1 : 0;
}

// The single place that writes live story flags one by one. The order matters: first the bit, then
// the conditions, then the reactions, last the scenario manager and the tutorial, so each stage
// sees the results of those before it.
void CScenarioState::LiveSet(uint32_t group, uint32_t bit, uint32_t value) {
    if (!GroupOk(group, bit)) return;
    const uint32_t i = Group(group)->firstBit + bit;
    uint32_t* words = reinterpret_cast<uint32_t*>(Record() + scenario_record::kFlagsAt);
    const uint32_t before = words[i / 32];
    words[i / 32] = value != 0 ? before | (1u << (i % 32)) : before & ~(1u << (i % 32));
    // Writing the value a flag already has ends here without side effects. This also stops a
    // reaction that sets the same flag again from going round in circles.
    if (words[i / 32] == before) return;
    // The two raw groups the file's table fixes: a talk signal, or the picture switch of the screen effects.
    if (group == 326 && (bit == 27 || bit == 28))
        s_talkSignal = 1;
    else if (group == 334 && bit == 182)
        SetScreenEffectSwitch();
    else
        ClearScreenEffectSwitch();
    // Conditions come before the refresh, since GetCondition returns stored results and whatever
    // the refresh consults should see the new ones.
    if (notifyEnabled != 0) EvaluateConditions();
    // LiveFlush turns the hooks off and calls FlagReaction and RefreshStep itself, so neither runs
    // twice for a queued flag.
    if (hooksEnabled != 0) {
        RefreshStep();
        FlagReaction(group, bit, value);
    }
    // Only setting a flag is reported here; clearing one stays silent.
    if (value != 0 && notifyEnabled != 0 && g_pScenarioManager != nullptr)
        g_pScenarioManager->OnFlagSet(int32_t(group), int32_t(bit));
    // A newly set flag may start a tutorial task.
    if (value != 0 && notifyEnabled != 0) NotifyTutorialFlagSet(int32_t(group), int32_t(bit));
}

void CScenarioState::EvaluateConditions() {
    // The results are written into the loaded image, not into the record. They are not saved, so
    // RelinkCounting works them out again from the flags.
    ScenarioConditionEntry* conds =
        const_cast<ScenarioConditionEntry*>(ScenarioRel<ScenarioConditionEntry>(Header()->conditionTable));
    for (uint32_t n = 0; n < Header()->conditionCount; ++n) {
        const ScenarioConditionTerm* terms = ScenarioRel<ScenarioConditionTerm>(conds[n].terms);
        // All terms have to hold, and the first that fails ends the test. A condition without
        // terms is true.
        uint8_t result = 1;
        for (uint32_t t = 0; t < conds[n].termCount; ++t)
            if (LiveTest(terms[t].group, terms[t].bit, terms[t].expected) == 0) {
                result = 0;
                break;
            }
        conds[n].result = result;
    }
}

// The updates that do not depend on which flag changed. LiveSet runs them per change, a flush once
// for the whole batch.
void CScenarioState::RefreshStep() {
    RefreshOpenMessageWindow();
    if (auto* map = dynamic_cast<CActionMap*>(GetActionById(kActionMapId))) map->RefreshMapData();
    SyncCoinLockerKeys();
    if (s_onFlagChange != nullptr) s_onFlagChange();
}

// True for any flag in the group of named flag `n`, whereas IsNamed also requires the same bit. An
// absent named flag has group -1 and matches nothing in either.
bool CScenarioState::InNamedGroup(uint32_t group, int32_t n) const {
    const ScenarioFlagRef f = GetNamedFlag(n);
    return f.group >= 0 && uint32_t(f.group) == group;
}
bool CScenarioState::IsNamed(uint32_t group, uint32_t bit, int32_t n) const {
    const ScenarioFlagRef f = GetNamedFlag(n);
    return f.group >= 0 && uint32_t(f.group) == group && uint32_t(f.bit) == bit;
}

namespace scenario_state_reactions {
// The story flags that start or freeze a stage's animated props: the stage, the named flag and the prop.
struct StageAnimFlag {
    int32_t stage;
    int32_t flag;
    uint32_t prop;
};
// Read {5, 827, 1} as: on stage 5, named flag 827 drives the prop in slot 1.
constexpr StageAnimFlag kStageAnimFlags[] = {
    {5, 826, 0}, {5, 827, 1}, {0, 831, 0}, {0, 832, 1}, {0, 833, 2}, {58, 889, 0}, {79, 890, 0},
};
// Stage 5 in its fourth time of day has no props of these flags.
constexpr int32_t kHideoutStage = 5, kHideoutTimeWithout = 3;
}  // namespace scenario_state_reactions

void CScenarioState::StageAnimationReaction(uint32_t group, uint32_t bit, uint32_t value) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr) return;
    for (const auto& f : scenario_state_reactions::kStageAnimFlags) {
        // Only rows of the stage now loaded apply. A flag changed on another stage has no effect
        // here, and this method is not what applies it on a later visit.
        if (f.stage != stage->m_stageId || !IsNamed(group, bit, f.flag)) continue;
        if (f.stage == scenario_state_reactions::kHideoutStage &&
            stage->timeOfDay == scenario_state_reactions::kHideoutTimeWithout)
            continue;
        // The slot is tested against the loaded count, as a stage may carry fewer props than the
        // table names. Setting the flag plays the prop, clearing it stops it.
        if (f.prop < stage->specialMeshes.count)
            StageSetSpecialPropPlaying(stage->specialMeshes.slots[f.prop], value != 0);
    }
}

// The effects tied to particular flags. LiveSet calls it after a real change while the hooks are
// on; LiveFlush calls it for each queued entry.
void CScenarioState::FlagReaction(uint32_t group, uint32_t bit, uint32_t value) {
    if (value != 0) {
        // Heat bonuses of the protagonist being played.
        if (g_pSaveData != nullptr) {
            CProtagonistRecord* record = g_pSaveData->GetProtagonistRecord(4);
            static const int32_t kBonusFlags[4] = {1175, 1160, 1165, 1170};
            // 4 stands for "no protagonist" and skips the bonus step, so `who` is a valid index
            // into the four base flags below.
            const uint8_t who = record != nullptr ? record->index : 4;
            // Each protagonist has five consecutive named flags: index 1 uses 1160 to 1164 for
            // bonuses 0 to 4. Setting any flag of that group goes through all five, so a bonus
            // already held is passed to AddHeatBonus again.
            if (who < 4 && InNamedGroup(group, kBonusFlags[who]))
                for (int32_t i = 0; i < 5; ++i)
                    if (TestNamedFlag(kBonusFlags[who] + i, 1) != 0) record->AddHeatBonus(uint32_t(i));
        }
        // Setting any flag in this group rechecks the whole list, not just the entry that changed.
        if (InNamedGroup(group, 1586)) {
            static const int32_t kEntries[] = {1560, 1564, 1565, 1566, 1567, 1568, 1569, 1570, 795, 1562, 1563};
            for (int32_t id : kEntries)
                if (TestNamedFlag(id, 1) != 0) RecordCompletionUnlock(id);
        }
        // The flag test comes first, so the list is not examined again once 801 is set.
        if (InNamedGroup(group, 1422) && TestNamedFlag(801, 1) == 0 && IsCompletionListDone())
            RecordCompletionUnlock(801);
        if (InNamedGroup(group, 1740) && TestNamedFlag(1561, 1) == 0 && IsCompletionListDoneById(3))
            RecordCompletionUnlock(1561);
    }
    // The player's talk emotion follows named flag 847 both ways.
    if (IsNamed(group, bit, 847))
        if (auto* player = dynamic_cast<Player*>(GetPlayerFighter())) player->PlayTalkEmotion(4, value != 0 ? 1 : 0, 0, 0);
    if (value != 0) {
        if (IsNamed(group, bit, 1277))
            if (CActionLightAnimation* lights = GetLightAnimation()) lights->ResumeAll();
        if (IsNamed(group, bit, 849) || IsNamed(group, bit, 851) || IsNamed(group, bit, 853)) SyncItemStock();
        if (IsNamed(group, bit, 4)) {
            // The four protagonists' counters become one set, and the kept item stock comes back.
            if (g_pSaveData != nullptr) g_pSaveData->MergeCounters();
            RestoreItemStock();
        }
        if (g_pScenarioManager != nullptr) g_pScenarioManager->OnPeriodFlagChanged(int32_t(group), int32_t(bit));
        // The range test also guards the index into `sideStoryBit`. A group counts only when the
        // changed bit is its "done" bit; other flags of a side story pass by.
        for (int32_t m = 0; m < kSideStoryLists; ++m)
            if (sideStoryCount[m] != 0 && group >= sideStoryFirst[m] && group <= sideStoryLast[m] &&
                bit == sideStoryBit[m][group - sideStoryFirst[m]]) {
                SideStoryReaction();
                break;
            }
    }
    // Runs for set and cleared flags alike, because clearing has to stop the prop.
    StageAnimationReaction(group, bit, value);
}

// Counts all finished side stories afresh instead of keeping a running number, so it stays right
// after a different record has been loaded.
void CScenarioState::SideStoryReaction() {
    uint32_t total = 0;
    uint32_t done[kSideStoryLists] = {};
    for (int32_t m = 0; m < kSideStoryLists; ++m) {
        for (uint32_t k = 0; k < sideStoryCount[m]; ++k)
            if (LiveTest(sideStoryFirst[m] + k, sideStoryBit[m][k], 1) != 0) ++done[m];
        total += done[m];
    }
    // The totals are compared for equality. That works for batches too, because LiveFlush applies
    // and reacts to one flag at a time: going from 3 to 5 passes through 4.
    if (total == 4) {
        UnlockTrophy(10);
    } else if (total == 20) {
        UnlockTrophy(11);
    } else if (total == 40) {
        UnlockTrophy(12);
    } else if (total == sideStoryTotal) {
        UnlockTrophy(13);
        // The hooks are held off so that a flag changed by this unlock starts no nested reaction.
        // The old value is put back rather than 1, as a flush may have turned them off already.
        const uint32_t saved = hooksEnabled;
        hooksEnabled = 0;
        RecordCompletionUnlock(1560);
        hooksEnabled = saved;
    }
    for (int32_t m = 0; m < kSideStoryLists; ++m) {
        // List 3 counts as complete one side story early.
        const uint32_t needed = m == 3 && sideStoryCount[m] > 0 ? sideStoryCount[m] - 1u : sideStoryCount[m];
        // Empty lists are skipped, since 0 of 0 would count as complete. List m maps to entry 1556
        // + m: list 3 with 20 stories records 1559 from 19 done.
        if (sideStoryCount[m] != 0 && done[m] >= needed) RecordCompletionUnlock(1556 + m);
    }
}

// Compares the value before and after, so a trophy is asked for only when its threshold is
// crossed: 9 to 12 passes 10, 12 to 13 does not.
void CScenarioState::CounterReaction(uint32_t n, int32_t now, int32_t before) {
    RefreshOpenMessageWindow();
    const ScenarioNamedEntry* named = ScenarioRel<ScenarioNamedEntry>(Header()->namedCounterTable);
    const uint32_t count = Header()->namedCounterCount;
    // The count is tested first because the file may define fewer named counters than entry 30
    // needs.
    if (count > 30 && named[30].index == n && before < 10 && now >= 10) UnlockTrophy(20);
    if (count > 26 && named[26].index == n && before < 20 && now >= 20) UnlockTrophy(45);
}

// Keeps at most one pending entry per flag, and only for a change that differs from the stored
// value.
void CScenarioState::LiveQueue(uint32_t group, uint32_t bit, uint32_t value) {
    for (uint32_t i = 0; i < queueCount; ++i) {
        if (queue[i].group != group || queue[i].bit != bit) continue;
        // The same change is already waiting, so it keeps its place in the order.
        if (queue[i].value == value) return;
        // Opposite changes cancel.
        std::memmove(&queue[i], &queue[i + 1], (queueCount - i - 1) * sizeof(QueueEntry));
        // An entry is queued only when it differs from the record, so the opposite change asks for
        // what the record already holds, and dropping the entry is enough.
        queue[--queueCount] = {};
        return;
    }
    if (LiveTest(group, bit, value != 0 ? 1 : 0) != 0) return;
    // Flushes one short of the limit: with 8 slots, a queue of 7 is applied before the next entry
    // goes in. The last slot thus stays free, and the move above can always address `i + 1`.
    if (queueCount + 1 >= uint32_t(kQueueSlots)) {
        const uint32_t saved = flushEnabled;
        // A full queue is applied even while flushing is switched off, because the new entry needs
        // room. The switch is restored afterwards.
        flushEnabled = 1;
        LiveFlush();
        flushEnabled = saved;
    }
    queue[queueCount++] = {group, bit, value};
}

void CScenarioState::LiveFlush() {
    if (flushEnabled == 0 || queueCount == 0) return;
    // Keeps LiveSet from refreshing windows and map for each entry. The refresh follows once,
    // after the last one.
    hooksEnabled = 0;
    for (uint32_t i = 0; i < queueCount; ++i) {
        LiveSet(queue[i].group, queue[i].bit, queue[i].value);
        // Called after each single write, so the reaction sees the entries up to this one applied
        // and the later ones not yet.
        FlagReaction(queue[i].group, queue[i].bit, queue[i].value);
    }
    hooksEnabled = 1;
    RefreshStep();
    // The zeros cross no threshold, so this call only refreshes the message window.
    CounterReaction(0, 0, 0);
    // Emptied only after everything has been applied, so queries about the queue made during the
    // reactions still find the entries.
    queueCount = 0;
    std::memset(queue, 0, sizeof(queue));
}

int32_t CScenarioState::TestFlag(int32_t group, int32_t bit, int32_t expected) {
    if (CScenarioState* s = Live()) return s->LiveTest(uint32_t(group), uint32_t(bit), uint32_t(expected));
    // The static tables hold one 32-bit word per group, so bits beyond 31 do not exist without a
    // live state.
    if (group < 0 || group >= kGroups || bit < 0 || bit >= 32) return 0;
    const int32_t value = int32_t((s_flags[group] >> bit) & 1u);
    return value == (expected != 0 ? 1 : 0) ? 1 : 0;
}

void CScenarioState::SetFlag(int32_t group, int32_t bit, int32_t value) {
    if (CScenarioState* s = Live()) {
        s->LiveSet(uint32_t(group), uint32_t(bit), uint32_t(value));
        return;
    }
    if (group < 0 || group >= kGroups || bit < 0 || bit >= 32) return;
    const uint32_t before = s_flags[group];
    s_flags[group] = value != 0 ? s_flags[group] | 1u << bit : s_flags[group] & ~(1u << bit);
    // As in the live path, writing the same value again notifies nobody.
    if (s_flags[group] != before && s_onFlagChange != nullptr) s_onFlagChange();
    if (s_flags[group] != before && value != 0) NotifyTutorialFlagSet(group, bit);
}

void CScenarioState::QueueFlag(int32_t group, int32_t bit, int32_t value) {
    if (CScenarioState* s = Live()) return s->LiveQueue(uint32_t(group), uint32_t(bit), uint32_t(value));
    // Slot -1 marks an entry addressed by group and bit. QueueNamedFlag stores the slot and leaves
    // group and bit at -1.
    Queue(QueuedFlag{-1, group, bit, value});
}

void CScenarioState::FlushQueuedFlags() {
    if (CScenarioState* s = Live()) {
        s->LiveFlush();
        return;
    }
    for (int32_t i = 0; i < s_queued; ++i) {
        const QueuedFlag& q = s_queue[i];
        // Without a live state named and raw flags are kept in separate arrays, so the entry has
        // to go to the store it was meant for.
        if (q.slot >= 0)
            SetNamedFlag(q.slot, q.value);
        else
            SetFlag(q.group, q.bit, q.value != 0);
    }
    s_queued = 0;
}

void CScenarioState::DiscardQueuedFlags() {
    if (CScenarioState* s = Live()) {
        s->queueCount = 0;
        std::memset(s->queue, 0, sizeof(s->queue));
        return;
    }
    s_queued = 0;
}

void CScenarioState::RemoveQueuedGroup(int32_t group) {
    CScenarioState* s = Live();
    if (s == nullptr) return;
    uint32_t kept = 0;
    // Moves the remaining entries down in place and keeps their order, which is the order a flush
    // applies them in. `kept` never passes `i`, so no unread entry is overwritten.
    for (uint32_t i = 0; i < s->queueCount; ++i)
        if (s->queue[i].group != uint32_t(group)) s->queue[kept++] = s->queue[i];
    for (uint32_t i = kept; i < s->queueCount; ++i) s->queue[i] = {};
    s->queueCount = kept;
}

int32_t CScenarioState::IsGroupQueued(int32_t group) {
    CScenarioState* s = Live();
    for (uint32_t i = 0; s != nullptr && i < s->queueCount; ++i)
        if (s->queue[i].group == uint32_t(group)) return 1;
    return 0;
}

// Looks ahead to the scenario a flush would start, without applying anything. The oldest matching
// entry wins, and -1 means none.
int32_t CScenarioState::FindQueuedScenarioTrigger() {
    if (g_pScenarioManager == nullptr) return -1;
    if (CScenarioState* s = Live()) {
        for (uint32_t i = 0; i < s->queueCount; ++i) {
            // Queued clears are passed over, as the lookup asks for flags that become set.
            if (s->queue[i].value == 0) continue;
            const int32_t id = g_pScenarioManager->FindScenarioByFlag(int32_t(s->queue[i].group), int32_t(s->queue[i].bit), 1);
            if (id != -1) return id;
        }
        return -1;
    }
    for (int32_t i = 0; i < s_queued; ++i) {
        const QueuedFlag& q = s_queue[i];
        if (q.value == 0) continue;
        const ScenarioFlagRef f = q.slot >= 0 ? GetNamedFlag(q.slot) : ScenarioFlagRef{q.group, q.bit};
        if (f.group < 0) continue;
        const int32_t id = g_pScenarioManager->FindScenarioByFlag(f.group, f.bit, 1);
        if (id != -1) return id;
    }
    return -1;
}

int32_t CScenarioState::QueuedCount() {
    if (CScenarioState* s = Live()) return int32_t(s->queueCount);
    return s_queued;
}

ScenarioFlagRef CScenarioState::GetNamedFlag(int32_t n) {
    // Asks only for a converted image, not for Live(), because BuildSideStories and Reset resolve
    // named flags before the state counts as ready.
    if (CScenarioState* s = s_instance; s != nullptr && s->data != nullptr && s->Header()->converted == 1) {
        if (n < 0 || uint32_t(n) >= s->Header()->namedFlagCount) return {-1, -1};
        const ScenarioNamedEntry& e = ScenarioRel<ScenarioNamedEntry>(s->Header()->namedFlagTable)[n];
        return {e.index, e.second};
    }
    if (n < 0 || n >= kNamedSlots) return {-1, -1};
    return s_namedPairs[n];
}

int32_t CScenarioState::GroupFlagCount(int32_t group) {
    if (CScenarioState* s = Live()) {
        const ScenarioGroupEntry* e = group >= 0 ? s->Group(uint32_t(group)) : nullptr;
        return e != nullptr ? int32_t(e->flagCount & 0xFFFFu) : 0;
    }
    return group >= 0 && group < kGroups ? 32 : 0;
}

int32_t CScenarioState::TestNamedFlag(int32_t n, int32_t expected) {
    if (Live() != nullptr) {
        const ScenarioFlagRef f = GetNamedFlag(n);
        // A named flag the file does not have answers 0 even when 0 is expected, in line with
        // LiveTest.
        return f.group < 0 ? 0 : TestFlag(f.group, f.bit, expected);
    }
    if (n < 0 || n >= kNamedSlots) return 0;
    const int32_t value = int32_t((s_named[n / 32] >> (n % 32)) & 1u);
    return value == (expected != 0 ? 1 : 0) ? 1 : 0;
}

void CScenarioState::SetNamedFlag(int32_t n, int32_t value) {
    if (Live() != nullptr) {
        const ScenarioFlagRef f = GetNamedFlag(n);
        if (f.group >= 0) SetFlag(f.group, f.bit, value);
        return;
    }
    if (n < 0 || n >= kNamedSlots) return;
    const uint32_t bit = 1u << (n % 32);
    s_named[n / 32] = value != 0 ? s_named[n / 32] | bit : s_named[n / 32] & ~bit;
}

void CScenarioState::QueueNamedFlag(int32_t n, int32_t value) {
    if (Live() != nullptr) {
        const ScenarioFlagRef f = GetNamedFlag(n);
        if (f.group >= 0) QueueFlag(f.group, f.bit, value);
        return;
    }
    Queue(QueuedFlag{n, -1, -1, value});
}

// Returns the result stored by the last EvaluateConditions. An unknown number reads as false.
int32_t CScenarioState::GetCondition(int32_t n) {
    CScenarioState* s = Live();
    if (s == nullptr || n < 0 || uint32_t(n) >= s->Header()->conditionCount) return 0;
    return ScenarioRel<ScenarioConditionEntry>(s->Header()->conditionTable)[n].result;
}

// ---- counters

int32_t CScenarioState::GetCounter(int32_t n) {
    if (CScenarioState* s = Live())
        return n >= 0 && uint32_t(n) < scenario_record::kCounterCount ? s->Counters()[n] : 0;
    return n >= 0 && n < kCounters ? s_counters[n] : 0;
}

void CScenarioState::SetCounter(int32_t n, int32_t value) {
    CScenarioState* s = Live();
    if (s == nullptr) {
        if (n >= 0 && n < kCounters) s_counters[n] = value;
        return;
    }
    // Writes stop at the counters the file describes, since only those have limits. GetCounter can
    // read the whole counter area.
    if (n < 0 || uint32_t(n) >= s->Header()->counterCount) return;
    const ScenarioCounterEntry& limit = ScenarioRel<ScenarioCounterEntry>(s->Header()->counterTable)[n];
    // Clamped in 32 bits first: a sum past 32,767 lands on the maximum instead of wrapping.
    int32_t v = value;
    if (v < limit.minimum) v = limit.minimum;
    if (v > limit.maximum) v = limit.maximum;
    // Taken before the store, because CounterReaction needs both values to see a threshold
    // crossed.
    const int32_t before = s->Counters()[n];
    s->Counters()[n] = int16_t(v);
    if (s->hooksEnabled != 0) s->CounterReaction(uint32_t(n), v, before);
}

// Goes through SetCounter, so the sum is clamped: at 95 with a maximum of 99, adding 10 gives 99.
void CScenarioState::AddCounter(int32_t n, int32_t delta) { SetCounter(n, GetCounter(n) + delta); }

int32_t CScenarioState::IsCounterAtLeast(int32_t n, int32_t value) {
    return int16_t(GetCounter(n)) >= int16_t(value) ? 1 : 0;
}

int32_t CScenarioState::GetNamedCounter(int32_t n) {
    if (CScenarioState* s = Live()) {
        if (n < 0 || uint32_t(n) >= s->Header()->namedCounterCount) return 0;
        return GetCounter(ScenarioRel<ScenarioNamedEntry>(s->Header()->namedCounterTable)[n].index);
    }
    return n >= 0 && n < 8 ? s_namedCounters[n] : -1;
}

void CScenarioState::AddNamedCounter(int32_t n, int32_t delta) {
    if (CScenarioState* s = Live()) {
        if (n < 0 || uint32_t(n) >= s->Header()->namedCounterCount) return;
        const uint16_t c = ScenarioRel<ScenarioNamedEntry>(s->Header()->namedCounterTable)[n].index;
        SetCounter(c, GetCounter(c) + delta);
        return;
    }
    const int32_t c = GetNamedCounter(n);
    if (c >= 0 && c < kCounters) s_counters[c] += delta;
}

// ---- timers

uint32_t CScenarioState::GetValue32(int32_t n) {
    CScenarioState* s = Live();
    return s != nullptr && n >= 0 && n < kTimers ? s->Values()[n] : 0;
}
void CScenarioState::SetValue32(int32_t n, uint32_t value) {
    if (CScenarioState* s = Live(); s != nullptr && n >= 0 && n < kTimers) s->Values()[n] = value;
}
void CScenarioState::AddValue32(int32_t n, uint32_t delta) {
    if (CScenarioState* s = Live(); s != nullptr && n >= 0 && n < kTimers) s->Values()[n] += delta;
}

// A timer runs in two places: a bit in the record, which lasts as long as the record does, and a
// link for UpdateTimers, which points into the record and has to be rebuilt when the record is
// replaced.
void CScenarioState::StartCounting(int32_t n) {
    CScenarioState* s = Live();
    if (s == nullptr || n < 0 || n >= kTimers) return;
    uint32_t& word = s->Running()[n / 32];
    // Starting a running timer changes nothing, in particular not its value.
    if ((word >> (n % 32)) & 1u) return;
    s->timerLinks[n] = {1, &s->Values()[n]};
    // The start itself counts as one step, so a fresh timer reads 1 before the first update.
    s->Values()[n] += 1;
    word |= 1u << (n % 32);
}

// Stops the timer but keeps its value. ResetCounting sets it to 0 as well, InvalidateCounting to
// all ones.
void CScenarioState::ClearCounting(int32_t n) {
    CScenarioState* s = Live();
    if (s == nullptr || n < 0 || n >= kTimers) return;
    s->timerLinks[n] = {};
    s->Running()[n / 32] &= ~(1u << (n % 32));
}

void CScenarioState::ResetCounting(int32_t n) {
    CScenarioState* s = Live();
    if (s == nullptr) {
        if (n >= 0 && n < kCounters) s_counters[n] = 0;
        return;
    }
    if (n < 0 || n >= kTimers) return;
    s->Values()[n] = 0;
    ClearCounting(n);
}

void CScenarioState::InvalidateCounting(int32_t n) {
    CScenarioState* s = Live();
    if (s == nullptr || n < 0 || n >= kTimers) return;
    // All ones is the mark UpdateTimers refuses to advance. IsTimerAtLeast treats it as a very
    // long time: it holds for up to 2,147,483,647 units.
    s->Values()[n] = 0xFFFFFFFFu;
    ClearCounting(n);
}

int32_t CScenarioState::IsTimerAtLeast(int32_t n, uint32_t units) {
    CScenarioState* s = Live();
    // During the grace frames after a relink no timer counts as elapsed, however large its value.
    if (s == nullptr || n < 0 || n >= kTimers || s->graceFrames != 0) return 0;
    // The value counts two steps per unit, so 30 units need a value of 60. The 64-bit product
    // keeps large limits from wrapping.
    return uint64_t(s->Values()[n]) >= 2ull * units ? 1 : 0;
}

int32_t CScenarioState::IsTimerRunning(int32_t n) {
    CScenarioState* s = Live();
    if (s == nullptr || n < 0 || n >= kTimers) return 0;
    return (s->Running()[n / 32] >> (n % 32)) & 1u ? 1 : 0;
}

namespace scenario_state_timers {
// Story time runs only in the world: the conversation action exists in game mode 0, a mission runs and is not
// finishing, it is neither an event nor a minigame, and neither of the actions 87 and 88 runs.
bool StoryTimeRuns() {
    if (g_pActionManager == nullptr || g_pActionManager->m_gameMode != 0) return false;
    if (GetActionById(kCCCCActionId) == nullptr) return false;
    CMission* mission = GetCurrentMission();
    if (mission == nullptr || IsMissionNotFinishing(mission) != 0) return false;
    if (IsMissionFlagBit29() != 0 || IsMissionFlagBit27() != 0) return false;
    if (IsCoinLockerHuntActive() != 0) return false;
    return GetActionById(87) == nullptr && GetActionById(88) == nullptr;
}
// A message player of the conversation action is open; a smoking talk does not hold the story's time.
bool TalkOpen() {
    auto* cccc = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    return cccc != nullptr && cccc->talkPlayer != nullptr && cccc->talkKind != kTalkKindSmoking;
}
}  // namespace scenario_state_timers

// Adds one step per call and ignores the elapsed time passed in, so timer speed follows how often
// this is called.
void CScenarioState::UpdateTimers(float) {
    CScenarioState* s = Live();
    if (s == nullptr) return;
    // Counted down before the story-time test, so the grace period also runs out while the timers
    // stand still.
    if (s->graceFrames != 0) --s->graceFrames;
    if (!scenario_state_timers::StoryTimeRuns()) return;
    const bool battle = IsMissionFlagBit30() != 0;
    const bool talk = scenario_state_timers::TalkOpen();
    const ScenarioTimerEntry* timers = ScenarioRel<ScenarioTimerEntry>(s->Header()->timerTable);
    for (uint32_t i = 0; i < s->Header()->timerCount; ++i) {
        TimerLink& link = s->timerLinks[i];
        if (link.running == 0 || link.value == nullptr || *link.value == 0xFFFFFFFFu) continue;
        // Each timer says whether it goes on in flagged missions and during talk. If both apply at
        // once, it needs both permissions.
        if (battle && timers[i].countInFlaggedMissions == 0) continue;
        if (talk && timers[i].countDuringTalk == 0) continue;
        ++*link.value;
    }
}

// Brings the runtime side back in step with a record whose contents have changed: conditions from
// the flags, links from the running bits. Without it the links could still describe the previous
// contents.
void CScenarioState::RelinkCounting() {
    CScenarioState* s = Live();
    if (s == nullptr) return;
    s->EvaluateConditions();
    std::memset(s->timerLinks, 0, sizeof(s->timerLinks));
    for (uint32_t i = 0; i < s->Header()->timerCount; ++i)
        if ((s->Running()[i / 32] >> (i % 32)) & 1u) {
            s->timerLinks[i] = {1, &s->Values()[i]};
            // Relinking adds a step just as StartCounting does: a running timer saved at 100
            // continues from 101.
            s->Values()[i] += 1;
        }
    s->graceFrames = kGraceFrames;
}

// ---- names

namespace scenario_state_names {
// The name as the file spells it: UTF-8 is converted to Shift-JIS into `out` (256 bytes, always terminated).
const char* FileSpelling(const char* name, char (&out)[256]) {
    if (name == nullptr) return "";
    // Text that is not valid UTF-8 is taken to be in the file's encoding already. The same pointer
    // comes back, which FindFlagByName uses to see that nothing was converted.
    if (!IsValidUtf8(name)) return name;
    out[0] = '\0';
    vqd::utf8_to_sjis(out, int(sizeof(out) - 1), name);
    out[sizeof(out) - 1] = '\0';
    return out;
}
}  // namespace scenario_state_names

// Compares bytes, so `name` has to be in the file's encoding already. The first match wins.
int32_t CScenarioState::LiveFindGroup(const char* name) const {
    for (uint32_t g = 0; g < Header()->groupCount; ++g) {
        const char* n = ScenarioRel<char>(Group(g)->name);
        if (n != nullptr && std::strcmp(n, name) == 0) return int32_t(g);
    }
    return -1;
}

int32_t CScenarioState::LiveFindBit(uint32_t group, const char* name) const {
    const ScenarioGroupEntry* e = Group(group);
    for (uint32_t b = 0; e != nullptr && b < (e->flagCount & 0xFFFFu); ++b) {
        const char* n = FlagName(group, b);
        // Comparing the first byte spares most calls of strcmp in this linear search.
        if (n != nullptr && n[0] == name[0] && std::strcmp(n, name) == 0) return int32_t(b);
    }
    return -1;
}

bool CScenarioState::FindFlagByName(const char* name, int32_t* group, int32_t* bit) {
    // The outputs are zeroed even on failure. As (0, 0) can be a real flag, the caller has to go
    // by the return value.
    if (group != nullptr) *group = 0;
    if (bit != nullptr) *bit = 0;
    CScenarioState* s = s_instance;
    if (s == nullptr || !s->Ready() || name == nullptr) return false;
    // The name is tried as given first: the scenario file hands over its own Shift-JIS names, and some of
    // those are valid UTF-8 by chance. Only then is the UTF-8 reading converted and tried.
    char buffer[256];
    const char* converted = scenario_state_names::FileSpelling(name, buffer);
    for (const char* sought : {name, converted}) {
        for (uint32_t g = 0; g < s->Header()->groupCount; ++g) {
            const char* first = s->FlagName(g, 0);
            // In a group with a prefix the first flag name stands for the rest: "SUB_A01_x" skips
            // a group whose first name starts with T. A flag that starts with another letter than
            // its group's first flag is therefore not found here.
            if (s->prefixLengths[g] != 0 && (first == nullptr || first[0] != sought[0])) continue;
            const int32_t b = s->LiveFindBit(g, sought);
            if (b < 0) continue;
            if (group != nullptr) *group = int32_t(g);
            if (bit != nullptr) *bit = b;
            return true;
        }
        // Plain ASCII converts to the same text in a new buffer, so the contents are compared too;
        // a second pass would only repeat the first.
        if (converted == name || std::strcmp(converted, name) == 0) break;
    }
    return false;
}

int32_t CScenarioState::IsFlagSetByName(const char* name) {
    if (Live() != nullptr) {
        int32_t g, b;
        // A name that names no flag is not set (it must not read flag (0, 0) in its place).
        return FindFlagByName(name, &g, &b) ? TestFlag(g, b, 1) : 0;
    }
    if (name == nullptr) return 0;
    // Without a live state the list holds just the names that are set, so being listed is the
    // answer.
    for (int32_t i = 0; i < kNamedByText; ++i)
        if (s_names[i][0] != '\0' && std::strcmp(s_names[i], name) == 0) return 1;
    return 0;
}

bool CScenarioState::SetFlagByNameLive(const char* name, int32_t value) {
    if (Live() == nullptr) return false;
    int32_t g, b;
    // An unknown name changes nothing, yet the result is still true: it tells that a live state
    // took the call, not that a flag was found.
    if (FindFlagByName(name, &g, &b)) SetFlag(g, b, value != 0 ? 1 : 0);
    return true;
}

int32_t CScenarioState::FindGroupIndexByName(const char* name) {
    if (name == nullptr) return -1;
    if (CScenarioState* s = s_instance; s != nullptr && s->Ready()) {
        char buffer[256];
        return s->LiveFindGroup(scenario_state_names::FileSpelling(name, buffer));
    }
    int32_t group = -1;
    return FindGroupByName(name, &group, nullptr) ? group : -1;
}

bool CScenarioState::FindGroupByName(const char* name, int32_t* group, int32_t* bit) {
    if (CScenarioState* s = s_instance; s != nullptr && s->Ready()) {
        const int32_t g = FindGroupIndexByName(name);
        if (group != nullptr) *group = g;
        // Only the group is looked up by name in the file, so the bit reported for a match is 0,
        // the first flag. Both outputs are -1 when nothing matches.
        if (bit != nullptr) *bit = g >= 0 ? 0 : -1;
        return g >= 0;
    }
    for (int32_t i = 0; name != nullptr && i < kNamedGroups; ++i) {
        if (s_groupNames[i].name[0] == '\0' || std::strcmp(s_groupNames[i].name, name) != 0) continue;
        if (group != nullptr) *group = s_groupNames[i].group;
        if (bit != nullptr) *bit = s_groupNames[i].bit;
        return true;
    }
    if (group != nullptr) *group = -1;
    if (bit != nullptr) *bit = -1;
    return false;
}

int32_t CScenarioState::FindBitByName(int32_t group, const char* name) {
    if (name == nullptr) return -1;
    if (CScenarioState* s = s_instance; s != nullptr && s->Ready()) {
        char buffer[256];
        // The group number needs only the test for negatives here, as Group() refuses one that is
        // too large and the search then returns -1.
        return group < 0 ? -1 : s->LiveFindBit(uint32_t(group), scenario_state_names::FileSpelling(name, buffer));
    }
    for (int32_t i = 0; i < kBitNames; ++i)
        if (s_bitNames[i].name[0] != '\0' && s_bitNames[i].group == group && std::strcmp(s_bitNames[i].name, name) == 0)
            return s_bitNames[i].bit;
    return -1;
}

int32_t CScenarioState::FindCounterByName(const char* name) {
    if (name == nullptr) return -1;
    if (CScenarioState* s = s_instance; s != nullptr && s->Ready()) {
        char buffer[256];
        const char* sought = scenario_state_names::FileSpelling(name, buffer);
        const ScenarioCounterEntry* c = ScenarioRel<ScenarioCounterEntry>(s->Header()->counterTable);
        // The position in the table is the counter number that GetCounter and SetCounter take.
        for (uint32_t n = 0; n < s->Header()->counterCount; ++n) {
            const char* cn = ScenarioRel<char>(c[n].name);
            if (cn != nullptr && std::strcmp(cn, sought) == 0) return int32_t(n);
        }
        return -1;
    }
    for (int32_t i = 0; i < kNamedGroups; ++i)
        if (s_counterNames[i][0] != '\0' && std::strcmp(s_counterNames[i], name) == 0) return i;
    return -1;
}
