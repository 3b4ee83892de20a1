/*
 * Keeps a list of mirror balls that turn each frame, and draws their light spots and shafts as
 * quads over the depth image. Each ball takes its parameters from an optional file, rescales them
 * by a program-wide list of factors and derives its spin, lights and rotation. The manager links
 * the balls, steps them in its update group and draws them in a separate draw group. Drawing
 * restores normals, blurs them through scratch targets, adds the spots, then blurs the scene if
 * needed and adds the shafts. The factor list and the on/off switch are shared by the whole
 * program.
 */
#include "src/effect/effect_discoball.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/model/model_instance.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/vb_draw.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/file/file_base.h"
#include "src/mission/mission_stack.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_names.h"

// The values are positional and fill twenty 32-bit words, as many as a parameter file holds, so a
// change to the struct's field order must be made here too. A ball keeps them when it has no file
// or its file fails.
const DiscoballParams kDiscoballDefaultParams = {
    1, {0.005f, 0.02f, 0.006f}, 0.1f, 4.0f, 0.0f, {0.5f, -0.1f, 1.0f}, 0.8f, 2.0f, 12.0f, 0.0f, 0.0f, 0.2f, 2.0f,
    4.0f, 0.2f, 1.0f};

namespace {
namespace effect_disco {

constexpr float kSpinPerFrame = 0.10471976f;  // turns per second into radians per frame
// Target 20 is also entry 5 of kPoolTargets, so it has to be reserved while it is a blur source.
// Targets 12, 3 and 40 are not in the pool.
constexpr int32_t kNormalTarget = 20;
constexpr int32_t kSpotTarget = 12;
constexpr int32_t kDepthTarget = 3;
constexpr int32_t kSceneTarget = 40;
// Blur offset in texels: divided by the source size it becomes a texture offset, such as 4 / 720 =
// 0.0056 for 720 rows.
constexpr float kBlurSpread = 4.0f;
// The effect-playback scratch targets the blurs borrow.
constexpr int32_t kPoolTargets[kDiscoballPoolTargets] = {23, 22, 17, 21, 16, 20, 15, 19, 14, 13, 11};

// The head carries no factor itself. As a function static it is built on first use, so a caller
// running during static initialisation still finds a valid list.
EffectList<DiscoballFactor>& Factors() {
    static EffectList<DiscoballFactor> head;
    return head;
}
int32_t& Switch() {
    static int32_t on = 1;
    return on;
}

// A zero vector gives zeros instead of a division by zero, so a light axis of length 0 switches
// the light vectors to zero.
void Normalised(float* out, const float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) out[i] = l > 0.0f ? v[i] / l : 0.0f;
    out[3] = 0.0f;
}

// A point (w 1) or a direction (w 0) through the view.
void ToView(float* out, const float* v, float w, const float (*view)[4]) {
    // Row vector times matrix: row 3 holds the translation, which w 0 drops for directions. out
    // must not be the same array as v, since out[0] is written before v[0] is read for the next
    // column.
    for (int c = 0; c < 3; ++c) out[c] = v[0] * view[0][c] + v[1] * view[1][c] + v[2] * view[2][c] + w * view[3][c];
    out[3] = 0.0f;
}

// The layout is the stride handed to gs_begin_quads: three floats, a colour word and two floats
// make 24 bytes.
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

void Quad24(float w, float h, float u0, float v0, float u1, float v1) {
    auto* v = static_cast<Vertex24*>(vqd::gs_begin_quads(4, sizeof(Vertex24)));
    // Without vertex memory no quad was begun, so gs_end_quads must not be reached.
    if (v == nullptr) return;
    v[0] = {0, 0, 0, 0xFFFFFFFFu, u0, v0};
    v[1] = {w, 0, 0, 0xFFFFFFFFu, u1, v0};
    v[2] = {w, h, 0, 0xFFFFFFFFu, u1, v1};
    v[3] = {0, h, 0, 0xFFFFFFFFu, u0, v1};
    vqd::gs_end_quads();
}

}  // namespace effect_disco
}  // namespace

// ---- parameters, descriptions, factors, switch

