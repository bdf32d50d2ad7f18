// The migration runner and the schema scripts.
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

// Turns the outcome of a migration run into a string that one EXPECT_EQ can compare: the text of
// the Falha it throws, or a fixed marker when it returns normally. Another exception type is not
// caught here and reaches gtest as a failure of the test.
std::string falha_de_migrar(sqlite3* db, const std::vector<Migracao>& set) {
  try {
    aplicar_migracoes(db, set);
  } catch (const Falha& f) {
    return f.texto;
  }
  return "<sem falha>";
}

// GoogleTest builds a new fixture object for each TEST_F, so each of these tests starts with its
// own folder and its own database file and may damage it freely. No migration is applied here; a
// test picks how many to run, which lets it stop at an old version, insert rows and then upgrade.
class Migracoes : public ::testing::Test {
 protected:
  // Must stay declared before db: members are initialized in declaration order and db's
  // initializer needs this path. They are destroyed in reverse, so the connection object goes
  // before the folder.
  PastaTemporaria pasta;
  Conexao db = abrir(pasta / "quintabel.db");
  // Runs before the test body, so the connection is configured by the time the first migration is
  // applied. Tests that open a connection of their own do not get this call.
  void SetUp() override { configurar_conexao(db.get()); }
  Json q(const std::string& sql) { return consultar(db.get(), sql); }
  // The counterpart of falha_de_migrar for plain SQL: it gives the error text of a refused
  // statement, or the same marker when the statement is accepted. This lets a test pin a
  // constraint's message as easily as a success.
  std::string falha_sql(const std::string& sql) {
    try {
      executar_sql(db.get(), sql);
    } catch (const Falha& f) {
      return f.texto;
    }
    return "<sem falha>";
  }
};

// Compares the scripts compiled into the program with the files in the migrations folder. The
// ledger stores a checksum of each script's text, so a difference of one byte, even in a comment
// or a line ending, would make databases already migrated be refused.
TEST(ScriptsEmbutidos, SaoOsArquivosDeMigrationsByteABytes) {
  const auto& set = migracoes_quintabel();
  // Version, description and file name, in the order the embedded list must have. A new migration
  // needs a new line here, and also a change to the final version 7 that the other tests expect.
  const std::vector<std::tuple<std::int64_t, std::string, std::string>> esperadas = {
      {1, "estrutura inicial", "0001_estrutura_inicial.sql"},
      {2, "pagamentos parciais", "0002_pagamentos_parciais.sql"},
      {3, "indices de consulta", "0003_indices_de_consulta.sql"},
      {4, "recebido por parcela", "0004_recebido_por_parcela.sql"},
      {5, "indices de busca e sugestoes", "0005_indices_de_busca_e_sugestoes.sql"},
      {6, "saldos por venda", "0006_saldos_por_venda.sql"},
      {7, "totais por vencimento", "0007_totais_por_vencimento.sql"},
  };
  // An assertion that stops the test, because the loop below indexes set by the length of
  // esperadas and would read past its end if set were shorter.
  ASSERT_EQ(set.size(), esperadas.size());
  const fs::path fonte = QUINTABEL_FONTE;
  for (std::size_t i = 0; i < esperadas.size(); ++i) {
    const auto& [versao, descricao, arquivo] = esperadas[i];
    EXPECT_EQ(set[i].versao, versao);
    EXPECT_EQ(set[i].descricao, descricao);
    EXPECT_EQ(set[i].script, ler(fonte / "migrations" / arquivo));
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means the script opens with an SQL comment line.
    EXPECT_EQ(set[i].script.rfind("-- ", 0), 0u);
  }
  // 384 bits are 48 bytes: the digest is raw binary, not hexadecimal text, which would take 96
  // characters. The same 48 is expected below as the length of the stored checksum.
  EXPECT_EQ(sha384("abc").size(), 48u);
  // The cast matters where char is signed: the byte 0xcb would then be read as -53 and never equal
  // 203.
  EXPECT_EQ(static_cast<unsigned char>(sha384("abc")[0]), 0xcb);  // FIPS 180-2 example: cb00753f…
}

