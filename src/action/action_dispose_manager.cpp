/*
 * Turns a disposition, a table of records describing who stands where in a battle, into fighters
 * requested group by group. The table comes from a single file or from one member of a pack, waits
 * in pendingFile or the pack until adopted, and is then read through currentFile. Groups start
 * from scenario flags polled in PostUpdate, from RunCommand, from the timed wave in Update or from
 * a restore, and share their counters in groups. OnFirstFrame has to resolve the flag bits before
 * PostUpdate can see a request. fighterSlots runs parallel to the records and is filled by
 * GenerateGroup.
 */
#include "src/action/action_dispose_manager.h"

#include <cstdio>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/fighter/name_key.h"
#include "src/file/file_base.h"
#include "src/file/file_enemy_dispose.h"
#include "src/hact/hact_manager.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_val.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_state.h"
#include "src/msg/talk_partner.h"
#include "src/scene/culling.h"
#include "src/entity/translator.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/encounter_chips.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/team_action.h"

namespace {
namespace dispose_manager {

// A disposition whose path names the encounter table holds no records of its own: they are made from the
// engaged street group.
constexpr const char* kEncounterDispositionFile = "random_encount.bin";

constexpr const char* kSource = "src/action/action_dispose_manager";
// Both values count Update steps. Tries fall on frames 0, 15, 30 and so on up to 300 inclusive, so
// the window holds 21 of them.
constexpr uint32_t kReinforceWindow = 300;
constexpr uint32_t kReinforcePeriod = 15;
// snapshotFlags: group 0 has been regenerated after an empty restore.
constexpr uint32_t kGroup0Regenerated = 0x80000000u;

// With no culling object the answer is false, so every point counts as unseen and the spawners may
// use it. The identity matrix leaves the given position as it stands.
bool CullingViewQuery(const float* position) {
    if (g_pCullingFOV == nullptr) return false;
    static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return g_pCullingFOV->IsSphereVisible(nullptr, position, 1.0f, kIdentity) != 0;
}
// Spawners call this pointer without a null check; SetDisposeViewQuery keeps that valid by turning
// null into the default.
DisposeViewQuery g_viewQuery = &CullingViewQuery;

// The length test comes first, so a string shorter than the tail is refused before s + n - t could
// point ahead of its start.
bool EndsWith(const char* s, size_t n, const char* tail) {
    const size_t t = std::strlen(tail);
    return n >= t && std::memcmp(s + n - t, tail, t) == 0;
}

CActionFighterManager* Fighters() { return GetFighterManager(); }

// Whether a disposition is a member of the pack (the pack owns and destroys its members).
bool InPack(const CFileArchiveEnemyDispose* pack, const CFileEnemyDispose* file) {
    // Members are compared by address. The answer decides ownership: a file found here must not be
    // deleted on its own, because deleting the pack destroys it too.
    if (pack == nullptr || file == nullptr) return false;
    for (uint32_t i = 0; i < pack->memberCount; ++i)
        if (pack->GetMember(i) == file) return true;
    return false;
}

Fighter* LiveFighter(int32_t slot) { return GetFighterBySlot(slot); }

}  // namespace dispose_manager
}  // namespace

// Passing null brings back the camera check.
void SetDisposeViewQuery(DisposeViewQuery query) {
    dispose_manager::g_viewQuery = query != nullptr ? query : &dispose_manager::CullingViewQuery;
}

void InitDisposeRecord(EnemyDisposeRecord* r) {
    // Clears the whole record first, so every field not set below is zero when the bytes are
    // copied on as a spawn record.
    std::memset(r, 0, sizeof *r);
    std::strcpy(r->name, kDisposeDefaultName);
    MakeNameKey(r->model_key, kDisposeDefaultModel);
    r->hp = 300;
    r->points = 100;
    r->height = 185;
    r->voice = 1;         // class value
    r->side = kRolePlayer;
    r->power = 10;        // level
    r->fighter_kind = 1;
    r->byte97 = 255;
    std::strcpy(r->init_motion, "eMID_NONE");
    r->entity_id = 0xFFFFFFFFu;
}

// A raw byte copy, with SaveFighter copying the other way using the size of the disposition
// record. Both types therefore need the same size and field layout; a field changed in one must be
// changed in the other.
FighterSpawnRecord ToSpawnRecord(const EnemyDisposeRecord& record) {
    FighterSpawnRecord out;
    std::memcpy(static_cast<void*>(&out), &record, sizeof out);
    return out;
}

void InitFighterSpawnRecord(FighterSpawnRecord* record) {
    EnemyDisposeRecord r;
    InitDisposeRecord(&r);
    *record = ToSpawnRecord(r);
}

// Completes the path and tells a pack from a single file by its ending: ".par" is a pack, ".bin"
// is taken as it is, and anything else gets ".bin" appended. On failure the path is left empty and
// the result is false.
bool CActionDisposeManager::BuildDispositionPath(const char* name, char (&path)[kDisposePathBytes], bool* isPack) {
    path[0] = '\0';
    if (isPack != nullptr) *isPack = false;
    if (name == nullptr) return false;
    const int n = std::snprintf(path, sizeof path, kDisposePathFormat, name);
    // snprintf returns the length it needed, so a value equal to the buffer size or above means
    // the path was cut short.
    if (n < 0 || size_t(n) >= sizeof path) {
        path[0] = '\0';
        return false;
    }
    const size_t len = size_t(n);
    if (dispose_manager::EndsWith(path, len, ".par")) {
        if (isPack != nullptr) *isPack = true;
        return true;
    }
    if (dispose_manager::EndsWith(path, len, ".bin")) return true;
    // Room is needed for four more characters and the terminator: with a buffer of N bytes the
    // longest path that can still be extended has N - 5 characters.
    if (len + 4 >= sizeof path) {
        path[0] = '\0';
        return false;
    }
    // The fifth byte is the terminator.
    std::memcpy(path + len, ".bin", 5);
    return true;
}

