// The poker table's playing cards, deck and chips: each card is a value (rank and suit) and a small object on
// the table with timed slide, turn-over and tilt motions; the deck owns the 52 cards, their shuffled order and
// their meshes, and deals, burns and peeks them; card slots give the places where rows of cards are laid; a
// seat's chips hold its stack, its bet pile and the pile split into denominations.
#pragma once

#include <cstdint>

class IStagePartMesh;

namespace mng_poker {

class CPKEntityCard;

constexpr int32_t kDeckCards = 52;
constexpr uint8_t kNoCardId = 255;
constexpr uint32_t kChipCap = 99999999;

// Motion flags of a card.
constexpr uint32_t kMotionSlide = 0x1;
constexpr uint32_t kMotionTilt = 0x2;
constexpr uint32_t kMotionTurn = 0x4;
constexpr int32_t kPhaseRest = 0;
constexpr int32_t kPhaseMoving = 2;
// Motion kinds a caller prepares.
constexpr int32_t kMotionKindTurnOver = 1;
constexpr int32_t kMotionKindLift = 2;

// Degrees to 16-bit angle units.
constexpr float kDegreesTo16 = 182.04445f;
constexpr float kCardScale = 0.8f;
constexpr float kOverlayScale = 0.81f;

// Stage mesh ids: the first face of each suit (ace first, thirteen in rank order), the overlay and highlight.
constexpr uint16_t kFirstFaceMeshOfSuit[4] = {401, 201, 101, 301};
constexpr uint16_t kOverlayMeshId = 3;
constexpr uint16_t kHighlightMeshId = 2;
constexpr uint32_t kSuitDebugColour[4] = {0xFFFFCC66, 0xFF6600FF, 0xFF99FFFF, 0xFF33FF00};

class CCard {
public:
    CCard() = default;
    virtual ~CCard();
    CCard(const CCard&) = delete;
    CCard& operator=(const CCard&) = delete;

    int32_t SetNumber(uint8_t id);
    // 0 without a face mesh (the card then has no entity and shows nothing); else 1 with its entity made.
    int32_t Attach(IStagePartMesh* face, IStagePartMesh* overlay, IStagePartMesh* highlight, int32_t meshId);
    void ResetMotion();
    void PrepareMotion(int32_t kind);
    void AddMotionFlags(uint32_t bits) { motionFlags |= bits; }
    uint32_t StartMotion();
    void UpdateMotion();
    int32_t IsTurned(int32_t value) const { return turned == value ? 1 : 0; }
    int32_t IsInPhase(int32_t value) const { return phase == value ? 1 : 0; }
    void SetOverlay(int32_t faceUpFlag) {
        overlay = 1;
        faceUp = faceUpFlag;
    }
    void SetHighlight() { highlight = 1; }
    void UpdateTransform(float scale);
    void DrawOverlay(float scale);

    uint8_t id = kNoCardId;
    uint32_t debugColour = 0;
    int32_t rank = -1;
    int32_t suit = -1;
    IStagePartMesh* faceMesh = nullptr;
    IStagePartMesh* overlayMesh = nullptr;
    IStagePartMesh* highlightMesh = nullptr;
    int32_t turned = 0;
    int32_t phase = kPhaseRest;
    uint32_t motionFlags = 0;
    CPKEntityCard* entity = nullptr;
    int32_t overlay = 0;
    int32_t faceUp = 0;
    int32_t highlight = 0;
    float slideStep[4] = {};
    int32_t dealt = 0;
    float framesLeft = 0.0f;
    int32_t offsetOn = 0;
    float offset[4] = {};
    float position[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    float target[4] = {};
    float turnAngle = 0.0f;
    float turnSpeed = 0.0f;
    float headingAngle = 0.0f;
    float tiltAngle = 0.0f;
    float tiltLimit = 0.0f;
    float tiltSpeed = 0.0f;
};

// One seat's chips. Amounts are unsigned; operations that answer return 1 on success.
class CChip {
public:
    CChip() = default;
    explicit CChip(uint32_t stack) : stack(stack) {}
    virtual ~CChip() = default;

    int32_t SetStack(uint32_t amount) {
        stack = amount;
        return 1;
    }
    int32_t SetPile(uint32_t amount) {
        pile = amount;
        return 1;
    }
    int32_t AddToStack(uint32_t amount);
    int32_t Pay(uint32_t amount);
    int32_t Bet(uint32_t amount);
    uint32_t CollectPile();
    void SplitPile();
    void ClearPile();

    uint32_t stack = 0;
    uint32_t pile = 0;
    uint32_t spare = 0;
    uint32_t ones = 0;
    uint32_t fives = 0;
    uint32_t twentyFives = 0;
    uint32_t hundreds = 0;
};

}  // namespace mng_poker

// The table's deck: card i of the array has id i; the order is the shuffled deck, positions below the dealt
// count being gone (dealt or burnt).
class PokerDeck {
public:
    PokerDeck() = default;
    ~PokerDeck() { Release(); }
    PokerDeck(const PokerDeck&) = delete;
    PokerDeck& operator=(const PokerDeck&) = delete;

    int32_t Create();
    void LoadMeshes();
    void CreateCards();
    void Shuffle();
    // The next card, now visible; null once all 52 positions are used.
    mng_poker::CCard* Deal();
    int32_t Burn();
    mng_poker::CCard* Peek(int32_t i) const;
    int32_t CountRank(int32_t rank) const;
    int32_t CountCard(int32_t rank, int32_t suit) const;
    int32_t CountSuit(int32_t suit) const;
    int32_t PlaceCard(int32_t rank, int32_t suit, int32_t slot);
    void UpdateCards();
    int32_t AllDealtAtRest() const;
    void DrawOverlays();
    void Release();

    uint8_t dealtCount = 0;
    mng_poker::CCard* cards = nullptr;
    mng_poker::CCard** order = nullptr;
    IStagePartMesh* faceMeshes[mng_poker::kDeckCards] = {};
    int32_t meshIds[mng_poker::kDeckCards] = {};
    IStagePartMesh* overlayMesh = nullptr;
    IStagePartMesh* highlightMesh = nullptr;
};

// A place on the table where a row of cards is laid: card i lies at origin + i x step (x, y, z; origin's w).
class PokerCardSlot {
public:
    void SetOrigin(float x, float y, float z, float w) { Set(origin, x, y, z, w); }
    void SetStep(float x, float y, float z, float w) { Set(step, x, y, z, w); }
    void SetIndex(uint8_t i) { index = i; }
    void GetPosition(float out[4]) const;

    float origin[4] = {};
    float step[4] = {};
    uint8_t index = 0;

private:
    static void Set(float v[4], float x, float y, float z, float w) {
        v[0] = x;
        v[1] = y;
        v[2] = z;
        v[3] = w;
    }
};
