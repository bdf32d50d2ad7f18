#include "janela_edge.hpp"

#include <stdexcept>
#include <system_error>

#include "nucleo/sistema.hpp"
#include "windows/utf.hpp"

#include <shellapi.h>

namespace quintabel {

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* chave_app_paths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
constexpr DWORD espera_ao_fechar_ms = 5000;

std::optional<fs::path> ler_app_paths(HKEY raiz, DWORD vista) {
  DWORD bytes = 0;
  const DWORD tipo = RRF_RT_REG_SZ | vista;
  if (RegGetValueW(raiz, chave_app_paths, nullptr, tipo, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes == 0)
    return std::nullopt;
  std::wstring valor(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(raiz, chave_app_paths, nullptr, tipo, nullptr, valor.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  valor.resize(wcsnlen(valor.c_str(), valor.size()));
  // Installers write the path with or without quotes.
  if (valor.size() >= 2 && valor.front() == L'"' && valor.back() == L'"') valor = valor.substr(1, valor.size() - 2);
  if (valor.empty()) return std::nullopt;
  return fs::path(valor);
}

struct Procura {
  DWORD processo;
  HWND achada;
};

BOOL CALLBACK ver_janela(HWND janela, LPARAM dados) {
  auto& procura = *reinterpret_cast<Procura*>(dados);
  DWORD dono = 0;
  GetWindowThreadProcessId(janela, &dono);
  if (dono == procura.processo && IsWindowVisible(janela) && GetWindow(janela, GW_OWNER) == nullptr) {
    procura.achada = janela;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK fechar_janela(HWND janela, LPARAM dados) {
  DWORD dono = 0;
  GetWindowThreadProcessId(janela, &dono);
  if (dono == static_cast<DWORD>(dados) && GetWindow(janela, GW_OWNER) == nullptr) PostMessageW(janela, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

std::optional<fs::path> caminho_do_edge() {
  const std::pair<HKEY, DWORD> lugares[] = {
      {HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, RRF_SUBKEY_WOW6464KEY}, {HKEY_LOCAL_MACHINE, RRF_SUBKEY_WOW6432KEY}};
  for (const auto& [raiz, vista] : lugares) {
    auto caminho = ler_app_paths(raiz, vista);
    std::error_code erro;
    if (caminho && fs::is_regular_file(*caminho, erro)) return caminho;
  }
  return std::nullopt;
}

// Backslashes count only before a quote: there they are doubled, and the
// quote is escaped.
std::wstring citar_argumento(std::wstring_view argumento) {
  if (!argumento.empty() && argumento.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argumento);
  std::wstring saida = L"\"";
  std::size_t barras = 0;
  for (const wchar_t c : argumento) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    saida.append(c == L'"' ? barras * 2 + 1 : barras, L'\\');
    barras = 0;
    saida += c;
  }
  saida.append(barras * 2, L'\\');
  saida += L'"';
  return saida;
}

std::vector<std::wstring> argumentos_do_edge(const std::string& endereco, const fs::path& perfil) {
  return {L"--app=" + utf16_de(endereco), L"--user-data-dir=" + perfil.native(), L"--no-first-run",
          L"--no-default-browser-check", L"--window-size=1366,820"};
}

JanelaEdge::JanelaEdge(std::string endereco, fs::path perfil, Registrar registrar)
    : endereco_(std::move(endereco)),
      perfil_(std::move(perfil)),
      registrar_(std::move(registrar)),
      parar_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

JanelaEdge::~JanelaEdge() = default;

bool JanelaEdge::iniciar_edge(const fs::path& edge, Alca* processo) {
  std::wstring linha = citar_argumento(edge.native());
  for (const auto& argumento : argumentos_do_edge(endereco_, perfil_)) linha += L" " + citar_argumento(argumento);
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION info{};
  // No handle of this program is inherited: the lock and the listening socket
  // stay here.
  if (!CreateProcessW(edge.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &info)) {
    registrar_("janela: não foi possível iniciar o Microsoft Edge em " + texto_de_caminho(edge) + " (" +
               texto_erro_sistema(static_cast<int>(GetLastError())) + ")");
    return false;
  }
  const Alca linha_principal(info.hThread);
  Alca dono(info.hProcess);
  if (processo != nullptr) {
    *processo = std::move(dono);
    id_processo_ = info.dwProcessId;
  }
  return true;
}

void JanelaEdge::abrir() {
  std::error_code erro;
  fs::create_directories(perfil_, erro);
  edge_ = caminho_do_edge();
  if (edge_ && iniciar_edge(*edge_, &processo_)) {
    registrar_("janela: Microsoft Edge em modo aplicativo (" + texto_de_caminho(*edge_) + "), perfil " +
               texto_de_caminho(perfil_));
    return;
  }
  if (!edge_) registrar_("janela: Microsoft Edge não encontrado; a página foi aberta no navegador padrão");
  edge_.reset();
  const auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", utf16_de(endereco_).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r <= 32) throw std::runtime_error("não foi possível abrir a janela do Quintabel em nenhum navegador");
}

// Edge hands the new window to the browser already running on that profile
// and ends at once; the process this program waits on stays the first one.
void JanelaEdge::abrir_outra() {
  if (edge_) {
    iniciar_edge(*edge_, nullptr);
    return;
  }
  ShellExecuteW(nullptr, L"open", utf16_de(endereco_).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void JanelaEdge::esperar() {
  if (processo_) {
    const HANDLE alcas[] = {processo_.get(), parar_.get()};
    if (WaitForMultipleObjects(2, alcas, FALSE, INFINITE) != WAIT_OBJECT_0) return;
    // The Edge started here may have handed the window to a browser already
    // running on this profile (one an earlier run left behind) and ended at
    // once: the window then lives as long as that browser, which holds the
    // profile's lock file. Windows offers no wait on another process's file,
    // so it is looked at once a second.
    if (!perfil_em_uso()) return;
    registrar_("janela: o Edge entregou a janela a outro já aberto neste perfil; o programa segue enquanto ele estiver aberto");
    while (perfil_em_uso() && WaitForSingleObject(parar_.get(), 1000) == WAIT_TIMEOUT) {
    }
    return;
  }
  WaitForSingleObject(parar_.get(), INFINITE);
}

// Edge, like Chromium, keeps "lockfile" in its profile open, shared for
// reading only, while it runs, and has it deleted when it closes.
bool JanelaEdge::perfil_em_uso() const {
  const Alca trava = assumir_alca(CreateFileW((perfil_ / L"lockfile").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return !trava && GetLastError() == ERROR_SHARING_VIOLATION;
}

void JanelaEdge::encerrar() { SetEvent(parar_.get()); }

void JanelaEdge::fechar() {
  if (!processo_) return;
  EnumWindows(fechar_janela, static_cast<LPARAM>(id_processo_));
  if (WaitForSingleObject(processo_.get(), espera_ao_fechar_ms) == WAIT_OBJECT_0) return;
  TerminateProcess(processo_.get(), 0);
  // Until it is gone it still holds the profile, and an Edge started meanwhile
  // (a restart's) would hand its window to this dying one.
  WaitForSingleObject(processo_.get(), espera_ao_fechar_ms);
}

HWND JanelaEdge::janela_visivel() const {
  if (!processo_) return nullptr;
  Procura procura{id_processo_, nullptr};
  EnumWindows(ver_janela, reinterpret_cast<LPARAM>(&procura));
  return procura.achada;
}

}  // namespace quintabel
