#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "pastas.hpp"
#include "plataforma.hpp"
#include "resposta.hpp"
#include "roteador.hpp"
#include "sqlite.hpp"

namespace quintabel::teste {

// A fresh folder under the system temp dir, removed with everything in it.
class PastaTemporaria {
 public:
  PastaTemporaria();
  ~PastaTemporaria();
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
  const std::filesystem::path& caminho() const { return caminho_; }
  std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }
  Pastas pastas() const { return Pastas{caminho_ / "dados", caminho_ / "Documentos"}; }

 private:
  std::filesystem::path caminho_;
};

std::string ler(const std::filesystem::path& arquivo);
void escrever(const std::filesystem::path& arquivo, const std::string& conteudo);

// Collects one answer, waiting for it when it comes from a worker.
class Espera {
 public:
  Responder responder();
  Resposta obter(std::chrono::seconds limite = std::chrono::seconds(20));
  Json valor();             // fails the test on Falha
  std::string falha();      // fails the test on a value

 private:
  std::promise<Resposta> promessa_;
};

// Sends one request to the router and waits for its answer.
Resposta pedir(Roteador& roteador, const std::string& pedido);
Resposta pedir(Roteador& roteador, const Json& pedido);
Json valor_de(const Resposta& r);    // "<falha: ...>" text when it failed
std::string falha_de(const Resposta& r);  // "" when it did not fail

// A plain connection for arranging and checking files.
Conexao abrir(const std::filesystem::path& arquivo);
Json consultar(sqlite3* db, const std::string& sql, const Json& valores = Json::array());

// The rows where the totals kept per due date and a grouping of the installments disagree, each
// side's marked with where it came from: none when the kept table is that grouping, row for row.
extern const std::string TOTAIS_DIVERGENTES;

// Records every call; dialogs answer what the test queued.
class PlataformaFalsa : public Plataforma {
 public:
  std::optional<std::string> proxima_resposta;
  std::vector<std::string> chamadas;  // "abrir_arquivo /x", ...
  std::vector<FiltroArquivo> ultimos_filtros;
  int reinicios = 0;

  std::optional<std::string> escolher_arquivo(const std::string& titulo,
                                              const std::vector<FiltroArquivo>& filtros) override;
  std::optional<std::string> escolher_pasta(const std::string& titulo) override;
  std::optional<std::string> salvar_arquivo(const std::string& titulo, const std::string& nome_sugerido,
                                            const std::vector<FiltroArquivo>& filtros) override;
  void abrir_endereco(const std::string& endereco) override;
  void abrir_arquivo(const std::string& caminho) override;
  void mostrar_na_pasta(const std::vector<std::string>& caminhos) override;
  void reiniciar() override;
};

}  // namespace quintabel::teste
