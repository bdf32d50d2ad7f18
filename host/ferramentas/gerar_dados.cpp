// Writes a shop's database of several years into a data folder, through the
// program's own migrations and ledger, for benchmarks and load tests:
//   quintabel-gerar-dados PASTA [--semente N] [--hoje AAAA-MM-DD] [--escala F]
// The same seed, day and scale give the same rows. At scale 1: 10,000 clients,
// 100,000 sales with their items, 400,000 installments, about 300,000 receipts
// (some paying installments of several sales), 20,000 quotes and 30,000
// expenses over the five years before the day.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <sqlite3.h>

#include "migracoes.hpp"
#include "resposta.hpp"
#include "sqlite.hpp"

namespace {

using namespace quintabel;

// splitmix64: the same numbers on every machine and compiler, unlike <random>'s distributions.
class Sorteio {
 public:
  explicit Sorteio(std::uint64_t semente) : estado_(semente) {}
  // Advances the state by a fixed step, then scrambles a copy of it with shifts and
  // multiplications. Unsigned overflow wraps, and the method relies on that. All the drawing
  // methods pull from this one sequence, so adding, removing or moving a draw anywhere changes
  // every value drawn after it, even for the same seed.
  std::uint64_t proximo() {
    std::uint64_t z = (estado_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Whole number in [a, b].
  std::int64_t entre(std::int64_t a, std::int64_t b) {
    // Needs a <= b, since the modulus is the count of values in the range: entre(2, 5) takes a
    // remainder of 4, 0 to 3, and adds 2.
    return a + static_cast<std::int64_t>(proximo() % static_cast<std::uint64_t>(b - a + 1));
  }
  // True with probability p.
  bool chance(double p) { return static_cast<double>(proximo() >> 11) * 0x1.0p-53 < p; }
  // N is deduced from the array, so a list can grow or shrink without touching its callers. The
  // result refers into the list itself.
  template <typename T, std::size_t N>
  const T& um(const T (&lista)[N]) {
    return lista[proximo() % N];
  }

 private:
  std::uint64_t estado_;
};

// Days since 1970-01-01 on the civil calendar, and back.
std::int64_t dias_de(int a, int m, int d) {
  // January and February count as months 11 and 12 of the year before, which puts the leap day at
  // the very end of the shifted year.
  a -= m <= 2;
  // Rounds down for negative years too, where plain integer division would round towards zero.
  const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
  const int aoe = static_cast<int>(a - era * 400);
  // Day of the shifted year, with 1 March as 0. For 1970-01-01 the month index is 10, so (1530 +
  // 2) / 5 gives 306.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = aoe * 365 + aoe / 4 - aoe / 100 + doy;
  // Shifts the count so that 1970-01-01 becomes 0: era 4 gives 584388, the day within the era is
  // 135080, and their sum is 719468.
  return era * 146097 + doe - 719468;
}

struct Data {
  int ano, mes, dia;
};

// Undoes dias_de step by step: finds the 400-year era, the year in it, the day of the March-based
// year and then month and day.
Data data_de(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  // The divisions take out the leap days counted so far, so that dividing by 365 gives the right
  // year on the last day of a leap year as well.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the following civil year, the reverse of the first step in
  // dias_de.
  return {static_cast<int>(yoe + era * 400) + (m <= 2), m, d};
}

// m must be 1 to 12, because it indexes the table directly. Century years are leap only when
// divisible by 400: 2000 has a 29 February, 2100 does not.
int dias_no_mes(int a, int m) {
  static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bissexto = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
  return m == 2 && bissexto ? 29 : dias[m - 1];
}

// The same month arithmetic as the sale form's plan: the day is kept, or the month's last.
std::int64_t somar_meses(std::int64_t dia, int meses) {
  const Data d = data_de(dia);
  // Counts months from year 0, so that adding or subtracting carries over the year by itself.
  // 2024-01-31 plus 1 gives 24289, which is year 2024 and month 2, and the day is cut from 31 to
  // 29.
  const int indice = d.ano * 12 + (d.mes - 1) + meses;
  const int ano = indice / 12;
  const int mes = indice % 12 + 1;
  return dias_de(ano, mes, std::min(d.dia, dias_no_mes(ano, mes)));
}

// Year first and padded with zeros, so that comparing the stored texts also compares the dates.
std::string texto_data(std::int64_t dia) {
  const Data d = data_de(dia);
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.ano, d.mes, d.dia);
  return b;
}

// Takes seconds since midnight: 30600 becomes 08:30:00.
std::string texto_momento(std::int64_t dia, int segundos) {
  char b[16];
  std::snprintf(b, sizeof b, " %02d:%02d:%02d", segundos / 3600, segundos / 60 % 60, segundos % 60);
  return texto_data(dia) + b;
}

// Amounts stay whole cents through all sums and splits and become reais only when bound to a
// statement, so no rounding error builds up in totals.
double reais(std::int64_t centavos) { return static_cast<double>(centavos) / 100.0; }

constexpr const char* NOMES[] = {
    "Ana", "João", "Maria", "José", "Antônio", "Francisca", "Carlos", "Paulo", "Lúcia", "Pedro", "Luís",
    "Marcos", "Adriana", "Luciana", "Rafael", "Daniel", "Márcia", "Fernanda", "Patrícia", "Aline", "Sandra",
    "Juliana", "Gabriel", "Bruno", "Letícia", "Vitória", "Célia", "Sebastião", "Raimundo", "Conceição",
    "Tânia", "Rogério", "Cláudio", "Sérgio", "Débora", "Édson", "Rosângela", "Mônica", "Vânia", "Fábio"};
constexpr const char* SOBRENOMES[] = {
    "Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira", "Lima", "Gomes",
    "Costa", "Ribeiro", "Martins", "Carvalho", "Almeida", "Lopes", "Soares", "Fernandes", "Vieira", "Barbosa",
    "Rocha", "Dias", "Nascimento", "Andrade", "Moreira", "Nunes", "Marques", "Machado", "Mendes", "Freitas",
    "Cardoso", "Ramos", "Gonçalves", "Santana", "Teixeira", "Araújo", "Conceição", "Brandão", "Peçanha", "Simões"};
constexpr const char* EMPRESAS[] = {"Auto Peças", "Mercadinho", "Construtora", "Padaria", "Transportes", "Clínica",
                                    "Escritório", "Comércio", "Distribuidora", "Ótica"};
constexpr const char* CIDADES[][2] = {{"São Paulo", "SP"},      {"Campinas", "SP"},     {"Santos", "SP"},
                                      {"Rio de Janeiro", "RJ"}, {"Niterói", "RJ"},      {"Belo Horizonte", "MG"},
                                      {"Uberlândia", "MG"},     {"Curitiba", "PR"},     {"Londrina", "PR"},
                                      {"Florianópolis", "SC"},  {"Porto Alegre", "RS"}, {"Goiânia", "GO"},
                                      {"Salvador", "BA"},       {"Recife", "PE"},       {"Fortaleza", "CE"}};
constexpr const char* RUAS[] = {"Rua das Flores", "Avenida Brasil", "Rua São João", "Rua XV de Novembro",
                                "Avenida Paulista", "Rua da Conceição", "Travessa Ipê", "Rua Amazonas",
                                "Alameda Santos", "Rua Marechal Deodoro"};
constexpr const char* BAIRROS[] = {"Centro", "Jardim América", "Vila Nova", "Boa Vista", "Santa Cecília",
                                   "São José", "Cidade Alta", "Bela Vista", "Industrial", "Aeroporto"};
constexpr const char* SERVICOS[] = {
    "Troca de óleo", "Alinhamento e balanceamento", "Revisão completa", "Pastilha de freio",
    "Disco de freio", "Filtro de ar", "Bateria 60 Ah", "Pneu aro 14", "Mão de obra", "Diagnóstico eletrônico",
    "Amortecedor dianteiro", "Correia dentada", "Higienização do ar-condicionado", "Lâmpada do farol",
    "Vela de ignição", "Fluido de freio", "Embreagem completa", "Polimento", "Instalação de som",
    "Reparo de para-choque"};
constexpr const char* FORNECEDORES[] = {
    "Distribuidora Central Ltda", "Auto Peças São Jorge", "Energia Elétrica", "Aluguel do galpão",
    "Contabilidade Souza", "Posto Ipiranga", "Papelaria Avenida", "Lubrificantes Brasil", "Internet Fibra",
    "Água e Esgoto"};
constexpr const char* ITENS_DESPESA[] = {"Peças para estoque", "Conta do mês", "Combustível",
                                         "Material de limpeza", "Óleo lubrificante 20 L", "Honorários",
                                         "Ferramentas", "Material de escritório", "Frete", "Manutenção"};
constexpr const char* MEIOS[] = {"Dinheiro", "Pix", "Cartão de crédito", "Cartão de débito", "Boleto",
                                 "Transferência", "Outro"};
constexpr const char* OBSERVACOES[] = {"", "", "", "", "", "", "Cliente pediu nota", "Entregar na oficina",
                                       "Retorno em 30 dias", "Garantia de 90 dias"};

// One prepared INSERT, run once per call with the values in parameter order. Preparing once and
// only rebinding is what keeps hundreds of thousands of rows affordable. Any SQLite error on
// preparing or stepping becomes a Falha, which ends the generation.
class Gravador {
 public:
  Gravador(sqlite3* db, const char* sql) : db_(db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw Falha{sqlite3_errmsg(db)};
    st_.reset(st);
    // SQLite returns the highest parameter number, which equals the number of values expected as
    // long as the SQL numbers them ?1, ?2 and so on without gaps.
    colunas_ = sqlite3_bind_parameter_count(st);
  }
  template <typename... T>
  void operator()(const T&... valores) {
    // The fold over the comma operator runs left to right, so the first argument goes to ?1, the
    // second to ?2.
    int i = 0;
    (ligar(++i, valores), ...);
    // The results of the binds are not looked at, so this count is what catches a call with too
    // few or too many values, before the row is written.
    if (i != colunas_) throw Falha{"número de valores diferente do de parâmetros"};
    if (sqlite3_step(st_.get()) != SQLITE_DONE) throw Falha{sqlite3_errmsg(db_)};
    // A statement that has run must be reset before it can be bound again. Old bindings survive
    // the reset, but each call replaces them all.
    sqlite3_reset(st_.get());
  }

