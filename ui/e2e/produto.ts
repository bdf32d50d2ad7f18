// The product itself, driven in the engine the suite runs in. In WebKit,
// WebKitWebDriver starts build/quintabel in its automation mode; in Chromium,
// chromedriver opens the loopback server's page as the Windows edition shows
// it in Edge. Both on the suite's Xvfb screen, with temporary data and
// documents folders and dialogs and shell operations replaced by the test
// double. One driver per program, so each program can get its own clock.

import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Builder, type WebDriver } from 'selenium-webdriver';
import { inject, it } from 'vitest';
import { iniciarServidor } from '../testes/servidor';
import { CHROMIUM, DRIVER, DRIVER_CHROMIUM, FAKETIME, PROGRAMA } from './caminhos';
import { comPrazo, descendentes, esperar, iniciarDriver, matarGrupo, PRAZO } from './processos';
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

/** Seconds to add to the real clock so that it reads `relogio` now and runs on from there. */
function deslocamento(relogio: string): number {
  const partes = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)$/.exec(relogio);
  if (!partes) throw new Error(`relogio deve ser 'YYYY-MM-DD HH:MM:SS': ${relogio}`);
  const [ano, mes, dia, hora, minuto, segundo] = partes.slice(1).map(Number);
  const alvo = new Date(ano, mes - 1, dia, hora, minuto, segundo);
  if (alvo.getMonth() !== mes - 1 || alvo.getDate() !== dia) throw new Error(`relogio não é uma data: ${relogio}`);
  return Math.round((alvo.getTime() - Date.now()) / 1000);
}

/**
 * Moves the page's `Date` by `segundos`, before any of the page's own code runs.
 * Chromium's page processes under libfaketime crawl (every timer goes through it),
 * so the page gets its clock from this script while the server keeps libfaketime.
 */
