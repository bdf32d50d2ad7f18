import { defineConfig } from 'vitest/config';
import produto from './vitest.produto.config';

// The shop owner's flows in Chromium, Edge's engine: the loopback server's page
// under chromedriver, in the interface language QUINTABEL_IDIOMA names
// (pt-BR when unset). The files left out are about the desktop program's own
// automation mode and window, and run in WebKit only.
process.env.QUINTABEL_MOTOR = 'chromium';

// The product suite's settings with its own list of files (merging would add the list to the product's).
export default defineConfig({
  test: {
    ...produto.test,
    include: [
      'fases',
      'clientes',
      'vendas',
      'recebimento',
      'orcamentos',
      'despesas',
      'relatorios',
      'configuracoes',
      'cobranca',
      'datas',
      'campoMoeda',
      'editorItens',
      'carne',
      'importarClientes',
      'acessibilidade',
      'atrasoEMeses',
      'listasLongas',
      'bancoDanificado',
    ].map((fluxo) => `e2e/${fluxo}.produto.ts`),
  },
});
