// Effect players: the objects that play one timed element of an effect timeline (particles, sounds, trails)
// for the effect lists of humans and of the pre-battle camera. Minimal for now: the factory makes players
// that only keep their element's timing and count their calls; no effect is drawn or heard.
#pragma once

#include <cstdint>
#include <cstring>

class Human;

// Where an effect player places its element for a human: the human's frame, root and heading, the play
// kind, an id, two percentages and a flag word (0x2000000: placed by a human).
struct EffectPlacement {
    float world[16] = {};
    float root[4] = {};
    int32_t heading = 0;
    uint64_t kind = 0;
    uint16_t id = 0;
    int32_t values[2] = {};
    uint32_t flags = 0;
};
constexpr uint32_t kEffectPlacementHuman = 0x2000000;

class CEffectPlayBase {
public:
    virtual ~CEffectPlayBase() = default;
    // Non-zero when the element is due at the frame (its first timing word is reached).
    virtual int32_t IsStartable(float frame) const { return frame >= m_start ? 1 : 0; }
    // Non-zero once the element's last timing word has passed.
    virtual int32_t IsFinished() const { return m_lastFrame > m_end ? 1 : 0; }
    virtual int32_t Update(float frame, const void* /*model*/, const float* /*bones*/, int32_t /*boneCount*/,
                           int32_t /*a*/, int32_t /*b*/) {
        ++m_updates;
        if (frame >= 0.0f) m_lastFrame = frame;
        else m_lastFrame = m_end + 1.0f;  // released elements run out
        return 0;
    }
    virtual void Draw() { ++m_draws; }
    virtual void Stop() { ++m_stops; }
    virtual int32_t GetKind() const { return m_type; }
    // The per-frame preparation before the frame's draws.
    virtual void Prepare() { ++m_prepares; }
    // A player of a human kind (1000-1089) binds itself to the human it plays on.
    virtual void AttachToHuman(Human* human) { m_human = human; }
    // What a fighter's weapon-trail player gets before it starts: the fighter's placement, its draw and the
    // parameter key of the held weapon (null when the hand is empty).
    virtual void SetExtraData(const EffectPlacement* placement, const void* draw, const uint8_t* weaponKey) {
        if (placement != nullptr) m_placement = *placement;
        m_draw = draw;
        m_weaponKeyGiven = weaponKey != nullptr;
        ++m_extraData;
    }

    int32_t m_type = 0;
    float m_start = 0.0f;
    float m_end = 0.0f;
    float m_lastFrame = -1.0f;
    int32_t m_updates = 0;
    int32_t m_draws = 0;
    int32_t m_stops = 0;
    int32_t m_prepares = 0;
    int32_t m_extraData = 0;
    Human* m_human = nullptr;
    EffectPlacement m_placement;
    const void* m_draw = nullptr;
    bool m_weaponKeyGiven = false;
};
// Players of these kinds play on a human and are bound to it.
constexpr int32_t kEffectPlayHumanKindFirst = 1000;
constexpr int32_t kEffectPlayHumanKindLast = 1089;
constexpr int32_t kEffectPlayWeaponTrail = 1000;

// The player of a 32-byte element header (timing words 0-3 as integers, the type in word 4), or null.
inline CEffectPlayBase* CreateEffectPlay(const uint8_t* element) {
    if (element == nullptr) return nullptr;
    int32_t words[5];
    std::memcpy(words, element, sizeof words);
    auto* player = new CEffectPlayBase();
    player->m_type = words[4];
    player->m_start = static_cast<float>(words[0]);
    player->m_end = static_cast<float>(words[1]);
    return player;
}

// 0 only for a particle element (type 1002) whose resource is not loaded yet. Minimal for now: resources are
// always ready.
inline int32_t IsEffectPlayReady(const uint8_t* /*element*/) { return 1; }
