/*
 * Decides which effect an id stands for. Names are turned into numeric ids, and
 * CPtcSelectionTables loads the sections of the selection data and looks ids up in them. ResolveId
 * passes a plain id through and answers a selection id from the first section that lists it,
 * asking the PtcSelectContext about the fighter and the PtcSelectWorld about ground and water; -1
 * means no effect. The position used is that of the matrix on top of the current matrix stack, so
 * that matrix must be in place when an id is resolved.
 */
#include "src/ptc/ptc_id.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "engine/collision/hit_result.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "src/action/action_manager.h"
#include "src/ptc/ptc_file.h"
#include "src/scene/water.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace {

constexpr int32_t kNameBase = 45727;
constexpr uint32_t kGroundMask = 8;
constexpr int32_t kMaxAttributeColumn = 81;
constexpr int32_t kWaterColumn = 27;
constexpr int32_t kSectionAttribute = 0, kSectionClass = 1, kSectionGrade = 2, kSectionAbility = 3,
                  kSectionAura = 4, kSectionRandom = 5, kSectionType = 6, kSectionSlot = 7, kSectionSets = 8,
                  kSectionNames = 9;
constexpr int32_t kRandomChoices = 8;
constexpr int32_t kWeightScale = 100;
// How far under the water surface the ripple of a water hit is placed.
constexpr float kRippleDepth = 0.5f;

// The decimal number after the three letters: white space and a sign allowed, saturating at 32 bits.
int32_t ParseSaturated(const char* s) {
    while (*s != '\0' && std::isspace(static_cast<unsigned char>(*s))) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        // The limit is 2147483648, one above INT32_MAX, so that the negative case can still reach
        // INT32_MIN. Clamping after each digit keeps the next multiplication well inside 64 bits,
        // however long the number is.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) return v > int64_t(INT32_MAX) ? INT32_MIN : int32_t(-v);
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

}  // namespace

// The letters form the part above 10000 and the number is added to it. For "AAb0012" the letters
// give 65 x 676 + 65 x 26 + 98 - 45727 = 1, so the id is 10012. Letters are case-sensitive, a name
// shorter than three counts the rest as 0, and the unsigned arithmetic lets odd names wrap without
// undefined behaviour.
int32_t ParticleIdFromName(const char* name) {
    if (name == nullptr) return -1;
    uint32_t c[3] = {};
    const char* p = name;
    for (uint32_t& ch : c) {
        if (*p == '\0') break;
        ch = static_cast<unsigned char>(*p++);
    }
    const uint32_t letters = c[0] * 676u + c[1] * 26u + c[2] - uint32_t(kNameBase);
    return static_cast<int32_t>(letters * 10000u + static_cast<uint32_t>(ParseSaturated(p)));
}

void PtcSelectWorld::GetPosition(float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    out[0] = stack->top[12];
    out[1] = stack->top[13];
    out[2] = stack->top[14];
}

// Casts a line from 1 above the position to 9 below it, so a point slightly under the ground still
// finds it. On a miss *attribute is left untouched.
bool PtcSelectWorld::ProbeGround(const float position[3], uint32_t* attribute) const {
    const Brix::vec4 from{position[0], position[1] + 1.0f, position[2], 1.0f};
    const Brix::vec4 to{position[0], position[1] + 1.0f - 10.0f, position[2], 1.0f};
    uint8_t hitFlag = 0;
    ct::hit_result hit{};
    CheckLineCollision(&hitFlag, from, to, kGroundMask, &hit);
    if (hitFlag == 0) return false;
    *attribute = hit.attribute;
    return true;
}

int32_t PtcSelectWorld::QueryRangeCheck(const float position[3]) const {
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr ? stage->QueryRangeCheck(position) : 0;
}

// Only the horizontal position of the caller counts; the height is taken from the water level.
// Without a stage, or with its water off, nothing is added.
void PtcSelectWorld::AddRipple(const float position[3], float size0, float size1) const {
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr || (stage->stageStateFlags & CActionStage::kWaterOn) == 0) return;
    const float at[3] = {position[0], WaterState::GetWaterLevel() - kRippleDepth, position[2]};
    CRippleManager::AddRipple(at, size0, size1, 0);
}

