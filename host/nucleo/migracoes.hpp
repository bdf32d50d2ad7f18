#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace quintabel {

struct Migracao {
  std::int64_t versao;
  std::string descricao;
  std::string script;  // exact file text; its SHA-384 is the ledger checksum
};

// The two scripts of migrations/, embedded at build time (generated source).
const std::vector<Migracao>& migracoes_quintabel();

// SHA-384 of the text, 48 bytes, from the system's crypto library (defined
// beside the other system calls, in sistema_operacional_*.cpp).
std::string sha384(const std::string& texto);

// Migration runner with the `_migrations` ledger: creates the
// ledger, refuses a failed, unknown or altered applied version, then applies
// each pending script in its own transaction. Throws Falha with the reason.
// Returns the highest applied version.
std::int64_t aplicar_migracoes(sqlite3* db, const std::vector<Migracao>& migracoes);

}  // namespace quintabel
