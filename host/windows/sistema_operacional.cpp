// The core's system calls on Windows: Win32 file calls with UTF-16 paths,
// CNG (bcrypt) for the SHA-384 and the random bytes.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "migracoes.hpp"
#include "resposta.hpp"
#include "sistema.hpp"
#include "sistema_operacional.hpp"
#include "windows/utf.hpp"

namespace quintabel {

// CNG's algorithm handles are opened once per call: the digest runs once per
// migration at start, so caching them would buy nothing.
std::string sha384(const std::string& texto) {
  // One message serves every step; the NTSTATUS of the failed call is not reported.
  const auto falhou = [] { return Falha{"não foi possível calcular o SHA-384"}; };
  BCRYPT_ALG_HANDLE algoritmo = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algoritmo, BCRYPT_SHA384_ALGORITHM, nullptr, 0))) throw falhou();
  // Declared before the hash's owner, so it is destroyed after it: the hash goes first, then the
  // provider it came from.
  const std::unique_ptr<void, decltype([](void* a) { BCryptCloseAlgorithmProvider(a, 0); })> dono_algoritmo(algoritmo);
  BCRYPT_HASH_HANDLE resumo = nullptr;
  // With no buffer given, CNG allocates the hash object's memory itself and frees it in
  // BCryptDestroyHash.
  if (!BCRYPT_SUCCESS(BCryptCreateHash(algoritmo, &resumo, nullptr, 0, nullptr, 0, 0))) throw falhou();
  const std::unique_ptr<void, decltype([](void* h) { BCryptDestroyHash(h); })> dono_resumo(resumo);
  // BCryptHashData takes at most ULONG bytes at a time.
  std::size_t feito = 0;
  // Runs once even for empty text, with a part of 0 bytes. A text of 2.5 GiB goes in three parts:
  // 1 GiB, 1 GiB and 0.5 GiB.
  do {
    const auto parte = static_cast<ULONG>(std::min<std::size_t>(texto.size() - feito, 1u << 30));
    // The const_cast only satisfies the signature; BCryptHashData reads the input and does not
    // change it.
    auto* dados = reinterpret_cast<PUCHAR>(const_cast<char*>(texto.data() + feito));
    if (!BCRYPT_SUCCESS(BCryptHashData(resumo, dados, parte, 0))) throw falhou();
    feito += parte;
  } while (feito < texto.size());
  // 384 bits are 48 bytes. The result is the raw digest, not hexadecimal text.
  std::string saida(48, '\0');
  if (!BCRYPT_SUCCESS(BCryptFinishHash(resumo, reinterpret_cast<PUCHAR>(saida.data()), 48, 0))) throw falhou();
  return saida;
}

}  // namespace quintabel

