/*
 * Runs SQL text on a SQLite connection with JSON values bound to its parameters and gives the
 * outcome back as JSON. One shared loop prepares, binds and steps the statements in turn; its
 * callers supply what happens once per statement and once per row. Executing drops the rows and
 * answers counts, while selecting writes them straight into a JSON string, guided by the declared
 * column types. The tree form is that string parsed. Failures are thrown as Falha, and no
 * transaction is opened here, so statements that already ran keep their effect unless the caller
 * opened one.
 */
#include "instrucao_sql.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include <nlohmann/detail/conversions/to_chars.hpp>

#include "sistema.hpp"
#include "sqlite.hpp"

namespace quintabel {

namespace {

// `nenhum` stands for a column without a recognised type; its values are written by the storage
// class each one has.
enum class Declarado { nenhum, inteiro, real, texto, booleano, blob };

bool contem(const std::string& s, std::string_view parte) { return s.find(parte) != std::string::npos; }

// Declared column type → how its values reach the page.
Declarado classificar(const char* decl) {
  // SQLite gives null for a column that is an expression, such as count(*).
  if (!decl) return Declarado::nenhum;
  std::string t(decl);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The first match wins, so the order of the tests matters: "POINT" contains "INT" and counts as
  // an integer, and "DATETIME" is text.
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
      // SQLite integers are signed 64-bit. Values up to 9223372036854775807 are bound exactly;
      // larger ones become the nearest double.
      const auto u = v.get<std::uint64_t>();
      r = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
              ? sqlite3_bind_int64(st, indice, static_cast<std::int64_t>(u))
              : sqlite3_bind_double(st, indice, static_cast<double>(u));
      break;
    }
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      // A float with a whole value is bound as an integer: 3.0 as 3, while 2.5 stays real. The
      // upper bound is exclusive because 2^63 is itself a double but does not fit in int64, and
      // casting it would be undefined.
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
      // [72, 105] becomes a blob of two bytes, and an empty list an empty blob rather than NULL.
      // One element that is not an integer from 0 to 255 refuses the list.
      std::string bytes;
      for (const auto& b : v) {
        if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
          throw Falha{"o valor de $" + std::to_string(numero) +
                      " é uma lista que não é de bytes (0 a 255); use texto, número, booleano ou null"};
        bytes.push_back(static_cast<char>(b.get<std::int64_t>()));
      }
      // SQLITE_TRANSIENT makes SQLite take a copy, needed because `bytes` ends with this case,
      // before the statement is stepped.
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
    // SQLite numbers `$n` parameters by first appearance. In "SELECT $2, $1, $2" index 1 is named
    // "$2" and index 2 "$1", so the value has to be picked by name. A plain `?` has no name and
    // takes the value at its own index.
    const char* nome = sqlite3_bind_parameter_name(st, i);
    std::size_t numero = static_cast<std::size_t>(i);
    if (nome) {
      const std::string_view n(nome);
      // At most nine digits pass, so std::stoul below cannot overflow. Names such as ":id" or
      // "$nome" are refused.
      const bool numerado = n.size() >= 2 && (n[0] == '$' || n[0] == '?') && n.size() <= 10 &&
                            n.find_first_not_of("0123456789", 1) == std::string_view::npos;
      if (!numerado) throw Falha{"parâmetro `" + std::string(n) + "` não suportado: use $1, $2, …"};
      numero = std::stoul(std::string(n.substr(1)));
      if (numero == 0) throw Falha{"parâmetro `" + std::string(n) + "` não suportado: a numeração começa em $1"};
    }
    // Too few values are an error, while surplus ones are ignored.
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
  // Null counts as an empty list.
  if (!valores.is_array() && !valores.is_null()) throw Falha{"os valores da consulta devem ser uma lista"};
  const Json vazios = Json::array();
  const Json& lista = valores.is_array() ? valores : vazios;
  std::int64_t alteradas = 0;
  const char* resto = query.data();
  const char* fim = resto + query.size();
  while (resto < fim) {
    sqlite3_stmt* bruto = nullptr;
    const char* proximo = nullptr;
    int r_preparo = sqlite3_prepare_v2(db, resto, static_cast<int>(fim - resto), &bruto, &proximo);
    // A connection whose schema another connection changed, preparing a statement whose
    // triggers write a full-text table it has not opened yet, sees SQLite drop its schema
    // half way through and names a table that exists as missing; a second preparation
    // reads the schema afresh. A table that really is missing is named again.
    if (r_preparo == SQLITE_ERROR && std::string_view(sqlite3_errmsg(db)).starts_with("no such table"))
      r_preparo = sqlite3_prepare_v2(db, resto, static_cast<int>(fim - resto), &bruto, &proximo);
    Instrucao st(bruto);
    if (r_preparo != SQLITE_OK) throw Falha{sqlite3_errmsg(db)};
    // Has to come before the skip below; otherwise a trailing comment would be prepared over and
    // over.
    resto = proximo;
    if (!st) continue;  // only blanks or a comment
    // The statements share one list and each numbers into it from the start: $1 means the first
    // value in both halves of "UPDATE a SET x = $1; UPDATE b SET y = $1".
    ligar(db, st.get(), lista);
    preparada(st.get());
    const auto antes = sqlite3_total_changes64(db);
    int r;
    while ((r = sqlite3_step(st.get())) == SQLITE_ROW) por_linha(st.get());
    if (r != SQLITE_DONE) throw Falha{sqlite3_errmsg(db)};
    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE, so a SELECT after an
    // UPDATE of 3 rows would add 3 again and answer 6. The running total shows whether this
    // statement changed anything. Rows changed by triggers move that total but are not in the sum.
    if (sqlite3_total_changes64(db) != antes) alteradas += sqlite3_changes64(db);
  }
  return alteradas;
}

}  // namespace

