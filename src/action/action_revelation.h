// The revelation screen (action 203): one row of the revelation table shown as a web-log page, a phone mail,
// a carved statue (through the item model window) or a notebook page, each with its own layout. It waits for
// its layout, its picture and the font's mobile glyph pages, lets the player read, closes on cancel and
// destroys itself. The first showing (mode 0) records the row's picture variant and the revelation count in
// the game data's play record and may award an achievement.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CFileTexture;
class CSIXAXISListener;

constexpr int32_t kRevelationActionId = 203;
constexpr int32_t kRevelationRows = 12;            // rows with a byte in the play record
constexpr uint32_t kRevelationVariantAt = 284;     // play record: one byte per row
constexpr uint32_t kRevelationCountAt = 296;       // play record: revelations shown, saturating
constexpr uint8_t kRevelationCountMax = 10;
constexpr int32_t kRevelationTrophy = 24;
constexpr int32_t kRevelationPlayRecordSection = 15;

enum class RevelationKind : int32_t { Blog = 0, Phone = 1, Carving = 2, Notebook = 3 };

// The picture variant of the current time of day: day 0, evening 1, night 2, any other 0.
int32_t GetRevelationTimeVariant();
// The time of day the variants follow (0 night, 1 day, 2 evening, 3 special): the environment's, 1 (day)
// while the boot load's common data holds none.
int32_t GetRevelationTimeOfDay();
// The play-record block of the live game data (null without one).
uint8_t* GetRevelationPlayRecord();
// The layout project of a kind.
const char* RevelationLayoutName(RevelationKind kind);
// The kind of a row's owner text.
RevelationKind RevelationKindOfOwner(const char* owner);
// The statue model of a carving row's picture name (989 for any other name).
int32_t RevelationStatueModel(const char* name);

class CActionTenkeiBlog final : public CActionBase {
public:
    CActionTenkeiBlog(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTenkeiBlog() override;

    int32_t GetKind() override { return kPauseBlocked; }
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // Opens row `row` in mode 0 (first showing) or 1 (showing again); answers the new layout (null for a row
    // outside the table's play-record bytes, which closes the screen at once).
    CCSEObjAll* Open(int32_t mode, int32_t row);

    RevelationKind Kind() const { return m_kind; }
    int32_t Mode() const { return m_openMode; }
    int32_t Row() const { return m_openRow; }
    bool IsClosing() const { return m_closing != 0; }
    bool IsReady() const;
    CFileTexture* Picture() const { return m_picture; }
    CFileTexture* AdPicture() const { return m_adPicture; }
    CCSEObjAll* Layout() const { return m_layout; }
    // The picture path the screen loads (empty before LoadPicture).
    const char* PicturePath() const { return m_picturePath; }
    bool HoldsPauseLock() const { return m_lockSet; }

private:
    void LoadPicture();
    void StartLayout();
    void StartClosing();
    bool IsClosingAnimPlaying() const;
    bool PictureReady() const;
    void DrawText(int32_t object, uint32_t node, const char* text, bool page) const;
    void DrawPicture(CFileTexture* picture, uint32_t node, float w, float h) const;
    void SetPauseLock(bool on);

    CSIXAXISListener* m_listener = nullptr;
    int32_t m_openMode = 0;
    int32_t m_openRow = -1;
    RevelationKind m_kind = RevelationKind::Blog;
    int32_t m_closing = 0;
    CFileTexture* m_picture = nullptr;
    CFileTexture* m_adPicture = nullptr;
    CCSEObjAll* m_layout = nullptr;
    bool m_pictureRequested = false;
    bool m_refused = false;
    bool m_lockSet = false;  // this screen set the pause lock word and has not cleared it yet
    char m_picturePath[260] = {};
};
