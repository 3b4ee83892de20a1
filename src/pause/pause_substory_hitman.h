// The hitman page of the pause menu's side-story section: it opens the wanted-list controller, lets it take
// input once it is up, follows the views it asks for, puts up the empty-list message, closes the board
// when the controller asks to, and draws the board from the controller's state.
//
// The board's layout ("pj3_otazunemono", held by the controller) is read as follows. Object 0 is the list
// frame, whose nodes 1-6 stand for the six rows; objects 1 and 2 are a row's name and place (the page shows
// six instances of each, text node 1); object 3 is the cursor, put on the cursor's row; objects 4 and 5 are
// the detail views 2 and 1. Both detail views print the name and the place (text nodes 1 and 2); view 2
// prints texts 2 and 4 (nodes 3 and 4), view 1 texts 5 and 6 (nodes 3 and 4); node 5 is where the picture
// stands in either.
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"

class CActionHitman;
class CSprite;

class CPauseSubstoryHitman final : public CPauseBase {
public:
    static constexpr int32_t kFrameObject = 0, kNameObject = 1, kPlaceObject = 2, kCursorObject = 3;
    static constexpr int32_t kFirstDetailObject = 4, kSecondDetailObject = 5;
    static constexpr uint32_t kFirstRowNode = 1, kRowTextNode = 1, kPictureNode = 5;
    static constexpr float kPictureSize = 256.0f;

    // The list kind and mode value the controller is opened with.
    explicit CPauseSubstoryHitman(int32_t listKind = 2, int32_t modeValue = 0);
    ~CPauseSubstoryHitman() override;
    void Open() override;
    void Close() override;
    void Update() override;
    // The list rows with the cursor, or the shown detail view, and the message window while one is up.
    void Draw() override;
    int32_t IsFinished() override { return m_closed; }
    // Non-zero once the board was closed: the page asks to go back to the root menu.
    int32_t GetState() override { return m_closed; }

    // The live controller, or null (not opened yet, or closed).
    CActionHitman* GetController() const;

private:
    // The controller's row objects, made once its layout is built.
    static void MakeRows(CActionHitman* board);
    // Shows the objects of the shown view and hides the others.
    static void ShowView(CActionHitman* board);
    void DrawList(CActionHitman* board) const;
    void DrawDetail(CActionHitman* board) const;
    void DrawMessage(CActionHitman* board) const;

    int32_t m_listKind;
    int32_t m_modeValue;
    bool m_open = false;
    int32_t m_closed = 0;
    CSprite* m_pictureSprite = nullptr;
};
