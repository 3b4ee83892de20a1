// The sky dome from a single-scattering model of a thin atmosphere: for every vertex of a screen grid the
// light scattered towards the eye along the viewing ray, with two phase terms around the sun, extinction per
// colour and an ambient floor. One object at a time; the cloud action draws it before the cloud layers.
#pragma once

#include <cstddef>
#include <cstdint>

class EffectSolarCycle;
class EffectScreenGrid;

// 31 words of 32 bits.
struct EffectSkyScatterParams {
    float PlanetRadius, AtmosphereHeight;
    float ScatterColour[3];
    float reserved5;
    float PhaseColour[3];
    float Phase1Scale, Phase1G, Phase2Scale, Phase2G;
    float Transmittance[3];
    float PathScale;
    float SunDirection[3];
    float SunColour[3];
    float SunIntensity;
    float AmbientColour[3];
    int32_t GridColumns, GridRows;
    int32_t ShaderVariant;
    uint32_t reserved30;
};
static_assert(sizeof(EffectSkyScatterParams) == 124);
constexpr size_t kSkyScatterParamWords = 31;
// Grids beyond this many vertex columns or rows are refused (the screen grid's indices are 16-bit).
constexpr int32_t kSkyScatterMaxGridSide = 255;

// Reads a record of 31 words in the given byte order; false when the block is shorter or the grid size is
// outside 1..kSkyScatterMaxGridSide.
bool ReadSkyScatterParams(EffectSkyScatterParams* out, const void* data, size_t size, bool bigEndian);

// (b x (1 + g^2 + 1.9996954 g)^1.5 / 1.9996954, 1 + g^2, -2g, 0).
void MakeSkyScatterPhase(float* out4, float scale, float g);

class EffectSkyScatter {
public:
    EffectSkyScatter();
    virtual ~EffectSkyScatter();
    EffectSkyScatter(const EffectSkyScatter&) = delete;
    EffectSkyScatter& operator=(const EffectSkyScatter&) = delete;

    // Blend preset 2 and depth mode 1, then the sky pass.
    virtual void Draw();

    bool Init(const EffectSkyScatterParams& params);
    // Null when it cannot be made or initialised, and while another object exists.
    static EffectSkyScatter* Create(const EffectSkyScatterParams& params);
    void SetParams(const EffectSkyScatterParams& params);
    static const EffectSkyScatterParams& GetDefaultParams();
    static void FillDefaultParams(EffectSkyScatterParams* params);
    void SetSun(const EffectSolarCycle& cycle);
    void GetLighting(float* sunDirection4, float* ambient4, float* total4) const;
    void EvaluateColour(float* out4, const float* direction) const;
    // The length of the path through the shell for a view whose up component is y.
    float PathLength(float y) const;
    static void DrawInstance();
    static void DestroyInstance();
    void DrawSkyPass();
    // Blend preset 0 and depth mode 3, then the sky pass into the six faces of cube target `target`,
    // `argument` passed through with each face; view, projection and target restored.
    void DrawToCube(int32_t target, int32_t argument);

    static EffectSkyScatter*& Instance();

    const EffectSkyScatterParams& Params() const { return m_params; }
    const EffectScreenGrid* Grid() const { return m_grid; }
    const float* Phase1() const { return m_phase1; }
    const float* Phase2() const { return m_phase2; }

protected:
    EffectSkyScatterParams m_params;
    EffectScreenGrid* m_grid = nullptr;
    float m_phase1[4] = {};
    float m_phase2[4] = {};
};
