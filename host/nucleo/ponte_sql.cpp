#include "ponte_sql.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "sistema.hpp"
#include "sqlite.hpp"

namespace quintabel {

void configurar_conexao(sqlite3* db) {
  sqlite3_busy_timeout(db, 5000);
  executar_sql(db, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON");
}

namespace {

// A statement outside a transaction must not leave one open on a pooled connection.
void sem_transacao_pendente(sqlite3* db) {
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

struct Trabalhador;
using Fazer = std::function<Resposta(Trabalhador&)>;

struct Tarefa {
  Fazer fazer;
  Responder responder;  // may be empty (internal tasks)
};

struct Trabalhador {
  std::deque<Tarefa> privada;  // tasks pinned to this worker (its transaction, closing)
  std::string tx;              // id of the open transaction, empty when none; guarded by the pool's mutex
  Conexao conexao;             // touched only by this worker's thread (or after it ended)
  std::thread fio;
};

void responder_com(const Responder& responder, Resposta resposta) {
  if (!responder) return;
  try {
    responder(std::move(resposta));
  } catch (...) {
    // A responder that throws must not take the worker down.
  }
}

}  // namespace

struct PonteSql::Impl {
  Pastas pastas;
  std::vector<Migracao> migracoes;

  std::mutex m;
  std::condition_variable cv;
  std::deque<Tarefa> comum;
  std::vector<std::unique_ptr<Trabalhador>> trabalhadores;
  std::unordered_map<std::string, Trabalhador*> transacoes;
  std::uint64_t proximo_tx = 1;
  std::uint64_t geracao = 0;  // bumped when the page that asked for transactions goes away
  bool parar = false;
  int fechando = 0;  // while > 0 no worker takes a common task

  std::mutex m_abrir;  // migrations run once, by the first connection opened
  bool migrado = false;
  std::mutex m_fechar;  // connections close one at a time, so the last one checkpoints

  void laco(Trabalhador& t) {
    for (;;) {
      Tarefa tarefa;
      {
        std::unique_lock trava(m);
        cv.wait(trava, [&] {
          return parar || !t.privada.empty() || (t.tx.empty() && fechando == 0 && !comum.empty());
        });
        if (!t.privada.empty()) {
          tarefa = std::move(t.privada.front());
          t.privada.pop_front();
        } else if (parar) {
          break;
        } else {
          tarefa = std::move(comum.front());
          comum.pop_front();
        }
      }
      Resposta resposta;
      try {
        resposta = tarefa.fazer(t);
      } catch (const Falha& f) {
        resposta = f;
      } catch (const std::exception& e) {
        resposta = Falha{e.what()};
      }
      responder_com(tarefa.responder, std::move(resposta));
    }
    fechar_conexao(t);
  }

  sqlite3* conexao(Trabalhador& t) {
    if (t.conexao) return t.conexao.get();
    const auto caminho = pasta_dados(pastas) / "quintabel.db";
    sqlite3* bruto = nullptr;
    const int r = sqlite3_open_v2(caminho.c_str(), &bruto,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    Conexao c(bruto);
    if (r != SQLITE_OK) throw Falha{mensagem_sqlite(c.get(), r)};
    {
      // Connections are set up one at a time: a file still in rollback mode
      // (a restored backup) switches to WAL here, and a second connection
      // switching at the same moment may be refused without any wait.
      std::lock_guard trava(m_abrir);
      configurar_conexao(c.get());
      if (!migrado) {
        aplicar_migracoes(c.get(), migracoes);
        migrado = true;
      }
    }
    t.conexao = std::move(c);
    return t.conexao.get();
  }

  void fechar_conexao(Trabalhador& t) {
    {
      std::lock_guard trava(m_fechar);
      t.conexao.reset();  // an open transaction rolls back
    }
    std::lock_guard trava(m);
    if (!t.tx.empty()) {
      transacoes.erase(t.tx);
      t.tx.clear();
    }
  }

  void enfileirar(Fazer fazer, Responder responder) {
    {
      std::lock_guard trava(m);
      comum.push_back(Tarefa{std::move(fazer), std::move(responder)});
    }
    cv.notify_all();
  }

  // Runs `fazer` on the worker that holds transaction `tx`, after checking that
  // the transaction is still the one open there.
  void na_transacao(const std::string& tx, Fazer fazer, Responder responder) {
    {
      std::lock_guard trava(m);
      const auto it = transacoes.find(tx);
      if (it != transacoes.end()) {
        it->second->privada.push_back(Tarefa{[this, tx, fazer = std::move(fazer)](Trabalhador& t) {
                                               {
                                                 std::lock_guard trava2(m);
                                                 if (t.tx != tx) throw Falha{"transação desconhecida ou já encerrada: " + tx};
                                               }
                                               return fazer(t);
                                             },
                                             std::move(responder)});
        cv.notify_all();
        return;
      }
    }
    responder_com(responder, Falha{"transação desconhecida ou já encerrada: " + tx});
  }

  // Inside a transaction the statement runs on the worker that holds it;
  // outside one, on any worker, and whatever the text opened there is undone.
  void rodar(const std::optional<std::string>& tx, std::function<Resposta(sqlite3*)> consulta, Responder responder) {
    if (tx) {
      return na_transacao(
          *tx, [this, consulta = std::move(consulta)](Trabalhador& t) { return consulta(conexao(t)); },
          std::move(responder));
    }
    enfileirar(
        [this, consulta = std::move(consulta)](Trabalhador& t) {
          sqlite3* c = conexao(t);
          try {
            auto r = consulta(c);
            sem_transacao_pendente(c);
            return r;
          } catch (...) {
            sem_transacao_pendente(c);
            throw;
          }
        },
        std::move(responder));
  }

  // Ends the transaction bookkeeping once SQLite has left it.
  void esquecer_se_encerrada(Trabalhador& t) {
    if (!t.conexao || sqlite3_get_autocommit(t.conexao.get())) {
      std::lock_guard trava(m);
      transacoes.erase(t.tx);
      t.tx.clear();
    }
  }

  // Closes every connection; `pronto` runs after the last one closed.
  void fechar_todas(std::function<void()> pronto) {
    std::lock_guard trava(m);
    ++fechando;
    auto restantes = std::make_shared<std::atomic<std::size_t>>(trabalhadores.size());
    auto fim = std::make_shared<std::function<void()>>(std::move(pronto));
    for (auto& t : trabalhadores) {
      t->privada.push_back(Tarefa{[this, restantes, fim](Trabalhador& tr) {
                                    fechar_conexao(tr);
                                    if (restantes->fetch_sub(1) == 1) {
                                      {
                                        std::lock_guard trava_abrir(m_abrir);
                                        migrado = false;
                                      }
                                      {
                                        std::lock_guard trava2(m);
                                        --fechando;
                                      }
                                      cv.notify_all();
                                      (*fim)();
                                    }
                                    return Json(nullptr);
                                  },
                                  nullptr});
    }
    cv.notify_all();
  }
};

namespace {

std::optional<Falha> conferir_banco(const std::string& db) {
  if (db == BANCO_QUINTABEL) return std::nullopt;
  return Falha{"conexão de banco não suportada: `" + db + "` (use " + std::string(BANCO_QUINTABEL) + ")"};
}

}  // namespace

PonteSql::PonteSql(Pastas pastas, std::vector<Migracao> migracoes, std::size_t conexoes)
    : impl_(std::make_unique<Impl>()) {
  impl_->pastas = std::move(pastas);
  impl_->migracoes = std::move(migracoes);
  if (conexoes == 0) conexoes = 1;
  for (std::size_t i = 0; i < conexoes; ++i) impl_->trabalhadores.push_back(std::make_unique<Trabalhador>());
  for (auto& t : impl_->trabalhadores) t->fio = std::thread([this, tr = t.get()] { impl_->laco(*tr); });
}

PonteSql::~PonteSql() {
  {
    std::lock_guard trava(impl_->m);
    impl_->parar = true;
  }
  impl_->cv.notify_all();
  for (auto& t : impl_->trabalhadores) t->fio.join();
  for (auto& tarefa : impl_->comum) responder_com(tarefa.responder, Falha{"o programa está sendo encerrado"});
}

void PonteSql::carregar(const std::string& db, Responder responder) {
  if (auto f = conferir_banco(db)) return responder_com(responder, *f);
  impl_->enfileirar(
      [this, db](Trabalhador& t) {
        impl_->conexao(t);
        return Json(db);
      },
      std::move(responder));
}

void PonteSql::executar(const std::string& db, std::string query, Json valores, std::optional<std::string> tx,
                        Responder responder) {
  if (auto f = conferir_banco(db)) return responder_com(responder, *f);
  impl_->rodar(
      tx,
      [query = std::move(query), valores = std::move(valores)](sqlite3* c) {
        return executar_consulta(c, query, valores);
      },
      std::move(responder));
}

void PonteSql::selecionar(const std::string& db, std::string query, Json valores, std::optional<std::string> tx,
                          Responder responder) {
  if (auto f = conferir_banco(db)) return responder_com(responder, *f);
  impl_->rodar(
      tx,
      [query = std::move(query), valores = std::move(valores)](sqlite3* c) -> Resposta {
        return TextoJson{selecionar_texto(c, query, valores)};
      },
      std::move(responder));
}

void PonteSql::fechar(const std::string& db, Responder responder) {
  if (auto f = conferir_banco(db)) return responder_com(responder, *f);
  impl_->fechar_todas([responder = std::move(responder)] { responder_com(responder, Json(nullptr)); });
}

void PonteSql::iniciar_transacao(const std::string& db, Responder responder) {
  if (auto f = conferir_banco(db)) return responder_com(responder, *f);
  std::uint64_t geracao;
  {
    std::lock_guard trava(impl_->m);
    geracao = impl_->geracao;
  }
  impl_->enfileirar(
      [this, geracao](Trabalhador& t) {
        sqlite3* c = impl_->conexao(t);
        executar_sql(c, "BEGIN IMMEDIATE");
        std::unique_lock trava(impl_->m);
        // A begin still queued when its page went away would otherwise hold
        // the write lock with nobody left to end it.
        if (geracao != impl_->geracao) {
          trava.unlock();
          sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
          throw Falha{"transação desfeita: a página que a pediu foi recarregada"};
        }
        t.tx = "tx" + std::to_string(impl_->proximo_tx++);
        impl_->transacoes[t.tx] = &t;
        return Json(t.tx);
      },
      std::move(responder));
}

void PonteSql::confirmar(const std::string& db, const std::string& tx, Responder responder) {
  if (auto f = conferir_banco(db)) return responder_com(responder, *f);
  impl_->na_transacao(
      tx,
      [this](Trabalhador& t) {
        sqlite3* c = t.conexao.get();
        std::optional<Falha> falha;
        if (sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) falha = Falha{sqlite3_errmsg(c)};
        impl_->esquecer_se_encerrada(t);
        if (falha) throw *falha;
        return Json(nullptr);
      },
      std::move(responder));
}

void PonteSql::reverter(const std::string& db, const std::string& tx, Responder responder) {
  if (auto f = conferir_banco(db)) return responder_com(responder, *f);
  impl_->na_transacao(
      tx,
      [this](Trabalhador& t) {
        sqlite3* c = t.conexao.get();
        std::optional<Falha> falha;
        if (c && !sqlite3_get_autocommit(c) && sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
          falha = Falha{sqlite3_errmsg(c)};
        impl_->esquecer_se_encerrada(t);
        if (falha) throw *falha;
        return Json(nullptr);
      },
      std::move(responder));
}

void PonteSql::reverter_abertas() {
  std::vector<std::string> abertas;
  {
    std::lock_guard trava(impl_->m);
    ++impl_->geracao;
    for (const auto& [tx, t] : impl_->transacoes) abertas.push_back(tx);
  }
  for (const auto& tx : abertas) reverter(std::string(BANCO_QUINTABEL), tx, nullptr);
}

void PonteSql::encerrar() {
  std::promise<void> pronto;
  auto futuro = pronto.get_future();
  impl_->fechar_todas([&pronto] { pronto.set_value(); });
  futuro.wait();
}

}  // namespace quintabel
