/*
 * Turns the text of a JSON request into a call on the SQL bridge, the file commands or the
 * platform's dialogs and shell, and the outcome into a reply. The public entry wraps the responder
 * in a one-shot guard, then the private implementation parses the text, picks a branch by `tipo`
 * and reads its arguments through a checking reader that throws Falha. Commands, dialogs and shell
 * operations produce their value before the call returns, while SQL operations hand the responder
 * to the pool, which may answer later from a worker thread. The start hook finishes a staged
 * restore and leaves a notice that a later request collects, so it has to run before the pool
 * opens the database.
 */
#include "roteador.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cctype>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "arquivos.hpp"
#include "diagnostico.hpp"
#include "migracoes.hpp"
#include "ponte_sql.hpp"
#include "restauracao.hpp"
#include "sistema.hpp"
#include "sistema_operacional.hpp"

namespace quintabel {

namespace fs = std::filesystem;

namespace {

// An integer JSON value within [minimo, maximo].
bool inteiro_entre(const Json& v, std::uint64_t minimo, std::uint64_t maximo) {
  // The parser stores non-negative integers as unsigned and negative ones as signed, so both forms
  // are handled. Numbers with a fraction or exponent, such as 3.0, match neither test and are
  // refused.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() >= minimo && v.get<std::uint64_t>() <= maximo;
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    // The sign is tested before the cast: -1 cast to 64 unsigned bits becomes
    // 18446744073709551615, which would pass when maximo is UINT64_MAX.
    return i >= 0 && static_cast<std::uint64_t>(i) >= minimo && static_cast<std::uint64_t>(i) <= maximo;
  }
  return false;
}

// The named arguments of one request, with the checks of the host command
// convention: a missing or wrongly typed argument fails with a text that names
// the argument and the command, before anything runs.
class Argumentos {
 public:
  // Keeps a reference to `objeto`, not a copy, so the JSON must outlive this reader. `onde` is the
  // tail of the failure texts, for example "no comando ler_arquivo".
  Argumentos(const Json& objeto, std::string onde) : objeto_(objeto), onde_(std::move(onde)) {}

  // Being noreturn, a call to this ends the checks below: after `if (!v || ...) invalido(...)` the
  // pointer is known to be non-null and of the right type.
  [[noreturn]] void invalido(const std::string& nome, const std::string& detalhe = "") const {
    throw Falha{"argumento `" + nome + "` ausente ou inválido " + onde_ + (detalhe.empty() ? "" : ": " + detalhe)};
  }

  // Null means the key is absent. A key present with JSON null gives a non-null pointer, so
  // readers of optional arguments also test is_null(). The pointer leads into the request and is
  // valid as long as it is.
  const Json* achar(const std::string& nome) const {
    const auto it = objeto_.find(nome);
    return it == objeto_.end() ? nullptr : &*it;
  }

  std::string texto(const std::string& nome) const {
    const Json* v = achar(nome);
    if (!v || !v->is_string()) invalido(nome, "esperava um texto");
    return v->get<std::string>();
  }

  // Absent or null → padrao; present with another type → failure.
  std::string texto_opcional(const std::string& nome, const std::string& padrao = "") const {
    const Json* v = achar(nome);
    if (!v || v->is_null()) return padrao;
    if (!v->is_string()) invalido(nome, "esperava um texto");
    return v->get<std::string>();
  }

  std::uint64_t natural(const std::string& nome) const {
    const Json* v = achar(nome);
    // Accepts the whole unsigned 64-bit range, so the check amounts to "an integer, not negative",
    // and the get below cannot change the value.
    if (!v || !inteiro_entre(*v, 0, UINT64_MAX)) invalido(nome, "esperava um inteiro não negativo");
    return v->get<std::uint64_t>();
  }

  std::vector<std::uint8_t> bytes(const std::string& nome) const {
    const Json* v = achar(nome);
    if (!v || !v->is_array()) invalido(nome, "esperava uma lista de bytes (0 a 255)");
    std::vector<std::uint8_t> saida;
    saida.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
      const Json& b = (*v)[i];
      // Checked before the narrowing cast below, which would turn 256 into 0 without notice. One
      // bad element refuses the whole list, and the text gives its zero-based index and its value.
      if (!inteiro_entre(b, 0, 255))
        invalido(nome, "o elemento " + std::to_string(i) + " (" + b.dump() + ") não é um byte de 0 a 255");
      saida.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    }
    return saida;
  }

