/*
 * Serves the page's files and its requests to the router over HTTP on 127.0.0.1. Every request
 * first passes barrar, which checks the host name and the token; only then do the routes run.
 * Calls to the router go through the dispatcher, so they start on its one thread while the HTTP
 * thread waits for the answer. The owner calls vincular, then servir, which blocks until parar is
 * called from another thread.
 */
#include "servico_local.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <string_view>
#include <thread>

#include <httplib.h>

#include "nucleo/ativos.hpp"
#include "token.hpp"

namespace quintabel {

namespace {

// Walks the "a=1; b=2" pairs of the header, dropping the spaces after each semicolon. A missing
// cookie gives an empty string, the same as one without a value.
std::string valor_do_cookie(const httplib::Request& pedido, std::string_view nome) {
  const auto cabecalho = pedido.get_header_value("Cookie");
  std::string_view resto = cabecalho;
  while (!resto.empty()) {
    const auto fim = resto.find(';');
    auto par = resto.substr(0, fim);
    resto = fim == std::string_view::npos ? std::string_view{} : resto.substr(fim + 1);
    while (!par.empty() && par.front() == ' ') par.remove_prefix(1);
    // The "=" right after the name keeps a longer name with the same beginning from matching; the
    // size test comes first so that the index is in range.
    if (par.starts_with(nome) && par.size() > nome.size() && par[nome.size()] == '=') {
      return std::string(par.substr(nome.size() + 1));
    }
  }
  return {};
}

// With the default handler dump throws on text that is not valid UTF-8; replace writes U+FFFD
// instead.
std::string em_json(const Json& valor) { return valor.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Waits in the HTTP thread for the router's answer, which comes from the
// dispatcher (host commands) or from a pool worker (SQL).
Resposta pedir_ao_roteador(Despachante& despachante, Roteador& roteador, std::string corpo) {
  // Shared because std::function needs a copyable callable and a promise can only be moved; it
  // also stays alive for an answer that comes after tratar has returned.
  auto promessa = std::make_shared<std::promise<Resposta>>();
  auto futuro = promessa->get_future();
  despachante.enfileirar([&roteador, corpo = std::move(corpo), promessa] {
    try {
      roteador.tratar(corpo, [promessa](Resposta resposta) { promessa->set_value(std::move(resposta)); });
    } catch (const std::exception& e) {
      // Without an answer here the HTTP thread would wait forever.
      promessa->set_value(Falha{e.what()});
    }
  });
  // Must not be reached on the dispatcher's own thread, which would then wait for a task queued
  // behind itself.
  return futuro.get();
}

}  // namespace

struct ServicoLocal::Impl {
  Roteador& roteador;
  Despachante& despachante;
  std::string token;
  OpcoesServico opcoes;
  httplib::Server servidor;
  std::string hospedeiro;  // "127.0.0.1:PORT", once bound
  // Never set back to false, so once stopped the service does not listen again.
  std::atomic<bool> parado = false;
  std::atomic<bool> servindo = false;

  Impl(Roteador& r, Despachante& d, std::string t, OpcoesServico o)
      : roteador(r), despachante(d), token(std::move(t)), opcoes(o) {
    // A thread is held for as long as its request waits for the router or its connection is kept
    // alive; the short keep-alive limit below frees idle ones sooner.
    servidor.new_task_queue = [] { return new httplib::ThreadPool(32); };
    servidor.set_keep_alive_timeout(2);
    servidor.set_pre_routing_handler(
        [this](const httplib::Request& pedido, httplib::Response& resposta) { return barrar(pedido, resposta); });
    rotas();
  }

  // Unhandled lets the request go on to its route; Handled ends it with the response filled in
  // here. The host is checked before any token is looked at.
  httplib::Server::HandlerResponse barrar(const httplib::Request& pedido, httplib::Response& resposta) {
    using R = httplib::Server::HandlerResponse;
    const auto proibir = [&] {
      resposta.status = 403;
      resposta.set_content("proibido\n", "text/plain; charset=utf-8");
      return R::Handled;
    };
    // A name that resolves to this machine is not enough: a page elsewhere
    // could make one point here (DNS rebinding).
    if (pedido.get_header_value("Host") != hospedeiro) return proibir();
    if (opcoes.so_origem_propria && pedido.has_header("Origin") &&
        pedido.get_header_value("Origin") != "http://" + hospedeiro)
      return proibir();
    if (pedido.method == "GET" && pedido.path == "/" && pedido.has_param("token")) {
      if (!tokens_iguais(pedido.get_param_value("token"), token)) return proibir();
      // The cookie carries the token from here on, and the redirect takes it out of the address
      // shown. HttpOnly hides it from scripts, and SameSite=Strict keeps it off requests started
      // by other sites.
      resposta.set_header("Set-Cookie", "quintabel_token=" + token + "; Path=/; HttpOnly; SameSite=Strict");
      resposta.set_redirect("/", 303);
      return R::Handled;
    }
    const auto cabecalho = pedido.get_header_value("X-Quintabel-Token");
    // A header that is present wins over the cookie, so a wrong header is refused even beside a
    // good cookie.
    const auto informado = cabecalho.empty() ? valor_do_cookie(pedido, "quintabel_token") : cabecalho;
    if (!tokens_iguais(informado, token)) return proibir();
    return R::Unhandled;
  }

