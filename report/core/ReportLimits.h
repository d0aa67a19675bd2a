#pragma once

#include <cstddef>
#include <cstdint>

// The one set of limits the layout reader, the band engine and the prepared-page encoder and
// decoder agree on: what the reader accepts can be built, shown, saved and loaded again.
namespace report::limits {

// Every coordinate of a prepared page lies within +-kMaxMm of its top left corner: the reader
// checks that pages and object positions, sub-reports' offsets added up, keep inside it, and the
// band engine cuts a stretched text's height to it.
inline constexpr double kMaxMm = 10000;                    // ten metres: beyond any paper
// Points; a line of the largest font stays far inside one page's limits.
inline constexpr double kMaxFontPt = 1000;
inline constexpr std::int64_t kMaxHundredths = 1000000;    // the same ten metres on a prepared page
static_assert(kMaxHundredths == static_cast<std::int64_t>(kMaxMm * 100));
static_assert(kMaxFontPt / 72 * 25.4 * 2 < kMaxMm);
inline constexpr int kMaxSubReportDepth = 8;
// A prepared page holds what a real page can show: one text at most a dense sheet of small
// Chinese characters, and the whole page, its commands and texts, a few dozen such sheets.
// The band engine refuses to build more and the reader refuses to load more, so painting or
// finding on a page is bounded whatever file is opened.
inline constexpr std::size_t kMaxTextBytes = 64u << 10;
inline constexpr std::size_t kMaxPageBytes = 512u << 10;
inline constexpr int kPagesPerBlock = 64;                  // pages packed together
inline constexpr std::uint32_t kMaxBlockBytes = kPagesPerBlock * kMaxPageBytes; // one unpacked block
// The band engine's budget: steps (bands and objects worked out, variables, rows, pages) may
// grow with the rows the data sets hold, not with how often a layout repeats itself.
inline constexpr long long kBuildStepsBase = 1000000;
inline constexpr long long kBuildStepsPerRow = 200;
inline constexpr long long kBuildStepsPerPage = 100;
inline constexpr double kMinBandRoomMm = 1;                 // what a page must leave for its bands
// Levels of one expression, counted both as parser recursion and as tree height: a chain of
// 50,000 "not" or "1+1+...+1" is refused instead of overflowing the stack when parsed, evaluated
// or freed.
inline constexpr int kMaxExpressionDepth = 256;

} // namespace report::limits
