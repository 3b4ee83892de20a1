/*
 * Plays movies on stage meshes by moving entries through numbered states. Add stores them in a map
 * that owns them, BuildQueue lines up those still to come in a ring, and SetTime works on the
 * ring's front: it asks for the head, starts the player inside the window and pops the entry at
 * its end. Update goes through the whole map, making players and handing their textures to the
 * stage. SetTime does not reach an added entry until BuildQueue has run.
 */
#include "src/action/action_movietex_manager.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "port/utf8_file.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/file/file_manager.h"
#include "src/scene/draw_node.h"
#include "src/sofdec_player/sofdec_player.h"
#include "src/stage/stage_action.h"

namespace {
namespace action_movietex_manager {

constexpr const char* kSourceName = "src/action/action_movietex_manager";
constexpr int32_t kStageActionId = 7;
constexpr uint32_t kUiPassMask = 0x400000;

CActionStage* Stage() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

// "data/movie/NAME" within a path field; false when it does not fit.
bool MoviePath(const char* name, char* out, size_t capacity) {
    const int n = std::snprintf(out, capacity, "data/movie/%s", name);
    return n >= 0 && static_cast<size_t>(n) < capacity;
}

}  // namespace action_movietex_manager
}  // namespace

// ---- MovieTexEntry

void MovieTexEntry::RequestHead() {
    if (state != 0) return;
    char path[260];
    // The prefix takes 11 of the 260 bytes and the terminator one, so names of up to 248
    // characters fit. With a longer one the entry stays in state 0.
    if (!action_movietex_manager::MoviePath(name, path, sizeof path)) return;
    headBlock = vqd::heap_alloc_tagged(kMovieHeadBytes, action_movietex_manager::kSourceName, __LINE__);
    headArrived = 0;
    // The head read only delays the player; without a file manager there is nothing to wait for.
    if (g_pFileManager == nullptr || headBlock == nullptr) {
        headArrived = 1;
    } else {
        headRequest = g_pFileManager->RequestRead(path, headBlock, kMovieHeadBytes, &OnHeadLoaded, this, false, nullptr,
                                                  16, false, false);
        if (headRequest == kFileRequestNone) headArrived = 1;
    }
    state = 1;
}

// Size and result are not looked at: a failed read also counts as arrived, and Update then makes
// the player from the path, not from this block.
void MovieTexEntry::OnHeadLoaded(void* user, uint32_t, int32_t, uint32_t) {
    auto* entry = static_cast<MovieTexEntry*>(user);
    if (entry == nullptr) return;
    entry->headArrived = 1;
    entry->headRequest = kFileRequestNone;
}

void MovieTexEntry::Release() {
    // The meshes may still show this player's render texture, so the overrides go before the
    // player does. The call names no slot; another entry still playing sets its own again at its
    // next Update.
    if (CActionStage* stage = action_movietex_manager::Stage()) stage->ResetMeshTextureOverrides();
    delete player;
    player = nullptr;
    // A read still under way is cancelled and waited for before its block goes.
    if (headRequest != kFileRequestNone && headArrived == 0 && g_pFileManager != nullptr) {
        g_pFileManager->CancelRequest(headRequest);
        g_pFileManager->WaitRequest(headRequest);
    }
    headRequest = kFileRequestNone;
    vqd::heap_free(headBlock);
    headBlock = nullptr;
    // Back to idle, so an entry released by PopFront can play again after another BuildQueue.
    state = 0;
    headArrived = 0;
}

// ---- CActionMovieTexManager

CActionMovieTexManager::~CActionMovieTexManager() {
    RemoveAll();
    m_entries.clear();
}

void CActionMovieTexManager::CreateDrawNode() {
    new CDrawBase(this, nullptr, action_movietex_manager::kUiPassMask, 1);
}

int32_t CActionMovieTexManager::Add(int32_t textureSlot, float startTime, float endTime, const char* name) {
    // The id is used up even when nothing is added. On a new manager two calls with start time
    // 12.0 return 1 and 2, but id 2 matches no entry.
    const int32_t id = ++m_nextId;
    if (m_entries.count(startTime) != 0) return id;
    const char* text = name != nullptr ? name : "";
    if (std::strlen(text) >= kMovieTexNameCapacity) {
        std::fprintf(stderr, "movie texture name too long: not added\n");
        return id;
    }
    auto* entry = new MovieTexEntry;
    entry->startTime = startTime;
    entry->endTime = endTime;
    entry->textureSlot = textureSlot;
    entry->id = id;
    std::memcpy(entry->name, text, std::strlen(text) + 1);
    m_entries.emplace(startTime, entry);
    return id;
}

