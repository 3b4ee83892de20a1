/*
 * Builds and holds the list of fighter records a battle starts from, with one record for each
 * fighter's place, side, model, name, voice and strength. A set comes from one of three sources: a
 * delivered big-endian file that OnLoaded turns into host order, an arena match, or a street
 * encounter drawn from the people around the player. All three go through Allocate, which drops
 * the previous set, and leave the same host-order header and records behind, so the getters need
 * not know the source. A second loader handles a pack of such files: it keeps one loader per file
 * in a linked list and selects the first, or the one whose player record is nearest to a position.
 */
#include "src/file/file_enemy_dispose.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/number_parse.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/colosseum/arena.h"
#include "src/entity/entity_registry.h"
#include "src/action/action_dispose_manager.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/fighter/name_key.h"
#include "src/action/action_random_encount.h"
#include "src/file/file_enemy_name_tbl.h"
#include "src/file/file_fixup.h"
#include "src/file/file_stage_flag.h"
#include "src/human.h"
#include "src/human_info.h"
#include "src/human_preload.h"
#include "src/menu/item_name_lookup.h"
#include "src/mission/mission_stack.h"
#include "src/scene/culling.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_id_names.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/action_wanderer_manager.h"

// Foreign given names in katakana (Shift-JIS) for the enemies of encounters of kind 4.
const char* const kDisposeForeignNameTable[kDisposeForeignNames] = {
    "\x83\x57\x83\x87\x83\x93", "\x83\x7D\x83\x43\x83\x4E", "\x83\x67\x83\x80", "\x83\x7B\x83\x75",
    "\x83\x57\x83\x83\x83\x62\x83\x4E", "\x83\x73\x81\x5B\x83\x5E\x81\x5B", "\x83\x66\x83\x72\x83\x62\x83\x68",
    "\x83\x50\x83\x72\x83\x93", "\x83\x7C\x81\x5B\x83\x8B", "\x83\x7D\x81\x5B\x83\x4E",
    "\x83\x58\x83\x65\x83\x42\x81\x5B\x83\x75", "\x83\x57\x83\x87\x81\x5B\x83\x57", "\x83\x74\x83\x89\x83\x93\x83\x4E",
    "\x83\x6E\x83\x8A\x81\x5B", "\x83\x8B\x81\x5B\x83\x4E", "\x83\x54\x83\x80", "\x83\x6A\x83\x62\x83\x4E",
    "\x83\x5F\x83\x93",
};

