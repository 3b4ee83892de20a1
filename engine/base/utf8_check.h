// The test that tells the engine's two narrow encodings apart: true when a text is taken as UTF-8,
// false when it is taken as Shift-JIS. It belongs to the UI toolkit's text services; it lives at the
// bottom of the engine because the formatter and the string entries decide with it.
#pragma once

bool IsValidUtf8(const char* text);
