/*
 * Plays one movie through the movie kit and draws its pictures as a textured quad. Update carries
 * a player from header to preparing to prepared and from playing to finished; the step into
 * playing is taken only by Start, so an owner has to call it once the movie is ready. Update also
 * copies each due picture into the plane textures, which Draw then shows together with whatever
 * shaders and target it selects. All players share one reference-counted library, acquired in the
 * constructor and released last in the destructor. The kit itself moves on only in MovieKitStep,
 * outside the players.
 */
#include "src/sofdec_player/sofdec_player.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/virtual_block.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/texture_handle.h"
#include "engine/system/file_request.h"
#include "platform/sound/movie_kit.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/shader_set/shader_set.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace sofdec_player {

constexpr const char* kSourceName = "src/sofdec_player";
constexpr uint32_t kKitVersion = 0x02161400;
constexpr uint32_t kKitSettingBuffers = 2;
constexpr float kKitSettingLead = 2.0f;
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
// Missions whose movie quad is drawn over the whole target, without the display-area adjustment.
constexpr int32_t kFullTargetMissions[] = {220, 230, 231, 300};

// The work memory is held exactly while refs is above zero: the first acquire allocates it and the
// last release frees it.
struct LibraryState {
    int32_t refs = 0;
    void* work = nullptr;
};
LibraryState g_library;
// The game frame the kit was last stepped in (with an action manager), and the kit's pass count right
// after: a kit that was reset since (its count differs) is stepped again in the same frame.
bool g_stepped = false;
const void* g_steppedManager = nullptr;
uint32_t g_steppedFrame = 0;
uint32_t g_steppedPasses = 0;

plat::sound::movie_library_config LibraryConfig() {
    plat::sound::movie_library_config config;
    config.words[0] = 8;
    config.words[1] = 0;
    config.words[2] = kKitVersion;
    return config;
}

// Looks at the text after the last dot of the whole path and compares it case-sensitively, so
// "x.sfd" matches "sfd" and "x.SFD" does not. A path without a dot never matches.
bool EndsWithExtension(const char* path, const char* ext) {
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr && std::strcmp(dot + 1, ext) == 0;
}

// A texture of -1 becomes 0 in the descriptor, which means a plain coloured quad. The immediate
// path is for draws that depend on texture units, shaders or a target set just before; the queued
// one is for quads that need no such state.
void DrawRect(float width, float height, uint32_t colour, int32_t texture, bool raw, bool now) {
    // The descriptor's first word carries the colour, the second the texture (handle + 1; 0 none), then the
    // size and the texture coordinates.
    const Brix::im2d_descriptor quad{static_cast<int32_t>(colour), texture + 1, width, height,
                                     {0.0f, 0.0f, 1.0f, 1.0f}};
    const float corner[3] = {0.0f, 0.0f, 0.0f};
    if (now)
        Brix::im2d_draw_now_raw(&quad, corner, 0.0f, raw ? Brix::kIm2dRaw : 0u);
    else
        Brix::im2d_queue(&quad, corner, 0, raw ? Brix::kIm2dRaw : 0u);
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* out, void* /*user*/) {
    if (path == nullptr || path[0] == '\0') return false;
    const uint32_t file = vqd::file_open_read(path);
    if (file == 0) return false;
    const int64_t size = vqd::file_get_size(file);
    // The upper bound keeps the size within what the 32-bit length of the read can carry.
    bool ok = size >= 0 && size <= 0x7FFFFFFF;
    if (ok) {
        out->resize(static_cast<size_t>(size));
        // An empty file counts as read without a read call. A short read fails, though the vector
        // keeps its new size, so the caller must go by the return value and not by the vector.
        ok = size == 0 || vqd::file_read(file, out->data(), static_cast<uint32_t>(size)) == size;
    }
    vqd::file_close(file);
    return ok;
}

}  // namespace sofdec_player
}  // namespace

// ---- path resolution