namespace {
namespace enemy_dispose {

constexpr const char* kSource = "src/file/file_enemy_dispose";
constexpr const char* kPathPrefix = "data/enemy_dispose/ene_";  // 23 characters
constexpr const char* kPathSuffix = "_****.bin";                // 9 characters
// Starting value of the nearest search in SelectMember, so a member farther away than this is not
// picked.
constexpr float kNoSpotDistance = 10000.0f;
// Bytes 0 to 2 appear again at 7 to 9, and the arena builder keeps the two groups equal when it
// overwrites them.
constexpr uint8_t kDefaultAi[12] = {10, 10, 5, 2, 3, 1, 0, 10, 10, 5, 5, 5};

// Headings count 65536 units to a full turn: 0x40D5 is about 91 degrees and 0xBFF6 about 270, so
// the two fighters of kSingle face each other along x.
struct RingPlace {
    float x, y, z;
    uint16_t heading;
};
constexpr RingPlace kSingle[2] = {{-3.141f, 1.1f, -0.057f, 0x40D5}, {3.107f, 1.1f, -0.044f, 0xBFF6}};
constexpr RingPlace kSingleWide0 = {-20.0f, 0.1f, 0.0f, 0};
// The same place as kSingle[0]. In a wide match the ally stands here, because the player starts
// far out at x = -20.
constexpr RingPlace kSingleWide2 = {-3.141f, 1.1f, -0.057f, 0x40D5};
constexpr RingPlace kTag[4] = {{-2.882f, 1.1f, 0.733f, 0x40D5},
                               {-3.074f, 1.1f, -0.542f, 0x400A},
                               {2.956f, 1.0f, -0.852f, 0xBF93},
                               {2.870f, 1.0f, 0.735f, 0xBF93}};

void Place(EnemyDisposeRecord* r, const RingPlace& p) {
    r->position[0] = p.x;
    r->position[1] = p.y;
    r->position[2] = p.z;
    r->position[3] = 0.0f;
    r->heading = p.heading;
}

// Copies a zero-terminated text into a field, cut to the field and terminated.
void CopyText(char* field, size_t bytes, const char* text) {
    // n stops at bytes - 1 at the latest, so the fill below writes at least one zero. It also
    // clears what an earlier, longer text left in the field.
    size_t n = 0;
    while (text != nullptr && n + 1 < bytes && text[n] != '\0') ++n;
    std::memcpy(field, text, n);
    std::memset(field + n, 0, bytes - n);
}

// A model key with any byte set (an all-zero key names no model).
bool KeyIsSet(const uint8_t (&key)[32]) {
    for (uint8_t b : key)
        if (b != 0) return true;
    return false;
}

// The model name of a record's key: its 30 name bytes, terminated.
void ModelName(const EnemyDisposeRecord* r, char out[32]) {
    // Only out[0] to out[29] are copied over, so the last two bytes stay zero and end even a name
    // that uses all 30 bytes. The first two bytes of the key are not part of the name.
    std::memset(out, 0, 32);
    std::memcpy(out, r->model_key + 2, 30);
}

// Copies the values a fighter kind implies, so fighter_kind must be final before the call. An
// unknown kind leaves the record as it was. Pass height as false when the record already has the
// height of a real person, which the kind's height would overwrite.
void TakeKindValues(EnemyDisposeRecord* r, bool height) {
    const FighterKindEntry* k = GetFighterKindEntry(r->fighter_kind);
    if (k == nullptr) return;
    r->kind_flags = k->baseFlags;
    r->points = uint16_t(k->baseValueB);
    if (height) r->height = k->height;
    r->power = k->level;
}

// Gives null both when no action has the id and when the action is of another class, so callers
// need only one test.
template <typename T>
T* Action(int32_t id) {
    return dynamic_cast<T*>(GetActionById(id));
}

// Where a passer-by stands and which way they face. The direction is used to move a second enemy
// off a spot that is already taken.
struct Spot {
    float position[4];
    float direction[4];
};

// A spot is in view when the view volume sees a unit sphere there through the camera's view (without camera
// 1, the current render camera's; the identity only when neither exists); without a view volume every spot
// counts as in view.
bool SpotInView(const float* centre, const float* view) {
    if (g_pCullingFOV == nullptr) return true;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float (*m)[4] = reinterpret_cast<const float (*)[4]>(kIdentity);
    if (view != nullptr)
        m = reinterpret_cast<const float (*)[4]>(view);
    else if (const vqd::render_context* rc = vqd::gs_current_render_context())
        m = rc->transform.view.m;
    return g_pCullingFOV->IsSphereVisible(nullptr, centre, 1.0f, m) != 0;
}

// Passers-by who may stand in as enemy spots, out of view first; when none is out of view, any.
uint32_t CollectSpots(Spot* spots, uint32_t capacity) {
    auto* wanderers = Action<CActionWandererManager>(kWandererManagerActionId);
    if (wanderers == nullptr) return 0;
    auto* cameras = Action<CActionCameraManager>(kCameraManagerActionId);
    const CCameraBase* camera = cameras != nullptr ? cameras->FindCamera(1) : nullptr;
    const float* view = camera != nullptr ? camera->m_view : nullptr;
    uint32_t k = 0;
    // The second pass runs only if the first found nobody, so spots out of view and spots in view
    // are not mixed in one result. Without a view volume SpotInView answers true for everyone, the
    // first pass finds nothing and the second takes them all.
    for (int pass = 0; pass < 2 && k == 0; ++pass) {
        const uint32_t n = wanderers->m_passerCount < CActionWandererManager::kCapacity ? wanderers->m_passerCount
                                                                                       : CActionWandererManager::kCapacity;
        for (uint32_t i = 0; i < n && k < capacity; ++i) {
            Wanderer* w = wanderers->m_passers[i];
            // People who are busy or held are left out in both passes, even if that leaves no spot
            // at all.
            if (w == nullptr || (w->m_statusWord & (kWandererBusy | kWandererHeld)) != 0) continue;
            EntityVec4 p;
            w->GetPosition(&p);
            const float centre[4] = {p.x, p.y, p.z, p.w};
            if (pass == 0 && SpotInView(centre, view)) continue;
            const EntityVec4 d = w->GetHeadingDir0();
            spots[k] = {{p.x, p.y, p.z, p.w}, {d.x, d.y, d.z, d.w}};
            ++k;
        }
    }
    return k;
}

}  // namespace enemy_dispose
}  // namespace

// Gives record j its own id: a single bit below 24, and above that bit 23 together with the index
// itself. So j = 1 gives 0x36000002, the id the arena builder also uses for its record 1, and j =
// 24 gives 0x36800018. The index is never 0 in the second form, so it cannot meet j = 23, which is
// 0x36800000.
uint32_t DisposeEncounterEntityId(uint32_t j) {
    return 0x36000000u | (j < 24 ? 1u << j : (0x800000u | (j & 0x7FFFFFu)));
}

