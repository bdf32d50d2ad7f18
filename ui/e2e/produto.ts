// The product itself, driven in its own engine: WebKitWebDriver starts
// build/quintabel in its automation mode on the suite's Xvfb screen, with
// temporary data and documents folders and dialogs and shell operations
// replaced by the test double. One driver per program, so each program can
// get its own clock.

import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Builder, type WebDriver } from 'selenium-webdriver';
import { inject } from 'vitest';
import { DRIVER, FAKETIME, PROGRAMA } from './caminhos';
import { botao, campo, esperarTexto, preencher } from './tela';

export interface OpcoesProduto {
  /** Data folder (a fresh temporary folder when absent). */
  dados?: string;
  /** Documents base folder (a fresh temporary folder when absent). */
  documentos?: string;
  /** 'YYYY-MM-DD HH:MM:SS' local time: the clock the program (host and page) sees; it keeps running from there. */
  relogio?: string;
}

export interface Produto {
  driver: WebDriver;
  dados: string;
  documentos: string;
  /** Queues the answer of the next file dialog: a path, or null (cancel). */
  responderDialogo(resposta: string | null): Promise<void>;
  /** Shell operations made so far, in the loopback double's format:
   *  {op:'abrir_arquivo', caminho} | {op:'abrir_endereco', endereco} | {op:'mostrar_na_pasta', caminhos}. */
  operacoesShell(): Promise<Array<Record<string, unknown>>>;
  /** Runs a SELECT (or a write) through the product's own SQL bridge; rows as objects. */
  consultar(sql: string, parametros?: unknown[]): Promise<Array<Record<string, unknown>>>;
  /** Lines of diagnostico.log so far, as written ("YYYY-MM-DD HH:MM:SS  text"). */
  log(): Promise<string[]>;
  /** Screenshot of the window as PNG at this path. */
  captura(caminho: string): Promise<void>;
  /** Ends the session, which closes the window as a user would; fails when the program had to be killed. */
  fechar(): Promise<void>;
}

/** Generous: the suite shares two cores with builds and other suites. */
const PRAZO = 30000;

function portaLivre(): Promise<number> {
  return new Promise((aceitar, recusar) => {
    const servidor = createServer();
    servidor.once('error', recusar);
    servidor.listen(0, '127.0.0.1', () => {
      const endereco = servidor.address();
      servidor.close(() => (typeof endereco === 'object' && endereco ? aceitar(endereco.port) : recusar(new Error('sem porta'))));
    });
  });
}

async function esperar(condicao: () => Promise<boolean>, prazo: number, intervalo = 100): Promise<boolean> {
  const fim = Date.now() + prazo;
  while (Date.now() < fim) {
    if (await condicao()) return true;
    await new Promise((pronto) => setTimeout(pronto, intervalo));
  }
  return condicao();
}

/** Every process below `raiz`, children before their parents' siblings. */
export async function descendentes(raiz: number): Promise<number[]> {
  const pais = new Map<number, number>();
  for (const nome of await readdir('/proc')) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const estado = await readFile(`/proc/${nome}/stat`, 'utf8');
      // The command name in parentheses may itself hold spaces and parentheses.
      const campos = estado.slice(estado.lastIndexOf(')') + 2).split(' ');
      pais.set(Number(nome), Number(campos[1]));
    } catch {
      // the process ended while the list was read
    }
  }
  const achados: number[] = [];
  const procurar = (pai: number) => {
    for (const [pid, ppid] of pais) {
      if (ppid === pai) {
        achados.push(pid);
        procurar(pid);
      }
    }
  };
  procurar(raiz);
  return achados;
}

function vivo(processo: ChildProcess): boolean {
  return processo.exitCode === null && processo.signalCode === null;
}

/** FAKETIME offset that makes the clock read `relogio` now and run on from there. */
function deslocamento(relogio: string): string {
  const partes = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)$/.exec(relogio);
  if (!partes) throw new Error(`relogio deve ser 'YYYY-MM-DD HH:MM:SS': ${relogio}`);
  const [ano, mes, dia, hora, minuto, segundo] = partes.slice(1).map(Number);
  const alvo = new Date(ano, mes - 1, dia, hora, minuto, segundo);
  if (alvo.getMonth() !== mes - 1 || alvo.getDate() !== dia) throw new Error(`relogio não é uma data: ${relogio}`);
  const segundos = Math.round((alvo.getTime() - Date.now()) / 1000);
  return `${segundos < 0 ? '-' : '+'}${Math.abs(segundos)}s`;
}

interface Driver {
  processo: ChildProcess;
  url: string;
  saida: () => string;
}

