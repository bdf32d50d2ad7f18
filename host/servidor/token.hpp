#pragma once

#include <string>
#include <string_view>

namespace quintabel {

// 32 bytes from the system's random source as 64 hex digits. Throws
// std::runtime_error when the random source cannot be read.
std::string gerar_token();

// Compares in time that does not depend on where the texts differ.
bool tokens_iguais(std::string_view a, std::string_view b);

}  // namespace quintabel