// Runs the whole set on an empty file and pins two results: the exact list of schema objects and
// one ledger row per migration. The return value of aplicar_migracoes is the version the database
// ends at.
TEST_F(Migracoes, BancoNovoChegaAVersao7ComTodasAsTabelas) {
  EXPECT_EQ(aplicar_migracoes(db.get(), migracoes_quintabel()), 7);
  // Ordering by rowid lists the objects as they were created, so the order of the statements in
  // the scripts is pinned too, not just the names. The filter drops SQLite's own objects, such as
  // automatic indexes. The _data, _idx, _docsize and _config tables come from FTS5 itself, one set
  // for each search table. The expected text is parsed and dumped again, so its line breaks and
  // spacing do not count.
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
      {"type":"index","name":"idx_rp_parcela_valor"},{"type":"index","name":"idx_parcelas_venda_situacao"},
      {"type":"trigger","name":"recebido_ao_incluir"},{"type":"trigger","name":"recebido_ao_alterar"},
      {"type":"trigger","name":"recebido_ao_excluir"},{"type":"view","name":"parcelas_saldo"},
      {"type":"table","name":"busca_clientes"},{"type":"table","name":"busca_clientes_data"},
      {"type":"table","name":"busca_clientes_idx"},{"type":"table","name":"busca_clientes_docsize"},
      {"type":"table","name":"busca_clientes_config"},{"type":"trigger","name":"busca_clientes_ao_incluir"},
      {"type":"trigger","name":"busca_clientes_ao_alterar"},{"type":"trigger","name":"busca_clientes_ao_excluir"},
      {"type":"table","name":"busca_itens_venda"},{"type":"table","name":"busca_itens_venda_data"},
      {"type":"table","name":"busca_itens_venda_idx"},{"type":"table","name":"busca_itens_venda_docsize"},
      {"type":"table","name":"busca_itens_venda_config"},{"type":"trigger","name":"busca_itens_venda_ao_incluir"},
      {"type":"trigger","name":"busca_itens_venda_ao_alterar"},{"type":"trigger","name":"busca_itens_venda_ao_excluir"},
      {"type":"table","name":"descricoes_usadas"},{"type":"index","name":"idx_descricoes_usadas_usos"},
      {"type":"trigger","name":"descricoes_de_itens_venda_ao_incluir"},{"type":"trigger","name":"descricoes_de_itens_venda_ao_alterar"},
      {"type":"trigger","name":"descricoes_de_itens_venda_ao_excluir"},{"type":"trigger","name":"descricoes_de_itens_orcamento_ao_incluir"},
      {"type":"trigger","name":"descricoes_de_itens_orcamento_ao_alterar"},{"type":"trigger","name":"descricoes_de_itens_orcamento_ao_excluir"},
      {"type":"index","name":"idx_vendas_devido"},{"type":"index","name":"idx_parcelas_pendentes"},
      {"type":"index","name":"idx_itens_venda_descricao"},
      {"type":"trigger","name":"saldo_da_venda_ao_incluir_parcela"},{"type":"trigger","name":"saldo_da_venda_ao_alterar_parcela"},
      {"type":"trigger","name":"saldo_da_venda_ao_excluir_parcela"},
      {"type":"table","name":"totais_por_vencimento"},{"type":"trigger","name":"totais_por_vencimento_ao_incluir_parcela"},
      {"type":"trigger","name":"totais_por_vencimento_ao_alterar_parcela"},
      {"type":"trigger","name":"totais_por_vencimento_ao_excluir_parcela"}])")
                .dump());
  // The measured time and the installation moment differ from run to run, so the query reduces
  // them to conditions that can be compared: a time that is not negative and a moment that is not
  // null.
  const auto ledger = q("SELECT version, description, success, length(checksum) AS n, checksum, "
                        "execution_time >= 0 AS medido, installed_on IS NOT NULL AS quando FROM _migrations");
  // Stops the test on a wrong count, since the loop reads ledger[i] for seven rows.
  ASSERT_EQ(ledger.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    const auto& m = migracoes_quintabel()[i];
    EXPECT_EQ(ledger[i]["version"], m.versao);
    EXPECT_EQ(ledger[i]["description"], m.descricao);
    // This column comes back as a JSON boolean, while medido and quando below are computed by
    // expressions and come back as the number 1.
    EXPECT_EQ(ledger[i]["success"], true);
    EXPECT_EQ(ledger[i]["n"], 48);
    const auto hash = sha384(m.script);
    // A blob column arrives as a JSON array of byte values. Building the expected array from
    // unsigned char keeps bytes above 127 positive, so that both sides hold numbers from 0 to 255.
    EXPECT_EQ(ledger[i]["checksum"], Json(std::vector<unsigned char>(hash.begin(), hash.end())));
    EXPECT_EQ(ledger[i]["medido"], 1);
    EXPECT_EQ(ledger[i]["quando"], 1);
  }
  // Applying again changes nothing.
  EXPECT_EQ(aplicar_migracoes(db.get(), migracoes_quintabel()), 7);
  // The second run must find the seven versions already recorded and add no rows for them.
  EXPECT_EQ(q("SELECT count(*) AS n FROM _migrations")[0]["n"], 7);
  // The upgrade turns paid installments into receipts. A new database has no installments, so
  // nothing may be created out of thin air.
  EXPECT_EQ(q("SELECT count(*) AS n FROM recebimentos")[0]["n"], 0);
}

// Follows old data through the whole upgrade. Version 1 knows only a paid or pending status on the
// installment; the later schema wants a receipt and an allocation behind each amount received, and
// these must be derived from the old rows.
TEST_F(Migracoes, Versao1ComParcelasPagasEPendentesGanhaUmRecebimentoPorParcelaPaga) {
  const std::vector<Migracao> so_a_1 = {migracoes_quintabel()[0]};
  ASSERT_EQ(aplicar_migracoes(db.get(), so_a_1), 1);
  // Confirms that the starting point really is the old schema; otherwise the receipts found after
  // the upgrade would prove nothing about the conversion.
  EXPECT_TRUE(q("SELECT name FROM sqlite_schema WHERE name = 'recebimentos'").empty());
  // Four cases: installment 10 is paid and has a payment date, 11 is pending, 12 is paid but has
  // no date, and 13 is paid with a value of zero.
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

  EXPECT_EQ(aplicar_migracoes(db.get(), migracoes_quintabel()), 7);
  // A converted receipt takes the id of its installment and the client and means of payment of the
  // sale. Receipt 10 keeps the payment date 2024-03-10; installment 12 has none, so its receipt
  // falls back to the due date 2024-04-05. Installment 11 is unpaid and 13 is worth nothing, so
  // neither gets a receipt.
  EXPECT_EQ(q("SELECT id, cliente_id, data, valor, meio, observacao FROM recebimentos ORDER BY id").dump(),
            R"([{"id":10,"cliente_id":1,"data":"2024-03-10","valor":150.0,"meio":"Pix","observacao":""},)"
            R"({"id":12,"cliente_id":2,"data":"2024-04-05","valor":80.0,"meio":"Dinheiro","observacao":""}])");
  // Each converted receipt is allocated in full to its one installment, which is what makes the
  // balance read below come out as paid.
  EXPECT_EQ(q("SELECT recebimento_id, parcela_id, valor FROM recebimento_parcelas ORDER BY id").dump(),
            R"([{"recebimento_id":10,"parcela_id":10,"valor":150.0},{"recebimento_id":12,"parcela_id":12,"valor":80.0}])");
  // The stored status survives the conversion even where there is no money behind it: installment
  // 13 stays paid with 0.0 received.
  EXPECT_EQ(q("SELECT id, status, pago FROM parcelas_saldo ORDER BY id").dump(),
            R"([{"id":10,"status":"pago","pago":150.0},{"id":11,"status":"pendente","pago":0.0},)"
            R"({"id":12,"status":"pago","pago":80.0},{"id":13,"status":"pago","pago":0.0}])");

  // Inserted without an id, to see which one SQLite hands out. The highest converted receipt is
  // 12, so the next must be 13; a clash with a converted id would make the first new receipt fail.
  executar_sql(db.get(), "INSERT INTO recebimentos (cliente_id, data, valor) VALUES (1, '2024-06-01', 10)");
  EXPECT_EQ(q("SELECT max(id) AS id FROM recebimentos")[0]["id"], 13);  // above every converted one

  // Invariants the rest of the system relies on.
  EXPECT_EQ(falha_sql("INSERT INTO empresa (id, nome) VALUES (2, 'Outra')"), "CHECK constraint failed: id = 1");
  // Installment 10 is referenced by the allocation of receipt 10, and the foreign key refuses to
  // delete it while that row exists. Without this, money received would point at nothing.
  EXPECT_EQ(falha_sql("DELETE FROM parcelas WHERE id = 10"), "FOREIGN KEY constraint failed");
  // Only the fixed part of the message is compared, because SQLite appends the constraint to it
  // and that part follows the wording of the script.
  EXPECT_NE(falha_sql("UPDATE parcelas SET status = 'vencida' WHERE id = 11").find("CHECK constraint failed"),
            std::string::npos);
}

