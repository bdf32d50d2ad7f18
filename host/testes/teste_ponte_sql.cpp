// The SQL bridge: binding, value mapping, the pool and its transactions.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "apoio.hpp"
#include "migracoes.hpp"
#include "ponte_sql.hpp"
#include "sistema.hpp"

namespace quintabel::teste {
namespace {

namespace fs = std::filesystem;
// The connection name that the Ponte tests pass with each request; a successful load answers with
// this same text.
const std::string BANCO(BANCO_QUINTABEL);

// Runs the query functions straight on one connection to a file in a temporary folder, with no
// pool or worker in between, so a failure here points at binding or mapping and not at scheduling.
class Conexao_ : public ::testing::Test {
 protected:
  // Declared before db on purpose: members are built in this order and destroyed in reverse, so
  // the folder is there when the database opens and the connection closes before the folder object
  // goes.
  PastaTemporaria pasta;
  Conexao db = abrir(pasta / "t.db");
  void SetUp() override { configurar_conexao(db.get()); }

  // For queries that must give exactly one row. The size check does not stop the test, but at(0)
  // throws on an empty list, so a missing row ends the test instead of being read.
  Json uma(const std::string& sql, const Json& valores = Json::array()) {
    const auto linhas = selecionar_linhas(db.get(), sql, valores);
    EXPECT_EQ(linhas.size(), 1u);
    return linhas.at(0);
  }
  // Returns the message of the Falha the query throws. A query that is accepted gives a marker
  // that contains none of the expected texts, so the caller's search fails and shows it.
  std::string falha(const std::string& sql, const Json& valores) {
    try {
      selecionar_linhas(db.get(), sql, valores);
    } catch (const Falha& f) {
      return f.texto;
    }
    return "<sem falha>";
  }
};

TEST_F(Conexao_, LigaParametrosPeloNumero) {
  // SQLite numbers $-parameters by first appearance, so here "$2" has index 1. The value must be
  // chosen by the number in the name: with {"x", 7}, $2 gives 7 in both places and $1 gives "x".
  EXPECT_EQ(uma("SELECT $2 AS a, $1 AS b, $2 AS c", {"x", 7}).dump(), R"({"a":7,"b":"x","c":7})");
  EXPECT_EQ(uma("SELECT $1 AS a, $1 AS b", {3}).dump(), R"({"a":3,"b":3})");
  // A bare ? takes the number after the largest one used so far, so after ?1 it is parameter 2 and
  // receives the second value.
  EXPECT_EQ(uma("SELECT ?1 AS a, ? AS b", {1, 2}).dump(), R"({"a":1,"b":2})");
  EXPECT_EQ(uma("SELECT 1 AS um", {9, 9}).dump(), R"({"um":1})");  // extra values are ignored
}

TEST_F(Conexao_, TiposLigados) {
  // JSON has fewer types than SQLite, so the value decides: booleans bind as integers, and so does
  // 2.0, being whole. 1e300 is whole too but does not fit in 64 bits, so it stays real. A list of
  // byte values becomes a blob.
  const std::vector<std::pair<Json, std::string>> casos = {
      {nullptr, "null"},    {true, "integer"},     {false, "integer"},     {42, "integer"},
      {-7, "integer"},      {2.0, "integer"},      {2.5, "real"},          {1e300, "real"},
      {"texto", "text"},    {"", "text"},          {Json::array({1, 255}), "blob"},
  };
  // Json::array wraps the value explicitly, so that null or a list of bytes is passed as one
  // parameter and not taken for the parameter list itself.
  for (const auto& [valor, tipo] : casos)
    EXPECT_EQ(uma("SELECT typeof($1) AS t", Json::array({valor}))["t"], tipo) << valor.dump();
  // A bare expression has no declared type, so the bound true comes back as the integer 1; only a
  // BOOLEAN column turns it into a JSON boolean again.
  EXPECT_EQ(uma("SELECT $1 AS v", {true})["v"], 1);
  EXPECT_EQ(uma("SELECT $1 AS v", {"ação ✓"})["v"], "ação ✓");
}

TEST_F(Conexao_, RecusaComTextoClaro) {
  // Each text is searched for inside the message, so it may be just a part of it. The count has
  // its own singular form ("1 valor foi passado"), and 256 is refused because a byte ends at 255.
  const std::vector<std::tuple<std::string, Json, std::string>> casos = {
      {"SELECT $3", {1, 2}, "a consulta usa $3, mas só 2 valores foram passados"},
      {"SELECT $1", Json::array(), "a consulta usa $1, mas só 0 valores foram passados"},
      {"SELECT $2, $1", {1}, "a consulta usa $2, mas só 1 valor foi passado"},
      {"SELECT :nome", {1}, "parâmetro `:nome` não suportado"},
      {"SELECT $abc", {1}, "parâmetro `$abc` não suportado"},
      {"SELECT $1", Json::array({Json::object()}), "tipo não suportado (objeto)"},
      {"SELECT $1", Json::array({Json::array({1, 256})}), "não é de bytes"},
      {"SELEC 1", Json::array(), "syntax error"},
      {"SELECT * FROM nada", Json::array(), "no such table: nada"},
  };
  for (const auto& [sql, valores, texto] : casos) EXPECT_NE(falha(sql, valores).find(texto), std::string::npos) << sql << " → " << falha(sql, valores);
}

TEST_F(Conexao_, MapeiaValoresPeloTipoDeclaradoEPelaClasse) {
  // Column affinity acts before the mapping does: 12 is stored as the text '12' in x, while
  // 20240310 stays an integer in the DATE column. The column v has no type, so it keeps text in
  // one row and an integer in the other.
  executar_consulta(db.get(),
                    "CREATE TABLE t (i INTEGER, r REAL, n NUMERIC, x TEXT, d DATE, h TIME, dh DATETIME, "
                    "b BOOLEAN, bl BLOB, v);"
                    "INSERT INTO t VALUES (5, 5, 7, 12, 20240310, '10:00', '2024-03-10 10:00:00', 1, x'0102ff', 'v');"
                    "INSERT INTO t VALUES (NULL, 0.25, 1.5, 'a', '2024-03-10', NULL, NULL, 0, NULL, 3)",
                    Json::array());
  const auto linhas = selecionar_linhas(db.get(), "SELECT * FROM t", Json::array());
  // The declared type wins over the stored class: the NUMERIC 7 reads 7.0, the integer in the DATE
  // column reads as a string and the BOOLEAN 1 reads true. The untyped v follows what is stored.
  EXPECT_EQ(linhas[0].dump(),
            R"({"i":5,"r":5.0,"n":7.0,"x":"12","d":"20240310","h":"10:00","dh":"2024-03-10 10:00:00",)"
            R"("b":true,"bl":[1,2,255],"v":"v"})");
  EXPECT_EQ(linhas[1].dump(),
            R"({"i":null,"r":0.25,"n":1.5,"x":"a","d":"2024-03-10","h":null,"dh":null,"b":false,"bl":null,"v":3})");
  // Expressions: the stored value's class.
  EXPECT_EQ(uma("SELECT 1 + 1 AS z, 1.5 AS y, 'a' AS x, x'00' AS w, NULL AS v, b AS b FROM t LIMIT 1").dump(),
            R"({"z":2,"y":1.5,"x":"a","w":[0],"v":null,"b":true})");
}

// The reply's text is written straight from the rows: each value must read exactly as the
// JSON library writes it, however awkward it is.
TEST_F(Conexao_, TextoDaRespostaEhOQueABibliotecaEscreveria) {
  executar_consulta(db.get(), "CREATE TABLE t (r REAL, x TEXT, b BOOLEAN, bl BLOB)", Json::array());
  // Pairs of an SQL literal and the JSON value it must read as. The invalid UTF-8 literal is split
  // in two because "\xffb" would be parsed as one longer hex escape. In a BOOLEAN column 2 reads
  // as true, like other non-zero numbers.
  const std::vector<std::pair<std::string, Json>> casos = {
      {"150", 150.0},
      {"0.1", 0.1},
      {"1e300", 1e300},
      {"1e-7", 1e-7},
      {"-1.5e-300", -1.5e-300},
      {"9e999", nullptr},  // infinity has no JSON form
      {"'aspas \" e \\ barra'", "aspas \" e \\ barra"},
      {"char(1, 8, 9, 10, 12, 13, 31, 127)", "\x01\b\t\n\f\r\x1f\x7f"},
      {"'ação ✓ 😀'", "ação ✓ 😀"},
      {"CAST(x'61ff62c3' AS TEXT)", utf8_valido("a\xff" "b\xc3")},
      {"9007199254740993", 9007199254740993},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"2", true},
      {"0", false},
      {"x''", Json::array()},
      {"x'00ff7f'", Json::array({0, 255, 127})},
      {"NULL", nullptr},
  };
  for (const auto& [valor, esperado] : casos) {
    // The reference text: compact, with non-ASCII characters left as they are, and with the
    // handler that replaces invalid UTF-8 instead of throwing.
    const std::string texto = esperado.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The same value through a declared column and as a bare expression.
    const std::string coluna = esperado.is_boolean() ? "b" : esperado.is_array() ? "bl" : esperado.is_string() ? "x" : "r";
    // The column follows from the expected type, with r for numbers and null. The DELETE in the
    // same call leaves one row in the table, so the SELECT below needs no filter.
    executar_consulta(db.get(), "DELETE FROM t; INSERT INTO t (" + coluna + ") VALUES (" + valor + ")", Json::array());
    // A whole number in a REAL column is a real; as a bare expression it stays whole.
    const bool real_inteiro = esperado.is_number_float() && valor.find_first_of(".e") == std::string::npos;
    // Whole 64-bit numbers skip the column check because r is REAL: 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, so it would come back changed.
    if (!esperado.is_number_integer()) {
      EXPECT_EQ(selecionar_texto(db.get(), "SELECT " + coluna + " AS v FROM t", Json::array()), R"([{"v":)" + texto + "}]")
          << valor;
    }
    // Two kinds make sense only through a column: a bare 2 reads as 2 and not true, and a bare 150
    // reads as 150 and not 150.0.
    if (!esperado.is_boolean() && !real_inteiro) {
      EXPECT_EQ(selecionar_texto(db.get(), "SELECT " + valor + " AS v", Json::array()), R"([{"v":)" + texto + "}]") << valor;
    }
  }
  // Names are escaped and kept in order, repeated ones too; several statements give one list.
  EXPECT_EQ(selecionar_texto(db.get(), "SELECT 1 AS a, 2 AS a, 3 AS \"nome \"\"estranho\"\"\"", Json::array()),
            R"([{"a":1,"a":2,"nome \"estranho\"":3}])");
  EXPECT_EQ(selecionar_texto(db.get(), "SELECT 1 AS um; SELECT 'dois' AS dois", Json::array()), R"([{"um":1},{"dois":"dois"}])");
  EXPECT_EQ(selecionar_texto(db.get(), "SELECT 1 WHERE 0", Json::array()), "[]");
}

