// A one-call inflater for whole zlib streams (two header bytes, deflate blocks, Adler-32 trailer) whose
// output size is known in advance, as in the packed chunks of the archive formats. It decodes with
// two-level tables and a 64-bit bit buffer instead of zlib's resumable state machine, and gives the same
// answers as zlib's inflate with a full window: the same streams are accepted, the same bytes produced.
#pragma once

#include <cstdint>

namespace vqd {

// Inflates one zlib stream into `output`. True when the header is valid (no preset dictionary), every
// block is well formed, the stream ends having produced exactly `raw` bytes and its Adler-32 check
// matches; bytes after the trailer are ignored. A stream that is cut short, reaches back before its own
// output or would write past `raw` is refused; `output` then holds whatever was decoded so far.
bool inflate_zlib_exact(uint8_t* output, uint32_t raw, const uint8_t* input, uint32_t length);

}  // namespace vqd