Json executar_consulta(sqlite3* db, const std::string& query, const Json& valores) {
  // Rows, such as those of a RETURNING clause, are still stepped through so that the statement
  // runs to its end, and then dropped.
  const auto alteradas = percorrer(db, query, valores, [](sqlite3_stmt*) {}, [](sqlite3_stmt*) {});
  // The row id belongs to the connection: after a plain UPDATE it is still the one of an earlier
  // insert, or 0 if there was none.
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
  // The text has to be fetched before its length, because fetching may convert the value and
  // change the byte count. Taking the length from SQLite also keeps text with embedded NULs whole.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  const std::string_view texto(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
  // Only text outside ASCII can be malformed UTF-8; it is mended the way the tree path mends it.
  const bool ascii = std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) escrever_texto(saida, texto);
  else escrever_texto(saida, utf8_valido(texto));
}

// Writes the bytes as a list of numbers, the same form a blob parameter takes: 01 FF becomes
// [1,255]. An empty blob gives [], and the possibly null pointer is not read.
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
  // JSON has no form for infinity or NaN.
  if (!std::isfinite(v)) {
    saida += "null";
    return;
  }
  char b[64];
  // Writes a short form that reads back as the same double and keeps the decimal point, "3.0" for
  // 3, so parsing gives a float again. The function is in the library's internal namespace, so an
  // update of nlohmann::json may change it.
  saida.append(b, nlohmann::detail::to_chars(b, b + sizeof b, v));
}

void escrever_coluna(std::string& saida, sqlite3_stmt* st, int i, Declarado declarado) {
  // Read before any value is fetched: once SQLite has converted a value, its reported type is
  // undefined. A column may hold classes other than the declared one, which is why both are
  // consulted.
  const int classe = sqlite3_column_type(st, i);
  if (classe == SQLITE_NULL) {
    saida += "null";
    return;
  }
  const bool numero = classe == SQLITE_INTEGER || classe == SQLITE_FLOAT;
  switch (declarado) {
    case Declarado::booleano:
      // A stored 2 becomes true. Text in a boolean column falls through to the second switch and
      // is written as text.
      if (numero) {
        saida += sqlite3_column_double(st, i) != 0.0 ? "true" : "false";
        return;
      }
      break;
    case Declarado::real:
      if (numero) return escrever_real(saida, sqlite3_column_double(st, i));
      break;
    case Declarado::texto:
      // Numbers are converted as well: 2024 stored in a DATE column reaches the page as "2024".
      // Blobs stay lists of bytes.
      if (classe != SQLITE_BLOB) return escrever_texto_coluna(saida, st, i);
      break;
    case Declarado::blob:
      // A value that is not a blob is converted to text first, so the integer 12 gives [49,50],
      // the codes of its digits.
      return escrever_bytes(saida, st, i);
    // Nothing is forced here: 1.5 stored in an INTEGER column is still written as 1.5.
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
    // Rows of several statements go into one array, so the keys and types of the previous
    // statement must be cleared.
    chaves.clear();
    tipos.clear();
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      std::string chave;
      // The key is kept quoted, escaped and with its colon, ready to be copied into each row.
      escrever_texto(chave, utf8_valido(sqlite3_column_name(st, i)));
      chave.push_back(':');
      chaves.push_back(std::move(chave));
      tipos.push_back(classificar(sqlite3_column_decltype(st, i)));
    }
  };
  percorrer(db, query, valores, preparada, [&](sqlite3_stmt* st) {
    const int colunas = static_cast<int>(chaves.size());
    // `saida` starts as "[", so a greater length means that a row came before, possibly from an
    // earlier statement. Without rows the result is "[]".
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
  // Two columns of the same name both appear in the text, but the parsed object keeps one entry,
  // with the last value.
  return Json::parse(selecionar_texto(db, query, valores));
}

}  // namespace quintabel
