#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbase {

// A connection string of `key=value` pairs separated by semicolons. Keys are matched without
// regard to letter case; a value may be enclosed in single or double quotes (a quote of the same
// kind inside is doubled), which keeps semicolons and outer blanks in it.
class ConnectionString {
public:
    // Throws DbaseError when the text is not a list of such pairs.
    explicit ConnectionString(std::string_view text);

    // The value of the last pair with this key, or nothing when there is none.
    std::optional<std::string> value(std::string_view key) const;


private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

} // namespace dbase
