#pragma once

#include <memory>
#include <string>

#include <sqlite3.h>

namespace quintabel {

// RAII owners of SQLite handles.
struct FecharConexao {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizarInstrucao {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Conexao = std::unique_ptr<sqlite3, FecharConexao>;
using Instrucao = std::unique_ptr<sqlite3_stmt, FinalizarInstrucao>;

// sqlite3_errmsg of the connection, or of the code when there is none.
inline std::string mensagem_sqlite(sqlite3* db, int codigo) {
  return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(codigo));
}

// Runs SQL text without parameters (several statements allowed); throws Falha
// with SQLite's message.
void executar_sql(sqlite3* db, const std::string& sql);

}  // namespace quintabel
