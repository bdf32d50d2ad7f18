#pragma once

#include <vector>

#include <webkit2/webkit2.h>

#include "gobjeto.hpp"
#include "janela.hpp"
#include "nucleo/plataforma_dupla.hpp"

namespace quintabel {

// The program started with --automacao: WebKitWebDriver may open a session on
// the window's one web view, and tests reach the dialog and shell double
// through the page's "quintabel_teste" message channel. Nothing of this exists
// in a normal start. Lives on the GTK main thread, shorter than the window.
class Automacao {
 public:
  Automacao(Janela& janela, PlataformaDupla& dupla);
  ~Automacao();
  Automacao(const Automacao&) = delete;
  Automacao& operator=(const Automacao&) = delete;

 private:
  static void ao_iniciar_sessao(WebKitWebContext*, WebKitAutomationSession* sessao, gpointer automacao);
  static WebKitWebView* ao_pedir_vista(WebKitAutomationSession*, gpointer automacao);
  static gboolean ao_receber_pedido(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                                    gpointer automacao);
  static void ao_fechar(WebKitWebView* vista, gpointer);

  PlataformaDupla& dupla_;
  ObjetoG<WebKitWebView> vista_;
  ObjetoG<WebKitWebContext> contexto_;
  ObjetoG<WebKitUserContentManager> conteudo_;
  std::vector<ObjetoG<WebKitAutomationSession>> sessoes_;
};

}  // namespace quintabel
