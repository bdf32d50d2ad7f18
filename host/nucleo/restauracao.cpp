#include "restauracao.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "resposta.hpp"
#include "sistema.hpp"
#include "sqlite.hpp"

namespace quintabel {

namespace fs = std::filesystem;

namespace {

const std::string PREFIXO_LEITURA = "Não foi possível ler o backup: ";
const std::string NAO_E_BACKUP = "o arquivo escolhido não é um backup do Quintabel.";

// "file:" URI of a path, for SQLite's URI parameters.
std::string uri_de(const fs::path& caminho) {
  std::string uri = "file:";
  const fs::path absoluto = fs::absolute(caminho);
  for (const unsigned char c : absoluto.native()) {
    if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7f) {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

// Reason, in Portuguese, why SQLite could not use the file.
std::string motivo(int codigo) {
  switch (codigo & 0xff) {
    case SQLITE_CORRUPT: return "o arquivo está danificado.";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "o arquivo está em uso por outro programa.";
    case SQLITE_NOMEM: return "falta memória para abrir o arquivo.";
    case SQLITE_IOERR: return "erro de leitura do arquivo.";
    default: return NAO_E_BACKUP;
  }
}

bool existe_tabela(sqlite3* db, const char* nome) {
  sqlite3_stmt* bruto = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1, &bruto, nullptr) !=
      SQLITE_OK)
    throw Falha{PREFIXO_LEITURA + motivo(sqlite3_extended_errcode(db))};
  Instrucao st(bruto);
  sqlite3_bind_text(st.get(), 1, nome, -1, SQLITE_STATIC);
  const int r = sqlite3_step(st.get());
  if (r != SQLITE_ROW && r != SQLITE_DONE) throw Falha{PREFIXO_LEITURA + motivo(r)};
  return r == SQLITE_ROW;
}

// Copies `origem` into `destino` via a temporary file and a rename; throws the
// system error code.
void copiar_atomico(const fs::path& origem, const fs::path& destino) {
  const fs::path temporario = destino.native() + ".tmp";
  std::error_code erro;
  fs::copy_file(origem, temporario, fs::copy_options::overwrite_existing, erro);
  if (!erro) fs::rename(temporario, destino, erro);
  if (erro) {
    std::error_code ignorado;
    fs::remove(temporario, ignorado);
    throw std::system_error(erro);
  }
}

// Safety copy through SQLite's backup API, so that what was only in the old
// database's WAL is in it too, then a truncating checkpoint. Returns false when
// the file is not a database SQLite can read (nothing done), throws nothing.
enum class Copia { feita_e_checkpoint, feita_sem_checkpoint, nao_e_banco };

Copia copia_de_seguranca(const fs::path& banco, const fs::path& seguranca) {
  sqlite3* bruto = nullptr;
  const int r = sqlite3_open_v2(banco.c_str(), &bruto, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
  Conexao origem(bruto);
  if (r != SQLITE_OK) return Copia::nao_e_banco;
  sqlite3_busy_timeout(origem.get(), 2000);
  if (sqlite3_exec(origem.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Copia::nao_e_banco;

  const fs::path temporario = seguranca.native() + ".tmp";
  std::error_code erro;
  fs::remove(temporario, erro);
  bool copiado = false;
  {
    sqlite3* bruto_destino = nullptr;
    const int rd = sqlite3_open_v2(temporario.c_str(), &bruto_destino,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    Conexao destino(bruto_destino);
    if (rd == SQLITE_OK) {
      if (sqlite3_backup* b = sqlite3_backup_init(destino.get(), "main", origem.get(), "main")) {
        sqlite3_backup_step(b, -1);
        copiado = sqlite3_backup_finish(b) == SQLITE_OK;
      }
    }
  }
  if (copiado) fs::rename(temporario, seguranca, erro);
  if (!copiado || erro) fs::remove(temporario, erro);

  int log = -1, feitos = -1;
  const bool checkpoint =
      sqlite3_wal_checkpoint_v2(origem.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &feitos) == SQLITE_OK;
  return checkpoint ? Copia::feita_e_checkpoint : Copia::feita_sem_checkpoint;
}

}  // namespace

void verificar_backup(const fs::path& origem) {
  // The plain read first, so a missing or unreadable file gets the system's text.
  const int fd = ::open(origem.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Falha{PREFIXO_LEITURA + texto_erro_sistema(errno)};
  ::close(fd);
  std::error_code erro;
  if (!fs::is_regular_file(origem, erro)) throw Falha{PREFIXO_LEITURA + NAO_E_BACKUP};

  // immutable=1: read the file exactly as it would be staged (the main file
  // alone), without locks and without creating -wal or -shm beside it.
  sqlite3* bruto = nullptr;
  const int r = sqlite3_open_v2((uri_de(origem) + "?mode=ro&immutable=1").c_str(), &bruto,
                                SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE, nullptr);
  Conexao db(bruto);
  if (r != SQLITE_OK) throw Falha{PREFIXO_LEITURA + motivo(r)};

  sqlite3_stmt* bruto_st = nullptr;
  if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &bruto_st, nullptr) != SQLITE_OK)
    throw Falha{PREFIXO_LEITURA + motivo(sqlite3_extended_errcode(db.get()))};
  Instrucao st(bruto_st);
  const int passo = sqlite3_step(st.get());
  if (passo != SQLITE_ROW) throw Falha{PREFIXO_LEITURA + motivo(passo)};
  const auto* resultado = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  if (!resultado || std::string_view(resultado) != "ok")
    throw Falha{PREFIXO_LEITURA + "o arquivo está danificado (a verificação de integridade falhou)."};
  st.reset();

  const bool do_quintabel = existe_tabela(db.get(), "_migrations") ||
                            (existe_tabela(db.get(), "empresa") && existe_tabela(db.get(), "clientes") &&
                             existe_tabela(db.get(), "vendas") && existe_tabela(db.get(), "parcelas"));
  if (!do_quintabel) throw Falha{PREFIXO_LEITURA + NAO_E_BACKUP};
}

void preparar_restauracao(const fs::path& pasta, const fs::path& origem) {
  verificar_backup(origem);
  try {
    copiar_atomico(origem, pasta / "restaurar.db");
  } catch (const std::system_error& e) {
    throw Falha{PREFIXO_LEITURA + texto_erro_sistema(e.code().value())};
  }
}

void concluir_restauracao(const fs::path& pasta) {
  const auto preparado = pasta / "restaurar.db";
  const auto banco = pasta / "quintabel.db";
  std::error_code erro;
  if (!fs::exists(preparado, erro)) return;  // no restore pending

  if (fs::exists(banco, erro)) {
    const auto seguranca = pasta / "antes_da_restauracao.db";
    switch (copia_de_seguranca(banco, seguranca)) {
      case Copia::feita_e_checkpoint:
        break;
      case Copia::feita_sem_checkpoint:
        // The old WAL still holds data: removing it now could lose them if the
        // rename failed. Leave everything staged for a later start.
        return;
      case Copia::nao_e_banco:
        // Not a database SQLite can read: keep its bytes, its WAL means nothing.
        try {
          copiar_atomico(banco, seguranca);
        } catch (const std::system_error&) {
        }
        break;
    }
  }
  fs::remove(pasta / "quintabel.db-wal", erro);
  fs::remove(pasta / "quintabel.db-shm", erro);
  fs::rename(preparado, banco, erro);  // atomic; on failure the old database stays
}

std::string descrever_tamanho(const fs::path& arquivo) {
  std::error_code erro;
  const auto tamanho = fs::file_size(arquivo, erro);
  if (erro) return "não existe";
  return std::to_string(tamanho) + " bytes";
}

std::string linha_de_inicio(const fs::path& pasta) {
  const auto banco = pasta / "quintabel.db";
  return "programa iniciado, versão " + std::string(VERSAO) + "; banco " + texto_de_caminho(banco) + " (" +
         descrever_tamanho(banco) + "; wal " + descrever_tamanho(pasta / "quintabel.db-wal") + ")";
}

}  // namespace quintabel
