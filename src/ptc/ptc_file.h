// Particle files and particle sources. A "pib" member holds one body: a 16-byte prefix, a 176-byte body
// header and then, per emitter, the emitter record followed by its source record. A source is the GPU side
// of an emitter: one particle's geometry, one record per particle instance and a draw binding that draws
// the geometry once per instance with the emitter's particle shader. Everything is big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/gs/immediate_draw.h"
#include "src/ptc/ptc_emitter.h"

namespace vqd {
struct cgs_vertex_buffer;
struct gs_instanced_mesh;
}  // namespace vqd

class CPtcBody;

constexpr size_t kPibPrefixSize = 16;
constexpr size_t kPibHeaderSize = 176;
constexpr size_t kPibEmittersOffset = kPibPrefixSize + kPibHeaderSize;  // 192
constexpr uint32_t kPtcBillInstanceSize = 128;
constexpr uint32_t kPtcModelInstanceSize = 144;
constexpr uint64_t kPtcBillInstanceFormat = 0x222222F68E10040ull;
constexpr uint64_t kPtcModelInstanceFormat = 0x2222222F78E10040ull;
constexpr int32_t kPtcGeomKinds = 6;
// Vertex size and format descriptor of each geometry kind; a kind above 5 has no geometry.
constexpr uint32_t kPtcGeomVertexSize[kPtcGeomKinds] = {32, 44, 20, 40, 52, 28};
constexpr uint64_t kPtcGeomFormat[kPtcGeomKinds] = {0x10000403ull,  0x10002403ull,  0x10000003ull,
                                                     0x218000403ull, 0x218002403ull, 0x218000003ull};

inline uint32_t PtcBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline int32_t PtcBeI32(const uint8_t* p) { return static_cast<int32_t>(PtcBe32(p)); }
inline float PtcBeF32(const uint8_t* p) {
    const uint32_t u = PtcBe32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Swaps `words` 32-bit words in place.
inline void PtcSwapWords(uint8_t* p, size_t words) {
    for (size_t i = 0; i < words; ++i) {
        uint32_t u;
        std::memcpy(&u, p + 4 * i, 4);
        u = __builtin_bswap32(u);
        std::memcpy(p + 4 * i, &u, 4);
    }
}

// Copies `count` instance records of `recordSize` bytes to native order; word 7 of each keeps its file order.
void PtcConvertInstances(uint8_t* out, const uint8_t* in, uint32_t count, uint32_t recordSize);

// The screen-composite shader pair the billboard distortion composite draws with; the shader set fills it
// when it loads the particle shaders, and -1 leaves the context's current shader in place.
struct PtcShaderPair {
    int32_t vertex = vqd::kSys2dVertexShader;
    int32_t pixel = -1;
};
extern PtcShaderPair g_ptcScreenCompositeShaders;

class CPtcSrc {
public:
    CPtcSrc() = default;
    virtual ~CPtcSrc();
    CPtcSrc(const CPtcSrc&) = delete;
    CPtcSrc& operator=(const CPtcSrc&) = delete;

    // Draws the geometry once per instance when the binding exists.
    virtual void Draw();
    virtual void DrawScreen() {}
    // Reads the source record of `size` bytes; its length (4 + v x g + n x s), or 0 when the record does
    // not fit `size` or its counts are negative.
    virtual size_t Parse(const uint8_t* record, size_t size, const PtcEmitValues& values) = 0;

    // Builds the geometry buffer from v x g bytes (the caller has checked they are there); returns v x g.
    size_t ParseGeometry(const uint8_t* data, const PtcEmitValues& values);

    vqd::cgs_vertex_buffer* GetGeometryBuffer() const { return m_geometry; }
    vqd::cgs_vertex_buffer* GetInstanceBuffer() const { return m_instances; }
    vqd::gs_instanced_mesh* GetDrawBinding() const { return m_binding; }
    void SetGeometryBuffer(vqd::cgs_vertex_buffer* b) { m_geometry = b; }
    void SetInstanceBuffer(vqd::cgs_vertex_buffer* b) { m_instances = b; }
    void SetDrawBinding(vqd::gs_instanced_mesh* b) { m_binding = b; }
    int32_t GetInstanceCount() const { return m_instanceCount; }

protected:
    // The shared parse of both kinds with their instance record size and format.
    size_t ParseRecord(const uint8_t* record, size_t size, const PtcEmitValues& values, uint32_t instanceSize,
                       uint64_t instanceFormat);

    vqd::cgs_vertex_buffer* m_geometry = nullptr;
    vqd::cgs_vertex_buffer* m_instances = nullptr;
    vqd::gs_instanced_mesh* m_binding = nullptr;
    int32_t m_instanceCount = 0;
};

class CPtcSrcBill final : public CPtcSrc {
public:
    void Draw() override;
    void DrawScreen() override;
    size_t Parse(const uint8_t* record, size_t size, const PtcEmitValues& values) override;
};

class CPtcSrcModel final : public CPtcSrc {
public:
    void Draw() override;
    size_t Parse(const uint8_t* record, size_t size, const PtcEmitValues& values) override;
};

// Converts the 176-byte body header at `header` into the body (light fields only when byte 31 is set).
void PtcApplyBodyHeader(CPtcBody* body, const uint8_t* header);
// Builds a body from a "pib" member of `size` bytes: null when the member is shorter than its header,
// when `idTaken(id)` says the id is already loaded, when the emitter count is outside 0..32 or when an
// emitter or source record runs past the member. Textures are looked up in `textureFolder`.
using PtcIdTakenFn = bool (*)(void* context, int32_t id);
CPtcBody* PtcLoadBody(const uint8_t* data, size_t size, const char* textureFolder, PtcIdTakenFn idTaken,
                      void* context);
