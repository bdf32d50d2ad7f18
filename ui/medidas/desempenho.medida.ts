// Performance at a shop's scale: a database of five years written by the data
// generator, measured in the program itself (build/quintabel under
// WebKitWebDriver) beside what the machine does without it. Prints one table;
// run by scripts/medir-desempenho, never by ./test.

import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { afterAll, inject, it } from 'vitest';
import { hoje, somarDias } from '../data/formatos';
import { salvarVenda } from '../sales/salvarVenda';
import { lerParcelasAVencer, lerParcelasVencidas, lerResumoDoMes } from '../sales/painel';
import { parcelasAbertasDoCliente, recebimentosDaVenda, recebimentosDoCliente } from '../sales/recebimentos';
import { listarVendas, resumirVendas } from '../sales/vendas';
import { listarClientes, opcoesDeCliente, resumirClientes } from '../cadastros/clientes';
import { listarDespesas, resumirDespesas, sugestoesFornecedor, sugestoesItensDespesa } from '../cadastros/despesas';
import { contarOrcamentos, listarOrcamentos } from '../cadastros/orcamentos';
import { sugestoesDescricao } from '../sales/sugestoesDescricao';
import { agruparParcelas, listarParcelasFiltradas } from '../documents/parcelasFiltradas';
import { LINHAS_POR_PAGINA } from '../data/fontePaginada';
import { listarMovimentos, resumirFaturamento } from '../documents/faturamento';
import { TODO_O_PERIODO } from '../documents/periodo';
import { gerarCarne } from '../documents/carne';
import type { Documento } from '../documents/documento';
import { gerarRecibo } from '../documents/recibo';
import { salvarPix } from '../pix/configPix';
import { lerParcelas } from '../data/banco';
import { descendentes } from '../e2e/processos';
import { abrirProduto, type Produto } from '../e2e/produto';
import { iniciarServidor } from '../testes/servidor';

const RAIZ = resolve(import.meta.dirname, '../..');
const GERADOR = join(RAIZ, 'build/quintabel-gerar-dados');
const JANELA_MINIMA = join(RAIZ, 'build/janela-minima');
const PROGRAMA = join(RAIZ, 'build/quintabel');
const VEZES = 5;

const pastas: string[] = [];
const temporaria = (prefixo: string) => {
  pastas.push(mkdtempSync(join(tmpdir(), prefixo)));
  return pastas[pastas.length - 1];
};
afterAll(() => pastas.forEach((p) => rmSync(p, { recursive: true, force: true })));

interface Linha {
  medida: string;
  valor: string;
  referencia: string;
  meta: string;
  ok?: boolean;
}
const tabela: Linha[] = [];
const planos: string[] = [];

function mediana(valores: number[]): number {
  const v = [...valores].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}
const ms = (x: number) => `${x.toFixed(x < 10 ? 1 : 0)} ms`;
const mb = (bytes: number) => `${(bytes / 1048576).toFixed(2)} MB`;

/** Median time to build a document and produce its bytes, as a delivery does. */
async function tempoDoDocumento(gerar: () => Promise<Documento>): Promise<number> {
  const lista: number[] = [];
  for (let i = 0; i < VEZES; i++) {
    const t = performance.now();
    const documento = await gerar();
    documento.doc.output('arraybuffer');
    lista.push(performance.now() - t);
  }
  return mediana(lista);
}

function anotar(medida: string, valor: string, referencia: string, meta: string, ok?: boolean) {
  tabela.push({ medida, valor, referencia, meta, ok });
  console.log(`${ok === undefined ? ' ' : ok ? '✓' : '✗'} ${medida}: ${valor} (ref. ${referencia}; meta ${meta})`);
}

function imprimirTabela() {
  const largura = (f: (l: Linha) => string, titulo: string) => Math.max(titulo.length, ...tabela.map((l) => f(l).length));
  const colunas: [string, (l: Linha) => string][] = [
    ['', (l) => (l.ok === undefined ? ' ' : l.ok ? 'ok' : 'CURTO')],
    ['medida', (l) => l.medida],
    ['valor', (l) => l.valor],
    ['referência', (l) => l.referencia],
    ['meta', (l) => l.meta],
  ];
  const larguras = colunas.map(([t, f]) => largura(f, t));
  const linha = (celulas: string[]) => celulas.map((c, i) => c.padEnd(larguras[i])).join(' | ');
  const texto = [linha(colunas.map(([t]) => t)), larguras.map((l) => '-'.repeat(l)).join('-|-')]
    .concat(tabela.map((l) => linha(colunas.map(([, f]) => f(l)))))
    .join('\n');
  console.log(`\n${texto}\n\nPlanos das consultas:\n${planos.join('\n')}\n`);
}

