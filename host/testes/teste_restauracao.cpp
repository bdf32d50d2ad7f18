// Restore: checking and staging a backup, completing it at start (with the
// mends: WAL data in the safety copy, atomic swap), the start line, and the
// whole flow through the router with a platform that restarts in-process.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "apoio.hpp"
#include "diagnostico.hpp"
#include "migracoes.hpp"
#include "ponte_sql.hpp"
#include "restauracao.hpp"

namespace quintabel::teste {
namespace {

namespace fs = std::filesystem;

// A Quintabel database in WAL mode with one client per name.
void criar_banco(const fs::path& arquivo, const std::vector<std::string>& clientes,
                 const std::vector<Migracao>& set = migracoes_quintabel()) {
  fs::create_directories(arquivo.parent_path());
  auto db = abrir(arquivo);
  configurar_conexao(db.get());
  // A shorter set gives a database as an earlier version left it; the version-1 backups below are
  // made that way.
  aplicar_migracoes(db.get(), set);
  // Inserted one by one, so the ids follow the order of the names and clientes_de returns them in
  // that same order.
  for (const auto& nome : clientes) executar_consulta(db.get(), "INSERT INTO clientes (nome) VALUES ($1)", {nome});
}

// Like criar_banco, then more clients written only to the -wal file (no
// checkpoint, also not when the connection closes), as after a crash.
void criar_banco_com_wal(const fs::path& arquivo, const std::vector<std::string>& no_arquivo,
                         const std::vector<std::string>& so_no_wal) {
  // This connection is closed before the next one opens, which moves its rows into the main file.
  // What is inserted below stays in the WAL.
  criar_banco(arquivo, no_arquivo);
  auto db = abrir(arquivo);
  configurar_conexao(db.get());
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  executar_sql(db.get(), "PRAGMA wal_autocheckpoint = 0");
  for (const auto& nome : so_no_wal) executar_consulta(db.get(), "INSERT INTO clientes (nome) VALUES ($1)", {nome});
}

// Opens the file normally, so rows found only in its WAL are included. Closing may then checkpoint
// that WAL and change the files, so a test that compares bytes must do so before calling this.
std::vector<std::string> clientes_de(const fs::path& arquivo) {
  std::vector<std::string> nomes;
  auto db = abrir(arquivo);
  for (const auto& linha : consultar(db.get(), "SELECT nome FROM clientes ORDER BY id"))
    nomes.push_back(linha["nome"].get<std::string>());
  return nomes;
}

// The clients of the main file alone, without its WAL.
std::vector<std::string> clientes_sem_wal(const fs::path& arquivo, const fs::path& rascunho) {
  // SQLite looks for a WAL by the database's own name in the same folder. A copy under another
  // name in a scratch folder has none, so only what is in the main file is read.
  fs::create_directories(rascunho);
  fs::remove(rascunho / "so.db");  // not overwritten: MinGW's copy_file refuses that
  fs::copy_file(arquivo, rascunho / "so.db");
  return clientes_de(rascunho / "so.db");
}

// Returns the reason the preparation was refused, or a marker when it was accepted, which none of
// the expected texts starts with.
std::string falha_de_preparar(const fs::path& pasta, const fs::path& origem) {
  try {
    preparar_restauracao(pasta, origem);
  } catch (const Falha& f) {
    return f.texto;
  }
  return "<sem falha>";
}

using Nomes = std::vector<std::string>;

// A notice is built as NAO_CONCLUIDA + reason + CONTINUA. SEM_COPIA is one such reason and ends
// with an open bracket: the system's error text and the closing bracket are added by the test.
const std::string NAO_CONCLUIDA = "A restauração do backup não foi concluída: ";
const std::string CONTINUA =
    "; os dados atuais continuam em uso e a restauração será tentada de novo na próxima vez que o Quintabel for "
    "aberto.";
const std::string SEM_COPIA = "não foi possível gravar a cópia de segurança dos dados atuais (";

// The bytes of the files that a restore which did not complete must leave as
// they were.
struct Retrato {
  std::string banco, wal, preparado;
  // Compares the three files byte for byte, so even a checkpoint that loses no data counts as a
  // change.
  bool operator==(const Retrato&) const = default;
};

// GoogleTest finds this function by argument lookup and uses it when a comparison fails. Sizes and
// hashes are enough to tell which file changed, without printing whole databases.
void PrintTo(const Retrato& r, std::ostream* saida) {
  const std::hash<std::string> h;
  *saida << "{banco " << r.banco.size() << " bytes #" << h(r.banco) << ", wal " << r.wal.size() << " bytes #"
         << h(r.wal) << ", restaurar " << r.preparado.size() << " bytes #" << h(r.preparado) << "}";
}

// Reads the files as plain bytes, not through SQLite, because opening the database could itself
// move the WAL and spoil the comparison.
Retrato retratar(const fs::path& pasta) {
  return {ler(pasta / "quintabel.db"), ler(pasta / "quintabel.db-wal"), ler(pasta / "restaurar.db")};
}

// A data folder with a current database whose last clients are only in its
// WAL, and a valid backup staged.
void preparar_troca(const fs::path& pasta) {
  // Ana is in the main file and Bia only in the WAL, so a restore or a safety copy that ignores
  // the WAL loses Bia and is noticed. The backup is copied to restaurar.db directly, without going
  // through preparar_restauracao.
  criar_banco_com_wal(pasta / "quintabel.db", {"Ana"}, {"Bia"});
  criar_banco(pasta / "backup" / "b.db", {"Restaurado"});
  fs::copy_file(pasta / "backup" / "b.db", pasta / "restaurar.db");
}

// The file size limit and the folder made read-only are POSIX tools; Windows
// has its own cases (a file another program holds open) in host/windows/testes.
#ifndef _WIN32
// While alive, no file of this process may grow beyond `limite` bytes: a write
// past it fails part-way, as it does on a full disk.
class LimiteDeTamanho {
 public:
  // Saves the present limit and signal handler, then lowers the limit. It applies to the whole
  // process, so the object should live only around the call under test.
  explicit LimiteDeTamanho(rlim_t limite) {
    getrlimit(RLIMIT_FSIZE, &antes_);
    // Passing the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error instead, which is what the code under test has to
    // handle.
    sinal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit novo = antes_;
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without special rights.
    novo.rlim_cur = limite;
    setrlimit(RLIMIT_FSIZE, &novo);
  }
  ~LimiteDeTamanho() {
    // The limit goes back before the handler. In the other order, a write in between could meet
    // the limit with the default action in place and end the test program.
    setrlimit(RLIMIT_FSIZE, &antes_);
    std::signal(SIGXFSZ, sinal_);
  }
  // Not copyable: the destructor of a copy would lift the limit while the original is still meant
  // to hold it.
  LimiteDeTamanho(const LimiteDeTamanho&) = delete;
  LimiteDeTamanho& operator=(const LimiteDeTamanho&) = delete;

