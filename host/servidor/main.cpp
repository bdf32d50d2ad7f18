// quintabel-servidor: the page and the router over HTTP on 127.0.0.1, for
// developing the UI in a browser and for the UI's integration and end-to-end
// tests. Not part of the product. Usage:
//
//   quintabel-servidor --dados DIR --documentos DIR [--porta N]
//
// When ready it prints one line, http://127.0.0.1:PORT/?token=TOKEN.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <pthread.h>

#include <httplib.h>

#include "despachante.hpp"
#include "nucleo/ativos.hpp"
#include "nucleo/plataforma_dupla.hpp"
#include "nucleo/roteador.hpp"
#include "token.hpp"

namespace fs = std::filesystem;
using namespace quintabel;

namespace {

struct Opcoes {
  fs::path dados;
  fs::path documentos;
  int porta = 0;
};

std::optional<Opcoes> ler_opcoes(int argc, char** argv) {
  Opcoes opcoes;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string nome = argv[i];
    const std::string valor = argv[i + 1];
    if (nome == "--dados") {
      opcoes.dados = valor;
    } else if (nome == "--documentos") {
      opcoes.documentos = valor;
    } else if (nome == "--porta") {
      try {
        opcoes.porta = std::stoi(valor);
      } catch (const std::exception&) {
        return std::nullopt;
      }
      if (opcoes.porta < 0 || opcoes.porta > 65535) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || opcoes.dados.empty() || opcoes.documentos.empty()) return std::nullopt;
  return opcoes;
}

std::string valor_do_cookie(const httplib::Request& pedido, std::string_view nome) {
  const auto cabecalho = pedido.get_header_value("Cookie");
  std::string_view resto = cabecalho;
  while (!resto.empty()) {
    const auto fim = resto.find(';');
    auto par = resto.substr(0, fim);
    resto = fim == std::string_view::npos ? std::string_view{} : resto.substr(fim + 1);
    while (!par.empty() && par.front() == ' ') par.remove_prefix(1);
    if (par.starts_with(nome) && par.size() > nome.size() && par[nome.size()] == '=') {
      return std::string(par.substr(nome.size() + 1));
    }
  }
  return {};
}

std::string em_json(const Json& valor) { return valor.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Waits in the HTTP thread for the router's answer, which comes from the
// dispatcher (host commands) or from a pool worker (SQL).
Resposta pedir_ao_roteador(Despachante& despachante, Roteador& roteador, std::string corpo) {
  auto promessa = std::make_shared<std::promise<Resposta>>();
  auto futuro = promessa->get_future();
  despachante.enfileirar([&roteador, corpo = std::move(corpo), promessa] {
    try {
      roteador.tratar(corpo, [promessa](Resposta resposta) { promessa->set_value(std::move(resposta)); });
    } catch (const std::exception& e) {
      promessa->set_value(Falha{e.what()});
    }
  });
  return futuro.get();
}

}  // namespace

int main(int argc, char** argv) {
  const auto opcoes = ler_opcoes(argc, argv);
  if (!opcoes) {
    std::cerr << "uso: quintabel-servidor --dados PASTA --documentos PASTA [--porta N]\n";
    return 2;
  }

  // SIGTERM and SIGINT are taken by one thread with sigwait, so every thread
  // started from here on must have them blocked.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGTERM);
  sigaddset(&sinais, SIGINT);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::string token;
  try {
    fs::create_directories(opcoes->dados);
    fs::create_directories(opcoes->documentos);
    token = gerar_token();
  } catch (const std::exception& e) {
    std::cerr << "quintabel-servidor: " << e.what() << '\n';
    return 1;
  }

  PlataformaDupla plataforma;
  Roteador roteador(Pastas{fs::absolute(opcoes->dados), fs::absolute(opcoes->documentos)}, plataforma);
  httplib::Server servidor;
  int porta = 0;
  {
    Despachante despachante;
    {
      std::promise<void> iniciado;
      despachante.enfileirar([&] {
        roteador.ao_iniciar();
        iniciado.set_value();
      });
      iniciado.get_future().wait();
    }

    servidor.new_task_queue = [] { return new httplib::ThreadPool(32); };
    servidor.set_keep_alive_timeout(2);

    std::string hospedeiro;
    servidor.set_pre_routing_handler([&](const httplib::Request& pedido, httplib::Response& resposta) {
      using R = httplib::Server::HandlerResponse;
      const auto proibir = [&] {
        resposta.status = 403;
        resposta.set_content("proibido\n", "text/plain; charset=utf-8");
        return R::Handled;
      };
      if (pedido.get_header_value("Host") != hospedeiro) return proibir();
      if (pedido.method == "GET" && pedido.path == "/" && pedido.has_param("token")) {
        if (!tokens_iguais(pedido.get_param_value("token"), token)) return proibir();
        resposta.set_header("Set-Cookie", "quintabel_token=" + token + "; Path=/; HttpOnly; SameSite=Strict");
        resposta.set_redirect("/", 303);
        return R::Handled;
      }
      const auto cabecalho = pedido.get_header_value("X-Quintabel-Token");
      const auto informado = cabecalho.empty() ? valor_do_cookie(pedido, "quintabel_token") : cabecalho;
      if (!tokens_iguais(informado, token)) return proibir();
      return R::Unhandled;
    });

    servidor.Post("/api", [&](const httplib::Request& pedido, httplib::Response& resposta) {
      const auto dito = pedir_ao_roteador(despachante, roteador, pedido.body);
      if (const auto* pronto = std::get_if<TextoJson>(&dito)) {
        resposta.set_content(R"({"ok":)" + pronto->texto + "}", "application/json");
        return;
      }
      const Json corpo = std::holds_alternative<Json>(dito) ? Json{{"ok", std::get<Json>(dito)}}
                                                             : Json{{"erro", std::get<Falha>(dito).texto}};
      resposta.set_content(em_json(corpo), "application/json");
    });

    servidor.Post("/teste/dialogo", [&](const httplib::Request& pedido, httplib::Response& resposta) {
      const auto corpo = Json::parse(pedido.body, nullptr, false);
      if (!corpo.is_object() || !corpo.contains("resposta") ||
          !(corpo["resposta"].is_string() || corpo["resposta"].is_null())) {
        resposta.status = 400;
        resposta.set_content(R"({"erro": "esperado {\"resposta\": caminho ou null}"})", "application/json");
        return;
      }
      plataforma.enfileirar_resposta(corpo["resposta"].is_null()
                                         ? std::nullopt
                                         : std::optional<std::string>(corpo["resposta"].get<std::string>()));
      resposta.set_content("null", "application/json");
    });

    servidor.Get("/teste/shell", [&](const httplib::Request&, httplib::Response& resposta) {
      resposta.set_content(em_json(plataforma.chamadas_shell()), "application/json");
    });

    servidor.Get(R"(/.*)", [&](const httplib::Request& pedido, httplib::Response& resposta) {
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
      if (ativo->caminho == "/index.html") despachante.enfileirar([&roteador] { roteador.pagina_carregada(); });
    });

    porta = opcoes->porta == 0 ? servidor.bind_to_any_port("127.0.0.1")
                               : (servidor.bind_to_port("127.0.0.1", opcoes->porta) ? opcoes->porta : -1);
    if (porta <= 0) {
      std::cerr << "quintabel-servidor: não foi possível escutar em 127.0.0.1"
                << (opcoes->porta ? ":" + std::to_string(opcoes->porta) : std::string()) << '\n';
      return 1;
    }
    hospedeiro = "127.0.0.1:" + std::to_string(porta);

    // A signal that lands before listen_after_bind is running finds nothing to
    // stop yet, so stop is repeated until the listening loop has returned.
    std::atomic<bool> terminou = false;
    std::thread vigia([&] {
      int sinal = 0;
      sigwait(&sinais, &sinal);
      while (!terminou) {
        servidor.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });

    std::cout << "http://" << hospedeiro << "/?token=" << token << std::endl;
    servidor.listen_after_bind();
    terminou = true;
    pthread_kill(vigia.native_handle(), SIGTERM);
    vigia.join();
  }
  roteador.encerrar();
  return 0;
}
