/*
 * Picks the common-texture archive that fits a stage and time of day and holds no more than one at
 * a time. A request resolves the time, builds the path and hands it to the io object; the pack it
 * returns is kept in texturePack and goes back through Release before another takes its place.
 * While the suppress count is above 0, requests only record stage and time. When the count falls
 * to 0 the recorded stage becomes pending, and UpdateReload asks for it again.
 */
#include "src/stage/stage_texture_pack.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_stage_flag.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_busy.h"
#include "src/stage/stage_names.h"

namespace {
namespace texture_pack_impl {

constexpr uint32_t kAvailabilityBits = 0xF00;
constexpr uint32_t kFileCategory = 12;

class ArchiveIo final : public IStageTexturePackIo {
public:
    void* Start(const char* path) override {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* pack = new CFileArchiveTex(path, kFileCategory, 0, nullptr, 0, false, true);
        vqd::heap_pop_category();
        return pack;
    }
    void Release(void* pack) override {
        // The wait between cancel and delete keeps the object alive until its load has ended, so
        // this call can block.
        auto* p = static_cast<CFileArchiveTex*>(pack);
        if (p == nullptr) return;
        p->CancelLoad();
        p->WaitLoaded();
        delete p;
    }
    bool IsLoaded(const void* pack) const override {
        return pack == nullptr || static_cast<const CFileArchiveTex*>(pack)->IsLoaded();
    }
};

// A missing table or record gives 0, which reads the same as a stage with one set for every time.
uint32_t TimeBits(const CFileStageFlag* flags, int32_t stageId) {
    const StageFlagRecord* r = flags != nullptr ? flags->Record(stageId) : nullptr;
    return r != nullptr ? r->timeBits : 0;
}

}  // namespace texture_pack_impl
}  // namespace

IStageTexturePackIo& StageTexturePackArchiveIo() {
    static texture_pack_impl::ArchiveIo io;
    return io;
}

CStageTexturePacks::~CStageTexturePacks() {
    if (texturePack != nullptr) io_.Release(texturePack);
}

// The result is the raw bit, so compare it with 0, not 1: with bits 0x500, time 1 gives 0x100 and
// time 2 gives 0.
int32_t CStageTexturePacks::HasTimeOfDay(const CFileStageFlag* flags, int32_t stageId, int32_t time) {
    using namespace texture_pack_impl;
    const uint32_t bits = TimeBits(flags, stageId);
    if ((bits & kAvailabilityBits) == 0) return 1;
    static constexpr uint32_t kBitOfTime[4] = {1u << 10, 1u << 8, 1u << 9, 1u << 11};
    if (time < 0 || time > 3) return 0;
    return int32_t(bits & kBitOfTime[time]);
}

// The folder name is lowered for the path: folder "ST_A" with bits 0x200 and time 2 gives
// "data/stage/st_a/prep/eve/st_a_eve_texcmn.par".
bool CStageTexturePacks::BuildPackPath(char* out, size_t size, const CFileStageFlag* flags, int32_t stageId,
                                       int32_t time) {
    using namespace texture_pack_impl;
    if (out == nullptr || size == 0) return false;
    out[0] = 0;
    const char* folder = stage::StageFolderName(stageId);
    if (folder == nullptr) return false;
    char name[64];
    size_t n = 0;
    for (; folder[n] != 0 && n + 1 < sizeof name; ++n)
        name[n] = (folder[n] >= 'A' && folder[n] <= 'Z') ? char(folder[n] - 'A' + 'a') : folder[n];
    name[n] = 0;
    const char* word = "";
    if ((TimeBits(flags, stageId) & kAvailabilityBits) == 0) word = "all";
    else if (HasTimeOfDay(flags, stageId, time) != 0)
        word = time == 0 ? "ngt" : (time == 2 ? "eve" : (time == 3 ? "spe" : "day"));
    const int written = std::snprintf(out, size, "data/stage/%s/prep/%s/%s_%s_texcmn.par", name, word, name, word);
    // snprintf returns the length it needed, so a result equal to size has already lost a
    // character; the cut path is emptied.
    if (written < 0 || size_t(written) >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

void CStageTexturePacks::RequestTexturePack(const StageTexturePackContext& ctx, int32_t stage, int32_t time) {
    if (time == kTexturePackCurrentTime) {
        if (!ctx.missionBit31 || !ctx.loaded) return;
        time = ctx.currentTime;
    }
    if (stage == -1) {
        ReleaseTexturePack();
        return;
    }
    // A stage outside the table leaves the present pack alone.
    if (ctx.flags == nullptr || stage < 0 || uint32_t(stage) >= ctx.flags->RecordCount()) return;
    if (texturePack != nullptr) {
        // Only a held pack makes a repeat request a no-op; with none held, the same stage and time
        // try to load again.
        if (texturePackStage == stage && texturePackTime == time) return;
        io_.Release(texturePack);
        texturePack = nullptr;
    }
    if (texturePackSuppress == 0) {
        char path[kTexturePackPathSize];
        if (BuildPackPath(path, sizeof path, ctx.flags, stage, time)) texturePack = io_.Start(path);
    }
    // Recorded even when no load was started, since CountDownRestore takes the stage from here.
    texturePackTime = time;
    texturePackStage = stage;
}

void CStageTexturePacks::RequestCurrentTexturePack(const StageTexturePackContext& ctx) {
    if (!ctx.loaded) return;
    const int32_t stage = ctx.flags != nullptr ? ctx.flags->TexturePackStage(ctx.stageId) : -1;
    RequestTexturePack(ctx, stage, kTexturePackCurrentTime);
}

void CStageTexturePacks::ReleaseTexturePack() {
    if (texturePack != nullptr) io_.Release(texturePack);
    texturePack = nullptr;
    texturePackStage = -1;
}

// Unlike ReleaseTexturePack this keeps texturePackStage for the later restore. Calls nest: two of
// them need two CountDownRestore calls.
void CStageTexturePacks::ReleaseEventFile() {
    ++texturePackSuppress;
    if (texturePack != nullptr) io_.Release(texturePack);
    texturePack = nullptr;
}

void CStageTexturePacks::CountDownRestore() {
    if (texturePackSuppress == 0) return;
    if (--texturePackSuppress == 0) pendingTexturePackStage = texturePackStage;
}

bool CStageTexturePacks::IsEventFileLoaded() const { return texturePack == nullptr || io_.IsLoaded(texturePack); }

void CStageTexturePacks::UpdateReload(const StageTexturePackContext& ctx) {
    // Only with a talk state that reports idle: without one nothing can say a talk is not under way.
    if (pendingTexturePackStage == -1 || GetCCCC() == nullptr || IsTalkBusy() != 0) return;
    // Cleared before the request, so each restore asks once, with the time current now, not the
    // recorded one.
    const int32_t stage = pendingTexturePackStage;
    pendingTexturePackStage = -1;
    RequestTexturePack(ctx, stage, kTexturePackCurrentTime);
}
