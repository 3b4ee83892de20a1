// The conversation action's services that need the talk database's markers and prompt, which are not built
// yet. Minimal for now (talk markers): the popups' refresh and the detector targets do nothing.
#include "src/msg/ccc.h"

void CCCC::DestroyAllPopups() { CloseAllPopups(); }
void CCCC::RefreshPopups() {}
void CCCC::ScanDetectorTargets() {}