bool ResolveMoviePath(const char* path, char* out, uint32_t capacity) {
    if (out == nullptr || capacity == 0) return false;
    // Emptied before any check, so each later failure leaves a valid empty string behind.
    out[0] = '\0';
    if (path == nullptr) return false;
    const size_t length = std::strlen(path);
    // Other extensions pass through unchanged. The copy includes the terminator, which is why a
    // length equal to the capacity is already too long: 259 bytes fit a capacity of 260, 260 do
    // not.
    if (!sofdec_player::EndsWithExtension(path, "sfd")) {
        if (length >= capacity) return false;
        std::memcpy(out, path, length + 1);
        return true;
    }
    // data/movie/x.sfd -> data/mvusm/x.usm (the English company movies and the advertisement: mvuen).
    const size_t stem = static_cast<size_t>(std::strrchr(path, '.') - path);
    // The 5 is ".usm" with its terminator. For "data/movie/x.sfd" the stem is 12 bytes, so a
    // capacity of 17 is the smallest that passes.
    if (stem + 5 > capacity) return false;
    std::memcpy(out, path, stem);
    std::memcpy(out + stem, ".usm", 5);
    // Both words are looked for in the path as given, and case matters. In any language other than
    // index 3 even these movies come from the common directory.
    const bool english = GetLanguageIndex() == 3 &&
                         (std::strstr(path, "advertise") != nullptr || std::strstr(path, "ci_us") != nullptr);
    // All three directory names are five letters long, so the swap happens in place and the
    // capacity check above still holds.
    ReplaceSameLengthText(out, "movie", english ? "mvuen" : "mvusm");
    return true;
}

// ---- library

void MovieLibraryAcquire() {
    sofdec_player::LibraryState& lib = sofdec_player::g_library;
    // Only the first owner sets the library up; later ones add a reference and share it.
    if (lib.refs != 0) {
        ++lib.refs;
        return;
    }
    plat::sound::movie_setup();
    const plat::sound::movie_library_config config = sofdec_player::LibraryConfig();
    // The size is asked with the same configuration that initialises the library below; the two
    // must not drift apart.
    const int32_t size = plat::sound::movie_library_work_size(config);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    lib.work = vqd::heap_alloc_tagged(static_cast<size_t>(size), sofdec_player::kSourceName, __LINE__);
    vqd::heap_pop_category();
    plat::sound::movie_initialize(config, lib.work, size);
    lib.refs = 1;
}

// A release without a matching acquire does nothing, so the count cannot go below zero.
void MovieLibraryRelease() {
    sofdec_player::LibraryState& lib = sofdec_player::g_library;
    if (lib.refs > 1) {
        --lib.refs;
        return;
    }
    if (lib.refs != 1) return;
    lib.refs = 0;
    // The library was given this memory to work in, so it has to be finalised before the block is
    // freed.
    plat::sound::movie_finalize();
    vqd::heap_free(lib.work);
    lib.work = nullptr;
}

int32_t MovieLibraryRefCount() { return sofdec_player::g_library.refs; }

void MovieKitStep() {
    // Both the movie action and the sound system's frame step ask; the kit advances once a game frame.
    const uint32_t frame = g_pActionManager != nullptr ? g_pActionManager->m_totalFrameCounter : 0;
    // Without an action manager there is no frame number to compare, so every call steps the kit.
    // The manager's address is compared too, because a newly created manager may count through the
    // same frame number again.
    if (g_pActionManager != nullptr && sofdec_player::g_stepped && sofdec_player::g_steppedManager == g_pActionManager &&
        sofdec_player::g_steppedFrame == frame &&
        sofdec_player::g_steppedPasses == plat::sound::movie_kit_state().execute_passes)
        return;
    plat::sound::movie_sync_pass();
    plat::sound::movie_execute_pass();
    sofdec_player::g_stepped = g_pActionManager != nullptr;
    sofdec_player::g_steppedManager = g_pActionManager;
    sofdec_player::g_steppedFrame = frame;
    // Read after the passes, so that the count includes this step. A second call in the same frame
    // then finds it equal and returns.
    sofdec_player::g_steppedPasses = plat::sound::movie_kit_state().execute_passes;
}

void InstallMovieFileSource() { plat::sound::set_movie_file_source(&sofdec_player::ReadWholeFile, nullptr); }

// ---- the player

