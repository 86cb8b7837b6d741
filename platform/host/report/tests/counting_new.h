// Counts the allocations of the test binary between Start and Stop.
#pragma once

namespace countingnew {
void Start();
// The number of allocations since Start.
long Stop();
}  // namespace countingnew