  std::vector<std::string> textos(const std::string& nome) const {
    const Json* v = achar(nome);
    if (!v || !v->is_array()) invalido(nome, "esperava uma lista de textos");
    std::vector<std::string> saida;
    for (const auto& t : *v) {
      if (!t.is_string()) invalido(nome, "esperava uma lista de textos");
      saida.push_back(t.get<std::string>());
    }
    return saida;
  }

  // Absent or null gives an empty list, while one malformed entry fails the whole request instead
  // of being skipped.
  std::vector<FiltroArquivo> filtros(const std::string& nome) const {
    const Json* v = achar(nome);
    if (!v || v->is_null()) return {};
    if (!v->is_array()) invalido(nome, "esperava uma lista de {nome, extensoes}");
    std::vector<FiltroArquivo> saida;
    for (const auto& f : *v) {
      // The order matters: `f` is const, and operator[] on a const JSON object must not be given a
      // missing key, so contains() comes before each access.
      if (!f.is_object() || !f.contains("nome") || !f["nome"].is_string() || !f.contains("extensoes") ||
          !f["extensoes"].is_array())
        invalido(nome, "esperava uma lista de {nome, extensoes}");
      FiltroArquivo filtro{f["nome"].get<std::string>(), {}};
      for (const auto& e : f["extensoes"]) {
        if (!e.is_string()) invalido(nome, "as extensões devem ser textos");
        filtro.extensoes.push_back(e.get<std::string>());
      }
      saida.push_back(std::move(filtro));
    }
    return saida;
  }

 private:
  const Json& objeto_;
  std::string onde_;
};

