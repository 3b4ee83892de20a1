// The arena selection screen (action 135): the player picks a tournament category, looks at the bracket and
// at each entrant as a turning figure, picks a tag partner or a weapon when the kind asks for one, and
// confirms; the bracket of the chosen kind is then written into the arena state and the screen ends. Backing
// out ends it with arena mode off. The conversation action's answer word says which (0 confirmed, 1 backed out).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/colosseum/arena_preview.h"
#include "src/scene/draw_node.h"

class CCSEObjAll;
class CSEObj;
class CSpriteSelectWindow;
class CFileTougijyo;
class CFileTougijyoTag;
class CFileTougijyoTournament;
class CFileTexture;
class CSIXAXISListener;

constexpr int32_t kColosseumSelectActionId = 135;
constexpr int32_t kArenaBracketPlaces = 7;
constexpr int32_t kArenaConfirmEntry = 7;
constexpr int32_t kArenaSelectCategories = 13;
constexpr int32_t kArenaSelectObjects = 31;

// What one frame of input asks of the screen: fresh presses and repeats of the directions (bits 28 up,
// 29 down, 30 left, 31 right) and the decide and cancel buttons.
struct ArenaSelectInput {
    uint32_t pressed = 0;
    uint32_t repeat = 0;
    bool decide = false;
    bool cancel = false;
    uint32_t held = 0;  // directions held (the figure turns)
};

class CActionColosseumSelect;

// The selection screen's second draw node: it draws the preview figure of the fighter detail.
class CDrawColosseumSelectMannequin final : public CDrawBase {
public:
    static constexpr int32_t kSortKey = 3;
    CDrawColosseumSelectMannequin(CActionColosseumSelect* owner, uint32_t passMask);
    void Draw() override;

private:
    CActionColosseumSelect* m_screen = nullptr;
};

// Raised when the arena select screen is created; the arena code and the world reset clear it.
inline int32_t g_arenaSelectFlag = 0;

class CActionColosseumSelect final : public CActionBase {
public:
    enum State : int32_t {
        kLoading = 0,
        kCategories = 1,
        kBracketList = 2,
        kBracketConfirm = 3,
        kTitleConfirm = 4,
        kFighterDetail = 5,
        kPartnerList = 6,
        kPartnerConfirm = 7,
        kWeaponChoice = 8,
    };

    CActionColosseumSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionColosseumSelect() override;

    int32_t GetKind() override { return 2; }  // pause blocked
    void Update() override;
    // The state's panels: texts at their layout nodes and the face pictures.
    void Draw() override;
    // Two draw nodes of the overlay pass: the plain one and the mannequin's, drawn after it.
    void CreateDrawNode() override;
    // From the mannequin's node: the fighter detail's turning figure (the entrant, or in the tag kinds the pair).
    void DrawMannequin();

    // One frame of the state machine, then the frame count (up to 11).
    void Step(const ArenaSelectInput& in);

    // ---- bracket generation (the tables are the screen's own unless a caller set them)
    void GenerateBracket(int32_t category);
    void GenerateTitleBracket();
    void FillOpponentParams();

    // ---- the tables, created at construction; tests may put loaded ones in their place
    CFileTougijyo* m_fighters = nullptr;
    CFileTougijyoTournament* m_tournaments = nullptr;
    CFileTougijyoTag* m_tags = nullptr;
    CFileTexture* m_faces = nullptr;
    bool m_ownsTables = true;

    int32_t m_state = kLoading;
    int32_t m_category = 0;
    int32_t m_entry = 0;
    int32_t m_confirmYes = 0;
    int32_t m_frameCount = 0;
    bool m_lockUp = false, m_lockDown = false, m_lockLeft = false, m_lockRight = false;
    int32_t m_bracket[kArenaBracketPlaces] = {};
    int32_t m_partners[5] = {};
    int32_t m_partnerCount = 0;
    int32_t m_partnerCursor = 0;
    int32_t m_weapons[5] = {};
    int32_t m_weaponCount = 0;
    int32_t m_weaponCursor = 0;
    int32_t m_blinkFrames = 0;  // the weapon window's decision blink, counting down
    bool m_ended = false;
    uint32_t m_lastCue = 0;
    int32_t m_cueCount = 0;
    ArenaFighterPreview m_preview;

    // ---- the layout "pjs_mg_tougijyou": its objects by index and the clones of its templates
    CCSEObjAll* m_layout = nullptr;
    CSEObj* m_objects[kArenaSelectObjects] = {};
    CSEObj* m_buttons[kArenaSelectCategories] = {};
    CSEObj* m_emblems[kArenaSelectCategories] = {};
    CSEObj* m_signs[kArenaBracketPlaces] = {};
    CSpriteSelectWindow* m_window = nullptr;
    bool m_layoutBuilt = false;
    int32_t m_shownState = -1;  // the state whose objects are shown
    int32_t m_shownCategory = -1;
    // Evaluated node positions (x, y) the panels draw at.
    float m_buttonAt[kArenaSelectCategories][2] = {};
    float m_emblemAt[kArenaSelectCategories][2] = {};
    float m_singleFaceAt[kArenaBracketPlaces][2] = {}, m_singleSignAt[kArenaBracketPlaces][2] = {};
    float m_singleCursorAt[kArenaBracketPlaces + 1][2] = {};
    float m_pairFaceAt[kArenaBracketPlaces][2][2] = {}, m_pairSignAt[kArenaBracketPlaces][2] = {};
    float m_pairCursorAt[kArenaBracketPlaces + 1][2] = {};
    float m_titleFaceAt[2] = {}, m_detailPairFaceAt[2][2] = {}, m_partnerFaceAt[5][2] = {};
    float m_partnerCursorAt[5][2] = {};  // where the list cursor marks each partner slot
    float m_categoryPictureAt[3][2] = {};  // singles, tags, title match
    float m_selectedPictureAt[2] = {};

private:
    // ---- the layout (colosseum_select_layout.cpp)
    bool BuildLayout();
    void DeleteLayout();
    // Hides the objects of the state left and shows and refreshes those of the state entered.
    void ShowStateObjects();
    void HideStateObjects(int32_t state);
    void RefreshCategory();
    void RefreshBracket();
    void RefreshDetail();
    void PlaceCursors();
    void RefreshConfirmBox(CSEObj* box, uint32_t group);
    void OpenWeaponWindow();
    void DrawCategoryPanel();
    void DrawBracket();
    void DrawDetail();
    void DrawPartners();
    void DrawFace(int32_t id, bool tagRule, const float* at, float size) const;

    void PlayCue(uint32_t cue);
    void Finish(int32_t answer);
    bool CanAct() const { return m_frameCount > 10; }
    void AcceptInput() { m_frameCount = 0; }
    bool CategorySelectable(int32_t category) const;
    void StepLoading();
    void StepCategories(const ArenaSelectInput& in);
    void StepBracketList(const ArenaSelectInput& in);
    void StepConfirm(const ArenaSelectInput& in, bool title);
    // The pointer over the confirm box strip picks the option under it; false when the pointer is in use
    // and off the strip.
    bool PointConfirmBox();
    void StepDetail(const ArenaSelectInput& in);
    void StepPartnerList(const ArenaSelectInput& in);
    void StepPartnerConfirm(const ArenaSelectInput& in);
    void StepWeaponChoice(const ArenaSelectInput& in);
    void LeaveDetail();
    void SetOpponentKindAndMotion(int32_t fighter, int32_t round, int32_t side, bool veteranColumn);
    int32_t EntrantClass(int32_t id) const;

    CSIXAXISListener* m_listener = nullptr;
};