// ---- CFileEnemyDispose

CFileEnemyDispose::CFileEnemyDispose(const char* path, uint32_t category, int32_t preloadArg, int32_t generatedArg,
                                     uint32_t mode, int32_t blockingArg)
    : CFileBase(path, category, mode, blockingArg), preloadPending(preloadArg), generated(generatedArg) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    preload = new CHumanPreload();
    vqd::heap_pop_category();
    ParseFileName(path);
}

CFileEnemyDispose::~CFileEnemyDispose() {
    delete preload;
    preload = nullptr;
    FreeRecords();
}

// Takes the stage and the number from the path by position. For
// "data/enemy_dispose/ene_abc_0012.bin" the prefix ends at 23 and the suffix starts at 26, so the
// stage is "ABC" and the number text is "0012". A null or too short path leaves stageId and
// fileNumber untouched.
void CFileEnemyDispose::ParseFileName(const char* name) {
    using namespace enemy_dispose;
    if (name == nullptr) return;
    const size_t n = std::strlen(name);
    const size_t prefix = std::strlen(kPathPrefix), suffix = std::strlen(kPathSuffix);
    // A path too short for the pattern has no stage part and no number.
    if (n < prefix + suffix) return;
    char stage[kDisposeNameBytes] = {};
    char number[kDisposeNameBytes] = {};
    const size_t stageEnd = n - suffix;
    for (size_t i = prefix, o = 0; i < stageEnd && o + 1 < sizeof stage; ++i, ++o) {
        const char c = name[i];
        // The comparison with the stage table below is case-sensitive, so lower-case letters are
        // raised first.
        stage[o] = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    }
    for (size_t i = stageEnd + 1, o = 0; i + 4 < n && o + 1 < sizeof number; ++i, ++o) number[o] = name[i];
    // Searched from the end, so if a name stands in the table twice the higher index wins. A name
    // not in the table leaves stageId as it was.
    for (int32_t i = kStageIdNameCount - 1; i >= 0; --i) {
        if (std::strcmp(StageIdNameTable[i], stage) != 0) continue;
        stageId = i;
        break;
    }
    fileNumber = vqd::str_to_uint(number);
}

// Pointers handed out earlier by GetPlayerRecord or GetFirstEnemyRecord are dead after this. Every
// Allocate comes through here, so they do not outlive a rebuild.
void CFileEnemyDispose::FreeRecords() {
    vqd::heap_free(recordTable);
    vqd::heap_free(records);
    recordTable = nullptr;
    records = nullptr;
    count = countLoop = 0;
}

// Replaces the set with n zeroed records. It is all or nothing: on failure the set is empty and
// the answer false, while n = 0 is a success with an empty set. The entries of recordTable start
// as null, and whoever fills a record must also enter it there.
bool CFileEnemyDispose::Allocate(uint32_t n) {
    using enemy_dispose::kSource;
    FreeRecords();
    if (n == 0) return true;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    recordTable = static_cast<EnemyDisposeRecord**>(vqd::heap_alloc_tagged(sizeof(EnemyDisposeRecord*) * n, kSource, __LINE__));
    records = static_cast<EnemyDisposeRecord*>(vqd::heap_alloc_tagged(sizeof(EnemyDisposeRecord) * n, kSource, __LINE__));
    vqd::heap_pop_category();
    // One of the two blocks may have been obtained, and FreeRecords gives it back.
    if (recordTable == nullptr || records == nullptr) {
        FreeRecords();
        return false;
    }
    std::memset(recordTable, 0, sizeof(EnemyDisposeRecord*) * n);
    std::memset(records, 0, sizeof(EnemyDisposeRecord) * n);
    count = countLoop = n;
    return true;
}