TEST_F(Conexao_, ExecuteDevolveLinhasAfetadasEUltimoId) {
  EXPECT_EQ(executar_consulta(db.get(), "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)", Json::array())[0], 0);
  // The answer is [rows affected, last inserted id]. Three rows go in from two values, since $1 is
  // used twice, giving [3,3]. The UPDATE below then changes rows 1 and 3, giving [2,3]: the id
  // belongs to the connection and outlives statements that insert nothing.
  EXPECT_EQ(executar_consulta(db.get(), "INSERT INTO t (v) VALUES ($1), ($2), ($1)", {"a", "b"}).dump(), "[3,3]");
  EXPECT_EQ(executar_consulta(db.get(), "UPDATE t SET v = $1 WHERE v = $2", {"c", "a"}).dump(), "[2,3]");
  EXPECT_EQ(executar_consulta(db.get(), "DELETE FROM t WHERE v = 'zzz'", Json::array()).dump(), "[0,3]");
  // Text that holds just a comment contains no statement to run. It must still answer with a zero
  // count and the id kept from before, not fail.
  EXPECT_EQ(executar_consulta(db.get(), "  -- só comentário\n", Json::array()).dump(), "[0,3]");
  EXPECT_EQ(selecionar_linhas(db.get(), "SELECT v FROM t ORDER BY id", Json::array()).dump(),
            R"([{"v":"c"},{"v":"b"},{"v":"c"}])");
}

