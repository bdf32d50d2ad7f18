// The program's automation mode itself: what a test can reach through it and
// what it replaces.

import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, inject, it } from 'vitest';
import { DRIVER, PROGRAMA } from './caminhos';
import { descendentes, esperar, iniciarDriver, matarGrupo, socketsEscutando, vivo } from './processos';
import { salvarEmpresa } from '../data/banco';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { dadosPreparados } from './dadosPreparados';
import {
  abrirProduto,
  esperarNoLog,
  passarPrimeiroUso,
  textosDoLog,
  type OpcoesProduto,
  type Produto,
} from './produto';
import { esperarTexto } from './tela';

let produto: Produto | undefined;
const pastas: string[] = [];

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
  for (const pasta of pastas.splice(0)) await rm(pasta, { recursive: true, force: true });
});

function ambiente(): Record<string, string> {
  return { PATH: process.env.PATH ?? '/usr/bin:/bin', ...inject('ambienteProduto') };
}

async function pastaTemporaria(prefixo: string): Promise<string> {
  const pasta = await mkdtemp(join(tmpdir(), prefixo));
  pastas.push(pasta);
  return pasta;
}

/** Waits until the log file holds every one of `linhas` (after the timestamps). */
async function esperarLinhas(arquivo: string, linhas: string[]): Promise<void> {
  const faltando = async () => {
    const texto = await readFile(arquivo, 'utf8').catch(() => '');
    const escritas = texto.split('\n').map((l) => l.slice(21));
    return linhas.filter((l) => !escritas.includes(l));
  };
  if (!(await esperar(async () => (await faltando()).length === 0))) {
    throw new Error(`faltam no log: ${(await faltando()).join(' | ')}`);
  }
}

async function abrir(opcoes: OpcoesProduto = {}) {
  produto = await abrirProduto(opcoes);
  return produto;
}

/** Sends one request through the page's own channel to the host, as the page's code does. */
async function pedirPelaPagina(p: Produto, pedido: Record<string, unknown>): Promise<unknown> {
  const texto = await p.driver.executeScript<string>(
    'return window.webkit.messageHandlers.quintabel.postMessage(arguments[0]);',
    JSON.stringify(pedido),
  );
  return JSON.parse(texto);
}

describe('automation mode', () => {
  it('dialogs answer what the test queued and shell operations are recorded instead of run', async () => {
    const p = await abrir();
    await passarPrimeiroUso(p);

    await p.responderDialogo('/tmp/backup.db');
    await p.responderDialogo(null);
    const filtros = [{ nome: 'Backup do Quintabel', extensoes: ['db'] }];
    expect(await pedirPelaPagina(p, { tipo: 'dialogo', op: 'abrir', titulo: 'Restaurar', filtros })).toBe('/tmp/backup.db');
    expect(await pedirPelaPagina(p, { tipo: 'dialogo', op: 'salvar', titulo: 'Salvar', nome: 'a.pdf', filtros })).toBeNull();
    // Nothing queued: the double answers as a cancelled dialog.
    expect(await pedirPelaPagina(p, { tipo: 'dialogo', op: 'pasta', titulo: 'Pasta' })).toBeNull();

    const recibo = join(p.documentos, 'Quintabel', 'Recibos', 'Recibo_000001.pdf');
    await pedirPelaPagina(p, { tipo: 'comando', nome: 'salvar_binario', args: { caminho: recibo, dados: [37, 80, 68, 70] } });
    await pedirPelaPagina(p, { tipo: 'shell', op: 'abrir_arquivo', caminho: recibo });
    await pedirPelaPagina(p, { tipo: 'shell', op: 'abrir_endereco', endereco: 'https://wa.me/5511999999999?text=oi' });
    await pedirPelaPagina(p, { tipo: 'shell', op: 'mostrar_na_pasta', caminhos: [recibo] });
    expect(await p.operacoesShell()).toEqual([
      { op: 'abrir_arquivo', caminho: recibo },
      { op: 'abrir_endereco', endereco: 'https://wa.me/5511999999999?text=oi' },
      { op: 'mostrar_na_pasta', caminhos: [recibo] },
    ]);

    // The SQL bridge answers rows, writes included, and failures as the host's text.
    expect(await p.consultar('INSERT INTO configuracoes (chave, valor) VALUES ($1, $2) RETURNING valor', ['teste', 'x']))
      .toEqual([{ valor: 'x' }]);
    expect(await p.consultar('SELECT nome FROM empresa')).toEqual([{ nome: 'Oficina Teste' }]);
    await expect(p.consultar('SELECT * FROM tabela_que_nao_existe')).rejects.toThrow(/no such table: tabela_que_nao_existe/);

    // An answer queued for a dialog that never opens changes nothing; the
    // session still ends with the program closing by itself.
    await p.responderDialogo('/tmp/nunca.db');
    expect(await p.operacoesShell()).toHaveLength(3);
  });
});