function relogioDaPagina(segundos: number): string {
  return `(() => {
    const DataReal = Date;
    const desvio = ${segundos * 1000};
    function Data(...partes) {
      if (!new.target) return new DataReal(DataReal.now() + desvio).toString();
      return Reflect.construct(DataReal, partes.length === 0 ? [DataReal.now() + desvio] : partes, new.target);
    }
    Data.prototype = DataReal.prototype;
    Data.now = () => DataReal.now() + desvio;
    Data.parse = DataReal.parse;
    Data.UTC = DataReal.UTC;
    Object.defineProperty(DataReal.prototype, 'constructor', { value: Data, writable: true, configurable: true });
    globalThis.Date = Data;
  })();`;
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

/**
 * A new session on the WebDriver service at `url`, which starts the program or the browser. A
 * start that never answers fails here, with the driver's output, rather than holding the test
 * until its own time-out says nothing.
 */
function sessaoEm(url: string, capacidades: Record<string, unknown>): Promise<WebDriver> {
  const sessao = new Builder().disableEnvironmentOverrides().usingServer(url).withCapabilities(capacidades).build();
  return comPrazo(Promise.resolve(sessao), 'o WebDriver não abriu a sessão', 2 * PRAZO);
}

/** Gives the session its script time-out and waits until the page at `inicio` has loaded. */
async function esperarPagina(driver: WebDriver, inicio: string, falta: string): Promise<void> {
  await driver.manage().setTimeouts({ script: PRAZO });
  await driver.wait(
    async () => (await driver.getCurrentUrl()).startsWith(inicio) &&
      (await driver.executeScript('return document.readyState')) === 'complete',
    PRAZO,
    falta,
  );
}

interface Sessao {
  driver: WebDriver;
  responderDialogo: Produto['responderDialogo'];
  operacoesShell: Produto['operacoesShell'];
  consultar: Produto['consultar'];
  /** Ends the session; answers false when something had to be killed. */
  encerrar(): Promise<boolean>;
}

interface Pastas {
  dados: string;
  documentos: string;
  /** A fresh temporary folder, deleted with the others when the product closes. */
  temporaria(prefixo: string): Promise<string>;
}

/** The WebDriver service in its process group, ended with the test process if a run is cut short. */
async function servicoVigiado(binario: string, ambiente: Record<string, string>) {
  const servico = await iniciarDriver(binario, ambiente);
  const aoSair = () => matarGrupo(servico.processo);
  process.once('exit', aoSair);
  return {
    ...servico,
    /** Waits for the processes below the service to end, then ends the group; answers whether they ended by themselves. */
    terminar: async () => {
      const fechou = await esperar(async () => (await descendentes(servico.processo.pid!)).length === 0, PRAZO, 200);
      matarGrupo(servico.processo);
      process.removeListener('exit', aoSair);
      return fechou;
    },
  };
}

/** The desktop program in its automation mode under WebKitWebDriver. */
async function abrirNoPrograma(ambiente: Record<string, string>, pastas: Pastas): Promise<Sessao> {
  const servico = await servicoVigiado(DRIVER, ambiente);
  let driver: WebDriver;
  try {
    driver = await sessaoEm(servico.url, {
      browserName: 'Quintabel',
      'webkitgtk:browserOptions': {
        binary: PROGRAMA,
        args: ['--automacao', '--dados', pastas.dados, '--documentos', pastas.documentos],
      },
    });
    await esperarPagina(driver, 'quintabel://app/', 'a página do programa não carregou');
  } catch (erro) {
    await servico.terminar();
    throw new Error(`o programa não abriu sob o WebKitWebDriver: ${String(erro)}\n${servico.saida()}`);
  }
  return {
    driver,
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
    encerrar: async () => {
      try {
        await driver.quit();
      } catch {
        // a session already gone still leaves the processes to check
      }
      return servico.terminar();
    },
  };
}

/**
 * The loopback server's page in Chromium under chromedriver, in an app window of
 * the Windows edition's size, as Edge shows it there. A faked clock goes to the
 * server through libfaketime and to the page through a script of its own.
 */
async function abrirNoChromium(
  ambiente: Record<string, string>,
  relogio: Record<string, string>,
  segundos: number | undefined,
  idioma: string,
  pastas: Pastas,
): Promise<Sessao> {
  const servidor = await iniciarServidor({ dados: pastas.dados, documentos: pastas.documentos, ambiente: relogio });
  let servico: Awaited<ReturnType<typeof servicoVigiado>>;
  try {
    servico = await servicoVigiado(DRIVER_CHROMIUM, ambiente);
  } catch (erro) {
    await servidor.matar();
    throw erro;
  }
  const endereco = `${servidor.url}/?token=${servidor.token}`;
  let driver: WebDriver;
  try {
    driver = await sessaoEm(servico.url, {
      browserName: 'chrome',
      'goog:chromeOptions': {
        binary: CHROMIUM,
        args: [
          // The window opens on the server's origin without the token, so that the
          // page's clock is in place before the page itself first loads.
          `--app=${servidor.url}/`,
          '--window-size=1366,820',
          '--window-position=0,0',
          `--lang=${idioma}`,
          `--user-data-dir=${await pastas.temporaria('quintabel-chromium-')}`,
          '--no-sandbox',
          '--disable-gpu',
          '--no-first-run',
          '--no-default-browser-check',
          '--disable-background-networking',
          '--disable-component-update',
          '--disable-sync',
        ],
        prefs: { intl: { accept_languages: idioma } },
      },
    });
    if (segundos !== undefined) {
      const sessao = (await driver.getSession()).getId();
      const resposta = await fetch(`${servico.url}/session/${sessao}/goog/cdp/execute`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ cmd: 'Page.addScriptToEvaluateOnNewDocument', params: { source: relogioDaPagina(segundos) } }),
      });
      if (!resposta.ok) throw new Error(`o Chromium recusou o relógio da página: ${await resposta.text()}`);
    }
    await driver.get(endereco);
    await esperarPagina(driver, servidor.url, 'a página do servidor não carregou');
  } catch (erro) {
    await servico.terminar();
    await servidor.matar();
    throw new Error(`a página não abriu no Chromium: ${String(erro)}\n${servico.saida()}`);
  }
  return {
    driver,
    responderDialogo: (resposta) => servidor.responderDialogo(resposta),
    operacoesShell: async () => (await servidor.chamadasShell()) as Array<Record<string, unknown>>,
    consultar: async (sql, parametros = []) => {
      const resposta = await fetch(`${servidor.url}/api`, {
        method: 'POST',
        headers: { 'X-Quintabel-Token': servidor.token, 'Content-Type': 'application/json' },
        body: JSON.stringify({ tipo: 'sql', op: 'select', db: 'sqlite:quintabel.db', query: sql, values: parametros }),
      });
      if (!resposta.ok) throw new Error(`o servidor recusou a consulta (HTTP ${resposta.status})`);
      const corpo = (await resposta.json()) as { ok?: Array<Record<string, unknown>>; erro?: unknown };
      if (corpo.erro !== undefined && corpo.erro !== null) {
        throw new Error(typeof corpo.erro === 'string' ? corpo.erro : JSON.stringify(corpo.erro));
      }
      return corpo.ok ?? [];
    },
    encerrar: async () => {
      try {
        await driver.quit();
      } catch {
        // a session already gone still leaves the processes to check
      }
      const fechou = await servico.terminar();
      await servidor.parar();
      return fechou;
    },
  };
}