 private:
  rlimit antes_{};
  void (*sinal_)(int) = SIG_DFL;
};

// Makes a folder refuse new files, renames and deletions. Permission bits do
// not stop root, so as root the folder gets the file system's immutable flag;
// `conseguiu` is false where neither works.
class PastaSomenteLeitura {
 public:
  // Takes one of two ways, chosen by the effective user. Neither throws when it fails: conseguiu_
  // stays false, and the test is expected to ask and skip itself.
  explicit PastaSomenteLeitura(const fs::path& pasta) : pasta_(pasta) {
    if (::geteuid() != 0) {
      std::error_code erro;
      fs::permissions(pasta_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove, erro);
      conseguiu_ = !erro;
      return;
    }
    const int fd = ::open(pasta_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int marcas = 0;
    // The present flags are read first and the immutable bit is added to them, because the call
    // that sets them replaces the whole set.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &marcas) == 0) {
      marcas |= FS_IMMUTABLE_FL;
      conseguiu_ = ::ioctl(fd, FS_IOC_SETFLAGS, &marcas) == 0;
    }
    ::close(fd);
  }
  // Undoes the lock by the same way it was made, and does nothing if it was never made. Without
  // this the temporary folder could not be written or emptied afterwards.
  ~PastaSomenteLeitura() {
    if (!conseguiu_) return;
    if (::geteuid() != 0) {
      std::error_code erro;
      fs::permissions(pasta_, fs::perms::owner_write, fs::perm_options::add, erro);
      return;
    }
    const int fd = ::open(pasta_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int marcas = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &marcas) == 0) {
      // Clears just the bit that the constructor set and leaves the other flags as they are now.
      marcas &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &marcas);
    }
    ::close(fd);
  }
  PastaSomenteLeitura(const PastaSomenteLeitura&) = delete;
  PastaSomenteLeitura& operator=(const PastaSomenteLeitura&) = delete;
  bool conseguiu() const { return conseguiu_; }

 private:
  fs::path pasta_;
  bool conseguiu_ = false;
};
#endif

TEST(Tamanho, BytesOuNaoExiste) {
  PastaTemporaria pasta;
  escrever(pasta / "q.db", std::string(389120, 'x'));
  // An empty file reads "0 bytes" and a missing one "não existe": the start line in the log has to
  // tell these two apart.
  EXPECT_EQ(descrever_tamanho(pasta / "q.db"), "389120 bytes");
  escrever(pasta / "vazio", "");
  EXPECT_EQ(descrever_tamanho(pasta / "vazio"), "0 bytes");
  EXPECT_EQ(descrever_tamanho(pasta / "nada"), "não existe");
  // The version is written out here and again in the router test that reads the log, so a new
  // program version has to change both.
  EXPECT_EQ(linha_de_inicio(pasta.caminho()),
            "programa iniciado, versão 1.1.1; banco " + (pasta / "quintabel.db").string() + " (não existe; wal não existe)");
}

TEST(PrepararRestauracao, SoAceitaUmBackupDoQuintabel) {
  PastaTemporaria pasta;
  const auto dados = pasta / "dados";
  fs::create_directories(dados);
  const std::string prefixo = "Não foi possível ler o backup: ";
  const std::string nao_e = prefixo + "o arquivo escolhido não é um backup do Quintabel.";

  escrever(pasta / "texto.db", "isto não é um banco de dados SQLite, só texto comprido o bastante para o cabeçalho");
  escrever(pasta / "vazio.db", "");
  {
    auto outro = abrir(pasta / "outro.db");
    // A sound SQLite database, but without Quintabel's tables: being readable is not enough to be
    // accepted.
    executar_sql(outro.get(), "CREATE TABLE fotos (x)");
  }
  criar_banco(pasta / "danificado.db", {"a"});
  {
    // Overwrite the pages after the first with garbage.
    std::string bytes = ler(pasta / "danificado.db");
    // Starts at byte 4096, so the first page keeps its header and the file still looks like a
    // database. The damage can only be found by reading the pages beyond it.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    escrever(pasta / "danificado.db", bytes);
  }
  fs::create_directories(pasta / "uma_pasta.db");

  const std::vector<std::pair<fs::path, std::string>> casos = {
      {pasta / "texto.db", nao_e},
      {pasta / "vazio.db", nao_e},
      {pasta / "outro.db", nao_e},
      {pasta / "uma_pasta.db", nao_e},
      {pasta / "danificado.db", prefixo + "o arquivo está danificado"},
      {pasta / "nao-existe.db", prefixo + "No such file or directory (os error 2)"},
  };
  for (const auto& [origem, esperado] : casos) {
    // rfind(text, 0) == 0 means "starts with". The damaged file is compared up to a fixed
    // beginning only; what follows it is not part of the test.
    EXPECT_EQ(falha_de_preparar(dados, origem).rfind(esperado, 0), 0u) << origem << " → " << falha_de_preparar(dados, origem);
    EXPECT_FALSE(fs::exists(dados / "restaurar.db")) << origem;
  }
  // A default directory_iterator is the end, so equality means the folder is empty: neither a
  // staged file nor a half-written copy may remain after a refusal.
  EXPECT_EQ(fs::directory_iterator(dados), fs::directory_iterator());  // nothing at all left behind
  // Checking a file must not leave SQLite's side files next to it, as the user's folder is not the
  // program's to write in.
  EXPECT_FALSE(fs::exists(pasta / "texto.db-wal"));
  EXPECT_FALSE(fs::exists(pasta / "texto.db-shm"));
}