// Another connection changed the schema (a trigger created and dropped) before this one
// first writes through a trigger into a full-text table: the write must still find its table,
// and a table that does not exist must still be named as missing.
TEST_F(Conexao_, EscritaEmTabelaDeBuscaAposOutraConexaoMudarOEsquema) {
  Conexao segunda = abrir(pasta / "t.db");
  configurar_conexao(segunda.get());
  executar_consulta(db.get(),
                    "CREATE TABLE vendas (id INTEGER PRIMARY KEY);"
                    "CREATE TABLE itens (id INTEGER PRIMARY KEY, venda_id INTEGER REFERENCES vendas (id) ON DELETE CASCADE,"
                    " descricao TEXT);"
                    "CREATE TABLE outra (id INTEGER PRIMARY KEY, descricao TEXT);"
                    "CREATE VIRTUAL TABLE busca USING fts5 (descricao, content = 'itens', content_rowid = 'id', tokenize = 'trigram');"
                    "CREATE TRIGGER busca_ao_excluir AFTER DELETE ON itens BEGIN "
                    "INSERT INTO busca (busca, rowid, descricao) VALUES ('delete', OLD.id, OLD.descricao); END",
                    Json::array());
  // Makes the second connection read the schema now, so that the change made below by the first
  // one leaves its copy out of date.
  executar_consulta(segunda.get(), "INSERT INTO vendas DEFAULT VALUES", Json::array());
  // Creating and dropping the trigger leaves the tables as they were but moves the schema version
  // on, which is what forces the other connection to read the schema again.
  executar_consulta(db.get(),
                    "CREATE TRIGGER efemero BEFORE INSERT ON outra WHEN NEW.descricao = 'x' BEGIN SELECT 1; END;"
                    "DROP TRIGGER efemero",
                    Json::array());
  // itens is empty, so zero rows are deleted; the point is that the statement compiles, since its
  // trigger inserts into the full-text table busca.
  EXPECT_EQ(executar_consulta(segunda.get(), "DELETE FROM itens", Json::array())[0], 0);
  try {
    executar_consulta(segunda.get(), "DELETE FROM inexistente", Json::array());
    ADD_FAILURE() << "uma tabela que não existe foi aceita";
  } catch (const Falha& f) {
    EXPECT_EQ(f.texto, "no such table: inexistente");
  }
}

