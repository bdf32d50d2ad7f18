// @vitest-environment jsdom
// A data file whose pages a failing disk overwrote: the start leads to the backups instead of a
// retry that can never open it, and one of them brings the data back.
import { execFileSync } from 'node:child_process';
import { closeSync, openSync, readFileSync, statSync, utimesSync, writeSync } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { consulta, executar, salvarConfig, salvarEmpresa } from '../data/banco';
import { formatarTamanho } from '../data/formatos';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { fixarDia } from '../testes/pagina';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { Raiz } from './Raiz';

const servidores: ServidorDeTeste[] = [];
const pastas: string[] = [];

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  for (const s of servidores.splice(0)) await s.parar();
  for (const p of pastas.splice(0)) await rm(p, { recursive: true, force: true });
});

async function temporaria(prefixo: string): Promise<string> {
  const pasta = await mkdtemp(join(tmpdir(), prefixo));
  pastas.push(pasta);
  return pasta;
}

async function servidor(dados: string, documentos: string): Promise<ServidorDeTeste> {
  const s = await iniciarServidor({ dados, documentos });
  servidores.push(s);
  return s;
}

async function clientes(): Promise<string[]> {
  return (await consulta<{ nome: string }>('SELECT nome FROM clientes ORDER BY id')).map((c) => c.nome);
}

/** Overwrites whole pages of the data file, as a failing disk leaves them. */
function danificar(arquivo: string, paginas: number[]): void {
  const tamanho = Number(execFileSync('sqlite3', [arquivo, 'PRAGMA page_size'], { encoding: 'utf8' }));
  const descritor = openSync(arquivo, 'r+');
  for (const pagina of paginas) writeSync(descritor, Buffer.alloc(tamanho, 0xa5), 0, tamanho, (pagina - 1) * tamanho);
  closeSync(descritor);
}

function paginaRaiz(arquivo: string, tabela: string): number {
  return Number(execFileSync('sqlite3', [arquivo, `SELECT rootpage FROM sqlite_schema WHERE name = '${tabela}'`], { encoding: 'utf8' }));
}

/** A shop's data folder with a password (so the start after a restore stops at it) and many clients. */
async function loja(dados: string, documentos: string, backups: (s: ServidorDeTeste) => Promise<void>): Promise<void> {
  const s = await servidor(dados, documentos);
  await salvarEmpresa({ ...EMPRESA_VAZIA, nome: 'Papelaria Aurora' });
  await salvarConfig('senha_hash', 'senha guardada');
  await backups(s);
  for (let i = 0; i < 300; i++) await executar('INSERT INTO clientes (nome, rua) VALUES ($1, $2)', [`Cliente ${i}`, 'Rua '.repeat(40)]);
  await s.parar();
  servidores.splice(servidores.indexOf(s), 1);
}

async function backup(destino: string, quando: Date): Promise<void> {
  await executar('VACUUM INTO $1', [destino]);
  utimesSync(destino, quando, quando);
}

