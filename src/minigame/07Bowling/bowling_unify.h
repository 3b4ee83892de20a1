// The singleton scheme of the bowling objects: the process-wide slots, the base of every object of a
// manager's family (the pointer to its manager) and the base of the singleton itself.
#pragma once

#include <cstdint>

namespace mng_bowling {

// The process-wide singleton slots the bowling objects use; an empty slot means the object does not exist.
enum EUnifySlot : int32_t {
    kUnifyGameManager = 0,
    kUnifyTestPhysics = 1,
    kUnifyCapturingManager = 2,
    kUnifySoundManager = 3,
    kUnifySlots = 4,
};
void*& UnifySlot(int32_t slot);

// Base of every object of a manager's family: the pointer to the owning manager.
template <typename M>
class CUnifyType {
public:
    explicit CUnifyType(M* manager = nullptr) : m_manager(manager) {}
    M* GetManager() const { return m_manager; }

protected:
    M* m_manager;
};

// Base of the singleton itself.
template <typename M>
class CUnify : public CUnifyType<M> {
public:
    CUnify() : CUnifyType<M>(nullptr) {}
    virtual ~CUnify() = default;
    virtual void Destroy() {}
    virtual void Update() = 0;
};

}  // namespace mng_bowling
