/*
 * Runs SQL through sqlite3_exec and turns a failure into Falha.
 */
#include "sqlite.hpp"

#include "resposta.hpp"

namespace quintabel {

void executar_sql(sqlite3* db, const std::string& sql) {
  char* erro = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
    std::string texto = erro ? erro : sqlite3_errmsg(db);
    // SQLite allocated the message; it is freed after copying, before the throw.
    sqlite3_free(erro);
    throw Falha{texto};
  }
}

}  // namespace quintabel
