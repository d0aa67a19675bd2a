#pragma once

#include "Layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace report {

// Reads a layout file ("look.frf"): XML, a <report> element carrying the format version.
class LayoutReader {
public:
    enum class Outcome {
        Read,    // the layout is in `layout`
        Newer,   // a format newer than ours: nothing was read
        Damaged  // the bytes are no sound layout
    };
    struct Result {
        Outcome outcome = Outcome::Damaged;
        Layout layout;
        std::vector<std::string> unknownKinds; // objects left out, their element names, once each
        std::string fault;                     // why the file was not read, with the line where it broke
    };

    static Result read(std::string_view bytes);

    // The text of a text object split into literal parts and bracketed expressions. "[[" is a
    // literal "["; brackets inside quotes belong to the expression. Throws ReportError when a
    // bracket is left open or an expression does not parse.
    static std::vector<TextPart> parseText(std::string_view text);
};

} // namespace report
