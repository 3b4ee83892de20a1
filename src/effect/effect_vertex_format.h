// A holder of the shared cache of the effect vertex formats: the cache lives while at least one holder
// exists. Minimal for now: the formats themselves are not made; only the holders are counted.
#pragma once

#include <cstdint>

class EffectVertexFormatRef {
public:
    EffectVertexFormatRef() { ++Holders(); }
    ~EffectVertexFormatRef() { --Holders(); }
    EffectVertexFormatRef(const EffectVertexFormatRef&) = delete;
    EffectVertexFormatRef& operator=(const EffectVertexFormatRef&) = delete;

    static int32_t& Holders() {
        static int32_t holders = 0;
        return holders;
    }
};