Json texto_ou_nulo(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

std::string minusculas(std::string s) {
  // Passed as unsigned char because tolower is undefined for negative values, which bytes of
  // accented UTF-8 text are where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// http, https, mailto and tel only, whatever the letter case.
bool esquema_permitido(const std::string& endereco) {
  const auto dois_pontos = endereco.find(':');
  if (dois_pontos == std::string::npos || dois_pontos == 0) return false;
  const std::string esquema = minusculas(endereco.substr(0, dois_pontos));
  return esquema == "http" || esquema == "https" || esquema == "mailto" || esquema == "tel";
}

// `caminho` made canonical (links and ".." resolved) when it lies strictly
// inside the canonical `area`; nothing otherwise.
std::optional<fs::path> dentro_da_area(const fs::path& caminho, const fs::path& area) {
  std::error_code erro;
  const fs::path a = fs::weakly_canonical(area, erro);
  if (erro) return std::nullopt;
  // weakly_canonical also takes paths whose last parts do not exist yet, so a missing file is
  // judged by its place. Making the path absolute first resolves a relative one against the
  // current directory.
  const fs::path c = fs::weakly_canonical(fs::absolute(caminho, erro), erro);
  if (erro) return std::nullopt;
  // Compared component by component, not as text: with the area /u/Docs, the path /u/DocsOld/a.pdf
  // shares the text prefix but differs at the second name, so it is refused.
  auto ia = a.begin();
  auto ic = c.begin();
  for (; ia != a.end(); ++ia, ++ic) {
    if (ia->empty()) continue;  // trailing separator of the area
    if (ic == c.end() || !so::mesmo_nome(*ia, *ic)) return std::nullopt;
  }
  // At least one non-empty component must remain after the area's own. The area itself leaves none
  // and gives nothing, with or without a trailing separator.
  for (; ic != c.end(); ++ic)
    if (!ic->empty()) return c;
  return std::nullopt;
}

// A copy of the current data kept beside it: a plain ".db" name in the data
// folder that is not one of the files the program itself uses there.
bool nome_de_copia_aceito(const std::string& nome) {
  if (nome.find_first_of(std::string("/\0", 2)) != std::string::npos || nome.size() <= 3 || nome.compare(nome.size() - 3, 3, ".db") != 0)
    return false;
  // Each of these names has a role in a restore: the live database, the staged file whose mere
  // presence triggers the swap at the next start, and the copy that swap writes over.
  return nome != "quintabel.db" && nome != "restaurar.db" && nome != "antes_da_restauracao.db";
}

}  // namespace

struct Roteador::Impl {
  Pastas pastas;
  // Held by reference: the platform object belongs to the caller and must outlive the router.
  Plataforma& plataforma;
  PonteSql ponte;
  // What the start hook could not do, told to the first page that asks.
  std::optional<std::string> aviso_de_inicio;

  Impl(Pastas p, Plataforma& pl) : pastas(p), plataforma(pl), ponte(p, migracoes_quintabel()) {}

  // Runs one command and returns its reply value; null stands for "done, nothing to report".
  // Failures leave as exceptions, and an unknown name ends in a throw, so the caller answers once
  // either way.
  Json comando(const std::string& nome, const Json& args_json) {
    const Argumentos args(args_json, "no comando " + nome);
    if (nome == "salvar_binario") {
      const auto caminho = args.texto("caminho");
      const auto dados = args.bytes("dados");
      salvar_binario(caminho_de_texto(caminho), dados);
      return nullptr;
    }
    if (nome == "ler_arquivo") {
      const fs::path caminho = caminho_de_texto(args.texto("caminho"));
      if (!caminho.is_absolute()) args.invalido("caminho", "esperava o caminho completo de um arquivo");
      // Bytes go to the page as an array of numbers, the form `bytes` reads back: 0xFF travels as
      // 255.
      Json dados = Json::array();
      for (const auto byte : ler_arquivo(caminho, args.natural("maximo"))) dados.push_back(byte);
      return dados;
    }
    if (nome == "pasta_documentos") return texto_de_caminho(pasta_documentos(pastas, args.texto("sub")));
    if (nome == "limpar_backups") {
      // Both arguments are read before the call, so a bad `manter` fails with no folder touched.
      const auto pasta = args.texto("pasta");
      const auto manter = args.natural("manter");
      limpar_backups(caminho_de_texto(pasta), manter);
      return nullptr;
    }
    if (nome == "liberar_destino") {
      liberar_destino(pastas, caminho_de_texto(args.texto("destino")));
      return nullptr;
    }
    if (nome == "registrar_log") {
      registrar_log(pastas, args.texto("texto"));
      return nullptr;
    }
    if (nome == "arquivo_log") return texto_de_caminho(arquivo_log(pastas));
    if (nome == "listar_backups") {
      const fs::path pasta = caminho_de_texto(args.texto("pasta"));
      // A relative folder would be read from wherever the program was started.
      if (!pasta.is_absolute()) args.invalido("pasta", "esperava o caminho completo de uma pasta");
      Json lista = Json::array();
      for (const auto& a : listar_backups(pasta))
        lista.push_back(Json{{"caminho", texto_de_caminho(a.caminho)},
                             {"nome", a.nome},
                             {"tamanho", a.tamanho},
                             {"modificado", a.modificado}});
      return lista;
    }
    if (nome == "conferir_copia") {
      const fs::path copia = caminho_de_texto(args.texto("caminho"));
      if (!copia.is_absolute()) args.invalido("caminho", "esperava o caminho completo de um arquivo");
      const auto danificada_como = args.texto("danificada_como");
      if (!nome_de_copia_aceito(danificada_como))
        args.invalido("danificada_como", "esperava um nome de arquivo terminado em .db, fora os do próprio Quintabel");
      // Null tells the page that the copy passed; a text is the reason it was damaged and has by
      // then been renamed to `danificada_como`.
      return texto_ou_nulo(conferir_copia(copia, danificada_como));
    }
    throw Falha{"comando desconhecido: " + nome};
  }

  // The order matters. Staging comes first because it throws on an unusable backup, and the pool
  // is then still open for the page. The pool closes next, rolling back open transactions and
  // checkpointing the WAL, so that no connection holds quintabel.db when the start step swaps the
  // files.
  void restaurar_backup(const std::string& origem, const std::string& guardar_como, const Responder& responder) {
    preparar_restauracao(pasta_dados(pastas), caminho_de_texto(origem), guardar_como);
    ponte.encerrar();
    plataforma.reiniciar();
    // Still here: the platform restarts in-process (the loopback server's double).
    iniciar();
    // The reply is null even when the swap did not happen, because iniciar() keeps the reason in
    // `aviso_de_inicio` for the page to ask for.
    responder(Json(nullptr));
  }

  Json dialogo(const std::string& op, const Json& pedido) {
    // Dialog, shell and SQL arguments sit directly in the request object beside `op`; only
    // commands nest theirs under `args`.
    const Argumentos args(pedido, "na operação dialogo." + op);
    if (op == "abrir")
      return texto_ou_nulo(plataforma.escolher_arquivo(args.texto_opcional("titulo"), args.filtros("filtros")));
    if (op == "pasta") return texto_ou_nulo(plataforma.escolher_pasta(args.texto_opcional("titulo")));
    if (op == "salvar")
      return texto_ou_nulo(plataforma.salvar_arquivo(args.texto_opcional("titulo"), args.texto_opcional("nome"),
                                                     args.filtros("filtros")));
    throw Falha{"operação desconhecida: dialogo." + op};
  }

  Json shell(const std::string& op, const Json& pedido) {
    const Argumentos args(pedido, "na operação shell." + op);
    if (op == "abrir_endereco") {
      const auto endereco = args.texto("endereco");
      if (!esquema_permitido(endereco))
        throw Falha{"endereço não permitido: só são abertos endereços http, https, mailto e tel"};
      plataforma.abrir_endereco(endereco);
      return nullptr;
    }
    if (op == "abrir_arquivo") {
      const auto canonico = dentro_da_area(caminho_de_texto(args.texto("caminho")), area_documentos(pastas));
      if (!canonico)
        throw Falha{"arquivo não permitido: só são abertos arquivos dentro de " +
                    texto_de_caminho(area_documentos(pastas))};
      plataforma.abrir_arquivo(so::texto_nativo(*canonico));  // the path that was checked is the one opened
      return nullptr;
    }
    if (op == "mostrar_na_pasta") {
      const auto caminhos = args.textos("caminhos");
      if (caminhos.empty()) args.invalido("caminhos", "a lista está vazia");
      plataforma.mostrar_na_pasta(caminhos);
      return nullptr;
    }
    throw Falha{"operação desconhecida: shell." + op};
  }

  // Returns nothing because the bridge answers through the responder, possibly after this call has
  // ended. A throw from here happens before the hand-over, and the caller still has its own copy
  // of the responder to report it with.
  void sql(const std::string& op, const Json& pedido, Responder responder) {
    const Argumentos args(pedido, "na operação sql." + op);
    // Absent or null means the statement runs outside a transaction. Commit and rollback further
    // down read `tx` as a required text instead.
    auto tx_opcional = [&]() -> std::optional<std::string> {
      const Json* v = args.achar("tx");
      if (!v || v->is_null()) return std::nullopt;
      if (!v->is_string()) args.invalido("tx", "esperava o texto devolvido por begin");
      return v->get<std::string>();
    };
    auto valores = [&]() -> Json {
      const Json* v = args.achar("values");
      if (!v || v->is_null()) return Json::array();
      if (!v->is_array()) args.invalido("values", "esperava uma lista");
      return *v;
    };
    // Every argument is checked before the request reaches the pool.
    if (op == "load") return ponte.carregar(args.texto("db"), std::move(responder));
    if (op == "execute" || op == "select") {
      auto db = args.texto("db");
      auto query = args.texto("query");
      auto v = valores();
      auto tx = tx_opcional();
      if (op == "execute") return ponte.executar(db, std::move(query), std::move(v), std::move(tx), std::move(responder));
      return ponte.selecionar(db, std::move(query), std::move(v), std::move(tx), std::move(responder));
    }
    if (op == "close") return ponte.fechar(args.texto("db"), std::move(responder));
    if (op == "begin") return ponte.iniciar_transacao(args.texto("db"), std::move(responder));
    if (op == "commit" || op == "rollback") {
      auto db = args.texto("db");
      auto tx = args.texto("tx");
      if (op == "commit") return ponte.confirmar(db, tx, std::move(responder));
      return ponte.reverter(db, tx, std::move(responder));
    }
    throw Falha{"operação desconhecida: sql." + op};
  }

  // Each branch answers, hands the responder on, or throws; the public tratar turns the throw into
  // the reply. A branch that did neither would leave the page waiting.
  void tratar(std::string_view texto, const Responder& responder) {
    Json pedido;
    try {
      pedido = Json::parse(texto);
    } catch (const Json::parse_error&) {
      throw Falha{"pedido inválido: o texto não é JSON"};
    }
    if (!pedido.is_object()) throw Falha{"pedido inválido: esperava um objeto JSON"};
    const auto it_tipo = pedido.find("tipo");
    if (it_tipo == pedido.end() || !it_tipo->is_string()) throw Falha{"pedido inválido: falta o campo `tipo`"};
    const std::string tipo = it_tipo->get<std::string>();

    auto campo_op = [&](const char* campo) {
      const auto it = pedido.find(campo);
      if (it == pedido.end() || !it->is_string())
        throw Falha{"pedido inválido: falta o campo `" + std::string(campo) + "` no pedido " + tipo};
      return it->get<std::string>();
    };

    if (tipo == "versao") return responder(Json(std::string(VERSAO)));
    if (tipo == "aviso_de_inicio") {
      const Json aviso = texto_ou_nulo(aviso_de_inicio);
      // Cleared before the reply is sent, so the notice is delivered once and a second request
      // gets null.
      aviso_de_inicio.reset();
      return responder(aviso);
    }
    if (tipo == "comando") {
      const std::string nome = campo_op("nome");
      const auto it_args = pedido.find("args");
      // A named object, not a temporary, because `args` and the reader built on it refer to it
      // until the command ends. It lets a command without arguments omit `args` or send null.
      const Json vazio = Json::object();
      if (it_args != pedido.end() && !it_args->is_object() && !it_args->is_null())
        throw Falha{"pedido inválido: `args` do comando " + nome + " deve ser um objeto"};
      const Json& args = (it_args == pedido.end() || it_args->is_null()) ? vazio : *it_args;
      // Handled apart from comando() because it sends its own reply, after the restart step; if
      // the platform's restart does not return, no reply is sent.
      if (nome == "restaurar_backup") {
        const Argumentos a(args, "no comando restaurar_backup");
        const auto origem = a.texto("origem");
        const auto guardar_como = a.texto_opcional("guardar_como");
        if (!guardar_como.empty() && !nome_de_copia_aceito(guardar_como))
          a.invalido("guardar_como", "esperava um nome de arquivo terminado em .db, fora os do próprio Quintabel");
        return restaurar_backup(origem, guardar_como, responder);
      }
      return responder(comando(nome, args));
    }
    if (tipo == "sql") return sql(campo_op("op"), pedido, responder);
    if (tipo == "dialogo") return responder(dialogo(campo_op("op"), pedido));
    if (tipo == "shell") return responder(shell(campo_op("op"), pedido));
    throw Falha{"pedido desconhecido: tipo `" + tipo + "`"};
  }

  // The restore runs before the log line, so the sizes logged are those of the database now in
  // place. The two try blocks are separate so that a failed restore step still leaves the start
  // recorded, and neither failure stops the program from starting.
  void iniciar() {
    aviso_de_inicio.reset();
    try {
      aviso_de_inicio = concluir_restauracao(pasta_dados(pastas));
    } catch (...) {
    }
    try {
      const auto pasta = pasta_dados(pastas);
      gravar_log(pasta, linha_de_inicio(pasta));
      if (aviso_de_inicio) gravar_log(pasta, *aviso_de_inicio);
    } catch (...) {
    }
  }
};

Roteador::Roteador(Pastas pastas, Plataforma& plataforma)
    : impl_(std::make_unique<Impl>(std::move(pastas), plataforma)) {}

// Defined here, where Impl is complete, since unique_ptr needs the full type to delete it.
Roteador::~Roteador() = default;

void Roteador::tratar(std::string_view pedido, Responder responder) {
  // Failures before the request is handed on are answered here, exactly once.
  auto respondido = std::make_shared<std::atomic<bool>>(false);
  // The responder is captured by value because a worker may call this after tratar has returned,
  // and the flag is shared because std::function may be copied: every copy must see the same
  // answered state.
  Responder uma_vez = [respondido, responder](Resposta r) {
    // exchange returns the previous value in one atomic step, so of two threads answering together
    // just one gets through. The flag is set before the responder runs, so if the responder itself
    // throws, the handlers below do not call it again.
    if (respondido->exchange(true)) return;
    // Failure texts may quote bytes from SQL or paths; the page gets valid UTF-8.
    if (auto* f = std::get_if<Falha>(&r)) f->texto = utf8_valido(f->texto);
    responder(std::move(r));
  };
  try {
    impl_->tratar(pedido, uma_vez);
  } catch (const Falha& f) {
    // Falha does not derive from std::exception, so it needs its own handler; its text reaches the
    // page without the "erro interno" prefix.
    uma_vez(f);
  } catch (const std::exception& e) {
    uma_vez(Falha{std::string("erro interno: ") + e.what()});
  }
}

void Roteador::ao_iniciar() { impl_->iniciar(); }

// A transaction left by an earlier page would keep its worker pinned, out of reach of statements
// that carry no transaction id.
void Roteador::pagina_carregada() { impl_->ponte.reverter_abertas(); }

void Roteador::encerrar() { impl_->ponte.encerrar(); }

}  // namespace quintabel
