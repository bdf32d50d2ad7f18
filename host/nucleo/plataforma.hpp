#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quintabel {

struct FiltroArquivo {
  std::string nome;                    // "Backup do Quintabel"
  std::vector<std::string> extensoes;  // {"db"}, without the dot
};

// Services only the desktop can give. The product implements them with GTK and
// GIO (host/linux); the loopback server replaces them with a scriptable double.
// Every method runs on the UI thread. Methods that can fail throw Falha.
class Plataforma {
 public:
  virtual ~Plataforma() = default;

  // Each answers the chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> escolher_arquivo(const std::string& titulo,
                                                      const std::vector<FiltroArquivo>& filtros) = 0;
  virtual std::optional<std::string> escolher_pasta(const std::string& titulo) = 0;
  virtual std::optional<std::string> salvar_arquivo(const std::string& titulo,
                                                    const std::string& nome_sugerido,
                                                    const std::vector<FiltroArquivo>& filtros) = 0;

  // The router has already checked scheme and documents area before these run.
  virtual void abrir_endereco(const std::string& endereco) = 0;
  virtual void abrir_arquivo(const std::string& caminho) = 0;
  virtual void mostrar_na_pasta(const std::vector<std::string>& caminhos) = 0;

  // Ends this run and starts the program again (after a restore was staged).
  // The caller has already closed the SQL pool. May return (the server double
  // does) or never return (the product execs itself).
  virtual void reiniciar() = 0;
};

}  // namespace quintabel
