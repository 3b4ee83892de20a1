// The one-sheet notice (action id 94): one full-screen notice picture on a white background for a fixed
// time. The picture depends only on the type of the current mission; the driver (the one-sheet mission or
// the title) starts it, waits until it is ready, fades and opens it, and waits until it is dismissed.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CFileTexture;
class CSIXAXISListener;
class CSprite;

constexpr int32_t kOneSheetActionId = 94;
// The preload slot of a row whose picture the first-load action does not keep.
constexpr int32_t kOneSheetNoPreload = 6;
// A mission type for which the notice is transparent: ready and finished at once, never drawn.
constexpr int32_t kOneSheetPassThroughType = 102;

struct OneSheetNotice {
    int32_t missionType;
    int32_t preloadSlot;
    const char* pictureName;
    float width, height;
    uint16_t duration;  // in the units of elapsed (half frames)
};
constexpr int32_t kOneSheetNoticeCount = 8;
extern const OneSheetNotice OneSheetNoticeTable[kOneSheetNoticeCount];
// The row of a mission type, or null.
const OneSheetNotice* FindOneSheetNotice(int32_t missionType);

class CActionOneSheet final : public CActionBase {
public:
    CActionOneSheet(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionOneSheet() override;

    int32_t GetKind() override { return 0; }
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // Picks the row of the current mission type and starts its picture (taken over from the first-load
    // action's preload slot when it still holds it, else loaded from the file).
    void Start() { Start(CurrentMissionType()); }
    // The same for a mission type the driver names (the one-sheet mission passes its own).
    void Start(int32_t missionType);
    // Starts loading "data/2d/first_load_picture<suffix>/<name>.dds"; the loader, or null when the path
    // does not fit.
    static CFileTexture* LoadPicture(const char* name);
    bool IsReadyToShow() const;
    void Open() { m_shown = 1; }
    bool IsDismissed() const;
    void Hide();

    const OneSheetNotice* GetNotice() const { return m_notice; }
    CFileTexture* GetPicture() const { return m_picture; }
    float GetElapsed() const { return m_elapsed; }
    bool IsShown() const { return m_shown != 0; }

    static int32_t CurrentMissionType();

private:
    bool PictureLoaded() const;
    // The picture finished loading without a texture: nothing will ever be shown.
    bool PictureFailed() const;

    CFileTexture* m_picture = nullptr;
    float m_elapsed = 0.0f;
    uint8_t m_shown = 0;
    const OneSheetNotice* m_notice = nullptr;
    CSprite* m_sprite = nullptr;
    CSIXAXISListener* m_padListener = nullptr;
};
