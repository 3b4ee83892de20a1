// The stage's common-texture pack: one pack per stage and time of day, loaded on request, released and
// held unloaded by ReleaseEventFile until as many CountDownRestore calls have let it come back and the
// talk state is idle. The stage action owns one and forwards its operations to it.
#pragma once

#include <cstddef>
#include <cstdint>

class CFileStageFlag;

// Loading and dropping a pack (CFileArchiveTex, file category 12, asynchronous, heap category INSTANCE).
class IStageTexturePackIo {
public:
    virtual ~IStageTexturePackIo() = default;
    // Starts loading; the pack, or null when it could not be started.
    virtual void* Start(const char* path) = 0;
    // Cancels, waits for and deletes the pack.
    virtual void Release(void* pack) = 0;
    // The pack has finished loading (a failed load has finished too).
    virtual bool IsLoaded(const void* pack) const = 0;
};
// The archive-backed form.
IStageTexturePackIo& StageTexturePackArchiveIo();

// What a request reads of the stage.
struct StageTexturePackContext {
    const CFileStageFlag* flags = nullptr;  // the stage flag table (availability bits, pack stage per id)
    int32_t stageId = -1;                  // the current stage
    int32_t currentTime = 0;               // the time of day of the weather and time record
    bool loaded = false;                   // the stage is loaded
    bool missionBit31 = false;             // IsMissionFlagBit31
};

constexpr int32_t kTexturePackCurrentTime = 5;
constexpr size_t kTexturePackPathSize = 260;

class CStageTexturePacks {
public:
    explicit CStageTexturePacks(IStageTexturePackIo& io = StageTexturePackArchiveIo()) : io_(io) {}
    ~CStageTexturePacks();
    CStageTexturePacks(const CStageTexturePacks&) = delete;
    CStageTexturePacks& operator=(const CStageTexturePacks&) = delete;

    // 1 when the stage has one data set for every time (availability bits 8-11 clear), else the time's bit
    // (0 night: bit 10, 1 day: bit 8, 2 evening: bit 9, 3 special: bit 11); 0 for another time or stage.
    static int32_t HasTimeOfDay(const CFileStageFlag* flags, int32_t stageId, int32_t time);
    // "data/stage/<st_name>/prep/<time>/<st_name>_<time>_texcmn.par"; false when it cannot be built.
    static bool BuildPackPath(char* out, size_t size, const CFileStageFlag* flags, int32_t stageId, int32_t time);

    void RequestTexturePack(const StageTexturePackContext& ctx, int32_t stage, int32_t time);
    void RequestCurrentTexturePack(const StageTexturePackContext& ctx);
    void ReleaseTexturePack();
    void ReleaseEventFile();
    void CountDownRestore();
    // False only while a requested pack is still loading; a pack held back or never asked for is nothing to
    // wait for.
    bool IsEventFileLoaded() const;
    // The stage update's step: a pack held back comes again once the talk state is idle.
    void UpdateReload(const StageTexturePackContext& ctx);

    void* texturePack = nullptr;
    int32_t texturePackTime = -1;
    int32_t texturePackStage = -1;
    int32_t pendingTexturePackStage = -1;
    int32_t texturePackSuppress = 0;

private:
    IStageTexturePackIo& io_;
};
