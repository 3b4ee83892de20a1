#include "src/ptc/ptc_manager.h"

#include <cstdio>

#include "engine/base/heap_category.h"
#include "src/file/file_archive_kinds.h"
#include "src/file/file_base.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/ptc/ptc_placed_set.h"
#include "src/render_target/render_target.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

void CActionPtcMan::LoadArchive(int32_t slot, const char* path, uint32_t heapCategory, bool asynchronous) {
    if (slot < 0 || slot >= kArchiveSlots || path == nullptr) return;
    DropArchive(slot);
    auto* archive = new CFileArchivePtc(uint8_t(slot), path, heapCategory, nullptr, kFileLoadAlloc);
    if (!asynchronous) archive->WaitLoaded();
    m_archives[slot] = archive;
}

void CActionPtcMan::DropArchive(int32_t slot) {
    if (slot < 0 || slot >= kArchiveSlots) return;
    delete m_archives[slot];
    m_archives[slot] = nullptr;
}

void CActionPtcMan::DropAllArchives() {
    for (int32_t slot = 0; slot < kArchiveSlots; ++slot) DropArchive(slot);
}

int32_t CActionPtcMan::LoadAreaArchives(const char* list) {
    if (list == nullptr) return 0;
    char taken[kAreaArchiveCount][4] = {};
    int32_t count = 0;
    int32_t i = 0;
    while (count < kAreaArchiveCount) {
        // Three code characters, then a separator; a shorter code (the text ends inside it) ends the list
        // instead of reading past the text.
        if (list[i] == '\0' || list[i + 1] == '\0' || list[i + 2] == '\0') break;
        const char code[4] = {list[i], list[i + 1], list[i + 2], '\0'};
        bool seen = false;
        for (int32_t k = 0; k < count; ++k) seen = seen || std::memcmp(taken[k], code, 3) == 0;
        if (!seen) {
            std::memcpy(taken[count], code, 4);
            char path[vqd::kPathChars];
            std::snprintf(path, sizeof path, "data/effect/ptc_arc/%s.par", code);
            LoadArchive(kAreaArchiveFirst + count, path, vqd::eHEAP_CATEGORY_EFFECT, true);
            ++count;
        }
        i += 3;
        if (list[i] != ',') break;
        ++i;
    }
    return i;
}

int32_t CActionPtcMan::ReleaseAreaArchives() {
    for (int32_t slot = kAreaArchiveFirst; slot < kAreaArchiveFirst + kAreaArchiveCount; ++slot) {
        CFileArchivePtc* archive = m_archives[slot];
        if (archive == nullptr) continue;
        if (!archive->IsLoaded()) return 0;
        DropArchive(slot);
    }
    return 1;
}

void CActionPtcMan::KillWhere(bool (*doomed)(const CPtcInstance&, int32_t), int32_t group) {
    KillIf([&](const CPtcInstance& p) { return doomed(p, group); });
}

void CActionPtcMan::UnloadBodiesWhere(bool (*doomed)(const CPtcBody&, int32_t), int32_t group) {
    // A body still counted by live instances would be freed under them: those instances go first.
    KillIf([&](const CPtcInstance& p) {
        for (int32_t k = 0; k < p.GetBodyCount(); ++k)
            if (const CPtcBody* b = p.GetBody(k); b != nullptr && doomed(*b, group)) return true;
        return false;
    });
    for (CPtcBody*& body : m_bodies)
        if (body != nullptr && doomed(*body, group)) {
            delete body;
            body = nullptr;
        }
}

bool CActionPtcMan::PutBody(CPtcBody* body) {
    if (body == nullptr) return false;
    for (CPtcBody*& slot : m_bodies)
        if (slot == nullptr) {
            slot = body;
            return true;
        }
    return false;
}

void CActionPtcMan::RemoveBodyAt(int32_t index) {
    if (index < 0 || index >= int32_t(kBodySlots)) return;
    CPtcBody* body = m_bodies[index];
    if (body == nullptr) return;
    RemoveBody(body);
}

void CActionPtcMan::RemoveBody(CPtcBody* body) {
    if (body == nullptr) return;
    bool held = false;
    for (CPtcBody*& slot : m_bodies)
        if (slot == body) {
            slot = nullptr;
            held = true;
        }
    if (!held) return;
    // Instances that still draw the body are stopped before it goes.
    KillIf([body](const CPtcInstance& p) {
        for (int32_t k = 0; k < p.GetBodyCount(); ++k)
            if (p.GetBody(k) == body) return true;
        return false;
    });
    delete body;
}

void CActionPtcMan::DeferBodyDestroy(CPtcBody* body) {
    if (body == nullptr) return;
    for (CPtcBody*& slot : m_deferred)
        if (slot == nullptr) {
            slot = body;
            return;
        }
}

void CActionPtcMan::SweepDeferred() {
    for (CPtcBody*& body : m_deferred)
        if (body != nullptr && body->IsReady() && body->referenceCount <= 0) {
            delete body;
            body = nullptr;
        }
}

uint8_t CActionPtcMan::RegisterOwner(const void* owner) {
    const uint8_t found = FindOwner(owner);
    if (found != kNoOwnerGroup || owner == nullptr) return found;
    for (int32_t i = 0; i < kOwnerSlots; ++i)
        if (m_owners[i] == nullptr) {
            m_owners[i] = owner;
            return uint8_t(i + 1);
        }
    return kNoOwnerGroup;
}

