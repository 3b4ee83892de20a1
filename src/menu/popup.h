// The common popup stack. Minimal for now: no popup is ever open.
#pragma once

class CActionBase;

inline bool IsPopupOpen() { return false; }
inline CActionBase* GetTopPopup() { return nullptr; }