// A file written by the previous version, with receipts shared across sales, paid and
// partly paid installments: the new indexes arrive, the rows and the balances stay.
TEST_F(Migracoes, Versao2ComDadosGanhaOsIndicesSemMudarNenhumaLinha) {
  const std::vector<Migracao> ate_a_2 = {migracoes_quintabel()[0], migracoes_quintabel()[1]};
  ASSERT_EQ(aplicar_migracoes(db.get(), ate_a_2), 2);
  // Receipt 1 is spread over two sales: 150 and 40 go to the installments of sale 1 and 100 to
  // sale 2, which makes its 290. Installment 2 is left partly paid, with 40 of 150, and receipt 2
  // settles the single installment of sale 3.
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
  // Gathers the rows of five sources into one JSON value, each tagged with a letter, so that one
  // comparison covers them all. It reads balances through parcelas_saldo, a name present before
  // and after the upgrade, so the same text can run on both schemas.
  const std::string tudo =
      "SELECT json_group_array(json_array(t, j)) AS j FROM ("
      " SELECT 'c' AS t, json_object('id', id, 'nome', nome) AS j FROM clientes UNION ALL"
      " SELECT 'v', json_object('id', id, 'total', total) FROM vendas UNION ALL"
      " SELECT 'p', json_object('id', id, 'status', status, 'pago', pago, 'data', data_pagamento) FROM parcelas_saldo UNION ALL"
      " SELECT 'r', json_object('id', id, 'valor', valor) FROM recebimentos UNION ALL"
      " SELECT 'a', json_object('r', recebimento_id, 'p', parcela_id, 'valor', valor) FROM recebimento_parcelas)";
  const auto antes = q(tudo);

  EXPECT_EQ(aplicar_migracoes(db.get(), migracoes_quintabel()), 7);
  EXPECT_EQ(q(tudo), antes);
  // Asks for four index names and expects two. The other two must be absent, since an index left
  // behind would cost work on each write while the new ones serve its lookups.
  EXPECT_EQ(q("SELECT name FROM sqlite_schema WHERE type = 'index' AND name IN ('idx_rp_parcela_valor', "
              "'idx_parcelas_venda_situacao', 'idx_rp_parcela', 'idx_parcelas_venda') ORDER BY name")
                .dump(),
            R"([{"name":"idx_parcelas_venda_situacao"},{"name":"idx_rp_parcela_valor"}])");
  // What a client owes is read through the client's sales, never through every open installment.
  const auto devido = q("EXPLAIN QUERY PLAN SELECT SUM(ps.valor - ps.pago) FROM parcelas_saldo ps JOIN vendas v "
                        "ON v.id = ps.venda_id WHERE v.cliente_id = 1 AND ps.status = 'pendente'").dump();
  // The plan text names the index and, in parentheses, the columns used to search it. Looking for
  // both proves a direct lookup by client, where the index name alone could also appear in a full
  // scan. The plan is printed when the check fails.
  EXPECT_NE(devido.find("idx_vendas_cliente (cliente_id=?)"), std::string::npos) << devido;
  // Both columns must take part in the lookup: with venda_id alone, the paid installments of the
  // sale would be read and then thrown away.
  EXPECT_NE(devido.find("idx_parcelas_venda_situacao (venda_id=? AND status=?)"), std::string::npos) << devido;
  // The balance of an installment is its own row's, and the sale's installments come by the index.
  const auto plano = q("EXPLAIN QUERY PLAN SELECT pago FROM parcelas_saldo WHERE venda_id = 1").dump();
  // The amount paid is stored in the installment's row, so reading it must not touch the
  // allocations. The next check looks for their index as well, because a plan may show a table by
  // its alias.
  EXPECT_EQ(plano.find("recebimento_parcelas"), std::string::npos) << plano;
  EXPECT_EQ(plano.find("idx_rp_parcela_valor"), std::string::npos) << plano;
  EXPECT_NE(plano.find("idx_parcelas_venda_situacao"), std::string::npos) << plano;
  EXPECT_EQ(q("PRAGMA foreign_key_check").size(), 0u);
  EXPECT_EQ(q("PRAGMA integrity_check")[0]["integrity_check"], "ok");
}

// Files of versions 2 and 3 with receipts shared across sales, installments paid in parts and
// installments never paid: each installment keeps what its allocations sum, and no balance moves.
TEST(RecebidoPorParcela, BancosDasVersoes2E3GanhamORecebidoComOsMesmosSaldos) {
  const auto& todas = migracoes_quintabel();
  // Runs the same case from two starting points, since the upgrade to version 4 must give the same
  // amounts whether or not version 3 was applied in an earlier run. Each round opens a new file.
  for (std::size_t aplicadas : {2u, 3u}) {
    SCOPED_TRACE("banco na migração " + std::to_string(aplicadas));
    PastaTemporaria pasta;
    auto c = abrir(pasta / "quintabel.db");
    configurar_conexao(c.get());
    // Takes the first two or three migrations as a list of their own. Iterator arithmetic uses a
    // signed offset, hence the cast from size_t.
    ASSERT_EQ(aplicar_migracoes(c.get(), std::vector<Migracao>(todas.begin(), todas.begin() + static_cast<std::ptrdiff_t>(aplicadas))),
              static_cast<std::int64_t>(aplicadas));
    // Installment 3 is paid by two receipts, 60.25 and 40.25, which add up to its 100.5;
    // installment 2 gets 40 of 150 and installment 4 nothing. The fractions are halves and
    // quarters, exact in binary, so the sums can be compared as text without rounding.
    executar_sql(c.get(),
                 "INSERT INTO clientes (id, nome) VALUES (1, 'Ana'), (2, 'Bia');"
                 "INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento) VALUES"
                 " (1, 1, '2024-02-10', 300, 'parcelado'), (2, 1, '2024-02-20', 100.5, 'parcelado'),"
                 " (3, 2, '2024-03-01', 50, 'avista');"
                 "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento, data_pagamento, status) VALUES"
                 " (1, 1, 1, 150, '2024-03-10', '2024-03-12', 'pago'), (2, 1, 2, 150, '2024-04-10', NULL, 'pendente'),"
                 " (3, 2, 1, 100.5, '2024-03-20', '2024-04-02', 'pago'), (4, 3, 1, 50, '2024-03-01', NULL, 'pendente');"
                 "INSERT INTO recebimentos (id, cliente_id, data, valor) VALUES"
                 " (1, 1, '2024-03-12', 250.25), (2, 1, '2024-04-02', 40.25);"
                 "INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES"
                 " (1, 1, 150), (1, 3, 60.25), (1, 2, 40), (2, 3, 40.25);");
    const std::string saldos = "SELECT id, pago FROM parcelas_saldo ORDER BY id";
    // Taken before the upgrade and compared afterwards, so the balances must stay equal although
    // the amount now comes from the new recebido column.
    const auto antes = consultar(c.get(), saldos);

    EXPECT_EQ(aplicar_migracoes(c.get(), todas), 7);
    EXPECT_EQ(consultar(c.get(), saldos), antes);
    EXPECT_EQ(consultar(c.get(), "SELECT id, recebido FROM parcelas ORDER BY id").dump(),
              R"([{"id":1,"recebido":150.0},{"id":2,"recebido":40.0},{"id":3,"recebido":100.5},{"id":4,"recebido":0.0}])");
    // Pins the names and order of the view's columns. The stored column is called recebido, yet
    // the view must go on showing it as pago, or queries written against the view would break.
    EXPECT_EQ(consultar(c.get(), "SELECT name FROM pragma_table_info('parcelas_saldo')").dump(),
              R"([{"name":"id"},{"name":"venda_id"},{"name":"numero"},{"name":"valor"},{"name":"data_vencimento"},)"
              R"({"name":"data_pagamento"},{"name":"status"},{"name":"pago"}])");
  }
}