// ---------------------------------------------------------------------------

class Ponte : public ::testing::Test {
 protected:
  PastaTemporaria pasta;
  // A pool of four connections, held by pointer so that a test can replace it with one of another
  // size. Building it touches no file: the data folder appears with the first load.
  std::unique_ptr<PonteSql> ponte = std::make_unique<PonteSql>(pasta.pastas(), migracoes_quintabel(), 4);

  Json carregar() {
    Espera e;
    ponte->carregar(BANCO, e.responder());
    return e.valor();
  }
  // Sends the request and waits for its reply. Without a transaction id the statement runs on its
  // own; the raw Resposta is returned so that a test can look at either the value or the failure.
  Resposta executar(const std::string& sql, Json valores = Json::array(), std::optional<std::string> tx = {}) {
    Espera e;
    ponte->executar(BANCO, sql, std::move(valores), std::move(tx), e.responder());
    return e.obter();
  }
  Resposta selecionar(const std::string& sql, Json valores = Json::array(), std::optional<std::string> tx = {}) {
    Espera e;
    ponte->selecionar(BANCO, sql, std::move(valores), std::move(tx), e.responder());
    return e.obter();
  }
  // Returns the new transaction's id, or an empty string if the answer is not text, so that the
  // test goes on to a readable failure instead of a type error from get.
  std::string iniciar() {
    Espera e;
    ponte->iniciar_transacao(BANCO, e.responder());
    const auto v = e.valor();
    return v.is_string() ? v.get<std::string>() : "";
  }
  Resposta confirmar(const std::string& tx) {
    Espera e;
    ponte->confirmar(BANCO, tx, e.responder());
    return e.obter();
  }
  Resposta reverter(const std::string& tx) {
    Espera e;
    ponte->reverter(BANCO, tx, e.responder());
    return e.obter();
  }
  // Counts outside any transaction, so it sees committed rows only.
  Json contar() { return valor_de(selecionar("SELECT count(*) AS n FROM clientes"))[0]["n"]; }
};