TEST(PrepararRestauracao, CopiaUmBackupFeitoComVacuumInto) {
  PastaTemporaria pasta;
  criar_banco(pasta / "origem" / "quintabel.db", {"Ana", "Bia"});
  {
    auto db = abrir(pasta / "origem" / "quintabel.db");
    // VACUUM INTO writes the whole content to a new single file, rows from the WAL included, so
    // the backup needs no companion files.
    executar_consulta(db.get(), "VACUUM INTO $1", {(pasta / "backup.db").string()});
  }
  // Also a version-1 backup (the ledger and tables of script 1 only).
  criar_banco(pasta / "v1" / "quintabel.db", {"Velho"}, {migracoes_quintabel()[0]});

  const auto dados = pasta / "dados";
  fs::create_directories(dados);
  // A leftover from an earlier preparation, which is not even a database. The new one must replace
  // it and not stop at it.
  escrever(dados / "restaurar.db", "preparo anterior");
  preparar_restauracao(dados, pasta / "backup.db");
  EXPECT_EQ(ler(dados / "restaurar.db"), ler(pasta / "backup.db"));
  EXPECT_FALSE(fs::exists(pasta / "backup.db-wal"));
  // The staged file equals the old backup byte for byte, so preparation accepts an earlier version
  // but does not migrate it; the migrations run when the database is next opened.
  preparar_restauracao(dados, pasta / "v1" / "quintabel.db");
  EXPECT_EQ(ler(dados / "restaurar.db"), ler(pasta / "v1" / "quintabel.db"));
}

TEST(ConcluirRestauracao, SemRestaurarDbNadaMuda) {
  PastaTemporaria pasta;
  criar_banco(pasta / "quintabel.db", {"Ana"});
  const auto antes = ler(pasta / "quintabel.db");
  // nullopt means there is nothing to tell the user. It is the answer both when no restore is
  // pending and when one completes.
  EXPECT_EQ(concluir_restauracao(pasta.caminho()), std::nullopt);
  EXPECT_EQ(ler(pasta / "quintabel.db"), antes);
  EXPECT_FALSE(fs::exists(pasta / "antes_da_restauracao.db"));
}

TEST(ConcluirRestauracao, CopiaDeSegurancaIncluiOQueSoEstavaNoWal) {
  PastaTemporaria pasta;
  criar_banco_com_wal(pasta / "quintabel.db", {"Ana"}, {"Bia", "Caio"});
  // These two ASSERTs prove the starting point: the WAL has content, and the main file alone knows
  // only Ana. Without them, the check on the safety copy could pass with nothing in the WAL to
  // lose.
  ASSERT_GT(fs::file_size(pasta / "quintabel.db-wal"), 0u);
  ASSERT_EQ(clientes_sem_wal(pasta / "quintabel.db", pasta / "rascunho"), Nomes{"Ana"});  // precondition

  criar_banco(pasta / "backup" / "b.db", {"Restaurado"});
  fs::copy_file(pasta / "backup" / "b.db", pasta / "restaurar.db");
  EXPECT_EQ(concluir_restauracao(pasta.caminho()), std::nullopt);

  EXPECT_FALSE(fs::exists(pasta / "restaurar.db"));
  // The WAL of the old database must not stay beside the new file, since SQLite looks for one by
  // name and these pages belong to other data.
  EXPECT_FALSE(fs::exists(pasta / "quintabel.db-wal"));
  EXPECT_FALSE(fs::exists(pasta / "quintabel.db-shm"));
  EXPECT_FALSE(fs::exists(pasta / "antes_da_restauracao.db.tmp"));
  // Read without any WAL, so all three names must be inside the copy itself. The extra brackets
  // around Nomes keep the macro from splitting its arguments at the commas.
  EXPECT_EQ(clientes_sem_wal(pasta / "antes_da_restauracao.db", pasta / "rascunho"), (Nomes{"Ana", "Bia", "Caio"}));
  EXPECT_EQ(clientes_de(pasta / "quintabel.db"), Nomes{"Restaurado"});
}

TEST(ConcluirRestauracao, RenomeacaoQueFalhaMantemOBancoAntigoInteiro) {
  PastaTemporaria pasta;
  criar_banco_com_wal(pasta / "quintabel.db", {"Ana"}, {"Bia"});
  // A folder stands where the staged file should be. The safety copy succeeds and the final rename
  // is what fails, so this tests the last step alone.
  fs::create_directories(pasta / "restaurar.db" / "algo");  // cannot be renamed over a file
  EXPECT_EQ(concluir_restauracao(pasta.caminho()),
            NAO_CONCLUIDA + "não foi possível pôr o backup no lugar do banco de dados atual (Not a directory (os error 20))" +
                CONTINUA);
  EXPECT_TRUE(fs::exists(pasta / "restaurar.db" / "algo"));
  EXPECT_EQ(clientes_de(pasta / "quintabel.db"), (Nomes{"Ana", "Bia"}));
  // The safety copy was complete before the rename was tried, so it stays and holds both names
  // although no swap took place.
  EXPECT_EQ(clientes_de(pasta / "antes_da_restauracao.db"), (Nomes{"Ana", "Bia"}));
}