void CPtcSelectionTables::Clear() {
    for (auto& w : m_words) w.clear();
    m_sets.clear();
    m_names.clear();
    std::memset(m_counts, 0, sizeof m_counts);
}

// Reads the sections in their fixed order, each a head whose first word is the record count,
// followed by the records. On false, the sections read before the bad one stay loaded.
bool CPtcSelectionTables::Load(const uint8_t* data, size_t size) {
    if (data == nullptr) return false;
    size_t at = 0;
    for (int32_t s = 0; s < kPcdSections; ++s) {
        if (size - at < kPcdSectionHeadSize) return false;
        const int32_t count = PtcBeI32(data + at);
        at += kPcdSectionHeadSize;
        const size_t recordSize = kPcdRecordSize[s];
        // Dividing the bytes left by the record size avoids a product that could overflow, and it
        // keeps "at" from passing size.
        if (count < 0 || size_t(count) > (size - at) / recordSize) return false;
        const uint8_t* records = data + at;
        const size_t n = size_t(count);
        at += n * recordSize;
        m_counts[s] = n;
        // Names stay raw bytes. The last byte of each record is forced to zero so that ArchiveName
        // can hand out a pointer into the block as a C string.
        if (s == kSectionNames) {
            m_names.assign(reinterpret_cast<const char*>(records), reinterpret_cast<const char*>(records) + n * recordSize);
            for (size_t i = 0; i < n; ++i) m_names[i * recordSize + recordSize - 1] = '\0';
            continue;
        }
        if (s == kSectionSets) {
            m_sets.assign(n, PtcSetRecord{});
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* r = records + i * recordSize;
                PtcSetRecord& set = m_sets[i];
                set.setId = PtcBeI32(r);
                set.count = PtcBeI32(r + 4);
                for (int32_t k = 0; k < kPtcSetComponents; ++k) {
                    set.components[k] = PtcBeI32(r + 16 + 4 * k);
                    set.rawTimes[k] = PtcBeI32(r + 48 + 4 * k);
                    set.startDelays[k] = PtcBeI32(r + 80 + 4 * k);
                    for (int32_t e = 0; e < 16; ++e) set.matrices[k][e] = PtcBeF32(r + 112 + 64 * k + 4 * e);
                    for (int32_t e = 0; e < 4; ++e) set.scales[k][e] = PtcBeF32(r + 624 + 16 * k + 4 * e);
                }
            }
            continue;
        }
        std::vector<int32_t>& words = m_words[s];
        const size_t perRecord = recordSize / 4;
        words.resize(n * perRecord);
        for (size_t i = 0; i < n * perRecord; ++i) words[i] = PtcBeI32(records + 4 * i);
        // Weights are scaled by 100 to match the roll of 0 to 9999 in ResolveId: a weight of 25
        // becomes 2500.
        if (s == kSectionRandom)
            for (size_t i = 0; i < n; ++i)
                for (int32_t k = 0; k < kRandomChoices; ++k) {
                    int32_t& w = words[i * perRecord + 1 + size_t(k)];
                    w = static_cast<int32_t>(static_cast<uint32_t>(w) * uint32_t(kWeightScale));
                }
    }
    return true;
}

// Out-of-range requests answer 0, not -1. Sets and names are refused because Load keeps them
// outside m_words.
int32_t CPtcSelectionTables::Word(int32_t section, int32_t record, int32_t word) const {
    if (section < 0 || section >= kSectionSets || record < 0 || size_t(record) >= m_counts[section]) return 0;
    const size_t perRecord = kPcdRecordSize[section] / 4;
    if (word < 0 || size_t(word) >= perRecord) return 0;
    return m_words[section][size_t(record) * perRecord + size_t(word)];
}

const char* CPtcSelectionTables::ArchiveName(int32_t index) const {
    if (index < 0 || size_t(index) >= m_counts[kSectionNames]) return "";
    return m_names.data() + size_t(index) * kPcdRecordSize[kSectionNames];
}