// Every write to the allocations keeps each installment's received amount, whichever way it comes.
TEST_F(Migracoes, GatilhosMantemORecebidoDeCadaParcela) {
  aplicar_migracoes(db.get(), migracoes_quintabel());
  // The receipts are created with a value of 0 on purpose: the amounts expected below come from
  // the allocations alone, not from what a receipt says it is worth.
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome) VALUES (1, 'Ana');"
               "INSERT INTO vendas (id, cliente_id, data_venda, total) VALUES (1, 1, '2024-02-10', 300);"
               "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento) VALUES"
               " (1, 1, 1, 100, '2024-03-10'), (2, 1, 2, 100, '2024-04-10'), (3, 1, 3, 100, '2024-05-10');"
               "INSERT INTO recebimentos (id, cliente_id, data, valor) VALUES (1, 1, '2024-03-10', 0), (2, 1, '2024-03-11', 0);");
  // Each step builds on the one before, so their order matters. After the second, installment 1
  // holds 30 + 0.1 + 0.2 = 30.3; lowering row 1 to 25 gives 25.3, and moving row 4 away leaves
  // 25.1. Changing only the receipt of row 1 moves no money, but it puts the row under receipt 2,
  // so deleting that receipt later takes rows 1 and 4 with it and leaves just the 20.5.
  const std::vector<std::pair<std::string, std::string>> passos = {
      {"INSERT INTO recebimento_parcelas (id, recebimento_id, parcela_id, valor) VALUES (1, 1, 1, 30), (2, 1, 2, 20.5)",
       R"([30.0,20.5,0.0])"},
      {"INSERT INTO recebimento_parcelas (id, recebimento_id, parcela_id, valor) VALUES (3, 2, 1, 0.1), (4, 2, 1, 0.2)",
       R"([30.3,20.5,0.0])"},
      {"UPDATE recebimento_parcelas SET valor = 25 WHERE id = 1", R"([25.3,20.5,0.0])"},
      {"UPDATE recebimento_parcelas SET parcela_id = 3 WHERE id = 2", R"([25.3,0.0,20.5])"},
      {"UPDATE recebimento_parcelas SET parcela_id = 2, valor = 7 WHERE id = 4", R"([25.1,7.0,20.5])"},
      {"UPDATE recebimento_parcelas SET recebimento_id = 2 WHERE id = 1", R"([25.1,7.0,20.5])"},
      {"DELETE FROM recebimento_parcelas WHERE id = 3", R"([25.0,7.0,20.5])"},
      {"DELETE FROM recebimentos WHERE id = 2", R"([0.0,0.0,20.5])"},
      {"DELETE FROM recebimento_parcelas", R"([0.0,0.0,0.0])"},
  };
  for (const auto& [passo, esperado] : passos) {
    SCOPED_TRACE(passo);
    executar_sql(db.get(), passo);
    // The inner query sorts by id before the amounts are collected, so the array's positions are
    // installments 1, 2 and 3.
    EXPECT_EQ(q("SELECT json_group_array(recebido) AS r FROM (SELECT recebido FROM parcelas ORDER BY id)")[0]["r"], esperado);
    // Recomputes each sum from the allocations and lists the installments that differ. The
    // comparison is exact, with no tolerance, so rounding drift piled up by the triggers would
    // show. IS NOT also reports a null amount, which an ordinary inequality would let through.
    EXPECT_TRUE(q("SELECT p.id FROM parcelas p WHERE p.recebido IS NOT (SELECT COALESCE(SUM(valor), 0) FROM "
                  "recebimento_parcelas WHERE parcela_id = p.id)")
                    .empty());
  }
}

