// Quintabel on Windows: the carried page served on 127.0.0.1 by the same
// router and loopback service as on Linux, shown in Microsoft Edge's app mode.
// The program lives as long as that window's browser; when the user closes it
// the database is closed cleanly and the program ends.

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "com.hpp"
#include "instancia_unica.hpp"
#include "janela_edge.hpp"
#include "nucleo/diagnostico.hpp"
#include "nucleo/opcoes_programa.hpp"
#include "nucleo/plataforma_dupla.hpp"
#include "nucleo/roteador.hpp"
#include "nucleo/sistema.hpp"
#include "pastas_windows.hpp"
#include "plataforma_windows.hpp"
#include "servidor/despachante.hpp"
#include "servidor/servico_local.hpp"
#include "servidor/token.hpp"
#include "windows/utf.hpp"

namespace fs = std::filesystem;
using namespace quintabel;

namespace {

// Under automation a test may give its own folders.
Pastas pastas_do_programa(const OpcoesPrograma& opcoes) {
  auto pastas = pastas_do_usuario();
  if (opcoes.dados) pastas.dados = fs::absolute(*opcoes.dados);
  if (opcoes.documentos) pastas.documentos = fs::absolute(*opcoes.documentos);
  return pastas;
}

// The window's browser profile: the program's own, never the user's. A test's
// data folder gets a profile of its own, so tests never share a browser.
fs::path perfil_da_janela(const OpcoesPrograma& opcoes, const Pastas& pastas) {
  const fs::path base = pasta_local() / "janela";
  if (!opcoes.dados) return base;
  std::wstring nome = nome_do_pedido(pastas.dados);
  return base.native() + L"-" + nome.substr(nome.size() - 8);
}

// Starts this executable again with the same command line.
void iniciar_de_novo() {
  std::wstring executavel(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, executavel.data(), static_cast<DWORD>(executavel.size()));
    if (n < executavel.size()) {
      executavel.resize(n);
      break;
    }
    executavel.resize(executavel.size() * 2);
  }
  std::wstring linha = GetCommandLineW();
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(executavel.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &info)) {
    const Alca linha_principal(info.hThread);
    const Alca processo(info.hProcess);
  } else {
    std::cerr << "erro ao reiniciar o Quintabel: " << texto_erro_sistema(static_cast<int>(GetLastError())) << '\n';
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> argumentos;
  for (int i = 1; i < argc; ++i) argumentos.push_back(utf8_de(argv[i]));
  const auto opcoes = ler_opcoes_programa(argumentos);
  if (!opcoes) {
    std::cerr << USO_PROGRAMA << '\n';
    return 2;
  }

  Pastas pastas;
  std::string token;
  try {
    pastas = pastas_do_programa(*opcoes);
    token = gerar_token();
  } catch (const std::exception& e) {
    std::cerr << "erro ao iniciar o Quintabel\n" << e.what() << '\n';
    return 1;
  }
  // Before the start hook or anything else reaches the database: a second
  // start over the same data folder hands over to the first and ends.
  auto instancia = InstanciaUnica::entrar(pastas.dados);
  if (!instancia) return 0;
  const auto registrar = [&pastas](const std::string& linha) {
    try {
      registrar_log(pastas, linha);
    } catch (const Falha&) {
    }
  };

  std::optional<JanelaEdge> janela;
  std::atomic<bool> reiniciando = false;
  PlataformaWindows plataforma([&janela] { return janela ? janela->janela_visivel() : nullptr; },
                               [&] {
                                 // Nothing else runs a request meanwhile: this is the dispatcher.
                                 reiniciando = true;
                                 if (janela) janela->fechar();
                                 instancia->liberar();
                                 iniciar_de_novo();
                               });
  // Under automation a restore completes in-process, as on the loopback server.
  std::optional<PlataformaDupla> dupla;
  if (opcoes->automacao) dupla.emplace();
  Roteador roteador(pastas, dupla ? static_cast<Plataforma&>(*dupla) : plataforma);
  {
    Despachante despachante;
    std::promise<void> iniciado;
    despachante.enfileirar([&] {
      // The dialogs are COM objects of this thread's apartment.
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
      roteador.ao_iniciar();
      iniciado.set_value();
    });
    iniciado.get_future().wait();

    ServicoLocal servico(roteador, despachante, token,
                         OpcoesServico{.so_origem_propria = true,
                                       .dupla = dupla ? &*dupla : nullptr,
                                       .ao_pedir_fim = [&janela] {
                                         if (janela) janela->encerrar();
                                       }});
    if (!servico.vincular(0)) {
      registrar("erro ao iniciar: não foi possível escutar em 127.0.0.1");
      std::cerr << "erro ao iniciar o Quintabel: não foi possível escutar em 127.0.0.1\n";
      despachante.enfileirar([] { CoUninitialize(); });
      return 1;
    }
    std::thread servidor([&servico] { servico.servir(); });
    if (opcoes->automacao) std::cout << servico.endereco_de_entrada() << std::endl;

    int resultado = 0;
    try {
      janela.emplace(servico.endereco_de_entrada(), perfil_da_janela(*opcoes, pastas), registrar);
      if (opcoes->automacao && !caminho_do_edge()) {
        // A test without a browser talks to the service itself; nothing is
        // handed to the machine's default browser.
        registrar("janela: Microsoft Edge não encontrado; em modo de teste nenhuma janela é aberta");
      } else {
        janela->abrir();
      }
      instancia->atender([&janela] { janela->abrir_outra(); });
      janela->esperar();
    } catch (const std::exception& e) {
      registrar(std::string("erro ao abrir a janela: ") + e.what());
      std::cerr << "erro ao iniciar o Quintabel\n" << e.what() << '\n';
      resultado = 1;
    }
    // A restart is under way on the dispatcher, which ends the process.
    if (reiniciando) Sleep(INFINITE);
    servico.parar();
    servidor.join();
    despachante.enfileirar([] { CoUninitialize(); });
    if (resultado != 0) {
      roteador.encerrar();
      return resultado;
    }
  }
  roteador.encerrar();
  registrar("programa encerrado: a janela foi fechada");
  return 0;
}
