/*
 * Shows the Windows file dialogs and hands addresses, files and folders to the shell; failures
 * that are checked become a Falha whose text is meant for the user. The three dialog methods share
 * one path: novo_dialogo creates the COM object, the method adds its own options, definir_filtros
 * fills in the file types where files are chosen, and mostrar runs the dialog and reads the
 * result. Text comes in and goes out as UTF-8 and is converted to UTF-16 next to the Win32 calls.
 * Showing files in their folder works on shell id lists instead of path strings.
 */
#include "plataforma_windows.hpp"

#include <shlobj.h>
#include <shobjidl.h>
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "com.hpp"
#include "nucleo/resposta.hpp"
#include "nucleo/sistema.hpp"
#include "windows/utf.hpp"

namespace quintabel {

namespace fs = std::filesystem;

namespace {

// For example, 0x80070005 has the Win32 facility and code 5, so the text shown is that of system
// error 5.
std::string texto_hresult(HRESULT r) {
  // Win32 errors wrapped in an HRESULT carry their own code, whose text the
  // user may recognise; others are shown as the HRESULT.
  if (HRESULT_FACILITY(r) == FACILITY_WIN32) return texto_erro_sistema(HRESULT_CODE(r));
  return texto_erro_sistema(static_cast<int>(r));
}

// o_que completes the sentence "Não foi possível ...", so it has to start with an infinitive.
// Success codes other than S_OK pass as well, since FAILED only looks for the failure bit.
void exigir(HRESULT r, const std::string& o_que) {
  if (FAILED(r)) throw Falha{"Não foi possível " + o_que + ": " + texto_hresult(r)};
}

template <typename Dialogo>
Com<Dialogo> novo_dialogo(const CLSID& classe, const std::string& titulo) {
  Dialogo* bruto = nullptr;
  // IID_PPV_ARGS takes the interface id from the pointer's type, so Dialogo must be an interface
  // that classe implements.
  exigir(CoCreateInstance(classe, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&bruto)), "abrir a janela de arquivos");
  Com<Dialogo> dialogo(bruto);
  if (!titulo.empty()) dialogo->SetTitle(utf16_de(titulo).c_str());
  return dialogo;
}

void definir_filtros(IFileDialog* dialogo, const std::vector<FiltroArquivo>& filtros) {
  if (filtros.empty()) return;
  // COMDLG_FILTERSPEC holds bare pointers, so these two vectors own the text and must live until
  // SetFileTypes returns.
  std::vector<std::wstring> nomes, padroes;
  for (const auto& filtro : filtros) {
    nomes.push_back(utf16_de(filtro.nome));
    padroes.push_back(padroes_do_filtro(filtro));
  }
  std::vector<COMDLG_FILTERSPEC> tipos;
  // Pointers are taken only now that both vectors are complete: a push_back that reallocates would
  // move short strings and leave earlier pointers dangling.
  for (std::size_t i = 0; i < filtros.size(); ++i) tipos.push_back({nomes[i].c_str(), padroes[i].c_str()});
  dialogo->SetFileTypes(static_cast<UINT>(tipos.size()), tipos.data());
  // The save dialog appends the chosen type's extension to a bare name.
  if (!filtros.front().extensoes.empty()) dialogo->SetDefaultExtension(utf16_de(filtros.front().extensoes.front()).c_str());
}

// Shows the dialog; the chosen path, or nothing when the user cancelled.
std::optional<std::string> mostrar(IFileDialog* dialogo, HWND dona) {
  // Blocks until the user closes the dialog, so options, filters and title have to be set before
  // this call.
  const HRESULT r = dialogo->Show(dona);
  // Cancelling arrives as a failure code; it is sorted out before exigir, which would turn it into
  // an error message.
  if (r == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  exigir(r, "abrir a janela de arquivos");
  IShellItem* bruto = nullptr;
  exigir(dialogo->GetResult(&bruto), "ler o arquivo escolhido");
  const Com<IShellItem> item(bruto);
  PWSTR caminho = nullptr;
  exigir(item->GetDisplayName(SIGDN_FILESYSPATH, &caminho), "ler o arquivo escolhido");
  // The shell allocated this string and leaves freeing it to the caller; the owner covers a throw
  // from utf8_de too.
  const MemoriaCom<wchar_t> dono(caminho);
  return utf8_de(caminho);
}

void executar(const std::wstring& alvo, const std::string& o_que) {
  // ShellExecuteW returns a number dressed as an HINSTANCE: above 32 means success, 32 or less
  // means failure.
  const auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", alvo.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r <= 32) throw Falha{"Não foi possível abrir " + o_que + ": " + texto_erro_sistema(static_cast<int>(GetLastError()))};
}

// SHParseDisplayName allocates its id lists with the COM task allocator, so they must go back
// through CoTaskMemFree.
struct LiberarIdLista {
  void operator()(ITEMIDLIST* p) const { CoTaskMemFree(p); }
};
using IdLista = std::unique_ptr<ITEMIDLIST, LiberarIdLista>;

// A path the shell cannot resolve, such as a file that no longer exists, ends in a Falha naming
// that path.
IdLista id_de(const fs::path& caminho) {
  PIDLIST_ABSOLUTE bruto = nullptr;
  const HRESULT r = SHParseDisplayName(caminho.c_str(), nullptr, &bruto, 0, nullptr);
  if (FAILED(r)) throw Falha{"Não foi possível mostrar " + texto_de_caminho(caminho) + ": " + texto_hresult(r)};
  return IdLista(bruto);
}

}  // namespace

std::wstring padroes_do_filtro(const FiltroArquivo& filtro) {
  std::wstring padroes;
  for (const auto& extensao : filtro.extensoes) {
    if (!padroes.empty()) padroes += L';';
    padroes += L"*." + utf16_de(extensao);
  }
  // A filter without extensions accepts every file.
  return padroes.empty() ? L"*.*" : padroes;
}

// dona is kept as a function and asked each time a dialog opens, so the window may appear or
// change after construction.
PlataformaWindows::PlataformaWindows(std::function<HWND()> dona, std::function<void()> reiniciar)
    : dona_(std::move(dona)), reiniciar_(std::move(reiniciar)) {}

std::optional<std::string> PlataformaWindows::escolher_arquivo(const std::string& titulo,
                                                               const std::vector<FiltroArquivo>& filtros) {
  auto dialogo = novo_dialogo<IFileOpenDialog>(CLSID_FileOpenDialog, titulo);
  FILEOPENDIALOGOPTIONS opcoes = 0;
  dialogo->GetOptions(&opcoes);
  // The flags are added to the dialog's defaults, which a plain SetOptions would drop.
  dialogo->SetOptions(opcoes | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
  definir_filtros(dialogo.get(), filtros);
  return mostrar(dialogo.get(), dona_());
}

std::optional<std::string> PlataformaWindows::escolher_pasta(const std::string& titulo) {
  auto dialogo = novo_dialogo<IFileOpenDialog>(CLSID_FileOpenDialog, titulo);
  FILEOPENDIALOGOPTIONS opcoes = 0;
  dialogo->GetOptions(&opcoes);
  // FOS_PICKFOLDERS turns the open dialog into a folder picker; file types have no use there.
  dialogo->SetOptions(opcoes | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  return mostrar(dialogo.get(), dona_());
}

std::optional<std::string> PlataformaWindows::salvar_arquivo(const std::string& titulo, const std::string& nome_sugerido,
                                                             const std::vector<FiltroArquivo>& filtros) {
  auto dialogo = novo_dialogo<IFileSaveDialog>(CLSID_FileSaveDialog, titulo);
  FILEOPENDIALOGOPTIONS opcoes = 0;
  dialogo->GetOptions(&opcoes);
  // The dialog itself asks before an existing file is chosen; this method only returns the path
  // and writes nothing.
  dialogo->SetOptions(opcoes | FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST);
  definir_filtros(dialogo.get(), filtros);
  if (!nome_sugerido.empty()) dialogo->SetFileName(utf16_de(nome_sugerido).c_str());
  return mostrar(dialogo.get(), dona_());
}

void PlataformaWindows::abrir_endereco(const std::string& endereco) {
  executar(utf16_de(endereco), "o endereço " + endereco);
}

void PlataformaWindows::abrir_arquivo(const std::string& caminho) {
  executar(caminho_de_texto(caminho).native(), "o arquivo " + caminho);
}

// Explorer selects items folder by folder: one call per folder, with the
// files of that folder selected together.
void PlataformaWindows::mostrar_na_pasta(const std::vector<std::string>& caminhos) {
  std::map<fs::path, std::vector<fs::path>> por_pasta;
  for (const auto& caminho : caminhos) {
    // Made absolute so that a bare file name also gets a parent folder to be grouped under.
    const fs::path absoluto = fs::absolute(caminho_de_texto(caminho));
    por_pasta[absoluto.parent_path()].push_back(absoluto);
  }
  for (const auto& [pasta, arquivos] : por_pasta) {
    const IdLista id_pasta = id_de(pasta);
    std::vector<IdLista> ids;
    std::vector<PCUITEMID_CHILD> filhos;
    for (const auto& arquivo : arquivos) {
      ids.push_back(id_de(arquivo));
      // ILFindLastID points into the list held by ids, without copying, so ids must outlive
      // filhos. Growth of ids moves only the owners, not the lists they point to.
      filhos.push_back(ILFindLastID(ids.back().get()));
    }
    const HRESULT r =
        SHOpenFolderAndSelectItems(id_pasta.get(), static_cast<UINT>(filhos.size()), filhos.data(), 0);
    // When the selection fails, the folder is at least opened; a failure here throws and leaves
    // the remaining folders unopened.
    if (FAILED(r)) executar(pasta.native(), "a pasta " + texto_de_caminho(pasta));
  }
}

void PlataformaWindows::reiniciar() {
  reiniciar_();
  // Ends the process without running destructors or exit handlers, and keeps the [[noreturn]]
  // promise even though reiniciar_ returns.
  std::_Exit(0);
}

}  // namespace quintabel