async function iniciarDriver(ambiente: Record<string, string>): Promise<Driver> {
  for (let tentativa = 1; ; tentativa++) {
    const porta = await portaLivre();
    // Its own process group, so the program and WebKit's helper processes it
    // starts can be ended together whatever happens to the test.
    const processo = spawn(DRIVER, [`--port=${porta}`], { env: ambiente, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    let saida = '';
    processo.stdout?.on('data', (parte: Buffer) => (saida += parte.toString()));
    processo.stderr?.on('data', (parte: Buffer) => (saida += parte.toString()));
    const url = `http://127.0.0.1:${porta}`;
    const pronto = await esperar(async () => {
      if (!vivo(processo)) return true;
      try {
        return ((await (await fetch(`${url}/status`)).json()) as { value?: { ready?: boolean } }).value?.ready === true;
      } catch {
        return false;
      }
    }, PRAZO);
    if (pronto && vivo(processo)) return { processo, url, saida: () => saida };
    if (vivo(processo)) process.kill(-processo.pid!, 'SIGKILL');
    // Another process may have taken the port between the check and the start.
    if (tentativa === 3) throw new Error(`WebKitWebDriver não ficou pronto: ${saida.trim()}`);
  }
}

function matarGrupo(processo: ChildProcess) {
  try {
    process.kill(-processo.pid!, 'SIGKILL');
  } catch {
    // the group is already gone
  }
}

async function pedirAoCanal<T>(driver: WebDriver, canal: string, pedido: unknown): Promise<T> {
  const texto = await driver.executeScript<string>(
    `return window.webkit.messageHandlers[arguments[0]].postMessage(arguments[1]);`,
    canal,
    JSON.stringify(pedido),
  );
  return JSON.parse(texto) as T;
}

// The host's failure texts arrive as a script error; the test gets the text.
function semEmbrulho(erro: unknown): Error {
  if (erro instanceof Error && erro.name === 'JavascriptError') {
    return new Error(erro.message.replace(/^javascript error: /, ''));
  }
  return erro instanceof Error ? erro : new Error(String(erro));
}

export async function abrirProduto(opcoes: OpcoesProduto = {}): Promise<Produto> {
  const ambienteSuite = inject('ambienteProduto');
  if (!ambienteSuite) throw new Error('abrirProduto só roda na suíte do produto (npm run e2e-produto)');
  const temporarias: string[] = [];
  const temporaria = async (prefixo: string) => {
    temporarias.push(await mkdtemp(join(tmpdir(), prefixo)));
    return temporarias[temporarias.length - 1];
  };
  const dados = opcoes.dados ?? (await temporaria('quintabel-dados-'));
  const documentos = opcoes.documentos ?? (await temporaria('quintabel-documentos-'));

  const ambiente: Record<string, string> = { PATH: process.env.PATH ?? '/usr/bin:/bin', ...ambienteSuite };
  if (opcoes.relogio !== undefined) {
    // An offset rather than a start time, so the program and WebKit's processes,
    // started at different moments, read the same clock.
    Object.assign(ambiente, {
      LD_PRELOAD: FAKETIME,
      FAKETIME: deslocamento(opcoes.relogio),
      FAKETIME_DONT_FAKE_MONOTONIC: '1',
    });
  }

  const servico = await iniciarDriver(ambiente);
  const aoSair = () => matarGrupo(servico.processo);
  process.once('exit', aoSair);
  const limpar = async () => {
    matarGrupo(servico.processo);
    process.removeListener('exit', aoSair);
    for (const pasta of temporarias) await rm(pasta, { recursive: true, force: true });
  };

  let driver: WebDriver;
  try {
    driver = await new Builder()
      .disableEnvironmentOverrides()
      .usingServer(servico.url)
      .withCapabilities({
        browserName: 'Quintabel',
        'webkitgtk:browserOptions': {
          binary: PROGRAMA,
          args: ['--automacao', '--dados', dados, '--documentos', documentos],
        },
      })
      .build();
    await driver.manage().setTimeouts({ script: PRAZO });
    await driver.wait(
      async () => (await driver.getCurrentUrl()).startsWith('quintabel://app/') &&
        (await driver.executeScript('return document.readyState')) === 'complete',
      PRAZO,
      'a página do programa não carregou',
    );
  } catch (erro) {
    await limpar();
    throw new Error(`o programa não abriu sob o WebKitWebDriver: ${String(erro)}\n${servico.saida()}`);
  }

  return {
    driver,
    dados,
    documentos,
    responderDialogo: async (resposta) => {
      await pedirAoCanal(driver, 'quintabel_teste', { op: 'dialogo', resposta });
    },
    operacoesShell: () => pedirAoCanal(driver, 'quintabel_teste', { op: 'shell' }),
    consultar: async (sql, parametros = []) => {
      try {
        return await pedirAoCanal(driver, 'quintabel', {
          tipo: 'sql',
          op: 'select',
          db: 'sqlite:quintabel.db',
          query: sql,
          values: parametros,
        });
      } catch (erro) {
        throw semEmbrulho(erro);
      }
    },
    log: async () => {
      try {
        return (await readFile(join(dados, 'diagnostico.log'), 'utf8')).split('\n').filter((linha) => linha !== '');
      } catch (erro) {
        if ((erro as NodeJS.ErrnoException).code === 'ENOENT') return [];
        throw erro;
      }
    },
    captura: async (caminho) => {
      await writeFile(caminho, Buffer.from(await driver.takeScreenshot(), 'base64'));
    },
    fechar: async () => {
      const raiz = servico.processo.pid!;
      try {
        await driver.quit();
      } catch {
        // a session already gone still leaves the processes to check below
      }
      const fechou = await esperar(async () => (await descendentes(raiz)).length === 0, PRAZO, 200);
      await limpar();
      if (!fechou) throw new Error('o programa não fechou depois do fim da sessão e foi terminado à força');
    },
  };
}

/** First run done with a fixed company (name "Oficina Teste"), lands on the frame. */
export async function passarPrimeiroUso(p: Produto): Promise<void> {
  await esperarTexto(p.driver, 'Vamos configurar sua empresa');
  await preencher(await campo(p.driver, 'Nome da empresa *'), 'Oficina Teste');
  await (await botao(p.driver, 'Começar a usar')).click();
  await esperarTexto(p.driver, 'Bem-vindo!');
  await esperarTexto(p.driver, 'Oficina Teste', { dentro: 'aside' });
}