// Searches in file order, so the first of several records with the same id wins. Names have no id
// to compare and answer -1.
int32_t CPtcSelectionTables::FindSelectionIndex(int32_t section, int32_t id) const {
    if (section < 0 || section >= kPcdSections || section == kSectionNames) return -1;
    for (size_t i = 0; i < m_counts[section]; ++i) {
        const int32_t key = section == kSectionSets ? m_sets[i].setId : Word(section, int32_t(i), 0);
        if (key == id) return int32_t(i);
    }
    return -1;
}

const PtcSetRecord* CPtcSelectionTables::FindSet(int32_t setId) const {
    const int32_t i = FindSelectionIndex(kSectionSets, setId);
    return i >= 0 ? &m_sets[size_t(i)] : nullptr;
}

// An id that is no set comes back as its own single component, so callers can treat both alike.
// The count from the file is clamped to the array size, and a set with a count of 0 or less writes
// nothing.
int32_t CPtcSelectionTables::ExpandSet(int32_t id, int32_t out[kPtcSetComponents]) const {
    if (const PtcSetRecord* set = FindSet(id)) {
        const int32_t n = set->count < 0 ? 0 : (set->count > kPtcSetComponents ? kPtcSetComponents : set->count);
        for (int32_t k = 0; k < n; ++k) out[k] = set->components[k];
        return n;
    }
    out[0] = id;
    return 1;
}

int32_t CPtcSelectionTables::ResolveAttributeId(int32_t record, int32_t column, int32_t alternative,
                                                const PtcSelectContext* context, bool sideEffects,
                                                const PtcSelectWorld& world) const {
    // Columns past the table's 82 answer nothing rather than reading beyond the record.
    if (column < 0 || column > kMaxAttributeColumn) return -1;
    // Columns from 48 on are stored 16 entries lower: 48 reads entry 32 and 81 reads entry 65.
    const int32_t entry = column >= 48 ? column - 16 : column;
    // The ripple is added before the lookup, so it appears even when the table answers no effect.
    // A missing context does not suppress it; fighter type 1 does.
    if (sideEffects && column == kWaterColumn &&
        (context == nullptr || (context->GetFighterType() != 1 && !context->IsRippleSuppressed()))) {
        float p[3];
        world.GetPosition(p);
        if (record == 0 || record == 1)
            world.AddRipple(p, 0.3f, 0.7f);
        else
            world.AddRipple(p, 0.8f, 1.0f);
    }
    // The alternative answers follow the main ones in the same record. There -2 means "use the
    // main entry", while -1 is a real answer and is returned.
    if (alternative != 0) {
        const int32_t alt = Word(kSectionAttribute, record, 1 + kPcdAttributeColumns + entry);
        if (alt != -2) return alt;
    }
    return Word(kSectionAttribute, record, 1 + entry);
}

bool CPtcSelectionTables::IsTargetTypeOne(int32_t id, const PtcSelectContext* context) {
    if (id != kPtcTargetTypeOneId || context == nullptr || context->GetTargetIndex() < 0) return false;
    const PtcSelectContext* target = context->GetTarget();
    return target != nullptr && target->GetFighterType() == 1;
}

