/*
 * Stands in for the desktop with two lists under one mutex: answers queued in advance, which the
 * dialog methods consume, and a log of shell operations, which a test reads back. Answers must be
 * queued before the dialog is asked for, since a dialog call never waits for one.
 */
#include "plataforma_dupla.hpp"

#include <utility>

namespace quintabel {

PlataformaDupla::PlataformaDupla(std::function<void()> ao_reiniciar) : ao_reiniciar_(std::move(ao_reiniciar)) {}

void PlataformaDupla::enfileirar_resposta(std::optional<std::string> resposta) {
  const std::lock_guard trava(mutex_);
  respostas_.push_back(std::move(resposta));
}

Json PlataformaDupla::chamadas_shell() const {
  const std::lock_guard trava(mutex_);
  return chamadas_;
}

// All three dialog methods draw from this one queue, so answers go out in the order of the calls,
// whichever dialog asks. A queued nullopt also reads as a cancel, but uses up its place.
std::optional<std::string> PlataformaDupla::proxima_resposta() {
  const std::lock_guard trava(mutex_);
  if (respostas_.empty()) return std::nullopt;  // nothing queued: the user cancelled
  auto resposta = std::move(respostas_.front());
  respostas_.pop_front();
  return resposta;
}

void PlataformaDupla::registrar(Json chamada) {
  const std::lock_guard trava(mutex_);
  chamadas_.push_back(std::move(chamada));
}

std::optional<std::string> PlataformaDupla::escolher_arquivo(const std::string&, const std::vector<FiltroArquivo>&) {
  return proxima_resposta();
}

std::optional<std::string> PlataformaDupla::escolher_pasta(const std::string&) { return proxima_resposta(); }

std::optional<std::string> PlataformaDupla::salvar_arquivo(const std::string&, const std::string&,
                                                           const std::vector<FiltroArquivo>&) {
  return proxima_resposta();
}

void PlataformaDupla::abrir_endereco(const std::string& endereco) {
  registrar({{"op", "abrir_endereco"}, {"endereco", endereco}});
}

void PlataformaDupla::abrir_arquivo(const std::string& caminho) {
  registrar({{"op", "abrir_arquivo"}, {"caminho", caminho}});
}

void PlataformaDupla::mostrar_na_pasta(const std::vector<std::string>& caminhos) {
  registrar({{"op", "mostrar_na_pasta"}, {"caminhos", caminhos}});
}

// The process stays: the router runs the start hook again, which completes the
// staged restore as a new process would.
void PlataformaDupla::reiniciar() {
  // An empty callback makes a restart do nothing. The mutex is not held here, so the callback may
  // call back into this object.
  if (ao_reiniciar_) ao_reiniciar_();
}

}  // namespace quintabel
