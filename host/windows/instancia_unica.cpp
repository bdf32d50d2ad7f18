/*
 * Gives one process at a time a data folder by locking a byte of a file in it; a process that
 * finds the lock taken signals the owner through a named event. entrar returns an owner, null once
 * another process holds the folder, or an object with empty handles when locking failed for some
 * other reason. atender then starts a thread that turns signals into calls of a callback, and
 * liberar stops that thread before closing the handles it waits on.
 */
#include "instancia_unica.hpp"

#include <iostream>
#include <system_error>

#include "nucleo/migracoes.hpp"
#include "nucleo/sistema.hpp"
#include "nucleo/sistema_operacional.hpp"
#include "windows/utf.hpp"

namespace quintabel {

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* arquivo_trava = L"instancia.trava";
constexpr int tentativas_de_pedido = 50;  // 100 ms apart

}  // namespace

// Event names are global to the session and cannot hold a path: the folder's
// canonical path, in lower case as Windows compares it, is hashed.
std::wstring nome_do_pedido(const fs::path& pasta) {
  std::error_code erro;
  fs::path canonica = fs::weakly_canonical(fs::absolute(pasta, erro), erro);
  // Without a canonical form the path is hashed as given, so both processes must then spell it
  // alike to meet.
  if (erro) canonica = pasta;
  std::wstring texto = canonica.native();
  CharLowerBuffW(texto.data(), static_cast<DWORD>(texto.size()));
  const std::string resumo = sha384(utf8_de(texto));
  static constexpr wchar_t digitos[] = L"0123456789abcdef";
  std::wstring nome = L"Local\\br.com.quintabel.app-mostrar-";
  // Sixteen bytes make 32 digits, high half first: 0xA7 gives "a7". perfil_da_janela cuts the last
  // eight characters, so the digits must stay at the end.
  for (std::size_t i = 0; i < 16; ++i) {
    const auto b = static_cast<unsigned char>(resumo[i]);
    nome += digitos[b >> 4];
    nome += digitos[b & 15];
  }
  return nome;
}

InstanciaUnica::InstanciaUnica(Chave, Alca trava, Alca pedido)
    : trava_(std::move(trava)), pedido_(std::move(pedido)), parar_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

std::unique_ptr<InstanciaUnica> InstanciaUnica::entrar(const fs::path& pasta) {
  const auto sem_garantia = [&](const std::string& motivo) {
    std::cerr << "aviso: não foi possível garantir que só um Quintabel use a pasta de dados " << texto_de_caminho(pasta)
              << " (" << motivo << ")\n";
    return std::make_unique<InstanciaUnica>(Chave{}, Alca(), Alca());
  };

  std::error_code erro;
  fs::create_directories(pasta, erro);
  if (erro) return sem_garantia(texto_erro_sistema(erro));
  // Not inherited: the browser this program starts must never hold the lock.
  Alca trava = assumir_alca(CreateFileW((pasta / arquivo_trava).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!trava) return sem_garantia(texto_erro_sistema(static_cast<int>(GetLastError())));

  // Zeroed, it places the one-byte lock at offset 0, which works even on an empty file.
  OVERLAPPED inicio{};
  if (!LockFileEx(trava.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &inicio)) {
    const DWORD codigo = GetLastError();
    if (codigo != ERROR_LOCK_VIOLATION && codigo != ERROR_IO_PENDING)
      return sem_garantia(texto_erro_sistema(static_cast<int>(codigo)));
    // The owner takes the lock a moment before it makes the event.
    const std::wstring nome = nome_do_pedido(pasta);
    bool pedido_feito = false;
    // Up to 50 waits of 100 ms, about five seconds in all.
    for (int tentativa = 0; tentativa < tentativas_de_pedido && !pedido_feito; ++tentativa) {
      const Alca evento(OpenEventW(EVENT_MODIFY_STATE, FALSE, nome.c_str()));
      if (evento) pedido_feito = SetEvent(evento.get());
      else Sleep(100);
    }
    std::cerr << "o Quintabel já está aberto com a pasta de dados " << texto_de_caminho(pasta)
              << (pedido_feito ? ": uma janela dele foi aberta." : ", mas não atendeu ao pedido de abrir uma janela.")
              << '\n';
    return nullptr;
  }

  // Auto-reset: a signal sent before atender runs stays pending, while several sent before the
  // thread wakes merge into one.
  Alca pedido(CreateEventW(nullptr, FALSE, FALSE, nome_do_pedido(pasta).c_str()));
  if (!pedido)
    std::cerr << "aviso: outra abertura do Quintabel não poderá abrir uma janela deste ("
              << texto_erro_sistema(static_cast<int>(GetLastError())) << ")\n";
  return std::make_unique<InstanciaUnica>(Chave{}, std::move(trava), std::move(pedido));
}

void InstanciaUnica::atender(std::function<void()> mostrar) {
  if (!pedido_ || !parar_) return;
  atendente_ = std::thread([this, mostrar = std::move(mostrar)] {
    // The stop event comes first because the lowest signalled index wins; a failed wait also ends
    // the loop.
    const HANDLE eventos[] = {parar_.get(), pedido_.get()};
    while (WaitForMultipleObjects(2, eventos, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) mostrar();
  });
}

void InstanciaUnica::liberar() {
  // The thread waits on raw handles, so it is joined before they close. A second call, as from the
  // destructor, finds nothing left to do.
  if (atendente_.joinable()) {
    SetEvent(parar_.get());
    atendente_.join();
  }
  pedido_.reset();
  trava_.reset();  // closing the handle drops the lock
}

InstanciaUnica::~InstanciaUnica() { liberar(); }

}  // namespace quintabel
