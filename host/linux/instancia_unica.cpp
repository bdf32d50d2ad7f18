#include "instancia_unica.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <iostream>
#include <string_view>
#include <system_error>

#include "nucleo/sistema.hpp"

namespace quintabel {

namespace fs = std::filesystem;

namespace {

constexpr const char* arquivo_trava = "instancia.trava";
constexpr const char* arquivo_canal = "instancia.socket";
constexpr std::string_view pedido_mostrar = "mostrar";
constexpr std::string_view resposta_feito = "ok\n";
constexpr int tentativas_de_conexao = 50;  // 100 ms apart
constexpr int segundos_de_espera = 5;

// A socket address holds the path with its final NUL in a fixed array.
bool cabe_no_endereco(const fs::path& caminho) { return caminho.native().size() < sizeof(sockaddr_un::sun_path); }

// What the launcher gave this start so that the window it brings up may take
// the focus: the X11 startup-notification id or the Wayland activation token.
std::string id_de_inicio() {
  for (const char* nome : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
    const char* valor = g_getenv(nome);
    if (valor != nullptr && *valor != '\0') return valor;
  }
  return "";
}

// Such ids are short printable ASCII words; anything else is not passed on.
bool id_aceitavel(std::string_view id) {
  if (id.size() > 256) return false;
  for (const unsigned char c : id)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

// Asks the owner of `pasta` to show its window and waits for its answer.
// Answers "" when it did, else why not.
std::string pedir_para_mostrar(const fs::path& pasta) {
  const fs::path canal = pasta / arquivo_canal;
  if (!cabe_no_endereco(canal)) return "o caminho " + texto_de_caminho(canal) + " é longo demais";
  const auto endereco = assumir(g_unix_socket_address_new(canal.c_str()));
  const auto cliente = assumir(g_socket_client_new());
  g_socket_client_set_timeout(cliente.get(), segundos_de_espera);

  ObjetoG<GSocketConnection> conexao;
  for (int tentativa = 1;; ++tentativa) {
    GError* bruto = nullptr;
    conexao = assumir(g_socket_client_connect(cliente.get(), G_SOCKET_CONNECTABLE(endereco.get()), nullptr, &bruto));
    const ErroG erro(bruto);
    if (conexao) break;
    // The owner takes the lock a moment before it listens.
    if (tentativa == tentativas_de_conexao) return erro->message;
    g_usleep(100 * 1000);
  }

  const std::string linha = std::string(pedido_mostrar) + " " + id_de_inicio() + "\n";
  GError* bruto = nullptr;
  if (!g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(conexao.get())), linha.data(),
                                 linha.size(), nullptr, nullptr, &bruto)) {
    const ErroG erro(bruto);
    return erro->message;
  }
  char resposta[resposta_feito.size()] = {};
  gsize lidos = 0;
  const bool leu = g_input_stream_read_all(g_io_stream_get_input_stream(G_IO_STREAM(conexao.get())), resposta,
                                           sizeof resposta, &lidos, nullptr, &bruto);
  const ErroG erro(bruto);
  if (!leu) return erro->message;
  if (std::string_view(resposta, lidos) != resposta_feito) return "a conexão foi fechada sem resposta";
  return "";
}

// One request being read from a later start.
struct Leitura {
  ObjetoG<GSocketConnection> conexao;
  ObjetoG<GDataInputStream> entrada;
  std::function<void(const std::string&)>* mostrar;  // valid unless the read was cancelled
};

}  // namespace

InstanciaUnica::InstanciaUnica(Chave, fs::path pasta, Descritor trava)
    : pasta_(std::move(pasta)), trava_(std::move(trava)), cancelar_(assumir(g_cancellable_new())) {}

