/*
 * Turns the bytes of a particle member into a body with its emitters and sources, and draws those
 * sources. PtcLoadBody walks the member front to back: the header fills the body, then each
 * emitter record is followed by its source record, and the length a parse returns moves the offset
 * to the next one. A source puts its geometry and instances into vertex buffers in native byte
 * order and joins them in the binding that Draw uses later. A length of 0 means failure and gives
 * up the whole body.
 */
#include "src/ptc/ptc_file.h"

#include <cstring>
#include <limits>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/material_state.h"
#include "src/ptc/ptc_body.h"
#include "src/render_target/render_target.h"

namespace {

constexpr size_t kInstanceWordKept = 7;  // word 7 of every instance record keeps its file byte order
constexpr int32_t kDistortionTarget = 2;
constexpr int32_t kSceneSourceTarget = 40;
constexpr int32_t kSceneCopyTarget = 11;
constexpr uint32_t kCompositePixelRegister = 208;
// Distortion strength and offset scale (0.0029296875 = 3 / 1024) the composite shader reads.
constexpr float kCompositePixelConstants[2][4] = {{0.05f, 0.05f, 0.01f, 0.0f},
                                                  {0.0029296875f, 0.0029296875f, 0.1f, 2.0f}};
constexpr uint32_t kScreenCullMode = 2;
constexpr uint32_t kScreenDepthMode = 3;
constexpr int32_t kCompositeBlendMode = 2;

struct ScreenVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// Three position floats, the colour and two texture coordinates make 12 + 4 + 8 = 24 bytes.
// DrawScreen hands this size to gs_begin_quads, so padding would change the vertex stride.
static_assert(sizeof(ScreenVertex) == 24);

}  // namespace

PtcShaderPair g_ptcScreenCompositeShaders;

// Copies everything first and swaps in place afterwards, so word 7 keeps its file bytes by being
// stepped over. A 128-byte record gets words 0-6 and 8-31 swapped, a 144-byte one words 0-6 and
// 8-35. recordSize must be a multiple of 4 and at least 32, or the second word count wraps around.
void PtcConvertInstances(uint8_t* out, const uint8_t* in, uint32_t count, uint32_t recordSize) {
    std::memcpy(out, in, size_t(count) * recordSize);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* r = out + size_t(i) * recordSize;
        PtcSwapWords(r, kInstanceWordKept);
        PtcSwapWords(r + 4 * (kInstanceWordKept + 1), recordSize / 4 - kInstanceWordKept - 1);
    }
}

// The source owns its buffers and its binding, including those put in through the setters. This is
// why copying is deleted: two sources would release the same handles.
CPtcSrc::~CPtcSrc() {
    if (m_geometry != nullptr) vqd::gs_release_vertex_buffer(m_geometry);
    if (m_instances != nullptr) vqd::gs_release_vertex_buffer(m_instances);
    vqd::gs_instanced_mesh_release(m_binding);
}

void CPtcSrc::Draw() {
    if (m_binding != nullptr) vqd::gs_draw_instanced_mesh(m_binding, uint32_t(m_instanceCount));
}

size_t CPtcSrc::ParseGeometry(const uint8_t* data, const PtcEmitValues& values) {
    if (values.geomKind >= kPtcGeomKinds || values.vertexCount <= 0) return 0;
    const uint32_t g = kPtcGeomVertexSize[values.geomKind];
    const size_t bytes = size_t(values.vertexCount) * g;
    m_geometry = vqd::gs_create_vertex_buffer(kPtcGeomFormat[values.geomKind], uint32_t(values.vertexCount));
    if (m_geometry != nullptr) {
        if (auto* out = static_cast<uint8_t*>(vqd::gs_vb_update_begin(m_geometry))) {
            std::memcpy(out, data, bytes);
            PtcSwapWords(out, bytes / 4);
            vqd::gs_vb_update_end(m_geometry);
        }
    }
    return bytes;
}

