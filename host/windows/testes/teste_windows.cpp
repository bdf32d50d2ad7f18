// What only Windows has: drive letters and backslashes in the paths the page
// sends, the known folders, CNG, files held open by another program during a
// restore, the single-instance lock and Edge's command line.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "instancia_unica.hpp"
#include "janela_edge.hpp"
#include "nucleo/arquivos.hpp"
#include "nucleo/migracoes.hpp"
#include "nucleo/restauracao.hpp"
#include "nucleo/sistema.hpp"
#include "pastas_windows.hpp"
#include "plataforma_windows.hpp"
#include "testes/apoio.hpp"
#include "windows/com.hpp"
#include "windows/utf.hpp"

namespace quintabel {
namespace {

namespace fs = std::filesystem;
using teste::PastaTemporaria;

// The loop variable is unsigned char because a negative char would index before the table. The
// byte 0xAB gives d[10] and d[11], "ab".
std::string hex(const std::string& bytes) {
  static constexpr char d[] = "0123456789abcdef";
  std::string s;
  for (const unsigned char b : bytes) {
    s += d[b >> 4];
    s += d[b & 15];
  }
  return s;
}

// The empty text covers the round in which no bytes are fed to the hash. A failure prints the
// size, not the text, because one case has a million letters.
TEST(Windows, Sha384DoCng) {
  const struct {
    std::string texto;
    std::string esperado;
  } casos[] = {
      {"", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
      {"abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {std::string(1000000, 'a'),
       "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
  };
  for (const auto& caso : casos) EXPECT_EQ(hex(sha384(caso.texto)), caso.esperado) << caso.texto.size() << " bytes";
}

// Message texts depend on the language of Windows, so only their shape is checked: something
// readable, no line break, no final full stop, then the code, as in " (os error 5)".
TEST(Windows, TextoDeErroDoSistema) {
  for (const int codigo : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    const std::string texto = texto_erro_sistema(codigo);
    const std::string fim = " (os error " + std::to_string(codigo) + ")";
    ASSERT_TRUE(texto.ends_with(fim)) << texto;
    const std::string mensagem = texto.substr(0, texto.size() - fim.size());
    EXPECT_FALSE(mensagem.empty());
    EXPECT_EQ(mensagem.find_first_of("\r\n"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.back(), '.') << mensagem;
  }
}

// The expected folders are asked of Windows through SHGetFolderPathW and its CSIDL ids, a
// different route from the FOLDERID ids that pasta_conhecida takes. SHGFP_TYPE_CURRENT gives the
// folder where it is now, not its default place.
TEST(Windows, PastasConhecidas) {
  const Pastas pastas = pastas_do_usuario();
  wchar_t documentos[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documentos), S_OK);
  EXPECT_EQ(pastas.documentos, fs::path(documentos));
  wchar_t dados[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, dados), S_OK);
  EXPECT_EQ(pastas.dados, fs::path(dados) / L"br.com.quintabel.app");
  wchar_t local[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local), S_OK);
  EXPECT_EQ(pasta_local(), fs::path(local) / L"br.com.quintabel.app");
  // What the page shows uses Windows' separator throughout.
  const std::string area = texto_de_caminho(area_documentos(pastas));
  EXPECT_EQ(area.find('/'), std::string::npos) << area;
  EXPECT_TRUE(area.ends_with("\\Quintabel")) << area;
}

// The page joins paths itself and may send either separator; whatever it
// sends, nothing may leave Documents\Quintabel.
TEST(Windows, PastaDocumentosComLetrasDeUnidadeEBarras) {
  const PastaTemporaria tmp;
  const Pastas pastas = tmp.pastas();
  // Each spelling leaves the area in its own way: "C:fora" is relative to the current folder of
  // drive C, "\fora" starts at the root of the current drive, "a\..\..\fora" goes in before
  // climbing out, and the double backslash names a network share.
  for (const std::string sub : {"C:fora", "C:\\fora", "\\fora", "/fora", "..\\fora", "a\\..\\..\\fora",
                                "\\\\servidor\\pasta", "D:"}) {
    try {
      pasta_documentos(pastas, sub);
      // Reached only when pasta_documentos did not throw; the loop goes on, so one run lists each
      // spelling wrongly accepted.
      ADD_FAILURE() << sub << " foi aceito";
    } catch (const Falha& f) {
      EXPECT_TRUE(f.texto.starts_with("argumento `sub` inválido")) << sub << ": " << f.texto;
    }
  }
  const struct {
    std::string sub;
    fs::path esperado;
  } aceitos[] = {
      {"Backups\\2024", area_documentos(pastas) / L"Backups" / L"2024"},
      {"Recibos/Março", area_documentos(pastas) / L"Recibos" / L"Mar\u00e7o"},
      {"Orçamentos\\", area_documentos(pastas) / L"Or\u00e7amentos"},
  };
  for (const auto& caso : aceitos) {
    const fs::path pasta = pasta_documentos(pastas, caso.sub);
    // lexically_normal keeps a trailing separator, so the third case passes only if the final
    // backslash of the input has been dropped.
    EXPECT_EQ(pasta.lexically_normal(), caso.esperado.lexically_normal()) << caso.sub;
    // The test creates none of these folders: pasta_documentos has to have done it.
    EXPECT_TRUE(fs::is_directory(caso.esperado)) << caso.sub;
    EXPECT_EQ(texto_de_caminho(pasta).find('/'), std::string::npos) << texto_de_caminho(pasta);
  }
}

TEST(Windows, SalvarBinarioComNomeAcentuado) {
  const PastaTemporaria tmp;
  const std::string destino = texto_de_caminho(tmp.caminho()) + "\\Relatório São João.pdf";
  const std::uint8_t dados[] = {'%', 'P', 'D', 'F'};
  salvar_binario(caminho_de_texto(destino), dados);
  const fs::path esperado = tmp.caminho() / L"Relat\u00f3rio S\u00e3o Jo\u00e3o.pdf";
  ASSERT_TRUE(fs::exists(esperado));
  EXPECT_EQ(teste::ler(esperado), "%PDF");
  EXPECT_EQ(texto_de_caminho(esperado), destino);
  // Replacing it leaves exactly one file.
  salvar_binario(caminho_de_texto(destino), std::span(dados, 2));
  EXPECT_EQ(teste::ler(esperado), "%P");
  // A count of 1 also shows that no temporary file was left beside the destination.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.caminho()), fs::directory_iterator()), 1);
}

// Changes the drive letter alone: "C:\Dados" becomes "c:\Dados". A path without a colon in second
// place, such as a network share, comes back unchanged.
std::string minusculas_da_unidade(std::string caminho) {
  if (caminho.size() > 1 && caminho[1] == ':') caminho[0] = static_cast<char>(std::tolower(caminho[0]));
  return caminho;
}

std::string com_barras(std::string caminho) {
  for (char& c : caminho)
    if (c == '\\') c = '/';
  return caminho;
}

// Sends requests through the router to a fake platform that records its calls as text, so the test
// sees both the answer and what would have been opened.
TEST(Windows, AbrirArquivoSoDentroDaAreaQualquerQueSejaAGrafia) {
  const PastaTemporaria tmp;
  teste::PlataformaFalsa plataforma;
  Roteador roteador(tmp.pastas(), plataforma);
  const fs::path recibo = area_documentos(tmp.pastas()) / L"Recibos" / L"recibo 1.pdf";
  teste::escrever(recibo, "%PDF");
  // This file really exists, so the refusals below cannot be put down to a missing file.
  teste::escrever(tmp.pastas().dados / L"quintabel.db", "x");
  const std::string texto = texto_de_caminho(recibo);
  // The fourth case begins with the area's own path and leaves it through "..", which a comparison
  // of prefixes alone would accept. The last one depends on the current folder of drive C.
  const struct {
    std::string caminho;
    bool aceito;
  } casos[] = {
      {texto, true},
      {com_barras(texto), true},
      {minusculas_da_unidade(texto), true},
      {texto_de_caminho(area_documentos(tmp.pastas())) + "\\Recibos\\..\\..\\..\\dados\\quintabel.db", false},
      {texto_de_caminho(tmp.pastas().dados / L"quintabel.db"), false},
      {"C:Recibos\\recibo 1.pdf", false},
  };
  for (const auto& caso : casos) {
    // Calls from the case before must go, since the checks below count them.
    plataforma.chamadas.clear();
    const auto r = teste::pedir(roteador, Json{{"tipo", "shell"}, {"op", "abrir_arquivo"}, {"caminho", caso.caminho}});
    if (caso.aceito) {
      EXPECT_EQ(teste::falha_de(r), "") << caso.caminho;
      ASSERT_EQ(plataforma.chamadas.size(), 1u) << caso.caminho;
      // The path checked, not the one sent, is the one opened.
      const std::string prefixo = "abrir_arquivo ";
      ASSERT_TRUE(plataforma.chamadas[0].starts_with(prefixo));
      // Both sides get a lower-case drive letter, as either case names the same drive; the rest
      // has to match exactly, backslashes included.
      EXPECT_EQ(minusculas_da_unidade(plataforma.chamadas[0].substr(prefixo.size())), minusculas_da_unidade(texto));
    } else {
      EXPECT_TRUE(teste::falha_de(r).starts_with("arquivo não permitido")) << caso.caminho << ": " << teste::falha_de(r);
      // A refusal must come before the platform is reached, not after the file was opened.
      EXPECT_TRUE(plataforma.chamadas.empty()) << caso.caminho;
    }
  }
}

// A save dialog pointed at the live database, in any spelling, must not
// delete it.
TEST(Windows, LiberarDestinoRecusaOsDadosEmQualquerGrafia) {
  const PastaTemporaria tmp;
  const Pastas pastas = tmp.pastas();
  teste::escrever(pastas.dados / L"quintabel.db", "vivo");
  const std::string banco = texto_de_caminho(pastas.dados / L"quintabel.db");
  std::string maiusculas = banco;
  // The cast matters: toupper with a negative char is undefined, and the bytes of accented letters
  // in UTF-8 are negative where char is signed.
  for (char& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The last spelling combines two changes, forward slashes and a lower-case drive letter.
  for (const std::string& destino : {banco, maiusculas, com_barras(minusculas_da_unidade(banco))}) {
    try {
      liberar_destino(pastas, caminho_de_texto(destino));
      ADD_FAILURE() << destino << " foi apagado";
    } catch (const Falha& f) {
      EXPECT_EQ(f.texto, "Não foi possível substituir o arquivo: ele faz parte dos dados em uso pelo Quintabel.");
    }
  }
  // The contents are read as well, so a file deleted and created anew would not pass.
  EXPECT_EQ(teste::ler(pastas.dados / L"quintabel.db"), "vivo");
  // Elsewhere the file is removed, and a missing one is fine.
  teste::escrever(tmp.caminho() / L"Cópia.db", "velha");
  liberar_destino(pastas, caminho_de_texto(texto_de_caminho(tmp.caminho()) + "\\Cópia.db"));
  EXPECT_FALSE(fs::exists(tmp.caminho() / L"C\u00f3pia.db"));
  // No assertion is needed: an exception would fail the test.
  liberar_destino(pastas, tmp.caminho() / L"nao-existe.db");
}

// valor marks the database, so nome_da_empresa can tell later which of them ended up under which
// file name.
void criar_banco(const fs::path& arquivo, const std::string& valor) {
  const auto db = teste::abrir(arquivo);
  executar_sql(db.get(), "CREATE TABLE empresa (nome TEXT); CREATE TABLE clientes (id INTEGER); "
                         "CREATE TABLE vendas (id INTEGER); CREATE TABLE parcelas (id INTEGER); "
                         "INSERT INTO empresa VALUES ('" + valor + "')");
}

// Gives an empty string when the table has no row, so a comparison fails with a readable value and
// the test does not index an empty list.
std::string nome_da_empresa(const fs::path& arquivo) {
  const auto db = teste::abrir(arquivo);
  const Json linhas = teste::consultar(db.get(), "SELECT nome FROM empresa");
  return linhas.empty() ? "" : linhas[0]["nome"].get<std::string>();
}

// Another program (an antivirus, a backup tool) holding the database open
// without letting it be deleted makes the swap fail: the restore waits for
// the next start and nothing is lost.
TEST(Windows, TrocaComOBancoAbertoPorOutroPrograma) {
  const PastaTemporaria tmp;
  const fs::path pasta = tmp.caminho() / L"dados";
  fs::create_directories(pasta);
  criar_banco(pasta / L"quintabel.db", "atual");
  criar_banco(tmp.caminho() / L"backup.db", "do backup");
  // Only sets the backup aside as restaurar.db in the data folder; the swap itself is left to
  // concluir_restauracao.
  preparar_restauracao(pasta, tmp.caminho() / L"backup.db");
  {
    // FILE_SHARE_DELETE is left out on purpose: while this handle is open, Windows refuses to
    // rename or delete the database. With it the swap would succeed and the test would prove
    // nothing.
    const Alca outro = assumir_alca(CreateFileW((pasta / L"quintabel.db").c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(outro);
    // The failure comes back as a notice to show, not as an exception, so the program can go on
    // with the current data.
    const auto aviso = concluir_restauracao(pasta);
    ASSERT_TRUE(aviso.has_value());
    EXPECT_TRUE(aviso->starts_with("A restauração do backup não foi concluída: não foi possível pôr o backup no lugar"))
        << *aviso;
    // The prepared backup has to survive the failed attempt, or the next start would have nothing
    // to complete.
    EXPECT_TRUE(fs::exists(pasta / L"restaurar.db"));
  }
  // Read after the block has ended and the other handle is closed, so the check sees the file as
  // the next start will.
  EXPECT_EQ(nome_da_empresa(pasta / L"quintabel.db"), "atual");
  // Once the other program lets go, the next start completes it.
  EXPECT_EQ(concluir_restauracao(pasta), std::nullopt);
  EXPECT_EQ(nome_da_empresa(pasta / L"quintabel.db"), "do backup");
  // The replaced database is kept under this name, so a restore can still be undone by hand.
  EXPECT_EQ(nome_da_empresa(pasta / L"antes_da_restauracao.db"), "atual");
  EXPECT_FALSE(fs::exists(pasta / L"restaurar.db"));
}

// The first entry owns the folder. A second one gets null and makes the owner's handler run, which
// is how the running program learns that it was started again.
TEST(Windows, UmProgramaPorPastaDeDados) {
  const PastaTemporaria tmp;
  const fs::path pasta = tmp.caminho() / L"Dados";
  auto dona = InstanciaUnica::entrar(pasta);
  ASSERT_NE(dona, nullptr);
  std::promise<void> pedido;
  auto chegou = pedido.get_future();
  // The handler fulfils a promise, so the test can wait for the request whatever thread it arrives
  // on. A promise can be set only once, so one request is all this test allows for.
  dona->atender([&pedido] { pedido.set_value(); });
  // The same folder written another way is the same folder.
  std::wstring outra_grafia = pasta.native() + L"\\";
  // With the backslash added above, the spelling now differs both in case and in its ending.
  CharUpperBuffW(outra_grafia.data(), static_cast<DWORD>(outra_grafia.size()));
  EXPECT_EQ(InstanciaUnica::entrar(outra_grafia), nullptr);
  // The 20 seconds are only a limit for a slow machine; the wait ends as soon as the request
  // arrives.
  EXPECT_EQ(chegou.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // Both spellings must lead to the same name, or the second program could not find the first.
  // Another folder needs another name, so that separate data can be open side by side.
  EXPECT_EQ(nome_do_pedido(pasta), nome_do_pedido(outra_grafia));
  EXPECT_NE(nome_do_pedido(pasta), nome_do_pedido(tmp.caminho() / L"Outra"));
  // Let go, the folder can be taken again.
  dona.reset();
  // The temporary owner is released at the end of this statement.
  EXPECT_NE(InstanciaUnica::entrar(pasta), nullptr);
}

TEST(Windows, ArgumentosCitadosParaALinhaDeComando) {
  // An empty argument needs quotes or it would vanish from the line. Backslashes matter only
  // before a quote: the one ending the profile path is doubled so that it does not escape the
  // closing quote. In the last case two backslashes before a quote become four, and a fifth
  // escapes the quote itself.
  const struct {
    std::wstring argumento, citado;
  } casos[] = {
      {L"--no-first-run", L"--no-first-run"},
      {L"", L"\"\""},
      {L"C:\\Program Files\\Edge\\msedge.exe", L"\"C:\\Program Files\\Edge\\msedge.exe\""},
      {L"C:\\Perfil com espaço\\", L"\"C:\\Perfil com espaço\\\\\""},
      {L"diz \"oi\"", L"\"diz \\\"oi\\\"\""},
      {L"a\\\\\"b c", L"\"a\\\\\\\\\\\"b c\""},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(citar_argumento(caso.argumento), caso.citado);
    // Read back by Windows' own parser, it is the argument again.
    const std::wstring linha = L"programa.exe " + citar_argumento(caso.argumento);
    int n = 0;
    // The array and its strings are one block, so a single LocalFree releases them all.
    const std::unique_ptr<LPWSTR, decltype([](LPWSTR* p) { LocalFree(p); })> lidos(
        CommandLineToArgvW(linha.c_str(), &n));
    ASSERT_EQ(n, 2) << utf8_de(linha);
    EXPECT_EQ(std::wstring(lidos.get()[1]), caso.argumento);
  }
}

TEST(Windows, ArgumentosDoEdge) {
  // The whole list is compared, so an argument added, removed or moved fails the test. Quoting is
  // not part of it: the values are still bare here.
  const auto argumentos = argumentos_do_edge("http://127.0.0.1:4321/?token=ab12", L"C:\\Perfil\\janela");
  EXPECT_EQ(argumentos, (std::vector<std::wstring>{L"--app=http://127.0.0.1:4321/?token=ab12",
                                                   L"--user-data-dir=C:\\Perfil\\janela", L"--no-first-run",
                                                   L"--no-default-browser-check", L"--window-size=1366,820"}));
}

// The user's App Paths key is read first; a path there that is no file is
// passed over.
TEST(Windows, EdgeAchadoPeloAppPaths) {
  const PastaTemporaria tmp;
  // The folder name has spaces, so a path cut at the first blank would not be found. The file is
  // only looked for and never run, so its contents do not matter.
  const fs::path edge = tmp.caminho() / L"Edge de teste" / L"msedge.exe";
  teste::escrever(edge, "MZ");
  const wchar_t* chave = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
  HKEY bruta = nullptr;
  // Opens the key if it exists and creates it otherwise; it belongs to the current user, so no
  // administrator rights are needed.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, chave, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bruta, nullptr),
            ERROR_SUCCESS);
  const std::unique_ptr<std::remove_pointer_t<HKEY>, decltype([](HKEY k) { RegCloseKey(k); })> dona(bruta);
  // A machine's own entry is put back afterwards.
  std::wstring anterior(1024, L'\0');
  // The registry counts in bytes, not characters: 1024 characters of 2 bytes give 2048.
  DWORD bytes = static_cast<DWORD>(anterior.size() * sizeof(wchar_t));
  const bool havia = RegGetValueW(bruta, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, anterior.data(), &bytes) == ERROR_SUCCESS;
  const auto gravar = [&](const std::wstring& valor) {
    // The size of a REG_SZ includes its terminating zero, hence the 1 added before multiplying.
    RegSetValueExW(bruta, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                   static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t)));
  };
  // The entry may hold the path with or without quotes; both forms must give the same file.
  gravar(L"\"" + edge.native() + L"\"");
  EXPECT_EQ(caminho_do_edge(), edge);
  gravar(edge.native());
  EXPECT_EQ(caminho_do_edge(), edge);
  gravar((tmp.caminho() / L"nao-existe.exe").native());
  // Only the missing path is ruled out: what is found instead depends on whether Edge is installed
  // on the machine running the test.
  EXPECT_NE(caminho_do_edge(), std::optional<fs::path>(tmp.caminho() / L"nao-existe.exe"));
  // c_str() ends the text at its first zero, so the unused rest of the 1024-character buffer is
  // not written back.
  if (havia) gravar(anterior.c_str());
  else RegDeleteValueW(bruta, nullptr);
}

// Covers one extension, several joined in the order given, and none, which has to let every file
// through.
TEST(Windows, PadroesDosFiltrosDosDialogos) {
  const struct {
    FiltroArquivo filtro;
    std::wstring padroes;
  } casos[] = {
      {{"Backup do Quintabel", {"db"}}, L"*.db"},
      {{"Planilhas", {"csv", "txt"}}, L"*.csv;*.txt"},
      {{"Todos", {}}, L"*.*"},
  };
  for (const auto& caso : casos) EXPECT_EQ(padroes_do_filtro(caso.filtro), caso.padroes) << caso.filtro.nome;
}

}  // namespace
}  // namespace quintabel