 private:
  void ligar(int i, std::int64_t v) { sqlite3_bind_int64(st_.get(), i, v); }
  // Without this overload an int would be ambiguous between the 64-bit and the double one.
  void ligar(int i, int v) { sqlite3_bind_int64(st_.get(), i, v); }
  void ligar(int i, double v) { sqlite3_bind_double(st_.get(), i, v); }
  // Chosen when a call passes nullptr literally, for columns with no value such as the sale of a
  // quote that was not accepted.
  void ligar(int i, std::nullptr_t) { sqlite3_bind_null(st_.get(), i); }
  // SQLite takes its own copy, because the strings passed are often temporaries that are gone
  // while the statement still holds the binding.
  void ligar(int i, const std::string& v) {
    sqlite3_bind_text(st_.get(), i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  // SQLite keeps only the pointer, so the text must stay alive until the step has run. Literals
  // do, and so do the local buffers of the loop that makes the call.
  void ligar(int i, const char* v) { sqlite3_bind_text(st_.get(), i, v, -1, SQLITE_STATIC); }

  // Borrowed from the caller, only to read error messages; it has to outlive the Gravador.
  sqlite3* db_;
  Instrucao st_;
  int colunas_ = 0;
};

// A line of a sale, quote or expense. Three units at 4550 cents give a subtotal of 13650, stored
// as 136.50.
struct Item {
  std::int64_t quantidade;  // whole units, as most shops sell
  std::int64_t unitario;    // cents
  const char* descricao;
  std::int64_t subtotal() const { return quantidade * unitario; }
};

// A sale held in memory until its installments and quote are settled. Its id is not stored here:
// it is its position in the vector plus 1.
struct Venda {
  std::int64_t cliente;
  std::int64_t dia;
  std::vector<Item> itens;
  bool parcelado;
  std::int64_t entrada = 0;  // cents
  int parcelas = 0;          // without the down payment
  const char* meio;
  const char* observacao;
  // 0 means no quote, -1 means one was taken but has no id yet, and a positive number is the
  // quote's final id.
  std::int64_t orcamento = 0;
  std::int64_t total() const {
    std::int64_t t = 0;
    for (const auto& i : itens) t += i.subtotal();
    return t;
  }
};

// An installment, whose id is its position in the vector plus 1, so the vector must not be
// reordered once receipts refer to it.
struct Parcela {
  std::int64_t venda;
  int numero;
  std::int64_t valor;
  std::int64_t vencimento;
  std::int64_t cliente;
};

// The part of a receipt that pays one installment, named by its id (from 1), in cents.
struct Alocacao {
  std::int64_t parcela;
  std::int64_t valor;
};

// A receipt has no amount of its own: the value written is the sum of its allocations, so the two
// cannot disagree.
struct Recebimento {
  std::int64_t cliente;
  std::int64_t dia;
  const char* meio;
  std::vector<Alocacao> alocacoes;
};

struct Orcamento {
  std::int64_t cliente;
  std::int64_t dia;
  std::vector<Item> itens;
  // Id of the sale the quote turned into, or 0 when there is none.
  std::int64_t venda = 0;
  int validade;
  const char* observacao;
};

std::vector<Item> sortear_itens(Sorteio& s, int minimo, int maximo) {
  std::vector<Item> itens(static_cast<std::size_t>(s.entre(minimo, maximo)));
  for (auto& i : itens) {
    i.descricao = s.um(SERVICOS);
    i.quantidade = s.chance(0.7) ? 1 : s.entre(2, 5);
    // Whole reais from 15 to 900, with odd cents added four times in ten. The lowest price is thus
    // 1500 cents, which keeps every sale's total well above zero.
    i.unitario = s.entre(15, 900) * 100 + (s.chance(0.4) ? s.entre(0, 99) : 0);
  }
  return itens;
}

struct Opcoes {
  std::filesystem::path pasta;
  std::uint64_t semente = 1;
  std::int64_t hoje;
  double escala = 1.0;
};

// Uses the machine's time zone rather than UTC, so near midnight the day agrees with the local
// calendar.
std::int64_t hoje_local() {
  const std::time_t agora = std::time(nullptr);
  std::tm t{};
  localtime_r(&agora, &t);
  return dias_de(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

// Draws sales, quotes, installments and receipts in memory first, because they depend on one
// another, and writes them once their ids are final. Clients and expenses are written as they are
// drawn. Everything sits in one transaction, and a Falha on the way skips the COMMIT, so a partial
// set of rows is not committed.
void gerar(sqlite3* db, const Opcoes& o) {
  Sorteio s(o.semente);
  // Scales a base count, rounds it and keeps at least 1: at scale 0.001 there are 10 clients and
  // 100 sales, and a count that rounds to 0 still gives one row.
  const auto n = [&](double base) { return std::max<std::int64_t>(1, std::llround(base * o.escala)); };
  const std::int64_t n_clientes = n(10000), n_vendas = n(100000), n_parcelas = n(400000),
                     n_orcamentos = n(20000), n_despesas = n(30000);
  // Sixty months back on the calendar, not a fixed number of days: from 2025-06-15 it is
  // 2020-06-15, which makes periodo 1826 days.
  const std::int64_t inicio = somar_meses(o.hoje, -60);
  const std::int64_t periodo = o.hoje - inicio;
  // A time of day from 08:00:00 to 18:00:00, both included. Each call takes a draw from the shared
  // sequence.
  const auto momento = [&](std::int64_t dia) { return texto_momento(dia, static_cast<int>(s.entre(8 * 3600, 18 * 3600))); };

  // Takes the write lock at once. A single transaction also spares SQLite a commit for each row.
  executar_sql(db, "BEGIN IMMEDIATE");

  Gravador(db,
           "INSERT INTO empresa (id, nome, cpf_cnpj, rua, numero, bairro, cidade, estado, cep, telefone, email) "
           "VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")(
      "Oficina Mecânica Boa Viagem", "12.345.678/0001-95", "Avenida Brasil", "1500", "Centro", "Campinas", "SP",
      "13010-000", "(19) 3232-4545", "contato@boaviagem.com.br");
  Gravador config(db, "INSERT INTO configuracoes (chave, valor) VALUES (?1, ?2)");
  // A backup made today: opening the file does not start by copying it.
  config("backup_ultimo", texto_data(o.hoje));

  // Clients: a few buy often, most now and then.
  std::vector<int> dia_pagamento(static_cast<std::size_t>(n_clientes) + 1);
  {
    Gravador g(db,
               "INSERT INTO clientes (id, nome, cpf_cnpj, rua, numero, bairro, cidade, estado, telefone, whatsapp, "
               "email, observacao, criado_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    for (std::int64_t id = 1; id <= n_clientes; ++id) {
      const bool empresa = s.chance(0.12);
      std::string nome = empresa ? std::string(s.um(EMPRESAS)) + " " + s.um(SOBRENOMES)
                                 : std::string(s.um(NOMES)) + " " + s.um(SOBRENOMES) + " " + s.um(SOBRENOMES);
      char doc[32];
      // All digits are drawn, including the last two, which are check digits in real documents.
      // The numbers have the right shape but need not pass a check-digit test.
      if (empresa)
        std::snprintf(doc, sizeof doc, "%02lld.%03lld.%03lld/0001-%02lld", static_cast<long long>(s.entre(10, 99)),
                      static_cast<long long>(s.entre(0, 999)), static_cast<long long>(s.entre(0, 999)),
                      static_cast<long long>(s.entre(0, 99)));
      else
        std::snprintf(doc, sizeof doc, "%03lld.%03lld.%03lld-%02lld", static_cast<long long>(s.entre(0, 999)),
                      static_cast<long long>(s.entre(0, 999)), static_cast<long long>(s.entre(0, 999)),
                      static_cast<long long>(s.entre(0, 99)));
      // Keeps the whole row of the table, so the city and its state come from the same draw.
      const auto& cidade = s.um(CIDADES);
      char telefone[24], whatsapp[24], numero[8];
      std::snprintf(telefone, sizeof telefone, "(%02lld) 3%03lld-%04lld", static_cast<long long>(s.entre(11, 99)),
                    static_cast<long long>(s.entre(0, 999)), static_cast<long long>(s.entre(0, 9999)));
      std::snprintf(whatsapp, sizeof whatsapp, "(%02lld) 9%04lld-%04lld", static_cast<long long>(s.entre(11, 99)),
                    static_cast<long long>(s.entre(0, 9999)), static_cast<long long>(s.entre(0, 9999)));
      std::snprintf(numero, sizeof numero, "%lld", static_cast<long long>(s.entre(1, 3000)));
      std::string email = s.chance(0.6) ? "cliente" + std::to_string(id) + "@exemplo.com.br" : "";
      // Creation dates grow with the id over the first half of the period. With 10000 clients and
      // 1826 days, the last client gets 9999 * 1826 / 10000 = 1825, halved to day 912.
      g(id, nome, s.chance(0.8) ? doc : "", s.um(RUAS), numero, s.um(BAIRROS), cidade[0], cidade[1],
        s.chance(0.5) ? telefone : "", s.chance(0.85) ? whatsapp : "", email, s.chance(0.1) ? "Cliente antigo" : "",
        momento(inicio + (id - 1) * periodo / n_clientes / 2));
      // Stops at 28 so that the day exists in every month. The vector is indexed by client id, so
      // slot 0 stays unused.
      dia_pagamento[static_cast<std::size_t>(id)] = static_cast<int>(s.entre(1, 28));
    }
  }
  const auto sortear_cliente = [&] {
    // Squaring skews the choice towards the low ids: the regulars.
    const double u = static_cast<double>(s.proximo() >> 11) * 0x1.0p-53;
    // With 10000 clients, u = 0.5 gives 2500 and so id 2501: about half of the sales go to the
    // first quarter of the clients. The min keeps the result within the last id.
    return 1 + std::min<std::int64_t>(n_clientes - 1, static_cast<std::int64_t>(u * u * static_cast<double>(n_clientes)));
  };

  // Sales, in date order so ids grow with dates as they do in use.
  std::vector<Venda> vendas(static_cast<std::size_t>(n_vendas));
  {
    // The days are drawn and sorted on their own before the sales are filled in, so no sale has to
    // move and its position can serve as its id.
    std::vector<std::int64_t> dias(vendas.size());
    for (auto& d : dias) d = inicio + s.entre(0, periodo);
    std::sort(dias.begin(), dias.end());
    for (std::size_t i = 0; i < vendas.size(); ++i) {
      auto& v = vendas[i];
      v.cliente = sortear_cliente();
      v.dia = dias[i];
      v.itens = sortear_itens(s, 1, s.chance(0.1) ? 8 : 4);
      v.parcelado = s.chance(0.7);
      v.meio = s.um(MEIOS);
      v.observacao = s.um(OBSERVACOES);
      if (v.parcelado) {
        v.parcelas = static_cast<int>(s.entre(2, 8));
        // Between 10 and 40 percent of the total, cut to whole cents. Since totals start at 1500
        // cents, a down payment that was drawn is at least 150, and entrada > 0 reliably tells
        // that there is one.
        if (s.chance(0.4)) v.entrada = v.total() * s.entre(10, 40) / 100;
      }
    }
    // Even out the number of installments to the one asked for, a sale at a time.
    std::int64_t soma = 0;
    // Counts the rows each sale will produce: one for a cash sale, and one more than parcelas when
    // there is a down payment. Six installments with a down payment count as 7.
    for (const auto& v : vendas) soma += v.parcelado ? v.parcelas + (v.entrada > 0) : 1;
    // The draws average about 4.08 rows a sale against the 4 asked for, so at scale 1 there are
    // roughly 8000 to take away, spread over random sales.
    while (soma != n_parcelas) {
      auto& v = vendas[static_cast<std::size_t>(s.entre(0, n_vendas - 1))];
      // A cash sale has exactly one row, so it cannot help to reach the number.
      if (!v.parcelado) continue;
      // Changes stay within 1 to 12 installments. The sum must be moved together with the sale, as
      // the loop ends on their agreement.
      if (soma < n_parcelas && v.parcelas < 12) ++v.parcelas, ++soma;
      else if (soma > n_parcelas && v.parcelas > 1) --v.parcelas, --soma;
    }
  }

  // Quotes: a quarter of them became a sale (the same items, some days before it).
  std::vector<Orcamento> orcamentos;
  orcamentos.reserve(static_cast<std::size_t>(n_orcamentos));
  for (std::int64_t i = 0; i < n_orcamentos; ++i) {
    Orcamento q;
    q.validade = s.chance(0.7) ? 15 : 30;
    q.observacao = s.um(OBSERVACOES);
    if (i < n_orcamentos / 4) {
      const auto venda = s.entre(0, n_vendas - 1);
      auto& v = vendas[static_cast<std::size_t>(venda)];
      // A sale takes at most one quote. When the draw hits one already taken, the quote is dropped
      // here and the loop below makes up the number.
      if (v.orcamento != 0) continue;
      // Marks the sale as taken. The real id is known only after the quotes are sorted by date.
      v.orcamento = -1;
      q.venda = venda + 1;
      q.cliente = v.cliente;
      // Up to ten days before the sale, but not before the start of the period.
      q.dia = std::max(inicio, v.dia - s.entre(0, 10));
      q.itens = v.itens;
    } else {
      q.cliente = sortear_cliente();
      q.dia = inicio + s.entre(0, periodo);
      q.itens = sortear_itens(s, 1, 5);
    }
    orcamentos.push_back(std::move(q));
  }
  // Fills the places of the quotes dropped above with ones that led to no sale, so the count asked
  // for is met.
  while (static_cast<std::int64_t>(orcamentos.size()) < n_orcamentos) {
    Orcamento q;
    q.validade = 15;
    q.observacao = "";
    q.cliente = sortear_cliente();
    q.dia = inicio + s.entre(0, periodo);
    q.itens = sortear_itens(s, 1, 5);
    orcamentos.push_back(std::move(q));
  }
  // The stable sort keeps quotes of the same day in the order they were drawn; with a plain sort
  // that order, and so the ids, could differ between standard libraries.
  std::stable_sort(orcamentos.begin(), orcamentos.end(), [](const auto& a, const auto& b) { return a.dia < b.dia; });
  // Now that positions are final, each converted quote writes its id into its sale, replacing the
  // -1: the quote at position 41 becomes id 42.
  for (std::size_t i = 0; i < orcamentos.size(); ++i)
    if (orcamentos[i].venda) vendas[static_cast<std::size_t>(orcamentos[i].venda - 1)].orcamento = static_cast<std::int64_t>(i) + 1;

  // Installments as the sale form plans them, and what was paid of each by today.
  std::vector<Parcela> parcelas;
  parcelas.reserve(static_cast<std::size_t>(n_parcelas));
  std::vector<Recebimento> recebimentos;
  std::map<std::tuple<std::int64_t, std::int64_t>, std::size_t> recebimento_do_dia;  // (client, day) → receipt
  // Records a payment. With agrupar, a second payment by the same client on the same day joins the
  // first grouped receipt and takes over its payment method; without it, the payment gets a
  // receipt of its own that later ones cannot join.
  const auto receber = [&](std::int64_t cliente, std::int64_t dia, const char* meio, Alocacao a, bool agrupar) {
    if (agrupar) {
      // The map holds the position the new receipt is about to take, not a pointer, since the
      // vector moves its elements as it grows. The receipts may be sorted only after the last
      // call.
      const auto [it, novo] = recebimento_do_dia.try_emplace({cliente, dia}, recebimentos.size());
      if (!novo) {
        recebimentos[it->second].alocacoes.push_back(a);
        return;
      }
    }
    recebimentos.push_back({cliente, dia, meio, {a}});
  };
  // The client's next payday on or after a day: several installments due close together
  // are paid by one receipt, often across sales.
  const auto dia_de_pagar = [&](std::int64_t cliente, std::int64_t vencimento) {
    const Data d = data_de(vencimento);
    const int alvo = dia_pagamento[static_cast<std::size_t>(cliente)];
    // With payday 10, an installment due on 5 March is paid on 10 March and one due on 20 March on
    // 10 April.
    return d.dia <= alvo ? dias_de(d.ano, d.mes, alvo) : somar_meses(dias_de(d.ano, d.mes, alvo), 1);
  };
  for (std::size_t i = 0; i < vendas.size(); ++i) {
    const auto& v = vendas[i];
    const std::int64_t venda = static_cast<std::int64_t>(i) + 1;
    const std::int64_t total = v.total();
    // Appends an installment and returns its id, which is the vector's size after the append.
    const auto nova = [&](int numero, std::int64_t valor, std::int64_t vencimento) {
      parcelas.push_back({venda, numero, valor, vencimento, v.cliente});
      return static_cast<std::int64_t>(parcelas.size());
    };
    if (!v.parcelado) {
      // A cash sale is one installment due and paid on the day of the sale, so cash and
      // installment sales share the same ledger.
      receber(v.cliente, v.dia, v.meio, {nova(1, total, v.dia), total}, false);
      continue;
    }
    if (v.entrada > 0) receber(v.cliente, v.dia, v.meio, {nova(1, v.entrada, v.dia), v.entrada}, false);
    const std::int64_t restante = total - v.entrada;
    // Rounded down to the cent; the last installment takes what is left. For 10000 cents in three,
    // the values are 3333, 3333 and 3334.
    const std::int64_t parte = restante / v.parcelas;
    const std::int64_t primeiro = somar_meses(v.dia, 1);
    for (int k = 0; k < v.parcelas; ++k) {
      const std::int64_t valor = k == v.parcelas - 1 ? restante - parte * (v.parcelas - 1) : parte;
      // Counted from the first due date instead of from the previous one, so a short month does
      // not shift the later ones: 30 January is followed by 28 February (outside leap years) and
      // then 30 March.
      const std::int64_t vencimento = somar_meses(primeiro, k);
      // The down payment holds number 1, so the others start at 2 when there is one.
      const std::int64_t id = nova((v.entrada > 0 ? 2 : 1) + k, valor, vencimento);
      // Such an installment could not be paid by today, as payments come at most five days early.
      // Leaving here also skips its draws, so another limit would change all the rows drawn later.
      if (vencimento > o.hoje + 20) continue;
      const double x = static_cast<double>(s.proximo() >> 11) * 0x1.0p-53;
      const bool no_payday = s.chance(0.9);
      const std::int64_t dia = no_payday ? dia_de_pagar(v.cliente, vencimento) : vencimento + s.entre(-5, 12);
      // A payment that would fall after today or before the sale is not made, and the installment
      // stays open.
      if (dia > o.hoje || dia < v.dia) continue;
      // Of the installments that get this far, 86 percent are paid in full, 4 percent in two
      // payments, 3 percent only in part and the remaining 7 percent not at all.
      if (x < 0.86) {
        receber(v.cliente, dia, v.meio, {id, valor}, true);
      } else if (x < 0.90) {
        const std::int64_t metade = valor * s.entre(30, 70) / 100;
        receber(v.cliente, dia, v.meio, {id, metade}, false);
        // The second payment is the exact remainder, so both add up to the installment: 3333 at 50
        // percent gives 1666 and then 1667. If its day is still to come, only the first is
        // recorded.
        const std::int64_t depois = dia + s.entre(15, 45);
        if (depois <= o.hoje) receber(v.cliente, depois, v.meio, {id, valor - metade}, false);
      } else if (x < 0.93) {
        receber(v.cliente, dia, v.meio, {id, valor * s.entre(20, 60) / 100}, false);
      }
    }
  }

  {
    Gravador gv(db,
                "INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento, meio_pagamento, observacao, "
                "orcamento_id, criado_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    Gravador gi(db,
                "INSERT INTO itens_venda (venda_id, quantidade, descricao, valor_unitario, subtotal) "
                "VALUES (?1, ?2, ?3, ?4, ?5)");
    for (std::size_t i = 0; i < vendas.size(); ++i) {
      const auto& v = vendas[i];
      const std::int64_t id = static_cast<std::int64_t>(i) + 1;
      // Two calls rather than one conditional value, because an id and nullptr have different
      // types and choose different binding overloads.
      if (v.orcamento)
        gv(id, v.cliente, texto_data(v.dia), reais(v.total()), v.parcelado ? "parcelado" : "avista", v.meio,
           v.observacao, v.orcamento, momento(v.dia));
      else
        gv(id, v.cliente, texto_data(v.dia), reais(v.total()), v.parcelado ? "parcelado" : "avista", v.meio,
           v.observacao, nullptr, momento(v.dia));
      for (const auto& it : v.itens)
        gi(id, static_cast<double>(it.quantidade), it.descricao, reais(it.unitario), reais(it.subtotal()));
    }
  }
  {
    Gravador go(db,
                "INSERT INTO orcamentos (id, cliente_id, data_orcamento, validade_dias, total, observacao, venda_id, "
                "criado_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Gravador gi(db,
                "INSERT INTO itens_orcamento (orcamento_id, quantidade, descricao, valor_unitario, subtotal) "
                "VALUES (?1, ?2, ?3, ?4, ?5)");
    for (std::size_t i = 0; i < orcamentos.size(); ++i) {
      const auto& q = orcamentos[i];
      const std::int64_t id = static_cast<std::int64_t>(i) + 1;
      std::int64_t total = 0;
      for (const auto& it : q.itens) total += it.subtotal();
      if (q.venda)
        go(id, q.cliente, texto_data(q.dia), q.validade, reais(total), q.observacao, q.venda, momento(q.dia));
      else
        go(id, q.cliente, texto_data(q.dia), q.validade, reais(total), q.observacao, nullptr, momento(q.dia));
      for (const auto& it : q.itens)
        gi(id, static_cast<double>(it.quantidade), it.descricao, reais(it.unitario), reais(it.subtotal()));
    }
  }

  // Receipts in date order; each installment's status and payment date follow from its credits.
  std::stable_sort(recebimentos.begin(), recebimentos.end(), [](const auto& a, const auto& b) { return a.dia < b.dia; });
  // Cents received and day of the last payment, indexed by installment id; slot 0 stays unused.
  std::vector<std::int64_t> pago(parcelas.size() + 1, 0), ultimo(parcelas.size() + 1, 0);
  for (const auto& r : recebimentos)
    for (const auto& a : r.alocacoes) {
      pago[static_cast<std::size_t>(a.parcela)] += a.valor;
      ultimo[static_cast<std::size_t>(a.parcela)] = std::max(ultimo[static_cast<std::size_t>(a.parcela)], r.dia);
    }
  {
    Gravador gp(db,
                "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento, data_pagamento, status) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (std::size_t i = 0; i < parcelas.size(); ++i) {
      const auto& p = parcelas[i];
      const std::int64_t id = static_cast<std::int64_t>(i) + 1;
      // Paid only when the credits cover the whole value. With 1666 of 3333 cents received, the
      // installment stays pending and gets no payment date, though its receipt exists.
      const bool quitada = pago[i + 1] >= p.valor && pago[i + 1] > 0;
      if (quitada)
        gp(id, p.venda, p.numero, reais(p.valor), texto_data(p.vencimento), texto_data(ultimo[i + 1]), "pago");
      else
        gp(id, p.venda, p.numero, reais(p.valor), texto_data(p.vencimento), nullptr, "pendente");
    }
  }
  {
    Gravador gr(db,
                "INSERT INTO recebimentos (id, cliente_id, data, valor, meio, observacao, criado_em) "
                "VALUES (?1, ?2, ?3, ?4, ?5, '', ?6)");
    Gravador ga(db, "INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES (?1, ?2, ?3)");
    for (std::size_t i = 0; i < recebimentos.size(); ++i) {
      const auto& r = recebimentos[i];
      // Numbered after the sort by date, so receipt ids grow with time. The installment ids inside
      // the allocations are not affected by that sort.
      const std::int64_t id = static_cast<std::int64_t>(i) + 1;
      std::int64_t valor = 0;
      for (const auto& a : r.alocacoes) valor += a.valor;
      gr(id, r.cliente, texto_data(r.dia), reais(valor), r.meio, momento(r.dia));
      for (const auto& a : r.alocacoes) ga(id, a.parcela, reais(a.valor));
    }
  }
  {
    Gravador gd(db,
                "INSERT INTO despesas (id, fornecedor, data, total, observacao, criado_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    Gravador gi(db,
                "INSERT INTO itens_despesa (despesa_id, quantidade, descricao, valor_unitario, subtotal) "
                "VALUES (?1, ?2, ?3, ?4, ?5)");
    std::vector<std::int64_t> dias(static_cast<std::size_t>(n_despesas));
    for (auto& d : dias) d = inicio + s.entre(0, periodo);
    std::sort(dias.begin(), dias.end());
    for (std::size_t i = 0; i < dias.size(); ++i) {
      const std::int64_t id = static_cast<std::int64_t>(i) + 1;
      // Expenses have their own quantities and prices, and the total is summed before the header
      // row is written, ahead of its items.
      std::vector<Item> itens(static_cast<std::size_t>(s.entre(1, 3)));
      std::int64_t total = 0;
      for (auto& it : itens) {
        it.descricao = s.um(ITENS_DESPESA);
        it.quantidade = s.chance(0.8) ? 1 : s.entre(2, 10);
        it.unitario = s.entre(20, 2500) * 100 + s.entre(0, 99);
        total += it.subtotal();
      }
      gd(id, s.um(FORNECEDORES), texto_data(dias[i]), reais(total), s.um(OBSERVACOES), momento(dias[i]));
      for (const auto& it : itens)
        gi(id, static_cast<double>(it.quantidade), it.descricao, reais(it.unitario), reais(it.subtotal()));
    }
  }
  executar_sql(db, "COMMIT");

  std::printf("%lld clientes, %zu vendas, %zu parcelas, %zu recebimentos, %zu orçamentos, %lld despesas, de %s a %s\n",
              static_cast<long long>(n_clientes), vendas.size(), parcelas.size(), recebimentos.size(),
              orcamentos.size(), static_cast<long long>(n_despesas), texto_data(inicio).c_str(),
              texto_data(o.hoje).c_str());
}

// Returns false for an unknown option, one without its value, a second folder or no folder. Text
// that is not a number makes stoull or stod throw instead, and main answers both cases with the
// usage line.
bool ler_opcoes(int argc, char** argv, Opcoes& o) {
  o.hoje = hoje_local();
  bool tem_pasta = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool tem_valor = i + 1 < argc;
    if (a == "--semente" && tem_valor) {
      o.semente = std::stoull(argv[++i]);
    } else if (a == "--escala" && tem_valor) {
      o.escala = std::stod(argv[++i]);
      // Written as a negation so that NaN is refused too.
      if (!(o.escala > 0)) return false;
    } else if (a == "--hoje" && tem_valor) {
      int ano = 0, mes = 0, dia = 0;
      // The month is checked before dias_no_mes is called, because that function uses it as an
      // index.
      if (std::sscanf(argv[++i], "%4d-%2d-%2d", &ano, &mes, &dia) != 3 || mes < 1 || mes > 12 || dia < 1 ||
          dia > dias_no_mes(ano, mes))
        return false;
      o.hoje = dias_de(ano, mes, dia);
    } else if (!a.starts_with("--") && !tem_pasta) {
      o.pasta = a;
      tem_pasta = true;
    } else {
      return false;
    }
  }
  return tem_pasta;
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when the database exists or cannot be written, and 0 once it
// is complete.
int main(int argc, char** argv) {
  Opcoes o;
  try {
    if (!ler_opcoes(argc, argv, o)) {
      std::fprintf(stderr, "uso: %s PASTA [--semente N] [--hoje AAAA-MM-DD] [--escala F]\n", argv[0]);
      return 2;
    }
  } catch (const std::exception&) {
    std::fprintf(stderr, "uso: %s PASTA [--semente N] [--hoje AAAA-MM-DD] [--escala F]\n", argv[0]);
    return 2;
  }
  const auto banco = o.pasta / "quintabel.db";
  std::error_code erro;
  // The error code keeps this from throwing; if the folder could not be made, opening the database
  // below fails and reports it.
  std::filesystem::create_directories(o.pasta, erro);
  // The rows use fixed ids from 1, so they need an empty database; an existing one is left
  // untouched.
  if (std::filesystem::exists(banco)) {
    std::fprintf(stderr, "%s já existe: escolha uma pasta sem banco\n", banco.c_str());
    return 1;
  }
  try {
    sqlite3* bruto = nullptr;
    const int rc = sqlite3_open_v2(banco.c_str(), &bruto, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a connection even when opening fails, so it gets its owner before
    // rc is checked, and the message can still be read from it.
    Conexao db(bruto);
    if (rc != SQLITE_OK) throw Falha{mensagem_sqlite(bruto, rc)};
    // Favours speed while the file is being filled: the rollback journal stays in memory and
    // writes are not synced. It has to run before the transaction starts, because foreign_keys has
    // no effect inside one.
    executar_sql(db.get(), "PRAGMA journal_mode = MEMORY; PRAGMA foreign_keys = ON; PRAGMA synchronous = OFF");
    // Creates the tables first, since the INSERTs in gerar cannot be prepared without them.
    aplicar_migracoes(db.get(), migracoes_quintabel());
    gerar(db.get(), o);
    // Runs after the COMMIT, as the journal mode cannot change to WAL inside a transaction. WAL is
    // recorded in the file and stays for later connections, while synchronous applies to this one
    // only.
    executar_sql(db.get(), "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
  } catch (const Falha& f) {
    std::fprintf(stderr, "falha: %s\n", f.texto.c_str());
    return 1;
  }
  return 0;
}
