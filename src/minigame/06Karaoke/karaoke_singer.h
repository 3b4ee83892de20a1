// The singers on the karaoke stage and the room camera. A singer is the reaction it shows (seated, cheering,
// getting ready, singing well, normally or badly, the phone, a duet) with the motion, prop and hand each
// reaction takes, where it stands, the face it looks at, the talk emotion it saves and restores, and the
// motion time that follows the song. The camera moves between the room's five fixed shots.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/entity/translator.h"

class CCameraStatic;
class CClothHuman;
class Entity;
class Human;
class HumanTalkEmotion;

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
// The room's people are driven like this: the human's AI-chip runner is made current and its controller gets
// the command record (the idle command, which holds the motion named in the record's data); the motion
// variant then starts the motion id on the human's motion itself, blended in at frame `value` when `start`
// is set, else cut in at once from frame 0.
constexpr int32_t kKaraokeIdleCommand = 0;
// A command record that names a motion (the name must outlive the command's chip: a table or bank name).
WandererCommandBlock KaraokeMotionRecord(const char* motionName);
void KaraokeHumanCommand(Human* human, const WandererCommandBlock& record);
void KaraokeHumanMotion(Human* human, int32_t motion, const WandererCommandBlock& record, int32_t start, float value);

// A frame wrapped into a motion of the given length (frames beyond the length start over).
float KaraokeWrapMotionFrame(float frame, float length);

// The cloth of a partner tuned for sitting or standing: every skirt-type part (cloth kind 10) and, for the
// one hostess whose costume needs it (compared by model name key), its hair parts (kind 6) and a second
// skirt part of its own.
constexpr int32_t kKaraokeClothSkirt = 10;
constexpr int32_t kKaraokeClothHair = 6;
constexpr const char* kKaraokeLongSkirtHostess = "c_at_hostess02";
void KaraokeRetuneCloth(CClothHuman* cloth, const uint8_t modelKey[32], bool seated);

// A singer's model: the model name of its human and the motion set requested for it (also its first pose).
struct KaraokeSingerModel {
    const char* modelName;
    int32_t motionSet;
};
// The model of a singer model id; null for an id that creates nothing.
const KaraokeSingerModel* KaraokeSingerModelOf(uint32_t model);

// One of the room's two singers: its human (created for the model, or borrowed when the stage already has
// the entity of the model id), the reaction it shows with the reaction's motion, prop and hand, and the
// motion time that follows the song.
class KaraokeSinger {
public:
    KaraokeSinger() = default;
    KaraokeSinger(int32_t kind, uint32_t model);
    ~KaraokeSinger();
    KaraokeSinger(const KaraokeSinger&) = delete;
    KaraokeSinger& operator=(const KaraokeSinger&) = delete;

    void SetReaction(int32_t reaction);
    int32_t GetReaction() const { return m_reaction; }
    // The "HumanTalkEmotion" module's playing switch, and its emotion value saved and put back.
    void SetTalkEmotionActive(int32_t on);
    void SaveTalkEmotion();
    void RestoreTalkEmotion();
    // Skipped once after a reaction change (the new motion starts at its own frame).
    void SetMotionTime(float frame);
    void PlaceAt(uint32_t locator, int32_t facing);
    void PlaceAtPosition(const EntityVec4& position, int32_t facing);
    void LookAtFace(uint32_t entity, float distance);
    // The look is let go and the head's look springs are stiffened again.
    void ResetBlend();
    // A seated partner looks at the player's face (every frame).
    void UpdateLookAtPlayer();
    // True once the human's draw is loaded (a singer without a human has nothing to wait for).
    bool IsModelReady() const;
    bool IsMotionDone() const { return GetMotionFrame() >= GetMotionLength(); }
    float GetMotionFrame() const;
    float GetMotionLength() const;
    EntityVec4 GetPosition() const;
    int32_t GetHeading() const;
    void Update() { UpdateLookAtPlayer(); }
    Human* GetHuman() const { return m_human; }

    int32_t m_ownsHuman = 0;
    uint32_t m_model = 0;
    int32_t m_kind = 0;
    Human* m_human = nullptr;
    int32_t m_reaction = kKaraokeNoReaction;
    int32_t m_motionId = kKaraokeNoMotion;
    int32_t m_previousMotionId = kKaraokeNoMotion;
    bool m_skipTime = false;
    int32_t m_savedEmotion = 0;
    int32_t m_prop = kKaraokeNoProp;
    int32_t m_hand = 1;
    // The locator the singer was last placed at and the entity it last looked at (0 none).
    uint32_t m_locator = 0;
    uint32_t m_lookAt = 0;

private:
    HumanTalkEmotion* TalkEmotion() const;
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
