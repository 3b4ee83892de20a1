#include "src/action/action_movie.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/input/pad_slot.h"
#include "port/app_active.h"
#include "port/button_assignment.h"
#include "port/utf8_file.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/effect/subtitle.h"
#include "src/file/db_registry.h"
#include "src/file/db_table.h"
#include "src/file/file_manager.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/language_index.h"
#include "src/save_data/system_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sofdec_player/sofdec_player.h"

namespace {
namespace action_movie {

constexpr const char* kSourceName = "src/action/action_movie";
constexpr uint32_t kStartButton = 0x100;
constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kSkipPopupKind = 3;
constexpr int32_t kSkipPopupFlags = 7;
constexpr int32_t kSubtitleOption = 5;
constexpr int32_t kQuickSkipOption = 0;
constexpr uint32_t kNameBuffer = 512;

float g_savedVolumeScale = -1.0f;

bool BeginsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Five characters: one of a0, b0, c0, d0, s0 and three more.
bool IsStoryMovieName(const char* s) {
    if (std::strlen(s) != 5 || s[1] != '0') return false;
    return s[0] == 'a' || s[0] == 'b' || s[0] == 'c' || s[0] == 'd' || s[0] == 's';
}

CActionMovie* FindMovieAction() { return dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId)); }

const vqd::PadState* DeviceZero() { return vqd::input_pad_state(0); }

}  // namespace action_movie
}  // namespace

float GetMovieVolumePreset(int32_t n) {
    static constexpr float kPresets[7] = {0.75f, 0.75f, 0.24f, 0.05f, 0.45f, 1.0f, 0.0f};
    return n >= 0 && n < 7 ? kPresets[n] : -1.0f;
}

MovieParams GetMovieParams(const char* name) {
    char lower[action_movie::kNameBuffer] = {};
    std::snprintf(lower, sizeof lower, "%s", name != nullptr ? name : "");
    for (char* c = lower; *c != '\0'; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    const auto at_once = [](float w, float h, int32_t preset, uint32_t colour) {
        return MovieParams{true, w, h, GetMovieVolumePreset(preset), colour};
    };
    constexpr MovieParams kAfterHead{false, 0.0f, 0.0f, 1.0f, 0};
    using action_movie::BeginsWith;
    if (BeginsWith(lower, "pitch_moto")) return at_once(256, 256, 0, 0);
    if (BeginsWith(lower, "ci_")) return kAfterHead;
    if (BeginsWith(lower, "darts")) return at_once(640, 400, 3, 0);
    if (std::strcmp(lower, "c10_0020_uturi") == 0) return at_once(1024, 512, 0, 0);
    if (std::strcmp(lower, "advertise") == 0) return at_once(1280, 720, 2, 0xFF000000u);
    if (action_movie::IsStoryMovieName(lower)) return at_once(1280, 720, 1, 0xFF000000u);
    if (std::strcmp(lower, "pachi") == 0) return at_once(512, 256, 0, 0);
    if (BeginsWith(lower, "spa")) return at_once(1024, 512, 4, 0);
    if (BeginsWith(lower, "training")) return at_once(256, 256, 0, 0);
    return kAfterHead;
}

float GetMovieSavedVolumeScale() { return action_movie::g_savedVolumeScale; }
void ResetMovieSavedVolumeScale() { action_movie::g_savedVolumeScale = -1.0f; }

CActionMovie::CActionMovie(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, 6);
    m_listener->SetPriority(5);
    if (g_pActionManager != nullptr) m_modeCallback = g_pActionManager->AddModeCallback(&OnGameModeChangedForMovie);
    // It steps under a popup (its own skip question among them): the paused player goes on being looked after.
    m_modeMask |= 1u << 3;
    if (const uint32_t special = GetMissionSpecialFlag(); special != 0) {
        m_quickSkip = static_cast<uint8_t>(special & 0xFF);
    } else if (CSystemData::GetOption(g_pSystemData, action_movie::kQuickSkipOption) != 0) {
        m_quickSkip = CMissionStack::GetScenarioId() == CMissionStack::kNoSkipScenario ? 0 : 1;
    } else {
        m_quickSkip = g_pScenarioManager != nullptr && g_pScenarioManager->GetCurrentScenarioParamInt(30, 0) == 1 ? 1 : 0;
    }
    MovieLibraryAcquire();
}

CActionMovie::~CActionMovie() {
    // A skip question still open answers nobody once the movie is gone.
    if (m_popup != nullptr) {
        if (auto* popup = dynamic_cast<CActionCommonPopupBase*>(GetActionById(kCommonPopupId));
            popup != nullptr && popup == m_popup && popup->GetCallback() == this) {
            popup->SetCallback(nullptr);
            popup->RequestClose();
        }
        m_popup = nullptr;
    }
    FreeHead();
    if (g_pActionManager != nullptr) g_pActionManager->RemoveModeCallback(m_modeCallback);
    m_modeCallback = nullptr;
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_listener = nullptr;
    delete m_player;
    m_player = nullptr;
    MovieLibraryRelease();
}