CSofdecPlayer::CSofdecPlayer(const char* path, float displayWidth, float displayHeight, float volumeScale,
                             int32_t textureMode, int32_t loop, uint32_t backgroundColour) {
    // Sound memory category for the allocations made below; the pop further down must stay matched
    // to this push on every path through the constructor.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    // Comes before the kit player is sized and created, since that player lives inside the
    // library. The destructor gives the reference back.
    MovieLibraryAcquire();
    const plat::sound::movie_player_config config;
    const int32_t handleSize = plat::sound::movie_player_work_size(config);
    m_handleWork = vqd::heap_alloc_tagged(static_cast<size_t>(handleSize), sofdec_player::kSourceName, __LINE__);
    m_kitPlayer = plat::sound::movie_create_player(config, m_handleWork, handleSize);
    if (!ResolveMoviePath(path, m_path, sizeof m_path))
        std::fprintf(stderr, "movie path does not fit %u bytes: not played\n", kSofdecPathCapacity - 1);
    plat::sound::movie_set_buffer_setting(m_kitPlayer, sofdec_player::kKitSettingBuffers);
    plat::sound::movie_set_lead_setting(m_kitPlayer, sofdec_player::kKitSettingLead);
    SetKitFile();
    // Needs the file set just before. Update waits for the kit to finish this step before it asks
    // how much playback memory the movie takes.
    plat::sound::movie_decode_header(m_kitPlayer);
    if (loop != 0) plat::sound::movie_set_loop(m_kitPlayer, true);
    vqd::heap_pop_category();
    // Exactly one of the two mode bits is set here, and nothing in the class changes it later.
    m_flags |= textureMode != 0 ? kSofdecTextureMode : kSofdecScreenMode;
    m_backgroundColour = backgroundColour;
    // This size serves the background rectangle until the movie is ready; Update then replaces it
    // with one derived from the movie.
    m_displayWidth = displayWidth;
    m_displayHeight = displayHeight;
    m_volumeScale = volumeScale;
    m_fadeFactor = 1.0f;
    m_state = kSofdecStateHeader;
}

CSofdecPlayer::~CSofdecPlayer() {
    if (m_kitPlayer != nullptr) {
        // Waiting matters: a player still running could go on using the memory that is freed
        // below. The kit player goes first, then the blocks it worked in, then the library
        // reference.
        if (plat::sound::movie_get_status(m_kitPlayer) != plat::sound::kMovieStop)
            plat::sound::movie_stop_and_wait(m_kitPlayer);
        plat::sound::movie_destroy_player(m_kitPlayer);
        m_kitPlayer = nullptr;
    }
    ReleaseTextures();
    vqd::virtual_block_free(m_playbackWork);
    m_playbackWork = nullptr;
    vqd::heap_free(m_handleWork);
    m_handleWork = nullptr;
    MovieLibraryRelease();
}

// The kit takes the path as it is on this platform; a path that did not fit the path field was dropped at
// construction, so the kit gets an empty path and reports it missing.
void CSofdecPlayer::SetKitFile() { plat::sound::movie_set_file(m_kitPlayer, m_path); }

// Every handle is set back to -1, so a repeated call releases nothing twice. Update relies on this
// when a restarted movie prepares again over the textures of its first run.
void CSofdecPlayer::ReleaseTextures() {
    for (int32_t& t : m_planeTextures) {
        if (t >= 0) vqd::gs_release_texture(t);
        t = -1;
    }
    if ((m_flags & kSofdecTextureMode) != 0 && m_renderTexture >= 0) vqd::gs_release_texture(m_renderTexture);
    m_renderTexture = -1;
}

