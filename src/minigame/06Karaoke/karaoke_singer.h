// The singers on the karaoke stage and the room camera, as the song step drives them: reactions, duet voice
// emotions and the motion time that follows the song. Minimal for now (karaoke singers, camera and talk
// module): the humans, their props and the camera shots are not built; the values the song step sets are
// kept so that its choices can be read back.
#pragma once

#include <cstdint>

namespace mng_karaoke {

class KaraokeSinger {
public:
    void SetReaction(int32_t reaction) { m_reaction = reaction; }
    int32_t GetReaction() const { return m_reaction; }
    void SetTalkEmotionActive(int32_t on) { m_talkEmotion = on; }
    void SetMotionTime(float frame) { m_motionTime = frame; }
    void Update() {}

    int32_t m_reaction = 0;
    int32_t m_talkEmotion = 0;
    float m_motionTime = 0.0f;
};

class KaraokeCamera {
public:
    void SetShot(int32_t shot) { m_shot = shot; }
    int32_t m_shot = 1;
};

}  // namespace mng_karaoke
