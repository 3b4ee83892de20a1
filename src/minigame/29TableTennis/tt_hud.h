// The table-tennis HUD: the heat gauge, the rally counter, the score board, the ranking counter, the button
// prompts and the serve-power gauge. The elements drive objects of the game's two 2-D layouts, which the
// loader brings in ("pjs_mg_onsentakkyu" and, in the ranking run, "pjs_mg_net_ranking"); while a layout is
// not there the elements change nothing on screen.
#pragma once

#include <cstdint>
#include <list>

class CSEObj;
class CSEPlayState;

class MGTTennisInfoList;
class MGTTennisHumanPlayer;

// The first pixel register of the serve gauge's liquid fill (render state 242): its two colours, then its scroll.
constexpr uint32_t kTTennisFillRegister = 208;

class MGTTennisInfoBase {
public:
    MGTTennisInfoBase();
    virtual ~MGTTennisInfoBase();
    MGTTennisInfoBase(const MGTTennisInfoBase&) = delete;
    MGTTennisInfoBase& operator=(const MGTTennisInfoBase&) = delete;
    // False when the element is to go.
    virtual bool Update(float /*dt*/) { return true; }
    virtual void Draw2DDepth() {}
    virtual void Draw2D() {}
    uint32_t shown = 0;
};

class MGTTennisInfoList {
public:
    MGTTennisInfoList();
    ~MGTTennisInfoList();
    MGTTennisInfoList(const MGTTennisInfoList&) = delete;
    MGTTennisInfoList& operator=(const MGTTennisInfoList&) = delete;
    void Update(float dt);
    void Draw2DDepth();
    void Draw2D();
    std::list<MGTTennisInfoBase*> elements;
    // Objects of the main layout (0-4 gauge and counter, 5 score board, 8 serve mark, 9/10 serve gauge
    // pictures) and of the ranking layout (0 board, 2 its position source); null while not built.
    static CSEObj* MainObj(int32_t n);
    static CSEObj* RankingObj(int32_t n);
    // The slot of the main layout, for further instances of its objects; -1 while not built.
    static int32_t MainSlot();

private:
    // The element the update reaches next: an element that destroys another keeps the walk valid.
    std::list<MGTTennisInfoBase*>::iterator next_;
    bool updating_ = false;
    friend class MGTTennisInfoBase;
};

// The rally counter (object 3 of the layout): 1-9 with one digit, 10-99 two, 100-999 three; its entry
// plays again at 10 and 100; counts above 999 show 999.
void ShowTTennisRallyCount(int32_t* shownWord, uint32_t n, CSEPlayState* counter);
void HideTTennisRallyCount(int32_t* shownWord, CSEPlayState* counter);

class MGTTennisInfoHeat final : public MGTTennisInfoBase {
public:
    ~MGTTennisInfoHeat() override;
    // Creates the gauge when there is none and shows it.
    static MGTTennisInfoHeat* Show();
    static void Hide();
    void SetLevel(float x);
    bool Update(float dt) override;
    float displayed = 0.0f;
    float target = 0.0f;

private:
    void ShowOnce();
};

// The score board's point digits of one side: node 2 alone below 10, nodes 4 (units) and 5 (tens) from 10.
void SetTTennisPointDigits(CSEPlayState* digits, uint32_t n);

// The action-button prompts of the rally: the heat shot (35) while side 0 may play one, and the view
// switch (3) while it is offered.
class MGTTennisInfoButton final : public MGTTennisInfoBase {
public:
    static MGTTennisInfoButton* Create(MGTTennisHumanPlayer* player);
    bool Update(float dt) override;
    int32_t prompt = 0;
    MGTTennisHumanPlayer* player = nullptr;
};

// The score board: point digits, games won, names and the serve mark.
class MGTTennisInfoPoint final : public MGTTennisInfoBase {
public:
    // Null when the main layout is not built or an instance cannot be made.
    static MGTTennisInfoPoint* Create();
    ~MGTTennisInfoPoint() override;
    void Draw2DDepth() override;
    void Show();
    void Hide();
    void SetPoints(int32_t side, uint32_t n);
    void SetGames(int32_t side, uint32_t n);
    void SetName(int32_t side, const char* text) { names[side & 1] = text; }
    void SetServer(int32_t side);
    uint32_t games[2] = {0, 0};
    const char* names[2] = {nullptr, nullptr};
    int32_t server = -1;
    // Instances of the layout's badge (object 7) and digit (object 6) objects at the board's places.
    CSEObj* badges[2][2] = {};
    CSEObj* digits[2] = {};

private:
    void RefreshBadges();
};

// The ranking run's stroke counter, printed with "%d".
class MGTTennisInfoRankingPoint final : public MGTTennisInfoBase {
public:
    static MGTTennisInfoRankingPoint* Create();
    void Draw2DDepth() override;
    void Show();
    void Hide();
    void SetCount(uint32_t n);
    char text[36] = "0";
};

class MGTTennisInfoServePower final : public MGTTennisInfoBase {
public:
    MGTTennisInfoServePower();
    // Made and set up; null when out of memory.
    static MGTTennisInfoServePower* Create();
    // The gauge's look: the frame picture (node 196710 of object 9) and the overlay (node 196711 of 10).
    void Setup();
    void Start(float framesPeriod);
    float GetLevel() const;
    int32_t charging = 0;
    int32_t visible = 1;
    float elapsed = 0.0f;
    float period = 0.0f;
    float phase = 0.0f;
    float pulse = 1.0f;
    float pop = 1.5f;
    float alpha = 1.0f;
    int32_t frameTexture = -1;
    float frameUv[4] = {};
    int32_t overlayTexture = -1;
    float overlayUv[4] = {};
    bool Update(float dt) override;
    // The frame picture centred on the screen, the liquid fill rising with the level over it (render state
    // 242 on the loader's water map) and the overlay picture on top.
    void Draw2D() override;
    // The liquid fill's inputs of the last draw: tint x 0.5 with the gauge's alpha, the tint, the scroll;
    // given to its draw as pixel registers kTTennisFillRegister and the two after it.
    float fillConstants[3][4] = {};
    // Stops the charge when it answers true (the confirm button or the mouse).
    static bool (*stopPressed)();
};
