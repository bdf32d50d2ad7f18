// quintabel-servidor: the page and the router over HTTP on 127.0.0.1, for
// developing the UI in a browser and for the UI's integration and end-to-end
// tests. Not part of the product. Usage:
//
//   quintabel-servidor --dados DIR --documentos DIR [--porta N]
//
// When ready it prints one line, http://127.0.0.1:PORT/?token=TOKEN.

#include <csignal>
#include <filesystem>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <pthread.h>

#include "despachante.hpp"
#include "nucleo/plataforma_dupla.hpp"
#include "nucleo/roteador.hpp"
#include "servico_local.hpp"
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

    ServicoLocal servico(roteador, despachante, token,
                         OpcoesServico{.so_origem_propria = false, .dupla = &plataforma, .ao_pedir_fim = nullptr});
    if (!servico.vincular(opcoes->porta)) {
      std::cerr << "quintabel-servidor: não foi possível escutar em 127.0.0.1"
                << (opcoes->porta ? ":" + std::to_string(opcoes->porta) : std::string()) << '\n';
      return 1;
    }

    std::thread vigia([&] {
      int sinal = 0;
      sigwait(&sinais, &sinal);
      servico.parar();
    });

    std::cout << servico.endereco_de_entrada() << std::endl;
    servico.servir();
    // Woken by a signal, or by this one when serving ended some other way.
    pthread_kill(vigia.native_handle(), SIGTERM);
    vigia.join();
  }
  roteador.encerrar();
  return 0;
}