std::unique_ptr<InstanciaUnica> InstanciaUnica::entrar(const fs::path& pasta) {
  const auto sem_garantia = [&](const std::string& motivo) {
    std::cerr << "aviso: não foi possível garantir que só um Quintabel use a pasta de dados " << texto_de_caminho(pasta)
              << " (" << motivo << ")\n";
    return std::make_unique<InstanciaUnica>(Chave{}, pasta, Descritor());
  };

  std::error_code erro;
  fs::create_directories(pasta, erro);
  if (erro) return sem_garantia(texto_erro_sistema(erro.value()));
  const fs::path caminho = pasta / arquivo_trava;
  // Close-on-exec: a restart by exec must not carry the lock into the new
  // image, and the web processes must never inherit it.
  Descritor trava(::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!trava.valido()) trava = Descritor(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
  if (!trava.valido()) return sem_garantia(texto_erro_sistema(errno));

  int r = 0;
  do {
    r = ::flock(trava.get(), LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    if (errno != EWOULDBLOCK) return sem_garantia(texto_erro_sistema(errno));
    const std::string motivo = pedir_para_mostrar(pasta);
    std::cerr << "o Quintabel já está aberto com a pasta de dados " << texto_de_caminho(pasta)
              << (motivo.empty() ? ": a janela aberta foi trazida para a frente."
                                 : ", mas não atendeu ao pedido de mostrar a janela (" + motivo + ").")
              << '\n';
    return nullptr;
  }

  auto dona = std::make_unique<InstanciaUnica>(Chave{}, pasta, std::move(trava));
  dona->escutar();
  return dona;
}

// Listens from now on, so a later start can connect at once; the requests are
// answered only once atender has something to show.
void InstanciaUnica::escutar() {
  const fs::path canal = pasta_ / arquivo_canal;
  const auto sem_canal = [&](const std::string& motivo) {
    std::cerr << "aviso: outra abertura do Quintabel não poderá trazer esta janela para a frente (" << motivo << ")\n";
    servico_.reset();
  };
  if (!cabe_no_endereco(canal)) return sem_canal("o caminho " + texto_de_caminho(canal) + " é longo demais");
  // This process holds the lock, so a file of that name is from a run that
  // ended without removing it.
  std::error_code erro;
  fs::remove(canal, erro);

  servico_ = assumir(g_socket_service_new());
  g_socket_service_stop(servico_.get());
  const auto endereco = assumir(g_unix_socket_address_new(canal.c_str()));
  GError* bruto = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(servico_.get()), endereco.get(), G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &bruto)) {
    const ErroG falha(bruto);
    return sem_canal(falha->message);
  }
  ::chmod(canal.c_str(), 0600);
}

void InstanciaUnica::atender(std::function<void(const std::string&)> mostrar) {
  mostrar_ = std::move(mostrar);
  if (!servico_) return;
  g_signal_connect(servico_.get(), "incoming", G_CALLBACK(ao_conectar), this);
  g_socket_service_start(servico_.get());
}

InstanciaUnica::~InstanciaUnica() {
  g_cancellable_cancel(cancelar_.get());
  if (servico_) {
    g_signal_handlers_disconnect_by_data(servico_.get(), this);
    g_socket_service_stop(servico_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(servico_.get()));
    // Removed while the lock is still held (trava_ closes after this body).
    std::error_code erro;
    fs::remove(pasta_ / arquivo_canal, erro);
  }
}

gboolean InstanciaUnica::ao_conectar(GSocketService*, GSocketConnection* conexao, GObject*, gpointer dados) {
  auto& dona = *static_cast<InstanciaUnica*>(dados);
  auto leitura = std::make_unique<Leitura>(
      Leitura{referenciar(conexao),
              assumir(g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(conexao)))), &dona.mostrar_});
  g_data_input_stream_read_line_async(leitura->entrada.get(), G_PRIORITY_DEFAULT, dona.cancelar_.get(), ao_ler,
                                      leitura.get());
  leitura.release();  // ao_ler owns it
  return TRUE;
}

void InstanciaUnica::ao_ler(GObject* entrada, GAsyncResult* resultado, gpointer dados) {
  const std::unique_ptr<Leitura> leitura(static_cast<Leitura*>(dados));
  gsize tamanho = 0;
  GError* bruto = nullptr;
  const TextoG linha(g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(entrada), resultado, &tamanho, &bruto));
  const ErroG erro(bruto);
  // No line: the owner is going away (cancelled) or the other side left.
  if (!linha) return;
  std::string_view texto(linha.get(), tamanho);
  if (!texto.starts_with(pedido_mostrar)) return;
  texto.remove_prefix(pedido_mostrar.size());
  if (texto.starts_with(' ')) texto.remove_prefix(1);
  (*leitura->mostrar)(id_aceitavel(texto) ? std::string(texto) : std::string());
  g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(leitura->conexao.get())), resposta_feito.data(),
                            resposta_feito.size(), nullptr, nullptr, nullptr);
}

}  // namespace quintabel
