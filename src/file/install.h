// The automatic-install actions and the achievements start-up: the install status (152) and the progress
// sink an installer reports to, the install screen (230: a progress bar and a slideshow of four pictures
// from "data/2d/install.par"), and the achievements set-up (191), which shows the loading screen for one
// update.
#pragma once

#include <atomic>
#include <cstdint>

#include "src/action/action_base.h"
#include "src/cse/sprite.h"
#include "src/file/file_archive.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;

constexpr int32_t kInstallStatusNone = 0;
constexpr int32_t kInstallStatusRunning = 2;
constexpr int32_t kInstallStatusFailed = 3;
constexpr int32_t kInstallStatusComplete = 4;
constexpr int32_t kInstallMessageProgress = 7;
constexpr int32_t kInstallTextCapacity = 256;
constexpr int32_t kInstallPictureCount = 4;
constexpr uint32_t kInstallModeBit = 0x800;

// The process-wide install status: written by the installer's progress sink (possibly on its own thread:
// the accumulated progress is atomic), read on the main thread.
struct InstallStatus {
    int32_t status = kInstallStatusNone;
    int32_t lastValue = 0;
    int32_t active = 0;
    int32_t lastKind = 0;
    std::atomic<int32_t> accumulated{0};
    char text[kInstallTextCapacity] = {};
};
InstallStatus& GetInstallStatus();
void ResetInstallStatus();

// The installer's progress sink: kind 7 adds value - last value to the accumulated progress and keeps the
// text; any other kind clears the text and sets the status (1 complete, 3 failed, else running).
void InstallReportProgress(int32_t kind, const char* text, int32_t value);
bool InstallIsComplete();
bool InstallHasFailed();

extern const char* const InstallPictureNames[kInstallPictureCount];

class CActionInstall final : public CActionBase {
public:
    CActionInstall(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionInstall() override;
    int32_t m_state = 0;  // written and read by the auto-install mission
    int32_t m_words[2] = {};
};

class CFileArchiveInstall : public CFileArchiveBase {
public:
    CFileArchiveInstall();
};

class CActionInstallProgress final : public CActionBase {
public:
    CActionInstallProgress(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionInstallProgress() override;
    void Update() override;
    void Draw() override;

    void SetTotal(int32_t n) { m_total = n; }
    void AddProgress(int32_t delta);
    // The completion value starts again from 0.
    void ResetValue() { m_progress = 0; }
    bool IsReady() const;
    void Show();
    void Hide() { m_visible = false; }

    int32_t GetProgress() const { return m_progress; }
    int32_t GetSlideState() const { return m_state; }
    int32_t GetCounter() const { return m_counter; }
    uint32_t GetColourA() const { return m_colourA; }
    uint32_t GetColourB() const { return m_colourB; }
    int32_t GetPictureA() const { return m_pictureA; }
    int32_t GetPictureB() const { return m_pictureB; }
    bool GetTurn() const { return m_turn; }
    CFileTexture* GetPicture(int32_t n) const { return n >= 0 && n < kInstallPictureCount ? m_pictures[n] : nullptr; }
    CFileArchiveInstall* GetPack() const { return m_pack; }
    CSEObj* GetBar() const { return m_bar; }
    CSEObj* GetFinish() const { return m_finish; }

private:
    int32_t m_progress = 0;
    int32_t m_total = 100;
    CSEObj* m_bar = nullptr;
    CSEObj* m_finish = nullptr;
    CCSEObjAll* m_layout = nullptr;
    CSprite* m_spriteA = nullptr;
    CSprite* m_spriteB = nullptr;
    CFileTexture* m_pictures[kInstallPictureCount] = {};
    CFileArchiveInstall* m_pack = nullptr;
    uint32_t m_colourA = 0x00FFFFFFu;
    uint32_t m_colourB = 0x00FFFFFFu;
    int32_t m_state = 0;
    int32_t m_counter = 0;
    int32_t m_textureA = -1;
    int32_t m_textureB = -1;
    int32_t m_pictureA = 0;
    int32_t m_pictureB = 1;
    bool m_turn = false;
    int32_t m_fadeLength = 0;
    int32_t m_holdLength = 390;
    bool m_layoutReady = false;
    bool m_visible = false;
};

// Set by every achievements set-up; the set-up action ends at its first update once it is set.
inline bool g_TrophiesInstalled = false;

// The achievements set-up: the loading screen is asked for (with no delay) and the trophies-installed flag
// set as it is made; it ends at its first update and withdraws the request it started as it goes.
class CActionTrophyInstall final : public CActionBase {
public:
    CActionTrophyInstall(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTrophyInstall() override;
    void Update() override {
        if (g_TrophiesInstalled) Kill();
    }
    // Whether the loading-screen request this action leaves with is its own (none stood before it).
    bool OwnsLoadingRequest() const { return m_ownsRequest; }
    void Draw() override {}
    void CreateDrawNode() override;

private:
    bool m_ownsRequest = false;
};
