// The enemy-placement manager (action 101) and the default disposition record.
// Minimal for now: the manager keeps the joined entries a street encounter reads and the counts the
// encounter builder reports; it spawns nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/action/action_base.h"
#include "src/fighter/name_key.h"
#include "src/file/enemy_dispose_record.h"

constexpr int32_t kDisposeManagerActionId = 101;
constexpr const char* kDisposeDefaultName = "\x96\xBC\x96\xB3\x82\xB5";  // "nameless" in Shift-JIS
constexpr const char* kDisposeDefaultModel = "c_em_default";

// Writes the default record.
inline void InitDisposeRecord(EnemyDisposeRecord* r) {
    std::memset(r, 0, sizeof *r);
    std::strcpy(r->name, kDisposeDefaultName);
    MakeNameKey(r->model_key, kDisposeDefaultModel);
    r->hp = 300;
    r->points = 100;
    r->height = 185;
    r->use_state = 0;
    r->voice = 1;
    r->side = 1;
    r->power = 10;
    r->fighter_kind = 1;
    r->byte97 = 255;
    std::strcpy(r->init_motion, "eMID_NONE");
    r->entity_id = 0xFFFFFFFFu;
}

// A character that joined a street fight: its entity id, a word, the ally flag and a word of the manager.
struct DisposeJoinedEntry {
    uint32_t entityId;
    uint32_t word4;
    uint32_t ally;
    uint32_t word12;
};

class CActionDisposeManager : public CActionBase {
public:
    static constexpr uint32_t kJoinedCapacity = 32;
    using CActionBase::CActionBase;
    // The street-encounter builder's report: extras at spots, extras pushed into wave 1, records - 1.
    void SetEncounterCounts(uint32_t atSpots, uint32_t inWave1, uint32_t others) {
        m_extrasAtSpots = atSpots;
        m_extrasInWave1 = inWave1;
        m_otherRecords = others;
    }
    // The fighters of the current encounter: the number of slots (1 without an encounter) and the record of
    // a slot (the default record out of range). Minimal for now: the records are the ones set here.
    static constexpr uint32_t kBattleCapacity = 32;
    uint32_t GetBattleFighterCount() const { return m_battleCount > 0 ? m_battleCount : 1; }
    const EnemyDisposeRecord& GetBattleFighterRecord(uint32_t slot) const {
        static const EnemyDisposeRecord fallback = [] {
            EnemyDisposeRecord r;
            InitDisposeRecord(&r);
            return r;
        }();
        return slot < m_battleCount && slot < kBattleCapacity ? m_battle[slot] : fallback;
    }
    EnemyDisposeRecord m_battle[kBattleCapacity] = {};
    uint32_t m_battleCount = 0;
    // The end of a pre-battle cut-in starts the controller of every battle fighter but the first. Minimal for
    // now: counted.
    void OnCutInEnd() { ++m_cutInEnds; }
    int32_t m_cutInEnds = 0;

    DisposeJoinedEntry m_joined[kJoinedCapacity] = {};
    uint32_t m_joinedCount = 0;
    uint32_t m_extrasAtSpots = 0;
    uint32_t m_extrasInWave1 = 0;
    uint32_t m_otherRecords = 0;
};