// Every write to the installments, also the ones the allocations' triggers make and a sale's or
// a receipt's cascade, keeps each sale's received amount, what it still owes and its earliest
// due date still owed; an installment of half a centavo or less is owed by no one.
TEST_F(Migracoes, GatilhosMantemOSaldoDeCadaVenda) {
  aplicar_migracoes(db.get(), migracoes_quintabel());
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome) VALUES (1, 'Ana');"
               "INSERT INTO vendas (id, cliente_id, data_venda, total) VALUES (1, 1, '2024-02-10', 300), (2, 1, '2024-02-11', 50);"
               "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento) VALUES"
               " (1, 1, 1, 100, '2024-03-10'), (2, 1, 2, 100, '2024-04-10'), (3, 1, 3, 100, '2024-05-10'),"
               " (4, 2, 1, 50, '2024-03-01');"
               "INSERT INTO recebimentos (id, cliente_id, data, valor) VALUES (1, 1, '2024-03-10', 0)");
  // Gives one array per sale: id, received, owed and earliest open due date. The date is null when
  // the sale owes nothing.
  const std::string mantidos =
      "SELECT json_group_array(json_array(id, recebido, devido, vencimento_aberto)) AS j FROM (SELECT * FROM vendas ORDER BY id)";
  // The rule for the three kept columns, written as a fresh calculation. Received adds up all
  // installments of the sale, whatever their status; owed and the earliest date count only pending
  // ones worth more than 0.005. A row returned here is a sale whose stored values have drifted.
  const std::string divergentes =
      "SELECT v.id FROM vendas v WHERE v.recebido IS NOT (SELECT COALESCE(SUM(recebido), 0) FROM parcelas WHERE venda_id = v.id)"
      " OR v.devido IS NOT (SELECT COALESCE(SUM(valor - recebido), 0) FROM parcelas WHERE venda_id = v.id AND status = 'pendente' AND valor > 0.005)"
      " OR v.vencimento_aberto IS NOT (SELECT MIN(data_vencimento) FROM parcelas WHERE venda_id = v.id AND status = 'pendente' AND valor > 0.005)";
  EXPECT_EQ(q(mantidos)[0]["j"], R"([[1,0.0,300.0,"2024-03-10"],[2,0.0,50.0,"2024-03-01"]])");
  // Status decides what is owed, not just the money. Installment 1 is paid with 30 + 70; when the
  // 30 later moves to installment 2, sale 1 falls to 70 received but still owes 0, because the
  // installment stays marked as paid. Sale 2 then owes 50 + 100 - 30 = 120. Moving an installment
  // to another sale must correct both sales, and at 0.004 installment 3 drops out of the debt and
  // gives the earliest date back to 2024-04-10.
  const std::vector<std::pair<std::string, std::string>> passos = {
      {"INSERT INTO recebimento_parcelas (id, recebimento_id, parcela_id, valor) VALUES (1, 1, 1, 30)",
       R"([[1,30.0,270.0,"2024-03-10"],[2,0.0,50.0,"2024-03-01"]])"},
      {"INSERT INTO recebimento_parcelas (id, recebimento_id, parcela_id, valor) VALUES (2, 1, 1, 70);"
       "UPDATE parcelas SET status = 'pago', data_pagamento = '2024-03-10' WHERE id = 1",
       R"([[1,100.0,200.0,"2024-04-10"],[2,0.0,50.0,"2024-03-01"]])"},
      {"UPDATE parcelas SET data_vencimento = '2024-02-01' WHERE id = 3", R"([[1,100.0,200.0,"2024-02-01"],[2,0.0,50.0,"2024-03-01"]])"},
      {"UPDATE parcelas SET valor = 0.004 WHERE id = 3", R"([[1,100.0,100.0,"2024-04-10"],[2,0.0,50.0,"2024-03-01"]])"},
      {"UPDATE parcelas SET venda_id = 2 WHERE id = 2", R"([[1,100.0,0.0,null],[2,0.0,150.0,"2024-03-01"]])"},
      {"UPDATE recebimento_parcelas SET parcela_id = 2 WHERE id = 1", R"([[1,70.0,0.0,null],[2,30.0,120.0,"2024-03-01"]])"},
      {"DELETE FROM parcelas WHERE id = 4", R"([[1,70.0,0.0,null],[2,30.0,70.0,"2024-04-10"]])"},
      {"DELETE FROM recebimentos WHERE id = 1", R"([[1,0.0,0.0,null],[2,0.0,100.0,"2024-04-10"]])"},
      {"DELETE FROM vendas WHERE id = 1", R"([[2,0.0,100.0,"2024-04-10"]])"},
  };
  for (const auto& [passo, esperado] : passos) {
    SCOPED_TRACE(passo);
    executar_sql(db.get(), passo);
    EXPECT_EQ(q(mantidos)[0]["j"], esperado);
    // The expected text covers the figures written by hand; this second check compares the same
    // columns with a recalculation, so a mistake in either one shows up.
    EXPECT_TRUE(q(divergentes).empty());
  }
}

// A file of version 5 whose sales are paid, partly paid, late and owed nothing: each sale gets
// the sums its installments give, and the balances read before stay.
TEST_F(Migracoes, Versao5GanhaOSaldoDeCadaVenda) {
  const auto& todas = migracoes_quintabel();
  ASSERT_EQ(aplicar_migracoes(db.get(), std::vector<Migracao>(todas.begin(), todas.begin() + 5)), 5);
  // Sale 1 has one paid, one open and one partly paid installment, sale 2 only an installment
  // worth zero, and sale 3 is settled. One receipt pays for two sales: 100.1 + 40.2 + 80 = 220.3.
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome) VALUES (1, 'Ana');"
               "INSERT INTO vendas (id, cliente_id, data_venda, total) VALUES (1, 1, '2024-02-10', 300.3), (2, 1, '2024-02-11', 0),"
               " (3, 1, '2024-02-12', 80);"
               "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento, data_pagamento, status) VALUES"
               " (1, 1, 1, 100.1, '2024-03-10', '2024-03-12', 'pago'), (2, 1, 2, 100.1, '2024-04-10', NULL, 'pendente'),"
               " (3, 1, 3, 100.1, '2024-05-10', NULL, 'pendente'), (4, 2, 1, 0, '2024-03-11', NULL, 'pendente'),"
               " (5, 3, 1, 80, '2024-02-12', '2024-02-12', 'pago');"
               "INSERT INTO recebimentos (id, cliente_id, data, valor) VALUES (1, 1, '2024-03-12', 220.3);"
               "INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES (1, 1, 100.1), (1, 3, 40.2), (1, 5, 80)");
  const std::string saldos = "SELECT json_group_array(json_array(id, pago)) AS j FROM (SELECT * FROM parcelas_saldo ORDER BY id)";
  const auto antes = q(saldos);
  ASSERT_EQ(aplicar_migracoes(db.get(), todas), 7);
  EXPECT_EQ(q(saldos), antes);
  // Sale 1 owes 100.1 plus 100.1 - 40.2, which is 160. These decimals are not exact in binary, so
  // the sums are rounded to two places before they are compared. Sale 2 is pending but worth
  // nothing, so it owes 0 and has no open date.
  EXPECT_EQ(q("SELECT json_group_array(json_array(id, round(recebido, 2), round(devido, 2), vencimento_aberto)) AS j FROM (SELECT * FROM vendas ORDER BY id)")[0]["j"],
            R"([[1,140.3,160.0,"2024-04-10"],[2,0.0,0.0,null],[3,80.0,0.0,null]])");
}

// The kept totals per due date, one line per key: the date's month and day, the stored status,
// the three flags (owed, received something, nothing missing), then count, centavos missing and
// centavos received.
const std::string TOTAIS_GUARDADOS =
    "SELECT COALESCE(group_concat(substr(data_vencimento, 6) || ' ' || status || ' ' || devida || recebeu || nada_falta || ' ' ||"
    " quantidade || ' ' || falta_centavos || ' ' || recebido_centavos, '; '), '') AS t FROM (SELECT * FROM totais_por_vencimento"
    " ORDER BY data_vencimento, status, devida, recebeu, nada_falta)";

