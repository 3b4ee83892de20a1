/*
 * Gets character models into memory before they are needed, for single lists and for whole stages.
 * A preload list resolves a name key to list members, then to parts, and starts one draw object
 * per part; the loads advance as IsReady is polled. For stages, the mission step calls
 * FollowMission, which runs Update when the mission, its state or its stage has changed, and
 * Update fills or empties the pack slots through Load and Drop. Walker models are handed out only
 * while the district slot holds a pack. The last random pick is one value shared by all preload
 * lists.
 */
#include "src/human_preload.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_human_pack.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_info.h"
#include "src/mesh_human.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_names.h"
#include "src/wanderer/random15.h"

namespace {
namespace human_preload {
constexpr const char* kSource = "src/human_preload";
// Holds the pointer EntryName returned, not a copy of the name, and is overwritten by the next
// pick from any preload list.
const uint8_t* g_lastChosen = nullptr;

constexpr const char* kPackFolder = "data/chara_arc/";
constexpr const char* kDistrictPack = "stid_st_hazuro";
constexpr const char* kCommon1Pack = "stid_st_hazuro_cmn1";
constexpr const char* kCommon2Pack = "stid_st_hazuro_cmn2";
constexpr const char* kClubPack = "cabaiku";
constexpr int32_t kScenarioPackText = 12;
constexpr int32_t kMissionRunning = 1000;

// Walker lists by human kind (rows) and area (columns: the city district, the second story region, a
// third area): the area prefix, "_ADV_" and the kind's body-type code.
constexpr const char* kWalkerAreaPrefixes[CStageHumanPreload::kWalkerAreas] = {"HAZURO", "KAWARA", "HILLS"};
constexpr const char* kWalkerBodyCodes[CStageHumanPreload::kHumanKinds] = {
    "M_NORM", "M_MUS", "M_FAT", "W_NORM", "W_SLIM", "W_OLD",  "M_OLD",  "M_YOUNG",
    "W_YOUNG", "M_SUIT", "W_SUIT", "M_WORK", "W_WORK", "M_YAKU", "M_HOST", "W_HOST",
    "M_STUD", "W_STUD", "M_TOUR", "W_TOUR", "M_CHILD", "W_CHILD", "M_BIG", "W_BIG"};
// The longest names, such as HAZURO_ADV_M_YOUNG, take 18 characters and the terminator, so they
// fit a cell of 32.
char g_walkerNames[CStageHumanPreload::kHumanKinds][CStageHumanPreload::kWalkerAreas][32];
bool g_walkerNamesMade = false;

// Fills the table on the first request; kind 2 in area 1 becomes KAWARA_ADV_M_FAT. The cells are
// static and not rewritten afterwards, so pointers handed out stay valid.
void MakeWalkerNames() {
    if (g_walkerNamesMade) return;
    for (uint32_t k = 0; k < CStageHumanPreload::kHumanKinds; ++k)
        for (uint32_t a = 0; a < CStageHumanPreload::kWalkerAreas; ++a)
            std::snprintf(g_walkerNames[k][a], sizeof g_walkerNames[k][a], "%s_ADV_%s", kWalkerAreaPrefixes[a],
                          kWalkerBodyCodes[k]);
    g_walkerNamesMade = true;
}

bool IsHumanListName(const char* name) {
    if (name == nullptr || name[0] == 0) return false;
    uint8_t key[32];
    MakeNameKey(key, name);
    return human_draw::CHumanList::FindByName(key) != nullptr;
}

// The common character data has been set up: its info and list loaders exist.
bool CommonCharacterDataReady() { return g_HumanCommonFiles.info != nullptr && g_HumanCommonFiles.lists != nullptr; }

}  // namespace human_preload
}  // namespace

const uint8_t* LastChosenPreloadMember() { return human_preload::g_lastChosen; }

CHumanPreload::~CHumanPreload() {
    // The draw objects must go before the array that holds the only pointers to them.
    Clear();
    vqd::heap_free(objects);
    objects = nullptr;
    objectCapacity = 0;
}

// The pointer array and its capacity are kept for reuse, and the request log in keys and count is
// not emptied. An empty list counts as ready.
void CHumanPreload::Clear() {
    for (uint32_t i = 0; i < objectCount; ++i) delete objects[i];
    objectCount = 0;
    ready = 1;
}

// Each poll continues every object, without stopping at the first unfinished one, so all loads
// advance together. Callers must keep polling until it returns 1; that answer then holds until
// PreloadPart adds another object.
int32_t CHumanPreload::IsReady() {
    if (ready != 0) return 1;
    ready = 1;
    for (uint32_t i = 0; i < objectCount; ++i) {
        human_draw::CDrawObjectBase* o = objects[i];
        o->ContinueLoad();
        if (!o->IsLoaded()) ready = 0;
    }
    return ready;
}

