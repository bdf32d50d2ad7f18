# The libraries of the Windows build. Debian ships them only for Linux, so the
# ones that need compiling are compiled here from sources that
# scripts/obter-fontes-windows fetched; the targets keep the Linux build's
# names, so the rest of the build does not tell the systems apart.

# nlohmann/json is header-only: Debian's headers, seen through a folder that
# holds nothing else (the rest of /usr/include is Linux's).
set(quintabel_cabecalhos ${CMAKE_BINARY_DIR}/cabecalhos)
file(MAKE_DIRECTORY ${quintabel_cabecalhos})
file(CREATE_LINK /usr/include/nlohmann ${quintabel_cabecalhos}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${quintabel_cabecalhos})

set(quintabel_terceiros ${CMAKE_SOURCE_DIR}/terceiros)
if(NOT EXISTS ${quintabel_terceiros}/brotli/c/dec/decode.c OR NOT EXISTS ${quintabel_terceiros}/httplib/httplib.h)
  message(FATAL_ERROR "Brotli or cpp-httplib sources missing: run scripts/obter-fontes-windows")
endif()

# Brotli: the program uses the decoder only (the page is compressed at build
# time, on Linux); the carried files' tests compress with the encoder.
file(GLOB quintabel_brotli_fontes ${quintabel_terceiros}/brotli/c/common/*.c ${quintabel_terceiros}/brotli/c/dec/*.c
     ${quintabel_terceiros}/brotli/c/enc/*.c)
add_library(brotli_estatico STATIC ${quintabel_brotli_fontes})
target_include_directories(brotli_estatico SYSTEM PUBLIC ${quintabel_terceiros}/brotli/c/include)
add_library(PkgConfig::BROTLI ALIAS brotli_estatico)

# cpp-httplib, header-only, over Winsock; Windows 10 is the oldest system served.
add_library(quintabel_httplib INTERFACE)
target_include_directories(quintabel_httplib SYSTEM INTERFACE ${quintabel_terceiros}/httplib)
target_compile_definitions(quintabel_httplib INTERFACE _WIN32_WINNT=0x0A00)
target_link_libraries(quintabel_httplib INTERFACE ws2_32)
add_library(PkgConfig::HTTPLIB ALIAS quintabel_httplib)

# GoogleTest from Debian's own sources of it (package googletest).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The page is compressed by the Linux build's own embutir_ativos.
set(QUINTABEL_EMBUTIR_ATIVOS "" CACHE FILEPATH "embutir_ativos built for this machine (scripts/compilar-windows gives it)")
