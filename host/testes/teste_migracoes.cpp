// The migration runner and the two schema scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "apoio.hpp"
#include "migracoes.hpp"
#include "ponte_sql.hpp"

namespace quintabel::teste {
namespace {

namespace fs = std::filesystem;

std::string falha_de_migrar(sqlite3* db, const std::vector<Migracao>& set) {
  try {
    aplicar_migracoes(db, set);
  } catch (const Falha& f) {
    return f.texto;
  }
  return "<sem falha>";
}

class Migracoes : public ::testing::Test {
 protected:
  PastaTemporaria pasta;
  Conexao db = abrir(pasta / "quintabel.db");
  void SetUp() override { configurar_conexao(db.get()); }
  Json q(const std::string& sql) { return consultar(db.get(), sql); }
  std::string falha_sql(const std::string& sql) {
    try {
      executar_sql(db.get(), sql);
    } catch (const Falha& f) {
      return f.texto;
    }
    return "<sem falha>";
  }
};

TEST(ScriptsEmbutidos, SaoOsArquivosDeMigrationsByteABytes) {
  const auto& set = migracoes_quintabel();
  const std::vector<std::tuple<std::int64_t, std::string, std::string>> esperadas = {
      {1, "estrutura inicial", "0001_estrutura_inicial.sql"},
      {2, "pagamentos parciais", "0002_pagamentos_parciais.sql"},
      {3, "indices de consulta", "0003_indices_de_consulta.sql"},
  };
  ASSERT_EQ(set.size(), esperadas.size());
  const fs::path fonte = QUINTABEL_FONTE;
  for (std::size_t i = 0; i < esperadas.size(); ++i) {
    const auto& [versao, descricao, arquivo] = esperadas[i];
    EXPECT_EQ(set[i].versao, versao);
    EXPECT_EQ(set[i].descricao, descricao);
    EXPECT_EQ(set[i].script, ler(fonte / "migrations" / arquivo));
    EXPECT_EQ(set[i].script.rfind("-- ", 0), 0u);
  }
  EXPECT_EQ(sha384("abc").size(), 48u);
  EXPECT_EQ(static_cast<unsigned char>(sha384("abc")[0]), 0xcb);  // FIPS 180-2 example: cb00753f…
}

TEST_F(Migracoes, BancoNovoChegaAVersao3ComTodasAsTabelas) {
  EXPECT_EQ(aplicar_migracoes(db.get(), migracoes_quintabel()), 3);
  EXPECT_EQ(q("SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid").dump(),
            Json::parse(R"([
      {"type":"table","name":"_migrations"},
      {"type":"table","name":"empresa"},{"type":"table","name":"configuracoes"},
      {"type":"table","name":"clientes"},{"type":"index","name":"idx_clientes_nome"},
      {"type":"table","name":"vendas"},{"type":"index","name":"idx_vendas_cliente"},{"type":"index","name":"idx_vendas_data"},
      {"type":"table","name":"itens_venda"},{"type":"index","name":"idx_itens_venda"},
      {"type":"table","name":"parcelas"},
      {"type":"index","name":"idx_parcelas_venc"},{"type":"index","name":"idx_parcelas_pag"},
      {"type":"table","name":"orcamentos"},{"type":"index","name":"idx_orcamentos_cliente"},
      {"type":"table","name":"itens_orcamento"},{"type":"index","name":"idx_itens_orcamento"},
      {"type":"table","name":"despesas"},{"type":"index","name":"idx_despesas_data"},
      {"type":"table","name":"itens_despesa"},{"type":"index","name":"idx_itens_despesa"},
      {"type":"table","name":"recebimentos"},{"type":"index","name":"idx_recebimentos_cliente"},
      {"type":"index","name":"idx_recebimentos_data"},
      {"type":"table","name":"recebimento_parcelas"},{"type":"index","name":"idx_rp_recebimento"},
      {"type":"view","name":"parcelas_saldo"},
      {"type":"index","name":"idx_rp_parcela_valor"},{"type":"index","name":"idx_parcelas_venda_situacao"}])")
                .dump());
  const auto ledger = q("SELECT version, description, success, length(checksum) AS n, checksum, "
                        "execution_time >= 0 AS medido, installed_on IS NOT NULL AS quando FROM _migrations");
  ASSERT_EQ(ledger.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& m = migracoes_quintabel()[i];
    EXPECT_EQ(ledger[i]["version"], m.versao);
    EXPECT_EQ(ledger[i]["description"], m.descricao);
    EXPECT_EQ(ledger[i]["success"], true);
    EXPECT_EQ(ledger[i]["n"], 48);
    const auto hash = sha384(m.script);
    EXPECT_EQ(ledger[i]["checksum"], Json(std::vector<unsigned char>(hash.begin(), hash.end())));
    EXPECT_EQ(ledger[i]["medido"], 1);
    EXPECT_EQ(ledger[i]["quando"], 1);
  }
  // Applying again changes nothing.
  EXPECT_EQ(aplicar_migracoes(db.get(), migracoes_quintabel()), 3);
  EXPECT_EQ(q("SELECT count(*) AS n FROM _migrations")[0]["n"], 3);
  EXPECT_EQ(q("SELECT count(*) AS n FROM recebimentos")[0]["n"], 0);
}

TEST_F(Migracoes, Versao1ComParcelasPagasEPendentesSobeComoAParte21Diz) {
  const std::vector<Migracao> so_a_1 = {migracoes_quintabel()[0]};
  ASSERT_EQ(aplicar_migracoes(db.get(), so_a_1), 1);
  EXPECT_TRUE(q("SELECT name FROM sqlite_schema WHERE name = 'recebimentos'").empty());
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome) VALUES (1, 'Ana'), (2, 'Bia');"
               "INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento, meio_pagamento) VALUES"
               " (1, 1, '2024-02-10', 300, 'parcelado', 'Pix'),"
               " (2, 2, '2024-03-01', 80, 'parcelado', 'Dinheiro');"
               "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento, data_pagamento, status) VALUES"
               " (10, 1, 1, 150, '2024-03-10', '2024-03-10', 'pago'),"
               " (11, 1, 2, 150, '2024-04-10', NULL, 'pendente'),"
               " (12, 2, 1, 80, '2024-04-05', NULL, 'pago'),"
               " (13, 2, 2, 0, '2024-05-05', NULL, 'pago');");

  EXPECT_EQ(aplicar_migracoes(db.get(), migracoes_quintabel()), 3);
  EXPECT_EQ(q("SELECT id, cliente_id, data, valor, meio, observacao FROM recebimentos ORDER BY id").dump(),
            R"([{"id":10,"cliente_id":1,"data":"2024-03-10","valor":150.0,"meio":"Pix","observacao":""},)"
            R"({"id":12,"cliente_id":2,"data":"2024-04-05","valor":80.0,"meio":"Dinheiro","observacao":""}])");
  EXPECT_EQ(q("SELECT recebimento_id, parcela_id, valor FROM recebimento_parcelas ORDER BY id").dump(),
            R"([{"recebimento_id":10,"parcela_id":10,"valor":150.0},{"recebimento_id":12,"parcela_id":12,"valor":80.0}])");
  EXPECT_EQ(q("SELECT id, status, pago FROM parcelas_saldo ORDER BY id").dump(),
            R"([{"id":10,"status":"pago","pago":150.0},{"id":11,"status":"pendente","pago":0},)"
            R"({"id":12,"status":"pago","pago":80.0},{"id":13,"status":"pago","pago":0}])");

  executar_sql(db.get(), "INSERT INTO recebimentos (cliente_id, data, valor) VALUES (1, '2024-06-01', 10)");
  EXPECT_EQ(q("SELECT max(id) AS id FROM recebimentos")[0]["id"], 13);  // above every converted one

  // Invariants the rest of the system relies on.
  EXPECT_EQ(falha_sql("INSERT INTO empresa (id, nome) VALUES (2, 'Outra')"), "CHECK constraint failed: id = 1");
  EXPECT_EQ(falha_sql("DELETE FROM parcelas WHERE id = 10"), "FOREIGN KEY constraint failed");
  EXPECT_NE(falha_sql("UPDATE parcelas SET status = 'vencida' WHERE id = 11").find("CHECK constraint failed"),
            std::string::npos);
}

