// The title's special-games menu: two-player versus games (each opened by a trophy) and the special
// karaoke songs (opened by a cleared game). It finishes with the id of the chosen entry, or -1 on cancel,
// and records its list and row in hand-over record 3 so that it reopens on the same row.
#pragma once

#include <cstdint>

#include "src/action/action_title_state.h"

class CCSEObjAll;
class CSEObj;
class CSEPlayState;
class CSIXAXISListener;
struct PadButtonState;

constexpr int32_t kSpecialGamesListCapacity = 10;
constexpr int32_t kSpecialGamesVersusList = 0;
constexpr int32_t kSpecialGamesKaraokeList = 1;
constexpr int32_t kKaraokeSongCount = 3;
constexpr int32_t kVersusGameCount = 5;

struct SpecialGamesEntry {
    uint32_t position;  // versus: the game (0-4); karaoke: the song (0-2)
    uint32_t id;        // the result id
};
// The trophy that opens the versus game at a position, -1 outside 0-4.
int32_t VersusGameTrophy(int32_t position);
// Whether karaoke song s is listed and whether it is playable (creation value: the menu's).
bool IsKaraokeSongListed(int32_t song);
bool IsKaraokeSongPlayable(int32_t song, int32_t creationValue);

class SpecialGamesLayout {
public:
    SpecialGamesLayout();
    ~SpecialGamesLayout();
    SpecialGamesLayout(const SpecialGamesLayout&) = delete;
    SpecialGamesLayout& operator=(const SpecialGamesLayout&) = delete;

    void Update() { m_slot.Step(); }
    void Draw();
    bool IsBuilt() const { return m_built != 0; }

    void OpenHelpPanel(int32_t restoring);
    void CloseHelpPanel();
    void OpenTopPanel(int32_t cursor);
    void CloseTopPanel();
    void PlayTopDecide();
    void OpenRowPanel(int32_t cursor, int32_t restoring);
    void CloseRowPanel();
    void PlayRowDecide();
    void OpenCharPanel();
    void CloseCharPanel();
    void PlayCharDecide();

    struct Caption {
        const char* text;
        uint32_t colour;
    };
    void SetTopCaption(int32_t i, const char* text, uint32_t colour);
    void ClearRowCaptions() { m_rowCaptionCount = 0; }
    void AddRowCaption(const char* text, uint32_t colour);
    void AddCharName(const char* text);

    const char* m_charTitle = nullptr;
    const char* m_heading = nullptr;
    const char* m_help = nullptr;
    int32_t m_visible = 0;
    int32_t m_topCursor = 0;
    int32_t m_rowCursor = 0;
    int32_t m_charCursor = 0;

    int32_t GetRowCaptionCount() const { return m_rowCaptionCount; }
    const Caption& GetRowCaption(int32_t i) const { return m_rowCaptions[i]; }
    const Caption& GetTopCaption(int32_t i) const { return m_topCaptions[i]; }
    CCSEObjAll* GetLayout() const { return m_layout; }
    CSEObj* GetCharCursorObj() const { return m_charCursorObj; }

private:
    void WaitSpecialGamesLayout();
    CSEPlayState* Obj(int32_t n) const;
    void Play(CSEPlayState* s, int32_t anim);
    void OpenObj(CSEPlayState* s);

    Caption m_topCaptions[2] = {};
    Caption m_rowCaptions[kSpecialGamesListCapacity] = {};
    int32_t m_rowCaptionCount = 0;
    Caption m_charNames[kSpecialGamesListCapacity] = {};
    int32_t m_charNameCount = 0;
    int32_t m_built = 0;
    TitleStateSlot<SpecialGamesLayout> m_slot;
    CCSEObjAll* m_layout = nullptr;
    CSEObj* m_charCursorObj = nullptr;
};

class SpecialGamesMenu {
public:
    explicit SpecialGamesMenu(int32_t value);
    ~SpecialGamesMenu();
    SpecialGamesMenu(const SpecialGamesMenu&) = delete;
    SpecialGamesMenu& operator=(const SpecialGamesMenu&) = delete;

    void Start() { m_slot.Switch(&SpecialGamesMenu::EnterSpecialGames); }
    void Update();
    void Draw();
    int32_t IsFinished() const { return m_finished; }
    int32_t GetResult() const { return m_result; }

    void EnterSpecialGames();
    void OpenSavedList();
    void TopList();
    void TopListInput();
    void NoItems();
    void NoItemsDone();
    void VersusList();
    void VersusInput();
    void KaraokeList();
    void KaraokeInput();
    void CharSelect1P();
    void CharInput1P();
    void CharSelect2P();
    void CharInput2P();
    void CloseCharPanel();
    void FinishVersus() { Finish(kSpecialGamesVersusList); }
    void FinishKaraoke() { Finish(kSpecialGamesKaraokeList); }
    void CancelSpecialGames();

    // ---- read by the title and by tests
    SpecialGamesLayout* GetLayoutPart() const { return m_layout; }
    int32_t GetList() const { return m_list; }
    int32_t GetRow(int32_t list) const { return list == 0 ? m_versusRow : m_karaokeRow; }
    int32_t GetListSize(int32_t list) const { return list == 0 ? m_versusCount : m_karaokeCount; }
    const SpecialGamesEntry& GetListEntry(int32_t list, int32_t i) const {
        return list == 0 ? m_versus[i] : m_karaoke[i];
    }
    int32_t GetVisibleRowCount() const { return m_visibleCount; }
    int32_t GetCharacter(int32_t player) const { return m_characters[player & 1]; }
    bool InState(void (SpecialGamesMenu::*s)()) const { return m_slot.Is(s); }

private:
    void Finish(int32_t list);
    PadButtonState* Pad() const;
    bool Confirm() const;
    bool Cancel() const;
    int32_t MoveInList(int32_t cursor, int32_t n) const;
    void CharInput(int32_t player);
    void RowHelp();
    bool VersusPlayable(int32_t row) const;

    SpecialGamesLayout* m_layout = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    TitleStateSlot<SpecialGamesMenu> m_slot;
    int32_t m_finished = 0;
    int32_t m_list = 0;
    int32_t m_restoring = 0;
    int32_t m_versusRow = 0;
    int32_t m_karaokeRow = 0;
    SpecialGamesEntry m_versus[kSpecialGamesListCapacity] = {};
    int32_t m_versusCount = 0;
    SpecialGamesEntry m_karaoke[kSpecialGamesListCapacity] = {};
    int32_t m_karaokeCount = 0;
    int32_t m_characters[2] = {};
    int32_t m_result = -1;
    void (SpecialGamesMenu::*m_afterClose)() = nullptr;
    int32_t m_visibleRows[kSpecialGamesListCapacity] = {};
    int32_t m_visibleCount = 0;
    int32_t m_creationValue = 0;
};

// Sets the live title's button-guide flag (the menu's panels show the guide while they animate).
void SetTitleButtonGuide();
