#pragma once

#include <string>

#include <sqlite3.h>

#include "resposta.hpp"

namespace quintabel {

// One request's SQL text on one connection: `$n` (also `?n` and plain `?`)
// bound to valores[n-1] by the parameter's number, every statement of the text
// run in turn. Nothing here knows about threads or transactions, so the same
// calls serve the pool and a test's plain connection.

// Returns [rowsAffected, lastInsertId]. Throws Falha with SQLite's message.
Json executar_consulta(sqlite3* db, const std::string& query, const Json& valores);

// Runs `query` and returns its rows as objects in column order. Throws Falha.
Json selecionar_linhas(sqlite3* db, const std::string& query, const Json& valores);

// The same rows written as the JSON text of that list, as the reply carries them.
std::string selecionar_texto(sqlite3* db, const std::string& query, const Json& valores);

}  // namespace quintabel
