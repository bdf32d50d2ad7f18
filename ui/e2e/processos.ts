// The processes of the product-engine suite: the WebDriver service in a process
// group of its own (with the program or browser and the helpers it starts), the
// tree below a process, and the sockets a tree listens on.

import { spawn, type ChildProcess } from 'node:child_process';
import { readdir, readFile, readlink } from 'node:fs/promises';
import { createServer } from 'node:net';

/** Generous: the suite shares two cores with builds and other suites. */
export const PRAZO = 30000;

/** Polls `condicao` until it holds or `prazo` ms pass; answers whether it held. */
export async function esperar(condicao: () => Promise<boolean>, prazo = PRAZO, intervalo = 100): Promise<boolean> {
  const fim = Date.now() + prazo;
  while (Date.now() < fim) {
    if (await condicao()) return true;
    await new Promise((pronto) => setTimeout(pronto, intervalo));
  }
  return condicao();
}

/** `promessa`, or a failure saying `falta` once `prazo` ms pass without its answer. */
export function comPrazo<T>(promessa: Promise<T>, falta: string, prazo = PRAZO): Promise<T> {
  let relogio: NodeJS.Timeout | undefined;
  const vencido = new Promise<never>((_, recusar) => {
    relogio = setTimeout(() => recusar(new Error(`${falta} em ${prazo / 1000} s`)), prazo);
  });
  return Promise.race([promessa, vencido]).finally(() => clearTimeout(relogio));
}

function portaLivre(): Promise<number> {
  return new Promise((aceitar, recusar) => {
    const servidor = createServer();
    servidor.once('error', recusar);
    servidor.listen(0, '127.0.0.1', () => {
      const endereco = servidor.address();
      servidor.close(() =>
        typeof endereco === 'object' && endereco ? aceitar(endereco.port) : recusar(new Error('sem porta livre')),
      );
    });
  });
}

export function vivo(processo: ChildProcess): boolean {
  return processo.exitCode === null && processo.signalCode === null;
}

/** SIGKILL to the process group led by `processo` (started with `detached`). */
export function matarGrupo(processo: ChildProcess): void {
  try {
    process.kill(-processo.pid!, 'SIGKILL');
  } catch {
    // the group is already gone
  }
}

export interface ServicoDriver {
  processo: ChildProcess;
  url: string;
  /** What the driver printed so far. */
  saida(): string;
}

/** Starts a WebDriver service (`binario`) on a free loopback port and waits until it is ready. */
export async function iniciarDriver(binario: string, ambiente: Record<string, string>): Promise<ServicoDriver> {
  for (let tentativa = 1; ; tentativa++) {
    const porta = await portaLivre();
    const processo = spawn(binario, [`--port=${porta}`], { env: ambiente, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    let saida = '';
    processo.stdout?.on('data', (parte: Buffer) => (saida += parte.toString()));
    processo.stderr?.on('data', (parte: Buffer) => (saida += parte.toString()));
    const url = `http://127.0.0.1:${porta}`;
    const pronto = await esperar(async () => {
      if (!vivo(processo)) return true;
      try {
        const estado = (await (await fetch(`${url}/status`)).json()) as { value?: { ready?: boolean } };
        return estado.value?.ready === true;
      } catch {
        return false;
      }
    });
    if (pronto && vivo(processo)) return { processo, url, saida: () => saida };
    matarGrupo(processo);
    // Another process may have taken the port between the check and the start.
    if (tentativa === 3) throw new Error(`${binario} não ficou pronto: ${saida.trim()}`);
  }
}

/** Every process below `raiz`. */
export async function descendentes(raiz: number): Promise<number[]> {
  const pais = new Map<number, number>();
  for (const nome of await readdir('/proc')) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const estado = await readFile(`/proc/${nome}/stat`, 'utf8');
      // The command name in parentheses may itself hold spaces and parentheses.
      pais.set(Number(nome), Number(estado.slice(estado.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process ended while the list was read
    }
  }
  const achados: number[] = [];
  const procurar = (pai: number) => {
    for (const [pid, ppid] of pais) {
      if (ppid !== pai) continue;
      achados.push(pid);
      procurar(pid);
    }
  };
  procurar(raiz);
  return achados;
}

/** The listening TCP sockets (v4 and v6) that these processes hold, as "address:port" in hex as the kernel lists them. */
export async function socketsEscutando(pids: number[]): Promise<string[]> {
  const inodes = new Set<string>();
  for (const pid of pids) {
    let arquivos: string[] = [];
    try {
      arquivos = await readdir(`/proc/${pid}/fd`);
    } catch {
      continue;
    }
    for (const fd of arquivos) {
      try {
        const alvo = /^socket:\[(\d+)\]$/.exec(await readlink(`/proc/${pid}/fd/${fd}`));
        if (alvo) inodes.add(alvo[1]);
      } catch {
        // closed meanwhile
      }
    }
  }
  const escutando: string[] = [];
  for (const tabela of ['/proc/net/tcp', '/proc/net/tcp6']) {
    for (const linha of (await readFile(tabela, 'utf8')).split('\n').slice(1)) {
      const campos = linha.trim().split(/\s+/);
      // st 0A is LISTEN; the inode is the tenth field.
      if (campos[3] === '0A' && inodes.has(campos[9])) escutando.push(campos[1]);
    }
  }
  return escutando;
}
