// Sales in the product's own engine: recording, receiving, changing and
// deleting them, the sale page, the sales list and the dashboard, with the
// program's clock set by the test so dates and greetings are known.

import { mkdir, rm, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { abrirProduto, passarPrimeiroUso, type OpcoesProduto, type Produto } from './produto';
import { botao, campo, digitar, digitarPorCima, esperarSumir, esperarTexto, preencher } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

async function abrir(opcoes: OpcoesProduto): Promise<Produto> {
  produto = await abrirProduto(opcoes);
  await passarPrimeiroUso(produto);
  return produto;
}

/** Runs a write through the program's bridge and returns the new row's id. */
async function inserir(p: Produto, sql: string, parametros: unknown[] = []): Promise<number> {
  const [linha] = await p.consultar(`${sql} RETURNING id`, parametros);
  return Number(linha.id);
}

async function clicar(driver: WebDriver, nome: string, dentro?: string): Promise<void> {
  await (await botao(driver, nome, { dentro })).click();
}

/** Picks an option of a select by its text, once the select has it (some are filled after a read). */
async function escolher(select: WebElement, texto: string): Promise<void> {
  const opcao = By.xpath(`.//option[normalize-space()=${JSON.stringify(texto)}]`);
  await select.getDriver().wait(async () => (await select.findElements(opcao)).length > 0, 20000, `a lista não ofereceu ${texto}`);
  await select.findElement(opcao).click();
}

/** What a user reads in an element, line breaks between its blocks, runs of blanks made one. */
async function texto(elemento: WebElement): Promise<string> {
  const lido = await elemento.getDriver().executeScript<string>('return arguments[0].innerText', elemento);
  return lido.replace(/\s+/g, ' ').trim();
}

async function conteudo(driver: WebDriver): Promise<string> {
  return texto(await driver.findElement(By.id('conteudo')));
}

/** Adds an item through the editor's entry row and waits for its subtotal, as shown. */
async function novoItem(driver: WebDriver, descricao: string, valor: string, subtotal: string): Promise<void> {
  await digitar(await campo(driver, 'Descrição do novo item'), descricao);
  await digitar(await campo(driver, 'Valor unitário do novo item'), valor, Key.ENTER);
  await esperarTexto(driver, subtotal, { dentro: 'table' });
}

/** The row of a sale in the sales list. */
function linhaDaVenda(driver: WebDriver, id: number): Promise<WebElement> {
  return driver.findElement(By.xpath(`//tbody/tr[td[1][normalize-space()='${id}']]`));
}

async function abrirFormulario(driver: WebDriver, cliente: string): Promise<void> {
  await clicar(driver, 'Vendas', 'aside');
  await clicar(driver, 'Nova venda');
  await esperarTexto(driver, 'Nova venda', { dentro: 'header' });
  await escolher(await campo(driver, 'Cliente *'), cliente);
}

describe('recording sales', () => {
  it('a cash sale of 150.00 saved with a double click is recorded once, with its one receipt', async () => {
    const p = await abrir({ relogio: '2024-03-15 10:00:00' });
    const { driver } = p;
    await inserir(p, "INSERT INTO clientes (nome) VALUES ('Ana Souza')");
    await abrirFormulario(driver, 'Ana Souza');
    await novoItem(driver, 'Corte de cabelo', '150', 'R$ 150,00');
    await esperarTexto(driver, 'Pagamento à vista');
    await esperarTexto(driver, 'Recebida em 15/03/2024');

    await driver.actions().doubleClick(await botao(driver, 'Salvar venda')).perform();
    await esperarTexto(driver, 'Venda nº 1');
    await esperarTexto(driver, 'Venda registrada.');
    expect(await p.consultar('SELECT id, total, forma_pagamento, meio_pagamento FROM vendas')).toEqual([
      { id: 1, total: 150, forma_pagamento: 'avista', meio_pagamento: 'Pix' },
    ]);
    expect(await p.consultar('SELECT numero, valor, data_vencimento, status, data_pagamento FROM parcelas')).toEqual([
      { numero: 1, valor: 150, data_vencimento: '2024-03-15', status: 'pago', data_pagamento: '2024-03-15' },
    ]);
    expect(await p.consultar('SELECT data, valor, meio FROM recebimentos')).toEqual([{ data: '2024-03-15', valor: 150, meio: 'Pix' }]);
    expect(await conteudo(driver)).toContain('À vista · Pix');
  });

  it('1000.00 with 100.00 down in three: preview, page, 300.00 received, recalculation announced and done, deletion', async () => {
    const p = await abrir({ relogio: '2024-03-15 10:00:00' });
    const { driver } = p;
    await inserir(p, "INSERT INTO clientes (nome) VALUES ('Oficina Três Irmãos')");
    await abrirFormulario(driver, 'Oficina Três Irmãos');
    await novoItem(driver, 'Reforma do portão', '1000', 'R$ 1.000,00');
    await clicar(driver, 'Parcelado');
    await preencher(await campo(driver, 'Entrada (paga no ato)'), '100');
    await preencher(await campo(driver, 'Parcelas'), '3');
    for (const texto of ['Entrada', 'Parcela 2/4', 'Parcela 3/4', 'Parcela 4/4', 'Vence em 15/04/2024', 'Vence em 15/06/2024']) {
      await esperarTexto(driver, texto);
    }
    await clicar(driver, 'Salvar venda');

    await esperarTexto(driver, 'Venda nº 1');
    // A sale in installments is followed by its booklet's offer, dismissed here.
    await esperarTexto(driver, 'Venda nº 1: 3 parcelas em aberto, R$ 900,00', { dentro: '[role=dialog]' });
    await clicar(driver, 'Concluir', '[role=dialog]');
    await esperarSumir(driver, 'Deseja entregar o carnê ao cliente?');
    const pagina = await conteudo(driver);
    for (const parte of ['Parcelado em 4x · Pix', 'Recebido R$ 100,00', 'A receber R$ 900,00', '1/4 · R$ 100,00 Vence 15/03/2024 · quitada 15/03/2024 Pago']) {
      expect(pagina).toContain(parte);
    }
    const aReceber = await esperarTexto(driver, 'R$ 900,00');
    expect(await aReceber.getAttribute('class')).toContain('text-amber-700');

    // The first "Receber" is installment 2's: installment 1 is paid and has none.
    await clicar(driver, 'Receber');
    await clicar(driver, 'Confirmar recebimento', '[role=dialog]');
    await clicar(driver, 'Concluir', '[role=dialog]');
    await esperarTexto(driver, 'R$ 600,00');
    expect(await conteudo(driver)).toContain('Vence 15/04/2024 · quitada 15/03/2024');

    await clicar(driver, 'Editar venda');
    await esperarTexto(driver, 'Editar venda nº 1');
    const recalcular = await campo(driver, 'Recalcular parcelas ao salvar');
    expect(await recalcular.isSelected()).toBe(false);
    expect(await conteudo(driver)).not.toContain('Atenção');
    expect(await conteudo(driver)).not.toContain('Resumo');
    await recalcular.click();
    await esperarTexto(driver, 'Atenção: R$ 300,00 já recebidos desta venda serão desfeitos e precisarão ser lançados de novo.');
    await esperarTexto(driver, 'Parcela 2/4');
    await clicar(driver, 'Salvar venda');
    await esperarTexto(driver, 'Venda atualizada.');
    await esperarTexto(driver, 'Venda nº 1: 3 parcelas em aberto, R$ 900,00', { dentro: '[role=dialog]' });
    await clicar(driver, 'Concluir', '[role=dialog]');
    await esperarSumir(driver, 'Deseja entregar o carnê ao cliente?');
    expect(await p.consultar('SELECT data, valor FROM recebimentos')).toEqual([{ data: '2024-03-15', valor: 100 }]);

    await clicar(driver, 'Excluir venda');
    await esperarTexto(driver, 'Excluir a venda nº 1 com seus itens, parcelas e recebimentos? Esta ação não pode ser desfeita.');
    await clicar(driver, 'Excluir', '[role=dialog]');
    await esperarTexto(driver, 'Venda excluída.');
    await esperarTexto(driver, 'Nenhuma venda encontrada.');
    for (const tabela of ['vendas', 'parcelas', 'itens_venda', 'recebimentos']) {
      expect(await p.consultar(`SELECT COUNT(*) AS n FROM ${tabela}`)).toEqual([{ n: 0 }]);
    }
  });

  it('refuses a down payment equal to the total and an installment count with decimals, writing nothing', async () => {
    const p = await abrir({ relogio: '2024-03-15 10:00:00' });
    const { driver } = p;
    await inserir(p, "INSERT INTO clientes (nome) VALUES ('Ana Souza')");
    await abrirFormulario(driver, 'Ana Souza');
    await novoItem(driver, 'Pintura', '300', 'R$ 300,00');
    await clicar(driver, 'Parcelado');
    await preencher(await campo(driver, 'Entrada (paga no ato)'), '300');
    await clicar(driver, 'Salvar venda');
    await esperarTexto(driver, 'A entrada não pode ser igual ou maior que o total. Use “À vista”.');

    await preencher(await campo(driver, 'Entrada (paga no ato)'), '0');
    const parcelas = await campo(driver, 'Parcelas');
    await preencher(parcelas, '2.5');
    expect(await parcelas.getAttribute('aria-invalid')).toBe('true');
    await esperarSumir(driver, 'Parcela 1/2');
    await clicar(driver, 'Salvar venda');
    await preencher(parcelas, '121');
    await clicar(driver, 'Salvar venda');
    await esperarTexto(driver, 'Nova venda', { dentro: 'header' });
    expect(await p.consultar('SELECT COUNT(*) AS n FROM vendas')).toEqual([{ n: 0 }]);

    await preencher(parcelas, '3');
    expect(await parcelas.getAttribute('aria-invalid')).toBe('false');
    await esperarTexto(driver, 'Parcela 3/3');
  });
});

describe('the sale page', () => {
  it('shows a shared receipt, keeps an installment from going below what was paid, notes the mismatch and undoes the receipt whole', async () => {
    const p = await abrir({ relogio: '2024-03-15 10:00:00' });
    const { driver } = p;
    const cliente = await inserir(p, "INSERT INTO clientes (nome) VALUES ('Ana Souza')");
    const parcelas: number[] = [];
    for (const [venda, valor] of [
      [1, 300],
      [2, 100],
    ]) {
      await p.consultar("INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, '2024-03-01', $3, 'parcelado')", [venda, cliente, valor]);
      await p.consultar("INSERT INTO itens_venda (venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES ($1, 1, 'Serviço', $2, $2)", [venda, valor]);
      parcelas.push(await inserir(p, "INSERT INTO parcelas (venda_id, numero, valor, data_vencimento, status) VALUES ($1, 1, $2, '2024-04-01', 'pendente')", [venda, valor]));
    }
    // 150.00 in one payment: 120.00 to sale 1, 30.00 to sale 2.
    const recebimento = await inserir(p, "INSERT INTO recebimentos (cliente_id, data, valor, meio) VALUES ($1, '2024-03-10', 150, 'Pix')", [cliente]);
    for (const [parcela, valor] of [
      [parcelas[0], 120],
      [parcelas[1], 30],
    ]) {
      await p.consultar('INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES ($1, $2, $3)', [recebimento, parcela, valor]);
    }

    await clicar(driver, 'Vendas', 'aside');
    await esperarTexto(driver, '2 venda(s) · R$ 400,00 · recebido R$ 150,00');
    await (await (await linhaDaVenda(driver, 1)).findElement(By.css('td:nth-child(2)'))).click();
    await esperarTexto(driver, 'Venda nº 1');
    const pagina = await conteudo(driver);
    expect(pagina).toContain('1/1 · R$ 300,00 Vence 01/04/2024 · pago R$ 120,00 · falta R$ 180,00 Parcial');
    expect(pagina).toContain('R$ 120,00 10/03/2024 · Pix · parcela 1 · de um pagamento de R$ 150,00');

    await clicar(driver, 'Alterar valor ou vencimento');
    await esperarTexto(driver, 'Parcela 1', { dentro: '[role=dialog]' });
    const valor = await campo(driver, 'Valor', { dentro: '[role=dialog]' });
    await preencher(valor, '119,99');
    await clicar(driver, 'Salvar', '[role=dialog]');
    await esperarTexto(driver, 'Já foram pagos R$ 120,00; o valor não pode ser menor que isso.');
    expect(await p.consultar('SELECT valor FROM parcelas WHERE id = $1', [parcelas[0]])).toEqual([{ valor: 300 }]);

    await preencher(valor, '310');
    await clicar(driver, 'Salvar', '[role=dialog]');
    await esperarTexto(driver, 'Parcela atualizada.');
    await esperarTexto(
      driver,
      'A soma das parcelas (R$ 310,00) é diferente do total da venda (R$ 300,00). Ajuste os valores das parcelas ou edite a venda.',
    );

    await clicar(driver, 'Desfazer recebimento');
    await esperarTexto(driver, 'Este recebimento de R$ 150,00 (10/03/2024) também abateu parcelas de outras vendas. Ele será desfeito por inteiro.');
    await clicar(driver, 'Desfazer', '[role=dialog]');
    await esperarTexto(driver, 'Recebimento desfeito.');
    await esperarTexto(driver, 'Nenhum valor recebido ainda.');
    expect(await p.consultar('SELECT COUNT(*) AS n FROM recebimentos')).toEqual([{ n: 0 }]);
    expect(await p.consultar('SELECT status, pago FROM parcelas_saldo ORDER BY id')).toEqual([
      { status: 'pendente', pago: 0 },
      { status: 'pendente', pago: 0 },
    ]);
  });
});

describe('the sales list', () => {
  it('finds sales by number, name or item, by dates and by status, and prints a receipt from a row', async () => {
    const p = await abrir({ relogio: '2024-04-02 10:00:00' });
    const { driver } = p;
    const ana = await inserir(p, "INSERT INTO clientes (nome) VALUES ('Ana Souza')");
    const bruno = await inserir(p, "INSERT INTO clientes (nome) VALUES ('Bruno 7 Irmãos')");
    // id, client, date, item, total, installments as [value, due, paid]
    const vendas: [number, number, string, string, number, [number, string, number][]][] = [
      [7, ana, '2024-03-01', 'Corte', 100, [[100, '2024-03-01', 100]]],
      [12, ana, '2024-03-31', 'Escova', 200, [[200, '2024-04-01', 50]]],
      [112, bruno, '2024-02-29', 'Kit 7 peças', 300, [[300, '2024-05-01', 0]]],
      [120, bruno, '2024-04-01', 'Pintura', 0, [[0, '2024-04-01', 0]]],
    ];
    for (const [id, cliente, data, descricao, total, parcelas] of vendas) {
      await p.consultar("INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, $3, $4, 'parcelado')", [id, cliente, data, total]);
      await p.consultar('INSERT INTO itens_venda (venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES ($1, 1, $2, $3, $3)', [id, descricao, total]);
      for (const [k, [valor, vencimento, pago]] of parcelas.entries()) {
        const status = pago >= valor ? 'pago' : 'pendente';
        const parcela = await inserir(p, 'INSERT INTO parcelas (venda_id, numero, valor, data_vencimento, status, data_pagamento) VALUES ($1, $2, $3, $4, $5, $6)', [
          id,
          k + 1,
          valor,
          vencimento,
          status,
          status === 'pago' && pago > 0 ? data : null,
        ]);
        if (pago > 0) {
          const recebimento = await inserir(p, 'INSERT INTO recebimentos (cliente_id, data, valor) VALUES ($1, $2, $3)', [cliente, data, pago]);
          await p.consultar('INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES ($1, $2, $3)', [recebimento, parcela, pago]);
        }
      }
    }

    await clicar(driver, 'Vendas', 'aside');
    // Read in one go: the rows are drawn anew while the list reloads.
    const numeros = () => driver.executeScript<string[]>(
      "return [...document.querySelectorAll('tbody tr td:first-child')].map((celula) => celula.textContent.trim())",
    );
    const mostra = async (esperados: string[]) => {
      await driver.wait(async () => JSON.stringify(await numeros()) === JSON.stringify(esperados), 20000, `a lista não mostrou ${esperados.join(', ')}`);
    };
    await mostra(['120', '12', '7', '112']);
    await esperarTexto(driver, '4 venda(s) · R$ 600,00 · recebido R$ 150,00');
    expect(await conteudo(driver)).toContain('12 31/03/2024 Ana Souza 1x R$ 200,00 R$ 50,00 1 vencida(s)');

    const busca = await campo(driver, 'Cliente, nº da venda ou item…');
    await digitar(busca, '7');
    await mostra(['120', '7', '112']);
    await preencher(busca, '12');
    await mostra(['12']);
    await preencher(busca, 'escova');
    await mostra(['12']);
    await preencher(busca, '');
    await mostra(['120', '12', '7', '112']);

    // The list follows each whole date; no half-typed one narrows it on the way.
    await digitarPorCima(await campo(driver, 'De'), '01/03/2024');
    await mostra(['120', '12', '7']);
    await digitarPorCima(await campo(driver, 'Até'), '31032024');
    await mostra(['12', '7']);
    await digitarPorCima(await campo(driver, 'De'), '');
    await mostra(['12', '7', '112']);
    await digitarPorCima(await campo(driver, 'Até'), '');

    const situacao = await campo(driver, 'Situação');
    for (const [filtro, esperados] of [
      ['Quitadas', ['120', '7']],
      ['Em aberto', ['12', '112']],
      ['Com parcela vencida', ['12']],
      ['Todas', ['120', '12', '7', '112']],
    ] as const) {
      await escolher(situacao, filtro);
      await mostra([...esperados]);
    }

    // A receipt that cannot be written: its folder's name is taken by a file.
    const linha12 = await linhaDaVenda(driver, 12);
    const recibos = join(p.documentos, 'Quintabel', 'Recibos');
    await mkdir(dirname(recibos), { recursive: true });
    await writeFile(recibos, '');
    await (await linha12.findElement(By.css('[aria-label="Imprimir recibo"]'))).click();
    await esperarTexto(driver, /^Erro: /);
    expect(await p.operacoesShell()).toEqual([]);
    expect(await conteudo(driver)).toContain('4 venda(s) · R$ 600,00 · recebido R$ 150,00');
    await rm(recibos);

    await (await linha12.findElement(By.css('[aria-label="Imprimir recibo"]'))).click();
    await driver.wait(async () => (await p.operacoesShell()).length === 1, 20000, 'o recibo não foi aberto');
    const [operacao] = await p.operacoesShell();
    expect(operacao).toEqual({ op: 'abrir_arquivo', caminho: expect.stringMatching(/\/Quintabel\/Recibos\/Recibo_000012_Ana_Souza\.pdf$/) });
    expect(await conteudo(driver)).not.toContain('Venda nº 12');

    await linha12.findElement(By.css('td:nth-child(3)')).click();
    await esperarTexto(driver, 'Venda nº 12');
  });
});

describe('the dashboard', () => {
  async function semearPainel(p: Produto): Promise<void> {
    const cliente = await inserir(p, "INSERT INTO clientes (nome) VALUES ('Ana Souza')");
    await p.consultar("INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento) VALUES (1, $1, '2024-02-01', 1300, 'parcelado')", [cliente]);
    // Ten overdue from 1 to 10 March, then one due today, one in 15 days, one in 16.
    const vencimentos = [...Array.from({ length: 10 }, (_, k) => `2024-03-${String(k + 1).padStart(2, '0')}`), '2024-03-15', '2024-03-30', '2024-03-31'];
    for (const [k, vencimento] of vencimentos.entries()) {
      await p.consultar("INSERT INTO parcelas (venda_id, numero, valor, data_vencimento, status) VALUES (1, $1, 100, $2, 'pendente')", [k + 1, vencimento]);
    }
    // 40.00 received on the first one.
    const recebimento = await inserir(p, "INSERT INTO recebimentos (cliente_id, data, valor) VALUES ($1, '2024-03-02', 40)", [cliente]);
    await p.consultar('INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES ($1, (SELECT id FROM parcelas WHERE numero = 1), 40)', [recebimento]);
  }

  it('at 11:59 says good morning and lists eight overdue installments and those due up to 15 days ahead', async () => {
    const p = await abrir({ relogio: '2024-03-15 11:59:00' });
    const { driver } = p;
    await semearPainel(p);
    // The dashboard was drawn before the rows existed; opened again it reads them.
    await clicar(driver, 'Vendas', 'aside');
    await esperarTexto(driver, 'Vendas', { dentro: 'header' });
    await clicar(driver, 'Painel', 'aside');
    await esperarTexto(driver, 'Bom dia!');
    await esperarTexto(driver, 'Oficina Teste · resumo de março');
    await esperarTexto(driver, 'R$ 1.260,00');

    const listas = await driver.findElements(By.css('#conteudo section'));
    const linhas = async (lista: WebElement) => Promise.all((await lista.findElements(By.css('li'))).map(texto));
    const vencidas = await linhas(listas[0]);
    expect(vencidas).toHaveLength(8);
    expect(vencidas[0]).toBe('Ana Souza Venda nº 1 · parcela 1/13 · 01/03/2024 · falta R$ 60,00');
    expect(vencidas[7]).toBe('Ana Souza Venda nº 1 · parcela 8/13 · 08/03/2024 R$ 100,00');
    expect(await linhas(listas[1])).toEqual([
      'Ana Souza Venda nº 1 · parcela 11/13 · 15/03/2024 R$ 100,00',
      'Ana Souza Venda nº 1 · parcela 12/13 · 30/03/2024 R$ 100,00',
    ]);
    const pagina = await conteudo(driver);
    expect(pagina).toContain('A receber R$ 1.260,00 R$ 960,00 vencido em 10 parcela(s)');
    expect(pagina).toContain('Recebido em março R$ 40,00 0 venda(s) · R$ 0,00 vendidos');

    await (await listas[0].findElement(By.css('li button'))).click();
    await esperarTexto(driver, 'Venda nº 1');
  });

  it.each([
    ['2024-03-15 12:00:00', 'Boa tarde!'],
    ['2024-03-15 18:00:00', 'Boa noite!'],
  ])('at %s greets "%s"', async (relogio, saudacao) => {
    const p = await abrir({ relogio });
    await esperarTexto(p.driver, saudacao);
  });
});
