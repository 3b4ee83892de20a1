// The hostess heart gauge (action 144): the hostess's affection shown as rows of hearts in quarter steps,
// every change animated one quarter at a time. Created by the club-visit manager during a visit and by the
// talk scripts' cabaret command in story scenes, where it closes itself once the change has been shown.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/otl/trackable.h"

class CCSEObjAll;
class CSEObj;
class CFileArchiveTex;
class CPtcInstance;
class Human;

constexpr const char* kCabaretHeartArchivePath = "data/minigame/Cabaret/heart.par";
constexpr int32_t kCabaretHeartMaxHearts = 20;
constexpr int32_t kCabaretHeartNewHearts = 5;
constexpr float kCabaretHeartFadeStep = 7.5f;
// The stage particle archive the gauge loads when it runs outside a club.
constexpr int32_t kCabaretHeartParticleArchive = 8;
// The face particles of a rise and a fall: in a club, and outside one (started once the archive is there).
constexpr int32_t kCabaretFaceRiseInClub = 112452001;
constexpr int32_t kCabaretFaceFallInClub = 112452002;
constexpr int32_t kCabaretFaceRise = 112432001;
constexpr int32_t kCabaretFaceFall = 112432002;
constexpr uint32_t kCabaretHeartParticleStarted = 0x1;
// The game mode in which the heart objects hold their animations.
constexpr uint32_t kCabaretHeartHoldMode = 4;

// The heart objects of the gauge as its beats see them: heart i at rest (its animation finished), playing
// past a frame, and an animation (by index) started on it from time 0.
class CabaretHeartRow {
public:
    virtual ~CabaretHeartRow() = default;
    virtual bool AtRest(int32_t i) const = 0;
    virtual bool PlayingPast(int32_t i, float frame) const = 0;
    virtual void Play(int32_t i, int32_t anim) = 0;
};
constexpr int32_t kCabaretHeartBeatAnim = 2;
constexpr int32_t kCabaretHeartCompleteAnim = 0;

// The gauge's level animation, fades and closing, stepped once per frame once its resources are ready.
struct CabaretHeartGauge {
    int8_t settled = 0;
    int8_t target = 0;
    int8_t display = 0;
    int8_t hearts = 0;
    int8_t addedHearts = 0;
    uint8_t closeCounter = 0;
    float fill = 0.0f;
    float alpha = 0.0f;
    float newHeartAlpha[kCabaretHeartNewHearts] = {};
    int32_t fadedIn = 0;
    int32_t heartCompleted = 0;
    bool closing = false;
    int32_t idleTimer = 0;
    int32_t pulseAngle = 0;  // degrees 0-359
    uint32_t pulseFlag = 0;  // bit 0: the full row pulses

    // Sets the levels from a record's affection and maximum (heart count clamped to 0-20).
    void Reset(int32_t affection, int32_t maximum);
    // The new maximum: heart count maximum / 4 (at most 20); the added count (at most five, never below 0).
    void SetMaximum(int32_t maximum);
    // Outside a club: counts towards closing; true when the gauge has faded out and must go.
    bool StepClosing(bool doubled);
    // Fades in; returns true on the frame the added containers have all appeared.
    bool StepFadeIn();
    // Moves the display level one quarter at a time towards the target while fully visible.
    void StepLevel();
    // The beats of the full hearts: the whole row pulses while the level is at the maximum, otherwise heart 0
    // beats after 600 idle frames and each beat runs along the row; a heart just completed pops instead.
    void StepBeats(int32_t maximum, bool doubled, CabaretHeartRow& row);
    // The scale every heart takes while the row pulses (1 otherwise).
    float PulseScale() const;
};

// Where the hearts go: the first heart's centre, the step between hearts, the extra gap between groups of five
// and the step between the two rows of ten (layout units).
struct CabaretHeartPlacement {
    float x = 0.0f, y = 0.0f;
    float step = 32.0f;
    float groupGap = 0.0f;
    float rowStep = 32.0f;
    // The centre of heart (or container) i: groups of five, two rows of ten.
    void HeartCentre(int32_t i, float& outX, float& outY) const;
};
constexpr float kCabaretHeartSize = 32.0f;
// Draws the containers and the filled quarters of a gauge as sprites: containers with the gauge alpha (the
// newest added ones with their own alpha and pop scale), quarters upper-left, lower-left, upper-right,
// lower-right, the newest quarter faded by the fill while not closing.
void CabaretDrawHearts(const CabaretHeartGauge& gauge, const CabaretHeartPlacement& at, int32_t heartTexture,
                       int32_t backTexture, float pulseScale);

class CActCabaretHeart final : public CActionBase {
public:
    CActCabaretHeart(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActCabaretHeart() override;

    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t* out) override;
    void CreateDrawNode() override;

    // Adds a step in quarters to the record (unless frozen), clamps it, plays the cue and the face effect.
    void ChangeAffection(int32_t step);
    void SetMaxAffection(int32_t maximum);

    // The particle of a change at the human's face: played at once in a club, prepared for PostUpdate outside
    // one. The face matrix keeps its position and scale but turns with camera 1, not with the head.
    void StartFaceEffect(Human* human, int32_t step);
    // Keeps the running face particle on the human's face bone.
    void TrackFaceEffect(Human* human);
    // Outside a club: waits for the stage particle archive (false while it loads), starts the prepared face
    // particle once, and after a completed screen fade drops the particle and the archive.
    bool StepOutsideParticle();
    // Keeps the face particle on the hostess: her actor in a club, else every live human of her model.
    void TrackHostessFace();

    // Makes the heart objects still missing, each resting at its node.
    void MakeHeartObjects();
    // Puts the heart objects on their nodes, held while the game is in mode 4.
    void PlaceHeartObjects();

    // Whether the gauge's textures and layout are there; a failed load counts as never ready.
    bool ResourcesReady();
    bool ResourcesFailed() const;

    CabaretHeartGauge gauge;
    uint32_t flags = 0;
    CFileArchiveTex* archive = nullptr;
    uint8_t* record = nullptr;
    int32_t hostess = -1;
    CCSEObjAll* layout = nullptr;
    // One per container, made on demand from the layout's object 1 at node i of object 0.
    CSEObj* hearts[kCabaretHeartMaxHearts] = {};
    int32_t preparedParticle = -1;
    float preparedMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    otl::weak_ref<CPtcInstance> faceParticle;
    int32_t heartTexture = -1;
    int32_t backTexture = -1;
    char modelNames[10][32] = {};
};

// The cue of the current protagonist for an affection rise (kind 0x1F), new hearts (0x20) or added
// containers (0x21); 0 for protagonist 2, who has none.
uint32_t CabaretHeartCue(int32_t protagonist, uint32_t kind);
