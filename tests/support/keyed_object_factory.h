// Object factories for tests that spawn world objects: installed as g_ReactiveObjectFactory, they make a bare
// object with the asked key and position (the second also keeps the creation mode), without the object tables.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/reactive_object/reactive_object.h"

namespace zelk_test {

inline reactive_object* MakeKeyedObject(const uint8_t key[16], const EntityVec4& position, const float*, int32_t,
                                        int32_t, int32_t, int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    return o;
}

inline reactive_object* MakeKeyedObjectWithMode(const uint8_t key[16], const EntityVec4& position, const float* rotation,
                                                int32_t mode, int32_t a, int32_t b, int32_t extra) {
    reactive_object* o = MakeKeyedObject(key, position, rotation, mode, a, b, extra);
    o->request_mode = mode;
    return o;
}

// The same with the kind number set (some callers take an object only of a given kind).
template <int32_t Kind>
reactive_object* MakeKeyedObjectOfKind(const uint8_t key[16], const EntityVec4& position, const float* rotation,
                                       int32_t mode, int32_t a, int32_t b, int32_t extra) {
    reactive_object* o = MakeKeyedObjectWithMode(key, position, rotation, mode, a, b, extra);
    o->params.kind = Kind;
    return o;
}

}  // namespace zelk_test
