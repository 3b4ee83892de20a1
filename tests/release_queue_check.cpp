// Linked into every test program: the test that leaves entries in the render release queue fails there,
// named, instead of a later test tripping over objects long gone.
#include "tests/support/release_queue_check.h"

namespace {
const bool g_releaseQueueCheckRegistered = zelk_test::RegisterReleaseQueueCheck();
}  // namespace