bool ReadDiscoballParams(DiscoballParams* out, const void* data, size_t size) {
    // A file shorter than the record would leave words of it unread garbage.
    if (out == nullptr || data == nullptr || size < kDiscoballFileMinSize) return false;
    // Files are big-endian, and each field is one 32-bit word, so a swap per word converts the
    // whole record. The bytes 3F 80 00 00 load as 0x0000803F on a little-endian machine and become
    // 0x3F800000, which is 1.0f. A field of another width would break this.
    uint32_t words[20];
    std::memcpy(words, data, sizeof words);
    for (uint32_t& w : words) w = __builtin_bswap32(w);
    std::memcpy(out, words, sizeof words);
    // A record that marks its scale as not valid gets the neutral 1.0, so whatever the scale word
    // holds cannot dim or brighten the ball.
    if (out->ScaleValid == 0) {
        out->IntensityScale = 1.0f;
        out->ScaleValid = 1;
    }
    return true;
}

// Only the first path character is cleared, which is enough: an empty path makes Create skip the
// loader.
void ResetDiscoballDesc(DiscoballDesc* desc) {
    if (desc == nullptr) return;
    desc->texture = 0;
    std::memset(desc->position, 0, sizeof desc->position);
    desc->path[0] = '\0';
}

bool IsDiscoballFileStage(int32_t stage, int32_t ball) {
    for (const DiscoballFileEntry& e : kDiscoballFileTable)
        if (e.stage == stage && e.ball == ball) return true;
    return false;
}

bool SetDiscoballFilePathForStage(DiscoballDesc* desc, int32_t stage, int32_t ball) {
    if (desc == nullptr) return false;
    desc->path[0] = '\0';
    const char* name = stage::StageFolderName(stage);
    if (name == nullptr) return false;
    // snprintf returns the length the full path needs without its terminator, so a result equal to
    // the buffer size already means one character was cut.
    const int n = std::snprintf(desc->path, sizeof desc->path, kDiscoballPathFormat, name, ball);
    // A path that did not fit is no path: a cut one would name another file.
    if (n < 0 || size_t(n) >= sizeof desc->path) {
        desc->path[0] = '\0';
        return false;
    }
    // The cast matters because tolower is undefined for negative values, which a signed char above
    // 127 would give.
    for (char* c = desc->path; *c != '\0'; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
    return true;
}

bool SetDiscoballFilePath(DiscoballDesc* desc, int32_t ball) {
    const int32_t stage = CMissionStack::GetStageId();
    // A ball without a table entry returns before the path is touched, so an earlier path stays in
    // the description. SetDiscoballFilePathForStage, in contrast, empties it first.
    if (desc == nullptr || !IsDiscoballFileStage(stage, ball)) return false;
    return SetDiscoballFilePathForStage(desc, stage, ball);
}

void SetDiscoballTexture(DiscoballDesc* desc, const vqd::cgs_model* model) {
    // A model without textures leaves the description's texture as it was.
    if (desc == nullptr || model == nullptr || model->texture_handles == nullptr || model->texture_count == 0) return;
    // The model keeps texture handles, one above the texture ids the draw binds (handle 0: none).
    desc->texture = int32_t(model->texture_handles[0]) - 1;
}

// Packs two words in one value: the upper 32 bits are the float factor's bits, the lower 32 a
// plain word. 0x3F00000000000001 is factor 0.5 with word 1. The new record goes to the front of
// the list, and the caller must later unlink and delete it. Null when the allocation fails.
DiscoballFactor* AddDiscoballFactor(uint64_t value) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* f = new (std::nothrow) DiscoballFactor();
    vqd::heap_pop_category();
    if (f == nullptr) return nullptr;
    const uint32_t word = uint32_t(value), high = uint32_t(value >> 32);
    f->word = word;
    std::memcpy(&f->factor, &high, sizeof f->factor);
    f->link.insert_after(effect_disco::Factors());
    return f;
}

// Factor 1.0 with a low word of 0, that is 0x3F80000000000000.
DiscoballFactor* AddDiscoballUnitFactor() {
    const float one = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &one, 4);
    return AddDiscoballFactor(uint64_t(bits) << 32);
}

// Unlinks without freeing, so the record still belongs to the caller. ReleaseDiscoballOverride
// does both.
void RemoveDiscoballFactor(DiscoballFactor* factor) {
    if (factor != nullptr) factor->link.unlink();
}

// The low word is 1 here, unlike the 0 of the unit factor.
DiscoballFactor* CreateDiscoballOverride(float intensity) {
    uint32_t bits;
    std::memcpy(&bits, &intensity, sizeof bits);
    return AddDiscoballFactor(uint64_t(bits) << 32 | 1u);
}