TEST_F(Ponte, CarregarCriaOBancoNaPastaDeDados) {
  EXPECT_FALSE(fs::exists(pasta.pastas().dados));
  EXPECT_EQ(carregar(), BANCO);
  EXPECT_TRUE(fs::exists(pasta.pastas().dados / "quintabel.db"));
  EXPECT_EQ(valor_de(selecionar("SELECT max(version) AS v FROM _migrations")).dump(), R"([{"v":7}])");
  EXPECT_EQ(valor_de(executar("INSERT INTO clientes (nome) VALUES ($1)", {"Ana"})).dump(), "[1,1]");
}

TEST_F(Ponte, RecusaOutrasConexoes) {
  // Another file, the name without its prefix, a prefix without a name, an absolute path and
  // nothing at all: the name is not a way to open some other database.
  for (const std::string db : {"sqlite:outro.db", "quintabel.db", "sqlite:", "sqlite:/tmp/quintabel.db", ""}) {
    Espera e;
    ponte->carregar(db, e.responder());
    EXPECT_NE(e.falha().find("conexão de banco não suportada"), std::string::npos) << db;
  }
}

TEST_F(Ponte, ChavesEstrangeirasEWalEmTodaConexaoDoPool) {
  carregar();
  // Each connection marks itself with a random temp-table id; four slow
  // requests at once keep four workers busy, so rounds reach every connection.
  const std::string sql =
      "CREATE TEMP TABLE IF NOT EXISTS eu AS SELECT hex(randomblob(8)) AS id;"
      "SELECT id, (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) "
      "SELECT count(*) FROM c) AS lento, (SELECT foreign_keys FROM pragma_foreign_keys) AS fk, "
      "(SELECT journal_mode FROM pragma_journal_mode) AS jm, (SELECT timeout FROM pragma_busy_timeout) AS espera "
      "FROM eu";
  // Temporary tables are private to a connection and IF NOT EXISTS keeps the first id, so the set
  // grows by one for each connection reached and cannot exceed the pool's size. The loop gives up
  // after 30 rounds.
  std::set<std::string> conexoes;
  for (int rodada = 0; rodada < 30 && conexoes.size() < 4; ++rodada) {
    // The waits live on the heap, so the vector can grow without moving one whose reply is still
    // pending. All four requests are sent before the first is waited for; otherwise a single
    // connection could serve them all.
    std::vector<std::unique_ptr<Espera>> esperas;
    for (int i = 0; i < 4; ++i) {
      esperas.push_back(std::make_unique<Espera>());
      ponte->selecionar(BANCO, sql, Json::array(), std::nullopt, esperas.back()->responder());
    }
    for (auto& e : esperas) {
      const auto linha = e->valor().at(0);
      EXPECT_EQ(linha["fk"], 1);
      EXPECT_EQ(linha["jm"], "wal");
      EXPECT_EQ(linha["espera"], 5000);
      conexoes.insert(linha["id"].get<std::string>());
    }
  }
  EXPECT_EQ(conexoes.size(), 4u);
  // Shows that the setting has effect and is not just reported: client 99 does not exist, so the
  // sale must be refused.
  EXPECT_NE(falha_de(executar("INSERT INTO vendas (cliente_id, data_venda) VALUES (99, '2024-01-01')"))
                .find("FOREIGN KEY constraint failed"),
            std::string::npos);
}