// A file of version 6 with paid installments, one of them of nothing, partly paid ones whose
// differences are not exact in binary, owed ones, one of no value and one still pending though
// fully received: each due date gets its groups, in whole centavos, and no balance moves.
TEST_F(Migracoes, Versao6GanhaOsTotaisPorVencimento) {
  const auto& todas = migracoes_quintabel();
  ASSERT_EQ(aplicar_migracoes(db.get(), std::vector<Migracao>(todas.begin(), todas.begin() + 6)), 6);
  // Installments 4 and 8 are both worth zero, one pending and one paid. Installment 7 has received
  // its full 50 but is still marked pending, and 2 and 5 are partly paid.
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome) VALUES (1, 'Ana');"
               "INSERT INTO vendas (id, cliente_id, data_venda, total) VALUES (1, 1, '2024-02-10', 300.3), (2, 1, '2024-02-11', 130.3),"
               " (3, 1, '2024-02-12', 50);"
               "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento, data_pagamento, status) VALUES"
               " (1, 1, 1, 100.1, '2024-03-10', '2024-03-12', 'pago'), (2, 1, 2, 100.1, '2024-04-10', NULL, 'pendente'),"
               " (3, 1, 3, 100.1, '2024-04-10', NULL, 'pendente'), (4, 2, 1, 0, '2024-03-10', NULL, 'pendente'),"
               " (5, 2, 2, 0.3, '2024-04-10', NULL, 'pendente'), (6, 2, 3, 130, '2024-04-10', NULL, 'pendente'),"
               " (7, 3, 1, 50, '2024-03-10', NULL, 'pendente'), (8, 3, 2, 0, '2024-03-10', '2024-02-12', 'pago');"
               "INSERT INTO recebimentos (id, cliente_id, data, valor) VALUES (1, 1, '2024-03-12', 190.4);"
               "INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES (1, 1, 100.1), (1, 2, 40.2), (1, 5, 0.1),"
               " (1, 7, 50)");
  const std::string saldos =
      "SELECT json_group_array(json_array(id, pago)) || (SELECT json_group_array(json_array(id, recebido, devido)) FROM vendas) AS j"
      " FROM (SELECT * FROM parcelas_saldo ORDER BY id)";
  const auto antes = q(saldos);
  ASSERT_EQ(aplicar_migracoes(db.get(), todas), 7);
  EXPECT_EQ(q(saldos), antes);
  // On 04-10, installments 3 and 6 have received nothing: 10010 + 13000 = 23010 centavos missing.
  // Installments 2 and 5 lack 5990 + 20 = 6010 and have received 4020 + 10 = 4030. In binary 0.3 -
  // 0.1 falls slightly below 0.2, so the amount must be rounded, not cut, to give 20. Installment
  // 7 gets flags 111: still owed by its status, with nothing missing.
  EXPECT_EQ(q(TOTAIS_GUARDADOS)[0]["t"],
            "03-10 pago 001 1 0 0; 03-10 pago 011 1 0 10010; 03-10 pendente 001 1 0 0; 03-10 pendente 111 1 0 5000; "
            "04-10 pendente 100 2 23010 0; 04-10 pendente 110 2 6010 4030");
  EXPECT_TRUE(q(TOTAIS_DIVERGENTES).empty());
}

// Every write to the installments, also the ones the allocations' triggers make and a sale's or
// a receipt's cascade, moves each installment out of its due date's group and into its new one;
// a group left with no installment is gone.
TEST_F(Migracoes, GatilhosMantemOsTotaisPorVencimento) {
  aplicar_migracoes(db.get(), migracoes_quintabel());
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome) VALUES (1, 'Ana');"
               "INSERT INTO vendas (id, cliente_id, data_venda, total) VALUES (1, 1, '2024-02-10', 200), (2, 1, '2024-02-11', 50);"
               "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento) VALUES"
               " (1, 1, 1, 100, '2024-03-10'), (2, 1, 2, 100, '2024-04-10'), (3, 2, 1, 50, '2024-03-10');"
               "INSERT INTO recebimentos (id, cliente_id, data, valor) VALUES (1, 1, '2024-03-10', 0)");
  // Installments 1 and 3 share a due date and the same flags, so they form one group of 100 + 50,
  // that is 15000 centavos.
  EXPECT_EQ(q(TOTAIS_GUARDADOS)[0]["t"], "03-10 pendente 100 2 15000 0; 04-10 pendente 100 1 10000 0");
  // A payment changes an installment's flags and so its group: after the first step, installment 1
  // leaves 100 for 110 with 7000 missing and 3000 received. Once paid, it counts nothing as
  // missing, even after 30 is moved away and only 7000 remains received. Changing the sale of
  // installment 2 alters no total, since the sale is not part of the key, but it saves that
  // installment when sale 1 is deleted. The last step empties the table, which the query shows as
  // an empty text.
  const std::vector<std::pair<std::string, std::string>> passos = {
      {"INSERT INTO recebimento_parcelas (id, recebimento_id, parcela_id, valor) VALUES (1, 1, 1, 30)",
       "03-10 pendente 100 1 5000 0; 03-10 pendente 110 1 7000 3000; 04-10 pendente 100 1 10000 0"},
      {"INSERT INTO recebimento_parcelas (id, recebimento_id, parcela_id, valor) VALUES (2, 1, 1, 70);"
       "UPDATE parcelas SET status = 'pago', data_pagamento = '2024-03-10' WHERE id = 1",
       "03-10 pago 011 1 0 10000; 03-10 pendente 100 1 5000 0; 04-10 pendente 100 1 10000 0"},
      {"UPDATE parcelas SET data_vencimento = '2024-03-10' WHERE id = 2", "03-10 pago 011 1 0 10000; 03-10 pendente 100 2 15000 0"},
      {"UPDATE parcelas SET valor = 0.004 WHERE id = 3",
       "03-10 pago 011 1 0 10000; 03-10 pendente 001 1 0 0; 03-10 pendente 100 1 10000 0"},
      {"UPDATE recebimento_parcelas SET parcela_id = 2 WHERE id = 1",
       "03-10 pago 011 1 0 7000; 03-10 pendente 001 1 0 0; 03-10 pendente 110 1 7000 3000"},
      {"UPDATE parcelas SET venda_id = 2, numero = 2 WHERE id = 2",
       "03-10 pago 011 1 0 7000; 03-10 pendente 001 1 0 0; 03-10 pendente 110 1 7000 3000"},
      {"DELETE FROM recebimentos WHERE id = 1", "03-10 pago 001 1 0 0; 03-10 pendente 001 1 0 0; 03-10 pendente 100 1 10000 0"},
      {"DELETE FROM parcelas WHERE id = 3", "03-10 pago 001 1 0 0; 03-10 pendente 100 1 10000 0"},
      {"DELETE FROM vendas WHERE id = 1", "03-10 pendente 100 1 10000 0"},
      {"DELETE FROM vendas WHERE id = 2", ""},
  };
  for (const auto& [passo, esperado] : passos) {
    SCOPED_TRACE(passo);
    executar_sql(db.get(), passo);
    EXPECT_EQ(q(TOTAIS_GUARDADOS)[0]["t"], esperado);
    EXPECT_TRUE(q(TOTAIS_DIVERGENTES).empty());
  }
}

