#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "com.hpp"

namespace quintabel {

// Where App Paths says msedge.exe is (the user's key first, then the
// machine's), when that file exists.
std::optional<std::filesystem::path> caminho_do_edge();

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring citar_argumento(std::wstring_view argumento);

// Edge's arguments for an app window on `endereco` with a profile of the
// program's own in `perfil`, apart from the user's browsing, without the
// pages a new profile would show first, and of the size the Linux window has.
std::vector<std::wstring> argumentos_do_edge(const std::string& endereco, const std::filesystem::path& perfil);

// The program's window: Microsoft Edge in app mode on the loopback address,
// or, where Edge is missing, the default browser. The program lives as long
// as the Edge it started.
class JanelaEdge {
 public:
  using Registrar = std::function<void(const std::string&)>;
  JanelaEdge(std::string endereco, std::filesystem::path perfil, Registrar registrar);
  ~JanelaEdge();
  JanelaEdge(const JanelaEdge&) = delete;
  JanelaEdge& operator=(const JanelaEdge&) = delete;

  // Opens the first window. Throws std::runtime_error when neither Edge nor a
  // default browser could be started.
  void abrir();
  // One more window on the running program (a later start asked for it).
  void abrir_outra();
  // Returns when the user closed the window (Edge's process ended) or
  // encerrar was called; with the default browser, only then.
  void esperar();
  void encerrar();
  // Closes Edge's windows as the user would, then waits for its process, for
  // a few seconds at most, before it is ended by force.
  void fechar();
  // A top-level window of the Edge this program started, to own dialogs.
  HWND janela_visivel() const;

 private:
  bool iniciar_edge(const std::filesystem::path& edge, Alca* processo);
  bool perfil_em_uso() const;

  std::string endereco_;
  std::filesystem::path perfil_;
  Registrar registrar_;
  std::optional<std::filesystem::path> edge_;
  Alca processo_;
  DWORD id_processo_ = 0;
  Alca parar_;
};

}  // namespace quintabel
