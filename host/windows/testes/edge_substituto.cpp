// A stand-in for msedge.exe, registered under App Paths by the program's
// tests. Each start appends its arguments, one per line (UTF-8), and a line
// "--" to the file QUINTABEL_REGISTRO_EDGE names. The first one running then
// stays, as Edge's browser process does, until the file QUINTABEL_FECHAR_EDGE
// names exists; a later one ends at once, as Edge does when it hands a new
// window to the browser already running on that profile. Like Edge, the one
// that stays holds "lockfile" in its --user-data-dir while it runs.

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

namespace {

std::wstring variavel(const wchar_t* nome) {
  wchar_t valor[4096];
  const DWORD n = GetEnvironmentVariableW(nome, valor, 4096);
  return n > 0 && n < 4096 ? std::wstring(valor, n) : std::wstring();
}

std::string utf8(const std::wstring& texto) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
  std::string saida(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), static_cast<int>(texto.size()), saida.data(), n, nullptr, nullptr);
  return saida;
}

}  // namespace

int wmain() {
  const std::wstring registro = variavel(L"QUINTABEL_REGISTRO_EDGE");
  const std::wstring fechar = variavel(L"QUINTABEL_FECHAR_EDGE");
  if (registro.empty() || fechar.empty()) return 2;

  // One browser per machine here: the first holds this mutex.
  const HANDLE primeiro = CreateMutexW(nullptr, TRUE, L"Local\\quintabel-edge-substituto");
  const bool sou_o_primeiro = primeiro != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;

  int n = 0;
  const std::unique_ptr<LPWSTR, decltype([](LPWSTR* p) { LocalFree(p); })> argumentos(
      CommandLineToArgvW(GetCommandLineW(), &n));
  std::string texto;
  for (int i = 1; i < n; ++i) texto += utf8(argumentos.get()[i]) + "\n";
  texto += "--\n";
  const HANDLE arquivo = CreateFileW(registro.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (arquivo == INVALID_HANDLE_VALUE) return 3;
  DWORD escrito = 0;
  WriteFile(arquivo, texto.data(), static_cast<DWORD>(texto.size()), &escrito, nullptr);
  CloseHandle(arquivo);

  if (!sou_o_primeiro) return 0;
  HANDLE trava = INVALID_HANDLE_VALUE;
  for (int i = 1; i < n; ++i) {
    const std::wstring argumento = argumentos.get()[i];
    const std::wstring prefixo = L"--user-data-dir=";
    if (argumento.rfind(prefixo, 0) != 0) continue;
    const std::wstring perfil = argumento.substr(prefixo.size());
    CreateDirectoryW(perfil.c_str(), nullptr);
    trava = CreateFileW((perfil + L"\\lockfile").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  }
  // Waits for the test, not for a time: the test decides when the window closes.
  while (GetFileAttributesW(fechar.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(100);
  if (trava != INVALID_HANDLE_VALUE) CloseHandle(trava);
  ReleaseMutex(primeiro);
  CloseHandle(primeiro);
  return 0;
}
