// Quintabel on the Linux desktop: one GTK window with the carried page in a
// WebKitGTK view, the page's requests answered by the router.

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "automacao.hpp"
#include "contorno_dmabuf.hpp"
#include "instancia_unica.hpp"
#include "janela.hpp"
#include "nucleo/opcoes_programa.hpp"
#include "nucleo/plataforma_dupla.hpp"
#include "nucleo/roteador.hpp"
#include "plataforma_gtk.hpp"

namespace fs = std::filesystem;
using namespace quintabel;

namespace {

constexpr const char* id_aplicacao = "br.com.quintabel.app";

// Data in $XDG_CONFIG_HOME/<id> (default ~/.config/<id>); documents in the
// XDG documents folder, or ~/Documents where none is configured.
Pastas pastas_do_usuario() {
  const char* documentos = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  return Pastas{fs::path(g_get_user_config_dir()) / id_aplicacao,
                documentos != nullptr ? fs::path(documentos) : fs::path(g_get_home_dir()) / "Documents"};
}

// Under automation a test may give its own folders.
Pastas pastas_do_programa(const OpcoesPrograma& opcoes) {
  auto pastas = pastas_do_usuario();
  if (opcoes.dados) pastas.dados = fs::absolute(*opcoes.dados);
  if (opcoes.documentos) pastas.documentos = fs::absolute(*opcoes.documentos);
  return pastas;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> argumentos(argv, argv + argc);
  g_set_prgname(id_aplicacao);
  g_set_application_name("Quintabel");
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "erro ao iniciar o Quintabel: não há tela gráfica disponível "
                 "(DISPLAY e WAYLAND_DISPLAY vazios ou inacessíveis).\n";
    return 1;
  }
  // Both parts of WM_CLASS, like the Wayland app id taken from the program
  // name, are the application id: the name of the desktop entry, so the
  // desktop matches the window to its menu entry and icon.
  gdk_set_program_class(id_aplicacao);

  const auto opcoes = ler_opcoes_programa(std::vector<std::string>(argv + 1, argv + argc));
  if (!opcoes) {
    std::cerr << USO_PROGRAMA << '\n';
    return 2;
  }
  const Pastas pastas = pastas_do_programa(*opcoes);
  // Before the start hook or anything else reaches the database: a second
  // start over the same data folder hands over to the first and ends.
  const auto instancia = InstanciaUnica::entrar(pastas.dados);
  if (!instancia) return 0;

  contorno_dmabuf::aplicar_se_preciso();

  PlataformaGtk plataforma(argumentos);
  std::optional<Janela> janela;
  // Under automation a restore restarts in-process and shows the page afresh,
  // so the driver's session outlives it.
  std::optional<PlataformaDupla> dupla;
  if (opcoes->automacao) dupla.emplace([&janela] { janela->recarregar(); });
  std::optional<Roteador> roteador;
  std::optional<Automacao> automacao;
  try {
    roteador.emplace(pastas, dupla ? static_cast<Plataforma&>(*dupla) : plataforma);
    janela.emplace(*roteador, plataforma, opcoes->automacao);
    if (dupla) automacao.emplace(*janela, *dupla);
  } catch (const std::exception& e) {
    std::cerr << "erro ao iniciar o Quintabel\n" << e.what() << '\n';
    return 1;
  }

  // A session that ends or a `kill` closes the window as the user would, so
  // the pool still checkpoints and closes the database.
  for (const int sinal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(sinal, [](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  }

  instancia->atender([&janela](const std::string& id_inicio) {
    if (janela) janela->trazer_para_frente(id_inicio);
  });
  roteador->ao_iniciar();
  janela->mostrar();
  gtk_main();
  automacao.reset();
  janela.reset();
  roteador->encerrar();
  return 0;
}
