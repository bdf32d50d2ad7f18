// The core's system calls on Linux (and any POSIX system).
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "descritor.hpp"
#include "migracoes.hpp"
#include "resposta.hpp"
#include "sistema.hpp"
#include "sistema_operacional.hpp"

namespace quintabel {

// The result is the raw digest, 48 bytes that may include zeros, not hexadecimal text.
std::string sha384(const std::string& texto) {
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(texto.data(), texto.size(), resumo, &tamanho, EVP_sha384(), nullptr) != 1)
    throw Falha{"não foi possível calcular o SHA-384"};
  return std::string(reinterpret_cast<const char*>(resumo), tamanho);
}

}  // namespace quintabel

namespace quintabel::so {

namespace fs = std::filesystem;

std::string mensagem_de_erro(int codigo) { return std::error_code(codigo, std::system_category()).message(); }

fs::path caminho_de_texto(std::string_view texto) { return fs::path(std::string(texto)); }

std::string texto_nativo(const fs::path& caminho) { return caminho.native(); }

bool mesmo_nome(const fs::path& a, const fs::path& b) { return a == b; }

void gravar_arquivo_novo(const fs::path& caminho, std::span<const std::uint8_t> dados) {
  // O_EXCL makes the open fail when the name is taken. That failure is thrown before the try
  // block, so the cleanup there never unlinks a file that already existed.
  Descritor fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.valido()) throw Falha{texto_erro_sistema(errno)};
  try {
    std::size_t escrito = 0;
    // write may take fewer bytes than offered: if 4096 of 10000 are taken, the next call offers
    // the 5904 from offset 4096. With empty data the loop is skipped and an empty file is still
    // synced.
    while (escrito < dados.size()) {
      const ssize_t n = ::write(fd.get(), dados.data() + escrito, dados.size() - escrito);
      // An interrupted call wrote nothing, so the same range is offered again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Falha{texto_erro_sistema(errno)};
      escrito += static_cast<std::size_t>(n);
    }
    // write may leave the data in the kernel's cache; a disk error can first show here.
    if (::fsync(fd.get()) != 0) throw Falha{texto_erro_sistema(errno)};
    // close can also report a late write error, so its result decides success too.
    if (fd.fechar() != 0) throw Falha{texto_erro_sistema(errno)};
  } catch (...) {
    fd.fechar();
    ::unlink(caminho.c_str());
    // The error text was taken from errno before the cleanup could change it, so the caller gets
    // the first failure.
    throw;
  }
}

std::optional<std::string> criar_arquivo_vazio(const fs::path& caminho) {
  const Descritor fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valido()) return texto_erro_sistema(errno);
  return std::nullopt;
}

std::optional<std::string> erro_ao_ler(const fs::path& caminho) {
  const Descritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valido()) return texto_erro_sistema(errno);
  return std::nullopt;
}

int substituir_arquivo(const fs::path& origem, const fs::path& destino) {
  // rename does not cross file systems: with the two paths on different ones it changes nothing
  // and the answer is EXDEV.
  return ::rename(origem.c_str(), destino.c_str()) == 0 ? 0 : errno;
}

int apagar_arquivo(const fs::path& caminho) {
  // The || binds tighter than the ?:, so both a removal and ENOENT answer 0.
  return ::unlink(caminho.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

void acrescentar_ao_arquivo(const fs::path& caminho, std::string_view texto) {
  // O_APPEND moves to the current end at every write, so text another writer added meanwhile is
  // not overwritten.
  const Descritor fd(::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!fd.valido()) return;
  std::size_t escrito = 0;
  while (escrito < texto.size()) {
    const ssize_t n = ::write(fd.get(), texto.data() + escrito, texto.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    // Zero also ends the loop, which would otherwise repeat without progress; what was already
    // written stays.
    if (n <= 0) break;
    escrito += static_cast<std::size_t>(n);
  }
}

std::tm hora_local(std::time_t instante) {
  std::tm partes{};
  // Fills the caller's own struct, where localtime would share one static buffer between threads.
  localtime_r(&instante, &partes);
  return partes;
}

std::uint64_t id_do_processo() { return static_cast<std::uint64_t>(::getpid()); }

void bytes_aleatorios(std::span<unsigned char> destino) {
  std::ifstream fonte("/dev/urandom", std::ios::binary);
  // read fails when fewer bytes arrive than asked for, so a partly filled buffer throws.
  if (!fonte.read(reinterpret_cast<char*>(destino.data()), static_cast<std::streamsize>(destino.size()))) {
    throw std::runtime_error("não foi possível ler /dev/urandom");
  }
}

}  // namespace quintabel::so
