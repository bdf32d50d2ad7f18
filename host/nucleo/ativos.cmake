# Carried assets: the UI's build output (ui/dist) compressed with Brotli into a
# generated table that is linked into quintabel_nucleo, so the executables read
# nothing from disk at run time.

set(QUINTABEL_UI_DIST "${CMAKE_SOURCE_DIR}/ui/dist" CACHE PATH "UI build output carried by the host")

if(CMAKE_CROSSCOMPILING)
  # The tool runs here, at build time: a cross build takes it from a native one.
  if(NOT EXISTS "${QUINTABEL_EMBUTIR_ATIVOS}")
    message(FATAL_ERROR "QUINTABEL_EMBUTIR_ATIVOS must name embutir_ativos built for this machine")
  endif()
  add_executable(embutir_ativos IMPORTED)
  set_target_properties(embutir_ativos PROPERTIES IMPORTED_LOCATION "${QUINTABEL_EMBUTIR_ATIVOS}")
else()
  add_executable(embutir_ativos ${CMAKE_SOURCE_DIR}/host/ferramentas/embutir_ativos.cpp)
  target_link_libraries(embutir_ativos PRIVATE PkgConfig::BROTLI quintabel_avisos)
endif()

file(GLOB_RECURSE quintabel_arquivos_ui CONFIGURE_DEPENDS "${QUINTABEL_UI_DIST}/*")
if(NOT quintabel_arquivos_ui)
  message(WARNING "${QUINTABEL_UI_DIST} is empty: run `npm run build` in ui/ first "
                  "(scripts/compilar does). Without its page the window refuses to start.")
endif()

set(quintabel_ativos_gerados ${CMAKE_CURRENT_BINARY_DIR}/ativos_gerados.cpp)
add_custom_command(
  OUTPUT ${quintabel_ativos_gerados}
  COMMAND embutir_ativos ${QUINTABEL_UI_DIST} ${quintabel_ativos_gerados}
  DEPENDS embutir_ativos ${quintabel_arquivos_ui}
  COMMENT "Compressing the UI's files into the host"
  VERBATIM)

target_sources(quintabel_nucleo PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ativos.cpp ${quintabel_ativos_gerados})
target_include_directories(quintabel_nucleo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quintabel_nucleo PUBLIC PkgConfig::BROTLI)

if(BUILD_TESTING)
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
  add_executable(quintabel_ativos_teste ${CMAKE_SOURCE_DIR}/host/testes/ativos_test.cpp)
  target_include_directories(quintabel_ativos_teste PRIVATE ${CMAKE_SOURCE_DIR}/host)
  target_link_libraries(quintabel_ativos_teste PRIVATE quintabel_nucleo quintabel_avisos GTest::gtest_main)
  if(QUINTABEL_ANTES_DA_DESCOBERTA)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${QUINTABEL_ANTES_DA_DESCOBERTA})
  endif()
  gtest_discover_tests(quintabel_ativos_teste DISCOVERY_MODE ${QUINTABEL_DESCOBERTA_TESTES})
endif()