// A file written by the previous version, with receipts shared across sales, paid and
// partly paid installments: the new indexes arrive, the rows and the balances stay.
TEST_F(Migracoes, Versao2ComDadosGanhaOsIndicesSemMudarNenhumaLinha) {
  const std::vector<Migracao> ate_a_2 = {migracoes_quintabel()[0], migracoes_quintabel()[1]};
  ASSERT_EQ(aplicar_migracoes(db.get(), ate_a_2), 2);
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome) VALUES (1, 'Ana'), (2, 'Bia');"
               "INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento) VALUES"
               " (1, 1, '2024-02-10', 300, 'parcelado'), (2, 1, '2024-02-20', 100, 'parcelado'),"
               " (3, 2, '2024-03-01', 50, 'avista');"
               "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento, data_pagamento, status) VALUES"
               " (1, 1, 1, 150, '2024-03-10', '2024-03-12', 'pago'), (2, 1, 2, 150, '2024-04-10', NULL, 'pendente'),"
               " (3, 2, 1, 100, '2024-03-20', '2024-03-12', 'pago'), (4, 3, 1, 50, '2024-03-01', '2024-03-01', 'pago');"
               "INSERT INTO recebimentos (id, cliente_id, data, valor) VALUES"
               " (1, 1, '2024-03-12', 290), (2, 2, '2024-03-01', 50);"
               "INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES"
               " (1, 1, 150), (1, 3, 100), (1, 2, 40), (2, 4, 50);");
  const std::string tudo =
      "SELECT json_group_array(json_array(t, j)) AS j FROM ("
      " SELECT 'c' AS t, json_object('id', id, 'nome', nome) AS j FROM clientes UNION ALL"
      " SELECT 'v', json_object('id', id, 'total', total) FROM vendas UNION ALL"
      " SELECT 'p', json_object('id', id, 'status', status, 'pago', pago, 'data', data_pagamento) FROM parcelas_saldo UNION ALL"
      " SELECT 'r', json_object('id', id, 'valor', valor) FROM recebimentos UNION ALL"
      " SELECT 'a', json_object('r', recebimento_id, 'p', parcela_id, 'valor', valor) FROM recebimento_parcelas)";
  const auto antes = q(tudo);

  EXPECT_EQ(aplicar_migracoes(db.get(), migracoes_quintabel()), 3);
  EXPECT_EQ(q(tudo), antes);
  EXPECT_EQ(q("SELECT name FROM sqlite_schema WHERE type = 'index' AND name IN ('idx_rp_parcela_valor', "
              "'idx_parcelas_venda_situacao', 'idx_rp_parcela', 'idx_parcelas_venda') ORDER BY name")
                .dump(),
            R"([{"name":"idx_parcelas_venda_situacao"},{"name":"idx_rp_parcela_valor"}])");
  // What a client owes is read through the client's sales, never through every open installment.
  const auto devido = q("EXPLAIN QUERY PLAN SELECT SUM(ps.valor - ps.pago) FROM parcelas_saldo ps JOIN vendas v "
                        "ON v.id = ps.venda_id WHERE v.cliente_id = 1 AND ps.status = 'pendente'").dump();
  EXPECT_NE(devido.find("idx_vendas_cliente (cliente_id=?)"), std::string::npos) << devido;
  EXPECT_NE(devido.find("idx_parcelas_venda_situacao (venda_id=? AND status=?)"), std::string::npos) << devido;
  // The balance of an installment is read from the index alone, and the sale's installments by the new one.
  const auto plano = q("EXPLAIN QUERY PLAN SELECT pago FROM parcelas_saldo WHERE venda_id = 1").dump();
  EXPECT_NE(plano.find("COVERING INDEX idx_rp_parcela_valor"), std::string::npos) << plano;
  EXPECT_NE(plano.find("idx_parcelas_venda_situacao"), std::string::npos) << plano;
  EXPECT_EQ(q("PRAGMA foreign_key_check").size(), 0u);
  EXPECT_EQ(q("PRAGMA integrity_check")[0]["integrity_check"], "ok");
}

