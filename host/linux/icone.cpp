#include "icone.hpp"

// The PNG is assembled into .rodata as it stands; the assembler finds it
// through the -I option CMake gives this file.
asm(R"(
  .section .rodata
  .balign 16
  .hidden quintabel_icone_png
  .hidden quintabel_icone_png_fim
quintabel_icone_png:
  .incbin "icone.png"
quintabel_icone_png_fim:
  .previous
)");

extern "C" const unsigned char quintabel_icone_png[];
extern "C" const unsigned char quintabel_icone_png_fim[];

namespace quintabel {

std::span<const unsigned char> icone_png() { return {quintabel_icone_png, quintabel_icone_png_fim}; }

}  // namespace quintabel
