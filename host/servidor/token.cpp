/*
 * Produces random hex tokens and compares two texts byte by byte, keeping no state between calls.
 */
#include "token.hpp"

#include <array>

#include "nucleo/sistema_operacional.hpp"

namespace quintabel {

std::string gerar_token() {
  std::array<unsigned char, 32> bytes{};
  so::bytes_aleatorios(bytes);
  static constexpr char digitos[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    // The high half goes first, so byte 0x3f becomes "3f".
    token += digitos[b >> 4];
    token += digitos[b & 0xf];
  }
  return token;
}

bool tokens_iguais(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned diferenca = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Differences pile up across the whole length; a single unequal bit leaves the result nonzero.
    diferenca |= static_cast<unsigned>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  }
  return diferenca == 0;
}

}  // namespace quintabel
