#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

// Whoever sets up a connection here also runs statements on it, so the
// statement calls come with this header.
#include "instrucao_sql.hpp"
#include "migracoes.hpp"
#include "pastas.hpp"
#include "resposta.hpp"

namespace quintabel {

// The one connection string the program uses: quintabel.db in the data folder.
inline constexpr std::string_view BANCO_QUINTABEL = "sqlite:quintabel.db";

// The SQL bridge, with transactions pinned to one pooled connection.
//
// A pool of worker threads, each owning at most one connection to
// quintabel.db. Every public method returns at once; the Responder is called
// exactly once, from a worker thread (or at once, for a request that is
// refused before it reaches the pool). Statements outside a transaction go to
// any worker without an open transaction; `begin` pins a transaction id to the
// worker that ran BEGIN IMMEDIATE, and every statement carrying that id runs
// on that worker's connection.
//
// The first connection opened (at the first load, or after encerrar/close)
// applies the pending migrations; a failure fails that request and the next
// request tries again.
class PonteSql {
 public:
  PonteSql(Pastas pastas, std::vector<Migracao> migracoes, std::size_t conexoes = 4);
  ~PonteSql();
  PonteSql(const PonteSql&) = delete;
  PonteSql& operator=(const PonteSql&) = delete;

  void carregar(const std::string& db, Responder responder);
  void executar(const std::string& db, std::string query, Json valores, std::optional<std::string> tx,
                Responder responder);
  void selecionar(const std::string& db, std::string query, Json valores, std::optional<std::string> tx,
                  Responder responder);
  void fechar(const std::string& db, Responder responder);
  void iniciar_transacao(const std::string& db, Responder responder);
  void confirmar(const std::string& db, const std::string& tx, Responder responder);
  void reverter(const std::string& db, const std::string& tx, Responder responder);

  // Rolls back every open transaction (the page that opened them is gone);
  // a begin asked for before this call and not yet run fails instead.
  void reverter_abertas();

  // Closes every connection and waits for it; the last one to close
  // checkpoints the WAL into the database file. Open transactions roll back.
  // Later requests open the database again (and re-run the migration check).
  void encerrar();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The settings every pooled connection gets, public so that tests give a plain
// connection the same ones: busy_timeout 5000 ms, journal_mode WAL,
// foreign_keys ON. Throws Falha.
void configurar_conexao(sqlite3* db);

}  // namespace quintabel
