#pragma once

namespace bench {

// Makes the one QApplication the widget benchmarks need, offscreen unless a platform is set.
void ensureApplication();

// Frees that application, if one was made; main() calls it before the process's static objects
// go, which Qt's own statics need.
void releaseApplication();

} // namespace bench
