// The root pair of the baccarat manager: the manager is the one object with a frame step; its components
// carry only the mark of the game they belong to.
#pragma once

namespace mng_bakara {

template <typename T>
class CUnifyType {};

template <typename T>
class CUnify : public CUnifyType<T> {
public:
    virtual ~CUnify() = default;
    virtual void Update() = 0;
};

}  // namespace mng_bakara