CActionDisposeManager::CActionDisposeManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionDisposeManager::~CActionDisposeManager() { Release(); }

uint32_t CActionDisposeManager::RecordCount() const { return currentFile != nullptr ? currentFile->countLoop : 0; }

// ---- loading and lifetime

void CActionDisposeManager::LoadDisposition(const char* name, int32_t skipFile) {
    // A null name is still useful while a pending file waits, since the call then only has to
    // adopt it.
    if (name == nullptr && pendingFile == nullptr) return;
    // The category pushed here is popped at the end of the method, so a return added in between
    // would leave it on the stack.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    loadRequested = 1;
    char path[kDisposePathBytes] = {};
    bool packPath = false;
    BuildDispositionPath(name, path, &packPath);
    isPack = packPath ? 1 : 0;
    if (isPack != 0) {
        // A pack already made by PreloadDisposition is kept; loading it again would throw away the
        // work done ahead.
        if (pack == nullptr) pack = new CFileArchiveEnemyDispose(path, vqd::eHEAP_CATEGORY_INSTANCE, 1, skipFile, kFileLoadAlloc);
    } else if (pendingFile != nullptr) {
        // A disposition adopted over another replaces it: the old one is destroyed, not lost.
        if (currentFile != nullptr && currentFile != pendingFile && !dispose_manager::InPack(pack, currentFile)) delete currentFile;
        currentFile = pendingFile;
        pendingFile = nullptr;
    } else if (currentFile == nullptr) {
        // A skipped file, the encounter table or an empty path starts no load here. Taking
        // loadRequested back to 0 makes IsDispositionReady answer true instead of waiting for a
        // file that is not coming.
        if (skipFile != 0 || std::strstr(path, dispose_manager::kEncounterDispositionFile) != nullptr || path[0] == '\0')
            loadRequested = 0;
        else
            currentFile = new CFileEnemyDispose(path, vqd::eHEAP_CATEGORY_INSTANCE, 1, 0, kFileLoadAlloc, 0);
    }
    vqd::heap_pop_category();
}

// A full list refuses the entry and stays unchanged.
bool CActionDisposeManager::AddParticipant(uint32_t entityId, uint32_t kind) {
    if (participantCount >= kDisposeParticipantCapacity) return false;
    participants[participantCount++] = {entityId, kind};
    return true;
}

void CActionDisposeManager::PreloadDisposition(const char* name, int32_t withParticipants) {
    // The participants belong to one preload, so the list is emptied even when no name follows.
    participantCount = 0;
    if (name == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    delete pendingFile;
    // Cleared at once because the path below may fail or name a pack, and neither of these sets
    // the pointer again.
    pendingFile = nullptr;
    char path[kDisposePathBytes];
    bool packPath = false;
    if (BuildDispositionPath(name, path, &packPath)) {
        isPack = packPath ? 1 : 0;
        if (packPath) {
            // The pack owns its members: a current disposition taken from it goes with it.
            if (dispose_manager::InPack(pack, currentFile)) currentFile = nullptr;
            delete pack;
            // The kept stage referred to the pack just deleted; without this RestoreStageSet could
            // accept the new pack for the old stage.
            keptStage = -1;
            pack = new CFileArchiveEnemyDispose(path, vqd::eHEAP_CATEGORY_INSTANCE, 1, withParticipants, kFileLoadAlloc);
        } else {
            // The current disposition stays in use while this one loads. LoadDisposition or
            // AdoptPending later moves it into currentFile.
            pendingFile = new CFileEnemyDispose(path, vqd::eHEAP_CATEGORY_INSTANCE, 1, withParticipants, kFileLoadAlloc, 0);
            if (withParticipants) {
                // The running talk's partner, then the followers the stalker manager holds: every kind that
                // walks along (0, 1, 3) but kind 2, which stays out of the fight, and not the kindless.
                if (Entity* partner = FindTalkEntity()) AddParticipant(partner->GetId(), 0);
                if (auto* stalkers = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId)))
                    for (uint32_t i = 0; i < CActStalkerManager::kMaxStalkers; ++i)
                        if (stalkers->stalkerIds[i] != -1 && stalkers->kinds[i] < 4 && stalkers->kinds[i] != 2)
                            AddParticipant(uint32_t(stalkers->stalkerIds[i]), 1);
            }
        }
    }
    vqd::heap_pop_category();
}

// For a pack this question also acts: unless keepChoice is 1, the first call after loading picks
// the member for the saved position. Later calls do not pick again, because adopted is then set.
bool CActionDisposeManager::IsDispositionReady(int32_t keepChoice) {
    if (isPack == 0) return loadRequested == 0 || (currentFile != nullptr && currentFile->IsLoaded());
    if (pack == nullptr || !pack->IsLoaded()) return false;
    if (keepChoice != 1) {
        float position[4];
        CMissionStack::GetSavedPosition(position);
        AdoptPending(position);
    }
    return true;
}

