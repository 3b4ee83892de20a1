// The first-load action (id 95, the root's first child): brings up everything the game keeps resident (the
// common 2-D packs, the boot tables, the string table, sound definitions, the font, the database and PUID
// registries and the manager actions that run for the whole game). It queues every request in one frame,
// lets the file manager run them in its loading phase, waits for the last queued request and then ends the
// loading phase. The mission system can make it release everything (callback event 0) and load again
// (event 1); its destructor releases everything at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/action/action_base.h"
#include "src/action/action_root.h"
#include "src/file/file_manager.h"

class CFileBase;
class CFileTexture;
class CFileArchiveBase;
class CMissionCallBackListener;

constexpr int32_t kFirstLoadPictureCount = 6;
constexpr int32_t kFirstLoadPackCount = 9;
constexpr int32_t kBootActionCount = 47;
constexpr uint32_t kFirstLoadBudgetMs = 16;
constexpr int32_t kFirstLoadPicturelessMission = 124;

struct BootActionEntry {
    int32_t id;
    bool suspend;
};
extern const BootActionEntry BootActionTable[kBootActionCount];
extern const char* const FirstLoadPictureNames[kFirstLoadPictureCount];

// What the last finish of the boot load found: how many resident files arrived and how many did not
// (missing or unreadable; the game runs on without them), and whether the finish came from the load's own
// wait rather than from a shutdown. Read by the run's diagnostics and by tests.
struct FirstLoadReport {
    int32_t finishes = 0;
    int32_t finishesInRun = 0;
    int32_t residentLoaded = 0;
    int32_t residentMissing = 0;
    char firstMissing[260] = {};
    int32_t skippedBootActions = 0;  // boot table entries refused (unknown, repeated or the boot load itself)
};
inline FirstLoadReport g_FirstLoadReport;

// Checks a boot action table: every id must name a known action kind, appear once and not be the boot
// load itself. Answers the number of bad entries and writes a line about the first of them into error.
int32_t CheckBootActionTable(const BootActionEntry* table, int32_t count, char* error, size_t errorSize);

class CActionFirstLoad final : public CActionBase {
public:
    CActionFirstLoad(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFirstLoad() override;

    void Update() override;

    void Load();
    void Unload();
    // Ends the loading phase once (later calls do nothing).
    void FinishLoading();
    // The shell's and the mission manager's form.
    static void FinishLoading(CActionFirstLoad* action) {
        if (action != nullptr) action->FinishLoading();
    }
    // False only while a wait target exists and its request slot is already free.
    bool IsNotAwaitingFinish() const;
    bool ArePicturesReady() const;
    void ReleasePictures();

    bool IsFinishPending() const { return m_finishPending != 0; }
    bool IsWaiting() const { return m_waitIndex != kFileRequestNone; }
    int32_t ResidentLoaderCount() const { return static_cast<int32_t>(m_resident.size()); }
    // The resident loader of the path (null when none).
    CFileBase* FindResident(const char* path) const;
    // The resident completion tables exist and have all finished loading.
    bool AreCompletionTablesLoaded() const;
    int32_t PictureCount() const;
    // One of the nine resident packs (pause, layout, picture, first-load picture, first-load, common
    // texture, effect, save data, arena), or null.
    const CFileArchiveBase* GetPack(int32_t index) const {
        return index >= 0 && index < kFirstLoadPackCount ? m_packs[index] : nullptr;
    }
    const std::vector<CFileBase*>& LanguageExtras() const { return m_languageExtras; }
    // Hands the preloaded notice picture of a slot over to the caller, who then owns it; the slot is
    // empty afterwards. Null for an empty slot or one outside 0-5.
    CFileTexture* TakePicture(int32_t slot) {
        if (slot < 0 || slot >= kFirstLoadPictureCount) return nullptr;
        CFileTexture* p = m_pictures[slot];
        m_pictures[slot] = nullptr;
        return p;
    }

private:
    // Counts what the finished load brought and prints one line when common data is missing.
    void Report() const;

    CFileTexture* m_pictures[kFirstLoadPictureCount] = {};
    CFileArchiveBase* m_packs[kFirstLoadPackCount] = {};
    CMissionCallBackListener* m_listener = nullptr;
    uint16_t m_waitIndex = kFileRequestNone;  // the request slot the load waits for
    void* m_spare[2] = {};
    CFileArchiveBase* m_bootPack = nullptr;
    std::vector<CFileBase*> m_languageExtras;  // subtitle packs and shogi piece textures
    int32_t m_hillsRoofTexture = -1;
    uint32_t m_finishPending = 1;
    std::vector<CFileBase*> m_resident;  // the resident loaders, in load order
    CFileArchiveBase* m_lightAnimPack = nullptr;
    uint32_t m_roofTexture = 0;  // the named texture object the 2-D screens look up; 0 when none
    class CFileArrow* m_arrow = nullptr;  // published as g_pFileArrow while it lives
    bool m_humanCommonCreated = false;
};
