// The base of every golf component: components are deleted through it and driven by their owner, once a
// frame for the update and once per draw pass for the draw.
#pragma once

namespace mng_golf {

class CGolfBase {
public:
    virtual ~CGolfBase() = default;
    virtual void Draw() {}
    virtual void Update() {}
};

}  // namespace mng_golf
