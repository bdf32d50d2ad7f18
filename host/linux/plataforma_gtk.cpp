/*
 * Lets the user pick files and folders and hands addresses, files and folders over to the
 * desktop's own programs. The three choosers build a native dialog over the stored parent window
 * and run it through one shared helper, so a cancelled dialog reaches the caller as nullopt.
 * Opening works on URIs: a path is made absolute and converted first, and a failure is thrown as
 * Falha with text for the user. Restarting replaces the running process, using the argument list
 * kept since construction.
 */
#include "plataforma_gtk.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "gobjeto.hpp"
#include "nucleo/resposta.hpp"
#include "nucleo/sistema.hpp"

namespace quintabel {

namespace {

namespace fs = std::filesystem;

// Blocks until the user answers. A response other than accept, closing the dialog included, gives
// nullopt, and so does a choice without a local path, for which GTK returns null. The name is
// copied into a std::string before `caminho` goes out of scope.
std::optional<std::string> executar(GtkFileChooserNative* dialogo) {
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialogo)) != GTK_RESPONSE_ACCEPT) return std::nullopt;
  const TextoG caminho(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogo)));
  if (!caminho) return std::nullopt;
  return std::string(caminho.get());
}

void adicionar_filtros(GtkFileChooserNative* dialogo, const std::vector<FiltroArquivo>& filtros) {
  for (const auto& filtro : filtros) {
    GtkFileFilter* filtro_gtk = gtk_file_filter_new();
    gtk_file_filter_set_name(filtro_gtk, filtro.nome.c_str());
    for (const auto& extensao : filtro.extensoes) {
      // Extensions are expected without the dot: "pdf" becomes the pattern "*.pdf".
      gtk_file_filter_add_pattern(filtro_gtk, ("*." + extensao).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialogo), filtro_gtk);  // the chooser sinks the floating ref
  }
}

ObjetoG<GtkFileChooserNative> novo_dialogo(GtkWindow* janela, const std::string& titulo,
                                           GtkFileChooserAction acao, const char* aceitar) {
  return assumir(gtk_file_chooser_native_new(titulo.c_str(), janela, acao, aceitar, "_Cancelar"));
}

void abrir_uri(const std::string& uri, const std::string& o_que) {
  GError* erro = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &erro)) {
    // `dono` holds the error until the block is left, so `erro->message` is still valid while the
    // text is put together.
    const ErroG dono(erro);
    throw Falha{"Não foi possível abrir " + o_que + ": " + (erro ? erro->message : "erro desconhecido")};
  }
}

std::string uri_do_arquivo(const std::string& caminho) {
  const TextoG uri(g_filename_to_uri(fs::absolute(caminho).c_str(), nullptr, nullptr));
  if (!uri) throw Falha{"Caminho inválido: " + caminho};
  return uri.get();
}

// Answers false when there is no session bus or the call fails, for instance because no file
// manager offers the interface; the caller then falls back to opening folders. The call is
// synchronous and holds up the calling thread for at most 5000 ms.
bool mostrar_pelo_gerenciador(const std::vector<std::string>& uris) {
  GError* erro = nullptr;
  const auto barramento = assumir(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erro));
  const ErroG erro_barramento(erro);
  if (!barramento) return false;
  GVariantBuilder lista;
  g_variant_builder_init(&lista, G_VARIANT_TYPE("as"));
  for (const auto& uri : uris) g_variant_builder_add(&lista, "s", uri.c_str());
  erro = nullptr;
  const Posse<GVariant, g_variant_unref> resposta(g_dbus_connection_call_sync(
      barramento.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &lista, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &erro));
  const ErroG erro_chamada(erro);
  return resposta != nullptr;
}

}  // namespace

PlataformaGtk::PlataformaGtk(std::vector<std::string> argumentos) : argumentos_(std::move(argumentos)) {}

void PlataformaGtk::definir_janela(GtkWindow* janela) { janela_ = janela; }

std::optional<std::string> PlataformaGtk::escolher_arquivo(const std::string& titulo,
                                                           const std::vector<FiltroArquivo>& filtros) {
  const auto dialogo = novo_dialogo(janela_, titulo, GTK_FILE_CHOOSER_ACTION_OPEN, "_Abrir");
  adicionar_filtros(dialogo.get(), filtros);
  return executar(dialogo.get());
}

std::optional<std::string> PlataformaGtk::escolher_pasta(const std::string& titulo) {
  const auto dialogo = novo_dialogo(janela_, titulo, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Selecionar");
  return executar(dialogo.get());
}

std::optional<std::string> PlataformaGtk::salvar_arquivo(const std::string& titulo, const std::string& nome_sugerido,
                                                         const std::vector<FiltroArquivo>& filtros) {
  const auto dialogo = novo_dialogo(janela_, titulo, GTK_FILE_CHOOSER_ACTION_SAVE, "_Salvar");
  // GTK 3 leaves this off by default and would then take the name of an existing file without
  // asking.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialogo.get()), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialogo.get()), nome_sugerido.c_str());
  adicionar_filtros(dialogo.get(), filtros);
  return executar(dialogo.get());
}

void PlataformaGtk::abrir_endereco(const std::string& endereco) { abrir_uri(endereco, "o endereço " + endereco); }

void PlataformaGtk::abrir_arquivo(const std::string& caminho) {
  abrir_uri(uri_do_arquivo(caminho), "o arquivo " + caminho);
}

// File managers that implement org.freedesktop.FileManager1 select the files;
// elsewhere the folders holding them are opened.
void PlataformaGtk::mostrar_na_pasta(const std::vector<std::string>& caminhos) {
  std::vector<std::string> uris;
  // The URIs are built before anything is shown, so one path that cannot be converted fails the
  // whole call.
  for (const auto& caminho : caminhos) uris.push_back(uri_do_arquivo(caminho));
  if (uris.empty() || mostrar_pelo_gerenciador(uris)) return;
  // A set, so that a folder shared by several files opens once: "/a/x" and "/a/y" give just "/a".
  std::set<std::string> pastas;
  for (const auto& caminho : caminhos) pastas.insert(fs::absolute(caminho).parent_path().string());
  for (const auto& pasta : pastas) abrir_uri(uri_do_arquivo(pasta), "a pasta " + pasta);
}

void PlataformaGtk::reiniciar() {
  if (janela_ != nullptr) gtk_widget_hide(GTK_WIDGET(janela_));
  // Sends the hide request out now; execv discards whatever this process still has buffered for
  // the display.
  gdk_display_flush(gdk_display_get_default());
  std::vector<char*> argv;
  for (auto& argumento : argumentos_) argv.push_back(argumento.data());
  // execv needs a null-terminated array. The pointers lead into `argumentos_`, which must stay
  // unchanged until the call.
  argv.push_back(nullptr);
  // The link names the running executable, so neither argv[0] nor the current folder matters.
  // execv returns only when it fails, which makes the lines after it the error path.
  execv("/proc/self/exe", argv.data());
  std::cerr << "erro ao reiniciar o Quintabel: " << texto_erro_sistema(errno) << "\n";
  // Ends at once, without running destructors or atexit handlers, and keeps the promise of
  // [[noreturn]].
  std::_Exit(1);
}

}  // namespace quintabel
