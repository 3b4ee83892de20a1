/*
 * Drives one stage area from its profile to live blocks and back. The constructor works out ids
 * and paths once; after that Update steps the blocks around Advance, which moves `state` according
 * to `want`, set from outside. A load goes through the pack, the blocks, a wait for them and a
 * finish, and the shared streaming object counts it from StartLoad until the finish or the
 * cancelled release. Areas with an id of 0 or more also tell the common area's blocks when they
 * come and go.
 */
#include "src/stage/stage_area.h"

#include <cstdio>
#include <cstring>

#include "engine/base/path.h"
#include "engine/system/debug_output.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_streaming.h"

namespace stage {

CStageArea::CStageArea(StageStreaming* stage, const char* folder, const StageProfileEntry& listEntry,
                       std::unique_ptr<CFileStageProfile> profile, std::unique_ptr<IStageAreaIo> io,
                       const char* scenarioName)
    : m_stage(stage), m_profile(std::move(profile)), m_io(std::move(io)) {
    if (!m_profile) m_profile = std::make_unique<CFileStageProfile>();
    const char* name = listEntry.name != nullptr ? listEntry.name : "";
    const int n = std::snprintf(profilePath, sizeof profilePath, "data/stage/PROFILE/%s/%s",
                                folder != nullptr ? folder : "", name);
    if (n < 0 || size_t(n) >= sizeof profilePath) {
        vqd::debug_printf_utf8("stage area: profile path of %s too long, area left empty\n", name);
        profilePath[0] = '\0';
    }
    vqd::path_get_part(areaDir, sizeof areaDir, name, vqd::kPathDirectory);
    // A directory that does not fit the field would give a wrong id; treat it as no directory.
    char fullDir[vqd::kPathChars];
    vqd::path_get_part(fullDir, sizeof fullDir, name, vqd::kPathDirectory);
    if (std::strlen(fullDir) >= sizeof areaDir) areaDir[0] = '\0';
    blockCount = m_profile->EntryCount();
    areaId = areaDir[0] != '\0' ? AreaIdFromDir(areaDir) : -3;

    // Mask 15 sets bits 0 to 3, which CreateBlocks tests against the time of day. One entry with
    // another mask makes the pack time-specific; a profile without entries stays on "all".
    bool timeIndependent = true;
    for (uint32_t i = 0; i < blockCount; ++i)
        if (m_profile->Entry(i).timeMask != 15) timeIndependent = false;

    // An empty pack path makes StartLoad go straight to block creation, as for id -2, a profile
    // with loose files or a profile path that did not fit.
    packPath[0] = '\0';
    if (areaId != -2) {
        if (m_profile->LooseFiles() == 0 && profilePath[0] != '\0') {
            const char* word = timeIndependent ? "all" : TimeWordOfTime(m_stage != nullptr ? m_stage->timeOfDay : 1);
            std::snprintf(timeWord, sizeof timeWord, "%s", word);
            if (!BuildAreaPackPath(packPath, sizeof packPath, profilePath, word))
                vqd::debug_printf_utf8("stage area: pack path of %s too long, no pack\n", profilePath);
        }
        if (areaDir[0] != '\0' && scenarioName != nullptr && scenarioName[0] != '\0') {
            // The precision drops the last character of areaDir, so a directory part "AR12/" gives
            // a name ending in "_AR12".
            const int w = std::snprintf(sceneFlagName, sizeof sceneFlagName, "%s_%.*s", scenarioName,
                                        int(std::strlen(areaDir) - 1), areaDir);
            if (w < 0 || size_t(w) >= sizeof sceneFlagName) sceneFlagName[0] = '\0';
            if (m_stage != nullptr && m_stage->stageAction != nullptr)
                sceneFlagIndex = m_stage->stageAction->GetAreaFlagIndex(areaDir);
            else if (m_stage != nullptr && sceneFlagName[0] != '\0')
                sceneFlagIndex = m_stage->AreaFlagIndex(sceneFlagName);
        }
    }
    packIsNumbered = areaId >= 0 ? 1 : 0;
    blocks.resize(blockCount);
}

CStageArea::~CStageArea() {
    ReleaseBlocks();
    if (m_io && m_io->HasPack()) m_io->DeletePack();
}

CStageArea* CStageArea::CommonAreaForLinks() const {
    if (m_stage == nullptr || areaId < 0) return nullptr;
    CStageArea* common = m_stage->CommonArea();
    return common != this ? common : nullptr;
}

bool CStageArea::AllBlocksIdle() const {
    for (const auto& b : blocks)
        if (b && !b->IsSettled()) return false;
    return true;
}

// Shown blocks step before the state machine and the rest after it, so a block created by Advance
// in this call gets its first step at once unless it starts as shown.
void CStageArea::Update() {
    for (auto& b : blocks)
        if (b && b->Shown() == 1) b->Step();
    Advance();
    for (auto& b : blocks)
        if (b && b->Shown() != 1) b->Step();
}

void CStageArea::StartLoad() {
    if (m_stage != nullptr) {
        m_stage->loadingArea = this;
        m_stage->BeginAreaLoad();
    }
    active = want;
    state = packPath[0] != '\0' ? 1 : 3;
}

void CStageArea::ReleaseAll() {
    active = 0;
    ReleaseBlocks();
    if (m_io && m_io->HasPack()) m_io->DeletePack();
    state = 0;
}

void CStageArea::Advance() {
    // States follow on within one call until something has to be waited for: a load with
    // everything ready takes seven passes, 0, 1, 2, 3, 4, 6, 5. The bound keeps a call finite.
    for (int guard = 0; guard < 16; ++guard) {
        switch (state) {
            case 0:
                if (want == 0 || m_stage == nullptr || m_stage->canStartAreaLoad != 1) return;
                StartLoad();
                break;
            case 1:
                OpenPack();
                state = 2;
                break;
            case 2:
                if (!m_io || !m_io->PackLoaded()) return;
                // A failed pack still goes through the finish, so the area ends in state 5 without
                // blocks and its load is no longer counted as running.
                state = m_io->PackResult() == 1 ? 3 : 6;
                break;
            case 3:
                CreateBlocks();
                state = 4;
                break;
            case 4: {
                bool loaded = true;
                for (const auto& b : blocks)
                    if (b && b->Status() < 5) loaded = false;
                if (loaded && (!m_io || m_io->MeshLoaderIdle())) {
                    for (auto& b : blocks)
                        if (b && b->Status() == 5) b->SetStatus(6);
                    state = 6;
                    break;
                }
                // want is looked at only after the loaded test: a completed load whose want has
                // dropped goes through 6 to 5 and is released there, while an incomplete one is
                // cancelled and waits in state 7.
                if (want != 0) return;
                state = 7;
                for (auto& b : blocks)
                    if (b) b->CancelLoad();
                break;
            }
            case 5:
                if (want != 0) return;
                ReleaseAll();
                return;
            case 6:
                FinishLoad();
                if (m_io && m_io->HasPack()) m_io->DeletePack();
                state = 5;
                if (m_stage != nullptr) {
                    // With several loads in flight (maxAreaLoads can be 4) another area may have
                    // taken loadingArea since, so it is cleared only when it still names this one.
                    if (m_stage->loadingArea == this) m_stage->loadingArea = nullptr;
                    m_stage->EndAreaLoad();
                }
                break;
            case 7:
                if (AllBlocksIdle()) {
                    ReleaseAll();
                    if (m_stage != nullptr) {
                        if (m_stage->loadingArea == this) m_stage->loadingArea = nullptr;
                        m_stage->EndAreaLoad();
                    }
                }
                return;
            default:
                return;
        }
    }
}

// An area that was never wanted counts as settled too; one in mid-load does not, even with want
// back at 0, because active stays set until ReleaseAll.
int32_t CStageArea::IsSettled() const { return (state == 5 || (active == 0 && want == 0)) ? 1 : 0; }

int32_t CStageArea::IsIdle() const {
    if (!AllBlocksIdle()) return 0;
    if (m_io && m_io->HasPack() && !m_io->PackLoaded()) return 0;
    return 1;
}

// Only asks for cancellation and leaves state alone; Advance still has to carry the area on from
// there.
void CStageArea::Abort() {
    if (state == 2 && m_io && m_io->HasPack() && !m_io->PackLoaded()) m_io->CancelPack();
    if (state == 4)
        for (auto& b : blocks)
            if (b) b->CancelLoad();
}

void CStageArea::ActivateData() {
    for (auto& b : blocks)
        if (b) b->ForceActivityRefresh();
}

void CStageArea::RelinkData() {
    if (CStageArea* common = CommonAreaForLinks()) {
        for (auto& b : common->blocks) {
            if (!b || b->Shown() == 0) continue;
            if (want == 1) b->AreaIn(areaId);
            else b->AreaOut(areaId);
        }
    }
    for (auto& b : blocks)
        if (b) b->Restart();
}

void CStageArea::OpenPack() {
    char mount[vqd::kPathChars];
    if (!BuildAreaMountName(mount, sizeof mount, packPath, timeWord)) mount[0] = '\0';
    packIsNumbered = areaId >= 0 ? 1 : 0;
    if (m_io) m_io->OpenPack(packPath, mount, packIsNumbered == 1);
}

void CStageArea::CreateBlocks() {
    // With time of day 1, mask 2 gives (2 >> 1) & 1 = 1 and a block, while mask 1 gives 0 and an
    // empty slot.
    const uint32_t bit = uint32_t(m_stage != nullptr ? m_stage->timeOfDay : 1) & 31u;
    for (uint32_t i = 0; i < blockCount; ++i) {
        const StageProfileEntry& e = m_profile->Entry(i);
        // An entry under an unknown section tag has no loader list to go into.
        if (m_io && e.kind < kProfileKindCount && bit < 8 && ((e.timeMask >> bit) & 1u) != 0)
            blocks[i] = m_io->CreateBlock(e, active, packIsNumbered);
        else
            blocks[i].reset();
    }
}

void CStageArea::FinishLoad() {
    if (CStageArea* common = CommonAreaForLinks())
        for (auto& b : common->blocks)
            if (b) b->AreaIn(areaId);
}

// The common area's blocks are told first, while this area's blocks still exist. Slots are emptied
// but the vector keeps its size, so CreateBlocks can fill it again on a later load.
void CStageArea::ReleaseBlocks() {
    if (CStageArea* common = CommonAreaForLinks())
        for (auto& b : common->blocks)
            if (b) b->AreaOut(areaId);
    for (auto& b : blocks) b.reset();
}

}  // namespace stage
