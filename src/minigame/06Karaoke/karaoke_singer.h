// The singers on the karaoke stage and the room camera. A singer is the reaction it shows (seated, cheering,
// getting ready, singing well, normally or badly, the phone, a duet) with the motion, prop and hand each
// reaction takes, where it stands, the face it looks at, the talk emotion it saves and restores, and the
// motion time that follows the song. The camera moves between the room's five fixed shots.
#pragma once

#include <cstdint>

class CCameraStatic;
class Entity;

namespace mng_karaoke {

constexpr int32_t kKaraokeNoReaction = 10;
constexpr int32_t kKaraokeNoProp = 4;
constexpr int32_t kKaraokeNoMotion = 6473;

// What a reaction starts: the motion (name and id), the prop held (0-3, 4 none), the hand, whether the motion
// blends in from the current one starting at the human's current frame, and whether the singer turns to
// 0xC000 (the phone).
struct KaraokeReactionPlan {
    const char* motion;
    int32_t motionId;
    int32_t prop;
    int32_t hand;
    bool blend;
    bool fromCurrentFrame;
    bool turn;
};
// kind: 0 the player, 1 and 3 the story partners, 2 a hostess; song: the game's current song; freeVisit: the
// recording context is a free visit (above 14).
KaraokeReactionPlan KaraokeReactionFor(int32_t kind, int32_t reaction, int32_t song, bool freeVisit);
// A frame wrapped into a motion of the given length (frames beyond the length start over).
float KaraokeWrapMotionFrame(float frame, float length);

// Minimal for now (humans and motions of the karaoke singers): the human is borrowed when one with the model
// id is already in the stage and is moved to its places; creating the human, playing the motions, holding the
// props, the cloth and the look controller wait on the human and motion layers' karaoke hooks.
class KaraokeSinger {
public:
    KaraokeSinger() = default;
    KaraokeSinger(int32_t kind, uint32_t model);

    void SetReaction(int32_t reaction);
    int32_t GetReaction() const { return m_reaction; }
    void SetTalkEmotionActive(int32_t on) { m_talkEmotionActive = on; }
    void SaveTalkEmotion() { m_savedEmotion = m_talkEmotion; }
    void RestoreTalkEmotion() { m_talkEmotion = m_savedEmotion; }
    // Skipped once after a reaction change (the new motion starts at its own frame).
    void SetMotionTime(float frame);
    void PlaceAt(uint32_t locator, int32_t facing);
    void LookAtFace(uint32_t entity, float distance);
    void ResetBlend() { ++m_blendResets; }
    bool IsModelReady() const { return true; }
    bool IsMotionDone() const { return m_motionLength <= 0.0f || m_motionTime >= m_motionLength; }
    float GetMotionFrame() const { return m_motionTime; }
    void Update() {}

    int32_t m_kind = 0;
    uint32_t m_model = 0;
    int32_t m_ownsHuman = 0;
    Entity* m_human = nullptr;
    int32_t m_reaction = kKaraokeNoReaction;
    int32_t m_motionId = kKaraokeNoMotion;
    int32_t m_previousMotionId = kKaraokeNoMotion;
    bool m_skipTime = false;
    int32_t m_prop = kKaraokeNoProp;
    int32_t m_hand = 1;
    // The talk-emotion value and whether the emotion module runs.
    int32_t m_talkEmotion = 0;
    int32_t m_talkEmotionActive = 0;
    int32_t m_savedEmotion = 0;
    float m_motionTime = 0.0f;
    // The motion's length in frames (0 until the motion layer reports it).
    float m_motionLength = 0.0f;
    uint32_t m_locator = 0;
    int32_t m_facing = 0;
    uint32_t m_lookAt = 0;
    float m_lookWeight = 0.0f;
    float m_lookTarget[3] = {};
    int32_t m_blendResets = 0;
};

// The room's static camera, registered with the camera manager while the game runs.
class KaraokeCamera {
public:
    KaraokeCamera();
    ~KaraokeCamera();
    KaraokeCamera(const KaraokeCamera&) = delete;
    KaraokeCamera& operator=(const KaraokeCamera&) = delete;
    // Shots 1-4 have their own eye and target locators; any other value the room's default pair.
    void SetShot(int32_t shot);
    static void ShotLocators(int32_t shot, uint32_t* eye, uint32_t* target);

    int32_t m_shot = 1;
    int32_t cameraId = -1;
    CCameraStatic* camera = nullptr;
};

}  // namespace mng_karaoke