void CHumanPreload::AddByName(CHumanPreload* list, const uint8_t key[32]) {
    if (list == nullptr || key == nullptr) return;
    // Logs the name asked for, not the members it expands to. A 65th request is no longer logged,
    // but its parts are still loaded.
    if (list->count < kCapacity) std::memcpy(list->keys[list->count++], key, 32);
    human_draw::CHumanList* members = human_draw::CHumanList::FindByName(key);
    if (members == nullptr) {
        list->AddOne(key);
        return;
    }
    const uint32_t n = members->EntryCount();
    for (uint32_t i = 0; i < n; ++i)
        if (const uint8_t* member = members->EntryName(i)) list->AddOne(member);
}

void CHumanPreload::AddOne(const uint8_t key[32]) {
    // A member that is itself a non-empty list only picks one of its members.
    if (human_draw::CHumanList* inner = human_draw::CHumanList::FindByName(key)) {
        const uint32_t n = inner->EntryCount();
        if (n != 0) {
            const float x = float(Random15()) / 32767.0f;
            // The quotient can reach 1.0, hence the clamp: with 4 entries a draw of 32767 gives 4
            // and is brought back to 3, while 16384 gives 2.
            uint32_t pick = uint32_t(x * float(n));
            if (pick >= n) pick = n - 1;
            human_preload::g_lastChosen = inner->EntryName(pick);
            // The pick is only recorded; none of its parts are loaded here. An empty list does not
            // get this far and is looked up as a character below.
            return;
        }
    }
    const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(key);
    if (info == nullptr) return;
    // When the costume has an info record of its own, that record replaces the character's for
    // everything below: colours, parts and the name the accessories are built from. Otherwise the
    // character's own record stays.
    if (const char* costume = CHumanDraw::GetCostumeModelName(key, info)) {
        uint8_t c[32];
        MakeNameKey(c, costume);
        if (const human_draw::CHumanInfo* sub = human_draw::CHumanInfo::FindByName(c)) info = sub;
    }
    // Two colour variants share the low 16 bits: 0x0203 gives 2 for the face and 3 for the rest.
    // Which one a part gets depends on its kind, 4 taking the face's, and not on whether it came
    // first or second.
    const uint32_t word = info->GetColourWord();
    const int32_t variantFace = int32_t((word >> 8) & 0xFF), variantOther = int32_t(word & 0xFF);
    const uint8_t* face = info->GetFirstPart();
    const uint8_t* hair = info->GetSecondPart();
    auto preload = [&](const uint8_t* part) {
        const int32_t kind = CHumanDraw::GetPartKind(part);
        PreloadPart(part, kind, kind == 4 ? variantFace : variantOther);
    };
    if (face != nullptr) preload(face);
    if (hair != nullptr) preload(hair);
    // A record that names neither part is itself the model, so its own key is loaded as a single
    // part.
    if (face == nullptr && hair == nullptr) PreloadPart(info->nameKey, info->GetPartKind(), variantOther);
    char model[31];
    // Drops the first two characters of the key: c_em_default leaves em_default, and the first
    // accessory tried is b0_em_default. The 30 bytes copied end exactly at the end of the 32-byte
    // key.
    std::memcpy(model, info->nameKey + 2, 30);
    model[30] = 0;
    for (int32_t i = 0; i <= 9; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "b%d_%s", i, model);
        uint8_t k[32];
        MakeNameKey(k, name);
        // The numbers must run without a gap: if b0 and b1 exist but b2 does not, b3 is not tried.
        if (FindElement(k) == nullptr) break;
        PreloadPart(k, 5, variantOther);
    }
}

void CHumanPreload::PreloadPart(const uint8_t key[32], int32_t kind, int32_t variant) {
    int32_t n = 1, b = 0;
    // A key with no element adds no object, so a missing part cannot keep the list from becoming
    // ready.
    if (!LookupElement(key, &n, &b)) return;
    // A variant outside the element's colours falls back to 0, and the part still loads.
    if (!CHumanDraw::IsColourIndexValid(variant, n, b)) variant = 0;
    // Grows in steps of 16 (0, 16, 32). The old array is released only after its pointers are
    // copied, and a failed allocation returns with the list unchanged.
    if (objectCount == objectCapacity) {
        const uint32_t grown = objectCapacity + 16;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto** bigger = static_cast<human_draw::CDrawObjectBase**>(
            vqd::heap_alloc_tagged(sizeof(human_draw::CDrawObjectBase*) * grown, human_preload::kSource, __LINE__));
        // Popped before the null test, so the early return does not leave the category pushed.
        vqd::heap_pop_category();
        if (bigger == nullptr) return;
        if (objects != nullptr) std::memcpy(bigger, objects, sizeof(*objects) * objectCount);
        vqd::heap_free(objects);
        objects = bigger;
        objectCapacity = grown;
    }
    human_draw::CDrawObjectBase* o = human_draw::CreateDrawObjectBase(kind, key, variant, n + b);
    o->StartLoad(loadMode);
    objects[objectCount++] = o;
    // Makes IsReady poll again even if the list had already reported that it was ready.
    ready = 0;
}