void CSofdecPlayer::Update() {
    switch (m_state) {
        case kSofdecStateHeader: {
            // The kit reports this status once the header is decoded. The test for existing work
            // memory keeps the block from being allocated a second time.
            if (plat::sound::movie_get_status(m_kitPlayer) != plat::sound::kMovieWaitPrep || m_playbackWork != nullptr)
                break;
            plat::sound::movie_video_params video;
            plat::sound::movie_audio_params audio;
            // The parameters come from the decoded header, and the same pair must go to the size
            // query and to the call that hands the memory over. Preparing comes after that, since
            // the kit needs the memory to buffer into.
            plat::sound::movie_get_playback_work_params(m_kitPlayer, &video, &audio);
            const int32_t size = plat::sound::movie_playback_work_size(m_kitPlayer, &video, &audio);
            m_playbackWork = size > 0 ? vqd::virtual_block_alloc(static_cast<uint64_t>(size)) : nullptr;
            plat::sound::movie_set_playback_work(m_kitPlayer, &video, &audio, m_playbackWork, size);
            plat::sound::movie_prepare(m_kitPlayer);
            // Set before playback starts, so the first sound already has the right level.
            ApplyVolume();
            m_state = kSofdecStatePreparing;
            break;
        }
        case kSofdecStatePreparing: {
            if (plat::sound::movie_get_status(m_kitPlayer) != plat::sound::kMovieReady) break;
            // After Restart the textures of the previous run still exist here and would be lost if
            // new handles simply replaced them.
            ReleaseTextures();
            plat::sound::movie_info info;
            plat::sound::movie_get_info(m_kitPlayer, &info);
            m_movieWidth = info.width;
            m_movieHeight = info.height;
            // On the screen, a movie of another width is stretched to the full 1280 by 720: a 640
            // by 480 one fills it too. A movie 1280 wide keeps its own height, and texture mode
            // keeps the movie's size whatever it is.
            if ((m_flags & kSofdecScreenMode) != 0 && m_movieWidth != 1280) {
                m_displayWidth = sofdec_player::kScreenWidth;
                m_displayHeight = sofdec_player::kScreenHeight;
            } else {
                m_displayWidth = static_cast<float>(m_movieWidth);
                m_displayHeight = static_cast<float>(m_movieHeight);
            }
            // The two colour planes have half the width and height: 1280 by 720 gives 640 by 360.
            // The division drops the remainder, so an odd 853 becomes 426.
            const uint32_t widths[3] = {m_movieWidth, m_movieWidth / 2, m_movieWidth / 2};
            const uint32_t heights[3] = {m_movieHeight, m_movieHeight / 2, m_movieHeight / 2};
            for (int i = 0; i < 3; ++i) {
                // Without the graphics layer there is no texture (-1): frames are then not copied.
                m_planeTextures[i] = vqd::gs_create_texture_2d(widths[i], heights[i], kSofdecPlaneFormat, 1, nullptr, 0,
                                                               0, "movie plane");
                vqd::gs_set_texture_address(m_planeTextures[i], 0, 0, 0);
            }
            if ((m_flags & kSofdecTextureMode) != 0)
                m_renderTexture =
                    vqd::gs_create_render_texture(m_movieWidth, m_movieHeight, nullptr, kSofdecTargetFormat, 1, "movie");
            // The player now rests here, with Update doing nothing, until Start is called.
            m_state = kSofdecStatePrepared;
            break;
        }
        case kSofdecStatePlaying: {
            ApplyVolume();
            // Sampled before the frame is fetched but acted on only after it, so a picture that
            // arrives in the same update as the end of the movie is still copied.
            m_lastKitStatus = plat::sound::movie_get_status(m_kitPlayer);
            plat::sound::movie_frame frame;
            // A frame whose time has not come is neither copied nor released, and the textures
            // keep the previous picture.
            if (plat::sound::movie_refer_frame(m_kitPlayer, &frame) &&
                plat::sound::movie_is_frame_on_time(m_kitPlayer, &frame)) {
                m_currentFrame = static_cast<int32_t>(frame.number);
                const uint32_t rows[3] = {m_movieHeight, m_movieHeight / 2, m_movieHeight / 2};
                plat::sound::movie_plane planes[3];
                bool locked[3] = {};
                for (int i = 0; i < 3; ++i) {
                    vqd::cgs_texture_map_record level{};
                    planes[i].data = m_planeTextures[i] >= 0
                                         ? static_cast<uint8_t*>(vqd::gs_texture_lock_level(&level, m_planeTextures[i], 0))
                                         : nullptr;
                    locked[i] = planes[i].data != nullptr;
                    planes[i].pitch = locked[i] ? level.row_pitch : 0;
                    // Size of the mapped plane, built from the texture's own row pitch, which may
                    // be wider than the picture. A plane that could not be locked has pitch 0 and
                    // so size 0.
                    planes[i].size = planes[i].pitch * rows[i];
                }
                // The kit refuses planes that are missing or smaller than its frame (nothing is written).
                if (plat::sound::movie_copy_frame_yuv(m_kitPlayer, &frame, planes) && locked[0] && locked[1] && locked[2])
                    ++m_framesCopied;
                // Only planes that were really locked are unlocked, and this happens before Draw
                // samples them.
                for (int i = 0; i < 3; ++i)
                    if (locked[i]) vqd::gs_texture_unlock_level(m_planeTextures[i], 0);
                // Given back only after the copy, because the copy reads from the frame. The kit
                // can then reuse its buffer.
                plat::sound::movie_release_frame(m_kitPlayer, &frame);
                // The fade counts delivered frames: it stands still while no new picture comes.
                if ((m_flags & kSofdecFading) != 0 && !plat::sound::movie_is_paused(m_kitPlayer)) {
                    // FadeOut(30) leaves the counter at 30; the first delivered frame makes it 29
                    // and the factor 29/30, about 0.97. The thirtieth reaches 0, which silences
                    // and stops the movie. A negative length ends on the first frame.
                    if (--m_fadeCounter <= 0) {
                        m_fadeCounter = 0;
                        m_flags &= ~kSofdecFading;
                        m_fadeFactor = 0.0f;
                        m_state = kSofdecStateFinished;
                        plat::sound::movie_stop(m_kitPlayer);
                    } else {
                        m_fadeFactor = static_cast<float>(m_fadeCounter) / static_cast<float>(m_fadeLength);
                        ApplyVolume();
                    }
                }
            }
            // The movie ran out by itself. The fading bit is cleared as well, so an unfinished
            // fade does not outlive the playback.
            if (m_lastKitStatus == plat::sound::kMoviePlayEnd) {
                m_fadeFactor = 0.0f;
                plat::sound::movie_stop(m_kitPlayer);
                m_flags &= ~kSofdecFading;
                m_state = kSofdecStateFinished;
            }
            break;
        }
        default: break;
    }
}