void ReleaseDiscoballOverride(DiscoballFactor* record) {
    if (record == nullptr) return;
    RemoveDiscoballFactor(record);
    delete record;
}

// Multiplies the active records, so 0.5 and 0.4 give 0.2. With none the product is 1.0, the same
// as for a real factor of 1.0, and only the any flag tells the two apart.
float DiscoballFactorProduct(bool* any) {
    float product = 1.0f;
    bool found = false;
    for (DiscoballFactor* f = effect_disco::Factors().next_owner(); f != nullptr; f = f->link.next_owner()) {
        if (f->active == 0) continue;
        product *= f->factor;
        found = true;
    }
    if (any != nullptr) *any = found;
    return product;
}

// The switch only stops the drawing in RunPass. The balls go on loading and turning while it is
// off.
void DiscoballSwitchOff() { effect_disco::Switch() = 0; }
void DiscoballSwitchOn() { effect_disco::Switch() = 1; }
int32_t DiscoballSwitch() { return effect_disco::Switch(); }

// ---- ball

EffectDiscoball::EffectDiscoball() : base(kDiscoballDefaultParams), effective(kDiscoballDefaultParams) {}

// Unlinking here lets DestroyAllBalls delete from the front of the list until it is empty.
EffectDiscoball::~EffectDiscoball() {
    delete loader;
    loader = nullptr;
    link.unlink();
}

void EffectDiscoball::ApplyParams() {
    // Starts again from base on each call. Scaling the previous result instead would compound the
    // factor every frame.
    effective = base;
    bool any = false;
    const float product = DiscoballFactorProduct(&any);
    // An active factor replaces the scale from the file rather than multiplying it: file scale 2
    // with factor 0.5 gives 0.5, not 1.
    if (any) effective.IntensityScale = product;
    const float s = effective.IntensityScale;
    // ShaftB, ShaftD and ShaftF stay unscaled. A scale of 0 zeroes the six values that RunPass
    // tests, so such a ball asks for neither spots nor shafts.
    if (s != 1.0f) {
        effective.SpotLevel *= s;
        effective.SpotIntensity *= s;
        effective.ShaftA *= s;
        effective.ShaftC *= s;
        effective.ShaftBlur *= s;
        effective.ShaftE *= s;
    }
    // With the default 0.02 turns per second this is 0.0020944 radians per frame, a full turn in
    // 3,000 frames or 50 seconds at 60 frames a second.
    for (int i = 0; i < 3; ++i) spin[i] = effective.SpinSpeed[i] * effect_disco::kSpinPerFrame;
    spin[3] = 0.0f;
    float axis[4];
    effect_disco::Normalised(axis, effective.LightAxis);
    for (int i = 0; i < 3; ++i) {
        light1[i] = effective.Light1Scale * axis[i];
        light2[i] = effective.Light2Scale * axis[i];
    }
}

void EffectDiscoball::Update(float dt) {
    if (loader != nullptr) {
        // While the file loads the ball does not turn, and its effective values stay those set by
        // Create.
        if (!loader->IsLoaded()) return;
        DiscoballParams read;
        // A file that failed or is too short leaves the defaults: the ball still turns and shows.
        if (loader->result == 1 && ReadDiscoballParams(&read, loader->buffer, loader->size)) base = read;
        // The record was copied into base, so the buffer is no longer needed. The null loader also
        // makes later calls skip this block.
        delete loader;
        loader = nullptr;
    }
    // Runs every frame because factors can be added or removed at any time, and before the angles
    // because it sets spin.
    ApplyParams();
    for (int i = 0; i < 3; ++i) angles[i] += dt * spin[i];
    const float sx = std::sin(angles[0]), cx = std::cos(angles[0]);
    const float sy = std::sin(angles[1]), cy = std::cos(angles[1]);
    const float sz = std::sin(angles[2]), cz = std::cos(angles[2]);
    // For row vectors this turns about Z first, then Y, then X. With angles (0, 0, 90 degrees) the
    // first row is (0, 1, 0), so the ball's X axis points along Y.
    const float r[3][3] = {{cy * cz, cx * sz + sx * sy * cz, sx * sz - cx * sy * cz},
                           {-cy * sz, cx * cz - sx * sy * sz, sx * cz + cx * sy * sz},
                           {sy, -sx * cy, cx * cy}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) rotation[i][j] = r[i][j];
        rotation[i][3] = 0.0f;
    }
    rotation[3][0] = rotation[3][1] = rotation[3][2] = 0.0f;
    rotation[3][3] = 1.0f;
}

