// The baccarat table's 2-D screens: the hands with their totals and cards, the protagonist's panel, a panel
// beside each CPU customer, the score list, the result panel, the limits, the squeeze prompt and the win and
// lose banners, from the layouts "pjs_mg_baccarat" and "pjs_mg_casino_winlose".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCSEObjAll;
class CSEObj;

namespace mng_bakara {

class CCustomer;
class CCustomerPlayer;
class CPlayerBase;
class CRecordSheet;

constexpr int32_t kHudObjects = 15;
constexpr int32_t kHudWinLoseObjects = 10;
constexpr int32_t kHudScoreList = 7;
constexpr int32_t kHudMarks = 10;
constexpr int32_t kHudSeats = 11;
constexpr int32_t kHudHiddenCap = 100;
constexpr const char* kHudLayoutName = "pjs_mg_baccarat";
constexpr const char* kHudWinLoseLayoutName = "pjs_mg_casino_winlose";

// Animations of a HUD object.
enum : int32_t { kHudAnimIn = 0, kHudAnimShown = 1, kHudAnimOut = 2, kHudAnimSecondIn = 3 };

class CBakaraHud {
public:
    CBakaraHud() = default;
    ~CBakaraHud() { Release(); }
    CBakaraHud(const CBakaraHud&) = delete;
    CBakaraHud& operator=(const CBakaraHud&) = delete;

    int32_t Load();
    // Takes the objects once their layouts have loaded (a layout that cannot be read counts as loaded with
    // no objects, so the table never waits for it).
    void SetupObjects();
    bool IsLoaded() const { return ready[0] != 0 && ready[1] != 0; }
    void Bind() { SetupObjects(); }

    void ShowObject(int32_t i, int32_t mode = 0);
    void HideObject(int32_t i, int32_t mode = 0);
    bool IsObjectOut(int32_t i, int32_t mode = 0) const;
    // True while the seat's panel is coming in or shows.
    bool SeatPanelShown(int32_t seat) const;
    bool IsObjectAnim(int32_t i, int32_t anim) const;
    void ShowWinLose(int32_t i, int32_t mode = 0);
    bool IsWinLoseState(int32_t i, int32_t mode = 0) const;
    void ShowSeatPanel(const CCustomer* c);
    void HideSeatPanel(const CCustomer* c);
    void HideAll();
    void RestoreAll();
    void Release();

    // The hands: totals and card faces of both sides.
    void DrawHands(const CPlayerBase* banker, const CPlayerBase* player);
    void DrawLimits(int32_t low, int32_t high);
    void DrawPlayerPanel(const CCustomerPlayer* p);
    void DrawResultPanel(int32_t result, const CCustomerPlayer* p);
    void DrawScoreList(int32_t first, const CRecordSheet* sheet);
    void DrawSeatPanel(const CCustomer* c);
    void DrawPrompt();

    // The animation an object plays (what was asked for last when the layout has no such object).
    int32_t Anim(int32_t i) const;
    bool IsShown(int32_t i) const;

    CCSEObjAll* layout = nullptr;
    CSEObj* objects[kHudObjects] = {};
    CCSEObjAll* winLoseLayout = nullptr;
    CSEObj* winLoseObjects[kHudWinLoseObjects] = {};
    int32_t ready[2] = {};
    CSEObj* tieMarks[kHudMarks] = {};
    CSEObj* playerMarks[kHudMarks] = {};
    CSEObj* bankerMarks[kHudMarks] = {};
    CSEObj* seatPanels[kHudSeats] = {};
    std::vector<CSEObj*> hiddenList;

    // Every text written, as "object node text", until a caller clears it (bounded).
    struct Written {
        int32_t object;
        uint32_t node;
        std::string text;
    };
    std::vector<Written> written;

    // Draw calls the table made, by panel.
    int32_t handDraws = 0;
    int32_t limits[2] = {};
    int32_t panelDraws = 0;
    int32_t resultDrawn = -1;
    int32_t scrollDrawn = -1;
    int32_t seatPanelDraws = 0;
    int32_t promptDraws = 0;
    int32_t allHidden = 0;
    std::vector<int32_t> winLose;

private:
    void Print(int32_t object, CSEObj* obj, uint32_t node, const char* text);
    void PrintAmount(int32_t object, CSEObj* obj, uint32_t node, int32_t amount);
    int32_t anims[kHudObjects] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t hiddenFlags[kHudObjects] = {};
    int32_t winLoseAnims[kHudWinLoseObjects] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t seatAnims[kHudSeats] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

}  // namespace mng_bakara
