// Global set-up of the product-engine suite: one Xvfb screen, one private
// D-Bus session and one temporary HOME for every program the suite starts,
// all ended when the suite ends. QUINTABEL_MOTOR picks the engine the flows
// run in: the desktop program in WebKitGTK (the default) or its loopback page
// in Chromium, Edge's engine, whose interface language QUINTABEL_IDIOMA sets.

import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { mkdir, mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import type { Readable } from 'node:stream';
import type { TestProject } from 'vitest/node';
import { BINARIO as SERVIDOR } from '../testes/servidor';
import { CHROMIUM, DRIVER, DRIVER_CHROMIUM, PROGRAMA } from './caminhos';

declare module 'vitest' {
  export interface ProvidedContext {
    /** Environment under which WebKitWebDriver and the program run. */
    ambienteProduto: Record<string, string>;
    motorProduto: Motor;
  }
}

export interface Motor {
  nome: 'webkit' | 'chromium';
  /** The browser's interface language (Chromium only). */
  idioma: string;
}

function motorPedido(): Motor {
  const nome = process.env.QUINTABEL_MOTOR ?? 'webkit';
  if (nome !== 'webkit' && nome !== 'chromium') throw new Error(`QUINTABEL_MOTOR deve ser webkit ou chromium: ${nome}`);
  return { nome, idioma: process.env.QUINTABEL_IDIOMA ?? 'pt-BR' };
}

function primeiraLinha(fluxo: Readable, processo: ChildProcess, nome: string): Promise<string> {
  return new Promise((aceitar, recusar) => {
    const linhas = createInterface({ input: fluxo });
    const prazo = setTimeout(() => recusar(new Error(`${nome} não respondeu em 30 s`)), 30000);
    linhas.once('line', (linha) => {
      clearTimeout(prazo);
      linhas.close();
      aceitar(linha.trim());
    });
    processo.once('exit', (codigo, sinal) => {
      clearTimeout(prazo);
      recusar(new Error(`${nome} terminou ao iniciar (${codigo ?? sinal})`));
    });
  });
}

export default async function preparar(projeto: TestProject) {
  const motor = motorPedido();
  const necessarios =
    motor.nome === 'webkit'
      ? [
          [PROGRAMA, 'run ./test or scripts/compilar first'],
          [DRIVER, 'install the Debian package webkit2gtk-driver (scripts/preparar)'],
        ]
      : [
          [SERVIDOR, 'run ./test or scripts/compilar first'],
          [DRIVER_CHROMIUM, 'install the Debian package chromium-driver (scripts/preparar)'],
          [CHROMIUM, 'install the Debian package chromium (scripts/preparar)'],
        ];
  for (const [arquivo, falta] of necessarios) {
    if (!existsSync(arquivo)) throw new Error(`${arquivo} não existe: ${falta}`);
  }

  const casa = await mkdtemp(join(tmpdir(), 'quintabel-casa-'));
  const processos: ChildProcess[] = [];
  const encerrar = () => {
    for (const processo of processos.reverse()) if (processo.exitCode === null) processo.kill('SIGKILL');
    rmSync(casa, { recursive: true, force: true });
  };
  // A run cut short must not leave the screen or the bus behind.
  process.once('exit', encerrar);

  const ambiente: Record<string, string> = {
    HOME: casa,
    XDG_CONFIG_HOME: join(casa, '.config'),
    XDG_DATA_HOME: join(casa, '.local/share'),
    XDG_CACHE_HOME: join(casa, '.cache'),
    XDG_RUNTIME_DIR: join(casa, 'execucao'),
    NO_AT_BRIDGE: '1',
    LANG: process.env.LANG ?? 'C.UTF-8',
  };
  for (const pasta of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME']) {
    await mkdir(ambiente[pasta], { recursive: true });
  }
  await mkdir(ambiente.XDG_RUNTIME_DIR, { mode: 0o700 });
  const base = { PATH: process.env.PATH ?? '/usr/bin:/bin', ...ambiente };

  // Xvfb picks a free display and writes its number on fd 3 when it is ready.
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    env: base,
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  processos.push(xvfb);
  ambiente.DISPLAY = `:${await primeiraLinha(xvfb.stdio[3] as Readable, xvfb, 'Xvfb')}`;

  // Without a session bus of its own, GLib would autolaunch one per program
  // and leave it running.
  const barramento = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
    env: { ...base, DISPLAY: ambiente.DISPLAY },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  processos.push(barramento);
  ambiente.DBUS_SESSION_BUS_ADDRESS = await primeiraLinha(barramento.stdout!, barramento, 'dbus-daemon');

  projeto.provide('ambienteProduto', ambiente);
  projeto.provide('motorProduto', motor);
  return () => {
    process.removeListener('exit', encerrar);
    encerrar();
  };
}
