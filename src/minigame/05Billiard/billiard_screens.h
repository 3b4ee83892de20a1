// The billiards 2-D screens: the holder of one loaded layout project, the base of every screen object (one
// layout object of a project) and the manager that holds every screen of the hall, builds them, hides them at
// the start, updates and draws what needs per-frame work and switches the game panels. The screens decide
// nothing about the game: the tasks call them when something is to be shown. The holder and the base know no
// billiards data (roulette derives screens of its own from them).
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;

namespace mng_billiard {

class CBilliardTaskCamera;

// One layout project of the scene and its latched readiness.
class CBilliardCSEProject {
public:
    explicit CBilliardCSEProject(const char* name);
    ~CBilliardCSEProject();
    CBilliardCSEProject(const CBilliardCSEProject&) = delete;
    CBilliardCSEProject& operator=(const CBilliardCSEProject&) = delete;
    CCSEObjAll* GetProject() const { return m_project; }
    // Polls the project's set-up until it has built its objects (hidden and held) or its file has failed;
    // then stays ready.
    bool IsReady();

    const char* m_name;
    CCSEObjAll* m_project;
    int32_t m_ready = 0;
};

constexpr int32_t kBilliardProjectCount = 3;
extern const char* const kBilliardProjectNames[kBilliardProjectCount];

// What the ball displays read of a ball: its table-local position and flag byte (0x10 in play, 0x20
// pocketed, 0x40 cue ball). The table answers it; false for a ball it does not hold.
class IBilliardBallSource {
public:
    virtual ~IBilliardBallSource() = default;
    virtual bool GetBallView(uint32_t ball, float position[4], uint8_t* flags) const = 0;
};

// Texts copied into a fixed buffer keep at most its size - 1 bytes and always end inside it.
void CopyScreenText(char* out, uint32_t capacity, const char* text);

// Layout coordinates (1,280 x 720) of a table-local point.
void BilliardTableToLayout(const float local[4], float* x, float* y);

// A screen object: layout object `index` of its owner's project.
class CBilliardCSEScene {
public:
    CBilliardCSEScene(CBilliardCSEProject* owner, int32_t index) : m_owner(owner), m_index(index) {}
    virtual ~CBilliardCSEScene() = default;
    CBilliardCSEScene(const CBilliardCSEScene&) = delete;
    CBilliardCSEScene& operator=(const CBilliardCSEScene&) = delete;

    // The object, null while its project has not built it.
    CSEObj* GetObj() const;
    CCSEObjAll* GetProject() const;
    bool IsBuilt() const;
    // Prints a text with the shared font from a text node of the object; an empty text prints nothing.
    void DrawTextAtNode(uint32_t node, const char* text) const;

    // The family operations every screen uses ("animation n" is the raw animation index).
    void Show();
    void ShowIfBuilt();
    void Hide();
    void HideIfBuilt();
    void PlayLeave(bool clearRunPaused = false);
    void PlayLeaveIfBuilt();
    void PlayLeaveOnce();
    void Replay();
    void ShowAndReplay();
    void Restart();
    void Unhold();
    bool IsInAnimation1() const;
    void PlayAnim(int32_t n);
    int32_t CurrentAnim() const;
    void SetNodeShown(uint32_t node, bool shown);
    void FixNodeFrame(uint32_t node, float frame);

    CBilliardCSEProject* m_owner;
    int32_t m_index;
};

class CBilliardCSEManager {
public:
    using Scene = CBilliardCSEScene;

