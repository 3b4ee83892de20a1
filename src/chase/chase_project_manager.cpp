/*
 * Turns rows of the chase project table into section objects and passes calls on to them in the
 * order they were added. LoadProjects filters rows by condition and difficulty, LoadSection picks
 * the kind from the file name, and AddSection takes ownership in a fixed array that the destructor
 * empties. LinkSections sees only sections already added, so it belongs after loading. Place,
 * build, spawn and release all receive the same number pool, an array-based free list. Queries for
 * a single answer stop at the first section that gives one.
 */
#include "src/chase/chase_project_manager.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/file/file_chase.h"

// Chains each number to the one after it, so with head at 0 a fresh pool lends 0, 1, 2 and so on
// up to 1,024, whose link is the end mark.
ChaseEntityNumberPool::ChaseEntityNumberPool() {
    for (uint32_t n = 0; n + 1 < kChasePoolNumbers; ++n) next[n] = uint16_t(n + 1);
    next[kChasePoolNumbers - 1] = kChasePoolEnd;
}

bool ChaseEntityNumberPool::Take(uint16_t* number) {
    if (head == kChasePoolEnd) return false;
    const uint16_t n = head;
    head = next[n];
    next[n] = kChasePoolEnd;
    ++inUse;
    *number = n;
    return true;
}

void ChaseEntityNumberPool::Give(uint32_t number) {
    if (number >= kChasePoolNumbers || inUse == 0) return;
    // A number in use has no successor, the last free one neither: tell them apart by walking the free list
    // only in that rare case.
    if (next[number] != kChasePoolEnd) return;
    for (uint16_t n = head; n != kChasePoolEnd; n = next[n])
        if (n == number) return;
    // The number goes back to the front, so the last one returned is the next one lent: after
    // Give(5), Take yields 5.
    next[number] = head;
    head = uint16_t(number);
    --inUse;
}

namespace {
namespace chase_manager_impl {

struct Keyword {
    const char* word;
    int32_t kind;
};
// The order decides between keywords, as the last match stays: a name with both "path" and
// "chaser" becomes a chaser section.
constexpr Keyword kKeywords[] = {
    {"path", kChaseSectionPath},       {"walker", kChaseSectionWalker}, {"shutter", kChaseSectionShutter},
    {"arms", kChaseSectionArm},        {"chaser", kChaseSectionChaser}, {"script", kChaseSectionScript},
    {"popup", kChaseSectionPopup},
};
// The position is the difficulty number. The leading underscore matters: without it "hard.bin"
// would also be found in "_superhard.bin", and the earlier entry would decide.
constexpr const char* kDifficultySuffixes[] = {"_easy.bin", "_normal.bin", "_hard.bin", "_superhard.bin"};

}  // namespace chase_manager_impl
}  // namespace

int32_t ChaseSectionKindOfName(const char* fileName) {
    int32_t kind = -1;
    if (fileName == nullptr) return kind;
    for (const auto& k : chase_manager_impl::kKeywords)
        if (std::strstr(fileName, k.word) != nullptr) kind = k.kind;
    return kind;
}

bool ChaseSectionFitsDifficulty(const char* fileName, int32_t difficulty) {
    if (fileName == nullptr) return false;
    for (int32_t d = 0; d < 4; ++d)
        if (std::strstr(fileName, chase_manager_impl::kDifficultySuffixes[d]) != nullptr) return d == difficulty;
    return true;
}

CChaseProjectManager::CChaseProjectManager() = default;

CChaseProjectManager::~CChaseProjectManager() {
    // All sections release before the first is deleted, so links between them still point at live
    // objects.
    ReleaseAll();
    for (uint32_t i = 0; i < count; ++i) {
        delete sections[i];
        sections[i] = nullptr;
    }
    count = 0;
}

void CChaseProjectManager::LoadProjects() {
    CFileChaseProjectTable* table = g_pFileChaseProjectTable;
    if (table == nullptr) return;
    const int32_t difficulty = GetGameDifficulty();
    // Nothing between the push and the pop may return early, or the heap category would stay
    // pushed; rows that do not fit are skipped with continue.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    for (uint32_t row = 0, rows = table->GetRowCount(); row < rows; ++row) {
        if (table->TestCondition(0, int32_t(row), 0) == 0) continue;
        const char* name = table->GetText(1, int32_t(row));
        if (name == nullptr || !ChaseSectionFitsDifficulty(name, difficulty)) continue;
        LoadSection(name);
    }
    vqd::heap_pop_category();
}

void CChaseProjectManager::LoadSection(const char* fileName) {
    const int32_t kind = ChaseSectionKindOfName(fileName);
    if (kind < 0) return;
    char path[vqd::kPathChars];
    const int n = std::snprintf(path, sizeof path, kChaseSectionPathFormat, fileName);
    // snprintf returns the full length it wanted, so a value equal to the buffer size already
    // means a lost character.
    if (n < 0 || size_t(n) >= sizeof path) {
        vqd::debug_print("chase project: section name too long: %s\n", fileName);
        return;
    }
    // AddSection owns the new section from here on; it accepts null and deletes what it refuses.
    AddSection(CreateChaseProjectSection(kind, path));
}