/** `$n` replaced by SQL literals, for the sqlite3 shell, which takes no parameters. */
function comLiterais(sql: string, valores: readonly unknown[]): string {
  return sql.replace(/\$(\d+)/g, (_, n: string) => {
    const v = valores[Number(n) - 1];
    return typeof v === 'number' ? String(v) : `'${String(v).replaceAll("'", "''")}'`;
  });
}

interface Consulta {
  rotulo: string;
  query: string;
  values: unknown[];
}

const TODAS_AS_VENDAS = { busca: '', de: '', ate: '' };
const EM_ABERTO = { periodo: TODO_O_PERIODO, busca: '', situacao: 'aberto' } as const;
/** The whole sales list, read only for the bridge's figure: the screen reads it a page at a time. */
const PONTE = 'ponte: lista de vendas inteira';

/** Every query the program's lists, reports and dashboard send, captured from the data layer on a loopback server. */
async function capturarConsultas(banco: string, dia: string): Promise<Consulta[]> {
  const dados = temporaria('quintabel-medida-captura-');
  copyFileSync(banco, join(dados, 'quintabel.db'));
  const servidor = await iniciarServidor({ dados });
  const capturadas: Consulta[] = [];
  let rotulo = '';
  const fetchOriginal = globalThis.fetch;
  globalThis.fetch = (entrada, init) => {
    const corpo = typeof init?.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : {};
    if (corpo.tipo === 'sql' && corpo.op === 'select' && typeof corpo.query === 'string' && !corpo.query.includes('_migrations')) {
      capturadas.push({ rotulo, query: corpo.query, values: (corpo.values as unknown[]) ?? [] });
    }
    return fetchOriginal(entrada, init);
  };
  const cliente = 1;
  const venda = 1000;
  const pagina = (inicio: number) => ({ inicio, fim: inicio + LINHAS_POR_PAGINA });
  const PRIMEIRA = pagina(0);
  const passos: [string, () => Promise<unknown>][] = [
    ['painel: resumo do mês', () => lerResumoDoMes(dia)],
    ['painel: vencidas', () => lerParcelasVencidas(dia)],
    ['painel: a vencer', () => lerParcelasAVencer(dia)],
    ['vendas: cabeçalho', () => resumirVendas(TODAS_AS_VENDAS, dia)],
    ['vendas: primeira página', () => listarVendas(TODAS_AS_VENDAS, dia, PRIMEIRA)],
    ['vendas: página do meio', () => listarVendas(TODAS_AS_VENDAS, dia, pagina(50000))],
    ['vendas: busca "z", cabeçalho', () => resumirVendas({ ...TODAS_AS_VENDAS, busca: 'z' }, dia)],
    ['vendas: busca "z", primeira página', () => listarVendas({ ...TODAS_AS_VENDAS, busca: 'z' }, dia, PRIMEIRA)],
    ['vendas: busca "sil", cabeçalho', () => resumirVendas({ ...TODAS_AS_VENDAS, busca: 'sil' }, dia)],
    ['vendas: busca "sil", primeira página', () => listarVendas({ ...TODAS_AS_VENDAS, busca: 'sil' }, dia, PRIMEIRA)],
    ['vendas: com vencida, cabeçalho', () => resumirVendas({ ...TODAS_AS_VENDAS, situacao: 'vencida' }, dia)],
    ['vendas: com vencida, primeira página', () => listarVendas({ ...TODAS_AS_VENDAS, situacao: 'vencida' }, dia, PRIMEIRA)],
    ['vendas: do cliente, cabeçalho', () => resumirVendas({ ...TODAS_AS_VENDAS, clienteId: cliente }, dia)],
    ['vendas: do cliente, primeira página', () => listarVendas({ ...TODAS_AS_VENDAS, clienteId: cliente }, dia, PRIMEIRA)],
    ['vendas: um mês, cabeçalho', () => resumirVendas({ ...TODAS_AS_VENDAS, de: somarDias(dia, -30), ate: dia }, dia)],
    ['vendas: um mês, primeira página', () => listarVendas({ ...TODAS_AS_VENDAS, de: somarDias(dia, -30), ate: dia }, dia, PRIMEIRA)],
    ['clientes: cabeçalho', () => resumirClientes('', dia)],
    ['clientes: primeira página', () => listarClientes('', dia, false, PRIMEIRA)],
    ['clientes: página do meio', () => listarClientes('', dia, false, pagina(5000))],
    ['clientes: busca "z", cabeçalho', () => resumirClientes('z', dia)],
    ['clientes: busca "z", primeira página', () => listarClientes('z', dia, false, PRIMEIRA)],
    ['clientes: busca "silva", cabeçalho', () => resumirClientes('silva', dia)],
    ['clientes: busca "silva", primeira página', () => listarClientes('silva', dia, false, PRIMEIRA)],
    ['clientes: só em aberto, cabeçalho', () => resumirClientes('', dia, true)],
    ['clientes: só em aberto, primeira página', () => listarClientes('', dia, true, PRIMEIRA)],
    ['clientes: seletor', () => opcoesDeCliente()],
    ['cliente: parcelas abertas', () => parcelasAbertasDoCliente(cliente)],
    ['cliente: recebimentos', () => recebimentosDoCliente(cliente)],
    ['venda: parcelas', () => lerParcelas(venda)],
    ['venda: recebimentos', () => recebimentosDaVenda(venda)],
    ['orçamentos: contagem', () => contarOrcamentos('', '', dia)],
    ['orçamentos: primeira página', () => listarOrcamentos('', '', dia, PRIMEIRA)],
    ['orçamentos: página do meio', () => listarOrcamentos('', '', dia, pagina(10000))],
    ['despesas: cabeçalho', () => resumirDespesas('', '', '')],
    ['despesas: primeira página', () => listarDespesas('', '', '', PRIMEIRA)],
    ['despesas: página do meio', () => listarDespesas('', '', '', pagina(15000))],
    ['despesas: fornecedores', () => sugestoesFornecedor()],
    ['despesas: itens', () => sugestoesItensDespesa()],
    ['itens: sugestões', () => sugestoesDescricao()],
    ['parcelas: em aberto, totais', () => agruparParcelas(EM_ABERTO, dia)],
    ['parcelas: em aberto, primeira página', () => listarParcelasFiltradas(EM_ABERTO, dia, undefined, PRIMEIRA)],
    ['parcelas: em aberto, página do meio', () => listarParcelasFiltradas(EM_ABERTO, dia, undefined, pagina(25000))],
    ['parcelas: todas, totais', () => agruparParcelas({ ...EM_ABERTO, situacao: '' }, dia)],
    ['parcelas: todas, primeira página', () => listarParcelasFiltradas({ ...EM_ABERTO, situacao: '' }, dia, undefined, PRIMEIRA)],
    ['parcelas: mais de 90 dias, primeira página', () => listarParcelasFiltradas(EM_ABERTO, dia, 'mais-de-90', PRIMEIRA)],
    [PONTE, () => listarVendas(TODAS_AS_VENDAS, dia)],
    ['faturamento: hoje, totais', () => resumirFaturamento({ inicio: dia, fim: dia })],
    ['faturamento: hoje, primeira página', () => listarMovimentos({ inicio: dia, fim: dia }, 'tudo', PRIMEIRA)],
    ['faturamento: 12 meses, totais', () => resumirFaturamento({ inicio: somarDias(dia, -365), fim: dia })],
    ['faturamento: 12 meses, primeira página', () => listarMovimentos({ inicio: somarDias(dia, -365), fim: dia }, 'tudo', PRIMEIRA)],
    ['faturamento: 12 meses, página do meio', () => listarMovimentos({ inicio: somarDias(dia, -365), fim: dia }, 'tudo', pagina(35000))],
  ];
  try {
    for (const [nome, passo] of passos) {
      rotulo = nome;
      await passo();
    }
  } finally {
    globalThis.fetch = fetchOriginal;
    await servidor.parar();
  }
  // One query read by two steps is measured once.
  const vistas = new Set<string>();
  return capturadas.filter((c) => {
    const chave = c.query + JSON.stringify(c.values);
    if (vistas.has(chave)) return false;
    vistas.add(chave);
    return true;
  });
}

