// The test double that stands in for dialogs and the shell in the loopback
// server and in the desktop program's automation mode.
#include <gtest/gtest.h>

#include "plataforma_dupla.hpp"

namespace quintabel::teste {
namespace {

TEST(PlataformaDupla, DialogosRespondemOQueFoiEnfileiradoEmOrdemDepoisCancelam) {
  PlataformaDupla dupla;
  dupla.enfileirar_resposta("/tmp/backup.db");
  dupla.enfileirar_resposta(std::nullopt);
  dupla.enfileirar_resposta("/tmp/pasta");

  EXPECT_EQ(dupla.escolher_arquivo("Abrir", {{"Backup", {"db"}}}), "/tmp/backup.db");
  EXPECT_EQ(dupla.salvar_arquivo("Salvar", "a.pdf", {}), std::nullopt);  // a queued cancel
  EXPECT_EQ(dupla.escolher_pasta("Pasta"), "/tmp/pasta");
  EXPECT_EQ(dupla.escolher_pasta("Pasta"), std::nullopt);  // nothing queued
  EXPECT_EQ(dupla.chamadas_shell(), Json::array());
}

TEST(PlataformaDupla, ShellGuardaCadaOperacaoNaOrdem) {
  PlataformaDupla dupla;
  dupla.abrir_arquivo("/docs/Recibo.pdf");
  dupla.abrir_endereco("https://wa.me/5511999999999?text=oi");
  dupla.mostrar_na_pasta({"/docs/a.pdf", "/docs/b.pdf"});
  EXPECT_EQ(dupla.chamadas_shell(), Json::parse(R"([
    {"op": "abrir_arquivo", "caminho": "/docs/Recibo.pdf"},
    {"op": "abrir_endereco", "endereco": "https://wa.me/5511999999999?text=oi"},
    {"op": "mostrar_na_pasta", "caminhos": ["/docs/a.pdf", "/docs/b.pdf"]}
  ])"));
}

TEST(PlataformaDupla, ReinicioChamaOGanchoQuandoHa) {
  int chamadas = 0;
  PlataformaDupla com_gancho([&] { ++chamadas; });
  com_gancho.reiniciar();
  com_gancho.reiniciar();
  EXPECT_EQ(chamadas, 2);
  PlataformaDupla sem_gancho;
  EXPECT_NO_THROW(sem_gancho.reiniciar());
}

}  // namespace
}  // namespace quintabel::teste