TEST_F(Ponte, LeiturasSimultaneasEnquantoUmaTransacaoGrava) {
  carregar();
  executar("INSERT INTO clientes (nome) VALUES ('antes')");
  const auto tx = iniciar();
  EXPECT_EQ(valor_de(executar("INSERT INTO clientes (nome) VALUES ($1)", {"dentro"}, tx))[0], 1);
  EXPECT_EQ(valor_de(selecionar("SELECT count(*) AS n FROM clientes", Json::array(), tx))[0]["n"], 2);

  // Readers outside the transaction see the committed state and are not blocked.
  std::vector<std::unique_ptr<Espera>> esperas;
  // Far more readers than the pool has connections, one of which is taken by the transaction, so
  // they queue for the rest. Each must count 1: "antes" is committed, "dentro" is not yet.
  for (int i = 0; i < 24; ++i) {
    esperas.push_back(std::make_unique<Espera>());
    ponte->selecionar(BANCO, "SELECT count(*) AS n FROM clientes", Json::array(), std::nullopt,
                      esperas.back()->responder());
  }
  for (auto& e : esperas) EXPECT_EQ(e->valor()[0]["n"], 1);

  // A second writer waits for the first (BEGIN IMMEDIATE + busy timeout).
  Espera segunda;
  // Sent but not waited for, because it cannot finish before the first transaction ends. The
  // commit must come next; waiting here first would only run into the busy timeout.
  ponte->iniciar_transacao(BANCO, segunda.responder());
  EXPECT_EQ(valor_de(confirmar(tx)), nullptr);
  const auto tx2 = segunda.valor();
  ASSERT_TRUE(tx2.is_string());
  EXPECT_NE(tx2, tx);
  // The second transaction starts after the commit, so it sees both "antes" and "dentro".
  EXPECT_EQ(valor_de(selecionar("SELECT count(*) AS n FROM clientes", Json::array(), tx2.get<std::string>()))[0]["n"], 2);
  EXPECT_EQ(valor_de(confirmar(tx2.get<std::string>())), nullptr);
  EXPECT_EQ(contar(), 2);
}

TEST_F(Ponte, RollbackDesfazEIdsEncerradosSaoRecusados) {
  carregar();
  const auto tx = iniciar();
  executar("INSERT INTO clientes (nome) VALUES ('a')", Json::array(), tx);
  executar("INSERT INTO clientes (nome) VALUES ('b')", Json::array(), tx);
  EXPECT_EQ(valor_de(reverter(tx)), nullptr);
  EXPECT_EQ(contar(), 0);
  // The requests all run while this list is built, before the loop starts. An id that has ended is
  // refused for reads, writes, commit and rollback alike; falling back to running without a
  // transaction would commit work the caller believes undone.
  for (const auto& r : {executar("SELECT 1", Json::array(), tx), selecionar("SELECT 1", Json::array(), tx),
                        confirmar(tx), reverter(tx), confirmar("tx999")})
    EXPECT_NE(falha_de(r).find("transação desconhecida ou já encerrada"), std::string::npos) << falha_de(r);

  // A failing statement keeps the transaction open; the caller decides.
  const auto tx2 = iniciar();
  executar("INSERT INTO clientes (nome) VALUES ('c')", Json::array(), tx2);
  EXPECT_NE(falha_de(executar("INSERT INTO clientes (nome) VALUES (NULL)", Json::array(), tx2)).find("NOT NULL"),
            std::string::npos);
  // The commit keeps "c", written before the failed statement, so the count is 1.
  EXPECT_EQ(valor_de(confirmar(tx2)), nullptr);
  EXPECT_EQ(contar(), 1);
}

TEST_F(Ponte, ReverterAbertasDesfazOQueAPaginaAnteriorDeixou) {
  carregar();
  const auto tx = iniciar();
  executar("INSERT INTO clientes (nome) VALUES ('largado')", Json::array(), tx);
  // Takes no id: it ends whatever was left open, since the page that knew the ids is gone. A zero
  // count alone would not prove it, as uncommitted rows are invisible anyway; the refused commit
  // and the new write do.
  ponte->reverter_abertas();
  EXPECT_EQ(contar(), 0);
  EXPECT_NE(falha_de(confirmar(tx)).find("transação desconhecida"), std::string::npos);
  // The pool is whole again: a new transaction can write.
  const auto tx2 = iniciar();
  executar("INSERT INTO clientes (nome) VALUES ('novo')", Json::array(), tx2);
  confirmar(tx2);
  EXPECT_EQ(contar(), 1);
}

