// The router: request format, the host command convention's argument checks,
// the access policy of the shell operations, dialogs, version and SQL routing.
#include <gtest/gtest.h>

#include <filesystem>

#include "apoio.hpp"
#include "roteador.hpp"

namespace quintabel::teste {
namespace {

namespace fs = std::filesystem;

// Googletest builds a new fixture for each TEST_F, so every test starts with its own temporary
// folder, fake platform and router, and nothing written by one test is seen by the next. A request
// enters through `pedido` and comes back as a `Resposta`; the tests unpack it with `valor_de` or
// `falha_de`, then look at the disk and at `plataforma.chamadas` for side effects.
class Roteamento : public ::testing::Test {
 protected:
  // Declaration order matters here: `roteador` is built from `pasta` and `plataforma`, so both
  // must come before it. Destruction runs in reverse, so the router is gone before the folder and
  // the platform are.
  PastaTemporaria pasta;
  PlataformaFalsa plataforma;
  Roteador roteador{pasta.pastas(), plataforma};

  // The text overload can carry input that is not valid JSON, which a `Json` value could not hold.
  // A bare string literal converts to either parameter type, so callers wrap it in `std::string`
  // to pick this one.
  Resposta pedido(const std::string& texto) { return pedir(roteador, texto); }
  Resposta pedido(const Json& json) { return pedir(roteador, json); }
  // `args` is written into every request built here, even when empty; a request that lacks the
  // field has to be spelled out as raw text.
  static Json comando(const std::string& nome, const Json& args) {
    return Json{{"tipo", "comando"}, {"nome", nome}, {"args", args}};
  }
};

TEST_F(Roteamento, PedidosMalFormadosOuDesconhecidos) {
  // The rows follow a request from the outside in: parsing, object shape, `tipo`, then the name or
  // operation. A `tipo` of the wrong type, such as 3, gets the same message as a missing one,
  // while an unknown string is echoed back.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"{", "pedido inválido: o texto não é JSON"},
      {"", "pedido inválido: o texto não é JSON"},
      {"[1]", "pedido inválido: esperava um objeto JSON"},
      {"{}", "pedido inválido: falta o campo `tipo`"},
      {R"({"tipo": 3})", "pedido inválido: falta o campo `tipo`"},
      {R"({"tipo": "janela"})", "pedido desconhecido: tipo `janela`"},
      {R"({"tipo": "comando"})", "pedido inválido: falta o campo `nome` no pedido comando"},
      {R"({"tipo": "comando", "nome": "apagar_tudo", "args": {}})", "comando desconhecido: apagar_tudo"},
      {R"({"tipo": "comando", "nome": "arquivo_log", "args": [1]})",
       "pedido inválido: `args` do comando arquivo_log deve ser um objeto"},
      {R"({"tipo": "sql", "op": "drop", "db": "sqlite:quintabel.db"})", "operação desconhecida: sql.drop"},
      {R"({"tipo": "shell", "op": "executar", "cmd": "rm"})", "operação desconhecida: shell.executar"},
      {R"({"tipo": "dialogo", "op": "cor"})", "operação desconhecida: dialogo.cor"},
  };
  // Messages are compared whole, so a change of wording in the router has to be made here too.
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(falha_de(pedido(texto)), esperado) << texto;
  EXPECT_TRUE(plataforma.chamadas.empty());
}

TEST_F(Roteamento, ArgumentosAusentesOuInvalidosNaoExecutamOComando) {
  // A full path to a file that does not exist yet. Because it is valid in itself, each row that
  // uses it fails on the other argument, and its absence at the end shows that no save took place.
  const auto arquivo = (pasta / "x.bin").string();
  // The third column is matched as a substring, so some rows give just the part that matters. Byte
  // errors name the zero-based position and the value: for `{1, 256}` the 1 passes and the failure
  // is element 1 (256). A negative number, a fraction and a numeric string are refused rather than
  // converted.
  std::vector<std::tuple<std::string, Json, std::string>> casos = {
      {"salvar_binario", {{"caminho", arquivo}}, "argumento `dados` ausente ou inválido no comando salvar_binario"},
      {"salvar_binario", {{"dados", {1}}}, "argumento `caminho` ausente ou inválido no comando salvar_binario"},
      {"salvar_binario", {{"caminho", 5}, {"dados", {1}}}, "argumento `caminho` ausente ou inválido"},
      {"salvar_binario", {{"caminho", arquivo}, {"dados", "abc"}}, "argumento `dados` ausente ou inválido"},
      {"salvar_binario", {{"caminho", arquivo}, {"dados", {1, 256}}},
       "argumento `dados` ausente ou inválido no comando salvar_binario: o elemento 1 (256) não é um byte de 0 a 255"},
      {"salvar_binario", {{"caminho", arquivo}, {"dados", {-1}}}, "o elemento 0 (-1) não é um byte"},
      {"salvar_binario", {{"caminho", arquivo}, {"dados", {1.5}}}, "o elemento 0 (1.5) não é um byte"},
      {"salvar_binario", {{"caminho", arquivo}, {"dados", {"1"}}}, "o elemento 0 (\"1\") não é um byte"},
      {"pasta_documentos", Json::object(), "argumento `sub` ausente ou inválido no comando pasta_documentos"},
      {"pasta_documentos", {{"sub", nullptr}}, "argumento `sub` ausente ou inválido"},
      {"limpar_backups", {{"pasta", "/tmp"}}, "argumento `manter` ausente ou inválido no comando limpar_backups"},
      {"limpar_backups", {{"pasta", "/tmp"}, {"manter", -1}}, "argumento `manter` ausente ou inválido"},
      {"limpar_backups", {{"pasta", "/tmp"}, {"manter", 2.5}}, "argumento `manter` ausente ou inválido"},
      {"limpar_backups", {{"pasta", "/tmp"}, {"manter", "8"}}, "argumento `manter` ausente ou inválido"},
      {"limpar_backups", {{"manter", 8}}, "argumento `pasta` ausente ou inválido no comando limpar_backups"},
      {"liberar_destino", {{"destino", false}}, "argumento `destino` ausente ou inválido no comando liberar_destino"},
      {"registrar_log", Json::object(), "argumento `texto` ausente ou inválido no comando registrar_log"},
      {"restaurar_backup", {{"origem", Json::array()}},
       "argumento `origem` ausente ou inválido no comando restaurar_backup"},
      {"listar_backups", Json::object(), "argumento `pasta` ausente ou inválido no comando listar_backups"},
      {"ler_arquivo", {{"caminho", arquivo}}, "argumento `maximo` ausente ou inválido no comando ler_arquivo"},
      {"ler_arquivo", {{"maximo", 10}}, "argumento `caminho` ausente ou inválido no comando ler_arquivo"},
      {"ler_arquivo", {{"caminho", "relativo.csv"}, {"maximo", 10}},
       "argumento `caminho` ausente ou inválido no comando ler_arquivo: esperava o caminho completo de um arquivo"},
  };
  const std::string copia_recusada = "argumento `guardar_como` ausente ou inválido no comando restaurar_backup";
  // Refused copy names cover folder parts, three particular database names, another extension, a
  // bare extension and a non-string. The last one needs its explicit length: 12 characters, a NUL
  // and `.db` make 16. Without the length the string would end at the NUL and merely repeat the
  // `quintabel.db` case; with it, the name ends in `.db` but would read as `quintabel.db` to a
  // C-style API.
  for (const Json& nome : {Json("../fora.db"), Json("sub/x.db"), Json("quintabel.db"), Json("restaurar.db"),
                           Json("antes_da_restauracao.db"), Json("copia.txt"), Json(".db"), Json(5),
                           Json(std::string("quintabel.db\0.db", 16))})
    casos.emplace_back("restaurar_backup", Json{{"origem", arquivo}, {"guardar_como", nome}}, copia_recusada);
  // The streamed part is evaluated only when the expectation fails, so the request is sent a
  // second time just to print its message.
  for (const auto& [nome, args, esperado] : casos)
    EXPECT_NE(falha_de(pedido(comando(nome, args))).find(esperado), std::string::npos)
        << nome << " " << args.dump() << " → " << falha_de(pedido(comando(nome, args)));
  // A refusal must come before any work: no saved file, no log and no `restaurar.db` may be left
  // behind, and the platform must not have been called.
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_FALSE(fs::exists(pasta.pastas().dados / "diagnostico.log"));
  EXPECT_FALSE(fs::exists(pasta.pastas().dados / "restaurar.db"));
  EXPECT_TRUE(plataforma.chamadas.empty());
}

// The steps build on each other: the file saved first is read back and then removed, and the
// backup to be listed is created after the cleanup has run. Reordering them changes what the later
// checks see.
TEST_F(Roteamento, ComandosRespondem) {
  const auto arquivo = pasta / "saida" / "a.bin";
  EXPECT_EQ(valor_de(pedido(comando("salvar_binario", {{"caminho", arquivo.string()}, {"dados", {0, 65, 255}}}))),
            nullptr);
  // The length 3 is required because the first byte is NUL; without it the expected string would
  // be empty.
  EXPECT_EQ(ler(arquivo), std::string("\0A\xff", 3));
  // The file holds exactly 3 bytes and `maximo` is 3, so the limit is inclusive.
  EXPECT_EQ(valor_de(pedido(comando("ler_arquivo", {{"caminho", arquivo.string()}, {"maximo", 3}}))),
            Json::array({0, 65, 255}));
  EXPECT_EQ(valor_de(pedido(comando("pasta_documentos", {{"sub", "Backups"}}))),
            (pasta.pastas().documentos / "Quintabel" / "Backups").string());
  EXPECT_EQ(valor_de(pedido(comando("arquivo_log", Json::object()))),
            (pasta.pastas().dados / "diagnostico.log").string());
  // Leaving out `args` is accepted for a command that needs no arguments, whereas an `args` that
  // is not an object is refused.
  EXPECT_EQ(valor_de(pedido(std::string(R"({"tipo":"comando","nome":"arquivo_log"})"))),
            (pasta.pastas().dados / "diagnostico.log").string());
  EXPECT_EQ(valor_de(pedido(comando("registrar_log", {{"texto", "tela carregada"}}))), nullptr);
  // The two leading spaces and the newline check that the text follows something else on its line
  // and ends that line.
  EXPECT_NE(ler(pasta.pastas().dados / "diagnostico.log").find("  tela carregada\n"), std::string::npos);
  EXPECT_EQ(valor_de(pedido(comando("liberar_destino", {{"destino", arquivo.string()}}))), nullptr);
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_EQ(valor_de(pedido(comando("limpar_backups", {{"pasta", pasta.caminho().string()}, {"manter", 8}}))),
            nullptr);
  // The version is fixed here as text, so it must be changed together with the one the router
  // reports.
  EXPECT_EQ(valor_de(pedido(std::string(R"({"tipo":"versao"})"))), "1.1.1");
  escrever(pasta / "quintabel_auto_2024-01-01.db", "abc");
  const Json lista = valor_de(pedido(comando("listar_backups", {{"pasta", pasta.caminho().string()}})));
  // These two checks stop the test before the indexing below: on a const `Json`, `[]` with a
  // missing index or key is undefined behaviour.
  ASSERT_TRUE(lista.is_array()) << lista;
  ASSERT_EQ(lista.size(), 1u) << lista;
  EXPECT_EQ(lista[0]["caminho"], (pasta / "quintabel_auto_2024-01-01.db").string());
  EXPECT_EQ(lista[0]["nome"], "quintabel_auto_2024-01-01.db");
  // The three bytes of "abc" written above.
  EXPECT_EQ(lista[0]["tamanho"], 3);
  // The modification time differs from run to run, so just its type is checked.
  EXPECT_TRUE(lista[0]["modificado"].is_number_integer()) << lista;
  EXPECT_EQ(falha_de(pedido(comando("listar_backups", {{"pasta", "Backups"}}))),
            "argumento `pasta` ausente ou inválido no comando listar_backups: esperava o caminho completo de uma pasta");
}

TEST_F(Roteamento, PoliticaDeAcessoDoShell) {
  const auto area = pasta.pastas().documentos / "Quintabel";
  fs::create_directories(area / "Recibos");
  fs::create_directories(pasta / "fora");
  escrever(area / "Recibos" / "r.pdf", "pdf");
  escrever(pasta / "fora" / "segredo.pdf", "x");
  // Both links lie inside the permitted area by name but lead outside it, so a check of the path
  // text alone would accept them.
  fs::create_symlink(pasta / "fora", area / "atalho");
  fs::create_symlink(pasta / "fora" / "segredo.pdf", area / "link.pdf");

  struct Caso {
    Json pedido;
    bool permitido;
  };
  // Joining with `/` does not normalise, so `..` parts reach the router exactly as the table
  // writes them.
  const auto abrir_arquivo = [](const fs::path& p) {
    return Json{{"tipo", "shell"}, {"op", "abrir_arquivo"}, {"caminho", p.string()}};
  };
  const auto endereco = [](const std::string& e) {
    return Json{{"tipo", "shell"}, {"op", "abrir_endereco"}, {"endereco", e}};
  };
  // Schemes match in any letter case, and "https" without a colon is refused. Paths are judged by
  // where they lead: `Recibos/../Recibos/r.pdf` stays inside, while `Recibos/../../x.pdf` ends one
  // level above `Quintabel`. `QuintabelX` shares the leading text but is another folder, so a
  // plain prefix test would be wrong. The area itself is refused, yet a file that does not exist
  // inside it is accepted. `mostrar_na_pasta` is not confined to the area, but needs a non-empty
  // list.
  const std::vector<Caso> casos = {
      {endereco("https://wa.me/5511999999999?text=oi"), true},
      {endereco("http://exemplo.com.br"), true},
      {endereco("HTTPS://EXEMPLO.COM"), true},
      {endereco("mailto:suporte@exemplo.com"), true},
      {endereco("Tel:+5511999999999"), true},
      {endereco("file:///etc/passwd"), false},
      {endereco("javascript:alert(1)"), false},
      {endereco("ftp://exemplo.com"), false},
      {endereco("/etc/passwd"), false},
      {endereco("https"), false},
      {endereco(""), false},
      {abrir_arquivo(area / "Recibos" / "r.pdf"), true},
      {abrir_arquivo(area / "Recibos" / ".." / "Recibos" / "r.pdf"), true},
      {abrir_arquivo(area / "novo" / "ainda-nao-existe.pdf"), true},
      {abrir_arquivo(area / ".." / "Quintabel" / "Recibos" / "r.pdf"), true},
      {abrir_arquivo(area / ".." / ".." / "fora" / "segredo.pdf"), false},
      {abrir_arquivo(area / "Recibos" / ".." / ".." / "x.pdf"), false},
      {abrir_arquivo(area / "atalho" / "segredo.pdf"), false},
      {abrir_arquivo(area / "link.pdf"), false},
      {abrir_arquivo(area), false},
      {abrir_arquivo(pasta.pastas().documentos / "QuintabelX" / "a.pdf"), false},
      {abrir_arquivo(pasta / "fora" / "segredo.pdf"), false},
      {abrir_arquivo("Recibos/r.pdf"), false},
      {Json{{"tipo", "shell"}, {"op", "mostrar_na_pasta"}, {"caminhos", {(pasta / "fora" / "segredo.pdf").string()}}},
       true},
      {Json{{"tipo", "shell"}, {"op", "mostrar_na_pasta"}, {"caminhos", Json::array()}}, false},
      {Json{{"tipo", "shell"}, {"op", "mostrar_na_pasta"}, {"caminhos", "/tmp"}}, false},
      {Json{{"tipo", "shell"}, {"op", "abrir_arquivo"}}, false},
  };
  for (const auto& caso : casos) {
    // Cleared for each case so that the count below belongs to this request alone.
    plataforma.chamadas.clear();
    const auto r = pedido(caso.pedido);
    EXPECT_EQ(!std::holds_alternative<Falha>(r), caso.permitido) << caso.pedido.dump() << " → " << falha_de(r);
    // An accepted request reaches the platform exactly once and a refused one not at all, so an
    // error returned after the call would still fail here.
    EXPECT_EQ(plataforma.chamadas.size(), caso.permitido ? 1u : 0u) << caso.pedido.dump();
    if (!caso.permitido) {
      EXPECT_FALSE(falha_de(r).empty());
    }
  }
  plataforma.chamadas.clear();
  pedido(abrir_arquivo(area / "Recibos" / ".." / "Recibos" / "r.pdf"));
  // The platform receives the path with `..` already resolved, not the text of the request.
  EXPECT_EQ(plataforma.chamadas, std::vector<std::string>{"abrir_arquivo " + (area / "Recibos" / "r.pdf").string()});
  plataforma.chamadas.clear();
  pedido(endereco("javascript:alert(1)"));
  EXPECT_TRUE(plataforma.chamadas.empty());
  EXPECT_EQ(falha_de(pedido(endereco("file:///etc/passwd"))),
            "endereço não permitido: só são abertos endereços http, https, mailto e tel");
  EXPECT_EQ(falha_de(pedido(Json{{"tipo", "shell"}, {"op", "abrir_arquivo"}})),
            "argumento `caminho` ausente ou inválido na operação shell.abrir_arquivo: esperava um texto");
}

TEST_F(Roteamento, DialogosDevolvemOCaminhoOuNull) {
  // The outermost braces make a list holding one filter object.
  const Json filtros = {{{"nome", "Backup do Quintabel"}, {"extensoes", {"db"}}}};
  plataforma.proxima_resposta = "/home/u/b.db";
  EXPECT_EQ(valor_de(pedido(Json{{"tipo", "dialogo"}, {"op", "abrir"}, {"titulo", "Escolha"}, {"filtros", filtros}})),
            "/home/u/b.db");
  ASSERT_EQ(plataforma.ultimos_filtros.size(), 1u);
  EXPECT_EQ(plataforma.ultimos_filtros[0].nome, "Backup do Quintabel");
  EXPECT_EQ(plataforma.ultimos_filtros[0].extensoes, std::vector<std::string>{"db"});
  // With no answer set, the fake stands for a cancelled dialog, which the page must see as null
  // rather than as a failure.
  plataforma.proxima_resposta.reset();
  EXPECT_EQ(valor_de(pedido(Json{{"tipo", "dialogo"}, {"op", "pasta"}, {"titulo", "Pasta"}})), nullptr);
  EXPECT_EQ(valor_de(pedido(Json{{"tipo", "dialogo"}, {"op", "salvar"}, {"titulo", "Salvar"}, {"nome", "a.csv"}})),
            nullptr);
  EXPECT_EQ(plataforma.chamadas.back(), "salvar_arquivo Salvar a.csv");
  // `filtros` must be a list; the missing `titulo` is not what gets reported here.
  EXPECT_NE(falha_de(pedido(Json{{"tipo", "dialogo"}, {"op", "abrir"}, {"filtros", "db"}}))
                .find("argumento `filtros` ausente ou inválido na operação dialogo.abrir"),
            std::string::npos);
}

TEST_F(Roteamento, SqlPeloRoteador) {
  const std::string db = "sqlite:quintabel.db";
  EXPECT_EQ(valor_de(pedido(Json{{"tipo", "sql"}, {"op", "load"}, {"db", db}})), db);
  // No table is created in this test, so `clientes` has to exist by the time this runs.
  EXPECT_EQ(valor_de(pedido(Json{{"tipo", "sql"}, {"op", "execute"}, {"db", db},
                                 {"query", "INSERT INTO clientes (nome) VALUES ($1)"}, {"values", {"Ana"}}}))
                .dump(),
            "[1,1]");
  // `begin` returns a text token, and later statements join the transaction by sending it as `tx`.
  const auto tx = valor_de(pedido(Json{{"tipo", "sql"}, {"op", "begin"}, {"db", db}}));
  ASSERT_TRUE(tx.is_string());
  pedido(Json{{"tipo", "sql"}, {"op", "execute"}, {"db", db}, {"query", "DELETE FROM clientes"}, {"tx", tx}});
  roteador.pagina_carregada();  // the page reloaded: its open transaction is undone
  // This select carries no `tx`. Finding Ana again with id 1 shows that the delete was undone.
  EXPECT_EQ(valor_de(pedido(Json{{"tipo", "sql"}, {"op", "select"}, {"db", db},
                                 {"query", "SELECT id, nome FROM clientes"}}))
                .dump(),
            R"([{"id":1,"nome":"Ana"}])");
  EXPECT_EQ(falha_de(pedido(Json{{"tipo", "sql"}, {"op", "select"}, {"db", db}})),
            "argumento `query` ausente ou inválido na operação sql.select: esperava um texto");
  // `values` may be left out, as the select above does, but when present it must be a list.
  EXPECT_EQ(falha_de(pedido(Json{{"tipo", "sql"}, {"op", "select"}, {"db", db}, {"query", "SELECT 1"}, {"values", 1}})),
            "argumento `values` ausente ou inválido na operação sql.select: esperava uma lista");
  // `tx` is optional for `execute` but required for `commit`, which has to know which transaction
  // to end.
  EXPECT_EQ(falha_de(pedido(Json{{"tipo", "sql"}, {"op", "commit"}, {"db", db}})),
            "argumento `tx` ausente ou inválido na operação sql.commit: esperava um texto");
  EXPECT_EQ(valor_de(pedido(Json{{"tipo", "sql"}, {"op", "close"}, {"db", db}})), nullptr);
}

}  // namespace
}  // namespace quintabel::teste
