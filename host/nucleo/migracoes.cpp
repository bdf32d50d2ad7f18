/*
 * Brings a database up to date by running the scripts it has not yet recorded and noting each one
 * in the `_migrations` table. The whole ledger is read and checked first, so a mismatch throws
 * before a pending script runs. Script and ledger row then commit together. A failure stops the
 * loop but keeps the migrations committed before it, so the next call resumes from there.
 */
#include "migracoes.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include "resposta.hpp"
#include "sqlite.hpp"

namespace quintabel {

namespace {

Instrucao preparar(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw Falha{sqlite3_errmsg(db)};
  return Instrucao(st);
}

void concluir(sqlite3* db, sqlite3_stmt* st) {
  if (sqlite3_step(st) != SQLITE_DONE) throw Falha{sqlite3_errmsg(db)};
}

struct Aplicada {
  bool sucesso;
  std::string checksum;
};

}  // namespace

std::int64_t aplicar_migracoes(sqlite3* db, const std::vector<Migracao>& migracoes) {
  executar_sql(db,
               "CREATE TABLE IF NOT EXISTS _migrations (version BIGINT PRIMARY KEY, description TEXT NOT NULL, "
               "installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, success BOOLEAN NOT NULL, "
               "checksum BLOB NOT NULL, execution_time BIGINT NOT NULL)");

  std::map<std::int64_t, Aplicada> aplicadas;
  {
    auto st = preparar(db, "SELECT version, success, checksum FROM _migrations ORDER BY version");
    int r;
    while ((r = sqlite3_step(st.get())) == SQLITE_ROW) {
      // SQLite gives a null pointer for a zero-length blob, and std::string must not be built from
      // null. The bytes are copied because the next step invalidates them.
      const auto* dados = static_cast<const char*>(sqlite3_column_blob(st.get(), 2));
      const int n = sqlite3_column_bytes(st.get(), 2);
      aplicadas[sqlite3_column_int64(st.get(), 0)] =
          Aplicada{sqlite3_column_int64(st.get(), 1) != 0, std::string(dados ? dados : "", static_cast<std::size_t>(n))};
    }
    if (r != SQLITE_DONE) throw Falha{sqlite3_errmsg(db)};
  }

  std::int64_t atual = 0;
  for (const auto& [versao, aplicada] : aplicadas) {
    if (!aplicada.sucesso)
      throw Falha{"a migração " + std::to_string(versao) + " está registrada como malsucedida neste banco"};
    const auto m = std::find_if(migracoes.begin(), migracoes.end(), [v = versao](const Migracao& x) { return x.versao == v; });
    if (m == migracoes.end())
      throw Falha{"a migração " + std::to_string(versao) + " aplicada neste banco não é conhecida por esta versão do programa"};
    // The hash covers the exact script text, so even a changed space or line ending in an applied
    // migration stops the run.
    if (sha384(m->script) != aplicada.checksum)
      throw Falha{"a migração " + std::to_string(versao) + " aplicada neste banco foi alterada (checksum diferente)"};
    atual = std::max(atual, versao);
  }

  std::vector<const Migracao*> pendentes;
  for (const auto& m : migracoes)
    if (!aplicadas.contains(m.versao)) pendentes.push_back(&m);
  // Scripts run in ascending version order, whatever order the list came in.
  std::sort(pendentes.begin(), pendentes.end(), [](auto* a, auto* b) { return a->versao < b->versao; });

  for (const Migracao* m : pendentes) {
    const auto inicio = std::chrono::steady_clock::now();
    // Takes the write lock before the script runs, so no other connection can write between its
    // statements.
    executar_sql(db, "BEGIN IMMEDIATE");
    try {
      executar_sql(db, m->script);
      // The -1 stands until the script's time is known. The row is written inside the transaction,
      // so a script that fails leaves no row behind.
      auto st = preparar(db,
                         "INSERT INTO _migrations (version, description, success, checksum, execution_time) "
                         "VALUES (?1, ?2, TRUE, ?3, -1)");
      const std::string checksum = sha384(m->script);
      sqlite3_bind_int64(st.get(), 1, m->versao);
      sqlite3_bind_text(st.get(), 2, m->descricao.data(), static_cast<int>(m->descricao.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(st.get(), 3, checksum.data(), static_cast<int>(checksum.size()), SQLITE_TRANSIENT);
      concluir(db, st.get());
      executar_sql(db, "COMMIT");
    } catch (const Falha& f) {
      // Some SQLite errors end the transaction by themselves, and a ROLLBACK is only valid while
      // one is open.
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw Falha{"falha na migração " + std::to_string(m->versao) + " (" + m->descricao + "): " + f.texto};
    }
    const auto nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - inicio).count();
    auto st = preparar(db, "UPDATE _migrations SET execution_time = ?1 WHERE version = ?2");
    sqlite3_bind_int64(st.get(), 1, static_cast<sqlite3_int64>(nanos));
    sqlite3_bind_int64(st.get(), 2, m->versao);
    concluir(db, st.get());
    // A pending version may be lower than an applied one: with 1 and 3 in the ledger and 2
    // pending, 2 runs and the result is still 3.
    atual = std::max(atual, m->versao);
  }
  return atual;
}

}  // namespace quintabel
