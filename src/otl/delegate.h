// otl::delegate: a node of a callback chain bound to an object. Each node points to the next one;
// releasing a chain runs the nodes' release operations from the last node back to the first.
#pragma once

namespace otl {

class delegate {
public:
    delegate() = default;
    virtual ~delegate() = default;
    // Drops what the callback holds (its binding); the node itself is deleted separately.
    virtual void release() {}

    delegate(const delegate&) = delete;
    delegate& operator=(const delegate&) = delete;

    delegate* m_next = nullptr;
};

}  // namespace otl
