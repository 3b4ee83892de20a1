// The objects a human holds in its two hands, with their weapon parameter records. The record keeps the
// objects of both hands (hand 0, hand 1), their entity ids, the held mask, the held kind and the two callbacks
// the owner installs: the kind query and the change notice.
// Minimal for now: the human's held-object step (poses, grips) is not built; taking and letting go are.
#pragma once

#include <cstdint>

class reactive_object;
class nunchaku_chain;
class laser_pointer;

struct WeaponParamRecord {
    uint8_t kind = 0;
    uint32_t type = 0;
    uint32_t flags = 0;          // 0x1000000 lower hits, 0x400000 / 0x800000 guard masks
    int32_t dropRule = -1;       // on a hit: 0 hand 1 lets go, 1 hand 0 lets go
    uint8_t weaponAttach = 255;  // the motion's attachment byte of the weapon
    float power = 1.0f;
    float extent = 0.0f;
    uint8_t grip = 0;            // how the hand holds it (1: aimed, for firearms and launchers)
};

// Kinds held with both hands.
inline bool IsTwoHandedKind(int32_t kind) {
    return kind == 11 || kind == 13 || kind == 21 || kind == 22 || kind == 24;
}

class HumanArmsSlots {
public:
    using KindQuery = int32_t (*)(void* user, int32_t kind);
    using ChangeNotice = void (*)(void* user);
    static constexpr int32_t kEitherHand = 3;
    static constexpr int32_t kBothHands = 4;

    // The parameter record of the held object (which: 0 left, 1 right, 3 either with hand 1 first), or null.
    static const WeaponParamRecord* GetHeldParam(const HumanArmsSlots* hands, int32_t which) {
        if (hands == nullptr) return nullptr;
        if (which == 3) return hands->m_held[1] != nullptr ? hands->m_held[1] : hands->m_held[0];
        return which == 0 || which == 1 ? hands->m_held[which] : nullptr;
    }
    uint32_t GetHeldMask() const { return (m_held[0] != nullptr ? 1u : 0u) | (m_held[1] != nullptr ? 2u : 0u); }
    int32_t GetHeldKind() const {
        const WeaponParamRecord* p = GetHeldParam(this, 3);
        return p != nullptr ? p->kind : 0;
    }
    reactive_object* GetObjectInHand(int32_t hand) const {
        return hand == 0 || hand == 1 ? m_objects[hand] : nullptr;
    }
    int32_t GetHeldId(int32_t hand) const { return hand == 0 || hand == 1 ? m_heldIds[hand] : -1; }

    // Takes an object with its parameter record into a hand (3: the record chooses, hand 1 first; a
    // two-handed kind fills both). False when no hand is free or the arguments are bad.
    bool Take(reactive_object* object, const WeaponParamRecord* params, int32_t id, int32_t hand, int32_t ownerSlot,
              int32_t flag) {
        if (object == nullptr || params == nullptr) return false;
        if (hand == kEitherHand) hand = m_objects[1] == nullptr ? 1 : m_objects[0] == nullptr ? 0 : -1;
        if (hand != 0 && hand != 1) return false;
        if (m_objects[hand] != nullptr) return false;
        m_objects[hand] = object;
        m_held[hand] = params;
        m_heldIds[hand] = id;
        m_ownerSlot = ownerSlot;
        m_lastFlag = flag;
        Changed();
        return true;
    }
    // Lets go of a hand (4: both); returns the mask of hands that let go.
    uint32_t Drop(int32_t hand, int32_t flag) {
        uint32_t dropped = 0;
        for (int32_t h = 0; h < 2; ++h) {
            if (hand != kBothHands && hand != h) continue;
            if (m_held[h] == nullptr && m_objects[h] == nullptr) continue;
            m_held[h] = nullptr;
            m_objects[h] = nullptr;
            m_heldIds[h] = -1;
            dropped |= 1u << h;
        }
        m_lastFlag = flag;
        if (dropped) Changed();
        return dropped;
    }
    // Wears the object in a hand at its grip point by `amount` tenths of durability (signed: callers pass
    // -10 for one point) through the object's own durability change. Every wear of a held object goes through
    // here. True when that broke it; false for an empty hand. Defined beside reactive_object (reactive_object.h).
    bool WearHeldObject(int32_t hand, int32_t amount);
    void SetCallbacks(KindQuery kindQuery, ChangeNotice changeNotice, void* user) {
        m_kindQuery = kindQuery;
        m_changeNotice = changeNotice;
        m_user = user;
    }

    const WeaponParamRecord* m_held[2] = {nullptr, nullptr};
    reactive_object* m_objects[2] = {nullptr, nullptr};
    int32_t m_heldIds[2] = {-1, -1};
    int32_t m_ownerSlot = -1;
    int32_t m_lastFlag = 0;
    KindQuery m_kindQuery = nullptr;
    ChangeNotice m_changeNotice = nullptr;
    void* m_user = nullptr;

    // ---- The entities a held nunchaku or laser pointer brings along (the record creates them at the take
    // and deletes them at the release), stepped every frame by the holder with the ground point below it
    // and its aim point.
    nunchaku_chain* m_chain = nullptr;
    laser_pointer* m_laser = nullptr;
    void UpdateNunchakuChain(const float ground[4]);
    void UpdateLaserPointer(const float aim[4]);

private:
    void Changed() {
        if (m_kindQuery != nullptr) m_kindQuery(m_user, GetHeldKind());
        if (m_changeNotice != nullptr) m_changeNotice(m_user);
    }
};
