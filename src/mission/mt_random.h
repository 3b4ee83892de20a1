// The gameplay random generator: MT19937, seeded once at game initialisation.
#pragma once

#include <cstdint>
#include <random>

class CMtRandom {
public:
    // The published MT19937 initialisation (multiplier 1812433253) from a 32-bit seed.
    void Seed(uint32_t seed) { m_engine.seed(seed); }
    uint32_t Next() { return static_cast<uint32_t>(m_engine()); }

private:
    std::mt19937 m_engine;
};

inline CMtRandom* g_pMtRandom = nullptr;
