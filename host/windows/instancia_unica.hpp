#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "com.hpp"

namespace quintabel {

// One running Quintabel per data folder, as on Linux: two programs over one
// database would let a restore in one swap the file under the other.
//
// The owner holds a LockFileEx lock on instancia.trava in the data folder for
// as long as it runs; Windows drops it however the process ends, so a file
// left behind blocks nothing. A later start that finds the lock taken sets a
// named event of the owner's (its name derived from the folder) and ends; the
// owner then opens another window on the running program.
class InstanciaUnica {
  struct Chave {
    explicit Chave() = default;
  };

 public:
  // Takes `pasta` for this process. When another process owns it, asks that
  // one for a window, says on stderr what happened and answers nothing: the
  // caller ends without touching the database. When the lock cannot be taken
  // at all, says so and lets the start go on unguarded, as the database will
  // then fail to open and say why.
  static std::unique_ptr<InstanciaUnica> entrar(const std::filesystem::path& pasta);

  ~InstanciaUnica();
  InstanciaUnica(const InstanciaUnica&) = delete;
  InstanciaUnica& operator=(const InstanciaUnica&) = delete;

  // From now on a later start makes `mostrar` run (on a thread of its own).
  void atender(std::function<void()> mostrar);

  // Lets go of the folder before this process ends (a restart starts the
  // next one first).
  void liberar();

  InstanciaUnica(Chave, Alca trava, Alca pedido);

 private:
  Alca trava_;
  Alca pedido_;  // set by a later start
  Alca parar_;   // set by the destructor
  std::thread atendente_;
};

// The name of the event through which later starts reach the owner of `pasta`.
std::wstring nome_do_pedido(const std::filesystem::path& pasta);

}  // namespace quintabel
