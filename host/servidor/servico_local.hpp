#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "despachante.hpp"
#include "nucleo/plataforma_dupla.hpp"
#include "nucleo/roteador.hpp"

namespace quintabel {

struct OpcoesServico {
  // Refuses a request whose Origin header names another origin than this
  // service's own. The Windows program, whose only way in this is, asks for
  // it; the development server does not, as Vite's dev server sends its own.
  bool so_origem_propria = false;
  // When given, POST /teste/dialogo and GET /teste/shell reach this double.
  PlataformaDupla* dupla = nullptr;
  // When given (with the double), POST /teste/encerrar calls it: a test ends
  // the program as its user does, where no signal can ask for that.
  std::function<void()> ao_pedir_fim;
};

// The router and the carried page over HTTP on 127.0.0.1, shared by the
// loopback development server and the Windows program. Every request must
// name this address as its Host and carry the token, in the
// X-Quintabel-Token header or in the HttpOnly, SameSite=Strict cookie that
// the entry address (/?token=...) sets once; anything else gets 403.
// Requests reach the router through `despachante`, one at a time.
class ServicoLocal {
 public:
  ServicoLocal(Roteador& roteador, Despachante& despachante, std::string token, OpcoesServico opcoes = {});
  ~ServicoLocal();
  ServicoLocal(const ServicoLocal&) = delete;
  ServicoLocal& operator=(const ServicoLocal&) = delete;

  // Binds 127.0.0.1 on `porta` (any free port when 0). Answers the port, or
  // nothing when it could not.
  std::optional<int> vincular(int porta);

  // Serves until parar() is called; parar may come before or while it runs,
  // from any thread.
  void servir();
  void parar();

  // http://127.0.0.1:PORT/?token=TOKEN: where the page's window goes first.
  std::string endereco_de_entrada() const;
  // http://127.0.0.1:PORT
  std::string origem() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quintabel