TEST(ConcluirRestauracao, SemBancoAtualSoRenomeia) {
  PastaTemporaria pasta;
  criar_banco(pasta / "backup" / "b.db", {"Restaurado"});
  fs::copy_file(pasta / "backup" / "b.db", pasta / "restaurar.db");
  EXPECT_EQ(concluir_restauracao(pasta.caminho()), std::nullopt);
  EXPECT_FALSE(fs::exists(pasta / "restaurar.db"));
  // With no current database there is nothing to keep, so no safety copy may appear, not even an
  // empty one.
  EXPECT_FALSE(fs::exists(pasta / "antes_da_restauracao.db"));
  EXPECT_EQ(clientes_de(pasta / "quintabel.db"), Nomes{"Restaurado"});
}

TEST(ConcluirRestauracao, BancoAtualIlegivelEhGuardadoComoEsta) {
  PastaTemporaria pasta;
  // Neither file can be read by SQLite, so no copy can be made through it. The restore must still
  // go on, or a ruined database could never be replaced.
  escrever(pasta / "quintabel.db", "lixo que não é banco");
  escrever(pasta / "quintabel.db-wal", "wal sem sentido");
  criar_banco(pasta / "backup" / "b.db", {"Restaurado"});
  fs::copy_file(pasta / "backup" / "b.db", pasta / "restaurar.db");
  EXPECT_EQ(concluir_restauracao(pasta.caminho()), std::nullopt);
  // The unreadable file is kept byte for byte under the name of the safety copy.
  EXPECT_EQ(ler(pasta / "antes_da_restauracao.db"), "lixo que não é banco");
  EXPECT_FALSE(fs::exists(pasta / "quintabel.db-wal"));
  EXPECT_EQ(clientes_de(pasta / "quintabel.db"), Nomes{"Restaurado"});
}

TEST(ConcluirRestauracao, SegundaRestauracaoSubstituiACopiaDeSeguranca) {
  PastaTemporaria pasta;
  criar_banco(pasta / "quintabel.db", {"Primeiro"});
  criar_banco(pasta / "b" / "1.db", {"Segundo"});
  criar_banco(pasta / "b" / "2.db", {"Terceiro"});
  fs::copy_file(pasta / "b" / "1.db", pasta / "restaurar.db");
  EXPECT_EQ(concluir_restauracao(pasta.caminho()), std::nullopt);
  fs::copy_file(pasta / "b" / "2.db", pasta / "restaurar.db");
  EXPECT_EQ(concluir_restauracao(pasta.caminho()), std::nullopt);
  // The copy holds the state just before the latest restore, so after two of them it contains
  // "Segundo"; "Primeiro" is no longer kept.
  EXPECT_EQ(clientes_de(pasta / "antes_da_restauracao.db"), Nomes{"Segundo"});
  EXPECT_EQ(clientes_de(pasta / "quintabel.db"), Nomes{"Terceiro"});
}

