#pragma once

namespace bench {

// Makes the one QApplication the widget benchmarks need, offscreen unless a platform is set.
void ensureApplication();

} // namespace bench