// Turns the delivered bytes into records. A loader marked as generated skips this, since its
// records come from the battle builders.
void CFileEnemyDispose::OnLoaded(uint32_t, int32_t, uint32_t) {
    using namespace file_fixup;
    if (result != 1 || buffer == nullptr || generated != 0) return;
    const auto* file = static_cast<const uint8_t*>(buffer);
    if (size < kDisposeHeaderBytes) {
        vqd::debug_print("CFileEnemyDispose: %s refused (%u bytes, no header)\n", path, size);
        return;
    }
    EnemyDisposeHeader h;
    // Works on a local copy, so a refused file leaves the member header unchanged. Only the four
    // words are swapped; the ai values are single bytes and have no byte order.
    std::memcpy(&h, file, sizeof h);
    h.version = __builtin_bswap32(h.version);
    h.count = __builtin_bswap32(h.count);
    h.word8 = __builtin_bswap32(h.word8);
    h.recordSize = __builtin_bswap32(h.recordSize);
    // Every record must lie in the file, at the stride the header gives (not 0); a stride longer than a
    // record is read up to the record's length and the rest of each file record is stepped over.
    if (h.count != 0 && (h.recordSize == 0 || !Fits(kDisposeHeaderBytes, uint64_t(h.count) * h.recordSize, size))) {
        // The product is taken in 64 bits because 0x10000 records of 0x10000 bytes would wrap to 0
        // in 32 bits and seem to fit.
        vqd::debug_print("CFileEnemyDispose: %s refused (%u records of %u bytes in %u bytes)\n", path, h.count,
                         h.recordSize, size);
        return;
    }
    if (!Allocate(h.count)) return;
    header = h;
    for (uint32_t i = 0; i < countLoop; ++i) {
        EnemyDisposeRecord* r = &records[i];
        auto* bytes = reinterpret_cast<uint8_t*>(r);
        // With a stride shorter than a record, the fields past it keep the zeros from Allocate.
        std::memcpy(bytes, file + kDisposeHeaderBytes + size_t(i) * h.recordSize,
                    h.recordSize < kDisposeRecordBytes ? h.recordSize : kDisposeRecordBytes);
        // These two lists name the 32-bit and 16-bit fields by byte offset and have to follow the
        // record's layout. Each offset may appear once only, since a second swap would undo the
        // first; text and single bytes stay out.
        for (uint32_t at : {112u, 116u, 120u, 124u, 0u, 164u, 84u}) Swap32At(bytes + at);
        for (uint32_t at : {128u, 40u, 82u, 90u, 88u, 168u}) Swap16At(bytes + at);
        if (std::memcmp(r->name, kDisposeRenameFrom, 11) == 0) enemy_dispose::CopyText(r->name, sizeof r->name, kDisposeRenameTo);
        recordTable[i] = r;
    }
    if (std::strstr(path, "dojo_ikusei_700") != nullptr && countLoop == 2) {
        // Slot 4 means none of the four names matched. It is also the loop's condition, so the
        // first match ends the search.
        int32_t slot = 4;
        const char* const slots[4] = {"dojo_ikusei_7000", "dojo_ikusei_7001", "dojo_ikusei_7002", "dojo_ikusei_7003"};
        for (int32_t s = 0; s < 4 && slot == 4; ++s)
            if (std::strstr(path, slots[s]) != nullptr) slot = s;
        const TrainingOpponent o = ComputeTrainingOpponent(slot, 0);
        records[1].hp = o.hp;
        // The product is cut to a whole number: a power of 50 at strength 1.25 becomes 62.
        records[1].power = static_cast<uint8_t>(float(records[1].power) * o.strength);
    }
}

// Gives a record a random name. The model key must already be set, because one model gets a fixed
// name instead of the drawn one. The default written first remains when the list that applies is
// empty or not loaded.
void CFileEnemyDispose::NameRecord(EnemyDisposeRecord* r) {
    using namespace enemy_dispose;
    CopyText(r->name, sizeof r->name, kDisposeThugName);
    const CFileEnemyNameTbl* names = g_pFileEnemyNameTbl;
    const uint32_t list1 = names != nullptr ? names->list1Count : 0;
    const uint32_t list2 = names != nullptr ? names->list2Count : 0;
    // The top bit of the stage bits of the current stage's flag record marks a quarter whose thugs get the
    // list-1 (or foreign) names.
    auto* stage = Action<CActionStage>(7);
    const StageFlagRecord* flags = stage != nullptr ? stage->CurrentFlagRecord() : nullptr;
    if (flags != nullptr && int32_t(flags->stageBits) < 0) {
        auto* encount = Action<CActionRandomEncount>(kRandomEncountActionId);
        if (encount != nullptr && encount->IsKind4()) {
            CopyText(r->name, sizeof r->name, kDisposeForeignNameTable[uint32_t(Random15()) % kDisposeForeignNames]);
        } else if (list1 != 0) {
            const uint32_t pick = uint32_t(Random15()) % list1;
            char model[32];
            ModelName(r, model);
            CopyText(r->name, sizeof r->name, std::strcmp(model, "c_em_metal") == 0 ? kDisposeRichManName : names->GetName(pick, 1));
        }
    } else if (list2 != 0) {
        CopyText(r->name, sizeof r->name, names->GetName(uint32_t(Random15()) % list2, 0));
    }
}

