// The wanted-list controller of the hitman activity (action id 194): the pause menu's hitman page creates it
// and draws the board from its state. It reads the pad, moves the cursor through the filtered target list
// (six rows, scrolling), loads the selected target's picture, switches between the list and the two detail
// views and raises the requests (accept, close) that the page acts on. It draws nothing itself.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CSIXAXISListener;
class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CSprPopupWindow;
class HitmanTargetList;
struct PadButtonState;

constexpr int32_t kHitmanActionId = 194;
constexpr int32_t kHitmanPageRows = 6;
constexpr const char* kHitmanLayoutName = "pj3_otazunemono";
constexpr const char* kHitmanPicturePath = "data/2d/cse/hitman/2d_cf_%s.dds";
// The texture flags the target's picture is created with.
constexpr uint32_t kHitmanPictureFlags = 7;

class CActionHitman final : public CActionBase {
public:
    CActionHitman(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionHitman() override;

    void SetMode(int32_t listKind, int32_t modeValue) {
        m_listKind = listKind;
        m_modeValue = modeValue;
    }
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;

    // The selected entry: scroll + cursor.
    int32_t Selected() const { return m_scroll + m_cursor; }
    HitmanTargetList* GetList() const { return m_list; }
    CFileTexture* GetPicture() const { return m_picture; }
    CCSEObjAll* GetLayout() const { return m_layout; }
    CSprPopupWindow* GetPopup() const { return m_popup; }
    // Entries of the list whose cleared flag (column 9) is set.
    int32_t GetClearedCount() const;

    // Read and written by the page.
    int32_t m_listKind = 2;
    int32_t m_modeValue = 0;
    int32_t m_shownView = 0;
    int32_t m_requestedView = 0;
    int32_t m_viewChanged = 0;
    int32_t m_inputOn = 0;
    int32_t m_closeRequested = 0;
    int32_t m_messageMode = 0;
    int32_t m_cursor = 0;
    int32_t m_accepted = 0;
    int32_t m_scroll = 0;
    int32_t m_pageSize = 0;
    // Per-row layout objects the page makes; deleted with the controller.
    CSEObj* m_rowObjects[2][kHitmanPageRows] = {};

private:
    void ListKeys(const PadButtonState* pad, uint32_t pressed);
    void CommonKeys(const PadButtonState* pad, uint32_t pressed);
    void OpenPicture();
    void DeletePicture();

    CSIXAXISListener* m_listener = nullptr;
    HitmanTargetList* m_list = nullptr;
    CFileTexture* m_picture = nullptr;
    CSprPopupWindow* m_popup = nullptr;
    CCSEObjAll* m_layout = nullptr;
};
