#include "restauracao.hpp"

#include <optional>
#include <system_error>

#include "resposta.hpp"
#include "sistema.hpp"
#include "sistema_operacional.hpp"
#include "sqlite.hpp"

namespace quintabel {

namespace fs = std::filesystem;

namespace {

const std::string PREFIXO_LEITURA = "Não foi possível ler o backup: ";
const std::string NAO_E_BACKUP = "o arquivo escolhido não é um backup do Quintabel.";

// "file:" URI of a path, for SQLite's URI parameters. A URI's separator is
// "/", and its path starts with one even before a drive letter ("/C:/...").
std::string uri_de(const fs::path& caminho) {
  std::string uri = "file:";
  std::string texto = so::texto_nativo(fs::absolute(caminho));
  if constexpr (fs::path::preferred_separator != '/') {
    for (char& c : texto)
      if (c == static_cast<char>(fs::path::preferred_separator)) c = '/';
    if (!texto.starts_with('/')) texto.insert(0, 1, '/');
  }
  for (const unsigned char c : texto) {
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
  const fs::path temporario = fs::path(destino) += ".tmp";
  std::error_code erro;
  // Removed first rather than overwritten: MinGW's copy_file takes any two
  // files for the same one (Windows' stat has no inode) and refuses.
  fs::remove(temporario, erro);
  fs::copy_file(origem, temporario, erro);
  if (!erro) {
    if (const int falha = so::substituir_arquivo(temporario, destino)) erro.assign(falha, std::system_category());
  }
  if (erro) {
    std::error_code ignorado;
    fs::remove(temporario, ignorado);
    throw std::system_error(erro);
  }
}

const std::string NAO_CONCLUIDA = "A restauração do backup não foi concluída: ";
const std::string CONTINUA =
    "; os dados atuais continuam em uso e a restauração será tentada de novo na próxima vez que o Quintabel for "
    "aberto.";

std::string nao_concluida(const std::string& motivo) { return NAO_CONCLUIDA + motivo + CONTINUA; }

// Why SQLite failed on `db`: the system's text when a file operation failed,
// else SQLite's own reason. SQLite records the system's code only for these
// two kinds of failure; at other times it may be left from an earlier one.
std::string falha_sqlite(sqlite3* db, int codigo) {
  const int tipo = codigo & 0xff;
  const int sistema = db && (tipo == SQLITE_IOERR || tipo == SQLITE_CANTOPEN) ? sqlite3_system_errno(db) : 0;
  if (sistema != 0) return texto_erro_sistema(sistema);
  switch (tipo) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "o banco de dados está em uso por outro programa";
    case SQLITE_FULL: return "o disco está cheio";
    default: return mensagem_sqlite(db, codigo);
  }
}

// The database as SQLite sees it, main file and WAL together. Closing it never
// checkpoints, so when the restore stops here both files stay as they were.
struct BancoAtual {
  Conexao conexao;
  int codigo = SQLITE_OK;  // of the first read
};

BancoAtual abrir_banco_atual(const fs::path& banco) {
  sqlite3* bruto = nullptr;
  BancoAtual atual;
  atual.codigo =
      sqlite3_open_v2(so::texto_nativo(banco).c_str(), &bruto, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
  atual.conexao.reset(bruto);
  if (atual.codigo != SQLITE_OK) return atual;
  sqlite3_db_config(bruto, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(bruto, 2000);
  atual.codigo = sqlite3_exec(bruto, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (atual.codigo != SQLITE_OK) atual.codigo = sqlite3_extended_errcode(bruto);
  return atual;
}

bool nao_e_banco(int codigo) { return (codigo & 0xff) == SQLITE_NOTADB || (codigo & 0xff) == SQLITE_CORRUPT; }

// Writes everything SQLite reads from `origem` (what was only in the WAL too)
// to `seguranca` through a temporary file and a rename. Returns why it failed.
std::optional<std::string> copiar_pelo_sqlite(sqlite3* origem, const fs::path& seguranca) {
  const fs::path temporario = fs::path(seguranca) += ".tmp";
  std::error_code erro;
  fs::remove(temporario, erro);
  // Created here so that a folder that refuses it gives the system's reason;
  // SQLite would retry read-only and report that second failure instead.
  if (auto falha = so::criar_arquivo_vazio(temporario)) return falha;
  std::optional<std::string> falha;
  {
    sqlite3* bruto = nullptr;
    const int aberto = sqlite3_open_v2(so::texto_nativo(temporario).c_str(), &bruto,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    Conexao destino(bruto);
    if (aberto != SQLITE_OK) {
      falha = falha_sqlite(destino.get(), aberto);
    } else if (sqlite3_backup* copia = sqlite3_backup_init(destino.get(), "main", origem, "main")) {
      // A step stopped by a lock is not an error for sqlite3_backup_finish,
      // but the copy is then incomplete.
      const int passo = sqlite3_backup_step(copia, -1);
      const int fim = sqlite3_backup_finish(copia);
      if (passo != SQLITE_DONE) falha = falha_sqlite(destino.get(), fim != SQLITE_OK ? fim : passo);
    } else {
      falha = falha_sqlite(destino.get(), sqlite3_extended_errcode(destino.get()));
    }
  }
  if (!falha) {
    if (const int codigo = so::substituir_arquivo(temporario, seguranca)) falha = texto_erro_sistema(codigo);
  }
  if (falha) fs::remove(temporario, erro);
  return falha;
}

std::string sem_copia(const std::string& falha) {
  return "não foi possível gravar a cópia de segurança dos dados atuais (" + falha + ")";
}

// Keeps the current database as antes_da_restauracao.db and leaves it with an
// empty WAL, so that removing its -wal and -shm loses nothing. Returns why the
// swap must not happen; then the database files are as they were.
std::optional<std::string> guardar_banco_atual(const fs::path& banco, const fs::path& seguranca) {
  BancoAtual atual = abrir_banco_atual(banco);
  if (nao_e_banco(atual.codigo)) {
    // Not a database SQLite can read: keep its bytes, its WAL means nothing.
    atual.conexao.reset();
    try {
      copiar_atomico(banco, seguranca);
    } catch (const std::system_error& e) {
      return sem_copia(texto_erro_sistema(e.code()));
    }
    return std::nullopt;
  }
  if (atual.codigo != SQLITE_OK)
    return "não foi possível ler o banco de dados atual (" + falha_sqlite(atual.conexao.get(), atual.codigo) + ")";

  if (auto falha = copiar_pelo_sqlite(atual.conexao.get(), seguranca)) return sem_copia(*falha);

  const int checkpoint =
      sqlite3_wal_checkpoint_v2(atual.conexao.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (checkpoint != SQLITE_OK) {
    // The old WAL still holds data: removing it now could lose them.
    return "os dados atuais não puderam ser gravados por completo no banco de dados (" +
           falha_sqlite(atual.conexao.get(), checkpoint) + ")";
  }
  return std::nullopt;
}

// Copies quintabel.db and its -wal byte for byte under `nome` in `pasta`, so
// that SQLite opening the copy sees what the program saw. A companion left by
// an earlier copy of the same name would be paired with this one: removed.
void guardar_arquivos_atuais(const fs::path& pasta, const std::string& nome) {
  const fs::path banco = pasta / "quintabel.db";
  const fs::path copia = pasta / nome;
  std::error_code erro;
  if (!fs::exists(banco, erro)) return;
  try {
    copiar_atomico(banco, copia);
    const fs::path wal = pasta / "quintabel.db-wal";
    const fs::path copia_wal = fs::path(copia) += "-wal";
    if (fs::exists(wal, erro))
      copiar_atomico(wal, copia_wal);
    else if (!fs::remove(copia_wal, erro) && erro)
      throw std::system_error(erro);
    fs::remove(fs::path(copia) += "-shm", erro);
  } catch (const std::system_error& e) {
    throw Falha{"Não foi possível guardar uma cópia dos dados atuais: " + texto_erro_sistema(e.code())};
  }
}

}  // namespace

void verificar_backup(const fs::path& origem) {
  // The plain read first, so a missing or unreadable file gets the system's text.
  if (auto falha = so::erro_ao_ler(origem)) throw Falha{PREFIXO_LEITURA + *falha};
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

std::optional<std::string> conferir_copia(const fs::path& copia, const std::string& danificada_como) {
  try {
    verificar_backup(copia);
    return std::nullopt;
  } catch (const Falha& f) {
    if (const int falha = so::substituir_arquivo(copia, copia.parent_path() / danificada_como))
      throw Falha{"Não foi possível separar o backup danificado: " + texto_erro_sistema(falha)};
    return f.texto;
  }
}

void preparar_restauracao(const fs::path& pasta, const fs::path& origem, const std::string& guardar_como) {
  verificar_backup(origem);
  if (!guardar_como.empty()) guardar_arquivos_atuais(pasta, guardar_como);
  try {
    copiar_atomico(origem, pasta / "restaurar.db");
  } catch (const std::system_error& e) {
    throw Falha{PREFIXO_LEITURA + texto_erro_sistema(e.code())};
  }
}

std::optional<std::string> concluir_restauracao(const fs::path& pasta) {
  const auto preparado = pasta / "restaurar.db";
  const auto banco = pasta / "quintabel.db";
  std::error_code erro;
  if (!fs::exists(preparado, erro)) return std::nullopt;  // no restore pending

  if (fs::exists(banco, erro)) {
    if (auto motivo = guardar_banco_atual(banco, pasta / "antes_da_restauracao.db")) return nao_concluida(*motivo);
  }
  fs::remove(pasta / "quintabel.db-wal", erro);
  fs::remove(pasta / "quintabel.db-shm", erro);
  // One step; on failure the old database stays.
  if (const int falha = so::substituir_arquivo(preparado, banco))
    return nao_concluida("não foi possível pôr o backup no lugar do banco de dados atual (" +
                         texto_erro_sistema(falha) + ")");
  return std::nullopt;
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