uint8_t CActionPtcMan::FindOwner(const void* owner) const {
    if (owner == nullptr) return kNoOwnerGroup;
    for (int32_t i = 0; i < kOwnerSlots; ++i)
        if (m_owners[i] == owner) return uint8_t(i + 1);
    return kNoOwnerGroup;
}

void CActionPtcMan::ReleaseOwner(const void* owner) {
    const uint8_t g = FindOwner(owner);
    if (g == kNoOwnerGroup) return;
    KillGroup(g);
    m_owners[g - 1] = nullptr;
}

bool CActionPtcMan::PlayPlacedSet(uint8_t* data, size_t size) {
    uint32_t count = 0, flags = 0;
    if (!PtcPreparePlacedSet(data, size, &count, &flags)) return false;
    if ((flags & kPtcPlacedSetPlaysNothing) != 0) return true;
    for (uint32_t r = 0; r < count; ++r) {
        const PtcPlacedRecord record = PtcPlacedSetRecord(data, r);
        CPtcInstance* p = Play(record.effectId);
        if (p == nullptr) continue;
        p->SetMatrix(record.matrix);
        p->m_group = RegisterOwner(data);
        bool loops = false;
        int32_t longest = 0;
        for (int32_t k = 0; k < p->GetBodyCount(); ++k)
            if (const CPtcBody* b = p->GetBody(k)) {
                loops = loops || (b->flags & kPtcBodyLoops) != 0;
                longest = b->endTime > longest ? b->endTime : longest;
            }
        if (!p->AreBodiesLoaded()) longest = 0;
        if (!loops && record.repeatPause > 0.0f) {
            p->m_insFlags |= kPtcInsRepeat;
            // A pause from the data too long for the tick clock is held at its longest, not wrapped.
            const float extra = 3000.0f * record.repeatPause;
            p->m_extraEndTime = extra < 2147483520.0f ? int32_t(extra) : 2147483520;
        }
        const float r15 = float(Random15());
        const float phase = r15 / 32767.0f * float(int64_t(longest) + p->m_extraEndTime);
        const int32_t raw = phase < 2147483520.0f ? int32_t(phase) : 2147483520;
        p->StartAtRawTime(raw);
        p->m_insFlags |= kPtcInsPlaying;
    }
    const uint8_t group = FindOwner(data);
    if (group != kNoOwnerGroup) SetGroupHidden(0, group);
    return true;
}

int32_t CActionPtcMan::AdvanceClock(float frameSeconds, float speed) {
    // Under a heat action a slowed manager runs twice as fast, so that the heat action's half speed leaves
    // the effects at full rate.
    if (IsHActActive() && speed != 1.0f) speed *= 2.0f;
    m_tickRemainder += frameSeconds * 3000.0f * speed;
    const float whole = m_tickRemainder >= 0.0f ? float(int64_t(m_tickRemainder)) : 0.0f;
    m_frameTicks = int32_t(whole);
    m_tickRemainder -= whole;
    return m_frameTicks;
}

void CActionPtcMan::Update() {
    SweepDeferred();
    const float frameSeconds = g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 1.0f / 60.0f;
    AdvanceClock(frameSeconds, GetTimeFactor());

    const uint32_t mode = g_pActionManager != nullptr ? g_pActionManager->m_gameMode : 0;
    const bool onlyKeepRunning = mode == 3 || mode == 4;
    bool refracts = false;
    for (size_t i = 0; i < m_live.size();) {
        CPtcInstance* p = m_live[i];
        if (onlyKeepRunning && (p->m_insFlags & kPtcInsUpdatesInPause) == 0) {
            ++i;
            continue;
        }
        if ((p->m_insFlags & kPtcInsFinished) != 0) {
            m_live.erase(m_live.begin() + std::ptrdiff_t(i));
            RaiseEntityLifecycleCounter();
            delete p;
            ++m_released;
            continue;
        }
        p->AdvanceTime(m_frameTicks);
        refracts = refracts || p->HasRefractionBody();
        ++i;
    }
    if (refracts && g_pRenderTarget != nullptr) g_pRenderTarget->m_refractionCopy = 1;
}

void CActionPtcMan::BuildDrawList() {
    Brix::keyed_pair pairs[kInstanceSlots];
    int32_t n = 0;
    const auto& c = m_view.camera;
    for (size_t i = 0; i < m_live.size() && n < int32_t(kInstanceSlots); ++i) {
        const CPtcInstance* p = m_live[i];
        if (!IsGroupShown(p)) continue;
        if ((p->m_insFlags & (kPtcInsCutin | kPtcInsUpdatesInPause)) == (kPtcInsCutin | kPtcInsUpdatesInPause)) continue;
        const float* w = p->GetWorldMatrix();
        const float depth = w[12] * c[0][2] + w[13] * c[1][2] + w[14] * c[2][2] + c[3][2];
        pairs[n++] = Brix::keyed_pair{uint32_t(i), depth};
    }
    SortByKey(pairs, n);
    for (int32_t k = 0; k < n; ++k) m_drawList[k] = m_live[pairs[k].id];
    m_drawCount = n;
}

void CActionPtcMan::DrawOpaquePass() {
    m_view.fade = 1.0f;
    if (m_overrideSet) {
        m_view.globalOverride[0] = m_overridePair[0];
        m_view.globalOverride[1] = m_overridePair[1];
        m_view.flags |= kPtcViewGlobalOverride;
        m_overrideSet = false;
    } else {
        m_view.flags &= ~kPtcViewGlobalOverride;
    }
    BuildDrawList();
}
