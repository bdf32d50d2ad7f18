#include "janela.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "icone.hpp"
#include "nucleo/ativos.hpp"

namespace quintabel {

namespace {

constexpr const char* esquema = "quintabel";
constexpr std::string_view origem = "quintabel://app/";
constexpr std::string_view origem_blob = "blob:quintabel://app/";

bool da_aplicacao(std::string_view uri) {
  return uri.starts_with(origem) || uri.starts_with(origem_blob) || uri == "about:blank" || uri == "about:srcdoc";
}

void recusar(WebKitURISchemeRequest* pedido, GIOErrorEnum codigo, const std::string& texto) {
  const ErroG erro(g_error_new_literal(G_IO_ERROR, codigo, texto.c_str()));
  webkit_uri_scheme_request_finish_error(pedido, erro.get());
}

// Serves quintabel://app/<path> from the carried files. Finishing the request
// is its last step: nothing that can throw comes after it.
void servir_ativo(WebKitURISchemeRequest* pedido) {
  const std::string_view uri = webkit_uri_scheme_request_get_uri(pedido);
  if (!uri.starts_with(origem)) return recusar(pedido, G_IO_ERROR_PERMISSION_DENIED, "origem desconhecida");
  const char* caminho = webkit_uri_scheme_request_get_path(pedido);
  const auto ativo = procurar_ativo(caminho != nullptr ? caminho : "/");
  if (!ativo) return recusar(pedido, G_IO_ERROR_NOT_FOUND, "não encontrado: " + std::string(uri));
  const std::string conteudo = descomprimir(*ativo);
  const Posse<GBytes, g_bytes_unref> bytes(g_bytes_new(conteudo.data(), conteudo.size()));
  const auto fluxo = assumir(g_memory_input_stream_new_from_bytes(bytes.get()));
  const auto resposta = assumir(webkit_uri_scheme_response_new(fluxo.get(), static_cast<gint64>(conteudo.size())));
  const std::string tipo(ativo->tipo);
  webkit_uri_scheme_response_set_content_type(resposta.get(), tipo.substr(0, tipo.find(';')).c_str());
  webkit_uri_scheme_response_set_status(resposta.get(), 200, nullptr);
  // Once headers are given, WebKit takes the type from them too.
  SoupMessageHeaders* cabecalhos = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(cabecalhos, "Content-Type", tipo.c_str());
  soup_message_headers_append(cabecalhos, "Content-Security-Policy", std::string(politica_de_conteudo).c_str());
  soup_message_headers_append(cabecalhos, "X-Content-Type-Options", "nosniff");
  // Module scripts and their style sheets are fetched in CORS mode, and WebKit
  // does not count a custom scheme's requests to itself as same-origin.
  soup_message_headers_append(cabecalhos, "Access-Control-Allow-Origin", "quintabel://app");
  webkit_uri_scheme_response_set_http_headers(resposta.get(), cabecalhos);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(pedido, resposta.get());
}

// Every path through here finishes the request, or the page would wait for it
// forever, and no exception may unwind into WebKit.
void servir(WebKitURISchemeRequest* pedido, gpointer) {
  try {
    servir_ativo(pedido);
  } catch (const Falha& falha) {
    recusar(pedido, G_IO_ERROR_INVALID_DATA, falha.texto);
  } catch (const std::exception& e) {
    recusar(pedido, G_IO_ERROR_FAILED, e.what());
  }
}

// A reply travels from whichever thread answered to the main loop, which alone
// may touch JavaScriptCore values. It owns its references from the moment the
// router answers until the main loop has replied.
struct Entrega {
  Posse<WebKitScriptMessageReply, webkit_script_message_reply_unref> resposta;
  ObjetoG<JSCContext> contexto;
  Resposta conteudo;
};

gboolean entregar(gpointer dados) {
  auto& entrega = *static_cast<Entrega*>(dados);
  if (const auto* falha = std::get_if<Falha>(&entrega.conteudo)) {
    webkit_script_message_reply_return_error_message(entrega.resposta.get(), falha->texto.c_str());
  } else {
    const auto* pronto = std::get_if<TextoJson>(&entrega.conteudo);
    const auto texto = pronto ? std::string() : std::get<Json>(entrega.conteudo).dump(-1, ' ', false, Json::error_handler_t::replace);
    const auto valor = assumir(jsc_value_new_string(entrega.contexto.get(), pronto ? pronto->texto.c_str() : texto.c_str()));
    webkit_script_message_reply_return_value(entrega.resposta.get(), valor.get());
  }
  return G_SOURCE_REMOVE;
}

void descartar(gpointer dados) { std::unique_ptr<Entrega>(static_cast<Entrega*>(dados)); }

// Builds the Responder for one message. It is called exactly once, so the two
// references travel inside it as plain pointers and are handed to the Entrega;
// a shared owner could drop the last reference on a worker thread.
Responder responder_para(WebKitScriptMessageReply* resposta, JSCContext* contexto) {
  webkit_script_message_reply_ref(resposta);
  g_object_ref(contexto);
  return [resposta, contexto](Resposta conteudo) {
    auto entrega = std::make_unique<Entrega>(Entrega{decltype(Entrega::resposta)(resposta),
                                                     ObjetoG<JSCContext>(contexto), std::move(conteudo)});
    g_idle_add_full(G_PRIORITY_DEFAULT, entregar, entrega.release(), descartar);
  };
}

ObjetoG<GdkPixbuf> carregar_icone() {
  const auto bytes = icone_png();
  const auto fluxo = assumir(g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
  GError* erro = nullptr;
  auto imagem = assumir(gdk_pixbuf_new_from_stream(fluxo.get(), nullptr, &erro));
  const ErroG dono(erro);
  if (!imagem) throw std::runtime_error(std::string("ícone: ") + (erro ? erro->message : "inválido"));
  return imagem;
}

}  // namespace

Janela::Janela(Roteador& roteador, PlataformaGtk& plataforma, bool automacao)
    : roteador_(roteador),
      plataforma_(plataforma),
      conteudo_(assumir(webkit_user_content_manager_new())),
      configuracoes_(assumir(webkit_settings_new())) {
  if (!procurar_ativo("/")) throw std::runtime_error("a página da interface não foi embutida no executável");

  WebKitWebContext* contexto = webkit_web_context_get_default();
  WebKitSecurityManager* seguranca = webkit_web_context_get_security_manager(contexto);
  // Secure, so the page gets crypto.subtle. Not local: WebKit then treats the
  // page like a file: page and refuses it the contents of its own Blobs, so a
  // picture picked in the page could not be read.
  webkit_security_manager_register_uri_scheme_as_secure(seguranca, esquema);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguranca, esquema);
  webkit_web_context_register_uri_scheme(contexto, esquema, servir, nullptr, nullptr);
  // The program speaks Brazilian Portuguese whatever the desktop's locale:
  // date fields show dd/mm/aaaa and the page's Intl defaults to pt-BR.
  const gchar* idiomas[] = {"pt-BR", nullptr};
  webkit_web_context_set_preferred_languages(contexto, idiomas);