void CSofdecPlayer::Draw() {
    vqd::gs_set_2d_screen_size(sofdec_player::kScreenWidth, sofdec_player::kScreenHeight);
    // Before the start and after the end only the background colour is drawn, queued and without
    // touching shaders or targets.
    if (m_state != kSofdecStatePlaying) {
        sofdec_player::DrawRect(m_displayWidth, m_displayHeight, m_backgroundColour, -1, false, false);
        return;
    }
    vqd::gs_set_blend_mode(3);
    // The quad goes into the player's own texture here instead of the current target; the address
    // and filter settings belong to that texture, for whoever samples it afterwards.
    if ((m_flags & kSofdecTextureMode) != 0) {
        vqd::gs_set_texture_address(m_renderTexture, 0, 0, 0);
        vqd::gs_set_texture_filter(m_renderTexture, 1);
        vqd::gs_bind_render_target(m_renderTexture, -1);
    }
    // U and V go on units 1 and 2, while Y travels as the quad's own texture in the draw below.
    vqd::gs_set_texture_unit(1, m_planeTextures[1]);
    vqd::gs_set_texture_unit(2, m_planeTextures[2]);
    SelectShaders();
    bool raw = false;
    // Outside a mission the quad keeps the display-area adjustment.
    if (const CMission* mission = GetCurrentMission()) {
        for (int32_t kind : sofdec_player::kFullTargetMissions) raw = raw || mission->m_kind == kind;
    }
    // Drawn at once, while the units, shaders and target chosen above are in force. White leaves
    // the picture untinted.
    sofdec_player::DrawRect(m_displayWidth, m_displayHeight, 0xFFFFFFFFu, m_planeTextures[0], raw, true);
    // The caption code gets the resolved path, such as "data/mvusm/x.usm", not the name the owner
    // passed in.
    DrawMovieCaption(m_currentFrame, m_path);
}

void CSofdecPlayer::SelectShaders() {
    // The common 2-D vertex stage and the shader set's YUV-to-RGB pixel shader (0, the device's default,
    // while the game has no shader set).
    m_vertexShader = vqd::kSys2dVertexShader;
    m_pixelShader = g_pShaderSet != nullptr ? g_pShaderSet->PixelShader(kPsSofdec) : 0;
    vqd::render_context* c = vqd::gs_current_render_context();
    // The members above are already set, so the getters report the selection even when there is no
    // render context to apply it to.
    if (c == nullptr) return;
    // The context stores 16 bits, so the handle is narrowed for the comparison exactly as for the
    // store. Comparing the full value could report a change on each draw.
    if (c->vs_index != m_vertexShader || c->ps_index != static_cast<uint16_t>(m_pixelShader)) {
        c->vs_index = m_vertexShader;
        c->ps_index = static_cast<uint16_t>(m_pixelShader);
        c->dirty |= (1ull << vqd::kDirtyVertexShader) | (1ull << vqd::kDirtyPixelShader);
    }
}

