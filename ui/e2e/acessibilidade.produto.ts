// Accessibility in the product's own engine: axe-core on every screen and
// dialog with data, and the counter's work done with the keyboard alone,
// with the keys counted and the focus checked after each step.

import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key, type WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { botao, campo, esperarSumir, esperarTexto } from './tela';
import { esperarFoco, lerFoco, Teclado } from './teclado';

let produto: Produto | undefined;

let pastaDados: string | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
  if (pastaDados) await rm(pastaDados, { recursive: true, force: true });
  pastaDados = undefined;
});

/** Where the screenshots are kept, for a person to look at. */
const CAPTURAS = process.env.QUINTABEL_CAPTURAS;
const DIALOGO = '[role=dialog]';
const RELOGIO = '2024-03-15 10:00:00';

const fonteAxe = readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

interface Violacao {
  regra: string;
  impacto: string;
  alvo: string;
  mensagem: string;
}

/** axe-core's serious and critical violations on the page as it is now. */
async function violacoesGraves(driver: WebDriver): Promise<Violacao[]> {
  if (!(await driver.executeScript<boolean>('return Boolean(window.axe)'))) {
    await driver.executeScript(await fonteAxe);
  }
  return driver.executeScript<Violacao[]>(`
    return window.axe.run(document, { resultTypes: ['violations'] }).then((resultado) =>
      resultado.violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .flatMap((v) => v.nodes.map((no) => ({
          regra: v.id,
          impacto: v.impact,
          alvo: no.target.join(' '),
          mensagem: no.failureSummary.replace(/\\s+/g, ' ').trim(),
        }))));`);
}

/** A shop with a little of everything: two clients, a sale in installments partly paid and one overdue, a cash sale, a quote, an expense. */
async function preencherLoja(p: Produto): Promise<void> {
  const comandos = [
    "INSERT INTO clientes (id, nome, telefone) VALUES (1, 'Ana Souza', '11987654321'), (2, 'Bruno Lima', '')",
    "INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento, meio_pagamento) VALUES (1, 1, '2024-01-15', 300, 'parcelado', 'Pix'), (2, 2, '2024-03-10', 150, 'avista', 'Dinheiro')",
    "INSERT INTO itens_venda (venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES (1, 1, 'Serviço', 300, 300), (2, 3, 'Peça', 50, 150)",
    "INSERT INTO parcelas (id, venda_id, numero, valor, data_vencimento, status) VALUES (1, 1, 1, 100, '2024-01-15', 'pago'), (2, 1, 2, 100, '2024-02-15', 'pendente'), (3, 1, 3, 100, '2024-04-15', 'pendente'), (4, 2, 1, 150, '2024-03-10', 'pago')",
    "INSERT INTO recebimentos (id, cliente_id, data, valor, meio) VALUES (1, 1, '2024-01-15', 100, 'Pix'), (2, 2, '2024-03-10', 150, 'Dinheiro')",
    'INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES (1, 1, 100), (2, 4, 150)',
    "INSERT INTO orcamentos (id, cliente_id, data_orcamento, total) VALUES (1, 2, '2024-03-12', 80)",
    "INSERT INTO itens_orcamento (orcamento_id, quantidade, descricao, valor_unitario, subtotal) VALUES (1, 2, 'Revisão', 40, 80)",
    "INSERT INTO despesas (id, fornecedor, data, total) VALUES (1, 'Papelaria Central', '2024-03-05', 45.5)",
    "INSERT INTO itens_despesa (despesa_id, quantidade, descricao, valor_unitario, subtotal) VALUES (1, 1, 'Papel', 45.5, 45.5)",
  ];
  for (const sql of comandos) await p.consultar(sql);
}

async function clicar(driver: WebDriver, nome: string | RegExp, dentro?: string): Promise<void> {
  await (await botao(driver, nome, { dentro })).click();
}

/** Waits until no list is still reading a page of rows. */
async function esperarListas(driver: WebDriver): Promise<void> {
  await driver.wait(
    async () => (await driver.executeScript<number>('return document.querySelectorAll("[data-carregando]").length')) === 0,
    20000,
    'uma lista não terminou de carregar',
  );
}

