#pragma once

#include <span>

namespace quintabel {

// The window's icon, icone.png, carried in the executable.
std::span<const unsigned char> icone_png();

}  // namespace quintabel