TEST_F(Ponte, BeginAindaNaFilaQuandoAPaginaRecarregaNaoFicaAberto) {
  // One connection: while it holds the first transaction, the second begin
  // waits in the queue until the reload rolls the first one back.
  ponte = std::make_unique<PonteSql>(pasta.pastas(), migracoes_quintabel(), 1);
  carregar();
  const auto tx = iniciar();
  Espera na_fila;
  ponte->iniciar_transacao(BANCO, na_fila.responder());
  // Must settle both requests: roll back the first and fail the waiting one. If the queued begin
  // went ahead, it would hold the single connection under an id that no page knows.
  ponte->reverter_abertas();
  EXPECT_EQ(na_fila.falha(), "transação desfeita: a página que a pediu foi recarregada");
  EXPECT_NE(falha_de(confirmar(tx)).find("transação desconhecida"), std::string::npos);
  // The write lock is free for the new page.
  const auto tx2 = iniciar();
  EXPECT_EQ(valor_de(executar("INSERT INTO clientes (nome) VALUES ('novo')", Json::array(), tx2))[0], 1);
  EXPECT_EQ(valor_de(confirmar(tx2)), nullptr);
  EXPECT_EQ(contar(), 1);
}

TEST_F(Ponte, BeginManualForaDeTransacaoNaoPrendeAConexao) {
  carregar();
  // The BEGIN has no COMMIT and no id that could end it later. Left open, it would go back to the
  // pool with the write lock and catch up the next request on that connection.
  executar("BEGIN; INSERT INTO clientes (nome) VALUES ('x')");
  EXPECT_EQ(contar(), 0);  // rolled back when the request ended
}

TEST_F(Ponte, EncerrarFazCheckpointEReabreDepois) {
  carregar();
  for (int i = 0; i < 20; ++i) executar("INSERT INTO clientes (nome) VALUES ($1)", {"c" + std::to_string(i)});
  const auto tx = iniciar();
  executar("INSERT INTO clientes (nome) VALUES ('em aberto')", Json::array(), tx);
  // Called with a transaction still open on purpose: closing must roll it back and then empty the
  // WAL into the main file. Hence 20 rows below, not 21, and a -wal file that is absent or has no
  // bytes.
  ponte->encerrar();
  const auto wal = pasta.pastas().dados / "quintabel.db-wal";
  EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0);
  {
    auto db = abrir(pasta.pastas().dados / "quintabel.db");
    EXPECT_EQ(consultar(db.get(), "SELECT count(*) AS n FROM clientes")[0]["n"], 20);
  }
  EXPECT_NE(falha_de(confirmar(tx)).find("transação desconhecida"), std::string::npos);
  EXPECT_EQ(contar(), 20);  // reopens on demand

  Espera fechou;
  ponte->fechar(BANCO, fechou.responder());
  EXPECT_EQ(fechou.valor(), nullptr);
  EXPECT_EQ(carregar(), BANCO);
}

TEST_F(Ponte, FalhaDeMigracaoFalhaOLoadEOutroLoadTentaDeNovo) {
  // The folder and a database with a conflicting table are made by hand before the first load.
  // With no migration recorded, script 1 runs and meets a table it wants to create.
  fs::create_directories(pasta.pastas().dados);
  {
    auto db = abrir(pasta.pastas().dados / "quintabel.db");
    executar_sql(db.get(), "CREATE TABLE clientes (x)");  // script 1 collides
  }
  Espera e;
  ponte->carregar(BANCO, e.responder());
  EXPECT_NE(e.falha().find("falha na migração 1 (estrutura inicial): table clientes already exists"),
            std::string::npos);
  {
    auto db = abrir(pasta.pastas().dados / "quintabel.db");
    executar_sql(db.get(), "DROP TABLE clientes");
  }
  // The same bridge object loads again. The earlier failure must not be remembered, or the user
  // could not recover without restarting the program.
  EXPECT_EQ(carregar(), BANCO);
  EXPECT_EQ(contar(), 0);
}

}  // namespace
}  // namespace quintabel::teste
