// The closing credits (action 92): 36 pages of 1024 x 1024 scroll up as one column centred on the screen
// while the credits music plays. The pages come from a pack mounted for the roll's lifetime; three page
// textures are resident and each retired page's texture is replaced by the page three further on. The
// roll ends when the last page has passed, or 60 updates after a skip where the game allows one.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CFileArchiveHead;
class CFileTexture;
class CSIXAXISListener;

constexpr int32_t kStaffrollActionId = 92;
constexpr uint32_t kStaffrollPageCount = 36;
constexpr uint32_t kStaffrollSlotCapacity = 128;
constexpr uint32_t kStaffrollResidentPages = 3;
constexpr float kStaffrollPageSize = 1024.0f;
constexpr float kStaffrollUpdates = 25920.0f;  // the whole column passes a fixed line in this many updates
constexpr float kStaffrollLeadInUpdates = 180.0f;
constexpr float kStaffrollRetireOffset = 2048.0f;
constexpr char kStaffrollPackFormat[] = "data/staffrollpar/staffroll%s.par";
constexpr char kStaffrollMount[] = "data/staffroll";
constexpr char kStaffrollPageFormat[] = "data/staffroll/2d_mn_staffroll_%02d.dds";
constexpr char kStaffrollMusic[] = "data/sound/stream/staffrole.adx";
constexpr uint32_t kStaffrollNoMusic = 0xFFFFFFFFu;

// The staff roll's pack: one at a time, kept program-wide while a roll lives.
inline CFileArchiveHead* g_pStaffrollPack = nullptr;

class CActionStaffroll final : public CActionBase {
public:
    CActionStaffroll(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionStaffroll() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // While set the column does not move (the application's pause switch).
    void SetPaused(int32_t flag) { m_paused = uint8_t(flag != 0); }
    bool IsPaused() const { return m_paused != 0; }

    // ---- readable state
    float GetScrollPos() const { return m_scrollPos; }
    uint32_t GetPageIndex() const { return m_pageIndex; }
    CFileTexture* GetSlot(uint32_t n) const { return n < m_pageCount ? m_pageSlots[n] : nullptr; }
    bool IsRetired(uint32_t page) const { return page < m_pageCount && m_pageRetired[page] != 0; }
    uint32_t GetMusic() const { return m_music; }
    int32_t IsStarted() const { return m_started; }
    int32_t GetSkipFrames() const { return m_skipFrames; }
    float GetScrollSpeed() const { return m_scrollSpeed; }
    uint32_t GetPageCount() const { return m_pageCount; }

private:
    static CFileTexture* LoadPage(uint32_t number);
    // The page's texture has arrived (whether or not it could be read).
    static bool Arrived(const CFileTexture* page);
    static bool Usable(const CFileTexture* page);
    void Retire();
    void Skip();

    float m_scrollPos = 0.0f;
    uint32_t m_pageIndex = 0;
    CFileTexture* m_pageSlots[kStaffrollSlotCapacity] = {};
    uint32_t m_music = kStaffrollNoMusic;
    int32_t m_started = 0;
    int32_t m_skipFrames = 0;
    CSIXAXISListener* m_padListener = nullptr;
    float m_scrollSpeed = 0.0f;
    uint8_t m_paused = 0;
    uint32_t m_pageCount = 0;
    uint8_t m_pageRetired[kStaffrollSlotCapacity] = {};
};