// Returns null if the ball, its loader or the manager cannot be created, and frees what was made
// so far. An empty path is no failure: the ball then runs on the defaults.
EffectDiscoball* EffectDiscoball::Create(const DiscoballDesc& desc) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* ball = new (std::nothrow) EffectDiscoball();
    if (ball != nullptr && desc.path[0] != '\0') {
        // The description's path field may lack its terminator: copy it bounded.
        char path[kDiscoballPathChars];
        std::memcpy(path, desc.path, sizeof path);
        path[sizeof path - 1] = '\0';
        ball->loader = new (std::nothrow) CFileBase(path, vqd::eHEAP_CATEGORY_EFFECT, kFileLoadAlloc, 0);
        if (ball->loader == nullptr) {
            delete ball;
            ball = nullptr;
        }
    }
    vqd::heap_pop_category();
    if (ball == nullptr) return nullptr;
    std::memcpy(ball->position, desc.position, sizeof ball->position);
    // Fills the effective values, spin and lights at once, because Update returns early until the
    // file has loaded.
    ball->ApplyParams();
    ball->spotTexture = desc.texture;
    ball->shaftTexture = desc.texture;
    EffectDiscoballMngr* manager = CreateEffectManager<EffectDiscoballMngr>(kDiscoballUpdateGroup);
    if (manager == nullptr) {
        delete ball;
        return nullptr;
    }
    // Linked last, so no failure path leaves a deleted ball in the manager's list.
    ball->link.insert_after(manager->balls);
    return ball;
}

// ---- manager

EffectDiscoballMngr::EffectDiscoballMngr() {
    // A new manager turns the switch on again, whatever an earlier DiscoballSwitchOff left.
    DiscoballSwitchOn();
    pool.count = kDiscoballPoolTargets;
    pool.targets = effect_disco::kPoolTargets;
    // The pool points into this manager's own size array, so the two must live and stay in place
    // together.
    pool.sizes = m_sizes;
}

// Balls still in the list are unlinked, not deleted. DestroyAllBalls has to run first if they are
// to be freed here.
EffectDiscoballMngr::~EffectDiscoballMngr() {
    drawLink.unlink();
    if (quad != nullptr) vqd::gs_release_vertex_buffer(quad);
    quad = nullptr;
    while (EffectDiscoball* b = balls.next_owner()) b->link.unlink();
    balls.unlink();
    m_registration.unlink();
}

int32_t EffectDiscoballMngr::Setup() {
    // The quad is kept if Setup runs again. Its corners span -1 to 1 on both axes and carry
    // positions only, so texture coordinates must come from the vertex programs and their
    // constants.
    if (quad == nullptr) {
        quad = vqd::gs_create_vertex_buffer(kEffectVertexFormatPosition, 4);
        if (quad == nullptr) return 0;
        const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        vqd::gs_vb_update(quad, corners, kEffectVertexFormatPosition, 4, 0);
    }
    MoveEffectUpdaterToGroup(this, kDiscoballDrawGroup, &drawLink);
    return 1;
}

int32_t EffectDiscoballMngr::IsActive() {
    const float dt = EffectFrameStep();
    for (EffectDiscoball* b = balls.next_owner(); b != nullptr;) {
        // The next ball is read before the update, so the walk does not depend on this ball's link
        // afterwards.
        EffectDiscoball* next = b->link.next_owner();
        b->Update(dt);
        b = next;
    }
    // Reports 0 once the list is empty, and 1 as long as one ball is linked.
    return balls.next_owner() != nullptr ? 1 : 0;
}

void EffectDiscoballMngr::DestroyAllBalls() {
    while (EffectDiscoball* b = balls.next_owner()) delete b;
}

void EffectDiscoballMngr::DrawQuad() {
    if (quad != nullptr) vqd::gs_draw_vb_quads(quad, 4, 0);
}