/** Runs a query `vezes` times through the page's own channel to the host, rows parsed as the page does. */
async function selectNaPagina(driver: WebDriver, query: string, values: unknown[], vezes: number) {
  const r = await driver.executeAsyncScript<
    { tempos: number[]; leituras: number[]; linhas: number; bytes: number } | { erro: string }
  >(
    `const [pedido, vezes, fim] = arguments;
     (async () => {
       const tempos = []; const leituras = []; let linhas = 0; let bytes = 0;
       const inicio = performance.now();
       // A slow query is run fewer times: the run stays within minutes.
       for (let i = 0; i < vezes && (i === 0 || performance.now() - inicio < 5000); i++) {
         const t = performance.now();
         const texto = await window.webkit.messageHandlers.quintabel.postMessage(pedido);
         const chegou = performance.now();
         linhas = JSON.parse(texto).length;
         tempos.push(performance.now() - t);
         leituras.push(performance.now() - chegou);
         bytes = texto.length;
       }
       fim({ tempos, leituras, linhas, bytes });
     })().catch((e) => fim({ erro: String(e) }));`,
    JSON.stringify({ tipo: 'sql', op: 'select', db: 'sqlite:quintabel.db', query, values }),
    vezes,
  );
  if ('erro' in r) throw new Error(`${r.erro}\n${query}`);
  return r;
}

