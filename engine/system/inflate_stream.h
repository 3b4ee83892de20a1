// A one-call inflater for whole zlib streams (two header bytes, deflate blocks, Adler-32 trailer) whose
// output size is known in advance, as in the packed chunks of the archive formats. It gives the same
// verdicts as zlib's inflate with a full window: a stream is accepted only when it is well formed, ends
// having produced exactly the expected bytes and its check matches.
#pragma once

#include <cstdint>

namespace vqd {

// Inflates one zlib stream into `output`. True when the header is valid (no preset dictionary), every
// block is well formed, the stream ends having produced exactly `raw` bytes and its Adler-32 check
// matches; bytes after the trailer are ignored. A stream that is cut short, reaches back before its own
// output or would write past `raw` is refused; nothing is ever written past `raw` bytes, and on a refusal
// the contents of `output` are unspecified.
bool inflate_zlib_exact(uint8_t* output, uint32_t raw, const uint8_t* input, uint32_t length);

}  // namespace vqd
