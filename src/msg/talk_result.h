// The talk result flags that the message player sets. Minimal for now: no message player sets them yet.
#pragma once

inline bool GetTalkResultFlagA() { return false; }
inline bool GetTalkResultFlagB() { return false; }