// Checks the whole record before creating anything, so a 0 leaves the source as it was. A buffer
// or binding that cannot be created is no parse failure: the length is still returned and the
// loader keeps its place. With kind 0, 4 vertices and 10 billboard instances it is 4 + 4 x 32 + 10
// x 128 = 1412.
size_t CPtcSrc::ParseRecord(const uint8_t* record, size_t size, const PtcEmitValues& values, uint32_t instanceSize,
                            uint64_t instanceFormat) {
    if (record == nullptr || size < 4) return 0;
    const int32_t n = PtcBeI32(record);
    const int32_t v = values.geomKind < kPtcGeomKinds ? values.vertexCount : 0;
    if (n < 0 || v < 0) return 0;
    const uint32_t g = values.geomKind < kPtcGeomKinds ? kPtcGeomVertexSize[values.geomKind] : 0;
    const uint64_t geometryBytes = uint64_t(uint32_t(v)) * g;
    const uint64_t instanceBytes = uint64_t(uint32_t(n)) * instanceSize;
    // The products are 64-bit, so large counts from the file cannot wrap. The second subtraction
    // is evaluated only once the geometry is known to fit, so it cannot drop below zero.
    if (geometryBytes > size - 4 || instanceBytes > size - 4 - geometryBytes) return 0;
    m_instanceCount = n;
    ParseGeometry(record + 4, values);

    const uint8_t* instances = record + 4 + geometryBytes;
    if (n > 0) m_instances = vqd::gs_create_vertex_buffer(instanceFormat, uint32_t(n));
    if (m_instances != nullptr) {
        if (auto* out = static_cast<uint8_t*>(vqd::gs_vb_update_begin(m_instances))) {
            PtcConvertInstances(out, instances, uint32_t(n), instanceSize);
            vqd::gs_vb_update_end(m_instances);
        }
    }

    m_binding = vqd::gs_instanced_mesh_create(uint32_t(values.shaderIndex));
    if (m_binding != nullptr) {
        // The emitter flag constants apply to the flag word shifted right by 6. A triangle list
        // passes its v vertices; the other case passes a fixed 4, whatever count the file gives.
        const bool list = ((values.flagWord >> 6) & kPtcEmitTriangleList) != 0;
        vqd::gs_instanced_mesh_set_vertices(m_binding, m_geometry, list ? uint32_t(v) : 4u, list ? 0u : 1u);
        vqd::gs_instanced_mesh_set_instances(m_binding, m_instances);
    }
    return size_t(4 + geometryBytes + instanceBytes);
}

size_t CPtcSrcBill::Parse(const uint8_t* record, size_t size, const PtcEmitValues& values) {
    return ParseRecord(record, size, values, kPtcBillInstanceSize, kPtcBillInstanceFormat);
}

size_t CPtcSrcModel::Parse(const uint8_t* record, size_t size, const PtcEmitValues& values) {
    return ParseRecord(record, size, values, kPtcModelInstanceSize, kPtcModelInstanceFormat);
}

void CPtcSrcBill::Draw() { CPtcSrc::Draw(); }
void CPtcSrcModel::Draw() { CPtcSrc::Draw(); }