describe('automation mode, as a user would never see it', () => {
  it('a restore restarts in the same process and shows the page again, so the session goes on', async () => {
    const backup = await dadosPreparados(() => salvarEmpresa({ ...EMPRESA_VAZIA, nome: 'Papelaria Aurora' }));
    pastas.push(backup);
    const p = await abrir();
    await passarPrimeiroUso(p);

    // The answer never reaches the page that asked: it is replaced, as after a restart.
    await p.driver.executeScript(
      'window.webkit.messageHandlers.quintabel.postMessage(arguments[0]);',
      JSON.stringify({ tipo: 'comando', nome: 'restaurar_backup', args: { origem: join(backup, 'quintabel.db') } }),
    );
    await esperarTexto(p.driver, 'Papelaria Aurora', { dentro: 'aside' });
    expect(await p.consultar('SELECT nome FROM empresa')).toEqual([{ nome: 'Papelaria Aurora' }]);
    const inicios = (await textosDoLog(p)).filter((t) => t.startsWith('programa iniciado'));
    expect(inicios).toHaveLength(2);
    expect(existsSync(join(p.dados, 'antes_da_restauracao.db'))).toBe(true);
  });

  it('the clock the program and its page see can be set, and it keeps running', async () => {
    const alvo = new Date(2024, 2, 5, 10, 20, 30).getTime();
    const p = await abrir({ relogio: '2024-03-05 10:20:30' });
    await esperarNoLog(p, 'tela carregada');

    const [pagina, hoje] = await p.driver.executeScript<[number, string]>(
      "return [Date.now(), new Date().toLocaleDateString('pt-BR')];",
    );
    expect(hoje).toBe('05/03/2024');
    // The log's times are the host's clock, in local time like the setting.
    const doHost = (await p.log()).map((linha) => new Date(`${linha.slice(0, 10)}T${linha.slice(11, 19)}`).getTime());
    expect(doHost.length).toBeGreaterThanOrEqual(2);
    for (const instante of [pagina, ...doHost]) {
      expect(instante).toBeGreaterThanOrEqual(alvo - 1000);
      expect(instante).toBeLessThan(alvo + 5 * 60 * 1000);
    }
    await p.driver.wait(
      async () => (await p.driver.executeScript<number>('return Date.now();')) >= pagina + 1000,
      20000,
      'o relógio da página parou',
    );
  });

  it.each(['2024-02-30 10:00:00', '05/03/2024 10:20:30', '2024-03-05T10:20:30', '2024-03-05'])(
    'a clock setting that is not a local date and time (%s) is refused before anything starts',
    async (relogio) => {
      await expect(abrirProduto({ relogio })).rejects.toThrow(/^relogio /);
    },
  );

  it('started for automation without a driver, the window opens as usual and nothing listens', async () => {
    // The check below must be able to see a listener: this process's own.
    const controle = createServer();
    await new Promise<void>((pronto) => controle.listen(0, '127.0.0.1', pronto));
    try {
      expect(await socketsEscutando([process.pid])).toHaveLength(1);
    } finally {
      controle.close();
    }

    const dados = await pastaTemporaria('quintabel-dados-');
    const documentos = await pastaTemporaria('quintabel-documentos-');
    const programa = spawn(PROGRAMA, ['--automacao', '--dados', dados, '--documentos', documentos], {
      env: ambiente(),
      stdio: 'ignore',
    });
    const saida = new Promise<number | null>((fim) => programa.once('exit', (codigo) => fim(codigo)));
    try {
      await esperarLinhas(join(dados, 'diagnostico.log'), [
        `programa iniciado, versão 1.1.1; banco ${dados}/quintabel.db (não existe; wal não existe)`,
        'tela carregada',
        'banco aberto: migração 7, 0 clientes',
      ]);
      expect(await socketsEscutando([programa.pid!, ...(await descendentes(programa.pid!))])).toEqual([]);
      programa.kill('SIGTERM');
      expect(await saida).toBe(0);
    } finally {
      if (vivo(programa)) programa.kill('SIGKILL');
    }
  });

  it('without --automacao a driver gets no session, and the folders cannot be chosen', async () => {
    const env = ambiente();
    const recusado = spawnSync(PROGRAMA, ['--dados', join(tmpdir(), 'quintabel-nunca-criada')], { env, encoding: 'utf8' });
    expect(recusado.status).toBe(2);
    expect(recusado.stderr).toContain('uso: quintabel [--automacao [--dados PASTA] [--documentos PASTA]]');
    expect(existsSync(join(tmpdir(), 'quintabel-nunca-criada'))).toBe(false);

    // Without the argument the program uses the user's folders: the suite's temporary HOME.
    const pastaDoUsuario = join(env.XDG_CONFIG_HOME, 'br.com.quintabel.app');
    pastas.push(pastaDoUsuario);
    const servico = await iniciarDriver(DRIVER, env);
    const cancelar = new AbortController();
    const sessao = fetch(`${servico.url}/session`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: PROGRAMA, args: [] } } } }),
      signal: cancelar.signal,
    }).then(
      async (resposta) => `sessão: ${resposta.status} ${await resposta.text()}`,
      () => 'sem sessão',
    );
    try {
      await esperarLinhas(join(pastaDoUsuario, 'diagnostico.log'), ['tela carregada']);
      // With --automacao the session exists before the page has loaded (every
      // other test here); without it, well after that, there is none.
      const espera = new Promise<string>((pronto) => setTimeout(() => pronto('ainda esperando'), 8000));
      expect(await Promise.race([sessao, espera])).toBe('ainda esperando');
    } finally {
      cancelar.abort();
      matarGrupo(servico.processo);
    }
  });
});