// Blurs vertically into one scratch target, then horizontally into a second. The result may fill
// only part of its target: 64 x 64 in a target of 256 x 128 gives scale 0.25 and 0.5. Without a
// free target the default Image is returned.
EffectDiscoballMngr::Image EffectDiscoballMngr::Blur(int32_t sourceTexture, float sw, float sh, float width,
                                                      float height) {
    pool.FillSizes();
    Image out;
    // Vertical pass into a target of the source's size at most the requested size.
    const float w1 = sw < width ? sw : width, h1 = sh < height ? sh : height;
    // The vertical pass already does the shrinking: a 1280 x 720 source asked for at 64 x 64 needs
    // only a 64 x 64 area here.
    const uint32_t first = pool.Pick(uint32_t(w1), uint32_t(h1), m_uses);
    if (first == kEffectNoTarget) return out;
    // Marked before the second pick, which gets the same use table, so that the horizontal pass
    // does not write the target it reads.
    EffectRenderTargetPool::Use(m_uses, first);
    const int32_t firstTarget = pool.targets[first];
    CRenderTarget::Select(firstTarget);
    vqd::gs_clear(1, 0);
    float rows[3][4] = {};
    InitEffectDrawParams(rows);
    // Row 0 holds two opposite offsets, X and Y each. Only the Y parts are set for this pass.
    rows[0][1] = effect_disco::kBlurSpread / (sh > 0.0f ? sh : 1.0f);
    rows[0][3] = -rows[0][1];
    SetBlurPassState(rows);
    effect_draw::SetTexture(0, sourceTexture);
    // Shifts the coordinates by half a source texel, 0.5 / 1280 = 0.00039 for a width of 1280.
    const float hx = sw > 0.0f ? 0.5f / sw : 0.0f, hy = sh > 0.0f ? 0.5f / sh : 0.0f;
    effect_disco::Quad24(w1, h1, hx, hy, 1.0f + hx, 1.0f + hy);

    const uint32_t second = pool.Pick(uint32_t(width), uint32_t(height), m_uses);
    if (second == kEffectNoTarget) {
        // Gives the first target back, so a failed blur holds nothing.
        EffectRenderTargetPool::Unuse(m_uses, first);
        return out;
    }
    EffectRenderTargetPool::Use(m_uses, second);
    const int32_t secondTarget = pool.targets[second];
    CRenderTarget::Select(secondTarget);
    vqd::gs_clear(1, 0);
    const float fw = CRenderTarget::GetWidth(firstTarget);
    // Clears the vertical offsets, which would otherwise make this pass blur diagonally.
    std::memset(rows[0], 0, sizeof rows[0]);
    rows[0][0] = effect_disco::kBlurSpread / (fw > 0.0f ? fw : 1.0f);
    rows[0][2] = -rows[0][0];
    SetBlurPassState(rows);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(firstTarget));
    const float fh = CRenderTarget::GetHeight(firstTarget);
    // Reads only the part the first pass wrote: 64 columns of a 256 wide target end at u 0.25.
    effect_disco::Quad24(width, height, 0, 0, fw > 0.0f ? w1 / fw : 1.0f, fh > 0.0f ? h1 / fh : 1.0f);
    // Only the first target is released. The second stays marked, which keeps the returned image
    // from being overwritten until the caller clears m_uses.
    EffectRenderTargetPool::Unuse(m_uses, first);

    out.slot = second;
    out.texture = CRenderTarget::GetTextureId(secondTarget);
    out.width = CRenderTarget::GetWidth(secondTarget);
    out.height = CRenderTarget::GetHeight(secondTarget);
    out.scale[2] = out.width > 0.0f ? width / out.width : 1.0f;
    out.scale[3] = out.height > 0.0f ? height / out.height : 1.0f;
    return out;
}

void EffectDiscoballMngr::BallConstants(const EffectDiscoball& ball, float (*rows)[4]) const {
    // Rows 0-4: position in view space, the view-to-ball map (three rows), light 1 in view space.
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    const float (*view)[4] = ctx->transform.view.m;
    effect_disco::ToView(rows[0], ball.position, 1.0f, view);
    // View to ball: the ball's rotation transposed applied to (p - position) in view space.
    float turned[3][4];
    // Each turned row is one axis of the ball expressed in view space.
    for (int i = 0; i < 3; ++i) effect_disco::ToView(turned[i], ball.rotation[i], 0.0f, view);
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) rows[1 + i][c] = turned[i][c];
        // The fourth value moves the origin to the ball, so a row applied to a point p gives axis
        // . (p - position). With axis (1, 0, 0) and position (2, 0, -5) it is -2, and a point at x
        // 3 maps to 1.
        rows[1 + i][3] = -(turned[i][0] * rows[0][0] + turned[i][1] * rows[0][1] + turned[i][2] * rows[0][2]);
    }
    effect_disco::ToView(rows[4], ball.light1, 0.0f, view);
}

