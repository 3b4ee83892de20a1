// The game's own shaders: 105 effects, 1,664 vertex shaders and 173 pixel shaders loaded once at game
// start-up from the main and the particle shader archives, each at a fixed slot that game code reads.
#pragma once

#include <cstdint>

constexpr const char* kShaderSetFolder = "data/shader";
constexpr const char* kShaderSetArchive = "data/shader/sh_vosk_w64.par";
constexpr const char* kShaderSetParticleArchive = "data/shader/sh_ptc_w64.par";

constexpr const char* kShaderSetMainFailed = "Failed!! Load Kelth Shader Archive\n";
constexpr const char* kShaderSetParticleFailed = "Failed!! Load Ptc Shader Archive\n";

constexpr uint32_t kShaderSetEffects = 105;
constexpr uint32_t kShaderSetVertexShaders = 1664;
constexpr uint32_t kShaderSetPixelShaders = 173;
constexpr uint32_t kShaderSetParticleVertex = 1600;  // slots 0-1,599
constexpr uint32_t kShaderSetParticlePixel = 60;     // slots 0-59
constexpr uint32_t kShaderSetMainVertexFirst = 1600;
constexpr uint32_t kShaderSetMainPixelFirst = 60;

// Pixel-shader slots read by the rest of the scene front end.
constexpr uint32_t kPsTexture = 61;
constexpr uint32_t kPsTextureReg24 = 63;
constexpr uint32_t kPsTextureA255 = 65;
constexpr uint32_t kPsSofdec = 106;  // "ps_sofdec": the movie planes' YUV-to-RGB conversion
constexpr uint32_t kPsGrayscale = 119;
constexpr uint32_t kPsRenderFb = 139;
constexpr uint32_t kPsDownSample = 161;

// The name of each slot; null for an empty particle slot.
const char* ShaderSetEffectName(uint32_t slot);
const char* ShaderSetVertexName(uint32_t slot);  // writes generated particle names into a per-thread buffer
const char* ShaderSetPixelName(uint32_t slot);
// The slot named `name` of the effects (kind 0), vertex shaders (1) or pixel shaders (2); -1 when none is.
// The names are fixed, so the tables are built once, on the first look-up.
int32_t ShaderSetFindSlot(int32_t kind, const char* name);

class CShaderSet {
public:
    // The loading callback: a negative result aborts the load.
    using LoadCallback = int32_t (*)();

    CShaderSet();
    virtual ~CShaderSet();
    CShaderSet(const CShaderSet&) = delete;
    CShaderSet& operator=(const CShaderSet&) = delete;

    // Loads everything from the two archives under the folder; true when every list completed.
    bool Load(LoadCallback callback, const char* folder = kShaderSetFolder);

    uint64_t Effect(uint32_t slot) const { return slot < kShaderSetEffects ? m_effects[slot] : 0; }
    int32_t VertexShader(uint32_t slot) const { return slot < kShaderSetVertexShaders ? m_vertexShaders[slot] : 0; }
    int32_t PixelShader(uint32_t slot) const { return slot < kShaderSetPixelShaders ? m_pixelShaders[slot] : 0; }

    // Effect handles keep all 64 bits: the effect's own slot is in bits 32-47, which a 32-bit value would
    // lose and with it the way to release the effect.
    uint64_t m_effects[kShaderSetEffects];
    int32_t m_vertexShaders[kShaderSetVertexShaders];
    int32_t m_pixelShaders[kShaderSetPixelShaders];

    // The stack of shadow-map blur values: the newest pushed node's value is in force; a node that is
    // unlinked gives the one before back.
    struct ShadowmapBlurNode {
        float value = 3.40282347e38f;
        ShadowmapBlurNode* prev = nullptr;
        ShadowmapBlurNode* next = nullptr;
        ShadowmapBlurNode() = default;
        ShadowmapBlurNode(const ShadowmapBlurNode&) = delete;
        ShadowmapBlurNode& operator=(const ShadowmapBlurNode&) = delete;
        ~ShadowmapBlurNode() { Unlink(); }
        bool IsLinked() const { return prev != nullptr; }
        void Unlink() {
            if (prev != nullptr) prev->next = next;
            if (next != nullptr) next->prev = prev;
            prev = next = nullptr;
        }
    };
    struct ShadowmapBlurStack {
        ShadowmapBlurNode head;
        ShadowmapBlurStack() = default;
        ShadowmapBlurStack(const ShadowmapBlurStack&) = delete;
        ShadowmapBlurStack& operator=(const ShadowmapBlurStack&) = delete;
        // The nodes still pushed outlive the stack: they are let go, not left pointing at it.
        ~ShadowmapBlurStack() {
            while (head.next != nullptr) head.next->Unlink();
        }
    };
    void PushShadowmapBlur(ShadowmapBlurNode* node) {
        if (node == nullptr) return;
        node->Unlink();
        node->prev = &m_shadowmapBlurs.head;
        node->next = m_shadowmapBlurs.head.next;
        if (node->next != nullptr) node->next->prev = node;
        m_shadowmapBlurs.head.next = node;
    }
    // The blur value in force, or the fallback when none is pushed.
    float ShadowmapBlur(float fallback) const {
        return m_shadowmapBlurs.head.next != nullptr ? m_shadowmapBlurs.head.next->value : fallback;
    }
    ShadowmapBlurStack m_shadowmapBlurs;
};

// The one shader set of the game, null while there is none.
extern CShaderSet* g_pShaderSet;