// Record 0 is the player. A tag match adds the partner as record 1 and two opponents; otherwise
// record 1 is the opponent, and a wide match adds an ally as record 2. A tag match takes
// precedence over a wide one.
void CFileEnemyDispose::BuildArenaBattle(int32_t slot, int32_t tagMatch) {
    using namespace enemy_dispose;
    const bool wide = IsArenaKind13To28();
    const uint32_t n = tagMatch != 0 ? 4 : (wide ? 3 : 2);
    if (!Allocate(n)) return;
    for (uint32_t i = 0; i < n; ++i) {
        InitDisposeRecord(&records[i]);
        recordTable[i] = &records[i];
    }
    EnemyDisposeRecord* player = &records[0];
    MakeNameKey(player->model_key, kDisposeArenaPlayerModel);
    // Side 1 marks the player: GetPlayerRecord searches for it and PreloadModels skips it.
    player->side = 1;
    player->entity_id = kDisposePlayerEntityId;
    Place(player, tagMatch != 0 ? kTag[0] : (wide ? kSingleWide0 : kSingle[0]));
    if (ArenaTournamentKind == 6) {
        CopyText(player->item_name, sizeof player->item_name, ArenaCurrentItemName);
        if (player->item_name[0] != '\0') {
            if (const uint16_t item = FindItemByName(player->item_name); item != kItemIdNone)
                ItemWindowShowText(GetItemName(item), 0xFFFF, 0, 0, 0);
        }
    }
    // Bit 64 is set in every case; 80 adds bit 16 and 192 adds bit 128.
    const uint32_t kindBits = ArenaTournamentKind == 6 ? 80 : (ArenaTournamentKind == 8 ? 192 : 64);
    for (uint32_t i = 0; i < n; ++i) records[i].kind_flags |= kindBits;

    // Written directly in host order, as a loaded header is after its swap.
    header = {};
    header.version = kDisposeBuiltVersion;
    header.count = n;
    header.recordSize = kDisposeRecordBytes;
    std::memcpy(header.ai, kDefaultAi, sizeof header.ai);
    // A slot outside the parameter table keeps the default chances.
    // Slots 0-2 are the rounds' opponents and 3 the tag partner.
    if (slot >= 0 && slot < 4) {
        // The first three parameters go to both groups of chances. Bytes 3, 4 and 6 are not
        // touched here and keep the defaults 2, 3 and 0.
        header.ai[0] = header.ai[7] = GetArenaOpponentParam(0, slot);
        header.ai[1] = header.ai[8] = GetArenaOpponentParam(1, slot);
        header.ai[2] = header.ai[9] = GetArenaOpponentParam(2, slot);
        header.ai[10] = header.ai[11] = GetArenaOpponentParam(3, slot);
        header.ai[5] = GetArenaOpponentParam(4, slot);
    }

    if (tagMatch != 0) {
        FillArenaFighterRecord(&records[1], slot, -1);
        records[1].side = 3;
        records[1].entity_id = 0x36000002u;
        // Reads the partner's kind from the record, so it has to follow the fill above.
        SetArenaFighterKind(records[1].fighter_kind);
        FillArenaFighterRecord(&records[2], slot, 0);
        records[2].entity_id = 0x36000004u;
        FillArenaFighterRecord(&records[3], slot, 1);
        records[3].entity_id = 0x36000008u;
        // Player and partner stand at about x = -3, the two opponents at about x = 2.9.
        for (uint32_t i = 1; i < 4; ++i) Place(&records[i], kTag[i]);
    } else {
        EnemyDisposeRecord* opponent = &records[1];
        FillArenaFighterRecord(opponent, slot, 0);
        opponent->entity_id = 0x36000002u;
        Place(opponent, kSingle[1]);
        if (wide) {
            // A slot whose key the arena left empty keeps the model of the opponent's fighter kind.
            if (slot >= 0 && uint32_t(slot) < kArenaSlots && KeyIsSet(ArenaSlotModelKeys[slot]))
                std::memcpy(opponent->model_key, ArenaSlotModelKeys[slot], 32);
            const CFileEnemyNameTbl* names = g_pFileEnemyNameTbl;
            if (names != nullptr && names->list1Count != 0)
                CopyText(opponent->name, sizeof opponent->name, names->GetName(uint32_t(Random15()) % names->list1Count, 1));
            FillArenaFighterRecord(&records[2], slot, -1);
            records[2].side = 3;
            records[2].entity_id = 0x36000004u;
            Place(&records[2], kSingleWide2);
        }
    }
    ArenaStateByte = 0;
}