  void rotas() {
    servidor.Post("/api", [this](const httplib::Request& pedido, httplib::Response& resposta) {
      const auto dito = pedir_ao_roteador(despachante, roteador, pedido.body);
      // This answer is already JSON text, so it is wrapped without being parsed: [1,2] becomes
      // {"ok":[1,2]}.
      if (const auto* pronto = std::get_if<TextoJson>(&dito)) {
        resposta.set_content(R"({"ok":)" + pronto->texto + "}", "application/json");
        return;
      }
      // A failure keeps HTTP status 200; the caller tells the two apart by the key, "ok" or
      // "erro".
      const Json corpo = std::holds_alternative<Json>(dito) ? Json{{"ok", std::get<Json>(dito)}}
                                                             : Json{{"erro", std::get<Falha>(dito).texto}};
      resposta.set_content(em_json(corpo), "application/json");
    });

    if (opcoes.dupla != nullptr) {
      servidor.Post("/teste/dialogo", [this](const httplib::Request& pedido, httplib::Response& resposta) {
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object and so ends in the 400 below.
        const auto corpo = Json::parse(pedido.body, nullptr, false);
        if (!corpo.is_object() || !corpo.contains("resposta") ||
            !(corpo["resposta"].is_string() || corpo["resposta"].is_null())) {
          resposta.status = 400;
          resposta.set_content(R"({"erro": "esperado {\"resposta\": caminho ou null}"})", "application/json");
          return;
        }
        opcoes.dupla->enfileirar_resposta(corpo["resposta"].is_null()
                                              ? std::nullopt
                                              : std::optional<std::string>(corpo["resposta"].get<std::string>()));
        resposta.set_content("null", "application/json");
      });

      servidor.Get("/teste/shell", [this](const httplib::Request&, httplib::Response& resposta) {
        resposta.set_content(em_json(opcoes.dupla->chamadas_shell()), "application/json");
      });

      if (opcoes.ao_pedir_fim) {
        servidor.Post("/teste/encerrar", [this](const httplib::Request&, httplib::Response& resposta) {
          opcoes.ao_pedir_fim();
          resposta.set_content("null", "application/json");
        });
      }
    }

    // Matches every GET path, and handlers are tried in the order they were added, so a new GET
    // route must be registered above this one.
    servidor.Get(R"(/.*)", [this](const httplib::Request& pedido, httplib::Response& resposta) {
      const auto ativo = procurar_ativo(pedido.path);
      if (!ativo) {
        resposta.status = 404;
        resposta.set_content("não encontrado\n", "text/plain; charset=utf-8");
        return;
      }
      try {
        resposta.set_content(descomprimir(*ativo), std::string(ativo->tipo));
      } catch (const Falha& falha) {
        resposta.status = 500;
        resposta.set_content(falha.texto, "text/plain; charset=utf-8");
        return;
      }
      resposta.set_header("Content-Security-Policy", std::string(politica_de_conteudo));
      resposta.set_header("X-Content-Type-Options", "nosniff");
      resposta.set_header("Cache-Control", "no-store");
      // Queued before the response leaves, so the rollback runs ahead of any request the new page
      // sends.
      if (ativo->caminho == "/index.html") despachante.enfileirar([this] { roteador.pagina_carregada(); });
    });
  }
};

ServicoLocal::ServicoLocal(Roteador& roteador, Despachante& despachante, std::string token, OpcoesServico opcoes)
    : impl_(std::make_unique<Impl>(roteador, despachante, std::move(token), opcoes)) {}

ServicoLocal::~ServicoLocal() = default;

// Port 0 lets the system choose one. Must succeed before servir, since barrar compares each Host
// header with the name stored here.
std::optional<int> ServicoLocal::vincular(int porta) {
  const int vinculada = porta == 0 ? impl_->servidor.bind_to_any_port("127.0.0.1")
                                   : (impl_->servidor.bind_to_port("127.0.0.1", porta) ? porta : -1);
  if (vinculada <= 0) return std::nullopt;
  impl_->hospedeiro = "127.0.0.1:" + std::to_string(vinculada);
  return vinculada;
}

void ServicoLocal::servir() {
  // Marked before the check, so that parar either sees it serving or is seen.
  impl_->servindo = true;
  // If parar came first, listening is skipped and servir returns at once.
  if (!impl_->parado) impl_->servidor.listen_after_bind();
  impl_->servindo = false;
}

// A stop that lands before listen_after_bind is running finds nothing to stop
// yet, so it is repeated until the listening loop has returned.
void ServicoLocal::parar() {
  impl_->parado = true;
  do {
    impl_->servidor.stop();
    // Both must be false: servindo is already true in the short time before the server reports
    // that it is running.
    if (!impl_->servidor.is_running() && !impl_->servindo) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (impl_->servindo);
}

// Complete only after vincular has set the host and port.
std::string ServicoLocal::endereco_de_entrada() const { return origem() + "/?token=" + impl_->token; }

std::string ServicoLocal::origem() const { return "http://" + impl_->hospedeiro; }

}  // namespace quintabel
