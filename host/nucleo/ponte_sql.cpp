#include "ponte_sql.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/detail/conversions/to_chars.hpp>

#include "sistema.hpp"
#include "sqlite.hpp"

namespace quintabel {

// ---------------------------------------------------------------------------
// Statements: binding `$n`, running, mapping values.

namespace {

enum class Declarado { nenhum, inteiro, real, texto, booleano, blob };

bool contem(const std::string& s, std::string_view parte) { return s.find(parte) != std::string::npos; }

// Declared column type → how its values reach the page.
Declarado classificar(const char* decl) {
  if (!decl) return Declarado::nenhum;
  std::string t(decl);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (contem(t, "BOOL")) return Declarado::booleano;
  if (contem(t, "INT")) return Declarado::inteiro;
  if (contem(t, "CHAR") || contem(t, "CLOB") || contem(t, "TEXT") || contem(t, "DATE") || contem(t, "TIME"))
    return Declarado::texto;
  if (contem(t, "BLOB")) return Declarado::blob;
  if (contem(t, "REAL") || contem(t, "FLOA") || contem(t, "DOUB") || contem(t, "NUMERIC") || contem(t, "DECIMAL"))
    return Declarado::real;
  return Declarado::nenhum;
}

std::string nome_tipo(const Json& v) {
  switch (v.type()) {
    case Json::value_t::object: return "objeto";
    case Json::value_t::array: return "lista";
    default: return v.type_name();
  }
}

void ligar_valor(sqlite3* db, sqlite3_stmt* st, int indice, const Json& v, std::size_t numero) {
  int r = SQLITE_OK;
  switch (v.type()) {
    case Json::value_t::null: r = sqlite3_bind_null(st, indice); break;
    case Json::value_t::boolean: r = sqlite3_bind_int(st, indice, v.get<bool>() ? 1 : 0); break;
    case Json::value_t::number_integer: r = sqlite3_bind_int64(st, indice, v.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      r = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
              ? sqlite3_bind_int64(st, indice, static_cast<std::int64_t>(u))
              : sqlite3_bind_double(st, indice, static_cast<double>(u));
      break;
    }
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      const bool inteiro = std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
                           d < 9223372036854775808.0;
      r = inteiro ? sqlite3_bind_int64(st, indice, static_cast<std::int64_t>(d)) : sqlite3_bind_double(st, indice, d);
      break;
    }
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      r = sqlite3_bind_text64(st, indice, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case Json::value_t::array: {
      std::string bytes;
      for (const auto& b : v) {
        if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
          throw Falha{"o valor de $" + std::to_string(numero) +
                      " é uma lista que não é de bytes (0 a 255); use texto, número, booleano ou null"};
        bytes.push_back(static_cast<char>(b.get<std::int64_t>()));
      }
      r = sqlite3_bind_blob64(st, indice, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
      break;
    }
    default:
      throw Falha{"o valor de $" + std::to_string(numero) + " tem um tipo não suportado (" + nome_tipo(v) +
                  "); use texto, número, booleano ou null"};
  }
  if (r != SQLITE_OK) throw Falha{sqlite3_errmsg(db)};
}

// Binds `$n` (also `?n` and plain `?`) to valores[n-1], by the parameter's
// number, so "SELECT $2, $1, $2" works.
void ligar(sqlite3* db, sqlite3_stmt* st, const Json& valores) {
  const int total = sqlite3_bind_parameter_count(st);
  for (int i = 1; i <= total; ++i) {
    const char* nome = sqlite3_bind_parameter_name(st, i);
    std::size_t numero = static_cast<std::size_t>(i);
    if (nome) {
      const std::string_view n(nome);
      const bool numerado = n.size() >= 2 && (n[0] == '$' || n[0] == '?') && n.size() <= 10 &&
                            n.find_first_not_of("0123456789", 1) == std::string_view::npos;
      if (!numerado) throw Falha{"parâmetro `" + std::string(n) + "` não suportado: use $1, $2, …"};
      numero = std::stoul(std::string(n.substr(1)));
      if (numero == 0) throw Falha{"parâmetro `" + std::string(n) + "` não suportado: a numeração começa em $1"};
    }
    if (numero > valores.size())
      throw Falha{"a consulta usa $" + std::to_string(numero) + ", mas só " + std::to_string(valores.size()) +
                  (valores.size() == 1 ? " valor foi passado" : " valores foram passados")};
    ligar_valor(db, st, i, valores[numero - 1], numero);
  }
}

// Runs each statement of `query`: `preparada` once it is bound, `por_linha` on each of its rows.
template <class Preparada, class PorLinha>
std::int64_t percorrer(sqlite3* db, const std::string& query, const Json& valores, Preparada&& preparada,
                       PorLinha&& por_linha) {
  if (!valores.is_array() && !valores.is_null()) throw Falha{"os valores da consulta devem ser uma lista"};
  const Json vazios = Json::array();
  const Json& lista = valores.is_array() ? valores : vazios;
  std::int64_t alteradas = 0;
  const char* resto = query.data();
  const char* fim = resto + query.size();
  while (resto < fim) {
    sqlite3_stmt* bruto = nullptr;
    const char* proximo = nullptr;
    if (sqlite3_prepare_v2(db, resto, static_cast<int>(fim - resto), &bruto, &proximo) != SQLITE_OK)
      throw Falha{sqlite3_errmsg(db)};
    Instrucao st(bruto);
    resto = proximo;
    if (!st) continue;  // only blanks or a comment
    ligar(db, st.get(), lista);
    preparada(st.get());
    const auto antes = sqlite3_total_changes64(db);
    int r;
    while ((r = sqlite3_step(st.get())) == SQLITE_ROW) por_linha(st.get());
    if (r != SQLITE_DONE) throw Falha{sqlite3_errmsg(db)};
    if (sqlite3_total_changes64(db) != antes) alteradas += sqlite3_changes64(db);
  }
  return alteradas;
}

}  // namespace

void configurar_conexao(sqlite3* db) {
  sqlite3_busy_timeout(db, 5000);
  executar_sql(db, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON");
}

Json executar_consulta(sqlite3* db, const std::string& query, const Json& valores) {
  const auto alteradas = percorrer(db, query, valores, [](sqlite3_stmt*) {}, [](sqlite3_stmt*) {});
  return Json::array({alteradas, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db))});
}

namespace {

// The text forms below are the ones nlohmann::json's dump writes, so a reply reads the
// same whichever way it was made.

void escrever_texto(std::string& saida, std::string_view texto) {
  static constexpr char HEX[] = "0123456789abcdef";
  saida.push_back('"');
  for (const char c : texto) {
    switch (c) {
      case '"': saida += "\\\""; break;
      case '\\': saida += "\\\\"; break;
      case '\b': saida += "\\b"; break;
      case '\f': saida += "\\f"; break;
      case '\n': saida += "\\n"; break;
      case '\r': saida += "\\r"; break;
      case '\t': saida += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          saida += "\\u00";
          saida.push_back(HEX[static_cast<unsigned char>(c) >> 4]);
          saida.push_back(HEX[static_cast<unsigned char>(c) & 0xF]);
        } else {
          saida.push_back(c);
        }
    }
  }
  saida.push_back('"');
}

void escrever_texto_coluna(std::string& saida, sqlite3_stmt* st, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  const std::string_view texto(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
  // Only text outside ASCII can be malformed UTF-8; it is mended the way the tree path mends it.
  const bool ascii = std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) escrever_texto(saida, texto);
  else escrever_texto(saida, utf8_valido(texto));
}

void escrever_bytes(std::string& saida, sqlite3_stmt* st, int i) {
  const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
  const int n = sqlite3_column_bytes(st, i);
  saida.push_back('[');
  for (int k = 0; k < n; ++k) {
    if (k) saida.push_back(',');
    char b[4];
    saida.append(b, std::to_chars(b, b + sizeof b, static_cast<unsigned>(p[k])).ptr);
  }
  saida.push_back(']');
}

void escrever_inteiro(std::string& saida, std::int64_t v) {
  char b[24];
  saida.append(b, std::to_chars(b, b + sizeof b, v).ptr);
}

void escrever_real(std::string& saida, double v) {
  if (!std::isfinite(v)) {
    saida += "null";
    return;
  }
  char b[64];
  saida.append(b, nlohmann::detail::to_chars(b, b + sizeof b, v));
}

void escrever_coluna(std::string& saida, sqlite3_stmt* st, int i, Declarado declarado) {
  const int classe = sqlite3_column_type(st, i);
  if (classe == SQLITE_NULL) {
    saida += "null";
    return;
  }
  const bool numero = classe == SQLITE_INTEGER || classe == SQLITE_FLOAT;
  switch (declarado) {
    case Declarado::booleano:
      if (numero) {
        saida += sqlite3_column_double(st, i) != 0.0 ? "true" : "false";
        return;
      }
      break;
    case Declarado::real:
      if (numero) return escrever_real(saida, sqlite3_column_double(st, i));
      break;
    case Declarado::texto:
      if (classe != SQLITE_BLOB) return escrever_texto_coluna(saida, st, i);
      break;
    case Declarado::blob:
      return escrever_bytes(saida, st, i);
    case Declarado::inteiro:
    case Declarado::nenhum:
      break;
  }
  switch (classe) {
    case SQLITE_INTEGER: return escrever_inteiro(saida, sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return escrever_real(saida, sqlite3_column_double(st, i));
    case SQLITE_TEXT: return escrever_texto_coluna(saida, st, i);
    default: return escrever_bytes(saida, st, i);
  }
}

}  // namespace

std::string selecionar_texto(sqlite3* db, const std::string& query, const Json& valores) {
  std::string saida = "[";
  // Column names and declared types are the statement's: worked out once for all its rows.
  std::vector<std::string> chaves;
  std::vector<Declarado> tipos;
  const auto preparada = [&](sqlite3_stmt* st) {
    chaves.clear();
    tipos.clear();
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      std::string chave;
      escrever_texto(chave, utf8_valido(sqlite3_column_name(st, i)));
      chave.push_back(':');
      chaves.push_back(std::move(chave));
      tipos.push_back(classificar(sqlite3_column_decltype(st, i)));
    }
  };
  percorrer(db, query, valores, preparada, [&](sqlite3_stmt* st) {
    const int colunas = static_cast<int>(chaves.size());
    if (saida.size() > 1) saida.push_back(',');
    saida.push_back('{');
    for (int i = 0; i < colunas; ++i) {
      if (i) saida.push_back(',');
      saida += chaves[static_cast<std::size_t>(i)];
      escrever_coluna(saida, st, i, tipos[static_cast<std::size_t>(i)]);
    }
    saida.push_back('}');
  });
  saida.push_back(']');
  return saida;
}

Json selecionar_linhas(sqlite3* db, const std::string& query, const Json& valores) {
  return Json::parse(selecionar_texto(db, query, valores));
}

// ---------------------------------------------------------------------------
// The pool.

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
    configurar_conexao(c.get());
    {
      std::lock_guard trava(m_abrir);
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