describe('a damaged data file at start', () => {
  it('lists the backups of the chosen folder newest first, and the one chosen brings the data back', async () => {
    const dados = await temporaria('quintabel-dados-');
    const documentos = await temporaria('quintabel-documentos-');
    const pastaBackups = join(documentos, 'Meus backups');
    await mkdir(pastaBackups);
    await loja(dados, documentos, async () => {
      await salvarConfig('backup_pasta', pastaBackups);
      await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Ana']);
      await backup(join(pastaBackups, 'quintabel_auto_2026-01-01.db'), new Date(2026, 0, 1, 8, 0));
      await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Bia']);
      await backup(join(pastaBackups, 'quintabel_auto_2026-01-08.db'), new Date(2026, 0, 8, 8, 5));
      await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Caio']);
      // Named apart from the automatic ones, yet the newest: the date orders, not the name.
      await backup(join(pastaBackups, 'cópia antes da viagem.db'), new Date(2026, 0, 10, 18, 45));
      await writeFile(join(pastaBackups, 'notas.txt'), 'não é backup');
    });
    const arquivo = join(dados, 'quintabel.db');
    danificar(arquivo, [paginaRaiz(arquivo, 'empresa'), paginaRaiz(arquivo, 'clientes')]);
    const danificado = readFileSync(arquivo);

    const s = await servidor(dados, documentos);
    fixarDia('2026-03-10');
    const usuario = userEvent.setup();
    render(<Raiz />);
    await screen.findByRole('heading', { name: 'O arquivo de dados está danificado' });
    expect(screen.queryByRole('button', { name: 'Tentar novamente' })).toBeNull();
    expect(screen.getByText('Detalhe técnico: database disk image is malformed')).toBeTruthy();
    await screen.findByText(pastaBackups);
    const linhas = within(await screen.findByRole('list', { name: 'Backups encontrados' })).getAllByRole('listitem');
    const tamanho = (nome: string) => formatarTamanho(statSync(join(pastaBackups, nome)).size);
    expect(linhas.map((l) => l.textContent)).toEqual([
      `cópia antes da viagem.db10/01/2026 18:45 · ${tamanho('cópia antes da viagem.db')} Restaurar`,
      `quintabel_auto_2026-01-08.db08/01/2026 08:05 · ${tamanho('quintabel_auto_2026-01-08.db')} Restaurar`,
      `quintabel_auto_2026-01-01.db01/01/2026 08:00 · ${tamanho('quintabel_auto_2026-01-01.db')} Restaurar`,
    ]);

    await usuario.click(screen.getByRole('button', { name: 'Abrir a pasta de backups' }));
    await usuario.click(screen.getByRole('button', { name: 'Copiar o caminho do diagnóstico' }));
    await screen.findByText('Caminho do arquivo de diagnóstico copiado.');
    expect(await navigator.clipboard.readText()).toBe(join(dados, 'diagnostico.log'));
    expect(await s.chamadasShell()).toEqual([{ op: 'mostrar_na_pasta', caminhos: [join(pastaBackups, 'cópia antes da viagem.db')] }]);

    await usuario.click(screen.getByRole('button', { name: 'Restaurar quintabel_auto_2026-01-08.db' }));
    const dialogo = await screen.findByRole('dialog');
    expect(dialogo.textContent).toContain(`O arquivo danificado fica guardado como danificado_2026-03-10.db`);
    await usuario.click(within(dialogo).getByRole('button', { name: 'Restaurar e reiniciar' }));

    // The loopback server restarts in-process; the restored data ask for their password.
    await screen.findByRole('heading', { name: 'Digite sua senha' }, { timeout: 5000 });
    expect(await clientes()).toEqual(['Ana', 'Bia']);
    expect(readFileSync(join(dados, `danificado_2026-03-10.db`)).equals(danificado)).toBe(true);
    expect(execFileSync('sqlite3', [join(dados, 'antes_da_restauracao.db'), 'PRAGMA page_count'], { encoding: 'utf8' }).trim()).toBe(
      String(danificado.length / 4096),
    );
  });

  it('a damaged page the start does not read is found by reading the whole file, and leads to the backups', async () => {
    const dados = await temporaria('quintabel-dados-');
    const documentos = await temporaria('quintabel-documentos-');
    await loja(dados, documentos, async () => undefined);
    const arquivo = join(dados, 'quintabel.db');
    danificar(arquivo, [paginaRaiz(arquivo, 'clientes')]);

    await servidor(dados, documentos);
    render(<Raiz />);
    await screen.findByRole('heading', { name: 'O arquivo de dados está danificado' }, { timeout: 5000 });
    expect(screen.queryByRole('heading', { name: 'Digite sua senha' })).toBeNull();
    expect(screen.getByText(/^Detalhe técnico: .+/).textContent).not.toBe('Detalhe técnico: ');
    await screen.findByText(join(documentos, 'Quintabel', 'Backups'));
  });

  it('a file no longer readable at all looks in the default folder, says it is empty and restores a file chosen elsewhere', async () => {
    const dados = await temporaria('quintabel-dados-');
    const documentos = await temporaria('quintabel-documentos-');
    const fora = await temporaria('quintabel-pendrive-');
    await loja(dados, documentos, async () => {
      await salvarConfig('backup_pasta', join(fora, 'escolhida mas ilegível'));
      await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Do pendrive']);
      await backup(join(fora, 'backup.db'), new Date(2026, 1, 2, 9, 30));
    });
    // The first page holds the header and the schema: nothing, not even the settings, can be read.
    danificar(join(dados, 'quintabel.db'), [1, 2, 3]);

    const s = await servidor(dados, documentos);
    fixarDia('2026-03-10');
    const usuario = userEvent.setup();
    render(<Raiz />);
    await screen.findByRole('heading', { name: 'O arquivo de dados está danificado' });
    await screen.findByText(join(documentos, 'Quintabel', 'Backups'));
    expect(screen.getByText(/^Nenhum backup foi encontrado nesta pasta\./)).toBeTruthy();
    expect(screen.getByText('Detalhe técnico: file is not a database')).toBeTruthy();
    expect(screen.queryByRole('list', { name: 'Backups encontrados' })).toBeNull();

    await s.responderDialogo(join(fora, 'backup.db'));
    await usuario.click(screen.getByRole('button', { name: 'Escolher um arquivo de backup' }));
    await usuario.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Restaurar e reiniciar' }));
    await screen.findByRole('heading', { name: 'Digite sua senha' }, { timeout: 5000 });
    expect(await clientes()).toEqual(['Do pendrive']);
    expect(readFileSync(join(dados, `danificado_2026-03-10.db`)).subarray(0, 16).toString()).not.toBe('SQLite format 3\0');
  });
});
