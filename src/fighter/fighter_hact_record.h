// What a fighter keeps for the heat actions: the values the heat-action search and conditions read, the
// hooks the heat-action manager calls that only count, the control-flag bits of the heat-action reaction
// and the effect services' stored values (the pending effect, the weakness and the role tests). The
// operations that touch the fighter's state stay Fighter's; Fighter derives from this.
#pragma once

#include <cstdint>

#include "src/fighter/fighter_record_types.h"

struct FighterHActRecord {
    // Control-flag bits of the heat-action reaction: 0x400000 keeps the fighter out of reactions, 0x1000000
    // marks it reacting, 0x800000 reacting while held.
    static constexpr uint32_t kControlHActNoReaction = 0x400000u;
    static constexpr uint32_t kControlHActReacting = 0x1000000u;
    static constexpr uint32_t kControlHActReactHeld = 0x800000u;
    // The stance value the heat-action search tests (2, 4 and 6 mean something). What sets it is not
    // described, so it is a field a caller (or a test) writes.
    int32_t GetHActStance() const { return hactStance; }
    // The fighter's group byte as the heat-action conditions read it; which group it is is not described, so
    // it is a field a caller (or a test) writes.
    int32_t GetGroupByte() const { return groupByte; }
    // The alternate gauge and whether it stands in for health in the heat-action tests. What gauge it is is
    // not described, so both are fields a caller (or a test) writes.
    int32_t UsesAltGauge() const { return altGaugeSelected; }
    float GetAltGaugePercent() const { return altGaugePercent; }
    // Run when the heat-action manager notifies the fighter. What the notification does is not described: it
    // is counted.
    void OnHActNotify() { ++hactNotifies; }
    // Run when a heat action has moved the fighter onto the spot of its placed-human node, and when a heat
    // action of table kind 7 ends with the fighter among its actors. What either hook does beyond that is not
    // described: each is counted.
    void OnHActPlaced() { ++hactPlacements; }
    void OnHActKind7End() { ++hactKind7Ends; }
    // Run for every registered fighter once a heat action has ended and the fighter stands at its place
    // again. What it does beyond that is not described: it is counted.
    void OnHActEnd() { ++hactEnds; }
    // The pending-effect triple (kind word, id, value) a heat action leaves for the fighter's next step.
    // What the next step does with it is not described: the fighter keeps the last triple and counts the
    // stores.
    void StorePendingEffect(uint32_t kindWord, uint16_t id, uint16_t value) {
        pendingEffect = {kindWord, id, value};
        ++pendingEffectStores;
    }
    // The 16-bit value of the status record that heat actions compare with their parameter. Which value of
    // the record it is is not described, so it is a field a caller (or a test) sets.
    uint16_t GetHActStatusValue() const { return hactStatusValue; }
    using PendingEffect = FighterPendingEffect;
    PendingEffect pendingEffect;
    int32_t pendingEffectStores = 0;
    uint16_t hactStatusValue = 0;
    // Whether the fighter is weak to the heat action of a table entry. Where the weakness comes from is not
    // described: the one entry a caller (or a test) marked.
    int32_t IsWeakToHAct(int32_t entry) const { return hactWeakEntry >= 0 && hactWeakEntry == entry ? 1 : 0; }
    int32_t hactWeakEntry = -1;
    // The two role tests the heat-action damage asks of the attacker (first) and the target (second).
    // What the two tests check is not described: bit 0 and bit 1 of a field a caller (or a test) sets.
    int32_t PassesHActRoleTestA() const { return hactRoleTests & 1; }
    int32_t PassesHActRoleTestB() const { return (hactRoleTests >> 1) & 1; }
    uint8_t hactRoleTests = 0;
    int32_t hactStance = 0;
    int32_t groupByte = 0;
    int32_t altGaugeSelected = 0;
    float altGaugePercent = 0.0f;
    // What GetPlayingMotionNo answers for a fighter without a motion.
    int32_t playingMotionNo = -1;
    int32_t hactNotifies = 0;
    int32_t hactPlacements = 0;
    int32_t hactKind7Ends = 0;
    int32_t hactEnds = 0;
    int32_t hactCancels = 0;
    int32_t lastHActPlayed = -1;
};