void CSofdecPlayer::Start() {
    if (m_state != kSofdecStatePrepared) return;
    plat::sound::movie_start(m_kitPlayer);
    plat::sound::movie_pause(m_kitPlayer, false);
    m_state = kSofdecStatePlaying;
}

// Returns 1 only for the call that starts the movie; a repeated call finds it playing and returns
// 0, so an owner can poll it.
int32_t CSofdecPlayer::StartIfReady() {
    if (m_state != kSofdecStatePrepared) return 0;
    Start();
    return 1;
}

float CSofdecPlayer::GetTime() const {
    uint64_t count = 0, unit = 0;
    plat::sound::movie_get_time(m_kitPlayer, &count, &unit);
    // A count of 90 with a unit of 30 gives 3.0. A unit of 0 means there is no time yet and gives
    // 0 instead of a division by zero.
    return unit != 0 ? static_cast<float>(count) / static_cast<float>(unit) : 0.0f;
}

// Bit A is the owner's pause and bit B the system's. With the movie playing, SetPause(1),
// SetSystemPause(1), SetPause(0) leaves the kit paused because B still holds it; SetSystemPause(0)
// then resumes it.
void CSofdecPlayer::SetPause(int32_t flag) {
    if (flag != 0) {
        if ((m_flags & kSofdecPauseA) == 0) {
            m_flags |= kSofdecPauseA;
            plat::sound::movie_pause(m_kitPlayer, true);
        }
        return;
    }
    // Only the bit is dropped here: either Start will set the kit running, or the system pause
    // still holds and its own release resumes it.
    if (IsPreparing() || (m_flags & kSofdecPauseB) != 0) {
        m_flags &= ~kSofdecPauseA;
    } else if ((m_flags & kSofdecPauseA) != 0) {
        plat::sound::movie_pause(m_kitPlayer, false);
        m_flags &= ~kSofdecPauseA;
    }
}

void CSofdecPlayer::SetSystemPause(int32_t flag) {
    const bool holdByA = (m_flags & kSofdecPauseA) != 0;
    if (flag != 0) {
        m_flags |= kSofdecPauseB;
        // With A set the kit is paused already, and on the release below A keeps it paused. During
        // preparation only the bit is kept and the kit is left alone.
        if (!IsPreparing() && !holdByA) plat::sound::movie_pause(m_kitPlayer, true);
    } else {
        m_flags &= ~kSofdecPauseB;
        if (!IsPreparing() && !holdByA) plat::sound::movie_pause(m_kitPlayer, false);
    }
}

// Returns 0 unless the movie is playing. A length of 0 stops it immediately; any other length
// hands the work to Update. A call during a fade begins again from full volume.
int32_t CSofdecPlayer::FadeOut(int32_t frames) {
    if (m_state != kSofdecStatePlaying) return 0;
    m_fadeLength = m_fadeCounter = frames;
    m_fadeFactor = 1.0f;
    if (frames != 0) {
        m_flags |= kSofdecFading;
    } else {
        plat::sound::movie_stop(m_kitPlayer);
        m_state = kSofdecStateFinished;
    }
    return 1;
}

// Goes back to preparing and not to the header state, because the playback memory of the first run
// is kept and used again. The movie does not play by itself afterwards: the owner has to call
// Start once it is prepared.
void CSofdecPlayer::Restart() {
    // The kit must have come to rest before it is given a file and prepared again.
    plat::sound::movie_stop_and_wait(m_kitPlayer);
    SetKitFile();
    plat::sound::movie_prepare(m_kitPlayer);
    m_currentFrame = 0;
    m_fadeFactor = 1.0f;
    // A restart during a fade-out plays the movie from its beginning at full volume, not fading on.
    m_flags &= ~kSofdecFading;
    m_fadeCounter = 0;
    m_state = kSofdecStatePreparing;
}

// The master volume is a percentage: 80 with a fade factor of 0.5 and all other factors at 1 gives
// 0.4. Update calls this on every playing update, so a new volume scale needs no call of its own.
void CSofdecPlayer::ApplyVolume() {
    const float volume = (static_cast<float>(snd_stream::GetMasterVolume()) / 100.0f) * snd_cue::GetVolumeFactorB() *
                         g_MasterVolumeFactor * snd_cue::Core().volumes.stream[1] * m_volumeScale * m_fadeFactor;
    plat::sound::movie_set_volume(m_kitPlayer, volume);
}
