#pragma once

#include <cstddef>
#include <cstdint>

// The one set of limits the layout reader, the band engine and the prepared-page encoder and
// decoder agree on: what the reader accepts can be built, shown, saved and loaded again.
namespace report::limits {

inline constexpr double kMaxMm = 10000;                    // ten metres: beyond any paper
inline constexpr std::int64_t kMaxHundredths = 1000000;    // the same ten metres on a prepared page
inline constexpr int kMaxSubReportDepth = 8;
inline constexpr std::uint32_t kMaxBlockBytes = 256u << 20; // one unpacked block of pages

} // namespace report::limits
