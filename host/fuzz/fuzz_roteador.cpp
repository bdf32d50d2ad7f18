// libFuzzer target over the router: each line of an input is one request, sent
// in order and answered before the next; open transactions are rolled back
// after the input, as after a page reload. Dialogs and shell operations go to
// the test double and every folder is a temp folder made at start (the
// process also runs from it), so relative paths land there too.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "plataforma_dupla.hpp"
#include "roteador.hpp"

namespace {

namespace fs = std::filesystem;
using quintabel::Json;

// Requests that could reach files outside the temp folder are skipped: any
// absolute or home-relative path, any "..", and SQL that opens other database
// files (ATTACH, VACUUM INTO) from texts the query itself can build. Queries
// with a common table expression are skipped too: a self-referencing one can
// run for ever, which would be reported as a hang of the router.
bool fica_na_pasta(const Json& v) {
  auto seguro = [](const std::string& s) {
    if (!s.empty() && (s[0] == '/' || s[0] == '~')) return false;
    if (s.find("..") != std::string::npos) return false;
    std::string m(s);
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view proibido : {"attach", "vacuum", "with"})
      if (m.find(proibido) != std::string::npos) return false;
    return true;
  };
  if (v.is_string()) return seguro(v.get<std::string>());
  if (v.is_object()) {
    for (const auto& [chave, valor] : v.items())
      if (!seguro(chave) || !fica_na_pasta(valor)) return false;
    return true;
  }
  if (v.is_array()) return std::all_of(v.begin(), v.end(), [](const Json& e) { return fica_na_pasta(e); });
  return true;
}

struct Ambiente {
  fs::path raiz;
  std::unique_ptr<quintabel::PlataformaDupla> plataforma;
  std::unique_ptr<quintabel::Roteador> roteador;

  Ambiente() {
    std::string modelo = (fs::temp_directory_path() / "quintabel-fuzz-XXXXXX").string();
    if (!::mkdtemp(modelo.data())) std::abort();
    raiz = modelo;
    fs::current_path(raiz);
    // SQLite's own allocations stay small, so a query asking for a huge blob
    // fails with "out of memory" instead of exhausting the fuzzer's budget.
    sqlite3_hard_heap_limit64(128LL * 1024 * 1024);
    novo_roteador();
  }

  ~Ambiente() {
    roteador.reset();
    std::error_code erro;
    fs::remove_all(raiz, erro);
  }

  // The double records every shell operation; a fresh one keeps memory flat
  // over a long run.
  void novo_roteador() {
    roteador.reset();
    plataforma = std::make_unique<quintabel::PlataformaDupla>();
    roteador = std::make_unique<quintabel::Roteador>(quintabel::Pastas{raiz / "dados", raiz / "Documentos"}, *plataforma);
    roteador->ao_iniciar();
  }

  void pedir(std::string_view pedido) {
    auto promessa = std::make_shared<std::promise<void>>();
    auto futuro = promessa->get_future();
    roteador->tratar(pedido, [promessa](quintabel::Resposta) { promessa->set_value(); });
    if (futuro.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      std::fprintf(stderr, "o roteador não respondeu em 30 s\n");
      std::abort();
    }
  }
};

Ambiente& ambiente() {
  static Ambiente a;
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  Ambiente& a = ambiente();
  const std::string_view entrada(reinterpret_cast<const char*>(dados), tamanho);
  std::size_t inicio = 0;
  for (int linhas = 0; inicio <= entrada.size() && linhas < 8; ++linhas) {
    auto fim = entrada.find('\n', inicio);
    if (fim == std::string_view::npos) fim = entrada.size();
    const auto pedido = entrada.substr(inicio, fim - inicio);
    inicio = fim + 1;
    const Json json = Json::parse(pedido, nullptr, false);
    if (!json.is_discarded() && !fica_na_pasta(json)) continue;
    a.pedir(pedido);
  }
  a.roteador->pagina_carregada();
  if (a.plataforma->chamadas_shell().size() > 1000) a.novo_roteador();
  return 0;
}