// Works in two steps: the instances go into the distortion target, then one full-screen quad
// combines that target (texture 0) with a copy of the scene (texture 1). The previous target has
// to be selected again before the quad, or the composite would be drawn into the target it reads.
void CPtcSrcBill::DrawScreen() {
    const int32_t previous = CRenderTarget::Select(kDistortionTarget);
    vqd::gs_clear(1, 0);
    Draw();
    CRenderTarget::Select(previous);
    CRenderTarget::Copy(kSceneSourceTarget, kSceneCopyTarget, 0, 0);
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c != nullptr) {
        vqd::gs_write_ps_registers(c, kCompositePixelRegister, &kCompositePixelConstants[0][0], 2);
        if (g_ptcScreenCompositeShaders.vertex >= 0) c->vs_index = uint16_t(g_ptcScreenCompositeShaders.vertex);
        if (g_ptcScreenCompositeShaders.pixel >= 0) c->ps_index = uint16_t(g_ptcScreenCompositeShaders.pixel);
        // The shader indices are written straight into the context, so the dirty bits have to be
        // set by hand to mark the change.
        c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
    }
    CRenderTarget::SetTexture(kDistortionTarget, 0);
    CRenderTarget::SetTexture(kSceneCopyTarget, 1);
    vqd::gs_set_blend_mode(kCompositeBlendMode);
    vqd::gs_context_set_culling(kScreenCullMode);
    vqd::gs_set_depth_mode(kScreenDepthMode);
    auto* q = static_cast<ScreenVertex*>(vqd::gs_begin_quads(4, sizeof(ScreenVertex)));
    if (q == nullptr) return;
    q[0] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    q[1] = {1280.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    q[2] = {1280.0f, 720.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    q[3] = {0.0f, 720.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
    vqd::gs_end_quads();
}

void PtcApplyBodyHeader(CPtcBody* body, const uint8_t* h) {
    body->id = PtcBeI32(h);
    body->endTime = PtcBeI32(h + 8);
    body->phaseOffset = PtcBeI32(h + 12);
    body->speed = PtcBeF32(h + 16);
    body->depthShiftDistance = PtcBeF32(h + 20);
    // Byte 31 is both the switch for the light and the last of the four colour bytes copied from
    // offset 28. When it is 0 the light fields keep the values the body was constructed with.
    if (h[31] != 0) {
        const int32_t selector = PtcBeI32(h + 24);
        // Selector 1 gives kind 3, 0 gives -1, and any other value gives -1 together with
        // kPtcBodyLightOnStage102.
        body->lightKind = selector == 1 ? 3 : -1;
        if (selector != 0 && selector != 1) body->flags |= kPtcBodyLightOnStage102;
        std::memcpy(body->lightColour, h + 28, 4);
        body->lightIntensity = PtcBeF32(h + 32);
        body->lightRadius = PtcBeF32(h + 36);
        body->lightTime = PtcBeF32(h + 40);
        body->flags |= kPtcBodyPointLight;
    }
    // Bits 0x4 and 0x8 exclude each other and 0x4 wins: a word of 0xC sets kPtcBodyOwnWind alone.
    const uint32_t f = PtcBe32(h + 44);
    if (f & 0x1) body->flags |= kPtcBodyFarSort;
    if (f & 0x2) body->flags |= kPtcBodyLatePass;
    if (f & 0x4)
        body->flags |= kPtcBodyOwnWind;
    else if (f & 0x8)
        body->flags |= kPtcBodyStageWind;
    if (f & 0x10) body->flags |= kPtcBodyNeverCulled;
    if (f & 0x20) body->flags |= kPtcBodyAttachedLight;
    if (f & 0x40) body->flags |= kPtcBodyMainPass;
    if (f & 0x80) body->flags |= kPtcBodyNearFade;
    for (int32_t i = 0; i < 16; ++i) body->bodyMatrix[i] = PtcBeF32(h + 48 + 4 * i);
    for (int32_t i = 0; i < 3; ++i) body->scale[i] = PtcBeF32(h + 112 + 4 * i);
    body->windSpeedMin = PtcBeF32(h + 124);
    body->windSpeedMax = PtcBeF32(h + 128);
    body->windSpeedPeriod = PtcBeI32(h + 132);
    body->windRateMin = PtcBeF32(h + 136);
    body->windRateMax = PtcBeF32(h + 140);
    body->windRatePeriod = PtcBeI32(h + 144);
    body->randomDelayMin = PtcBeF32(h + 148);
    body->randomDelayMax = PtcBeF32(h + 152);
    body->farFadeLength = PtcBeF32(h + 156);
    body->farFadeStart = PtcBeF32(h + 160);
    body->nearFadeLength = PtcBeF32(h + 164);
    body->nearFadeStart = PtcBeF32(h + 168);
}

namespace {

CPtcBody* LoadBodyInCategory(const uint8_t* data, size_t size, const char* textureFolder, PtcIdTakenFn idTaken,
                             void* context);

}  // namespace

CPtcBody* PtcLoadBody(const uint8_t* data, size_t size, const char* textureFolder, PtcIdTakenFn idTaken,
                      void* context) {
    // Bodies, emitters and sources live in the effect heap, whoever hands the member over.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    // The work sits in its own function because it has several early returns; all of them come
    // back through here, so the category pushed above is popped exactly once.
    CPtcBody* body = LoadBodyInCategory(data, size, textureFolder, idTaken, context);
    vqd::heap_pop_category();
    return body;
}

namespace {

CPtcBody* LoadBodyInCategory(const uint8_t* data, size_t size, const char* textureFolder, PtcIdTakenFn idTaken,
                             void* context) {
    if (data == nullptr || size < kPibEmittersOffset) return nullptr;
    const uint8_t* header = data + kPibPrefixSize;
    const int32_t id = PtcBeI32(header);
    const int32_t count = PtcBeI32(header + 4);
    // Asked before anything is allocated, so refusing a duplicate id leaves nothing to undo.
    if (idTaken != nullptr && idTaken(context, id)) return nullptr;
    if (count < 0 || count > kPtcMaxEmitters) return nullptr;

    auto* body = new CPtcBody();
    PtcApplyBodyHeader(body, header);
    size_t at = kPibEmittersOffset;
    for (int32_t i = 0; i < count; ++i) {
        auto* emitter = new CPtcEmit();
        uint8_t head[kPtcEmitHeadSize];
        const size_t emitLength = emitter->Parse(data + at, size - at, id, i, textureFolder, head);
        if (emitLength == 0) {
            delete emitter;
            delete body;
            return nullptr;
        }
        at += emitLength;
        const PtcEmitValues values = PtcEmitValuesFromHead(head);
        CPtcSrc* source = emitter->IsBillboard() ? static_cast<CPtcSrc*>(new CPtcSrcBill())
                                                 : static_cast<CPtcSrc*>(new CPtcSrcModel());
        const size_t srcLength = source->Parse(data + at, size - at, values);
        // Source and emitter are handed over before the length is checked, so the failure path
        // below has only the body to delete. In the path above the emitter is not in the body yet
        // and is deleted by itself.
        emitter->AddSource(source);
        body->AddEmitter(emitter);
        if (srcLength == 0) {
            delete body;
            return nullptr;
        }
        at += srcLength;

        // A body flag set here means that at least one emitter has the property, not that all do;
        // echoCountMax is raised to the largest count in the same way.
        const uint32_t ef = emitter->flags;
        if (emitter->IsLooping()) body->flags |= kPtcBodyLoops;
        if (emitter->IsRefraction()) body->flags |= kPtcBodyRefracts;
        if (ef & kPtcEmitUpright) body->flags |= kPtcBodyUpright;
        if (ef & (kPtcEmitTinted | kPtcEmitTintedReset)) body->flags |= kPtcBodyTinted;
        if (ef & kPtcEmitStageLights) body->flags |= kPtcBodyLit;
        if (ef & kPtcEmitSamplesLights) body->flags |= kPtcBodySamplesLights;
        if (ef & kPtcEmitWaterMaskA) body->flags |= kPtcBodyWaterMaskA;
        if (ef & kPtcEmitWaterMaskB) body->flags |= kPtcBodyWaterMaskB;
        if (emitter->echoCount > body->echoCountMax) body->echoCountMax = emitter->echoCount;
    }
    return body;
}

}  // namespace