// ---- stage packs

const char* StageWalkerListName(uint32_t humanKind, uint32_t area) {
    if (humanKind >= CStageHumanPreload::kHumanKinds || area >= CStageHumanPreload::kWalkerAreas) return nullptr;
    human_preload::MakeWalkerNames();
    const char* name = human_preload::g_walkerNames[humanKind][area];
    return name[0] != 0 ? name : nullptr;
}

int32_t IsHumanModelFlagged(const char* name) {
    uint8_t key[32];
    MakeNameKey(key, name != nullptr ? name : "");
    const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(key);
    return info == nullptr || (info->GetFlagByte() & 1) != 0 ? 1 : 0;
}

const char* GetDefaultAudienceModelName() {
    const CStageHumanPreload* p = g_pStageHumanPreload;
    // Asks only whether the district slot holds a pack; the pack may still be loading.
    return p != nullptr && p->Pack(CStageHumanPreload::kDistrict) != nullptr ? "HAZURO_AUDIENCE" : "c_em_default";
}

void CreateStageHumanPreload() {
    if (g_pStageHumanPreload != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    g_pStageHumanPreload = new CStageHumanPreload();
    vqd::heap_pop_category();
}

void DestroyStageHumanPreload() {
    delete g_pStageHumanPreload;
    g_pStageHumanPreload = nullptr;
}

void StageHumanPreloadMissionStep() {
    if (g_pStageHumanPreload != nullptr) g_pStageHumanPreload->FollowMission();
}

CStageHumanPreload::CStageHumanPreload() = default;

// The general slot is filled only here; Update drops it but does not load it.
CStageHumanPreload::CStageHumanPreload(const char* name) { Load(kGeneral, name); }

CStageHumanPreload::~CStageHumanPreload() {
    for (CFileHumanPackASync*& p : packs) {
        delete p;
        p = nullptr;
    }
}

// A filled slot ignores the new name, so changing a pack takes a Drop first. The name cabaiku
// becomes data/chara_arc/cabaiku.par, and a path that would not fit the buffer is refused instead
// of being cut short.
void CStageHumanPreload::Load(uint32_t slot, const char* name) {
    if (slot >= kSlotCount || packs[slot] != nullptr || name == nullptr || name[0] == 0) return;
    char path[260];
    const int n = std::snprintf(path, sizeof path, "%s%s.par", human_preload::kPackFolder, name);
    if (n < 0 || size_t(n) >= sizeof path) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    packs[slot] = new CFileHumanPackASync(path, vqd::eHEAP_CATEGORY_TEMP);
    vqd::heap_pop_category();
    HumanCachesCollect();
}

void CStageHumanPreload::Drop(uint32_t slot) {
    if (slot >= kSlotCount || packs[slot] == nullptr) return;
    delete packs[slot];
    packs[slot] = nullptr;
    HumanCachesCollect();
}

void CStageHumanPreload::DropStagePacks() {
    Drop(kDistrict);
    Drop(kClub);
    Drop(kStage);
    // With no stage held, ForgetStage does nothing until Update records a stage again.
    stage = -1;
}

void CStageHumanPreload::ForgetStage(int32_t stageId) {
    if (stageId == -1 || stageId != stage) return;
    DropStagePacks();
}

bool CStageHumanPreload::IsClubStageActive() {
    return GetCurrentStageId() == kClubStage && GetActionManagerClubState() == 2;
}

bool CStageHumanPreload::IsDone() const {
    for (uint32_t i = 0; i < kSlotCount; ++i)
        if (packs[i] != nullptr && !packs[i]->IsLoaded()) return false;
    return true;
}

void CStageHumanPreload::FollowMission() {
    const CMission* mission = GetCurrentMission();
    // No mission counts as state 0, so a mission ending is noticed as a change too.
    const int32_t state = mission != nullptr ? mission->m_state : 0;
    const int32_t missionStage = CMissionStack::GetStageId();
    if (followed && mission == followedMission && state == followedState && missionStage == followedStage) return;
    followed = true;
    followedMission = mission;
    followedState = state;
    followedStage = missionStage;
    // Update also reads mission flags, the scenario text and the club's state, but a change in
    // those alone does not bring the step here.
    Update(1, missionStage);
}

void CStageHumanPreload::Update(int32_t enabled, int32_t newStage) {
    using namespace human_preload;
    const CMission* mission = GetCurrentMission();
    const bool bit27 = IsMissionFlagBit27() != 0, bit29 = IsMissionFlagBit29() != 0;
    const bool bit30 = IsMissionFlagBit30() != 0, bit31 = IsMissionFlagBit31() != 0;
    // Packs are held only with the common data set up, a current mission and at least one of the
    // four flags; otherwise control falls to the end, where every slot is dropped.
    if (CommonCharacterDataReady() && mission != nullptr && (bit31 || bit30 || bit29 || bit27)) {
        // Switching off keeps the general and common packs and drops only the named and stage
        // ones.
        if (enabled == 0) {
            Drop(kNamed);
            std::memset(namedKey, 0, sizeof namedKey);
            DropStagePacks();
            return;
        }
        // A story mission may name a pack of its own.
        const char* scenarioName = nullptr;
        if (bit29 && g_pScenarioManager != nullptr) {
            const char* t =
                g_pScenarioManager->GetScenarioParamText(g_pScenarioManager->GetCurrentScenario(), kScenarioPackText, 0);
            if (t != nullptr && t[0] != 0) scenarioName = t;
        }
        if (scenarioName != nullptr || newStage == kClubStage) {
            // A scenario with its own pack, and the club stage, do without the general and common
            // packs.
            Drop(kGeneral);
            Drop(kCommon1);
            Drop(kCommon2);
        } else if (!(bit29 && mission->m_state != kMissionRunning)) {
            // Repeated updates are harmless here, because Load leaves a filled slot alone. A bit29
            // mission without a pack name gets these only in the running state; before that the
            // slots stay as they are.
            Load(kCommon1, kCommon1Pack);
            Load(kCommon2, kCommon2Pack);
        }
        if (bit29 || newStage == -1) {
            DropStagePacks();
        } else {
            if (newStage == kDistrictStage)
                Load(kDistrict, kDistrictPack);
            else
                Drop(kDistrict);
            const bool clubOpen = (g_pCabaikuManager != nullptr && g_pCabaikuManager->IsTimeDisplayOn()) || bit27;
            if (newStage == kClubStage && clubOpen && !bit30)
                Load(kClub, kClubPack);
            else
                Drop(kClub);
            // The stage pack follows the stage (the district has none).
            if (newStage == kDistrictStage) {
                Drop(kStage);
            } else if (newStage != stage || packs[kStage] == nullptr) {
                // Load refuses a filled slot, so the old stage's pack has to go first. If the new
                // stage's folder name is no human list, the slot stays empty and the next update
                // looks again.
                Drop(kStage);
                const char* name = stage::StageFolderName(newStage);
                if (IsHumanListName(name)) Load(kStage, name);
            }
            stage = newStage;
        }
        // A named scenario that is not in the running state matches neither branch, so a named
        // pack already held stays until the mission runs or the name is gone.
        if (scenarioName != nullptr && mission->m_state == kMissionRunning) {
            uint8_t key[32];
            MakeNameKey(key, scenarioName);
            // The stored key tells whether the held pack is already the wanted one, which avoids
            // dropping and reloading it on each update.
            if (IsHumanListName(scenarioName) && (packs[kNamed] == nullptr || std::memcmp(key, namedKey, 32) != 0)) {
                Drop(kNamed);
                Load(kNamed, scenarioName);
                std::memcpy(namedKey, key, 32);
            }
        } else if (scenarioName == nullptr) {
            Drop(kNamed);
            std::memset(namedKey, 0, sizeof namedKey);
        }
        return;
    }
    Drop(kGeneral);
    Drop(kCommon1);
    Drop(kCommon2);
    Drop(kNamed);
    std::memset(namedKey, 0, sizeof namedKey);
    DropStagePacks();
}

const human_draw::CHumanInfo* CStageHumanPreload::NextWalkerModel(int32_t humanKind) {
    if (packs[kDistrict] == nullptr || humanKind < 0 || uint32_t(humanKind) >= kHumanKinds) return nullptr;
    const char* listName = StageWalkerListName(uint32_t(humanKind), 0);
    if (listName == nullptr) return nullptr;
    uint8_t key[32];
    MakeNameKey(key, listName);
    human_draw::CHumanList* list = human_draw::CHumanList::FindByName(key);
    if (list == nullptr) return nullptr;
    const uint32_t n = list->EntryCount();
    if (n == 0) return nullptr;
    uint32_t& counter = walkerCounters[humanKind];
    // The counter steps before it is used: with 3 entries the first calls give 1, 2, 0. The
    // remainder also keeps it in range if the list is now shorter, and the test for an empty list
    // above prevents dividing by zero.
    counter = (counter + 1) % n;
    const uint8_t* member = list->EntryName(counter);
    if (member == nullptr) return nullptr;
    // Set before the info lookup, so it names the chosen member even when that member has no info
    // and null is returned.
    lastWalker = member;
    return human_draw::CHumanInfo::FindByName(member);
}
