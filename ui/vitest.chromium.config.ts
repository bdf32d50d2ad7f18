import { defineConfig, mergeConfig } from 'vitest/config';
import produto from './vitest.produto.config';

// The shop owner's flows in Chromium, Edge's engine: the loopback server's page
// under chromedriver, in the interface language QUINTABEL_IDIOMA names
// (pt-BR when unset). The flows left out need the desktop program itself.
process.env.QUINTABEL_MOTOR = 'chromium';

export default mergeConfig(
  produto,
  defineConfig({
    test: {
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
      ].map((fluxo) => `e2e/${fluxo}.produto.ts`),
    },
  }),
);