export async function abrirProduto(opcoes: OpcoesProduto = {}): Promise<Produto> {
  const ambienteSuite = inject('ambienteProduto');
  if (!ambienteSuite) throw new Error('abrirProduto só roda na suíte do produto (npm run e2e-produto)');
  const ambiente: Record<string, string> = { PATH: process.env.PATH ?? '/usr/bin:/bin', ...ambienteSuite };
  // An offset rather than a start time, so the program and the engine's processes,
  // started at different moments, read the same clock.
  const segundos = opcoes.relogio === undefined ? undefined : deslocamento(opcoes.relogio);
  const relogio: Record<string, string> =
    segundos === undefined
      ? {}
      : {
          LD_PRELOAD: FAKETIME,
          FAKETIME: `${segundos < 0 ? '-' : '+'}${Math.abs(segundos)}s`,
          FAKETIME_DONT_FAKE_MONOTONIC: '1',
          // Files keep the times they were written at, as on a computer whose clock reads that day:
          // otherwise the offset would move every file's modification time too.
          NO_FAKE_STAT: '1',
        };
  const temporarias: string[] = [];
  const temporaria = async (prefixo: string) => {
    temporarias.push(await mkdtemp(join(tmpdir(), prefixo)));
    return temporarias[temporarias.length - 1];
  };
  const apagarTemporarias = async () => {
    for (const pasta of temporarias) await rm(pasta, { recursive: true, force: true });
  };
  const pastas: Pastas = {
    dados: opcoes.dados ?? (await temporaria('quintabel-dados-')),
    documentos: opcoes.documentos ?? (await temporaria('quintabel-documentos-')),
    temporaria,
  };
  const motor = inject('motorProduto');

  let sessao: Sessao;
  try {
    sessao =
      motor.nome === 'webkit'
        ? await abrirNoPrograma({ ...ambiente, ...relogio }, pastas)
        : await abrirNoChromium(ambiente, relogio, segundos, motor.idioma, pastas);
  } catch (erro) {
    await apagarTemporarias();
    throw erro;
  }
  const { driver } = sessao;

  return {
    driver,
    dados: pastas.dados,
    documentos: pastas.documentos,
    responderDialogo: sessao.responderDialogo,
    operacoesShell: sessao.operacoesShell,
    consultar: sessao.consultar,
    log: async () => {
      try {
        return (await readFile(join(pastas.dados, 'diagnostico.log'), 'utf8')).split('\n').filter((linha) => linha !== '');
      } catch (erro) {
        if ((erro as NodeJS.ErrnoException).code === 'ENOENT') return [];
        throw erro;
      }
    },
    captura: async (caminho) => {
      // The engine's screenshot waits for the next frame, and an idle page
      // draws none: a near-transparent pixel changing every few milliseconds
      // keeps frames coming until the picture is taken.
      await driver.executeScript(`
        const ponto = document.createElement('div');
        ponto.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
        document.body.append(ponto);
        let vez = 0;
        const relogio = setInterval(() => { ponto.style.opacity = String((vez++ % 2) / 100); }, 16);
        window.__pararCaptura = () => { clearInterval(relogio); ponto.remove(); };`);
      try {
        await writeFile(caminho, Buffer.from(await driver.takeScreenshot(), 'base64'));
      } finally {
        await driver.executeScript('window.__pararCaptura?.()');
      }
    },
    fechar: async () => {
      const fechou = await sessao.encerrar();
      await apagarTemporarias();
      if (!fechou) throw new Error('o programa não fechou depois do fim da sessão e foi terminado à força');
    },
  };
}

/**
 * A test that needs what only the desktop program has (its quintabel:// page, its
 * window.webkit channel, its window and restart): it runs in the WebKit run only.
 */
export const soNoPrograma = it.skipIf(inject('motorProduto').nome !== 'webkit');

/** The language the page's engine reports: Brazilian in the desktop program whatever the desktop's, the browser's own in Chromium. */
export function idiomaDoMotor(): string {
  const motor = inject('motorProduto');
  return motor.nome === 'webkit' ? 'pt-BR' : motor.idioma;
}

/** First run done with a fixed company (name "Oficina Teste"), lands on the frame. */
export async function passarPrimeiroUso(p: Produto): Promise<void> {
  await esperarTexto(p.driver, 'Vamos configurar sua empresa');
  await preencher(await campo(p.driver, 'Nome da empresa *'), 'Oficina Teste');
  await (await botao(p.driver, 'Começar a usar')).click();
  await esperarTexto(p.driver, 'Bem-vindo!');
  await esperarTexto(p.driver, 'Oficina Teste', { dentro: 'aside' });
}

/** The log's texts without their timestamps. */
export async function textosDoLog(p: Produto): Promise<string[]> {
  return (await p.log()).map((linha) => linha.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d {2}/, ''));
}

/** Waits until a log text equal to (or matching) `esperada` is written; returns the texts. */
export async function esperarNoLog(p: Produto, esperada: string | RegExp, prazo = 20000): Promise<string[]> {
  let textos: string[] = [];
  await p.driver.wait(
    async () => {
      textos = await textosDoLog(p);
      return textos.some((t) => (typeof esperada === 'string' ? t === esperada : esperada.test(t)));
    },
    prazo,
    `o log não mostrou ${String(esperada)}`,
  );
  return textos;
}
