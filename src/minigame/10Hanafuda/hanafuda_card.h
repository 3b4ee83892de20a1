// The flower-card deck shared by the card games of the gambling den: the 48 cards of the twelve months, each
// a small object on the table with its own move, turn, flip and scale animations, and the manager that
// shuffles them into a deck order, hands them out, animates and draws them.
#pragma once

#include <cstdint>

class IStagePartMesh;

namespace mngHanafuda {

constexpr int32_t kCardCount = 48;
constexpr int32_t kNobody = 2;                   // owner of a card nobody has captured
constexpr int32_t kFaceDownFlip = 0x8000;        // flip angle of a face-down card
constexpr int32_t kAngleSnap = 182;              // turns closer than this (about one degree) snap
constexpr float kMoveSnap = 0.001f;              // moves and scalings closer than this snap
constexpr uint32_t kCardStartCue = 0x910015;     // a card starts moving
constexpr uint32_t kCardLandCue = 0x910016;      // arrival sound 1
constexpr uint32_t kCardCaptureCue = 0x910017;   // arrival sound 2
constexpr uint16_t kShadowMeshId = 900;          // the shared shadow model, also the undealt stack
constexpr uint16_t kFirstFaceMeshId = 11;        // face of card (month m, ordinal k): 11 + 10 m + k

// Combination bits of the scoring, one per combination a card can take part in.
constexpr uint32_t kYakuFiveLights = 0x40000000;
constexpr uint32_t kYakuFourLights = 0x20000000;
constexpr uint32_t kYakuRainyFourLights = 0x10000000;
constexpr uint32_t kYakuThreeLights = 0x08000000;
constexpr uint32_t kYakuCherrySake = 0x04000000;
constexpr uint32_t kYakuMoonSake = 0x02000000;
constexpr uint32_t kYakuBoarDeerButterfly = 0x01000000;
constexpr uint32_t kYakuRedPoems = 0x00800000;
constexpr uint32_t kYakuBlueRibbons = 0x00400000;
constexpr uint32_t kYakuAnimals = 0x00200000;
constexpr uint32_t kYakuRibbons = 0x00100000;
constexpr uint32_t kYakuChaff = 0x00080000;

// The fixed values of one card: month 0-11, ordinal 0-3 within the month, points 0/5/10/20, combination bits.
struct HanafudaCardData {
    int32_t month;
    int32_t ordinal;
    int32_t points;
    uint32_t yakuBits;
};
extern const HanafudaCardData kHanafudaCards[kCardCount];

// One card on the table. Angles are 16-bit units (0x10000 a full turn); positions are table metres, y up.
class CCard {
public:
    CCard();

    void SetStaticData(const HanafudaCardData& data);
    void SetMeshes(IStagePartMesh* face, IStagePartMesh* shadowMesh);

    void MoveTo(const float target[4], float speed, int32_t delay, int32_t slide, int32_t arrivalSound, int32_t silent);
    void Flip(int32_t faceDownRequest, float speed, int32_t delay);
    void RotateTo(int32_t target, float speed, int32_t delay);
    void ScaleTo(float target, float speed, int32_t delay);
    void SetOwner(int32_t newOwner);
    bool IsIdle() const;
    void FinishMotion();
    void Update();

    void DrawFace(float scale);
    void DrawShadow(float scale);
    void DrawHighlighted(float scale);

    int32_t month = 0;
    int32_t ordinal = 0;
    int32_t points = 0;
    uint32_t yakuBits = 0;
    IStagePartMesh* faceMesh = nullptr;
    IStagePartMesh* shadowMesh = nullptr;
    int32_t cardId = 0;
    int32_t owner = kNobody;
    int32_t faceDown = 1;
    int32_t shadow = 0;
    float position[4] = {};
    float targetPosition[4] = {};
    float moveSpeed = 0.0f;
    int32_t moveState = 0;  // 0 idle, 1 waiting out the delay, 2 moving
    int32_t moveDelay = 0;
    int32_t slide = 0;
    int32_t arrivalSound = 0;  // 0 none, 1 landing cue, 2 capture cue and pad vibration
    int32_t silent = 0;
    float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float targetScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float scaleSpeed = 0.0f;
    int32_t scaleDelay = 0;
    int32_t scaleState = 0;
    int32_t rotation = 0;
    int32_t targetRotation = 0;
    float rotationSpeed = 0.0f;
    int32_t rotationDelay = 0;
    int32_t rotationState = 0;
    int32_t flip = 0;
    int32_t targetFlip = 0;
    float flipSpeed = 0.0f;
    int32_t flipDelay = 0;
    int32_t flipState = 0;
    uint32_t startCue = kCardStartCue;

private:
    void Transform(float y, float scaleBy) const;
};

// The deck: owns the 48 cards (card i is the card of index i for the manager's life) and their deck order.
class CCardManager {
public:
    CCardManager();
    virtual ~CCardManager() = default;
    // A new uniformly random deck order, every card stacked face down on the deck at `deckPosition`.
    virtual void Shuffle(const float deckPosition[4]);

    void BindMeshes();
    // The card at the next deck position, or null once all 48 have been handed out since the shuffle.
    CCard* DrawNext();
    // Whether the koi-koi deal of deck positions 0-23 may be played with this dealer (0 or 1).
    bool IsDealAcceptable(int32_t dealer) const;

    void UpdateCards();
    bool AreAllIdle() const;
    void FinishAllMotions();
    void DrawFaces();
    void DrawShadows();
    void DrawDeck();

    CCard cards[kCardCount];
    IStagePartMesh* deckModel = nullptr;
    int32_t deckOrder[kCardCount] = {};
    int32_t drawnCount = 0;
};

}  // namespace mngHanafuda