// What tells one list from another: a windowed body's height follows the row count (its filler
// rows stand for the rows not drawn), and the text of the first drawn rows. Two lists whose first
// rows agree, as a search often leaves them, still differ in height.
const ASSINATURA = `(el) => Math.round(el.getBoundingClientRect().height) + '|' + [...el.querySelectorAll('tr:not([data-espaco])')].slice(0, 3).map((r) => r.textContent).join('|')`;

/**
 * Arms an in-page watch: the first `evento` (click or keydown) starts the clock, and the
 * first animation frame in which `seletor` exists (holding `texto`, with a row signature
 * different from `antes`) stops it. That frame is the one that paints the change.
 */
async function armar(driver: WebDriver, evento: string, seletor: string, texto = '', antes = ''): Promise<void> {
  await driver.executeScript(
    `const [evento, seletor, texto, antes] = arguments;
     const m = (window.__medida = { t0: null, t1: null, pedidos: [] });
     document.addEventListener(evento, () => { if (m.t0 === null) m.t0 = performance.now(); }, { capture: true });
     // Each request to the host between the event and the paint: when it left and how long
     // its answer took, so a slow screen shows whether its time is in the host or the page.
     const canal = window.webkit.messageHandlers.quintabel;
     if (!canal.__envio) {
       canal.__envio = canal.postMessage;
       canal.postMessage = function (mensagem) {
         const inicio = performance.now();
         const fim = () => {
           const atual = window.__medida;
           if (atual && atual.t0 !== null && atual.t1 === null) atual.pedidos.push([inicio - atual.t0, performance.now() - inicio]);
         };
         return canal.__envio.call(canal, mensagem).then((r) => { fim(); return r; }, (e) => { fim(); throw e; });
       };
     }
     const assinatura = ${ASSINATURA};
     const passo = () => {
       if (m.t0 !== null) {
         const el = document.querySelector(seletor);
         if (el && el.textContent.includes(texto) && (antes === '' || assinatura(el) !== antes)) { m.t1 = performance.now(); return; }
       }
       requestAnimationFrame(passo);
     };
     requestAnimationFrame(passo);`,
    evento,
    seletor,
    texto,
    antes,
  );
}

/** From the event to the paint, and the host requests in between as [left at, took] in ms. */
interface Medido {
  t: number;
  pedidos: [number, number][];
}

/** The sample of median time, with the requests it made spelled out. */
function medianaComPedidos(lista: readonly Medido[]): string {
  const ordenada = [...lista].sort((a, b) => a.t - b.t);
  const meio = ordenada[Math.floor((ordenada.length - 1) / 2)];
  const pedidos = meio.pedidos.map(([inicio, duracao]) => `${Math.round(inicio)}+${Math.round(duracao)}`).join(', ');
  return `${ms(meio.t)}: ${meio.pedidos.length} pedido(s) à ponte (saída+duração em ms) ${pedidos || '—'}`;
}