// Turns a person in the street into record row. If the entity cannot be found, the record keeps
// its initial place, model and id but is still named and entered in the table, so the row is not
// left empty.
void CFileEnemyDispose::FillRecordFromHuman(uint32_t row, uint32_t entityId, bool ally) {
    using namespace enemy_dispose;
    if (row >= countLoop) return;
    EnemyDisposeRecord* r = &records[row];
    InitDisposeRecord(r);
    r->flags |= kDisposeBuilt | kDisposeFromPasserBy;
    Entity* entity = g_pEntityManager != nullptr ? g_pEntityManager->FindById(entityId) : nullptr;
    auto* human = dynamic_cast<Human*>(entity);
    if (entity != nullptr) {
        EntityVec4 p;
        entity->GetPosition(&p);
        r->position[0] = p.x;
        r->position[1] = p.y;
        r->position[2] = p.z;
        r->position[3] = p.w;
    }
    if (human != nullptr && human->m_info != nullptr) {
        std::memcpy(r->model_key, human->m_info->nameKey, 32);
        const uint8_t heightClass = human->m_info->GetHeightClass();
        // A class outside the height table leaves the initial height in place.
        if (heightClass < kHumanHeightClasses) r->height = HumanHeightTable[heightClass].centimetres;
    }
    if (!ally) {
        r->side = 2;
        // Entry 0 of the encounter belongs to the person the fight started with; the extra enemies
        // use the entries from 1 on. An hp of 0 in an entry means the record keeps its initial
        // value.
        if (auto* encount = Action<CActionRandomEncount>(kRandomEncountActionId)) {
            if (const EncounterEnemyEntry* e = encount->GetEntry(0)) {
                r->fighter_kind = e->fighterKind;
                if (e->hp != 0) r->hp = e->hp;
            }
        }
        // A voice still at 1 counts as not chosen and is replaced by the person's own.
        if (r->voice == 1 && human != nullptr) r->voice = Human::GetVoiceKind(human);
        // False keeps the height just taken from the person.
        TakeKindValues(r, false);
    }
    // Has to come after the model key is copied, since the name can depend on it.
    NameRecord(r);
    if (entity != nullptr) {
        r->heading = static_cast<uint16_t>(entity->GetAngle());
        r->entity_id = entity->GetId();
    }
    recordTable[row] = r;
}