// The result is not resolved a second time, even if it is itself a selection id. The order of the
// checks matters when an id is listed in more than one section.
int32_t CPtcSelectionTables::ResolveId(int32_t id, const PtcSelectContext* context, bool sideEffects,
                                       const PtcSelectWorld& world) const {
    if (!IsSelectionId(id)) return id;
    int32_t r = FindSelectionIndex(kSectionAttribute, id);
    if (r >= 0) {
        float p[3];
        world.GetPosition(p);
        uint32_t attribute = 0;
        if (!world.ProbeGround(p, &attribute)) return -1;
        // The column is bits 8-15 of the attribute: 0x1B05 gives 0x1B = 27, the water column.
        const int32_t column = int32_t((attribute >> 8) & 0xFFu);
        return ResolveAttributeId(r, column, world.QueryRangeCheck(p), context, sideEffects, world);
    }
    // The sixteen answers are grouped by class, then ability 15, then alternate: class 2 with both
    // gives 2 + 4 + 8 = 14, read from word 15 because word 0 is the id. Without a context the
    // first answer is used.
    if ((r = FindSelectionIndex(kSectionClass, id)) >= 0) {
        int32_t index = 0;
        if (context != nullptr)
            index = context->GetHitClass() + (context->HasAbility(15) ? 4 : 0) + (context->IsHitAlternate() ? 8 : 0);
        return index >= 0 && index < 16 ? Word(kSectionClass, r, 1 + index) : -1;
    }
    if ((r = FindSelectionIndex(kSectionGrade, id)) >= 0) {
        int32_t index = 0;
        if (context != nullptr) index = context->GetHitGrade() + (context->IsHitAlternate() ? 3 : 0);
        return index >= 0 && index < 6 ? Word(kSectionGrade, r, 1 + index) : -1;
    }
    // Several records may share an id here, so all of them are tried in order. Word 2 is the
    // ability needed, word 1 the answer, and bit 0 of word 3 asks the target instead of the
    // fighter.
    if (FindSelectionIndex(kSectionAbility, id) >= 0) {
        if (context == nullptr) return -1;
        for (int32_t i = 0; i < Count(kSectionAbility); ++i) {
            if (Word(kSectionAbility, i, 0) != id) continue;
            const PtcSelectContext* asked = context;
            if (Word(kSectionAbility, i, 3) & 1) {
                // PtcFighterContext replaces its target object on each GetTarget call, so this
                // pointer must not be kept past the next one.
                asked = context->GetTargetIndex() >= 0 ? context->GetTarget() : nullptr;
                if (asked == nullptr) continue;
            }
            if (asked->HasAbility(Word(kSectionAbility, i, 2))) return Word(kSectionAbility, i, 1);
        }
        return -1;
    }
    if ((r = FindSelectionIndex(kSectionAura, id)) >= 0) {
        if (context == nullptr) return -1;
        return Word(kSectionAura, r, context->IsAuraActive() == 1 ? 2 : 1);
    }
    // Picks the first choice whose running sum exceeds the roll. With weights 30 and 20 the sums
    // are 3000 and 5000: a roll of 2999 takes the first, 3000 the second, and 5000 or more plays
    // nothing if the other weights are 0.
    if ((r = FindSelectionIndex(kSectionRandom, id)) >= 0) {
        const int32_t roll = Random15() % 10000;
        int64_t sum = 0;
        for (int32_t k = 0; k < kRandomChoices; ++k) {
            sum += Word(kSectionRandom, r, 1 + k);
            if (sum > roll) return Word(kSectionRandom, r, 1 + kRandomChoices + k);
        }
        return -1;
    }
    if ((r = FindSelectionIndex(kSectionType, id)) >= 0) {
        if (context == nullptr) return -1;
        const int32_t type = context->GetFighterType();
        return Word(kSectionType, r, type == 1 || type == 3 ? 1 : 2);
    }
    // These ids are computed, not listed in a table. Counting from 1, the first 9 ask for type 0,
    // the next 10 for type 1, and from the 20th on each id has its own type, starting at 2.
    if (id >= kPtcHeldObjectFirst && id <= kPtcHeldObjectLast) {
        if (context == nullptr) return -1;
        const int32_t n = id - kPtcHeldObjectFirst + 1;
        const int32_t type = n <= 9 ? 0 : n <= 19 ? 1 : n - 18;
        return context->GetHeldObjectEffectId(type);
    }
    if ((r = FindSelectionIndex(kSectionSlot, id)) >= 0) {
        if (context == nullptr) return -1;
        const int32_t s = context->GetHitSlot();
        // Slots count from 1, so the slot is itself the word index and word 0, the id, is never
        // returned as an answer.
        return s >= 1 && s <= 5 ? Word(kSectionSlot, r, s) : -1;
    }
    return -1;
}
