// A conversation action without the child managers it makes: for tests whose world brings its own fighter,
// wanderer and placement managers and uses the conversation action only for its talk state.
#pragma once

#include "src/msg/ccc.h"

namespace zelk_test {

// Runs `make` (which creates the conversation action) with the child managers turned off.
template <class Make>
CCCC* BareConversation(Make make) {
    CCCC::s_createChildManagers = false;
    CActionBase* action = make();
    CCCC::s_createChildManagers = true;
    return dynamic_cast<CCCC*>(action);
}

}  // namespace zelk_test
