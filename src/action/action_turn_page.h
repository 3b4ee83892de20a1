// The page viewer (action 97): a set of large pictures (the rule and manual pages of the minigames) shown as
// a book whose pages turn with an animated page curl. Each page is one texture file; only a ring of three
// page textures (six in the two-page spread) is resident, refilled one turn ahead. The viewer draws the pages,
// a button-guide picture under them and the turn and close prompts; it reads no buttons itself: its owner
// maps its own input to TurnForward and TurnBack once IsLoaded answers true.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/cse/cse_resident.h"

class CFileTexture;
class CSIXAXISListener;

constexpr int32_t kTurnPageActionId = 97;
constexpr uint32_t kTurnPageCue = 65563;
constexpr float kTurnPageShadowWidth = 32.0f;
constexpr int32_t kTurnPageShadowSprite = int32_t(kPageShadowSpriteId);

// One drawn piece of the page curl: four points (top-left, bottom-left, bottom-right, top-right order as
// built), their texture coordinates, the page slot it shows (-1 plain white, -2 the shadow sprite) and whether
// it fades in with the viewer.
struct TurnPagePiece {
    int32_t number;  // 1-11, the piece's place in the drawing order
    float x[4], y[4], u[4], v[4];
    int32_t page;    // page index shown; -1 plain, -2 shadow
    bool fading;
};

class CActionTurnPage final : public CActionBase {
public:
    CActionTurnPage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTurnPage() override;

    int32_t GetKind() override { return kPauseBlocked; }
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void Setup(int32_t layoutMode, int32_t fitMode, float x, float y, float pageW, float pageH, const char* prefix,
               uint32_t pageCount, int32_t twoDigitNames, uint32_t pictureIndex, int32_t firstFileNumber);
    void TurnForward();
    void TurnBack();
    bool IsLoaded() const;

    // The file name of page n (0-based) into out; false when it does not fit.
    bool FormatPageName(uint32_t n, char* out, uint32_t size) const;
    // The pieces of the current frame, in drawing order; returns their number (at most 11).
    int32_t BuildPieces(TurnPagePiece* out) const;

    // ---- state, read by tests and owners
    bool IsSetUp() const { return m_setUp; }
    uint32_t PageIndex() const { return m_pageIndex; }
    uint32_t DrawBase() const { return m_drawBase; }
    int8_t TurnDir() const { return m_turnDir; }
    int8_t QueuedTurn() const { return m_queuedTurn; }
    int8_t FadeCount() const { return m_fadeCount; }
    float FadeAlpha() const { return m_fadeAlpha; }
    float CornerX() const { return m_cornerX; }
    int32_t FitMode() const { return m_fitMode; }
    float SpineX() const { return m_spineX; }
    float PageTop() const { return m_pageTop; }
    float CornerY() const { return m_cornerY; }
    uint32_t SlotCount() const { return m_slotCount; }
    CFileTexture* Slot(uint32_t i) const { return m_pageSlots != nullptr && i < m_slotCount ? m_pageSlots[i] : nullptr; }
    // The page each slot was last filled with (-1 never).
    int32_t SlotPage(uint32_t i) const { return i < 6 ? m_slotPage[i] : -1; }
    int32_t LoadsStarted() const { return m_loadsStarted; }
    CFileTexture* ButtonPicture() const { return m_buttonPicture; }
    float USpan() const { return m_uSpan; }
    float VSpan() const { return m_vSpan; }
    float UMin() const { return m_uMin; }
    float VMin() const { return m_vMin; }
    int32_t SavedKeyMapContext() const { return m_savedKeyMapContext; }
    // An opener that leaves while the viewer is still up hands over the context it leaves the game in, so the
    // viewer's later destruction does not put back the opener's own context.
    void SetSavedKeyMapContext(int32_t context) { m_savedKeyMapContext = context; }

private:
    void Step();
    void FitWindow();
    void FadeIn();
    void TurnStep();
    void Refill(bool forward, uint32_t k);
    void LoadSlot(uint32_t page);
    void DrawPiece(const TurnPagePiece& piece) const;
    void DrawOverlay() const;
    int32_t PieceTexture(const TurnPagePiece& piece, bool* skip) const;

    CSIXAXISListener* m_padListener = nullptr;
    bool m_setUp = false;
    int32_t m_layoutMode = 1;
    int32_t m_fitMode = 0;
    uint32_t m_slotCount = 3;
    float m_spineX = 0.0f;
    float m_pageTop = 0.0f;
    float m_pageW = 0.0f;
    float m_pageH = 0.0f;
    float m_cornerX = 0.0f;
    float m_cornerY = 0.0f;
    float m_accelX = 0.0f, m_accelY = 0.0f, m_velX = 0.0f, m_velY = 0.0f;
    int32_t m_uvWindowSet = 0;
    float m_uSpan = 1.0f, m_vSpan = 1.0f, m_uMin = 0.0f, m_uMax = 1.0f, m_vMin = 0.0f, m_vMax = 1.0f;
    int32_t m_twoDigitNames = 0;
    char m_prefix[260] = {};
    uint32_t m_pageCount = 0;
    uint32_t m_drawBase = 0;
    uint32_t m_pageIndex = 0;
    int8_t m_turnDir = 0;
    int8_t m_lastDir = 0;
    int8_t m_queuedTurn = 0;
    int8_t m_fadeCount = 0;
    float m_fadeAlpha = 0.0f;
    CFileTexture* m_buttonPicture = nullptr;
    CFileTexture** m_pageSlots = nullptr;
    int32_t m_slotPage[6] = {-1, -1, -1, -1, -1, -1};
    int32_t m_loadsStarted = 0;
    float m_shadowWidth = kTurnPageShadowWidth;
    int32_t m_firstFileNumber = 0;
    int32_t m_savedKeyMapContext = 0;
};