describe('axe-core in the product engine', () => {
  it('finds nothing serious or critical on any screen or dialog with data', async () => {
    // A folder of the test's own: the program is opened on it again behind the password.
    const dados = (pastaDados = await mkdtemp(join(tmpdir(), 'quintabel-acessibilidade-')));
    let p = (produto = await abrirProduto({ relogio: RELOGIO, dados }));
    let { driver } = p;
    const achados: string[] = [];
    const verificar = async (onde: string) => {
      await esperarListas(driver);
      for (const v of await violacoesGraves(driver)) achados.push(`${onde}: [${v.impacto}] ${v.regra} em ${v.alvo}: ${v.mensagem}`);
    };
    const tela = async (menu: string, titulo: string | RegExp, dado: string) => {
      await clicar(driver, menu, 'aside');
      await esperarTexto(driver, titulo, { dentro: 'main header' });
      await esperarTexto(driver, dado, { dentro: 'main' });
      await verificar(menu);
    };
    const dialogo = async (onde: string, abrir: () => Promise<void>, titulo: string | RegExp, fechar = 'Cancelar') => {
      await abrir();
      await esperarTexto(driver, titulo, { dentro: DIALOGO });
      await verificar(`${onde}, diálogo ${String(titulo)}`);
      await clicar(driver, fechar, DIALOGO);
      await esperarSumir(driver, titulo, { dentro: DIALOGO });
    };

    await esperarTexto(driver, 'Vamos configurar sua empresa');
    await verificar('primeiro uso');
    await passarPrimeiroUso(p);
    await preencherLoja(p);

    await clicar(driver, 'Clientes', 'aside');
    await clicar(driver, 'Painel', 'aside');
    await esperarTexto(driver, 'Ana Souza', { dentro: 'main' });
    await verificar('Painel');

    await tela('Clientes', 'Clientes', 'Bruno Lima');
    await dialogo('Clientes', () => clicar(driver, 'Novo cliente'), 'Novo cliente');
    await dialogo('Clientes', () => clicar(driver, 'Receber', 'main table'), 'Receber de Ana Souza');
    await dialogo(
      'Clientes',
      async () => {
        await p.responderDialogo(join(import.meta.dirname, '../testes/arquivos-de-clientes/planilha-excel-windows1252.csv'));
        await clicar(driver, 'Importar clientes', 'main');
        await clicar(driver, 'Escolher arquivo…', DIALOGO);
        await esperarTexto(driver, /clientes serão importados/, { dentro: DIALOGO });
      },
      'Importar clientes',
    );

    await tela('Vendas', 'Vendas', 'Bruno Lima');
    await clicar(driver, 'Nova venda');
    await esperarTexto(driver, 'Nova venda', { dentro: 'main header' });
    await verificar('Nova venda');
    await clicar(driver, 'Parcelado');
    await esperarTexto(driver, '1º vencimento');
    await verificar('Nova venda, parcelado');
    await dialogo('Nova venda', () => clicar(driver, 'Novo'), 'Novo cliente');

    await clicar(driver, 'Vendas', 'aside');
    await (await esperarTexto(driver, 'Ana Souza', { dentro: 'main table' })).click();
    await esperarTexto(driver, 'Venda nº 1', { dentro: 'main header' });
    await verificar('Venda nº 1');
    await dialogo('Venda nº 1', () => clicar(driver, 'Receber', 'main'), 'Receber parcela 2/3');
    await dialogo('Venda nº 1', () => clicar(driver, 'Carnê', 'main header'), 'Deseja entregar o carnê ao cliente?', 'Concluir');
    await dialogo('Venda nº 1', async () => (await driver.findElements({ css: 'main [aria-label="Alterar valor ou vencimento"]' }))[1].click(), 'Parcela 2');
    await dialogo('Venda nº 1', () => clicar(driver, 'Excluir venda'), 'Excluir venda');
    await clicar(driver, 'Receber', 'main');
    await clicar(driver, 'Confirmar recebimento', DIALOGO);
    await esperarTexto(driver, 'Deseja entregar um comprovante ao cliente?', { dentro: DIALOGO });
    await verificar('Venda nº 1, diálogo do comprovante');
    await clicar(driver, 'Concluir', DIALOGO);
    await clicar(driver, 'Editar venda');
    await esperarTexto(driver, 'Editar venda nº 1', { dentro: 'main header' });
    await verificar('Editar venda nº 1');

    await tela('Orçamentos', 'Orçamentos', 'Bruno Lima');
    await clicar(driver, 'Novo orçamento');
    await esperarTexto(driver, 'Novo orçamento', { dentro: 'main header' });
    await verificar('Novo orçamento');

    await tela('Despesas', 'Despesas', 'Papelaria Central');
    await clicar(driver, 'Nova despesa');
    await esperarTexto(driver, 'Nova despesa', { dentro: 'main header' });
    await verificar('Nova despesa');

    await tela('Faturamento', 'Faturamento', 'Entradas');
    await clicar(driver, 'Saídas');
    await verificar('Faturamento, saídas');
    await tela('Parcelas', 'Parcelas', 'Ana Souza');
    await clicar(driver, /^Vencidas há 1–30 dias/);
    await driver.wait(async () => (await botao(driver, /^Vencidas há 1–30 dias/)).getAttribute('aria-pressed').then((v) => v === 'true'), 5000);
    await verificar('Parcelas, faixa escolhida');
    await tela('Configurações', 'Configurações', 'Backup');
    if (CAPTURAS) await p.captura(join(CAPTURAS, 'configuracoes.png'));
    for (const rotulo of ['Nova senha', 'Repita a senha']) {
      const entrada = await campo(driver, rotulo);
      await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', entrada);
      await driver.actions().move({ origin: entrada }).click().sendKeys('segredo1').perform();
    }
    await clicar(driver, 'Definir senha');
    await esperarTexto(driver, 'Anote seu código de recuperação', { dentro: DIALOGO });
    await verificar('Configurações, diálogo do código de recuperação');
    await clicar(driver, 'Já anotei', DIALOGO);

    await p.fechar();
    p = produto = await abrirProduto({ relogio: RELOGIO, dados });
    driver = p.driver;
    await esperarTexto(driver, 'Digite sua senha');
    await verificar('senha');
    await clicar(driver, 'Esqueci minha senha');
    await esperarTexto(driver, 'Recuperar acesso');
    await verificar('recuperação de acesso');

    expect(achados, achados.join('\n')).toEqual([]);
  });
});