// The records are laid out as the player, then those who joined, then the extra enemies. With 2
// joined and 3 extras there are 6 records: 0, 1 to 2, and 3 to 5.
void CFileEnemyDispose::BuildEncounterBattle() {
    using namespace enemy_dispose;
    auto* encount = Action<CActionRandomEncount>(kRandomEncountActionId);
    auto* manager = Action<CActionDisposeManager>(kDisposeManagerActionId);
    uint32_t extras = encount != nullptr ? encount->GetEnemyCount() : 0;
    Spot spots[CActionWandererManager::kCapacity];
    const uint32_t k = CollectSpots(spots, CActionWandererManager::kCapacity);
    if (k == 0 && extras != 0) {
        // Extra enemies stand at spots; with no passer-by at all there is nowhere to put them.
        vqd::debug_print("CFileEnemyDispose: no spot for %u extra enemies, none placed\n", extras);
        extras = 0;
    }
    const uint32_t joined = manager != nullptr ? manager->GetParticipantCount() : 0;
    uint32_t total = 1 + joined + extras;
    if (total == 1) total = 2;
    if (!Allocate(total)) return;

    float saved[4];
    CMissionStack::GetSavedPosition(saved);
    EnemyDisposeRecord* player = &records[0];
    InitDisposeRecord(player);
    std::memcpy(player->position, saved, sizeof saved);
    player->heading = CMissionStack::GetSavedHeading();
    player->side = 1;
    player->entity_id = kDisposePlayerEntityId;
    recordTable[0] = player;

    header = {};
    header.version = kDisposeBuiltVersion;
    header.count = total;
    header.recordSize = kDisposeRecordBytes;
    std::memcpy(header.ai, kDefaultAi, sizeof header.ai);
    if (encount != nullptr) {
        // The street's area row sets how the ordinary enemies fight and how many attack at once.
        header.ai[0] = encount->GetAreaBattleByte0();
        header.ai[1] = encount->GetAreaBattleByte1();
        header.ai[2] = encount->GetAreaBattleByte2();
        header.ai[3] = encount->GetAreaAttackers();
        header.ai[10] = encount->GetAreaBattleByte10();
    }

    // The talk partner fights; the stalkers who joined stand with the player.
    for (uint32_t j = 1; j <= joined; ++j) {
        // The loop runs only with a manager, since joined is 0 without one. Participants count
        // from 0 and records from 1, and a kind other than 0 marks an ally.
        const DisposeParticipant* p = manager->GetParticipant(j - 1);
        FillRecordFromHuman(j, p->entityId, p->kind != 0);
    }

    uint32_t j = 1 + joined, atSpots = 0, inWave1 = 0;
    for (uint32_t l = 0; l < extras && j < countLoop; ++l, ++j) {
        EnemyDisposeRecord* r = &records[j];
        InitDisposeRecord(r);
        r->flags |= kDisposeBuilt | kDisposeExtraEnemy;
        // Spots are reused in turn once they run out. With 3 spots and 5 extras, extras 0 to 2
        // take spots 0 to 2, and extras 3 and 4 go to spots 0 and 1 as wave 1, giving atSpots = 3
        // and inWave1 = 2. k is not 0 here, because extras was cleared in that case.
        const Spot& s = spots[l % k];
        std::memcpy(r->position, s.position, sizeof r->position);
        if (l < k) {
            ++atSpots;
        } else {
            // The second enemy on a spot is moved half a unit along the passer-by's heading. The
            // length is divided out so the step does not depend on it, and a zero direction is
            // skipped to avoid dividing by 0.
            const float length = std::sqrt(s.direction[0] * s.direction[0] + s.direction[1] * s.direction[1] +
                                           s.direction[2] * s.direction[2]);
            if (length > 0.0f)
                for (int a = 0; a < 3; ++a) r->position[a] += 0.5f * s.direction[a] / length;
            r->wave = 1;
            r->flags &= ~kDisposeBuilt;
            ++inWave1;
        }
        if (encount != nullptr) {
            // Shifted by one because entry 0 is used for the person the fight started with.
            if (const EncounterEnemyEntry* e = encount->GetEntry(l + 1)) {
                r->fighter_kind = e->fighterKind;
                std::memcpy(r->model_key, e->modelKey, 32);
                std::memcpy(r->item_name, e->itemName, sizeof r->item_name);
                if (e->hp != 0) r->hp = e->hp;
            }
        }
        r->side = 2;
        NameRecord(r);
        // The angle runs from the player to the enemy, and taking off half a turn makes the enemy
        // face the player. The cast wraps the result: 0x4000 - 0x8000 becomes 0xC000. It uses the
        // final position, so it must follow the half-unit step.
        r->heading = static_cast<uint16_t>(vqd::math_atan2_angle16(r->position[0] - saved[0], r->position[2] - saved[2]) - 0x8000);
        r->entity_id = DisposeEncounterEntityId(j);
        recordTable[j] = r;
        const human_draw::CHumanInfo* info = FindHumanInfo(r->model_key);
        r->voice = info != nullptr ? info->GetVoiceKind() : 0;
        // Here the kind also supplies the height, as there is no person to take it from. The
        // fighter kind must have been read from the entry before.
        TakeKindValues(r, true);
    }

    // At most four distinct voices: a record with a fifth gets the fallback (the last voice added from a
    // record that is no ally).
    uint8_t voices[4];
    uint32_t voiceCount = 0;
    uint8_t fallback = 0;
    // The player's record is left out. With voices 2, 5, 7 (an ally), 9 and 4 in record order, the
    // list fills with 2, 5, 7 and 9, the fallback ends as 9, and the 4 becomes 9. If all four
    // listed voices come from allies, the fallback stays 0.
    for (uint32_t i = 1; i < countLoop; ++i) {
        EnemyDisposeRecord* r = &records[i];
        bool known = false;
        for (uint32_t v = 0; v < voiceCount; ++v) known = known || voices[v] == r->voice;
        if (known) continue;
        if (voiceCount < 4) {
            voices[voiceCount++] = r->voice;
            if (r->side != 3) fallback = r->voice;
        } else {
            r->voice = fallback;
        }
    }
    // The last number counts everyone but the player.
    if (manager != nullptr) manager->SetReinforcements(atSpots, inWave1, countLoop - 1);
}

// Works once: the request is cleared before the loop, so a call made while there are no records
// uses it up without adding a model.
void CFileEnemyDispose::PreloadModels() {
    if (preloadPending == 0) return;
    preloadPending = 0;
    for (uint32_t i = 0; i < countLoop; ++i) {
        if (records[i].side == 1) continue;
        char model[32];
        enemy_dispose::ModelName(&records[i], model);
        uint8_t key[32];
        MakeNameKey(key, model);
        CHumanPreload::AddByName(preload, key);
    }
}

// Null when no record has side 1. The pointer holds until the set is rebuilt or freed.
EnemyDisposeRecord* CFileEnemyDispose::GetPlayerRecord() {
    for (uint32_t i = 0; i < countLoop; ++i)
        if (records[i].side == 1) return &records[i];
    return nullptr;
}

