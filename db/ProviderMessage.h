#pragma once

#include <string>
#include <string_view>

namespace db {

// A provider's message as the layer passes it on: trailing blanks, control characters and
// full stops removed.
std::string providerMessage(std::string_view message);

} // namespace db
