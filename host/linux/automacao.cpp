/*
 * Opens the program to WebDriver sessions and answers test requests sent by the page. The
 * constructor registers a script message channel and connects handlers to the content manager, web
 * context and view; a session that starts is named, given the existing view and kept in a list. A
 * page message goes through the JSON parser to the platform double, and its result or failure
 * returns as the message's reply. Handlers carry a raw pointer to the object, so the destructor
 * disconnects them before the references go.
 */
#include "automacao.hpp"

#include <charconv>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "nucleo/resposta.hpp"
#include "nucleo/sistema.hpp"

namespace quintabel {

namespace {

constexpr const char* canal_de_teste = "quintabel_teste";

// WebKitWebDriver matches a session's browserName and browserVersion against
// what the program declares here.
Posse<WebKitApplicationInfo, webkit_application_info_unref> informacao_do_programa() {
  Posse<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "Quintabel");
  guint64 partes[3] = {0, 0, 0};
  std::string_view resto = VERSAO;
  // "1.4.2" gives 1, 4, 2 and "1.4" gives 1, 4, 0, as the loop stops after a piece with no dot
  // behind it. A piece that does not start with a digit leaves its 0.
  for (auto& parte : partes) {
    const auto fim = resto.find('.');
    const auto numero = resto.substr(0, fim);
    std::from_chars(numero.data(), numero.data() + numero.size(), parte);
    if (fim == std::string_view::npos) break;
    resto.remove_prefix(fim + 1);
  }
  webkit_application_info_set_version(info.get(), partes[0], partes[1], partes[2]);
  return info;
}

// {"op": "dialogo", "resposta": path or null} queues the next dialog's answer;
// {"op": "shell"} lists the shell operations made so far.
Json tratar_pedido_de_teste(PlataformaDupla& dupla, const std::string& texto) {
  // With exceptions off, malformed text gives a discarded value, which is not an object, so it
  // ends in the Falha below.
  const auto pedido = Json::parse(texto, nullptr, false);
  // contains comes before [], because indexing a const object by a missing key is undefined in
  // this JSON library.
  const auto op = pedido.is_object() && pedido.contains("op") && pedido["op"].is_string()
                      ? pedido["op"].get<std::string>()
                      : std::string();
  if (op == "dialogo" && pedido.contains("resposta") &&
      (pedido["resposta"].is_string() || pedido["resposta"].is_null())) {
    dupla.enfileirar_resposta(pedido["resposta"].is_null()
                                  ? std::nullopt
                                  : std::optional<std::string>(pedido["resposta"].get<std::string>()));
    // Becomes a JSON null, so the page receives the text "null".
    return nullptr;
  }
  if (op == "shell") return dupla.chamadas_shell();
  throw Falha{R"(pedido de teste inválido: esperado {"op": "dialogo", "resposta": caminho ou null} ou {"op": "shell"})"};
}

}  // namespace

Automacao::Automacao(Janela& janela, PlataformaDupla& dupla)
    : dupla_(dupla),
      vista_(referenciar(janela.vista())),
      contexto_(referenciar(webkit_web_view_get_context(janela.vista()))),
      conteudo_(referenciar(janela.conteudo())) {
  // Throwing here is still clean-up free: no signal is connected yet, and the members release
  // their own references.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(conteudo_.get(), canal_de_teste,
                                                                              nullptr)) {
    throw std::runtime_error(std::string("o canal de mensagens \"") + canal_de_teste + "\" não pôde ser registrado");
  }
  g_signal_connect(conteudo_.get(), (std::string("script-message-with-reply-received::") + canal_de_teste).c_str(),
                   G_CALLBACK(ao_receber_pedido), this);
  webkit_web_context_set_automation_allowed(contexto_.get(), TRUE);
  g_signal_connect(contexto_.get(), "automation-started", G_CALLBACK(ao_iniciar_sessao), this);
  // A session that ends closes its browsing context; here that is the program.
  g_signal_connect(vista_.get(), "close", G_CALLBACK(ao_fechar), nullptr);
}

Automacao::~Automacao() {
  for (const auto& sessao : sessoes_) g_signal_handlers_disconnect_by_data(sessao.get(), this);
  g_signal_handlers_disconnect_by_data(contexto_.get(), this);
  g_signal_handlers_disconnect_by_data(conteudo_.get(), this);
  // This handler was connected with null data, so a disconnect by `this` would not find it.
  g_signal_handlers_disconnect_by_func(vista_.get(), reinterpret_cast<gpointer>(ao_fechar), nullptr);
  webkit_user_content_manager_unregister_script_message_handler(conteudo_.get(), canal_de_teste);
}

void Automacao::ao_iniciar_sessao(WebKitWebContext*, WebKitAutomationSession* sessao, gpointer dados) {
  auto& automacao = *static_cast<Automacao*>(dados);
  webkit_automation_session_set_application_info(sessao, informacao_do_programa().get());
  g_signal_connect(sessao, "create-web-view", G_CALLBACK(ao_pedir_vista), dados);
  // Held until destruction, so the destructor can still reach each session to disconnect it.
  automacao.sessoes_.push_back(referenciar(sessao));
}

// Every browsing context the driver asks for is the one window: the program
// has no other.
WebKitWebView* Automacao::ao_pedir_vista(WebKitAutomationSession*, gpointer dados) {
  return static_cast<Automacao*>(dados)->vista_.get();
}

gboolean Automacao::ao_receber_pedido(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                                      gpointer dados) {
  auto& automacao = *static_cast<Automacao*>(dados);
  try {
    // A message that is not a string is treated as empty text, which fails to parse and earns the
    // same error reply.
    const TextoG texto(jsc_value_is_string(valor) ? jsc_value_to_string(valor) : nullptr);
    const auto resultado = tratar_pedido_de_teste(automacao.dupla_, texto ? texto.get() : "");
    // Invalid UTF-8 is replaced; the default handler would throw.
    const auto json = resultado.dump(-1, ' ', false, Json::error_handler_t::replace);
    const auto devolvido = assumir(jsc_value_new_string(jsc_value_get_context(valor), json.c_str()));
    webkit_script_message_reply_return_value(resposta, devolvido.get());
  } catch (const Falha& falha) {
    // Both catches turn the exception into a reply, since it must not unwind into WebKit's C
    // frames.
    webkit_script_message_reply_return_error_message(resposta, falha.texto.c_str());
  } catch (const std::exception& e) {
    webkit_script_message_reply_return_error_message(resposta, e.what());
  }
  return TRUE;
}

void Automacao::ao_fechar(WebKitWebView* vista, gpointer) {
  // For a view outside any window this returns the topmost widget, hence the check before
  // destroying.
  GtkWidget* janela = gtk_widget_get_toplevel(GTK_WIDGET(vista));
  if (gtk_widget_is_toplevel(janela)) gtk_widget_destroy(janela);
}

}  // namespace quintabel