    class CReward : public Scene {
    public:
        using Scene::Scene;
        void SetLine(int32_t i, const char* text);
        void Draw() const;
        char m_lines[4][256] = {};
    };
    class CHitokotoWindow : public Scene {
    public:
        using Scene::Scene;
        void SetText(const char* text) { CopyScreenText(m_text, sizeof m_text, text); }
        char m_text[256] = {};
    };
    // Number labels over the balls.
    class CSuuji : public Scene {
    public:
        using Scene::Scene;
        ~CSuuji() override;
        void CreateLabels();
        void UpdateBallLabels(const IBilliardBallSource* table, const CBilliardTaskCamera* cameraTask, int32_t mode);
        void HideLabels();
        CSEObj* m_clones[15] = {};
    };
    // A marker over a ball.
    class CMyBall : public Scene {
    public:
        using Scene::Scene;
        void Update();
        void SetShown(int32_t on, int32_t frames);
        void SetGuidePosition(const float position[4], int32_t mode);
        void Place(const float position[4], int32_t mode);
        bool SideFlag() const { return (m_flags & 2u) != 0; }
        uint8_t m_flags = 0;  // bit 0 shown, bit 1 side
        uint8_t m_mode = 0;
        int32_t m_frames = 0;  // frames left on screen; -1 no limit
    };
    class CYourball : public CMyBall {
    public:
        using CMyBall::CMyBall;
    };
    class C1PBall : public CMyBall {
    public:
        using CMyBall::CMyBall;
    };
    class C2Pball : public CMyBall {
    public:
        using CMyBall::CMyBall;
    };
    // The overhead table picture.
    class CJyoumenTable : public Scene {
    public:
        using Scene::Scene;
        void SetShown(int32_t shown, int32_t kind);
        int32_t m_shown = 0;
        int32_t m_kind = 4;
    };
    // The overhead map's pockets, ball markers and cue arrow.
    class CJyoumenParts : public Scene {
    public:
        using Scene::Scene;
        void SetShown(int32_t shown);
        void SetBallMarker(uint32_t ball, const float position[4], int32_t shown, int32_t row);
        void SetCueDirection(const float position[4], float angle);
        void ShowCueDirection(int32_t on);
        void SetPocketFocus(int32_t pocket);
        void ShowPocketFocus(int32_t on);
        void RefreshPocketMarks();
        int32_t m_pocketMarkOn = 0;
        int32_t m_focusedPocket = 0;
        int32_t m_shown = 0;
    };
    // A score board: two name lines and two-digit scores.
    class CScoreBoard : public Scene {
    public:
        CScoreBoard(CBilliardCSEProject* owner, int32_t index, const uint32_t (*nameNodes), const uint32_t (*digitNodes)[4])
            : Scene(owner, index), m_nameNodes(nameNodes), m_digitNodes(digitNodes) {}
        void SetName(int32_t player, const char* text);
        void DrawNames() const;
        char m_names[2][256] = {};
        const uint32_t* m_nameNodes;
        const uint32_t (*m_digitNodes)[4];  // score ones, tens, target ones, tens (0 none)
    };
    class CRotationScore : public CScoreBoard {
    public:
        explicit CRotationScore(CBilliardCSEProject* owner);
        void SetScore(int32_t player, int32_t score, int32_t target);
    };
    class CFourballScore : public CScoreBoard {
    public:
        explicit CFourballScore(CBilliardCSEProject* owner);
        void SetScore(int32_t player, int32_t score, int32_t target);
    };
    // A game panel's ball-number display.
    class CCSEObjBall : public Scene {
    public:
        using Scene::Scene;
        virtual void SetNextBall(int32_t player, int32_t ball) = 0;
        virtual void SetBallShown(int32_t ball, int32_t shown, int32_t side) = 0;
        virtual void HideAllBalls() = 0;
    };
    class CRotationBall : public CCSEObjBall {
    public:
        using CCSEObjBall::CCSEObjBall;
        void SetNextBall(int32_t player, int32_t ball) override;
        void SetBallShown(int32_t ball, int32_t shown, int32_t side) override;
        void HideAllBalls() override;
    };
    class CNineballBall : public CCSEObjBall {
    public:
        using CCSEObjBall::CCSEObjBall;
        void SetNextBall(int32_t player, int32_t ball) override;
        void SetBallShown(int32_t ball, int32_t shown, int32_t side) override;
        void HideAllBalls() override;
    };
    class CEightballBall : public CCSEObjBall {
    public:
        using CCSEObjBall::CCSEObjBall;
        void SetNextBall(int32_t player, int32_t ball) override;
        void SetBallShown(int32_t ball, int32_t shown, int32_t side) override;
        void HideAllBalls() override;
    };
    class CEightballBack : public Scene {
    public:
        using Scene::Scene;
        void SetName(int32_t i, const char* text);
        void SetTurnFlag(int32_t i, int32_t value);
        void SetNameFlag(int32_t i, int32_t value);
        void DrawNames() const;
        int32_t m_turnFlags[2] = {};
        int32_t m_nameFlags[2] = {};
        char m_names[2][256] = {};
    };
    class CEightballNext : public Scene {
    public:
        using Scene::Scene;
        void PlayIn(int32_t play);
        void PlayOut(int32_t play);
        int32_t m_active = 0;
    };
    class CEightballNext01 : public CEightballNext {
    public:
        using CEightballNext::CEightballNext;
    };
    class CEightballNext02 : public CEightballNext {
    public:
        using CEightballNext::CEightballNext;
    };
    // Screens that need nothing beyond the family operations of the base.
    class CRotationFrame : public Scene {
    public:
        using Scene::Scene;
    };
    class CNineball : public Scene {
    public:
        using Scene::Scene;
    };
    class CYouWin : public Scene {
    public:
        using Scene::Scene;
    };
    class CYouLose : public Scene {
    public:
        using Scene::Scene;
    };
    class CFoul : public Scene {
    public:
        using Scene::Scene;
    };
    class CBreakShot : public Scene {
    public:
        using Scene::Scene;
    };
    class CBankShot : public Scene {
    public:
        using Scene::Scene;
    };
    class CBreakAce : public Scene {
    public:
        using Scene::Scene;
    };
    class CBreakRunOut : public Scene {
    public:
        using Scene::Scene;
    };
    class CPointGet : public Scene {
    public:
        using Scene::Scene;
    };
    class CReplay : public Scene {
    public:
        using Scene::Scene;
    };
    class C1PWin : public Scene {
    public:
        using Scene::Scene;
    };
    class C2PWin : public Scene {
    public:
        using Scene::Scene;
    };
    class CGetOnePoint : public Scene {
    public:
        using Scene::Scene;
        void ShowForSide(int32_t side);
        void LeaveForSide(int32_t side);
    };
    // The settings panel: three groups of choices with dim flags, and four availability flags.
    class CSetting : public Scene {
    public:
        using Scene::Scene;
        void SetValue(int32_t n, int32_t value);  // n 1-10
        void Refresh();
        void DrawPrompts() const;
        int32_t m_values[10] = {};
    };
    class CPocket : public Scene {
    public:
        using Scene::Scene;
        ~CPocket() override;
        void CreateMarks();
        CSEObj* m_clones[3] = {};
    };
    class CTech : public Scene {
    public:
        using Scene::Scene;
        ~CTech() override;
        void CreateNotices();
        void ResetNotices();
        void ShowNotice(int32_t kind);
        void LeaveNotices();
        CSEObj* m_clones[3] = {};
        int32_t m_count = 0;
    };
    class CMsgBG : public Scene {
    public:
        using Scene::Scene;
        void Open(const char* text, int32_t size);
        void Close();
        void Draw() const;
        char m_text[256] = {};
        uint8_t m_size = 0;
    };
    class CResult : public Scene {
    public:
        using Scene::Scene;
        void Open(const char* text, const int32_t scores[2], int32_t mode);
        void Close();
        void Draw() const;
        char m_text[1024] = {};
        int32_t m_scores[2] = {};
        int32_t m_mode = 4;
    };