describe('the keyboard alone in the product engine', () => {
  /** The program at the dashboard after the first run, with the client Ana Souza. */
  async function abrirNoPainel(): Promise<{ p: Produto; t: Teclado }> {
    const p = (produto = await abrirProduto({ relogio: RELOGIO }));
    await p.consultar("INSERT INTO clientes (id, nome) VALUES (1, 'Ana Souza')");
    await passarPrimeiroUso(p);
    return { p, t: new Teclado(p.driver) };
  }

  it('a sale in 3 installments, the receipt of the first and back to the list, the focus where the work goes on at each step', async () => {
    const { p, t } = await abrirNoPainel();
    const { driver } = p;
    const passos: Array<{ passo: string; teclas: number; foco: string }> = [];
    const passo = async (nome: string, foco: string | RegExp, dialogo: string | null = null) => {
      const lido = await esperarFoco(driver, foco, dialogo);
      passos.push({ passo: nome, teclas: t.teclas, foco: `${lido.elemento} "${lido.nome}"${dialogo ? ` em "${dialogo}"` : ''}` });
    };

    await passo('"Começar a usar"', 'Bom dia!');
    await t.combinar(Key.ALT, 'v');
    await passo('nova venda', 'Cliente');
    await t.digitar('Ana');
    await t.tabularAte('Descrição do novo item');
    await t.digitar('Serviço');
    await t.teclar(Key.TAB);
    await t.digitar('300');
    await t.teclar(Key.ENTER);
    await passo('item adicionado', 'Descrição do novo item');
    await t.tabularAte('Parcelado');
    await t.teclar(Key.SPACE);
    await t.tabularAte('Parcelas');
    await t.combinar(Key.CONTROL, 'a');
    await t.digitar('3');
    await passo('3 parcelas', 'Parcelas');
    if (CAPTURAS) await p.captura(join(CAPTURAS, 'venda-parcelada.png'));
    await t.combinar(Key.CONTROL, 's');
    await passo('venda salva: o carnê oferecido', 'Concluir', 'Carnê de pagamento');
    await t.teclar(Key.ENTER);
    await passo('carnê dispensado', 'Venda nº 1');
    await t.tabularAte('Receber');
    await t.teclar(Key.ENTER);
    await passo('receber a parcela 1', 'Valor recebido', 'Receber parcela 1/3');
    if (CAPTURAS) await p.captura(join(CAPTURAS, 'dialogo-receber.png'));
    await t.teclar(Key.ENTER);
    await passo('recebimento registrado', 'Concluir', 'Recebimento');
    await t.teclar(Key.ENTER);
    // The installment's own button is gone with its debt: the page's heading takes the focus back.
    await passo('comprovante dispensado', 'Venda nº 1');
    await t.tabularAte('Voltar');
    await t.teclar(Key.ENTER);
    await passo('de volta à lista', 'Vendas');
    console.table(passos);

    await esperarTexto(driver, 'Ana Souza', { dentro: 'main table' });
    expect(await p.consultar('SELECT cliente_id, total, forma_pagamento FROM vendas')).toEqual([
      { cliente_id: 1, total: 300, forma_pagamento: 'parcelado' },
    ]);
    expect(await p.consultar('SELECT numero, status FROM parcelas_saldo ORDER BY numero')).toEqual([
      { numero: 1, status: 'pago' },
      { numero: 2, status: 'pendente' },
      { numero: 3, status: 'pendente' },
    ]);
  });

  it('an open dialog keeps Tab and Shift+Tab among its own controls and gives the focus back to its opener when it closes', async () => {
    const { p, t } = await abrirNoPainel();
    const { driver } = p;
    await clicar(driver, 'Clientes', 'aside');
    await esperarFoco(driver, 'Clientes');
    await t.tabularAte('Novo cliente');
    await t.teclar(Key.ENTER);
    await esperarFoco(driver, 'Nome *', 'Novo cliente');
    // More presses than the dialog has controls, each way: the focus goes round and never leaves it.
    for (const voltando of [false, true]) {
      const nomes = new Set<string>();
      for (let vez = 0; vez < 30; vez += 1) {
        if (voltando) await t.combinar(Key.SHIFT, Key.TAB);
        else await t.teclar(Key.TAB);
        const foco = await lerFoco(driver);
        expect(foco.dialogo, `${voltando ? 'Shift+Tab' : 'Tab'} nº ${vez + 1} levou o foco a ${foco.elemento} "${foco.nome}"`).toBe('Novo cliente');
        nomes.add(foco.nome);
      }
      expect([...nomes]).toEqual(expect.arrayContaining(['Fechar', 'Nome *', 'Cancelar', 'Salvar']));
    }
    // The screen behind does not change under an open dialog.
    await t.combinar(Key.ALT, 'v');
    await esperarFoco(driver, /./, 'Novo cliente');
    await esperarTexto(driver, 'Clientes', { dentro: 'main header' });
    await t.teclar(Key.ESCAPE);
    await esperarFoco(driver, 'Novo cliente');
    if (CAPTURAS) await p.captura(join(CAPTURAS, 'clientes.png'));
  });

  it('a row button reached with Tab is drawn at full strength, as under the pointer', async () => {
    const { p, t } = await abrirNoPainel();
    const { driver } = p;
    await clicar(driver, 'Clientes', 'aside');
    await esperarTexto(driver, 'Ana Souza', { dentro: 'main table' });
    // The pointer away from the rows, so only the focus can light them.
    await driver.actions().move({ origin: await esperarTexto(driver, 'Clientes', { dentro: 'main header' }) }).perform();
    const opacidade = () =>
      driver.executeScript<string>("return getComputedStyle(document.querySelector('main tbody .acoes-linha')).opacity");
    expect(await opacidade()).toBe('0.8');
    await t.tabularAte('Editar');
    await driver.wait(async () => (await opacidade()) === '1', 5000, 'o botão focado continuou esmaecido');
  });

  it('Alt+C opens the new client, Ctrl+Enter saves it, Ctrl+F goes to the search', async () => {
    const { p, t } = await abrirNoPainel();
    const { driver } = p;
    await t.combinar(Key.ALT, 'c');
    await esperarFoco(driver, 'Nome *', 'Novo cliente');
    await t.digitar('Carla Dias');
    await t.combinar(Key.CONTROL, Key.ENTER);
    await esperarSumir(driver, 'Novo cliente', { dentro: DIALOGO });
    expect(await p.consultar('SELECT nome FROM clientes ORDER BY id')).toEqual([{ nome: 'Ana Souza' }, { nome: 'Carla Dias' }]);

    await t.combinar(Key.CONTROL, 'f');
    await esperarFoco(driver, 'Buscar');
    await t.digitar('Carla');
    await esperarSumir(driver, 'Ana Souza', { dentro: 'main table' });
    await esperarTexto(driver, 'Carla Dias', { dentro: 'main table' });

  });
});
