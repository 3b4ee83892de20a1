// The cloud layers and the sky scattering of the weather and environment effects, and the noise texture
// that cloud layers and procedural water maps scroll. The cloud action (56) advances and draws them.
// Minimal for now: a cloud layer and the sky scattering draw nothing of their own; the noise texture is an
// unfilled 128 x 128 render texture.
#pragma once

#include <cstdint>

#include "engine/gs/target_packets.h"
#include "src/otl/link.h"
#include "src/stage/cloud_sea.h"

class EffectCloud {
public:
    // The noise block: seed, octaves, persistence, scale and the two noise parameters a and b.
    struct NoiseParams {
        int32_t seed;
        int32_t octaves;
        float persistence;
        float scale;
        float a, b;
    };

    // The noise texture's id, -1 when it could not be made.
    static int32_t CreateNoiseTexture(const NoiseParams& /*params*/) {
        return vqd::gs_create_render_texture(128, 128, nullptr, 0x8110ED57u, 1, "EffectCloud::CreateNoiseTexture");
    }

    // A new layer joins the front of the process-wide list (and makes sure the cloud action runs it); it
    // leaves the list when destroyed.
    EffectCloud() : m_link(this) {
        m_link.insert_after(List());
        EnsureCloudAction();
    }
    virtual ~EffectCloud() = default;
    EffectCloud(const EffectCloud&) = delete;
    EffectCloud& operator=(const EffectCloud&) = delete;

    virtual void Update(float /*dt*/) {}
    virtual void Draw() {}

    // The live cloud layers, newest first.
    static EffectCloud* First() { return List().next_owner(); }
    EffectCloud* Next() const { return m_link.next_owner(); }

private:
    static otl::link<EffectCloud>& List() {
        static otl::link<EffectCloud> head;
        return head;
    }
    otl::link<EffectCloud> m_link;
};

// The sky scattering: one at a time, drawn before the cloud layers.
class EffectSkyScatter {
public:
    EffectSkyScatter() {
        Instance() = this;
        EnsureCloudAction();
    }
    virtual ~EffectSkyScatter() {
        if (Instance() == this) Instance() = nullptr;
    }
    EffectSkyScatter(const EffectSkyScatter&) = delete;
    EffectSkyScatter& operator=(const EffectSkyScatter&) = delete;

    virtual void Draw() {}

    static EffectSkyScatter*& Instance() {
        static EffectSkyScatter* instance = nullptr;
        return instance;
    }
};
