#pragma once

#include <deque>
#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gobjeto.hpp"
#include "nucleo/roteador.hpp"
#include "plataforma_gtk.hpp"

namespace quintabel {

// The one main window: a GtkWindow holding a WebKitWebView that shows the
// carried page under quintabel://app/ and hands the page's messages to the
// router. Every callback runs on the GTK main thread.
class Janela {
 public:
  // Registers the scheme, the message channel and the access policy, and
  // builds the window without showing it. With `automacao` the web view is one
  // a WebDriver session may drive. Throws std::runtime_error when any of that
  // fails.
  Janela(Roteador& roteador, PlataformaGtk& plataforma, bool automacao);
  ~Janela();
  Janela(const Janela&) = delete;
  Janela& operator=(const Janela&) = delete;

  // Shows the window maximized and loads the page. Closing the window ends
  // gtk_main.
  void mostrar();

  // Raises the window above the others and gives it the focus, as asked by a
  // later start of the program; `id_inicio` is that start's startup id, which
  // lets the window manager grant the focus ("" when it had none).
  void trazer_para_frente(const std::string& id_inicio);

  // Runs `tarefa` after the ones already queued. The router's work must not
  // nest: a file dialog spins a main loop of its own, during which further
  // messages of the page may arrive; they wait here until it returns.
  void enfileirar(std::function<void()> tarefa);

  // Loads the page afresh, as a new start of the program would show it.
  void recarregar();

  WebKitWebView* vista() const { return vista_; }
  WebKitUserContentManager* conteudo() const { return conteudo_.get(); }

 private:
  static gboolean ao_receber_mensagem(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                                      gpointer janela);
  static gboolean ao_decidir(WebKitWebView*, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo, gpointer);
  static GtkWidget* ao_criar(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void ao_mudar_carga(WebKitWebView*, WebKitLoadEvent evento, gpointer janela);
  static void ao_terminar_processo(WebKitWebView* vista, WebKitWebProcessTerminationReason motivo, gpointer);
  static void ao_destruir(GtkWidget*, gpointer janela);

  Roteador& roteador_;
  PlataformaGtk& plataforma_;
  ObjetoG<WebKitUserContentManager> conteudo_;
  ObjetoG<WebKitSettings> configuracoes_;
  GtkWidget* janela_ = nullptr;  // owned by GTK's list of toplevels until destroyed
  WebKitWebView* vista_ = nullptr;  // owned by janela_
  std::deque<std::function<void()>> fila_;
  bool ocupada_ = false;
};

}  // namespace quintabel
