#include "apoio.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "ponte_sql.hpp"
#include "sistema_operacional.hpp"

namespace quintabel::teste {

namespace fs = std::filesystem;

PastaTemporaria::PastaTemporaria() {
  // The process id separates test programs running at once, and the counter separates folders
  // within one process. It is atomic so that two threads cannot draw the same number.
  static std::atomic<int> contador{0};
  caminho_ = fs::temp_directory_path() /
             ("quintabel-teste-" + std::to_string(so::id_do_processo()) + "-" + std::to_string(contador++));
  // Process ids get reused, so a folder left behind under this name is cleared first.
  fs::remove_all(caminho_);
  fs::create_directories(caminho_);
}

PastaTemporaria::~PastaTemporaria() {
  // With an error_code a failed removal does not throw out of the destructor.
  std::error_code erro;
  fs::remove_all(caminho_, erro);
}

std::string ler(const fs::path& arquivo) {
  // Binary mode keeps line ends and NUL bytes as stored. A file that cannot be opened reads as "".
  std::ifstream entrada(arquivo, std::ios::binary);
  std::stringstream s;
  s << entrada.rdbuf();
  return s.str();
}

void escrever(const fs::path& arquivo, const std::string& conteudo) {
  fs::create_directories(arquivo.parent_path());
  std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
  saida << conteudo;
}

Responder Espera::responder() {
  // Captures this object's address, so the Espera must still exist when the answer comes. A
  // promise takes one value: a second answer throws std::future_error.
  return [this](Resposta r) { promessa_.set_value(std::move(r)); };
}

Resposta Espera::obter(std::chrono::seconds limite) {
  // The future can be taken once per promise, so an Espera serves one call of obter, valor or
  // falha.
  auto futuro = promessa_.get_future();
  if (futuro.wait_for(limite) != std::future_status::ready) {
    ADD_FAILURE() << "sem resposta";
    return Falha{"sem resposta"};
  }
  return futuro.get();
}

Json valor_de(const Resposta& r) {
  if (const auto* f = std::get_if<Falha>(&r)) return "<falha: " + f->texto + ">";
  if (const auto* pronto = std::get_if<TextoJson>(&r)) return Json::parse(pronto->texto);
  return std::get<Json>(r);
}

std::string falha_de(const Resposta& r) {
  if (const auto* f = std::get_if<Falha>(&r)) return f->texto;
  return "";
}

Json Espera::valor() {
  const auto r = obter();
  EXPECT_FALSE(std::holds_alternative<Falha>(r)) << falha_de(r);
  return valor_de(r);
}

std::string Espera::falha() {
  const auto r = obter();
  EXPECT_TRUE(std::holds_alternative<Falha>(r)) << valor_de(r).dump();
  return falha_de(r);
}

Resposta pedir(Roteador& roteador, const std::string& pedido) {
  Espera espera;
  roteador.tratar(pedido, espera.responder());
  return espera.obter();
}

Resposta pedir(Roteador& roteador, const Json& pedido) { return pedir(roteador, pedido.dump()); }

Conexao abrir(const fs::path& arquivo) {
  sqlite3* bruto = nullptr;
  const int r = sqlite3_open_v2(so::texto_nativo(arquivo).c_str(), &bruto, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // sqlite3_open_v2 can hand out a handle even when it fails, so Conexao receives it before the
  // result is checked.
  Conexao c(bruto);
  EXPECT_EQ(r, SQLITE_OK) << arquivo;
  return c;
}

Json consultar(sqlite3* db, const std::string& sql, const Json& valores) {
  try {
    return selecionar_linhas(db, sql, valores);
  } catch (const Falha& f) {
    ADD_FAILURE() << sql << ": " << f.texto;
    return Json::array();
  }
}

// EXCEPT is one-sided, hence both directions. Cents are rounded per installment before summing:
// 10.00 with 4.25 received adds 575 to falta_centavos, and a "pago" one adds 0. EXCEPT matches
// columns by position, so the grouping must list them in the kept table's order.
const std::string TOTAIS_DIVERGENTES =
    "WITH agrupados AS (SELECT data_vencimento, status, status = 'pendente' AND valor > 0.005 AS devida,"
    " recebido > 0.005 AS recebeu, CASE WHEN status = 'pago' THEN 1 ELSE valor - recebido <= 0.005 END AS nada_falta,"
    " COUNT(*) AS quantidade, SUM(CASE WHEN status = 'pago' THEN 0 ELSE CAST(ROUND((valor - recebido) * 100) AS INTEGER) END)"
    " AS falta_centavos, SUM(CAST(ROUND(recebido * 100) AS INTEGER)) AS recebido_centavos FROM parcelas GROUP BY 1, 2, 3, 4, 5)"
    " SELECT 'guardado' AS lado, * FROM (SELECT * FROM totais_por_vencimento EXCEPT SELECT * FROM agrupados)"
    " UNION ALL SELECT 'agrupado', * FROM (SELECT * FROM agrupados EXCEPT SELECT * FROM totais_por_vencimento)";

// The queued answer is not used up: later dialogs get it too until the test changes it.
std::optional<std::string> PlataformaFalsa::escolher_arquivo(const std::string& titulo,
                                                             const std::vector<FiltroArquivo>& filtros) {
  chamadas.push_back("escolher_arquivo " + titulo);
  ultimos_filtros = filtros;
  return proxima_resposta;
}
std::optional<std::string> PlataformaFalsa::escolher_pasta(const std::string& titulo) {
  chamadas.push_back("escolher_pasta " + titulo);
  return proxima_resposta;
}
std::optional<std::string> PlataformaFalsa::salvar_arquivo(const std::string& titulo, const std::string& nome,
                                                           const std::vector<FiltroArquivo>& filtros) {
  chamadas.push_back("salvar_arquivo " + titulo + " " + nome);
  ultimos_filtros = filtros;
  return proxima_resposta;
}
void PlataformaFalsa::abrir_endereco(const std::string& endereco) { chamadas.push_back("abrir_endereco " + endereco); }
void PlataformaFalsa::abrir_arquivo(const std::string& caminho) { chamadas.push_back("abrir_arquivo " + caminho); }
void PlataformaFalsa::mostrar_na_pasta(const std::vector<std::string>& caminhos) {
  std::string linha = "mostrar_na_pasta";
  for (const auto& c : caminhos) linha += " " + c;
  chamadas.push_back(linha);
}
void PlataformaFalsa::reiniciar() {
  chamadas.push_back("reiniciar");
  ++reinicios;
}

}  // namespace quintabel::teste