// With single files, having nothing pending counts as ready; in pack mode a missing pack does not.
bool CActionDisposeManager::IsPendingReady() const {
    if (isPack == 0) return pendingFile == nullptr || pendingFile->IsLoaded();
    return pack != nullptr && pack->IsLoaded();
}

// In pack mode the member is chosen once, guarded by adopted, which Unload clears. Otherwise
// ownership of the pending file passes to currentFile, and the file it replaces is deleted unless
// the pack owns it.
void CActionDisposeManager::AdoptPending(const float* position) {
    if (isPack != 0 && pack != nullptr && adopted == 0) {
        pack->SelectMember(position);
        currentFile = pack->current;
    } else if (pendingFile != nullptr) {
        if (currentFile != nullptr && !dispose_manager::InPack(pack, currentFile)) delete currentFile;
        currentFile = pendingFile;
        pendingFile = nullptr;
    }
    adopted = 1;
}

// Takes member 0 whatever the position. Setting adopted keeps IsDispositionReady from replacing it
// with a choice by position.
void CActionDisposeManager::SelectFirstPackMember() {
    if (pack == nullptr || !pack->IsLoaded()) return;
    currentFile = pack->GetMember(0);
    adopted = 1;
}

// A file that is still loading is not deleted here. The flag hands the deletion to PostUpdate,
// which waits for IsLoaded.
void CActionDisposeManager::ReleasePending() {
    if (pendingFile != nullptr && pendingFile->IsLoaded()) {
        delete pendingFile;
        pendingFile = nullptr;
    } else {
        releasePendingWhenLoaded = 1;
    }
}