// The search indexes of a file of version 4 are built from its rows, and every later write,
// a sale's cascade included, keeps them equal to the tables they point to.
TEST_F(Migracoes, IndicesDeBuscaSeguemClientesEItens) {
  const auto& todas = migracoes_quintabel();
  ASSERT_EQ(aplicar_migracoes(db.get(), std::vector<Migracao>(todas.begin(), todas.begin() + 4)), 4);
  // Inserted at version 4, before the search tables exist, so the first searches below can succeed
  // only if the upgrade itself indexed rows that were already there.
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome, cidade, email) VALUES (1, 'Álvaro Souza', 'Niterói', 'alvaro@ex.com'),"
               " (2, 'Bia Lima', 'Recife', '');"
               "INSERT INTO vendas (id, cliente_id, data_venda) VALUES (1, 1, '2024-02-10'), (2, 2, '2024-02-11');"
               "INSERT INTO itens_venda (id, venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES"
               " (1, 1, 1, 'Troca de óleo', 90, 90), (2, 1, 1, 'Filtro de ar', 40, 40), (3, 2, 1, 'Óleo 5W30', 50, 50)");
  ASSERT_EQ(aplicar_migracoes(db.get(), todas), 7);

  // Returns the matching row ids in order, as the text of a JSON array. The double quotes inside
  // the MATCH make the search one literal string, so its characters are not read as query
  // operators. Both arguments are pasted into the SQL, which works because these tests pass only
  // fixed words without quotes.
  const auto achados = [&](const std::string& tabela, const std::string& busca) {
    return q("SELECT json_group_array(rowid) AS r FROM (SELECT rowid FROM " + tabela + " WHERE " + tabela +
             " MATCH '\"" + busca + "\"' ORDER BY rowid)")[0]["r"]
        .get<std::string>();
  };
  // Inserting this command into an FTS5 table runs a check instead of adding a row. With rank 1 it
  // also compares the index with the table it takes its text from; without it, only the index's
  // inner structure would be examined. A mismatch is an SQL error, so the expected result is the
  // no-failure marker.
  const auto integros = [&] {
    for (const std::string tabela : {"busca_clientes", "busca_itens_venda"})
      EXPECT_EQ(falha_sql("INSERT INTO " + tabela + " (" + tabela + ", rank) VALUES ('integrity-check', 1)"), "<sem falha>")
          << tabela;
  };
  integros();
  // The word is in the city, not the name, and only its beginning is given: the search covers more
  // than one column and matches parts of words.
  EXPECT_EQ(achados("busca_clientes", "niter"), "[1]");
  EXPECT_EQ(achados("busca_clientes", "ÁLV"), "[1]");  // the index folds every letter's case
  EXPECT_EQ(achados("busca_clientes", "lim"), "[2]");
  EXPECT_EQ(achados("busca_itens_venda", "óleo"), "[1,3]");

  // Each step names the table to search, the text and the rows expected. The old name must stop
  // matching as well as the new one start, and a change to the note must leave the client findable
  // by name. Deleting sale 2 removes items 3 and 4 by cascade, so only item 1 still answers to
  // fluido.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> passos = {
      {"UPDATE clientes SET nome = 'Bia Ramos' WHERE id = 2", "busca_clientes", "lim", "[]"},
      {"UPDATE clientes SET observacao = 'lima' WHERE id = 2", "busca_clientes", "ramos", "[2]"},
      {"INSERT INTO clientes (id, nome, telefone) VALUES (3, 'Caio', '(21) 99999-0000')", "busca_clientes", "9999", "[3]"},
      {"DELETE FROM clientes WHERE id = 3", "busca_clientes", "9999", "[]"},
      {"UPDATE itens_venda SET descricao = 'Troca de fluido' WHERE id = 1", "busca_itens_venda", "óleo", "[3]"},
      {"INSERT INTO itens_venda (id, venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES"
       " (4, 2, 1, 'Fluido de freio', 30, 30)",
       "busca_itens_venda", "fluido", "[1,4]"},
      {"DELETE FROM vendas WHERE id = 2", "busca_itens_venda", "fluido", "[1]"},
  };
  for (const auto& [passo, tabela, busca, esperado] : passos) {
    SCOPED_TRACE(passo);
    executar_sql(db.get(), passo);
    EXPECT_EQ(achados(tabela, busca), esperado);
    integros();
  }
}