  if (!webkit_user_content_manager_register_script_message_handler_with_reply(conteudo_.get(), "quintabel", nullptr)) {
    throw std::runtime_error("o canal de mensagens \"quintabel\" não pôde ser registrado");
  }
  g_signal_connect(conteudo_.get(), "script-message-with-reply-received::quintabel",
                   G_CALLBACK(ao_receber_mensagem), this);

  WebKitSettings* ajustes = configuracoes_.get();
  webkit_settings_set_enable_developer_extras(ajustes, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(ajustes, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(ajustes, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(ajustes, FALSE);

  vista_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto, "user-content-manager",
                                        conteudo_.get(), "settings", ajustes, "is-controlled-by-automation",
                                        automacao ? TRUE : FALSE, nullptr));
  g_signal_connect(vista_, "decide-policy", G_CALLBACK(ao_decidir), this);
  g_signal_connect(vista_, "create", G_CALLBACK(ao_criar), this);
  g_signal_connect(vista_, "load-changed", G_CALLBACK(ao_mudar_carga), this);
  g_signal_connect(vista_, "web-process-terminated", G_CALLBACK(ao_terminar_processo), this);

  janela_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* janela = GTK_WINDOW(janela_);
  gtk_window_set_title(janela, "Quintabel");
  gtk_window_set_icon(janela, carregar_icone().get());
  gtk_window_set_default_size(janela, 1366, 820);
  gtk_window_set_position(janela, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(janela, TRUE);
  gtk_window_set_decorated(janela, TRUE);
  GdkGeometry minimo{};
  minimo.min_width = 1100;
  minimo.min_height = 680;
  gtk_window_set_geometry_hints(janela, nullptr, &minimo, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(janela), GTK_WIDGET(vista_));
  g_signal_connect(janela_, "destroy", G_CALLBACK(ao_destruir), this);
  plataforma_.definir_janela(janela);
}

Janela::~Janela() {
  g_signal_handlers_disconnect_by_data(conteudo_.get(), this);
  if (janela_ != nullptr) {
    g_signal_handlers_disconnect_by_data(vista_, this);
    g_signal_handlers_disconnect_by_data(janela_, this);
    gtk_widget_destroy(janela_);
  }
  plataforma_.definir_janela(nullptr);
}

void Janela::mostrar() {
  gtk_window_maximize(GTK_WINDOW(janela_));
  gtk_widget_show_all(janela_);
  gtk_window_present(GTK_WINDOW(janela_));
  webkit_web_view_load_uri(vista_, std::string(origem).c_str());
}

void Janela::trazer_para_frente(const std::string& id_inicio) {
  if (janela_ == nullptr) return;
  if (!id_inicio.empty()) gtk_window_set_startup_id(GTK_WINDOW(janela_), id_inicio.c_str());
  gtk_window_present(GTK_WINDOW(janela_));
}

void Janela::recarregar() {
  if (vista_ != nullptr) webkit_web_view_load_uri(vista_, std::string(origem).c_str());
}

void Janela::enfileirar(std::function<void()> tarefa) {
  fila_.push_back(std::move(tarefa));
  if (ocupada_) return;
  ocupada_ = true;
  while (!fila_.empty()) {
    auto proxima = std::move(fila_.front());
    fila_.pop_front();
    try {
      proxima();
    } catch (const std::exception& e) {
      g_warning("pedido interrompido: %s", e.what());
    }
  }
  ocupada_ = false;
}

gboolean Janela::ao_receber_mensagem(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                                     gpointer dados) {
  auto& janela = *static_cast<Janela*>(dados);
  if (!jsc_value_is_string(valor)) {
    webkit_script_message_reply_return_error_message(resposta, "Pedido inválido: esperado um texto JSON.");
    return TRUE;
  }
  // Tasks that run catch their own failures; what can throw here is building
  // the task, before the reply was handed to anyone.
  try {
    const TextoG texto(jsc_value_to_string(valor));
    janela.enfileirar([&roteador = janela.roteador_, pedido = std::string(texto.get()),
                       responder = responder_para(resposta, jsc_value_get_context(valor))] {
      roteador.tratar(pedido, responder);
    });
  } catch (const std::exception& e) {
    webkit_script_message_reply_return_error_message(resposta, e.what());
  }
  return TRUE;
}

// Only the page's own origin may be shown; links elsewhere, new windows and
// downloads are refused.
gboolean Janela::ao_decidir(WebKitWebView*, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo, gpointer) {
  switch (tipo) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* acao = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decisao));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(acao));
      if (uri != nullptr && da_aplicacao(uri)) {
        webkit_policy_decision_use(decisao);
      } else {
        webkit_policy_decision_ignore(decisao);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decisao);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* resposta = WEBKIT_RESPONSE_POLICY_DECISION(decisao);
      if (webkit_response_policy_decision_is_mime_type_supported(resposta)) {
        webkit_policy_decision_use(decisao);
      } else {
        webkit_policy_decision_ignore(decisao);
      }
      return TRUE;
    }
  }
  webkit_policy_decision_ignore(decisao);
  return TRUE;
}

GtkWidget* Janela::ao_criar(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void Janela::ao_mudar_carga(WebKitWebView*, WebKitLoadEvent evento, gpointer dados) {
  if (evento != WEBKIT_LOAD_COMMITTED) return;
  auto& janela = *static_cast<Janela*>(dados);
  janela.enfileirar([&roteador = janela.roteador_] { roteador.pagina_carregada(); });
}

// A crashed page process leaves a blank window; loading the page again gives
// the user a working one.
void Janela::ao_terminar_processo(WebKitWebView* vista, WebKitWebProcessTerminationReason motivo, gpointer) {
  if (motivo != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_load_uri(vista, std::string(origem).c_str());
}

void Janela::ao_destruir(GtkWidget*, gpointer dados) {
  auto& janela = *static_cast<Janela*>(dados);
  janela.janela_ = nullptr;
  janela.vista_ = nullptr;
  janela.plataforma_.definir_janela(nullptr);
  gtk_main_quit();
}

}  // namespace quintabel