TEST_F(Migracoes, LedgerAlteradoRecusaOBanco) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"UPDATE _migrations SET checksum = x'00' WHERE version = 1",
       "a migração 1 aplicada neste banco foi alterada (checksum diferente)"},
      {"UPDATE _migrations SET success = FALSE WHERE version = 2",
       "a migração 2 está registrada como malsucedida neste banco"},
      {"INSERT INTO _migrations (version, description, success, checksum, execution_time) "
       "VALUES (4, 'futura', TRUE, x'00', 1)",
       "a migração 4 aplicada neste banco não é conhecida por esta versão do programa"},
  };
  for (const auto& [alteracao, esperado] : casos) {
    PastaTemporaria outra;
    auto c = abrir(outra / "quintabel.db");
    aplicar_migracoes(c.get(), migracoes_quintabel());
    executar_sql(c.get(), alteracao);
    EXPECT_EQ(falha_de_migrar(c.get(), migracoes_quintabel()), esperado);
  }
  // A script edited after release is refused the same way.
  aplicar_migracoes(db.get(), migracoes_quintabel());
  auto editado = migracoes_quintabel();
  editado[0].script += "\n-- editado\n";
  EXPECT_EQ(falha_de_migrar(db.get(), editado), "a migração 1 aplicada neste banco foi alterada (checksum diferente)");
}

TEST(MigracoesPelaPonte, LoadRecusaLedgerComChecksumErrado) {
  PastaTemporaria pasta;
  fs::create_directories(pasta.pastas().dados);
  {
    auto c = abrir(pasta.pastas().dados / "quintabel.db");
    aplicar_migracoes(c.get(), migracoes_quintabel());
    executar_sql(c.get(), "UPDATE _migrations SET checksum = zeroblob(48) WHERE version = 2");
  }
  PonteSql ponte(pasta.pastas(), migracoes_quintabel(), 2);
  Espera e;
  ponte.carregar(std::string(BANCO_QUINTABEL), e.responder());
  EXPECT_EQ(e.falha(), "a migração 2 aplicada neste banco foi alterada (checksum diferente)");
}

TEST(MigracoesPelaPonte, FalhaNoScriptNaoDeixaNadaPelaMetade) {
  PastaTemporaria pasta;
  auto c = abrir(pasta / "q.db");
  const std::vector<Migracao> set = {{1, "um", "CREATE TABLE a (x);"}, {2, "dois", "CREATE TABLE b (x); SELEC 1;"}};
  EXPECT_NE(falha_de_migrar(c.get(), set).find("falha na migração 2 (dois): near \"SELEC\": syntax error"),
            std::string::npos);
  EXPECT_EQ(consultar(c.get(), "SELECT version FROM _migrations").dump(), R"([{"version":1}])");
  EXPECT_TRUE(consultar(c.get(), "SELECT name FROM sqlite_schema WHERE name = 'b'").empty());
}

}  // namespace
}  // namespace quintabel::teste