void CActionDisposeManager::Unload() {
    loadRequested = 0;
    adopted = 0;
    participantCount = 0;
    if (auto* encount = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encount->ClearBattleBits();
    // The pack owns its members, the current file among them; a disposition of its own goes by itself.
    if (currentFile != nullptr && !dispose_manager::InPack(pack, currentFile)) delete currentFile;
    // The ownership test above reads the pack, so the current file has to be dealt with before the
    // pack is deleted.
    currentFile = nullptr;
    if (pack != nullptr) {
        delete pack;
        pack = nullptr;
        isPack = 0;
        keptStage = -1;
    }
}

// Sends the placed fighters away but keeps the loaded disposition, so the same set can be
// generated again.
void CActionDisposeManager::DropPlacements() {
    if (CActionFighterManager* fighters = dispose_manager::Fighters()) {
        // Starts from the opponents and adds the fighters placed for non-player records, which
        // also catches those outside the opponent mask. The mask in turn catches fighters brought
        // in by SpawnFromGroup, whose slots are not entered in fighterSlots.
        uint32_t placed = fighters->opponentMask;
        for (uint32_t i = 0; fighterSlots != nullptr && i < slotCount; ++i)
            if (fighterSlots[i] >= 0 && fighterSlots[i] < kFighterSlots && GetRecord(int32_t(i))->side != kRolePlayer)
                placed |= SlotBit(fighterSlots[i]);
        // Taken out last, so that neither source can get the player removed.
        if (fighters->playerSlot >= 0) placed &= ~SlotBit(fighters->playerSlot);
        for (int32_t s = 0; s < kFighterSlots; ++s)
            if (placed & SlotBit(s)) fighters->RequestRemoval(s);
    }
    // Freed only after the loop above has read the slots.
    vqd::heap_free(fighterSlots);
    fighterSlots = nullptr;
    slotCount = 0;
    // Back to the first template and start point, with a spawn count of zero, so the next
    // generation begins as in a new battle.
    for (DisposeGroupState& g : groups) {
        g.generated = 0;
        g.nextTemplate = g.nextStart = g.spawned = 0;
    }
    reinforceActive = reinforceFrame = reinforceTarget = reinforceMaxAlive = 0;
    participantCount = 0;
    if (auto* encount = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encount->ClearBattleBits();
}

void CActionDisposeManager::KeepStageSet(int32_t stage) {
    DropPlacements();
    rebuildPending = 0;
    // -1 stands for nothing kept; without a pack there is nothing to come back to.
    keptStage = pack != nullptr ? stage : -1;
}

// Only prepares the return: the first member becomes current and rebuildPending makes the next
// PostUpdate generate group 0. Negative stages are refused at once because -1 would otherwise
// match the mark for nothing kept.
bool CActionDisposeManager::RestoreStageSet(int32_t stage) {
    if (stage < 0 || stage != keptStage || pack == nullptr || !pack->IsLoaded()) return false;
    SelectFirstPackMember();
    rebuildPending = currentFile != nullptr ? 1 : 0;
    return rebuildPending != 0;
}

void CActionDisposeManager::Release() {
    // Unload resets this only when a pack exists, so it is done here for the other case.
    keptStage = -1;
    rebuildPending = 0;
    Unload();
    delete pendingFile;
    pendingFile = nullptr;
    FreeSnapshotStore();
    // A full reset (the return to the title) starts the next game afresh: its first battle makes its first
    // group again, whatever battles the game before it fought.
    snapshotFlags = 0;
    vqd::heap_free(fighterSlots);
    fighterSlots = nullptr;
    slotCount = 0;
}

// Takes ownership of the file. Handing in the current file again does nothing, since it would
// otherwise be deleted and then kept. A null file clears loadRequested, so there is no load to
// wait for.
void CActionDisposeManager::AdoptFile(CFileEnemyDispose* file) {
    if (file == currentFile) return;
    if (currentFile != nullptr && !dispose_manager::InPack(pack, currentFile)) delete currentFile;
    currentFile = file;
    loadRequested = file != nullptr ? 1 : 0;
    adopted = 1;
}

void CActionDisposeManager::PreloadModels() {
    if (currentFile != nullptr) currentFile->PreloadModels();
}

void CActionDisposeManager::BuildArenaRecords(int32_t bout, int32_t variant) {
    if (currentFile != nullptr) currentFile->BuildArenaBattle(bout, variant);
}

void CActionDisposeManager::BuildEncounterRecords() {
    // Any other disposition keeps the records it already has.
    if (currentFile != nullptr && std::strstr(currentFile->path, dispose_manager::kEncounterDispositionFile) != nullptr)
        currentFile->BuildEncounterBattle();
}

// ---- records and questions

const EnemyDisposeRecord* CActionDisposeManager::GetRecord(int32_t i) {
    // The result is never null: an index out of range, or no file at all, gives a shared fallback
    // on the player's side at (0, 1, 0). Its place, heading and side are set again on each such
    // call.
    if (currentFile != nullptr && i >= 0 && uint32_t(i) < currentFile->countLoop) return &currentFile->records[i];
    static EnemyDisposeRecord fallback = [] {
        EnemyDisposeRecord r;
        InitDisposeRecord(&r);
        return r;
    }();
    fallback.position[0] = 0.0f;
    fallback.position[1] = 1.0f;
    fallback.position[2] = 0.0f;
    fallback.position[3] = 0.0f;
    fallback.heading = 0;
    fallback.byte130 = 0;
    fallback.side = kRolePlayer;
    return &fallback;
}

// n counts from 0 among the records of the group. With waves 0, 1, 1, 0, 1, group 1 and n = 2 give
// record 4, and n = 3 gives null, which SpawnFromGroup uses as its sign to start over.
const EnemyDisposeRecord* CActionDisposeManager::FindGroupRecord(int32_t group, uint32_t n) const {
    for (uint32_t i = 0, seen = 0; i < RecordCount(); ++i) {
        const EnemyDisposeRecord* r = &currentFile->records[i];
        if (r->wave != uint32_t(group)) continue;
        if (seen++ == n) return r;
    }
    return nullptr;
}

// Without a file the fallback record counts as one fighter, the same size GenerateGroup uses for
// its table.
uint32_t CActionDisposeManager::GetBattleFighterCount() const { return currentFile != nullptr ? RecordCount() : 1; }

// One record is taken off for the player. The test keeps an empty table from wrapping the unsigned
// 0 - 1 to a huge count.
uint32_t CActionDisposeManager::GetEnemyCount() const { return RecordCount() > 0 ? RecordCount() - 1 : 0; }

const EnemyDisposeRecord* CActionDisposeManager::GetPlayerRecord() {
    if (currentFile == nullptr) return GetRecord(-1);
    return currentFile->GetPlayerRecord();
}

void CActionDisposeManager::GetPlayerStartPosition(float* out) {
    const EnemyDisposeRecord* r = GetPlayerRecord();
    // A disposition without a player record yields four zeros.
    for (int i = 0; i < 4; ++i) out[i] = r != nullptr ? r->position[i] : 0.0f;
}

void CActionDisposeManager::ApplyPlayerStart() {
    // The staged fight starts where its disposition puts the player: the mission stack takes that place, so
    // that what the battle places at the saved position (its opening heat action, the player) stands there.
    if (currentFile == nullptr) return;
    const EnemyDisposeRecord* r = currentFile->GetPlayerRecord();
    if (r == nullptr) return;
    CMissionStack::SetSavedPosition(r->position);
    CMissionStack::SetSavedHeading(r->heading);
}

const uint8_t* CActionDisposeManager::GetBattleSettings() const {
    return currentFile != nullptr ? currentFile->header.ai : nullptr;
}

// The first record with the flag decides; later ones are not tried. Null is also the answer before
// any generation, or when that record's group was not the one generated.
Fighter* CActionDisposeManager::FindParticipantFighter() {
    for (uint32_t i = 0; i < RecordCount(); ++i) {
        if ((currentFile->records[i].flags & kSpawnFromEntity) == 0) continue;
        // The record's fighter is the one placed for it, in the fighter slot the placement gave it.
        if (fighterSlots == nullptr || i >= slotCount || fighterSlots[i] == -1) return nullptr;
        return dispose_manager::LiveFighter(fighterSlots[i]);
    }
    return nullptr;
}

bool CActionDisposeManager::IsParticipant(uint32_t entityId) const {
    for (uint64_t i = 0; i < participantCount; ++i)
        if (participants[i].entityId == entityId) return true;
    return false;
}

// Sets the limits and rewinds the clock but leaves the wave switched off; Update does nothing
// until reinforceActive is set.
void CActionDisposeManager::SetReinforcements(uint32_t maxAlive, uint32_t target, uint32_t cap) {
    reinforceMaxAlive = maxAlive;
    reinforceTarget = target;
    reinforceMaxAliveCap = cap;
    reinforceFrame = 0;
    reinforceActive = 0;
}

// The meaning of a depends on the kind: an opponent limit in 0, a health percentage in 2, a group
// in 3 to 5. Without a fighter manager kind 1 holds, while 0, 2 and 5 do not.
bool CActionDisposeManager::TestCondition(int32_t kind, uint8_t a, uint16_t b, int32_t id) {
    CActionFighterManager* fighters = dispose_manager::Fighters();
    switch (kind) {
    case 0: return fighters != nullptr && fighters->CountOpponents() <= a;
    case 1: return fighters == nullptr || !fighters->IsFighterIdPresent(id);
    case 2: {
        Fighter* f = fighters != nullptr ? fighters->FindFighterById(id) : nullptr;
        // A fighter without a maximum has no share of it to compare.
        if (f == nullptr || f->GetMaxHealth() <= 0) return false;
        // The share is rounded down and must lie strictly below a: with a = 30, health 299 of 1000
        // gives 29 and passes, while 300 gives 30 and fails. Widening to 64 bits keeps the product
        // from overflowing.
        return int64_t(f->GetHealth()) * 100 / f->GetMaxHealth() < a;
    }
    // spawned counts the requests made for the group, not the fighters still standing, so defeats
    // do not lower it.
    case 3: return groups[GroupIndex(a)].spawned <= b;
    case 4: return b < groups[GroupIndex(a)].spawned;
    case 5: return fighters != nullptr && fighters->CountActiveInGroup(a) <= b;
    default: return false;
    }
}

// The name is a heat action in commands 4 and 6. In 5 the word "force" lifts the view check; 10
// passes it on as well, but SpawnAtTeamMember ignores it.
void CActionDisposeManager::RunCommand(int32_t command, uint8_t a, uint16_t b, const char* name) {
    CActionFighterManager* fighters = dispose_manager::Fighters();
    auto* hact = dynamic_cast<CActionHActManager*>(GetActionById(112));
    static const float kZero[4] = {0, 0, 0, 0};
    const bool force = name != nullptr && std::strcmp(name, "force") == 0;
    switch (command) {
    case 0: GenerateGroup(a, false); break;
    case 1:
        if (fighters == nullptr) break;
        // 255 stands for all groups and only raises a flag on the fighter manager; any other value
        // removes the opponents and NPCs of that one group.
        if (a == 255)
            fighters->managerFlags |= kManagerRemoveEnemies;
        else
            fighters->RemoveOpponentsOfGroup(a, fighters->activeOpponentMask | fighters->activeNpcMask);
        break;
    case 2: g_BattleResult.resultWord = 1; break;
    case 3: g_BattleResult.resultWord = 2; break;
    case 4:
        GenerateGroup(a, true);
        // The group's fighters are only requested yet: the heat action is kept and tried again while the
        // manager is idle, until they have come into the world.
        if (hact != nullptr) hact->RequestByNameDeferred(name, kZero);
        break;
    case 5: SpawnNextOfGroup(a, b, !force); break;
    case 6:
        if (hact != nullptr) hact->RequestByName(name, kZero);
        break;
    case 9:
        if (fighters != nullptr) fighters->RemoveDefeatedOpponents();
        break;
    case 10: SpawnAtTeamMember(a, b, !force); break;
    case 11:
        // Switches bit 22 alone and leaves the other flags as they are.
        if (hact != nullptr) hact->m_flags = a != 0 ? hact->m_flags | (1u << 22) : hact->m_flags & ~(1u << 22);
        break;
    default: break;  // 7, 8, 12 (music by number, not offered by the sound action yet) and 13 on
    }
}

void CActionDisposeManager::StartEncounterAI() {
    // Records 0 (the player) and 1 (the leader who spoke) keep what they do.
    for (uint32_t i = 2; i < RecordCount() && i < slotCount; ++i) {
        if (fighterSlots == nullptr || fighterSlots[i] == -1) continue;
        Fighter* f = dispose_manager::LiveFighter(fighterSlots[i]);
        EncountGiveStartChip(f);
    }
}

void CActionDisposeManager::ResetEnemyChips() {
    // Starts at 1, so the first record's fighter is left alone. The loop is bounded by slotCount
    // too, because the slot table has the size it got at the last generation.
    for (uint32_t i = 1; i < RecordCount() && i < slotCount; ++i) {
        if (fighterSlots == nullptr || fighterSlots[i] == -1) continue;
        Fighter* f = dispose_manager::LiveFighter(fighterSlots[i]);
        if (f == nullptr) continue;
        AIChipRunner::SetCurrentOwner(f);
        if (WandererTranslator* translator = EnsureWandererTranslator(f)) translator->Release();
    }
}

void CActionDisposeManager::RefreshEnemyTargets() {
    // Every live fighter of the disposition gets its stored event motion back on its motion.
    if (fighterSlots == nullptr) return;
    for (uint32_t i = 0; i < RecordCount() && i < slotCount; ++i) {
        if (fighterSlots[i] == -1) continue;
        if (Fighter* f = dispose_manager::LiveFighter(fighterSlots[i])) f->ForwardToMotion(f->GetEventMotion());
    }
}

// ---- snapshot

void CActionDisposeManager::CreateSnapshotStore() {
    // Releases an earlier store first, so calling this twice neither leaks nor keeps old entries.
    FreeSnapshotStore();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    snapshotStore = static_cast<EnemyDisposeRecord*>(
        vqd::heap_alloc_tagged(sizeof(EnemyDisposeRecord) * kDisposeSnapshotRecords, dispose_manager::kSource, __LINE__));
    vqd::heap_pop_category();
    if (snapshotStore == nullptr) return;
    std::memset(static_cast<void*>(snapshotStore), 0, sizeof(EnemyDisposeRecord) * kDisposeSnapshotRecords);
    // 255 marks a free entry. The clearing above leaves 0, which means occupied, so without this
    // loop RestoreFighters would request a fighter for every blank record.
    for (uint32_t i = 0; i < kDisposeSnapshotRecords; ++i) snapshotStore[i].use_state = 255;
    // Creating the store marks group 0 as not yet regenerated, so the first empty restore generates it.
    snapshotFlags = 0;
}

void CActionDisposeManager::FreeSnapshotStore() {
    vqd::heap_free(snapshotStore);
    snapshotStore = nullptr;
}

// Takes the first free entry; when the store is full the fighter is not saved and the caller is
// not told.
void CActionDisposeManager::SaveFighter(Fighter* fighter, int32_t tag) {
    if (snapshotStore == nullptr || fighter == nullptr) return;
    for (uint32_t i = 0; i < kDisposeSnapshotRecords; ++i) {
        EnemyDisposeRecord& r = snapshotStore[i];
        if (r.use_state != 255) continue;
        const FighterSpawnRecord& s = fighter->GetSpawnRecord();
        // The spawn record goes in first. The tag, place, heading and health written after it
        // replace the values from the time of the spawn with the current ones.
        std::memcpy(static_cast<void*>(&r), &s, sizeof r);
        r.use_state = uint8_t(tag);
        EntityVec4 p;
        fighter->GetPosition(&p);
        r.position[0] = p.x;
        r.position[1] = p.y;
        r.position[2] = p.z;
        r.position[3] = p.w;
        r.heading = uint16_t(fighter->GetAngle());
        r.half170 = uint16_t(fighter->GetHealth());
        return;
    }
}

void CActionDisposeManager::SaveAllFighters(int32_t) {
    CActionFighterManager* fighters = dispose_manager::Fighters();
    if (fighters == nullptr) return;
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        if ((fighters->activeOpponentMask & SlotBit(slot)) == 0) continue;
        SaveFighter(fighters->GetFighter(slot), 0);  // every tag maps to 0
    }
}

void CActionDisposeManager::RestoreFighters(int32_t tag) {
    (void)tag;  // every tag maps to 0
    bool any = false;
    if (snapshotStore != nullptr) {
        for (uint32_t i = 0; i < kDisposeSnapshotRecords; ++i) {
            EnemyDisposeRecord& r = snapshotStore[i];
            if (r.use_state != 0) continue;
            // Each entry is freed as it is used, so a second restore does not bring the same
            // fighters back.
            r.use_state = 255;
            any = true;
            RequestFighter(ToSpawnRecord(r));
        }
    }
    // An empty restore generates group 0 once. The flag then blocks it until the store is created
    // anew or Release runs.
    if (!any && (snapshotFlags & dispose_manager::kGroup0Regenerated) == 0) {
        snapshotFlags |= dispose_manager::kGroup0Regenerated;
        GenerateGroup(0, false);
    }
}

// ---- generation

void CActionDisposeManager::OnFirstFrame() {
    // With no scenario the bits become -1, which makes PostUpdate and the flag writes skip them.
    if (!CScenarioState::IsReady()) {
        for (int32_t& bit : commonBits) bit = -1;
        for (DisposeGroupState& g : groups) {
            g.reqBit = g.doneBit = -1;
            g.generated = 255;
            g.nextTemplate = g.nextStart = g.spawned = 0xFFFFFFFFu;
        }
        return;
    }
    battleFlagGroup = CScenarioState::GetGroupIndexByName("BATTLE_FLAG");
    generateGroup = CScenarioState::GetGroupIndexByName("ENEMY_GENERATE");
    char name[48];
    for (int32_t g = 0; g < kDisposeGroups; ++g) {
        // Request and done flags are numbered from 0, the common ones below from 01, so COMMON_01
        // lands in commonBits[0]. A name is looked up only if its flag group was found; otherwise
        // the bit is -1.
        std::snprintf(name, sizeof name, "ENEMY_GENERATE_REQ%d", g);
        groups[g].reqBit = generateGroup >= 0 ? CScenarioState::FindBitByName(generateGroup, name) : -1;
        std::snprintf(name, sizeof name, "ENEMY_GENERATE_DONE%d", g);
        groups[g].doneBit = generateGroup >= 0 ? CScenarioState::FindBitByName(generateGroup, name) : -1;
    }
    for (int32_t i = 1; i <= kDisposeCommonFlags; ++i) {
        std::snprintf(name, sizeof name, "COMMON_%02d", i);
        commonBits[i - 1] = battleFlagGroup >= 0 ? CScenarioState::FindBitByName(battleFlagGroup, name) : -1;
    }
    // Clears flags left set from before, so that PostUpdate does not answer an old request.
    ResetGenerateFlags();
}

void CActionDisposeManager::ResetForBattle() {
    ResetGenerateFlags();
    MissionGlobals().fightMode = 0;
    playerSlot = DisposePlayerSlot{};
}

// Lays the choices in playerSlot over the disposition's player record: the model only if one is
// set, the place and heading only if placed, the label in every case.
int32_t CActionDisposeManager::QueuePlayerSlot() {
    FighterSpawnRecord record = ToSpawnRecord(*GetPlayerRecord());
    if (IsNameKeySet(playerSlot.modelKey)) std::memcpy(record.modelKey, playerSlot.modelKey, sizeof record.modelKey);
    std::memcpy(record.subName, playerSlot.label, sizeof record.subName);
    // The copied label may fill the array to its last byte, so the terminator is forced.
    record.subName[sizeof record.subName - 1] = '\0';
    if (playerSlot.placed != 0) {
        std::memcpy(record.position, playerSlot.position, sizeof record.position);
        record.heading = uint16_t(playerSlot.heading);
    }
    return RequestFighter(record);
}

void CActionDisposeManager::ResetGenerateFlags() {
    CScenarioState::ResetCounting(CScenarioState::GetNamedCounter(2));
    CScenarioState::ResetCounting(CScenarioState::GetNamedCounter(3));
    g_BattleResult.resultWord = 0;
    for (DisposeGroupState& g : groups) {
        // Flags are written only where a bit was found. Clearing the done flag is what lets a
        // group be requested again.
        if (g.reqBit >= 0) CScenarioState::SetFlag(generateGroup, g.reqBit, false);
        if (g.doneBit >= 0) CScenarioState::SetFlag(generateGroup, g.doneBit, false);
        g.generated = 0;
        g.nextTemplate = g.nextStart = g.spawned = 0;
    }
    for (int32_t bit : commonBits)
        if (bit >= 0) CScenarioState::SetFlag(battleFlagGroup, bit, false);
}

void CActionDisposeManager::PostUpdate() {
    if (rebuildPending != 0) {
        rebuildPending = 0;
        if (currentFile != nullptr && currentFile->IsLoaded()) GenerateGroup(0, false);
    }
    // Finishes what ReleasePending put off: the flag stays up until the file has loaded and been
    // deleted, or is gone by other means.
    if (releasePendingWhenLoaded != 0) {
        if (pendingFile == nullptr) {
            releasePendingWhenLoaded = 0;
        } else if (pendingFile->IsLoaded()) {
            delete pendingFile;
            pendingFile = nullptr;
            releasePendingWhenLoaded = 0;
        }
    }
    for (int32_t g = 0; g < kDisposeGroups; ++g) {
        const DisposeGroupState& s = groups[g];
        if (s.reqBit < 0 || s.doneBit < 0) continue;
        // A group is made when its request flag is up and its done flag is down. GenerateGroup
        // reverses both, so one request works once, and a further one waits until the done flag is
        // cleared.
        if (CScenarioState::TestFlag(generateGroup, s.reqBit, 1) && CScenarioState::TestFlag(generateGroup, s.doneBit, 0))
            GenerateGroup(g, false);
    }
}

void CActionDisposeManager::GenerateGroup(int32_t group, bool tagged) {
    const int32_t g = GroupIndex(group);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    DisposeGroupState& s = groups[g];
    if (s.reqBit >= 0) CScenarioState::SetFlag(generateGroup, s.reqBit, false);
    if (s.doneBit >= 0) CScenarioState::SetFlag(generateGroup, s.doneBit, true);
    s.generated = 1;
    // The table is built anew on each call. Afterwards it holds slots for the records of this
    // group, -1 for those of other groups and 0 for the player's record.
    vqd::heap_free(fighterSlots);
    // Without a file the single entry is the fallback record, which is on the player's side, so
    // nobody is requested.
    const uint32_t n = currentFile != nullptr ? RecordCount() : 1;
    fighterSlots = static_cast<int32_t*>(vqd::heap_alloc_tagged(sizeof(int32_t) * n, dispose_manager::kSource, __LINE__));
    slotCount = fighterSlots != nullptr ? n : 0;
    if (fighterSlots != nullptr) std::memset(fighterSlots, 0, sizeof(int32_t) * n);
    vqd::heap_pop_category();
    for (uint32_t i = 0; i < slotCount; ++i) {
        // Works on a copy, so the extra flag of a tagged generation does not stay in the loaded
        // records.
        EnemyDisposeRecord copy = *GetRecord(int32_t(i));
        if (tagged) copy.flags |= kSpawnBattleFlag27;
        if (copy.side == kRolePlayer) continue;  // the player record keeps slot 0
        if (copy.wave == uint32_t(g)) {
            fighterSlots[i] = RequestFighter(ToSpawnRecord(copy));
            ++s.spawned;
        } else {
            fighterSlots[i] = -1;
        }
    }
}

// Requests one more member at the given place, going through the group's records in turn: with
// three records the fourth call uses the first again. A group without records does nothing.
void CActionDisposeManager::SpawnFromGroup(int32_t group, const float* position, uint16_t heading) {
    const int32_t g = GroupIndex(group);
    DisposeGroupState& s = groups[g];
    const EnemyDisposeRecord* t = FindGroupRecord(g, s.nextTemplate);
    if (t == nullptr) {
        s.nextTemplate = 0;
        t = FindGroupRecord(g, 0);
    }
    if (t == nullptr) return;
    EnemyDisposeRecord copy = *t;
    // Each earlier member turns the offset by a fifteenth of a turn, so members do not stand in one place.
    const int32_t angle = int32_t((s.spawned * 0x1111u) & 0xFFFFu);
    // The shift is 0.01 long. With four members spawned before, the angle is 0x4444, about 96
    // degrees.
    copy.position[0] = position[0] + 0.01f * vqd::angle16_sin(angle);
    copy.position[1] = position[1];
    copy.position[2] = position[2] + 0.01f * vqd::angle16_cos(angle);
    copy.position[3] = position[3];
    copy.heading = heading;
    // The slot returned is not kept, so methods that walk fighterSlots do not reach this fighter.
    RequestFighter(ToSpawnRecord(copy));
    ++s.nextTemplate;
    ++s.spawned;
}

// Looks for the next usable record point of the group, in rotation. The record gives only the
// place and heading; who appears is decided by the separate template counter in SpawnFromGroup. If
// every point is in view, nobody comes and the rotation stays put.
void CActionDisposeManager::SpawnNextOfGroup(int32_t group, int32_t maxOpponents, bool checkView) {
    const int32_t g = GroupIndex(group);
    DisposeGroupState& s = groups[g];
    const uint32_t n = currentFile != nullptr ? RecordCount() : 1;
    CActionFighterManager* fighters = dispose_manager::Fighters();
    // A file with no records gives n = 0, and the loop then ends before any modulo by it.
    for (uint32_t k = 0; k < n; ++k) {
        if (fighters != nullptr && fighters->CountOpponents() >= maxOpponents) return;
        // With n = 5 and nextStart = 3 the order is 3, 4, 0, 1, 2. The sum is made in 64 bits so
        // that a large nextStart cannot wrap before the modulo.
        const uint32_t i = uint32_t((uint64_t(s.nextStart) + k) % n);
        if (currentFile == nullptr) continue;  // only the default record: nothing to bring in
        const EnemyDisposeRecord* r = GetRecord(int32_t(i));
        if (r->side == kRolePlayer || r->wave != uint32_t(g)) continue;
        if (checkView && dispose_manager::g_viewQuery(r->position)) continue;
        s.nextStart = (i + 1) % n;
        const EnemyDisposeRecord copy = *r;
        SpawnFromGroup(g, copy.position, copy.heading);
        return;
    }
}

void CActionDisposeManager::SpawnAtTeamMember(int32_t group, int32_t, bool) {
    // The members of team 0 are the spawn points; the newcomer takes the place of one the camera does not
    // see, starting the search at a random member so that they do not all come from one spot. The opponent
    // limit and the view switch of the record-point form do not apply here.
    auto* teams = dynamic_cast<CActionTeam*>(GetActionById(kTeamActionId));
    TeamSubjectBase* team = teams != nullptr ? teams->FindTeam(0) : nullptr;
    // An empty team leaves here, before its count is used as a divisor.
    if (team == nullptr || team->FirstObserver() == nullptr) return;
    int64_t count = 0;
    for (TeamObserverBase* o = team->FirstObserver(); o != nullptr; o = o->m_next) ++count;
    const int64_t start = int64_t(Random15()) % count;
    // Writes the member's position as it tests. Both searches stop at the first hit, so at holds
    // the chosen member's place afterwards. Members without a human are passed over.
    auto hidden = [](TeamObserverBase* o, EntityVec4* at) {
        if (o->m_human == nullptr) return false;
        o->m_human->GetPosition(at);
        const float p[4] = {at->x, at->y, at->z, at->w};
        return !dispose_manager::g_viewQuery(p);
    };
    EntityVec4 at{};
    TeamObserverBase* chosen = nullptr;
    // With five members and start = 3, the first loop tests 3 and 4 and the second 0, 1 and 2, so
    // each is tested at most once.
    int64_t index = 0;
    for (TeamObserverBase* o = team->FirstObserver(); o != nullptr && chosen == nullptr; o = o->m_next, ++index)
        if (index >= start && hidden(o, &at)) chosen = o;
    // Past the end the search wraps to the head and counts the members up to the starting one.
    int64_t counted = 1;
    for (TeamObserverBase* o = team->FirstObserver(); o != nullptr && chosen == nullptr && counted <= start;
         o = o->m_next, ++counted)
        if (hidden(o, &at)) chosen = o;
    if (chosen == nullptr) return;
    const float position[4] = {at.x, at.y, at.z, at.w};
    SpawnFromGroup(group, position, uint16_t(chosen->m_human->GetAngle()));
}

// Spawns under the present limit and raises it afterwards, whether or not anyone came. From 2 with
// a cap of 4, successive calls allow 2, 3, 4 and 4 opponents.
void CActionDisposeManager::SpawnFromGroupAndGrow(int32_t group) {
    SpawnNextOfGroup(group, int32_t(reinforceMaxAlive), true);
    reinforceMaxAlive = reinforceMaxAlive + 1 < reinforceMaxAliveCap ? reinforceMaxAlive + 1 : reinforceMaxAliveCap;
}

void CActionDisposeManager::Update() {
    if (IsMissionFlagBit31() != 0) return;
    // A running heat action stops the clock as well, as does the mission flag above, so the wave
    // resumes at the frame where it paused.
    if (IsHActActive() || reinforceActive == 0) return;
    using dispose_manager::kReinforcePeriod;
    using dispose_manager::kReinforceWindow;
    if (reinforceFrame <= kReinforceWindow && reinforceFrame % kReinforcePeriod == 0 && groups[1].spawned < reinforceTarget)
        SpawnFromGroupAndGrow(1);
    ++reinforceFrame;
    // After the window the wait between tries is dropped: each step makes one until group 1
    // reaches the target. On the step that starts at frame 300 this can follow the regular try,
    // giving two.
    if (reinforceFrame > kReinforceWindow) {
        if (groups[1].spawned < reinforceTarget) SpawnFromGroupAndGrow(1);
        // Members the scripts called in count too: the wave may have passed its target.
        if (groups[1].spawned >= reinforceTarget) reinforceActive = 0;
    }
}
