// Starts the loopback server on temporary folders and points the host link at
// it, so integration tests run the data layer against the real SQL bridge.
// Vitest gives every test file its own module graph: one server per file
// (beforeAll / afterAll).

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { usarServidor } from '../data/ponte';
import { paraWindows } from './windows/caminhos';

export const BINARIO = resolve(dirname(fileURLToPath(import.meta.url)), '../../build/quintabel-servidor');

/** The tests run against the Windows program under Wine (scripts/testar-interface-windows). */
export const CONTRA_O_WINDOWS = process.env.QUINTABEL_SERVIDOR_WINDOWS === '1';

/** A path as the program under test names it: a file the tests carry beside their code, too. */
export function comoOProgramaNomeia<T extends string | null>(caminho: T): T {
  return CONTRA_O_WINDOWS ? paraWindows(caminho) : caminho;
}

/** The system's own words for a failure, as the program under test gets them. */
export function textoDoSistema(textos: { linux: string; windows: string }): string {
  return CONTRA_O_WINDOWS ? textos.windows : textos.linux;
}

/**
 * Waits for a request that was in flight when its server was killed. Under Wine the Wine server
 * keeps a killed program's connections open for minutes, so there it is given up after a second:
 * what the request left behind is read from the files either way.
 */
export function aposAQueda(pedido: Promise<unknown>): Promise<unknown> {
  if (!CONTRA_O_WINDOWS) return pedido;
  return Promise.race([pedido, new Promise((pronto) => setTimeout(pronto, 1000))]);
}

/** Each start of the Windows program under Wine takes seconds: a long test gets more time there. */
export const PRAZO_DE_QUEDAS = CONTRA_O_WINDOWS ? 900_000 : 240_000;

export interface OpcoesServidor {
  dados?: string;
  documentos?: string;
  /**
   * Permissions bind the server as they bind a user: run as root, it starts without the
   * capabilities that let root write into read-only folders and files.
   */
  comoUsuario?: boolean;
  /** Variables added to the server's environment (a faked clock). */
  ambiente?: Record<string, string>;
}

export interface ServidorDeTeste {
  url: string;
  token: string;
  dados: string;
  documentos: string;
  processo: ChildProcess;
  /** Asks the program to end (SIGTERM; the Windows program by closing its window), then waits for it to end. */
  parar(): Promise<void>;
  /** SIGKILL, then waits for the process to end. */
  matar(): Promise<void>;
  /** Queues the answer of the next file dialog (null answers as a cancel). */
  responderDialogo(resposta: string | null): Promise<void>;
  /** The shell operations made so far. */
  chamadasShell(): Promise<unknown[]>;
  /** The diagnostics log as it is now ('' before its first line). */
  lerLog(): Promise<string>;
  /**
   * Caps the size of every file the running server writes, as a full disk does (a write
   * crossing the cap is cut short, one past it fails); null lifts the cap.
   */
  limitarArquivos(bytes: number | null): void;
}

const PRIMEIRA_LINHA = /^(http:\/\/127\.0\.0\.1:\d+)\/\?token=([0-9A-Za-z]+)$/;

function primeiraLinha(processo: ChildProcess): Promise<string> {
  return new Promise((aceitar, recusar) => {
    let erros = '';
    processo.stderr?.on('data', (parte: Buffer) => (erros += parte.toString()));
    const linhas = createInterface({ input: processo.stdout! });
    const falhar = (motivo: string) => {
      linhas.close();
      recusar(new Error(`quintabel-servidor ${motivo}${erros ? `: ${erros.trim()}` : ''}`));
    };
    linhas.once('line', (linha) => {
      linhas.close();
      processo.stdout?.resume();
      aceitar(linha.trim());
    });
    processo.once('error', (erro) => falhar(`não iniciou (${erro.message})`));
    // 'exit' can come before the last of what the program wrote to stderr has been read: its
    // reason is waited for, briefly, as a program that left a child holding stderr never closes it.
    processo.once('exit', (codigo, sinal) => {
      const motivo = `terminou antes de responder (${codigo ?? sinal})`;
      const prazo = setTimeout(() => falhar(motivo), 2000);
      const lido = () => {
        clearTimeout(prazo);
        falhar(motivo);
      };
      if (!processo.stderr || processo.stderr.readableEnded) lido();
      else processo.stderr.once('end', lido);
    });
  });
}

