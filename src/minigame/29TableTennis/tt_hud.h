// The table-tennis HUD: the heat gauge, the rally counter, the score board digits and the serve-power
// gauge. The elements drive objects of the game's 2-D layout; until the layout is loaded through the
// loader they drive TTennisLayoutObject records, which keep what each node was told (animation, shown,
// hidden nodes and frozen frames) for the draw to follow.
#pragma once

#include <cstdint>
#include <list>
#include <map>

struct TTennisLayoutObject {
    int32_t animation = -1;      // the animation playing
    int32_t nextAnimation = -1;  // the one that follows it
    bool shown = false;
    int32_t entries = 0;         // times its entry animation was started
    struct Node {
        bool hidden = false;
        float frame = 0.0f;
    };
    std::map<int32_t, Node> nodes;
    void Play(int32_t a, int32_t then = -1) {
        animation = a;
        nextAnimation = then;
        if (a == 0) ++entries;
    }
    void Freeze(int32_t node, float frame) {
        nodes[node].frame = frame;
        nodes[node].hidden = false;
    }
    void Hide(int32_t node) { nodes[node].hidden = true; }
    bool Visible(int32_t node) const {
        auto it = nodes.find(node);
        return it != nodes.end() && !it->second.hidden;
    }
    float Frame(int32_t node) const {
        auto it = nodes.find(node);
        return it != nodes.end() ? it->second.frame : -1.0f;
    }
};

class MGTTennisInfoList;
class MGTTennisHumanPlayer;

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
    // Objects of the main layout: 0-4 gauge and counter, 5 score board, 6 digits per side, 8 serve mark.
    TTennisLayoutObject objects[11];
    TTennisLayoutObject digits[2];
    TTennisLayoutObject ranking;
};

// The rally counter (object 3 of the layout): 1-9 with one digit, 10-99 two, 100-999 three; its entry
// plays again at 10 and 100; counts above 999 show 999.
void ShowTTennisRallyCount(int32_t* shownWord, uint32_t n, TTennisLayoutObject& counter);
void HideTTennisRallyCount(int32_t* shownWord, TTennisLayoutObject& counter);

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
void SetTTennisPointDigits(TTennisLayoutObject& digits, uint32_t n);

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
    static MGTTennisInfoPoint* Create();
    void Show();
    void Hide();
    void SetPoints(int32_t side, uint32_t n);
    void SetGames(int32_t side, uint32_t n);
    void SetName(int32_t side, const char* text) { names[side & 1] = text; }
    void SetServer(int32_t side);
    uint32_t games[2] = {0, 0};
    const char* names[2] = {nullptr, nullptr};
    int32_t server = -1;
    TTennisLayoutObject badges[2][2];

private:
    void RefreshBadges();
};

// The ranking run's stroke counter, printed with "%d".
class MGTTennisInfoRankingPoint final : public MGTTennisInfoBase {
public:
    static MGTTennisInfoRankingPoint* Create();
    void Show();
    void Hide();
    void SetCount(uint32_t n);
    char text[36] = "0";
};

class MGTTennisInfoServePower final : public MGTTennisInfoBase {
public:
    MGTTennisInfoServePower();
    void Start(float framesPeriod);
    float GetLevel() const;
    bool Update(float dt) override;
    int32_t charging = 0;
    int32_t visible = 1;
    float elapsed = 0.0f;
    float period = 0.0f;
    float phase = 0.0f;
    float pulse = 1.0f;
    float pop = 1.5f;
    float alpha = 1.0f;
    // Stops the charge when it answers true (the confirm button or the mouse).
    static bool (*stopPressed)();
};
