/*
 * Trims spaces, full stops, control bytes and DEL from a message's end only, so "Table
 * locked.\r\n" becomes "Table locked".
 */
#include "ProviderMessage.h"

namespace db {

std::string providerMessage(std::string_view message)
{
    while (!message.empty()) {
        const auto c = static_cast<unsigned char>(message.back());
        if (c == ' ' || c == '.' || c < 0x20 || c == 0x7F)
            message.remove_suffix(1);
        else
            break;
    }
    return std::string(message);
}

} // namespace db
