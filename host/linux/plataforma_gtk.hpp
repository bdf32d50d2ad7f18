#pragma once

#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "nucleo/plataforma.hpp"

namespace quintabel {

// Dialogs and shell operations of the desktop: GTK's native file choosers, GIO's
// default handlers and the file manager's D-Bus interface.
class PlataformaGtk final : public Plataforma {
 public:
  // `argumentos` is the command line the process started with, used again by
  // reiniciar.
  explicit PlataformaGtk(std::vector<std::string> argumentos);

  // Parent of the dialogs; hidden before a restart.
  void definir_janela(GtkWindow* janela);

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
  std::vector<std::string> argumentos_;
  GtkWindow* janela_ = nullptr;
};

}  // namespace quintabel
