#pragma once

#include <memory>
#include <string>
#ifdef _WIN32
#include <filesystem>
#endif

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

#ifdef _WIN32
// The pool opens its file with `path.c_str()`, which on Windows is UTF-16,
// while sqlite3_open_v2 takes UTF-8: this overload, found first from inside
// the namespace, converts. It can go once every caller passes UTF-8 text.
inline int sqlite3_open_v2(const wchar_t* arquivo, sqlite3** banco, int opcoes, const char* vfs) {
  const auto utf8 = std::filesystem::path(arquivo).u8string();
  return ::sqlite3_open_v2(reinterpret_cast<const char*>(utf8.c_str()), banco, opcoes, vfs);
}
#endif

// Runs SQL text without parameters (several statements allowed); throws Falha
// with SQLite's message.
void executar_sql(sqlite3* db, const std::string& sql);

}  // namespace quintabel