namespace quintabel::so {

namespace fs = std::filesystem;

namespace {

struct FecharArquivo {
  void operator()(HANDLE h) const {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
};
using Arquivo = std::unique_ptr<void, FecharArquivo>;

// Sharing everything keeps this handle from stopping others who read, write, rename or delete the
// file meanwhile.
Arquivo abrir(const fs::path& caminho, DWORD acesso, DWORD criacao) {
  HANDLE h = CreateFileW(caminho.c_str(), acesso, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         criacao, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null; mapping it to null
  // lets callers test with `!arquivo`.
  return Arquivo(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// WriteFile may take less than it was given, so the loop goes on from what was written. A write of
// 0 bytes counts as failure, or the loop would never end. Empty data succeeds without a write.
bool escrever_tudo(HANDLE h, const void* dados, std::size_t tamanho) {
  const auto* p = static_cast<const char*>(dados);
  while (tamanho > 0) {
    DWORD escrito = 0;
    const auto parte = static_cast<DWORD>(std::min<std::size_t>(tamanho, 1u << 30));
    if (!WriteFile(h, p, parte, &escrito, nullptr) || escrito == 0) return false;
    p += escrito;
    tamanho -= escrito;
  }
  return true;
}

}  // namespace

std::string mensagem_de_erro(int codigo) {
  wchar_t* bruto = nullptr;
  // Windows allocates the buffer, hence the pointer to a pointer passed as LPWSTR. The width mask
  // turns the message's own line breaks into spaces.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                 nullptr, static_cast<DWORD>(codigo), 0, reinterpret_cast<LPWSTR>(&bruto), 0, nullptr);
  const std::unique_ptr<wchar_t, decltype([](wchar_t* p) { LocalFree(p); })> dono(bruto);
  // Shown unsigned, so an HRESULT such as 0x80004005 reads 2147500037 and not a negative number.
  if (n == 0 || bruto == nullptr) return "erro " + std::to_string(static_cast<unsigned long>(codigo));
  std::string texto = utf8_de(std::wstring_view(bruto, n));
  // System messages usually end in a full stop and blanks, which would sit badly before text that
  // callers append.
  while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\r' || texto.back() == '\n' || texto.back() == '.'))
    texto.pop_back();
  return texto;
}

// The conversion is explicit because fs::path would read a narrow string in the system's code
// page, not as UTF-8.
fs::path caminho_de_texto(std::string_view texto) { return fs::path(utf16_de(texto)); }

std::string texto_nativo(const fs::path& caminho) { return utf8_de(caminho.native()); }

// As NTFS compares names: ordinal, ignoring case ("C:" and "c:" too).
bool mesmo_nome(const fs::path& a, const fs::path& b) {
  const auto& x = a.native();
  const auto& y = b.native();
  // Compares spelling only: separators and ".." are not resolved, so callers must bring both paths
  // to the same form first.
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

void gravar_arquivo_novo(const fs::path& caminho, std::span<const std::uint8_t> dados) {
  // CREATE_NEW fails if the file exists, so the DeleteFileW below can only concern a file created
  // by this call.
  Arquivo arquivo = abrir(caminho, GENERIC_WRITE, CREATE_NEW);
  if (!arquivo) throw Falha{texto_erro_sistema(static_cast<int>(GetLastError()))};
  const bool gravou = escrever_tudo(arquivo.get(), dados.data(), dados.size()) && FlushFileBuffers(arquivo.get());
  // Saved before CloseHandle, which may overwrite the thread's last error.
  const DWORD erro = gravou ? 0 : GetLastError();
  // Closed by hand because closing can fail too; release() keeps the destructor from closing the
  // handle a second time.
  const bool fechou = CloseHandle(arquivo.release());
  if (gravou && fechou) return;
  // A zero here means that writing worked and closing failed, so the code comes from CloseHandle.
  // It must be read before DeleteFileW runs.
  const DWORD codigo = erro != 0 ? erro : GetLastError();
  DeleteFileW(caminho.c_str());
  throw Falha{texto_erro_sistema(static_cast<int>(codigo))};
}

std::optional<std::string> criar_arquivo_vazio(const fs::path& caminho) {
  // CREATE_ALWAYS empties a file that already exists. On failure the owner is null and closes
  // nothing, so GetLastError still belongs to CreateFileW.
  if (!abrir(caminho, GENERIC_WRITE, CREATE_ALWAYS)) return texto_erro_sistema(static_cast<int>(GetLastError()));
  return std::nullopt;
}

// Opens the file and closes it again without reading a byte.
std::optional<std::string> erro_ao_ler(const fs::path& caminho) {
  if (!abrir(caminho, GENERIC_READ, OPEN_EXISTING)) return texto_erro_sistema(static_cast<int>(GetLastError()));
  return std::nullopt;
}

// MOVEFILE_WRITE_THROUGH: the call returns once the rename is on the disk, as
// the fsync before a rename gives on Linux.
int substituir_arquivo(const fs::path& origem, const fs::path& destino) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, so the replacement is always a
  // rename and not a copy.
  if (MoveFileExW(origem.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return static_cast<int>(GetLastError());
}

int apagar_arquivo(const fs::path& caminho) {
  if (DeleteFileW(caminho.c_str())) return 0;
  const DWORD erro = GetLastError();
  // A file that is already gone counts as deleted, so callers can repeat the call.
  return erro == ERROR_FILE_NOT_FOUND || erro == ERROR_PATH_NOT_FOUND ? 0 : static_cast<int>(erro);
}

void acrescentar_ao_arquivo(const fs::path& caminho, std::string_view texto) {
  // FILE_APPEND_DATA alone: every write lands at the end, as O_APPEND does.
  HANDLE h = CreateFileW(caminho.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Appending is best effort: neither a failed open nor a failed write is reported to the caller.
  if (h == INVALID_HANDLE_VALUE) return;
  const Arquivo arquivo(h);
  escrever_tudo(h, texto.data(), texto.size());
}

std::tm hora_local(std::time_t instante) {
  std::tm partes{};
  localtime_s(&partes, &instante);
  return partes;
}

std::uint64_t id_do_processo() { return GetCurrentProcessId(); }

void bytes_aleatorios(std::span<unsigned char> destino) {
  // A null algorithm handle is valid only together with BCRYPT_USE_SYSTEM_PREFERRED_RNG. Failure
  // throws, so a caller never goes on with an unfilled buffer.
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, destino.data(), static_cast<ULONG>(destino.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    throw std::runtime_error("não foi possível obter bytes aleatórios do sistema");
}

}  // namespace quintabel::so