// Goes by position, not by side: the record after the player's, or record 0 when that is not the
// player. Fewer than two records give null.
EnemyDisposeRecord* CFileEnemyDispose::GetFirstEnemyRecord() {
    if (countLoop < 2) return nullptr;
    return &records[records[0].side == 1 ? 1 : 0];
}

uint16_t CFileEnemyDispose::GetFirstEnemyHeight() {
    const EnemyDisposeRecord* r = GetFirstEnemyRecord();
    // Without such a record the answer is 185.
    return r != nullptr ? r->height : 185;
}

const char* CFileEnemyDispose::GetFirstEnemyModelName() {
    // The returned name lives in one buffer per thread and is overwritten by the next call on that
    // thread, so copy it to keep it.
    thread_local char name[32];
    const EnemyDisposeRecord* r = GetFirstEnemyRecord();
    if (r == nullptr) return kDisposeDefaultModel;
    enemy_dispose::ModelName(r, name);
    return name;
}

uint8_t CFileEnemyDispose::GetFirstEnemyByte130() {
    const EnemyDisposeRecord* r = GetFirstEnemyRecord();
    return r != nullptr ? r->byte130 : 0;
}

// ---- CFileArchiveEnemyDispose

CFileArchiveEnemyDispose::CFileArchiveEnemyDispose(const char* path, uint32_t category, int32_t preloadArg,
                                                   int32_t generatedArg, uint32_t mode)
    : CFileArchive(path, category, "data/enemy_dispose", mode, 0, false, true),
      generated(generatedArg),
      preload(generatedArg != 0 ? 0 : preloadArg) {
    // The list ends in a node without a loader, even when empty. RegisterMembers depends on that
    // node being there to fill.
    members = new Node{nullptr, nullptr};
}

CFileArchiveEnemyDispose::~CFileArchiveEnemyDispose() {
    for (Node* n = members; n != nullptr;) {
        Node* next = n->next;
        delete n->loader;
        delete n;
        n = next;
    }
    members = nullptr;
}

// Fills the empty last node and appends a new one, so a member's index is its order of
// registration.
void CFileArchiveEnemyDispose::RegisterMembers(const char* memberPath) {
    if (memberPath == nullptr) return;
    Node* last = members;
    while (last->next != nullptr) last = last->next;
    // Members always parse their files: the pack's generated flag only selects by nearness.
    last->loader = new CFileEnemyDispose(memberPath, heapCategory, preload, 0, kFileLoadAlloc, 0);
    last->next = new Node{nullptr, nullptr};
    ++memberCount;
}

// True once the pack and every member have loaded. The first such answer also releases the mount
// despite the const, so the mount stays until someone asks. Clearing the handle keeps this from
// happening twice, and a pack that is index-only keeps its mount.
bool CFileArchiveEnemyDispose::IsLoaded() const {
    if (!loaded) return false;
    for (const Node* n = members; n != nullptr; n = n->next)
        if (n->loader != nullptr && !n->loader->IsLoaded()) return false;
    // Every member has its bytes: the mount kept for their reads is no longer needed, so its name under
    // "data/enemy_dispose" is given back.
    if (mountHandle != 0 && !indexOnly) {
        auto* self = const_cast<CFileArchiveEnemyDispose*>(this);
        vqd::archive_unmount(self->mountHandle);
        self->mountHandle = 0;
    }
    return true;
}

CFileEnemyDispose* CFileArchiveEnemyDispose::GetMember(uint32_t index) const {
    const Node* n = members;
    // An index equal to the member count lands on the empty last node and larger ones run off the
    // list; both give null.
    for (uint32_t i = 0; n != nullptr && i < index; ++i) n = n->next;
    return n != nullptr ? n->loader : nullptr;
}

// Sets current to the first member, then, for a generated pack with a position, to the one whose
// player record is nearest. Members without a player record are passed over, so call this once
// their files are parsed.
void CFileArchiveEnemyDispose::SelectMember(const float* position) {
    current = members != nullptr ? members->loader : nullptr;
    if (generated == 0 || position == nullptr) return;
    float best = enemy_dispose::kNoSpotDistance;
    for (Node* n = members; n != nullptr; n = n->next) {
        if (n->loader == nullptr) continue;
        const EnemyDisposeRecord* p = n->loader->GetPlayerRecord();
        if (p == nullptr) continue;
        // Only x and z count, so a difference in height does not affect the choice.
        const float dx = p->position[0] - position[0];
        const float dz = p->position[2] - position[2];
        const float distance = std::sqrt(dx * dx + dz * dz);
        // An equal distance is accepted, so the later member wins a tie: distances 12, 5 and 5
        // select the third.
        if (distance > best) continue;
        best = distance;
        current = n->loader;
    }
}