    // The projects must exist: each screen reads its holder now.
    explicit CBilliardCSEManager(CBilliardCSEProject* const projects[kBilliardProjectCount]);
    ~CBilliardCSEManager() = default;
    CBilliardCSEManager(const CBilliardCSEManager&) = delete;
    CBilliardCSEManager& operator=(const CBilliardCSEManager&) = delete;

    bool AreProjectsReady();
    void SetupScreens();
    void Update();
    void Draw();

    void ShowNineballPanel(int32_t play);
    void HideNineballPanel(int32_t now);
    void ShowRotationPanel(int32_t play);
    void HideRotationPanel(int32_t now);
    void ShowEightballPanel(int32_t play, int32_t side);
    void HideEightballPanel(int32_t now, int32_t side);
    void ShowFourballScore(int32_t play);
    void HideFourballScore(int32_t now);
    // The ball-number display of a rule kind's panel (0 nine-ball, 1 rotation, 2 eight-ball), null for
    // four-ball.
    CCSEObjBall* BallDisplay(int32_t ruleKind);

    // The menus' view of the settings panel: page 0 the opponents, 1 the rule sets.
    void ShowSettingsPanel(bool shown);
    void SetPanelPage(int32_t page);
    void FocusOpponentRow(bool focused);
    void FocusRuleRow(bool focused);
    void SetOpponentHighlight(int32_t item, uint32_t wonBits);
    void SetRuleHighlight(int32_t item);

    CBilliardCSEProject* m_projects[kBilliardProjectCount];
    CReward m_reward;
    CHitokotoWindow m_hitokoto;
    CSuuji m_suuji;
    CYourball m_yourBall;
    C1PBall m_1pBall;
    C2Pball m_2pBall;
    CJyoumenTable m_jyoumenTable;
    CJyoumenParts m_jyoumenParts;
    CRotationScore m_rotationScore;
    CFourballScore m_fourballScore;
    CRotationFrame m_rotationFrame;
    CRotationBall m_rotationBall;
    CNineball m_nineball;
    CNineballBall m_nineballBall;
    CEightballBack m_eightballBack;
    CEightballNext01 m_eightballNext01;
    CEightballNext02 m_eightballNext02;
    CEightballBall m_eightballBall;
    CYouWin m_youWin;
    CYouLose m_youLose;
    CFoul m_foul;
    CBreakShot m_breakShot;
    CBankShot m_bankShot;
    CBreakAce m_breakAce;
    CBreakRunOut m_breakRunOut;
    CSetting m_setting;
    CPointGet m_pointGet;
    CGetOnePoint m_getOnePoint;
    CPocket m_pocket;
    CTech m_tech;
    CReplay m_replay;
    CMsgBG m_msgBG;
    CResult m_result;
    C1PWin m_1pWin;
    C2PWin m_2pWin;
    uint8_t m_panelFlags = 0;  // bit 0 nine-ball, 1 rotation, 2 eight-ball, 3 four-ball board shown

    bool m_settingShown = false;
};

// The font sizes the message box is opened with: the match's messages, and the reward's prize text.
constexpr int32_t kMessageBoxTextSize = 28;
constexpr int32_t kRewardMessageBoxTextSize = 32;

constexpr uint8_t kPanelNineball = 0x1;
constexpr uint8_t kPanelRotation = 0x2;
constexpr uint8_t kPanelEightball = 0x4;
constexpr uint8_t kPanelFourball = 0x8;

}  // namespace mng_billiard