// The map is ordered by start time, so the front is the earliest. From time 5 with starts 2, 5 and
// 9 the ring gets 5 and 9; the entry at 2 is left out even if its window is still open.
void CActionMovieTexManager::BuildQueue(float fromTime) {
    m_read = m_write = m_count = 0;
    for (auto& [time, entry] : m_entries) {
        if (time < fromTime) continue;
        m_queue[m_write] = entry;
        m_write = (m_write + 1) % kMovieTexQueueSize;
        ++m_count;
    }
}

void CActionMovieTexManager::Remove(int32_t id, float fromTime) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second->id != id) continue;
        MovieTexEntry* entry = it->second;
        m_entries.erase(it);
        entry->Release();
        delete entry;
        break;
    }
    // The ring may still hold the deleted pointer, so it is rebuilt.
    BuildQueue(fromTime);
}

void CActionMovieTexManager::RemoveAll() {
    for (auto& [time, entry] : m_entries) {
        entry->Release();
        delete entry;
    }
    m_entries.clear();
    // Nothing in the ring may name a freed entry.
    m_read = m_write = m_count = 0;
}

int32_t CActionMovieTexManager::RequestFrontHead() {
    if (MovieTexEntry* front = Front(); front != nullptr && front->state == 0) front->RequestHead();
    return 1;
}

int32_t CActionMovieTexManager::IsFrontReady() const {
    const MovieTexEntry* front = Front();
    if (front == nullptr) return 1;
    return front->player != nullptr && front->state <= 2 && front->player->IsReady() != 0 ? 1 : 0;
}

int32_t CActionMovieTexManager::IsFrontPlaying(int32_t id) const {
    const MovieTexEntry* front = Front();
    return front != nullptr && front->id == id && front->player != nullptr &&
                   front->player->GetState() == kSofdecStatePlaying
               ? 1
               : 0;
}

// Answers -1 when the id is not the front's, 0 while the player is missing or not ready, and 1
// once started.
int32_t CActionMovieTexManager::StartFront(int32_t id) {
    MovieTexEntry* front = Front();
    if (front == nullptr || front->id != id) return -1;
    if (front->player == nullptr || front->player->IsReady() == 0) return 0;
    front->player->StartIfReady();
    front->state = 3;
    return 1;
}

void CActionMovieTexManager::PopFront(int32_t id) {
    MovieTexEntry* front = Front();
    if (front == nullptr || front->id != id) return;
    // The map keeps the entry; its player, head block and place in the ring go.
    front->Release();
    --m_count;
    m_read = (m_read + 1) % kMovieTexQueueSize;
}

int32_t CActionMovieTexManager::SetTime(float time) {
    MovieTexEntry* front = Front();
    if (front == nullptr) return 1;
    // This gets the entry no further than state 1. The player comes from a later Update, so
    // StartFront below answers 0 in this call and is tried again on later ones.
    if (front->state == 0) RequestFrontHead();
    if (front->state >= 3 && time >= front->endTime) {
        PopFront(front->id);
    } else if (front->state <= 2 && time >= front->startTime && time < front->endTime) {
        StartFront(front->id);
    }
    return 1;
}

void CActionMovieTexManager::Update() {
    for (auto& [time, entry] : m_entries) {
        switch (entry->state) {
            case 1:
                if (entry->headArrived != 0) {
                    char path[260];
                    if (!action_movietex_manager::MoviePath(entry->name, path, sizeof path)) break;
                    char formatted[260];
                    FormatPathBuffer(formatted, "%s", path);
                    entry->player = new CSofdecPlayer(formatted, 0.0f, 0.0f, 1.0f, 1, 0, 0);
                    entry->state = 2;
                }
                break;
            case 2: entry->player->Update(); break;
            case 3:
                entry->player->Update();
                // Set on each frame of play, since releasing another entry clears the overrides.
                if (CActionStage* stage = action_movietex_manager::Stage())
                    stage->SetMeshTextureOverride(entry->textureSlot, entry->player->GetRenderTexture());
                if (entry->player->GetState() == kSofdecStateFinished) entry->state = 4;
                break;
            // The ended player is neither updated nor drawn, but it lives on until Release.
            case 4: entry->state = 5; break;
            default: break;
        }
    }
}

void CActionMovieTexManager::Draw() {
    if (GetActionById(kMovieActionId) != nullptr) return;
    for (auto& [time, entry] : m_entries)
        if (entry->state == 3 && entry->player != nullptr) entry->player->Draw();
}
