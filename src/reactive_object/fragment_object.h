// The fragment a broken reactive object leaves: made by the factory when a fragment is asked for. Minimal
// for now (reactive objects' fragments): the class and its entity name; its behaviour is not built.
#pragma once

#include "src/reactive_object/special_objects.h"

class fragment_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "fragment_object";
    explicit fragment_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
};
