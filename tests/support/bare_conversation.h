// A conversation action without the child managers it creates: for tests whose world brings its own
// fighter, wanderer and placement managers and uses the conversation action only for its talk state.
#pragma once

#include "src/msg/ccc.h"

namespace zelk_test {

inline CCCC* BareConversation(CActionBase* action) {
    auto* c = dynamic_cast<CCCC*>(action);
    if (c != nullptr)
        while (CActionBase* child = c->GetFirstChild()) child->DestroyNow();
    return c;
}

}  // namespace zelk_test