function esperarSaida(processo: ChildProcess): Promise<void> {
  if (processo.exitCode !== null || processo.signalCode !== null) return Promise.resolve();
  return new Promise((aceitar) => processo.once('exit', () => aceitar()));
}

function esperarFim(processo: ChildProcess, sinal: NodeJS.Signals): Promise<void> {
  const fim = esperarSaida(processo);
  processo.kill(sinal);
  return fim;
}

/**
 * Under Wine, loaded by a whole test run, a start has been seen to end at once, rarely and without
 * a word from the program; it is tried once more there, saying so. The Linux server gets no
 * second try.
 */
export async function iniciarServidor(opcoes: OpcoesServidor = {}): Promise<ServidorDeTeste> {
  if (!CONTRA_O_WINDOWS) return iniciarUmaVez(opcoes);
  try {
    return await iniciarUmaVez(opcoes);
  } catch (erro) {
    console.warn(`Wine: ${(erro as Error).message}; tentando de novo`);
    return iniciarUmaVez(opcoes);
  }
}

async function iniciarUmaVez(opcoes: OpcoesServidor): Promise<ServidorDeTeste> {
  if (!existsSync(BINARIO)) {
    throw new Error(`${BINARIO} não existe: run ./test or scripts/compilar first`);
  }
  const dados = opcoes.dados ?? (await mkdtemp(join(tmpdir(), 'quintabel-dados-')));
  const documentos = opcoes.documentos ?? (await mkdtemp(join(tmpdir(), 'quintabel-documentos-')));
  // The shell only sets what the server starts with and then becomes it (same process id):
  // a file size cap must fail the write, not end the process with SIGXFSZ.
  const semPoderDeRoot = opcoes.comoUsuario && process.getuid?.() === 0
    ? ['setpriv', '--bounding-set', '-dac_override,-dac_read_search,-fowner', '--inh-caps', '-all', '--']
    : [];
  const processo = spawn(
    '/bin/sh',
    ['-c', 'trap "" XFSZ; exec "$@"', 'sh', ...semPoderDeRoot, BINARIO, '--dados', dados, '--documentos', documentos],
    { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...opcoes.ambiente } },
  );
  // A test file that fails before afterAll must not leave a server running or
  // temporary folders behind.
  const temporarias = [opcoes.dados ? '' : dados, opcoes.documentos ? '' : documentos].filter(Boolean);
  process.once('exit', () => {
    processo.kill('SIGKILL');
    for (const pasta of temporarias) rmSync(pasta, { recursive: true, force: true });
  });
  const linha = await primeiraLinha(processo);
  const partes = PRIMEIRA_LINHA.exec(linha);
  if (!partes) {
    await esperarFim(processo, 'SIGKILL');
    throw new Error(`quintabel-servidor respondeu uma linha inesperada: ${linha}`);
  }
  const [, url, token] = partes;
  usarServidor(url, token);

  const cabecalhos = { 'X-Quintabel-Token': token, 'Content-Type': 'application/json' };
  const pedir = async (caminho: string, init: RequestInit = {}): Promise<unknown> => {
    const resposta = await fetch(url + caminho, { ...init, headers: cabecalhos });
    if (!resposta.ok) throw new Error(`${caminho}: HTTP ${resposta.status}`);
    return resposta.json();
  };

  return {
    url,
    token,
    dados,
    documentos,
    processo,
    // A signal ends the Windows program under Wine without closing its database: it is asked
    // to end as its user does, by closing its window.
    parar: CONTRA_O_WINDOWS
      ? async () => {
          const fim = esperarSaida(processo);
          await pedir('/teste/encerrar', { method: 'POST' });
          await fim;
        }
      : () => esperarFim(processo, 'SIGTERM'),
    matar: () => esperarFim(processo, 'SIGKILL'),
    responderDialogo: async (resposta) => {
      await pedir('/teste/dialogo', { method: 'POST', body: JSON.stringify({ resposta: comoOProgramaNomeia(resposta) }) });
    },
    chamadasShell: async () => (await pedir('/teste/shell')) as unknown[],
    limitarArquivos: (bytes) => {
      execFileSync('prlimit', ['--pid', String(processo.pid), `--fsize=${bytes ?? 'unlimited'}:unlimited`]);
    },
    lerLog: async () => {
      try {
        return await readFile(join(dados, 'diagnostico.log'), 'utf8');
      } catch (erro) {
        if ((erro as NodeJS.ErrnoException).code === 'ENOENT') return '';
        throw erro;
      }
    },
  };
}