TEST(ConcluirRestauracao, SemCopiaDeSegurancaNadaEhTrocado) {
  // One way for the safety copy to fail. The test prepares a folder, calls provocar, tries the
  // restore while the returned holder is alive and then checks that the files are as before.
  struct Caso {
    const char* nome;
    std::string motivo;  // the start of the reason inside the notice
    // Arranges the failure and keeps it until the returned holder dies.
    std::function<std::shared_ptr<void>(const fs::path&)> provocar;
  };
  const std::vector<Caso> casos = {
      {"a cópia não pode ser renomeada (o nome é uma pasta)", SEM_COPIA + "Is a directory (os error 21))",
       [](const fs::path& pasta) {
         // The folder is not empty, so the finished copy cannot be renamed over it. Nothing needs
         // undoing later, hence the empty holder.
         fs::create_directories(pasta / "antes_da_restauracao.db" / "fotos");
         return std::shared_ptr<void>();
       }},
#ifndef _WIN32
      {"a gravação da cópia falha no meio, como com o disco cheio", SEM_COPIA,
       [](const fs::path& pasta) {
         // Room for the -shm that already exists, not for the database.
         const auto limite = fs::file_size(pasta / "quintabel.db-shm") + 4096;
         // Checks the set-up: if the database fitted under the limit, the copy would succeed and
         // the case would test nothing.
         EXPECT_GT(fs::file_size(pasta / "quintabel.db"), limite);
         return std::shared_ptr<void>(std::make_shared<LimiteDeTamanho>(limite));
       }},
#endif
      {"outro programa tem o banco atual só para si",
       "não foi possível ler o banco de dados atual (o banco de dados está em uso por outro programa)",
       [](const fs::path& pasta) {
         auto dono = std::make_shared<Conexao>(abrir(pasta / "quintabel.db"));
         // Keeps the WAL as it is when this connection closes at the end of the block; a
         // checkpoint there would change the files and break the comparison with the earlier
         // bytes.
         sqlite3_db_config(dono->get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         // The mode alone locks nothing. The SELECT makes SQLite take the lock, and in exclusive
         // mode it is not given back when the statement ends.
         executar_sql(dono->get(), "PRAGMA locking_mode = EXCLUSIVE; SELECT count(*) FROM clientes");
         return std::shared_ptr<void>(dono);
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastaTemporaria pasta;
    preparar_troca(pasta.caminho());
    // Taken before the failure is arranged, so that whatever the arrangement or the restore
    // changes in these three files shows up.
    const Retrato antes = retratar(pasta.caminho());
    std::optional<std::string> aviso;
    {
      // Held only inside this block: the limit or the lock must be gone before the checks below
      // read the files again.
      const auto falha = caso.provocar(pasta.caminho());
      aviso = concluir_restauracao(pasta.caminho());
    }
    ASSERT_TRUE(aviso.has_value());
    // The start and the end of the notice are checked apart, because in the disk case the system's
    // own reason stands between them.
    EXPECT_EQ(aviso->rfind(NAO_CONCLUIDA + caso.motivo, 0), 0u) << *aviso;
    EXPECT_TRUE(aviso->ends_with(CONTINUA)) << *aviso;
    // Must come before clientes_de, which opens the database and may move the WAL into it.
    EXPECT_EQ(retratar(pasta.caminho()), antes);
    EXPECT_FALSE(fs::exists(pasta / "antes_da_restauracao.db.tmp"));
    EXPECT_EQ(clientes_de(pasta / "quintabel.db"), (Nomes{"Ana", "Bia"}));
  }
}

#ifndef _WIN32
TEST(ConcluirRestauracao, PastaQueFicouSomenteLeituraDepoisDoPreparo) {
  PastaTemporaria pasta;
  preparar_troca(pasta.caminho());
  const Retrato antes = retratar(pasta.caminho());
  std::optional<std::string> aviso;
  {
    PastaSomenteLeitura trava(pasta.caminho());
    // Some file systems support neither way of locking a folder. Going on there would let the
    // restore succeed and the test fail for the wrong reason.
    if (!trava.conseguiu()) GTEST_SKIP() << "este sistema de arquivos não deixa a pasta somente leitura";
    aviso = concluir_restauracao(pasta.caminho());
    EXPECT_FALSE(fs::exists(pasta / "antes_da_restauracao.db"));
  }
  ASSERT_TRUE(aviso.has_value());
  // The two ways of locking give different errors: the immutable flag refuses root with error 1,
  // while missing write permission gives error 13.
  const std::string negado = ::geteuid() == 0 ? "Operation not permitted (os error 1)" : "Permission denied (os error 13)";
  EXPECT_EQ(*aviso, NAO_CONCLUIDA + SEM_COPIA + negado + ")" + CONTINUA);
  EXPECT_EQ(retratar(pasta.caminho()), antes);
  EXPECT_EQ(clientes_de(pasta / "quintabel.db"), (Nomes{"Ana", "Bia"}));

  // Once the folder can be written again, the next start completes it.
  EXPECT_EQ(concluir_restauracao(pasta.caminho()), std::nullopt);
  // The staged backup survived the failed attempt, so a second call is enough and the user does
  // not have to choose the file again.
  EXPECT_EQ(clientes_de(pasta / "quintabel.db"), Nomes{"Restaurado"});
  EXPECT_EQ(clientes_de(pasta / "antes_da_restauracao.db"), (Nomes{"Ana", "Bia"}));
}
#endif

TEST(ConcluirRestauracao, WalQueNaoPodeSerAplicadoAdiaATroca) {
  PastaTemporaria pasta;
  preparar_troca(pasta.caminho());
  // Only the staged file is compared here, not a whole Retrato: the attempt to apply the WAL may
  // change the database and its WAL without losing data.
  const auto preparado = ler(pasta / "restaurar.db");
  std::optional<std::string> aviso;
  {
    // A reader's snapshot keeps the WAL from being emptied.
    auto leitor = abrir(pasta / "quintabel.db");
    // BEGIN alone takes no snapshot; the SELECT does. While that snapshot is open, SQLite cannot
    // reset the WAL that the reader may still need.
    executar_sql(leitor.get(), "BEGIN; SELECT count(*) FROM clientes");
    aviso = concluir_restauracao(pasta.caminho());
  }
  EXPECT_EQ(aviso, NAO_CONCLUIDA +
                       "os dados atuais não puderam ser gravados por completo no banco de dados (o banco de dados está "
                       "em uso por outro programa)" +
                       CONTINUA);
  EXPECT_EQ(ler(pasta / "restaurar.db"), preparado);
  EXPECT_EQ(clientes_de(pasta / "quintabel.db"), (Nomes{"Ana", "Bia"}));
  // The safety copy was already made when the WAL turned out to be held, so it exists although the
  // swap was put off.
  EXPECT_EQ(clientes_de(pasta / "antes_da_restauracao.db"), (Nomes{"Ana", "Bia"}));
}

// ---------------------------------------------------------------------------

class RestauracaoPeloRoteador : public ::testing::Test {
 protected:
  // The router below is built from both the folder and the platform, so they have to be declared
  // first; they also outlive it on destruction.
  PastaTemporaria pasta;
  PlataformaFalsa plataforma;
  Roteador roteador{pasta.pastas(), plataforma};
  const std::string BANCO{BANCO_QUINTABEL};

  // For queries that should succeed: it returns the value alone. restaurar below returns the whole
  // reply, because some tests expect it to fail.
  Json sql(const std::string& op, const std::string& query, const Json& valores = Json::array()) {
    return valor_de(pedir(roteador, Json{{"tipo", "sql"}, {"op", op}, {"db", BANCO}, {"query", query}, {"values", valores}}));
  }
  Resposta restaurar(const fs::path& origem) {
    return pedir(roteador, Json{{"tipo", "comando"}, {"nome", "restaurar_backup"}, {"args", {{"origem", origem.string()}}}});
  }
};

TEST_F(RestauracaoPeloRoteador, BackupValidoEhPostoNoLugarNoReinicio) {
  roteador.ao_iniciar();
  EXPECT_EQ(valor_de(pedir(roteador, Json{{"tipo", "sql"}, {"op", "load"}, {"db", BANCO}})), BANCO);
  sql("execute", "INSERT INTO clientes (nome) VALUES ($1)", {"Atual"});
  // A version-1 backup: the migrations bring it up to date after the restart.
  criar_banco(pasta / "backup" / "v1.db", {"Do backup"}, {migracoes_quintabel()[0]});

  EXPECT_EQ(valor_de(restaurar(pasta / "backup" / "v1.db")), nullptr);
  // The restart takes place inside the request, so by now the swap is done and the files can be
  // checked without a further call.
  EXPECT_EQ(plataforma.reinicios, 1);
  const auto dados = pasta.pastas().dados;
  EXPECT_FALSE(fs::exists(dados / "restaurar.db"));
  EXPECT_EQ(clientes_de(dados / "antes_da_restauracao.db"), Nomes{"Atual"});
  EXPECT_EQ(sql("select", "SELECT nome FROM clientes").dump(), R"([{"nome":"Do backup"}])");
  // The backup came in at version 1 and nobody asked for a load after the restart: using the
  // database again is enough to bring it to version 7.
  EXPECT_EQ(sql("select", "SELECT max(version) AS v FROM _migrations").dump(), R"([{"v":7}])");
  const auto log = ler(dados / "diagnostico.log");
  EXPECT_NE(log.find("programa iniciado, versão 1.1.1; banco " + (dados / "quintabel.db").string() +
                     " (não existe; wal não existe)"),
            std::string::npos)
      << log;
  // The size logged at the second start is that of the backup file. The line is thus written after
  // the swap and before the migrations change the file.
  EXPECT_NE(log.find("; banco " + (dados / "quintabel.db").string() + " (" +
                     std::to_string(fs::file_size(pasta / "backup" / "v1.db")) + " bytes; wal não existe)"),
            std::string::npos)
      << log;
}

// A backup made by any earlier version is restored and brought up to the last migration,
// its rows and every installment's balance kept, the indexes of the later scripts built, and
// the totals kept per due date equal to a grouping of its installments.
TEST(RestauracaoDeVersaoAnterior, CadaBackupAntigoSobeAteAUltimaMigracao) {
  const auto& todas = migracoes_quintabel();
  // Starts at one script, the oldest real backup, and stops before the full set, which would have
  // nothing left to migrate. A new migration is covered without touching the loop.
  for (std::size_t aplicadas = 1; aplicadas < todas.size(); ++aplicadas) {
    SCOPED_TRACE("backup na migração " + std::to_string(aplicadas));
    PastaTemporaria pasta;
    PlataformaFalsa plataforma;
    Roteador roteador{pasta.pastas(), plataforma};
    const std::string banco{BANCO_QUINTABEL};
    const auto sql = [&](const std::string& query) {
      return valor_de(pedir(roteador, Json{{"tipo", "sql"}, {"op", "select"}, {"db", banco}, {"query", query}, {"values", Json::array()}}));
    };
    roteador.ao_iniciar();
    ASSERT_EQ(valor_de(pedir(roteador, Json{{"tipo", "sql"}, {"op", "load"}, {"db", banco}})), banco);
    criar_banco(pasta / "backup" / "antigo.db", {"Ana", "Bia"},
                std::vector<Migracao>(todas.begin(), todas.begin() + static_cast<std::ptrdiff_t>(aplicadas)));
    {
      // Closed at the end of this block, so that the rows are in the file itself before the router
      // reads it as a backup.
      auto antigo = abrir(pasta / "backup" / "antigo.db");
      // Written with the columns of the first script, which all these versions have. The
      // installments add up to the sale: 100 + 80 + 80 = 260, with the first one paid.
      executar_sql(antigo.get(),
                   "INSERT INTO vendas (id, cliente_id, data_venda, total) VALUES (1, 1, '2024-02-10', 260);"
                   "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento, data_pagamento, status) VALUES"
                   " (1, 1, 1, 100, '2024-03-10', '2024-03-10', 'pago'), (2, 1, 2, 80, '2024-04-10', NULL, 'pendente'),"
                   " (3, 1, 3, 80, '2024-05-10', NULL, 'pendente')");
      // Before the receipts' tables an installment was paid or not; from then on also in part.
      if (aplicadas >= 2)
        executar_sql(antigo.get(),
                     "INSERT INTO recebimentos (id, cliente_id, data, valor) VALUES (1, 1, '2024-03-10', 130.5);"
                     "INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES (1, 1, 100), (1, 3, 30.5)");
    }

    EXPECT_EQ(valor_de(pedir(roteador, Json{{"tipo", "comando"}, {"nome", "restaurar_backup"},
                                            {"args", {{"origem", (pasta / "backup" / "antigo.db").string()}}}})),
              nullptr);
    EXPECT_EQ(sql("SELECT nome FROM clientes ORDER BY id").dump(), R"([{"nome":"Ana"},{"nome":"Bia"}])");
    EXPECT_EQ(sql("SELECT max(version) AS v FROM _migrations")[0]["v"], todas.back().versao);
    EXPECT_EQ(sql("SELECT count(*) AS n FROM sqlite_schema WHERE name = 'idx_parcelas_venda_situacao'")[0]["n"], 1);
    // With receipts, the payment of 130.5 is split as 100 on the first installment and 30.5 on the
    // third. Before them there is only the status, so the paid installment counts in full and the
    // others as zero.
    EXPECT_EQ(sql("SELECT json_group_array(pago) AS p FROM (SELECT pago FROM parcelas_saldo ORDER BY id)")[0]["p"],
              aplicadas >= 2 ? "[100.0,0.0,30.5]" : "[100.0,0.0,0.0]");
    // IS NOT treats NULL as a value to compare, so an installment whose recebido was left NULL is
    // listed as well; with <> it would slip through.
    EXPECT_TRUE(sql("SELECT p.id FROM parcelas p WHERE p.recebido IS NOT (SELECT COALESCE(SUM(valor), 0) FROM "
                    "recebimento_parcelas WHERE parcela_id = p.id)")
                    .empty());
    EXPECT_TRUE(sql(TOTAIS_DIVERGENTES).empty()) << sql(TOTAIS_DIVERGENTES).dump();
    // The debt is 260 - 130.5 = 129.5 with receipts and 260 - 100 = 160 without. The earliest open
    // date is April in both cases, because the part payment went to the May installment.
    EXPECT_EQ(sql("SELECT recebido, devido, vencimento_aberto FROM vendas").dump(),
              aplicadas >= 2 ? R"([{"recebido":130.5,"devido":129.5,"vencimento_aberto":"2024-04-10"}])"
                             : R"([{"recebido":100.0,"devido":160.0,"vencimento_aberto":"2024-04-10"}])");
  }
}

TEST_F(RestauracaoPeloRoteador, TrocaAdiadaEhAvisadaAPaginaUmaVezSo) {
  const auto dados = pasta.pastas().dados;
  // Done before the router starts, so the pending restore is found by ao_iniciar itself, as after
  // a real restart.
  preparar_troca(dados);
  const Json pedido{{"tipo", "aviso_de_inicio"}};
  {
    auto leitor = abrir(dados / "quintabel.db");
    // The reader holds its snapshot just while the router starts, which puts the swap off; it is
    // gone before the page asks for the notice.
    executar_sql(leitor.get(), "BEGIN; SELECT count(*) FROM clientes");
    roteador.ao_iniciar();
  }
  const Json aviso = valor_de(pedir(roteador, pedido));
  ASSERT_TRUE(aviso.is_string()) << aviso;
  const auto texto = aviso.get<std::string>();
  EXPECT_EQ(texto.rfind(NAO_CONCLUIDA + "os dados atuais não puderam ser gravados por completo", 0), 0u) << texto;
  // Asking takes the notice away, so the second request gets null, and a page load in between must
  // not bring it back.
  EXPECT_EQ(valor_de(pedir(roteador, pedido)), nullptr);
  roteador.pagina_carregada();
  EXPECT_EQ(valor_de(pedir(roteador, pedido)), nullptr);

  EXPECT_TRUE(fs::exists(dados / "restaurar.db"));
  EXPECT_EQ(sql("select", "SELECT nome FROM clientes ORDER BY id").dump(), R"([{"nome":"Ana"},{"nome":"Bia"}])");
  const auto log = ler(dados / "diagnostico.log");
  const auto inicio = log.find("  programa iniciado, versão");
  // The search includes the separator before the text and the line end after it, so the log must
  // hold the same notice the page got, as one whole line.
  const auto motivo = log.find("  " + texto + "\n");
  EXPECT_NE(motivo, std::string::npos) << log;
  // The start line comes first and the reason after it. If the start line were missing, find would
  // give npos, the largest value, and this check would fail too.
  EXPECT_LT(inicio, motivo) << log;

  // The next start, with nothing holding the database, completes the restore
  // and has nothing to tell.
  roteador.encerrar();
  // The router was closed first because the SELECT above left its database open, and an open
  // connection could put the swap off once more.
  roteador.ao_iniciar();
  EXPECT_EQ(valor_de(pedir(roteador, pedido)), nullptr);
  EXPECT_EQ(sql("select", "SELECT nome FROM clientes").dump(), R"([{"nome":"Restaurado"}])");
}

TEST_F(RestauracaoPeloRoteador, ArquivoQueNaoEhBackupNaoTocaNosDados) {
  sql("execute", "INSERT INTO clientes (nome) VALUES ($1)", {"Atual"});
  // Long enough to have a full header, but none of its bytes are SQLite's, so the refusal is about
  // content and not about length.
  escrever(pasta / "foto.jpg", std::string(2048, '\xff'));
  EXPECT_EQ(falha_de(restaurar(pasta / "foto.jpg")),
            "Não foi possível ler o backup: o arquivo escolhido não é um backup do Quintabel.");
  EXPECT_EQ(falha_de(restaurar(pasta / "sumiu.db")),
            "Não foi possível ler o backup: No such file or directory (os error 2)");
  // A refused file must not restart the program: the reason is answered to a page that is still
  // there, and the data below stay in use.
  EXPECT_EQ(plataforma.reinicios, 0);
  EXPECT_FALSE(fs::exists(pasta.pastas().dados / "restaurar.db"));
  EXPECT_EQ(sql("select", "SELECT nome FROM clientes").dump(), R"([{"nome":"Atual"}])");
}

// A data file damaged by a failing disk (its first page, or a table's page) is
// replaced by a backup; its bytes stay in the data folder under the name the
// page gave, beside the safety copy every restore keeps.
TEST(RestauracaoDeBancoDanificado, BackupEntraEODanificadoFicaGuardado) {
  struct Caso {
    const char* onde;
    bool cabecalho;  // the first page from its first byte, else the clients table's first page
  };
  for (const auto [onde, cabecalho] : {Caso{"cabeçalho", true}, Caso{"página da tabela de clientes", false}}) {
    SCOPED_TRACE(onde);
    PastaTemporaria pasta;
    PlataformaFalsa plataforma;
    Roteador roteador{pasta.pastas(), plataforma};
    const std::string banco{BANCO_QUINTABEL};
    // Returns the whole reply, because the first read after the damage is expected to fail and the
    // one after the restore to succeed.
    const auto sql = [&](const std::string& op, const std::string& query, const Json& valores = Json::array()) {
      return pedir(roteador, Json{{"tipo", "sql"}, {"op", op}, {"db", banco}, {"query", query}, {"values", valores}});
    };
    const auto dados = pasta.pastas().dados;
    roteador.ao_iniciar();
    ASSERT_EQ(valor_de(pedir(roteador, Json{{"tipo", "sql"}, {"op", "load"}, {"db", banco}})), banco);
    // 200 rows of 120 letters are about 24,000 bytes, more than one 4096-byte page can hold, so
    // the table spreads over several pages and its first page is the way to the others.
    for (int i = 0; i < 200; ++i)
      sql("execute", "INSERT INTO clientes (nome, rua) VALUES ($1, $2)", {"Cliente " + std::to_string(i), std::string(120, 'r')});
    // Closing empties the WAL into the main file. Otherwise the bytes read next could be
    // incomplete, and pages in the WAL could hide the damage.
    roteador.encerrar();

    std::string bytes = ler(dados / "quintabel.db");
    std::size_t pagina = 1;
    if (!cabecalho) {
      auto db = abrir(dados / "quintabel.db");
      // Asked while the database is still sound; the connection closes at the end of the block,
      // before the file is overwritten.
      pagina = consultar(db.get(), "SELECT rootpage FROM sqlite_schema WHERE name = 'clientes'")[0]["rootpage"].get<std::size_t>();
    }
    // Pages count from 1, so page 1 starts at byte 0 and page 5, for example, at 4 * 4096 = 16384.
    // The replacement has the same length, so the file keeps its size.
    bytes.replace((pagina - 1) * 4096, 4096, std::string(4096, '\xa5'));
    escrever(dados / "quintabel.db", bytes);
    roteador.ao_iniciar();
    // Summing a column forces a read of the table's own pages, where the damage is.
    const auto leitura = sql("select", "SELECT sum(length(rua)) AS n FROM clientes");
    // Each kind of damage has its own SQLite message: without a valid header the file is not taken
    // for a database, while a bad table page shows only when it is read.
    EXPECT_NE(falha_de(leitura).find(cabecalho ? "file is not a database" : "database disk image is malformed"),
              std::string::npos)
        << valor_de(leitura);

    criar_banco(pasta / "backup" / "b.db", {"Do backup"});
    EXPECT_EQ(valor_de(pedir(roteador, Json{{"tipo", "comando"}, {"nome", "restaurar_backup"},
                                            {"args", {{"origem", (pasta / "backup" / "b.db").string()},
                                                      {"guardar_como", "danificado_2026-12-16.db"}}}})),
              nullptr);
    EXPECT_EQ(valor_de(sql("select", "SELECT nome FROM clientes")).dump(), R"([{"nome":"Do backup"}])");
    // Equal to the bytes written above, so the damaged file was set aside as it was and not passed
    // through SQLite.
    EXPECT_EQ(ler(dados / "danificado_2026-12-16.db"), bytes);
    EXPECT_TRUE(fs::exists(dados / "antes_da_restauracao.db"));
    EXPECT_FALSE(fs::exists(dados / "restaurar.db"));
  }
}

// A backup just written is read back whole: a sound one stays where it is, a damaged one is
// renamed as asked and the reason answered.
TEST_F(RestauracaoPeloRoteador, CopiaDanificadaEhSeparadaComONomeDado) {
  // caminho is the copy to check, and danificada_como is the bare file name it gets, in its own
  // folder, if it turns out damaged.
  const auto conferir = [&](const fs::path& copia, const std::string& como) {
    return pedir(roteador, Json{{"tipo", "comando"},
                                {"nome", "conferir_copia"},
                                {"args", {{"caminho", copia.string()}, {"danificada_como", como}}}});
  };
  const auto backups = pasta / "backups";
  criar_banco(backups / "boa.db", {"Ana"});
  // The bytes are kept to show that reading a sound copy through does not alter it.
  const std::string boa = ler(backups / "boa.db");
  EXPECT_EQ(valor_de(conferir(backups / "boa.db", "danificado_boa.db")), nullptr);
  EXPECT_EQ(ler(backups / "boa.db"), boa);
  EXPECT_FALSE(fs::exists(backups / "danificado_boa.db"));

  criar_banco(backups / "ruim.db", {"Bia"});
  std::string bytes = ler(backups / "ruim.db");
  // Everything after the first page is overwritten, so the header stays valid and only a check
  // that reads the whole file can notice.
  bytes.replace(4096, bytes.size() - 4096, std::string(bytes.size() - 4096, '\xa5'));
  escrever(backups / "ruim.db", bytes);
  // Damage found is a normal answer, with the reason as its value; a failed request is kept for
  // bad arguments, as in the loop below. null means the copy is sound.
  const Json motivo = valor_de(conferir(backups / "ruim.db", "danificado_ruim.db"));
  ASSERT_TRUE(motivo.is_string()) << motivo;
  EXPECT_EQ(motivo.get<std::string>().rfind("Não foi possível ler o backup: ", 0), 0u) << motivo;
  EXPECT_FALSE(fs::exists(backups / "ruim.db"));
  EXPECT_EQ(ler(backups / "danificado_ruim.db"), bytes);

  // Three refusals: a relative path for the copy, a new name that leads out of its folder, and the
  // name of the database in use. All are turned down before any file is renamed, which the last
  // line confirms for the sound copy.
  for (const auto& [copia, como] : std::vector<std::pair<fs::path, std::string>>{
           {"relativo.db", "danificado.db"}, {backups / "boa.db", "../fora.db"}, {backups / "boa.db", "quintabel.db"}})
    EXPECT_NE(falha_de(conferir(copia, como)).find("ausente ou inválido no comando conferir_copia"), std::string::npos)
        << copia << " " << como;
  EXPECT_EQ(ler(backups / "boa.db"), boa);
}

}  // namespace
}  // namespace quintabel::teste
