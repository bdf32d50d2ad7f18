# Turns the migration scripts into a C++ source (cmake -P). Inputs:
#   ENTRADAS: ;-list of .sql files named NNNN_description_words.sql
#   SAIDA: the .cpp to write
# The bytes are embedded unchanged, so the SHA-384 covers the exact file text.
set(corpo "")
set(tabela "")
set(indice 0)
foreach(arquivo IN LISTS ENTRADAS)
  get_filename_component(nome "${arquivo}" NAME_WE)
  if(NOT nome MATCHES "^([0-9]+)_(.+)$")
    message(FATAL_ERROR "migration name must be NNNN_description.sql: ${arquivo}")
  endif()
  math(EXPR versao "${CMAKE_MATCH_1}")
  string(REPLACE "_" " " descricao "${CMAKE_MATCH_2}")
  file(READ "${arquivo}" hex HEX)
  string(LENGTH "${hex}" tamanho)
  if(tamanho EQUAL 0)
    message(FATAL_ERROR "empty migration: ${arquivo}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND corpo "constexpr unsigned char script_${indice}[] = {${bytes}};\n")
  string(APPEND tabela "      {${versao}, \"${descricao}\", texto(script_${indice}, sizeof script_${indice})},\n")
  math(EXPR indice "${indice} + 1")
endforeach()
file(WRITE "${SAIDA}.novo" "// Generated from migrations/*.sql by embutir_migracoes.cmake. Do not edit.
#include \"migracoes.hpp\"

namespace quintabel {
namespace {
${corpo}
std::string texto(const unsigned char* dados, std::size_t n) { return std::string(reinterpret_cast<const char*>(dados), n); }
}  // namespace

const std::vector<Migracao>& migracoes_quintabel() {
  static const std::vector<Migracao> lista{
${tabela}  };
  return lista;
}

}  // namespace quintabel
")
file(COPY_FILE "${SAIDA}.novo" "${SAIDA}" ONLY_IF_DIFFERENT)
file(REMOVE "${SAIDA}.novo")