// Needs the blurred normals and the spot target selected by RunPass. It draws one quad per ball.
void EffectDiscoballMngr::SpotPass(const EffectDiscoball& ball, const Image& normals) {
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(4);
    effect_draw::SetDepthMode(3);
    CRenderTarget::BindPixelTexture(effect_disco::kDepthTarget, 0);
    effect_draw::SetTexture(1, normals.texture);
    effect_draw::SetTexture(2, ball.spotTexture);
    CRenderTarget::BindPixelTexture(effect_disco::kSceneTarget, 3);
    // Half a texel of the normal image and the share of its target in use, so that the lookup
    // stays within the blurred part.
    const float vs[1][4] = {{normals.width > 0.0f ? 0.5f / normals.width : 0.0f,
                             normals.height > 0.0f ? 0.5f / normals.height : 0.0f, normals.scale[2], normals.scale[3]}};
    effect_draw::SetDrawConstants(vs, 1);
    // BallConstants fills rows 0 to 4, leaving row 5 for the spot values. The count given to
    // SetEffectConstants must cover both.
    float ps[6][4] = {};
    BallConstants(ball, ps);
    ps[5][0] = ball.effective.SpotIntensity;
    ps[5][1] = ball.effective.SpotLevel;
    effect_draw::SetEffectConstants(ps, 6);
    effect_draw::SetShaderPair("fx_discoball");
    DrawQuad();
}

void EffectDiscoballMngr::ShaftPass(const EffectDiscoball& ball, const Image& scene) {
    effect_draw::SetShadingType(1);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(4);
    effect_draw::SetDepthMode(3);
    CRenderTarget::BindPixelTexture(effect_disco::kDepthTarget, 0);
    effect_draw::SetTexture(1, scene.texture);
    effect_draw::SetTexture(2, ball.shaftTexture);
    CRenderTarget::BindPixelTexture(effect_disco::kSceneTarget, 3);
    const float vs[1][4] = {{scene.width > 0.0f ? 0.5f / scene.width : 0.0f,
                             scene.height > 0.0f ? 0.5f / scene.height : 0.0f, scene.scale[2], scene.scale[3]}};
    effect_draw::SetDrawConstants(vs, 1);
    const DiscoballParams& e = ball.effective;
    float ps[9][4] = {};
    BallConstants(ball, ps);
    ps[5][0] = e.ShaftA, ps[5][1] = e.ShaftB, ps[5][2] = e.ShaftC, ps[5][3] = e.ShaftBlur;
    ps[6][0] = e.ShaftD;
    ps[7][0] = e.ShaftE;
    // The negative slope of E over F: E 2 and F 4 give -0.5. An F of 0 gives slope 0 instead of a
    // division by zero.
    ps[7][1] = e.ShaftF != 0.0f ? -e.ShaftE / e.ShaftF : 0.0f;
    effect_disco::ToView(ps[8], ball.light2, 0.0f, vqd::gs_current_render_context()->transform.view.m);
    effect_draw::SetEffectConstants(ps, 9);
    // A ball whose ShaftA is zero or below uses the scat0 program, even when its other shaft
    // values are positive.
    effect_draw::SetPrograms("vs_discoball_scat", e.ShaftA <= 0.0f ? "ps_discoball_scat0" : "ps_discoball_scat1");
    DrawQuad();
}