async function medido(driver: WebDriver): Promise<Medido> {
  let r: { t0: number | null; t1: number | null; pedidos: [number, number][] } = { t0: null, t1: null, pedidos: [] };
  await driver.wait(
    async () => {
      r = await driver.executeScript('return window.__medida');
      return r.t1 !== null;
    },
    300000,
    'a tela não mostrou o que se esperava',
  );
  return { t: r.t1! - r.t0!, pedidos: r.pedidos };
}

async function assinaturaDe(driver: WebDriver, seletor: string): Promise<string> {
  return driver.executeScript(
    `return (${ASSINATURA})(document.querySelector(arguments[0]));`,
    seletor,
  );
}

async function irPara(p: Produto, pagina: string, seletor: string, texto = ''): Promise<Medido> {
  await armar(p.driver, 'click', seletor, texto);
  await p.driver.findElement(By.xpath(`//aside//button[normalize-space()='${pagina}']`)).click();
  return medido(p.driver);
}

async function digitar(p: Produto, placeholder: string, tecla: string, seletorLinhas: string): Promise<Medido> {
  const campo = await p.driver.findElement(By.css(`input[placeholder="${placeholder}"]`));
  // WebDriver's clear() sets the value without the input event React listens to: the
  // search would stay as it was. Selecting all and deleting it types like a user.
  await campo.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  await p.driver.sleep(2500);
  const antes = await assinaturaDe(p.driver, seletorLinhas);
  await armar(p.driver, 'keydown', seletorLinhas, '', antes);
  await campo.sendKeys(tecla);
  return medido(p.driver);
}

function inicioDoProcesso(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const boot = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))![1]);
  return boot * 1000 + (ticks * 1000) / 100;
}

function memoria(pids: number[]): { rss: number; pss: number } {
  let rss = 0;
  let pss = 0;
  for (const pid of pids) {
    try {
      const texto = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      rss += Number(/^Rss:\s+(\d+)/m.exec(texto)![1]) * 1024;
      pss += Number(/^Pss:\s+(\d+)/m.exec(texto)![1]) * 1024;
    } catch {
      // a helper process that ended meanwhile holds nothing
    }
  }
  return { rss, pss };
}

function pidDoPrograma(dados: string): number {
  for (const nome of readdirSync('/proc')) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const args = readFileSync(`/proc/${nome}/cmdline`, 'utf8').split('\0');
      if (args[0] === PROGRAMA && args.includes(dados)) return Number(nome);
    } catch {
      // ended while listed
    }
  }
  throw new Error('o programa não está rodando');
}

/** The minimal window's memory once loaded, it and its web processes, read as the program's is. */
async function memoriaDaJanelaMinima(): Promise<{ rss: number; pss: number }> {
  const processo = spawn(JANELA_MINIMA, ['--ficar'], { env: { ...process.env, ...inject('ambienteProduto') }, stdio: ['ignore', 'pipe', 'ignore'] });
  try {
    await new Promise<void>((aceitar, recusar) => {
      processo.stdout!.once('data', () => aceitar());
      processo.once('exit', () => recusar(new Error('a janela mínima não carregou')));
    });
    await new Promise((pronto) => setTimeout(pronto, 3000));
    return memoria([processo.pid!, ...(await descendentes(processo.pid!))]);
  } finally {
    processo.kill('SIGTERM');
  }
}

async function janelaMinima(): Promise<number> {
  const processo = spawn(JANELA_MINIMA, [], { env: { ...process.env, ...inject('ambienteProduto') }, stdio: ['ignore', 'pipe', 'ignore'] });
  const inicio = inicioDoProcesso(processo.pid!);
  const linha = await new Promise<string>((aceitar, recusar) => {
    let texto = '';
    processo.stdout!.on('data', (b: Buffer) => (texto += b.toString()));
    processo.once('exit', () => (texto.trim() ? aceitar(texto.trim()) : recusar(new Error('a janela mínima não carregou'))));
  });
  return Number(linha) / 1000 - inicio;
}