// The kept count of each description equals a count over the sale and quote items, from the
// upgrade of a version-4 file on, through every write and a sale's or a quote's cascade.
TEST_F(Migracoes, DescricoesUsadasContamOsItensDeVendaEOrcamento) {
  const auto& todas = migracoes_quintabel();
  ASSERT_EQ(aplicar_migracoes(db.get(), std::vector<Migracao>(todas.begin(), todas.begin() + 4)), 4);
  // Corte appears once in a sale and once in a quote, and corte with a small letter is a
  // description of its own.
  executar_sql(db.get(),
               "INSERT INTO clientes (id, nome) VALUES (1, 'Ana');"
               "INSERT INTO vendas (id, cliente_id, data_venda) VALUES (1, 1, '2024-02-10'), (2, 1, '2024-02-11');"
               "INSERT INTO orcamentos (id, cliente_id, data_orcamento) VALUES (1, 1, '2024-02-01');"
               "INSERT INTO itens_venda (id, venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES"
               " (1, 1, 1, 'Corte', 1, 1), (2, 1, 1, 'corte', 1, 1), (3, 2, 1, 'Escova', 1, 1);"
               "INSERT INTO itens_orcamento (id, orcamento_id, quantidade, descricao, valor_unitario, subtotal) VALUES"
               " (1, 1, 1, 'Corte', 1, 1), (2, 1, 1, 'Tintura', 1, 1)");
  ASSERT_EQ(aplicar_migracoes(db.get(), todas), 7);

  const std::string mantidas = "SELECT json_group_array(json_array(descricao, usos)) AS j FROM (SELECT * FROM descricoes_usadas ORDER BY descricao)";
  // Counts the descriptions afresh from the two item tables. UNION ALL is needed: a plain UNION
  // would merge equal descriptions and make each count 1.
  const std::string contadas =
      "SELECT json_group_array(json_array(descricao, n)) AS j FROM (SELECT descricao, COUNT(*) AS n FROM (SELECT descricao FROM "
      "itens_venda UNION ALL SELECT descricao FROM itens_orcamento) GROUP BY descricao ORDER BY descricao)";
  // Corte counts 2, one from each table. The small-letter corte comes last because the sort
  // compares bytes, where capitals precede small letters.
  EXPECT_EQ(q(mantidas)[0]["j"], R"([["Corte",2],["Escova",1],["Tintura",1],["corte",1]])");
  // A description whose count reaches zero must lose its row, as corte does when its only item
  // becomes Escova; a row with 0 would differ from the recount, which has no such group. Changing
  // a price leaves the counts alone. Deleting sale 2 takes item 4 and lowers Corte to 2, and
  // deleting the quote lowers it to 1.
  const std::vector<std::pair<std::string, std::string>> passos = {
      {"INSERT INTO itens_venda (id, venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES (4, 2, 1, 'Corte', 1, 1)",
       R"([["Corte",3],["Escova",1],["Tintura",1],["corte",1]])"},
      {"UPDATE itens_venda SET descricao = 'Escova' WHERE id = 2", R"([["Corte",3],["Escova",2],["Tintura",1]])"},
      {"UPDATE itens_orcamento SET descricao = 'Luzes' WHERE id = 2", R"([["Corte",3],["Escova",2],["Luzes",1]])"},
      {"UPDATE itens_venda SET valor_unitario = 5 WHERE id = 1", R"([["Corte",3],["Escova",2],["Luzes",1]])"},
      {"DELETE FROM itens_venda WHERE id = 3", R"([["Corte",3],["Escova",1],["Luzes",1]])"},
      {"DELETE FROM vendas WHERE id = 2", R"([["Corte",2],["Escova",1],["Luzes",1]])"},
      {"DELETE FROM orcamentos WHERE id = 1", R"([["Corte",1],["Escova",1]])"},
  };
  for (const auto& [passo, esperado] : passos) {
    SCOPED_TRACE(passo);
    executar_sql(db.get(), passo);
    EXPECT_EQ(q(mantidas)[0]["j"], esperado);
    EXPECT_EQ(q(mantidas)[0]["j"], q(contadas)[0]["j"]);
  }
}

// The ledger is checked before a database is accepted: a checksum that differs, a migration marked
// as failed and a version the program does not know are each refused with a message naming the
// migration.
TEST_F(Migracoes, LedgerAlteradoRecusaOBanco) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"UPDATE _migrations SET checksum = x'00' WHERE version = 1",
       "a migração 1 aplicada neste banco foi alterada (checksum diferente)"},
      {"UPDATE _migrations SET success = FALSE WHERE version = 2",
       "a migração 2 está registrada como malsucedida neste banco"},
      {"INSERT INTO _migrations (version, description, success, checksum, execution_time) "
       "VALUES (8, 'futura', TRUE, x'00', 1)",
       "a migração 8 aplicada neste banco não é conhecida por esta versão do programa"},
  };
  // Each case gets its own database, because an altered ledger stays altered and the first fault
  // would hide the next.
  for (const auto& [alteracao, esperado] : casos) {
    PastaTemporaria outra;
    auto c = abrir(outra / "quintabel.db");
    aplicar_migracoes(c.get(), migracoes_quintabel());
    executar_sql(c.get(), alteracao);
    EXPECT_EQ(falha_de_migrar(c.get(), migracoes_quintabel()), esperado);
  }
  // A script edited after release is refused the same way.
  aplicar_migracoes(db.get(), migracoes_quintabel());
  // The copy is deliberate: auto drops the reference, so the edit below does not reach the
  // embedded list shared with the other tests.
  auto editado = migracoes_quintabel();
  // The added text is only an SQL comment and would change nothing in the schema, but the checksum
  // covers the whole script, so the edit is still detected.
  editado[0].script += "\n-- editado\n";
  EXPECT_EQ(falha_de_migrar(db.get(), editado), "a migração 1 aplicada neste banco foi alterada (checksum diferente)");
}

// Checks that the same refusal reaches a caller that opens the database through PonteSql, as a
// failed reply carrying the text of the ledger error.
TEST(MigracoesPelaPonte, LoadRecusaLedgerComChecksumErrado) {
  PastaTemporaria pasta;
  // The folder is created first because SQLite can create a database file but not the directory
  // that holds it.
  fs::create_directories(pasta.pastas().dados);
  {
    // This connection lives in an inner block so that it is released before the bridge opens the
    // same file.
    auto c = abrir(pasta.pastas().dados / "quintabel.db");
    aplicar_migracoes(c.get(), migracoes_quintabel());
    // The false checksum has the right length of 48 bytes, so only a comparison of the contents
    // can reject it.
    executar_sql(c.get(), "UPDATE _migrations SET checksum = zeroblob(48) WHERE version = 2");
  }
  PonteSql ponte(pasta.pastas(), migracoes_quintabel(), 2);
  Espera e;
  ponte.carregar(std::string(BANCO_QUINTABEL), e.responder());
  EXPECT_EQ(e.falha(), "a migração 2 aplicada neste banco foi alterada (checksum diferente)");
}

// A migration must take effect whole or not at all. If part of it stayed, the next run would start
// the same script over and trip on objects that already exist.
TEST(MigracoesPelaPonte, FalhaNoScriptNaoDeixaNadaPelaMetade) {
  PastaTemporaria pasta;
  auto c = abrir(pasta / "q.db");
  // The second script begins with a valid statement and fails on the next, so table b has already
  // been created when the error comes.
  const std::vector<Migracao> set = {{1, "um", "CREATE TABLE a (x);"}, {2, "dois", "CREATE TABLE b (x); SELEC 1;"}};
  // The message gives the version, the description and SQLite's own error, enough to find the
  // statement at fault.
  EXPECT_NE(falha_de_migrar(c.get(), set).find("falha na migração 2 (dois): near \"SELEC\": syntax error"),
            std::string::npos);
  // Version 1 was completed earlier and stays recorded, while the failed version 2 leaves no row,
  // not even one marked as unsuccessful.
  EXPECT_EQ(consultar(c.get(), "SELECT version FROM _migrations").dump(), R"([{"version":1}])");
  // The creation of b must have been undone together with the rest of its script.
  EXPECT_TRUE(consultar(c.get(), "SELECT name FROM sqlite_schema WHERE name = 'b'").empty());
}

}  // namespace
}  // namespace quintabel::teste
