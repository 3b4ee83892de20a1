// Asks the open message window, if any, to redraw its text. Minimal for now: there is no window.
#pragma once

inline void RefreshOpenMessageWindow() {}
