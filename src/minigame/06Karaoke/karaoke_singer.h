// The singers on the karaoke stage and the room camera, as the visit and the song step drive them: where each
// singer stands, reactions, the face it looks at, duet voice emotions and the motion time that follows the
// song. Minimal for now (karaoke singers, camera and talk module): the humans, their props and the camera
// shots are not built; the values the game sets are kept so that its choices can be read back, models count
// as ready at once and motions as done.
#pragma once

#include <cstdint>

namespace mng_karaoke {

class KaraokeSinger {
public:
    KaraokeSinger() = default;
    KaraokeSinger(int32_t kind, uint32_t model) : m_kind(kind), m_model(model) {}

    void SetReaction(int32_t reaction) { m_reaction = reaction; }
    int32_t GetReaction() const { return m_reaction; }
    void SetTalkEmotionActive(int32_t on) { m_talkEmotion = on; }
    void SaveTalkEmotion() { m_savedEmotion = m_talkEmotion; }
    void RestoreTalkEmotion() { m_talkEmotion = m_savedEmotion; }
    void SetMotionTime(float frame) { m_motionTime = frame; }
    void PlaceAt(uint32_t locator, int32_t facing) {
        m_locator = locator;
        m_facing = facing;
    }
    void LookAtFace(uint32_t locator, float weight) {
        m_lookAt = locator;
        m_lookWeight = weight;
    }
    void ResetBlend() { ++m_blendResets; }
    bool IsModelReady() const { return true; }
    bool IsMotionDone() const { return true; }
    float GetMotionFrame() const { return m_motionTime; }
    void Update() {}

    int32_t m_kind = 0;
    uint32_t m_model = 0;
    int32_t m_reaction = 0;
    int32_t m_talkEmotion = 0;
    int32_t m_savedEmotion = 0;
    float m_motionTime = 0.0f;
    uint32_t m_locator = 0;
    int32_t m_facing = 0;
    uint32_t m_lookAt = 0;
    float m_lookWeight = 0.0f;
    int32_t m_blendResets = 0;
};

class KaraokeCamera {
public:
    void SetShot(int32_t shot) { m_shot = shot; }
    int32_t m_shot = 1;
};

}  // namespace mng_karaoke