void EffectDiscoballMngr::RunPass(int32_t /*drawGroup*/) {
    if (DiscoballSwitch() == 0 || vqd::gs_current_render_context() == nullptr) return;
    // Collects what the balls need together, so the costly normal and scene blurs run only if at
    // least one ball uses them.
    bool spots = false, shafts = false, blurred = false;
    for (EffectDiscoball* b = balls.next_owner(); b != nullptr; b = b->link.next_owner()) {
        if (!b->TakesPart()) continue;
        const DiscoballParams& e = b->effective;
        spots = spots || e.SpotIntensity > 0.0f || e.SpotLevel > 0.0f;
        shafts = shafts || e.ShaftA > 0.0f || e.ShaftC > 0.0f || e.ShaftBlur > 0.0f || e.ShaftE > 0.0f;
        blurred = blurred || e.ShaftBlur > 0.0f;
    }
    if (!spots && !shafts) return;
    // The shafts go into the target that was current on entry, and it is also the source of the
    // scene blur. The spot passes change the selection in between.
    const int32_t remembered = CRenderTarget::GetCurrent();
    // Frees all scratch slots, including those that images of the previous frame still held.
    std::memset(m_uses, 0, sizeof m_uses);

    if (spots) {
        CRenderTarget::Select(effect_disco::kNormalTarget);
        effect_draw::SetShaderPair("fx_restore_nrm");
        effect_draw::SetCullMode(2);
        effect_draw::SetBlendPreset(0);
        effect_draw::SetDepthMode(3);
        effect_draw::SetShadingType(0);
        CRenderTarget::BindPixelTexture(effect_disco::kDepthTarget, 0);
        const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
        const float c[1][4] = {{W > 0.0f ? 2.0f / W : 0.0f, H > 0.0f ? 2.0f / H : 0.0f, W > 0.0f ? 1.0f / W : 0.0f,
                                H > 0.0f ? 1.0f / H : 0.0f}};
        effect_draw::SetDrawConstants(c, 1);
        DrawQuad();
        // The normal image must not be taken as a scratch target of its own blur.
        for (uint32_t i = 0; i < kDiscoballPoolTargets; ++i)
            if (effect_disco::kPoolTargets[i] == effect_disco::kNormalTarget) EffectRenderTargetPool::Use(m_uses, i);
        const float nw = CRenderTarget::GetWidth(effect_disco::kNormalTarget);
        const float nh = CRenderTarget::GetHeight(effect_disco::kNormalTarget);
        const Image normals = Blur(CRenderTarget::GetTextureId(effect_disco::kNormalTarget), nw, nh, nw, nh);
        CRenderTarget::Select(effect_disco::kSpotTarget);
        // One ball with spots is enough to run SpotPass for every ball that takes part. The shaft
        // loop below tests each ball by itself.
        for (EffectDiscoball* b = balls.next_owner(); b != nullptr; b = b->link.next_owner())
            if (b->TakesPart()) SpotPass(*b, normals);
        // The normal image is finished with, so the scene blurs may use the whole pool again,
        // target 20 included.
        std::memset(m_uses, 0, sizeof m_uses);
    }
    if (!shafts) {
        CRenderTarget::Select(remembered);
        return;
    }
    Image scene;
    scene.texture = 1;
    if (blurred) {
        const float rw = CRenderTarget::GetWidth(remembered), rh = CRenderTarget::GetHeight(remembered);
        const Image half = Blur(CRenderTarget::GetTextureId(remembered), rw, rh, 64.0f, 64.0f);
        // Shrinks in two steps, to 64 and then to 32. The slot of the first image is still marked
        // in m_uses, so the second blur is not handed its own source as a scratch target.
        scene = Blur(half.texture, half.width * half.scale[2], half.height * half.scale[3], 32.0f, 32.0f);
    }
    CRenderTarget::Select(remembered);
    for (EffectDiscoball* b = balls.next_owner(); b != nullptr; b = b->link.next_owner()) {
        if (!b->TakesPart()) continue;
        const DiscoballParams& e = b->effective;
        // The same test as in the collecting loop. The two must stay alike, or a ball could be
        // drawn without its blurred scene.
        if (e.ShaftA > 0.0f || e.ShaftC > 0.0f || e.ShaftBlur > 0.0f || e.ShaftE > 0.0f) ShaftPass(*b, scene);
    }
}

// ---- override player

EffectDiscoballOverrideEventPlayer::~EffectDiscoballOverrideEventPlayer() { End(); }

bool EffectDiscoballOverrideEventPlayer::Begin(const EffectEventParams& params) {
    // Drops the factor of an earlier Begin, so one player never has two records in the list.
    End();
    const EffectCmnData* e = params.element;
    // The value is the eight bytes at offset 4 of the block: a shorter block carries no factor.
    if (e == nullptr || e->kind == nullptr || e->kindSize < 12) return false;
    uint64_t value;
    // Copied bytewise because the block may be unaligned, and not swapped as the file record is.
    // On a little-endian machine bytes 4 to 7 become the low word and bytes 8 to 11 the float
    // factor.
    std::memcpy(&value, e->kind + 4, sizeof value);
    factor = AddDiscoballFactor(value);
    return factor != nullptr;
}

// May run repeatedly: the pointer is cleared, so the destructor does nothing after an explicit
// End.
void EffectDiscoballOverrideEventPlayer::End() {
    if (factor == nullptr) return;
    RemoveDiscoballFactor(factor);
    delete factor;
    factor = nullptr;
}