it('medidas de desempenho', { timeout: 3600000 }, async () => {
  const dia = hoje();
  const base = temporaria('quintabel-medida-');
  const t0 = performance.now();
  execFileSync(GERADOR, [base, '--semente', '1', '--hoje', dia]);
  anotar('gerar o banco (10 000 clientes, 100 000 vendas…)', ms(performance.now() - t0), '—', '< 60 s', performance.now() - t0 < 60000);
  const banco = join(base, 'quintabel.db');

  const consultas = await capturarConsultas(banco, dia);

  // Start: the minimal window and the program, alternated, medians.
  const minimos: number[] = [];
  const programa: number[] = [];
  for (let i = 0; i < 3; i++) {
    minimos.push(await janelaMinima());
    const dados = temporaria('quintabel-medida-inicio-');
    copyFileSync(banco, join(dados, 'quintabel.db'));
    const p = await abrirProduto({ dados });
    const inicio = inicioDoProcesso(pidDoPrograma(dados));
    await p.driver.wait(async () => (await p.driver.findElements(By.xpath("//main//*[text()='A receber']"))).length > 0, 120000);
    // The first frame stamped after the card appears; a frame is about 16 ms at most.
    const agora = await p.driver.executeAsyncScript<number>(
      'const fim = arguments[0]; requestAnimationFrame(() => fim(performance.timeOrigin + performance.now()));',
    );
    programa.push(agora - inicio);
    await p.fechar();
  }
  const razao = mediana(programa) / mediana(minimos);
  anotar(
    'início até o painel com dados',
    ms(mediana(programa)),
    `janela WebKitGTK mínima ${ms(mediana(minimos))}`,
    `≤ 1,15× (${razao.toFixed(2)}×)`,
    razao <= 1.15,
  );

  const dados = temporaria('quintabel-medida-dados-');
  copyFileSync(banco, join(dados, 'quintabel.db'));
  const p = await abrirProduto({ dados });
  try {
    const { driver } = p;
    await driver.manage().setTimeouts({ script: 600000 });
    await driver.wait(async () => (await driver.findElements(By.xpath("//main//*[text()='A receber']"))).length > 0, 120000);
    await driver.sleep(3000);

    const pid = pidDoPrograma(dados);
    const mem = memoria([pid, ...(await descendentes(pid))]);
    const minima = await memoriaDaJanelaMinima();
    anotar(
      'memória no painel (programa + processos web)',
      `RSS ${mb(mem.rss)}, PSS ${mb(mem.pss)}`,
      `janela WebKitGTK mínima: RSS ${mb(minima.rss)}, PSS ${mb(minima.pss)}`,
      `medida (PSS ${(mem.pss / minima.pss).toFixed(2)}×)`,
      undefined,
    );

    // The bridge against the sqlite3 shell on the same file and query.
    const vendas = consultas.find((c) => c.rotulo === PONTE)!;
    const query = `${vendas.query} LIMIT 10000`;
    const ponte = await selectNaPagina(driver, query, vendas.values, 7);
    const shell: number[] = [];
    for (let i = 0; i < 7; i++) {
      const t = performance.now();
      execFileSync('sqlite3', ['-json', banco, comLiterais(query, vendas.values)], { maxBuffer: 1 << 28, stdio: ['ignore', 'ignore', 'inherit'] });
      shell.push(performance.now() - t);
    }
    const r = mediana(ponte.tempos) / mediana(shell);
    anotar(
      `ponte: select de ${ponte.linhas} linhas da lista de vendas (${mb(ponte.bytes * 2)} de texto)`,
      ms(mediana(ponte.tempos)),
      `sqlite3 -json ${ms(mediana(shell))}`,
      `≤ 1,5× (${r.toFixed(2)}×)`,
      r <= 1.5,
    );
    // Where the bridge's time goes: the text's arrival (query, its JSON written by the host,
    // the channel between the processes) and the page's JSON.parse of it.
    const leitura = mediana(ponte.leituras);
    anotar('ponte: da mediana, o texto chegando à página', ms(mediana(ponte.tempos) - leitura), '—', 'medida');
    anotar('ponte: da mediana, o JSON.parse na página', ms(leitura), '—', 'medida');

    for (const c of consultas.filter((c) => c.rotulo !== PONTE)) {
      const m = await selectNaPagina(driver, c.query, c.values, VEZES);
      const t = mediana(m.tempos);
      anotar(`consulta ${c.rotulo} (${m.linhas} linhas)`, ms(t), '—', '≤ 50 ms', t <= 50);
      const plano = await p.consultar(`EXPLAIN QUERY PLAN ${c.query}`, c.values);
      planos.push(`- ${c.rotulo}: ${plano.map((l) => String(l.detail)).join(' / ')}`);
    }

    // Screens: from a click in the side bar, or a key in a search, to the frame that paints the data.
    const aberturas: [string, string, string][] = [
      ['Clientes', 'main tbody tr', ''],
      ['Painel', 'main', 'A receber'],
      ['Parcelas', 'main tbody tr', ''],
      ['Clientes', 'main tbody tr', ''],
    ];
    const tempos = new Map<string, Medido[]>();
    for (let i = 0; i < 3; i++) {
      for (const [pagina, seletor, texto] of aberturas) {
        // A screen that takes seconds is measured once: the run stays within minutes.
        if ((tempos.get(pagina) ?? []).some((m) => m.t > 2000)) continue;
        const m = await irPara(p, pagina, seletor, texto);
        tempos.set(pagina, [...(tempos.get(pagina) ?? []), m]);
        await driver.sleep(1500);
      }
    }
    for (const [pagina, lista] of tempos) {
      const t = mediana(lista.map((m) => m.t));
      anotar(`abrir ${pagina} até os dados pintados`, ms(t), '—', '≤ 250 ms', t <= 250);
      anotar(`abrir ${pagina}: a amostra mediana`, medianaComPedidos(lista), '—', 'medida');
    }

    const buscas: [string, string][] = [
      ['Clientes', 'Buscar por nome, documento, telefone, e-mail ou cidade…'],
      ['Vendas', 'Cliente, nº da venda ou item…'],
    ];
    for (const [pagina, placeholder] of buscas) {
      await driver.findElement(By.xpath(`//aside//button[normalize-space()='${pagina}']`)).click();
      // The page before may have had rows too: its search box tells the new page is there.
      await driver.wait(async () => (await driver.findElements(By.css(`input[placeholder="${placeholder}"]`))).length > 0, 300000);
      await driver.wait(async () => (await driver.findElements(By.css('main tbody tr'))).length > 0, 300000);
      const lista: Medido[] = [];
      for (let i = 0; i < 3 && !lista.some((m) => m.t > 2000); i++) lista.push(await digitar(p, placeholder, 'z', 'main tbody'));
      const t = mediana(lista.map((m) => m.t));
      anotar(`tecla na busca de ${pagina} até as linhas pintadas`, ms(t), 'espera de 120 ms', '≤ 200 ms', t <= 200);
      anotar(`tecla na busca de ${pagina}: a amostra mediana`, medianaComPedidos(lista), '—', 'medida');
    }
  } finally {
    await p.fechar();
  }

  // The receipt of a sale with 300 items and 120 installments, built as the page builds it.
  const recibo = temporaria('quintabel-medida-recibo-');
  copyFileSync(banco, join(recibo, 'quintabel.db'));
  const servidor = await iniciarServidor({ dados: recibo });
  try {
    const itens = Array.from({ length: 300 }, (_, i) => ({
      quantidade: 1 + (i % 3),
      descricao: `Peça de reposição nº ${i + 1}`,
      valor_unitario: 10 + (i % 50),
      subtotal: (1 + (i % 3)) * (10 + (i % 50)),
    }));
    const id = await salvarVenda({
      clienteId: 1,
      dataVenda: dia,
      itens,
      forma: 'parcelado',
      meio: 'Boleto',
      observacao: '',
      entrada: 0,
      parcelas: 120,
      primeiroVencimento: somarDias(dia, 30),
      recalcular: true,
    });
    const t = await tempoDoDocumento(() => gerarRecibo(id));
    anotar('recibo com 300 itens e 120 parcelas (Node)', ms(t), '—', '≤ 300 ms', t <= 300);

    // The booklet of the same sale: 40 pages, each slip with its own Pix code.
    const aviso = await salvarPix({ tipo: 'email', chave: 'caixa@loja.com.br', nome: 'Loja Medida', cidade: 'Sao Paulo' });
    if (aviso !== null) throw new Error(aviso);
    const tCarne = await tempoDoDocumento(() => gerarCarne(id));
    anotar('carnê de 120 parcelas com Pix, 40 páginas (Node)', ms(tCarne), '—', '≤ 1 s', tCarne <= 1000);
  } finally {
    await servidor.parar();
  }

  const despojado = join(temporaria('quintabel-medida-strip-'), 'quintabel');
  execFileSync('strip', ['-o', despojado, PROGRAMA]);
  const tamanho = statSync(despojado).size;
  anotar('executável sem símbolos', mb(tamanho), `com depuração ${mb(statSync(PROGRAMA).size)}`, '≤ 4 MB', tamanho <= 4 * 1048576);

  imprimirTabela();
});
