#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gio/gio.h>

#include "gobjeto.hpp"
#include "nucleo/descritor.hpp"

namespace quintabel {

// One running Quintabel per data folder. Two windows over one database would
// let a restore in one swap the file under the other, whose later work would be
// lost without a word.
//
// The process that holds an flock on instancia.trava in the data folder owns
// the folder for as long as it runs. The kernel drops the lock however the
// process ends, so a file left behind by a crash never blocks a start. The owner
// listens on instancia.socket in the same folder; a later start connects there,
// asks the owner to bring its window to the front and ends.
class InstanciaUnica {
  struct Chave {
    explicit Chave() = default;
  };

 public:
  // Takes the data folder `pasta` for this process. When another process owns
  // it, asks that one to show its window, writes to stderr what happened and
  // returns nothing: the caller ends with status 0 without touching the
  // database. When the lock cannot be taken at all (a folder that cannot be
  // created or written), says so on stderr and lets the start go on unguarded,
  // as the database will then fail to open and say why.
  static std::unique_ptr<InstanciaUnica> entrar(const std::filesystem::path& pasta);

  ~InstanciaUnica();
  InstanciaUnica(const InstanciaUnica&) = delete;
  InstanciaUnica& operator=(const InstanciaUnica&) = delete;

  // From now on a later start makes the main loop call `mostrar` with that
  // start's startup-notification id ("" when it brought none).
  void atender(std::function<void(const std::string& id_inicio)> mostrar);

  // Only entrar builds one.
  InstanciaUnica(Chave, std::filesystem::path pasta, Descritor trava);

 private:
  void escutar();
  static gboolean ao_conectar(GSocketService*, GSocketConnection* conexao, GObject*, gpointer dona);
  static void ao_ler(GObject* entrada, GAsyncResult* resultado, gpointer leitura);

  std::filesystem::path pasta_;
  Descritor trava_;
  ObjetoG<GSocketService> servico_;
  ObjetoG<GCancellable> cancelar_;
  std::function<void(const std::string&)> mostrar_;
};

}  // namespace quintabel