void CActionMovie::CreateDrawNode() { new CDrawBase(this, nullptr, action_movie::kUiPassMask, 1); }

void CActionMovie::Play(const char* name, int32_t textureMode, int32_t loop) {
    if (name == nullptr) return;
    // A movie still held is let go first: its player would otherwise be lost with the kit player running.
    if (m_player != nullptr || m_headBlock != nullptr) {
        FreeHead();
        delete m_player;
        m_player = nullptr;
        m_headArrived = 0;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    const MovieParams params = GetMovieParams(name);
    // The path is built within its field: a name that does not fit plays nothing.
    int written = 0;
    if (std::strstr(name, "ci_jp") != nullptr || std::strstr(name, "ci_us") != nullptr)
        written = std::snprintf(m_path, sizeof m_path, "%s", "data/mvuen/ci_us.usm");
    else if (std::strstr(name, "advertise") != nullptr)
        written = std::snprintf(m_path, sizeof m_path, "%s", "data/mvuen/advertise.usm");
    else
        written = std::snprintf(m_path, sizeof m_path, "data/mvusm/%s.usm", name);
    if (written < 0 || static_cast<uint32_t>(written) >= sizeof m_path) {
        std::fprintf(stderr, "movie name too long for its path: not played\n");
        m_path[0] = '\0';
        vqd::heap_pop_category();
        return;
    }
    m_textureMode = static_cast<uint8_t>(textureMode);
    if (params.startAtOnce) {
        char path[260];
        FormatPathBuffer(path, "%s", m_path);
        m_player = new CSofdecPlayer(path, params.width, params.height, params.volume, textureMode, loop,
                                     params.background);
        m_state = kMovieStatePreparing;
    } else {
        m_headBlock = vqd::heap_alloc_tagged(kMovieHeadBytes, action_movie::kSourceName, __LINE__);
        m_headArrived = 0;
        m_state = kMovieStateHeadPending;
        // The head read only delays the start; without a file manager there is nothing to wait for.
        if (g_pFileManager == nullptr || m_headBlock == nullptr) {
            m_headArrived = 1;
        } else {
            m_headRequest = g_pFileManager->RequestRead(m_path, m_headBlock, kMovieHeadBytes, &OnHeadLoaded, this, false,
                                                        nullptr, 16, false, false);
            if (m_headRequest == kFileRequestNone) m_headArrived = 1;
        }
    }
    vqd::heap_pop_category();
}

void CActionMovie::OnHeadLoaded(void* user, uint32_t, int32_t, uint32_t) {
    auto* self = static_cast<CActionMovie*>(user);
    if (self == nullptr) return;
    self->m_headArrived = 1;
    self->m_headRequest = kFileRequestNone;
}

// A head read still under way is cancelled and waited for before its block is freed, so the read never
// writes into freed memory and its completion never reaches a deleted action.
void CActionMovie::FreeHead() {
    if (m_headRequest != kFileRequestNone && m_headArrived == 0 && g_pFileManager != nullptr) {
        g_pFileManager->CancelRequest(m_headRequest);
        g_pFileManager->WaitRequest(m_headRequest);
    }
    m_headRequest = kFileRequestNone;
    vqd::heap_free(m_headBlock);
    m_headBlock = nullptr;
}

int32_t CActionMovie::IsReady() const { return m_player != nullptr ? m_player->IsReady() : 0; }

int32_t CActionMovie::IsPrepared() const {
    if (m_player == nullptr) return 0;
    const int32_t state = m_player->GetState();
    return state == kSofdecStatePrepared || (state == kSofdecStatePlaying && m_paused) ? 1 : 0;
}

void CActionMovie::Start() {
    if (m_player == nullptr) return;
    m_player->Start();
    m_state = kMovieStatePlaying;
}

void CActionMovie::Release() {
    FreeHead();
    delete m_player;
    m_player = nullptr;
    m_headArrived = 0;
    m_state = kMovieStateFinished;
}

void CActionMovie::Restart() {
    if (m_player == nullptr) return;
    m_player->Restart();
    m_state = kMovieStatePreparing;
}

void CActionMovie::SetPause(int32_t flag) {
    if (m_player != nullptr) m_player->SetPause(flag);
}

void CActionMovie::SetSystemPause(int32_t flag) {
    if (m_player != nullptr) m_player->SetSystemPause(flag);
}

int32_t CActionMovie::GetCurrentFrame() const { return m_player != nullptr ? m_player->GetCurrentFrame() : 0; }

int32_t CActionMovie::GetMovieTexture() const { return m_player != nullptr ? m_player->GetRenderTexture() : 0; }

float CActionMovie::GetSyncFrame() {
    const float t = m_player != nullptr ? m_player->GetTime() : 0.0f;
    float result;
    if (t < 0.0f) {
        result = -1.0f;
        m_stallCounter = 0;
    } else {
        result = t * 30.0f;
        if (result < 0.0f || std::fabs(result - m_lastSyncFrame) >= 0.01f)
            m_stallCounter = 0;
        else
            ++m_stallCounter;
    }
    m_lastSyncFrame = result;
    return m_stallCounter > 180 ? -1.0f : result;
}

int32_t CActionMovie::IsIntroMovie() const {
    return std::strstr(m_path, "ci_us.usm") != nullptr || std::strstr(m_path, "ci_jp.usm") != nullptr ? 1 : 0;
}

void CActionMovie::Update() {
    switch (m_state) {
        case kMovieStateHeadPending:
            if (m_headArrived != 0) {
                char path[260];
                FormatPathBuffer(path, "%s", m_path);
                m_player = new CSofdecPlayer(path, 0.0f, 0.0f, 1.0f, m_textureMode, 0, 0);
                m_state = kMovieStatePreparing;
            }
            break;
        case kMovieStatePreparing:
            if (m_player != nullptr) m_player->Update();
            break;
        case kMovieStatePlaying:
            if (m_player == nullptr) break;
            Mute();
            Skip();
            m_player->Update();
            if (m_player->GetState() == kSofdecStateFinished) m_state = kMovieStateFinished;
            break;
        default: break;
    }
    MovieKitStep();
}

void CActionMovie::Mute() {
    float& saved = action_movie::g_savedVolumeScale;
    if (!IsAppActive()) {
        if (saved < 0.0f) saved = m_player->GetVolumeScale();
        m_player->SetVolumeScale(0.0f);
    } else if (saved >= 0.0f) {
        m_player->SetVolumeScale(saved);
        saved = -1.0f;
    }
}

void CActionMovie::Skip() {
    if (CMissionStack::GetScenarioId() == CMissionStack::kNoSkipScenario) {
        m_holdCounter = 0;
        return;
    }
    if (m_textureMode != 0) return;
    const vqd::PadState* pad = action_movie::DeviceZero();
    const bool fading = (m_player->GetFlags() & kSofdecFading) != 0;
    if (m_popup == nullptr) {
        bool request = false;
        if (CSystemData::GetOption(g_pSystemData, action_movie::kQuickSkipOption) == 0 && m_quickSkip == 0) {
            if (pad != nullptr && (pad->held & action_movie::kStartButton) != 0 && !fading) {
                if (++m_holdCounter > kMovieSkipHoldFrames) request = true;
            } else {
                m_holdCounter = 0;
            }
        } else if (!fading && pad != nullptr) {
            if ((pad->released & action_movie::kStartButton) != 0)
                request = true;
            else if ((pad->pressed & (1u << (CancelButtonIndex & 31))) != 0 && GetMissionSpecialFlag() != 0)
                m_skipRequest = 1;
        }
        if (request) {
            m_skipRequest = 1;
            if (std::strstr(m_path, "advertise.usm") == nullptr) {
                if (std::strstr(m_path, "ci_us.usm") != nullptr || std::strstr(m_path, "ci_jp.usm") != nullptr) {
                    m_skipRequest = 0;
                } else if (auto* popup = dynamic_cast<CActionCommonPopup*>(
                               PushMenuAction(kCommonPopupId, static_cast<CActionCommonPopupCallback*>(this), 1))) {
                    popup->Open(action_movie::kSkipPopupKind, 1, action_movie::kSkipPopupFlags);
                    m_popup = popup;
                    m_skipRequest = -1;
                } else {
                    // No popup to ask with: the movie is not skipped unasked; the next START asks again.
                    m_skipRequest = 0;
                }
            }
        }
    }
    if (m_skipRequest == 1) {
        m_player->FadeOut(30);
        ScreenFadeStart(30, 1.0f, -1);
        m_skipRequest = 0;
    }
}

void CActionMovie::OnPopupClosed(int32_t answer) {
    m_popup = nullptr;
    if (answer == 1) m_skipRequest = -m_skipRequest;
}

void CActionMovie::Draw() {
    if (m_player == nullptr) return;
    m_player->Draw();
    // The one subtitled line of the story movies.
    const int language = GetLanguageIndex();
    if (CSystemData::GetOption(g_pSystemData, action_movie::kSubtitleOption) == 0 || language == 0 || language == 3)
        return;
    const int32_t frame = m_player->GetCurrentFrame();
    if (std::strstr(m_path, "D0390") == nullptr || frame < 766 || frame > 903) return;
    // Row 1's own "message" text of db table 4, beside the caption table the row holds in column 1.
    const DbTable table = DbGetTableRef(4);
    const char* text = DbTableGetText(table, 1, DbTableFindColumn(table, "message"));
    if (text != nullptr && text[0] != '\0') DrawSubtitleLine(text, 1.0f);
}

void OnGameModeChangedForMovie(uint32_t previousMode, uint32_t newMode) {
    CActionMovie* movie = action_movie::FindMovieAction();
    if (movie == nullptr || movie->GetPlayer() == nullptr) return;
    if (previousMode == 3 || previousMode == 4)
        movie->SetPause(0);
    else if (previousMode == 11)
        movie->SetSystemPause(0);
    else if (newMode == 3 || newMode == 4)
        movie->SetPause(1);
    else if (newMode == 11)
        movie->SetSystemPause(1);
}
