// The fighter's reads of its motion's event windows: properties, phases, levels and the attack and shot
// records, for the playing motion and for any motion by id.
#include <cstdint>

#include "src/motion/fighter_motion.h"
#include "src/motion/file_motion_property.h"

namespace {
namespace fighter_motion_properties {

constexpr int32_t kAttackPart = 5;
constexpr int32_t kShotPart = 14;

// The sign is tested before the cast, because -1 as an unsigned part would be 4294967295. The
// event windows take unsigned parts, so the methods below pass this check before asking them
// anything.
bool ValidPart(int32_t n) { return n >= 0 && uint32_t(n) < Motion::kEventParts; }

// The payload's first word, or the plain last word for entries without a payload.
uint32_t FirstWord(const Motion::ListEntry& e) { return e.has_payload ? e.payload[0] : uint32_t(e.plain); }

}  // namespace fighter_motion_properties
}  // namespace

bool FighterMotion::HasProperty(int32_t n) const {
    return fighter_motion_properties::ValidPart(n) && windows.IsActive(uint32_t(n));
}

// A part out of range gives 0, which lies outside the phases 1 to 4.
uint32_t FighterMotion::GetPropertyPhase(int32_t n) const {
    return fighter_motion_properties::ValidPart(n) ? windows.GetState(uint32_t(n)) : 0;
}

bool FighterMotion::HasPropertyAtLevel(int32_t n, uint32_t level) const {
    if (!HasProperty(n)) return false;
    // Several windows of one part can be active together, so each is compared. With level 2 and
    // active values 5 and 1, the first fails and the second succeeds.
    for (uint32_t k = 0; k < windows.GetActiveCount(uint32_t(n)); ++k) {
        const Motion::ListEntry* e = windows.GetActiveEntry(uint32_t(n), k);
        if (e != nullptr && e->value <= level) return true;
    }
    return false;
}

const Motion::ListEntry* FighterMotion::GetPropertyRecord(int32_t n) const {
    return HasProperty(n) ? windows.GetFirstActiveEntry(uint32_t(n)) : nullptr;
}

// The second payload word splits into two bytes: 0x0A14 gives power 10 and charge 20. An entry
// without a payload still yields parts from its plain word, but its power and charge are 0.
FighterAttackRecord FighterMotion::ReadAttackRecord(const Motion::ListEntry& e) {
    FighterAttackRecord r;
    r.parts = fighter_motion_properties::FirstWord(e);
    r.word = uint16_t(e.flags & 0xFFFFu);
    const uint32_t second = e.has_payload ? e.payload[1] : 0u;
    r.power = uint8_t((second >> 8) & 0xFFu);
    r.charge = uint8_t(second & 0xFFu);
    return r;
}

// The 16-bit value holds two fields: 0x0301 gives hand 1 and strength 3.
FighterShotRecord FighterMotion::ReadShotRecord(const Motion::ListEntry& e) {
    FighterShotRecord r;
    r.word = uint16_t(e.flags & 0xFFFFu);
    r.hand = uint8_t(e.value & 0xFFu);
    r.strength = uint8_t(e.value >> 8);
    r.power = uint8_t(fighter_motion_properties::FirstWord(e) & 0xFFu);
    return r;
}

// The output is written on both paths, so it must not be null, and a false result never leaves an
// earlier record in it.
bool FighterMotion::GetAttackRecord(FighterAttackRecord* out) const {
    const Motion::ListEntry* e = GetPropertyRecord(fighter_motion_properties::kAttackPart);
    *out = e != nullptr ? ReadAttackRecord(*e) : FighterAttackRecord{};
    return e != nullptr;
}

bool FighterMotion::GetShotRecord(FighterShotRecord* out) const {
    const Motion::ListEntry* e = GetPropertyRecord(fighter_motion_properties::kShotPart);
    *out = e != nullptr ? ReadShotRecord(*e) : FighterShotRecord{};
    return e != nullptr;
}

const Motion::ListEntry* FighterMotion::FindPropertyRecord(int32_t motion, int32_t n) {
    if (!fighter_motion_properties::ValidPart(n)) return nullptr;
    const Motion::MotionRecord* r = RecordOf(motion);
    if (r == nullptr) return nullptr;
    // This searches the stored list, not the running windows, so it works for a motion that isn't
    // playing. The match is the first in list order, which need not be the earliest start.
    for (uint32_t i = 0; i < r->events.count; ++i) {
        const Motion::ListEntry& e = r->events.entries[i];
        if (!e.Unused() && e.kind == uint16_t(n)) return &e;
    }
    return nullptr;
}

float FighterMotion::FindPropertyStart(int32_t motion, int32_t n) {
    const Motion::ListEntry* e = FindPropertyRecord(motion, n);
    // A window may start at frame 0, so absence needs the negative value.
    return e != nullptr ? float(e->start) : -1.0f;
}
