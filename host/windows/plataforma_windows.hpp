#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "nucleo/plataforma.hpp"

namespace quintabel {

// Dialogs and shell operations of Windows: the common item dialogs
// (IFileOpenDialog, IFileSaveDialog), ShellExecuteW and
// SHOpenFolderAndSelectItems. Runs on a thread that entered a COM apartment.
class PlataformaWindows final : public Plataforma {
 public:
  // `dona` answers the window the dialogs belong to (none: they stand alone);
  // `reiniciar` ends this run and starts the program again.
  PlataformaWindows(std::function<HWND()> dona, std::function<void()> reiniciar);

  std::optional<std::string> escolher_arquivo(const std::string& titulo,
                                              const std::vector<FiltroArquivo>& filtros) override;
  std::optional<std::string> escolher_pasta(const std::string& titulo) override;
  std::optional<std::string> salvar_arquivo(const std::string& titulo, const std::string& nome_sugerido,
                                            const std::vector<FiltroArquivo>& filtros) override;
  void abrir_endereco(const std::string& endereco) override;
  void abrir_arquivo(const std::string& caminho) override;
  void mostrar_na_pasta(const std::vector<std::string>& caminhos) override;
  [[noreturn]] void reiniciar() override;

 private:
  std::function<HWND()> dona_;
  std::function<void()> reiniciar_;
};

// "*.db;*.sqlite" for {"db", "sqlite"}: one pattern list of a dialog's filter.
std::wstring padroes_do_filtro(const FiltroArquivo& filtro);

}  // namespace quintabel