bool CChaseProjectManager::AddSection(CFileChaseProject* section) {
    if (section == nullptr) return false;
    // A second section of one name, or one past the room, is destroyed rather than dropped.
    if (FindSection(section->GetName()) != nullptr || count >= kChaseMaxSections) {
        vqd::debug_print("chase project: section %s not added (%s)\n", section->GetName(),
                         count >= kChaseMaxSections ? "no room" : "duplicate");
        delete section;
        return false;
    }
    sections[count++] = section;
    return true;
}

CFileChaseProject* CChaseProjectManager::FindSection(const char* name) {
    if (name == nullptr) return nullptr;
    // The name less its last three characters ("bin" of a file name, the difficulty's tail of a link).
    const size_t length = std::strlen(name);
    if (length < 3) return nullptr;
    // Only the stem is compared, and as a prefix: "a_path.bin" gives the 7 characters "a_path.",
    // and the first section whose name begins with them is returned.
    const size_t stem = length - 3;
    for (uint32_t i = 0; i < count; ++i)
        if (std::strncmp(sections[i]->GetName(), name, stem) == 0) return sections[i];
    return nullptr;
}

void CChaseProjectManager::LinkSections() {
    for (uint32_t i = 0; i < count; ++i) {
        const char* link = sections[i]->GetLinkName();
        sections[i]->linked = link[0] != '\0' ? FindSection(link) : nullptr;
    }
}

void CChaseProjectManager::PlaceAll() {
    for (uint32_t i = 0; i < count; ++i) sections[i]->Place(&pool);
}

void CChaseProjectManager::BuildAll() {
    for (uint32_t i = 0; i < count; ++i) sections[i]->Build(&pool);
    built |= 1u;
}

void CChaseProjectManager::SpawnWalkersAll() {
    for (uint32_t i = 0; i < count; ++i) sections[i]->SpawnWalkers(&pool);
}

void CChaseProjectManager::ReleaseAll() {
    for (uint32_t i = 0; i < count; ++i) sections[i]->Release(&pool);
}

// Also true when no section has been added.
bool CChaseProjectManager::AreAllLoaded() {
    for (uint32_t i = 0; i < count; ++i)
        if (!sections[i]->IsLoaded()) return false;
    return true;
}

bool CChaseProjectManager::AreAllReady() {
    for (uint32_t i = 0; i < count; ++i)
        if (sections[i]->IsReady() == 0) return false;
    return true;
}

// The results are dropped; the pass matters for what evaluating does, such as a script setting
// scenario flags. A script that others link to can run on its own and again for each of them.
void CChaseProjectManager::EvaluateAll() {
    for (uint32_t i = 0; i < count; ++i)
        if (sections[i]->IsLoaded() && sections[i]->IsReady() != 0) sections[i]->EvaluateLinked();
}

void CChaseProjectManager::DrawAll() {
    for (uint32_t i = 0; i < count; ++i)
        if (sections[i]->IsLoaded() && sections[i]->IsReady() != 0) sections[i]->Draw();
}

void CChaseProjectManager::StartAll() {
    for (uint32_t i = 0; i < count; ++i) sections[i]->OnStart();
}

void CChaseProjectManager::PlayRandomVoiceLine(Fighter* fighter, uint32_t kind) {
    for (uint32_t i = 0; i < count; ++i) sections[i]->PlayRandomVoiceLine(fighter, kind);
}

ChaserRecord* CChaseProjectManager::FindChaserRecord(int32_t id) {
    // A chaser fighter's id carries its kind (0x36) in the top byte; the record holds the number below it.
    const uint32_t number = uint32_t(id) & 0xFFFFFFu;
    for (uint32_t i = 0; i < count; ++i) {
        CFileChaseProject* s = sections[i];
        for (uint32_t r = 0, n = s->GetRecordCount(); r < n; ++r) {
            ChaseRecordHeader* h = s->GetRecord(r);
            // The type is tested before the cast because a section can mix record types. Both ids
            // are cut to 24 bits, so 0x36000005 finds the record numbered 5.
            if (h != nullptr && h->type == kChaseChaserRecord && (h->id & 0xFFFFFFu) == number)
                return reinterpret_cast<ChaserRecord*>(h);
        }
    }
    return nullptr;
}

uint32_t CChaseProjectManager::GetChaserEntityId(uint8_t fighterSlot) {
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t id = sections[i]->GetChaserEntityId(fighterSlot); id != 0) return id;
    return 0;
}

// The choice between sections is not random: the first nonzero id wins, and 0 means that no
// section gave one.
uint32_t CChaseProjectManager::GetRandomStartNodeId() {
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t id = sections[i]->GetRandomStartNodeId(); id != 0) return id;
    return 0;
}
