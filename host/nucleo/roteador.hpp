#pragma once

#include <memory>
#include <string_view>

#include "pastas.hpp"
#include "plataforma.hpp"
#include "resposta.hpp"

namespace quintabel {

// The one entry point for everything the page may ask of the host: the host
// commands, the SQL bridge, the file dialogs, the shell operations, the
// version query and the start notice (message format in host/PROTOCOLO.md).
// Anything else is refused with a failure text and has no effect.
class Roteador {
 public:
  Roteador(Pastas pastas, Plataforma& plataforma);
  ~Roteador();
  Roteador(const Roteador&) = delete;
  Roteador& operator=(const Roteador&) = delete;

  // Called on the UI thread in arrival order. Host commands, dialogs, shell
  // operations and the version query answer before this returns; SQL operations
  // answer later from a worker thread. `responder` is called exactly once.
  void tratar(std::string_view pedido, Responder responder);

  // Start hook: completes a staged restore and writes the start line. Never
  // throws. Must run before the first request is served. A restore it could
  // not complete is logged, and its notice is the answer to the page's first
  // "aviso_de_inicio" request (later ones answer null).
  void ao_iniciar();

  // A page (re)loaded: transactions the previous page left open are rolled back.
  void pagina_carregada();

  // Closes every pooled connection (the last one checkpoints the WAL). A later
  // load opens the database again.
  void encerrar();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quintabel
