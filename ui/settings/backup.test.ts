import { execFileSync } from 'node:child_process';
import { closeSync, existsSync, openSync, statSync, writeSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { consulta, executar, lerConfig, nativo, salvarConfig } from '../data/banco';
import { criarTentar } from '../screens/comum/tentar';
import { esperarLinha, linhasAte } from '../testes/log';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import {
  backupDevido,
  BACKUPS_MANTIDOS,
  escolherPastaBackup,
  fazerBackupAutomatico,
  fazerBackupManual,
  nomeDaCopiaDanificada,
  pedirRestauracao,
} from './backup';

let servidor: ServidorDeTeste;
let padrao: string;
beforeAll(async () => {
  servidor = await iniciarServidor();
  padrao = await nativo.pastaDocumentos('Backups');
});
afterAll(async () => {
  await servidor?.parar();
});

/** The page's clock reads `dia` (at noon, so no time zone moves it to another day). */
function hojeE(dia: string): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(`${dia}T12:00:00`));
}
afterEach(() => {
  vi.useRealTimers();
});

async function configurar(valores: Record<string, string>): Promise<void> {
  for (const [chave, valor] of Object.entries(valores)) await salvarConfig(chave, valor);
}

async function pastaNova(): Promise<string> {
  return mkdtemp(join(tmpdir(), 'quintabel-backups-'));
}

const automatico = (dia: string) => `quintabel_auto_${dia}.db`;

/** Runs SQL on a file with the sqlite3 program, outside the application. */
function sqlite3(arquivo: string, sql: string): string {
  return execFileSync('sqlite3', ['-readonly', arquivo, sql], { encoding: 'utf8' }).trim();
}

function servicos() {
  const avisar = vi.fn();
  return { avisar, tentar: criarTentar(avisar), confirmar: vi.fn(async () => true) };
}

describe('the weekly rule', () => {
  it.each([
    ['', '2024-03-01', true],
    ['2024-03-01', '2024-03-01', false],
    ['2024-03-01', '2024-03-07', false],
    ['2024-03-01', '2024-03-08', true],
    ['2024-03-01', '2024-05-20', true],
    ['2023-12-28', '2024-01-03', false],
    ['2023-12-28', '2024-01-04', true],
    ['2024-02-26', '2024-03-04', true],
    // The clock was set back: nothing until seven days after the stored date.
    ['2024-03-10', '2024-03-05', false],
    ['2024-03-10', '2024-03-16', false],
    ['2024-03-10', '2024-03-17', true],
  ])('last %j, today %s: due %s', (ultimo, dia, devido) => {
    expect(backupDevido(ultimo, dia)).toBe(devido);
  });
});

describe('fazerBackupAutomatico', () => {
  let pasta: string;
  beforeEach(async () => {
    pasta = await pastaNova();
    await configurar({ backup_pasta: pasta, backup_ultimo: '' });
  });

  it.each([
    ['2024-03-01', '2024-03-07', false],
    ['2024-03-01', '2024-03-08', true],
    ['2024-03-10', '2024-03-05', false],
    ['', '2024-03-05', true],
  ])('with the last run on %j, on %s makes a copy: %s', async (ultimo, dia, faz) => {
    await configurar({ backup_ultimo: ultimo });
    hojeE(dia);
    const caminho = await fazerBackupAutomatico();
    expect(caminho).toBe(faz ? join(pasta, automatico(dia)) : undefined);
    expect(await readdir(pasta)).toEqual(faz ? [automatico(dia)] : []);
    expect((await lerConfig()).backup_ultimo).toBe(faz ? dia : ultimo);
  });

  it('makes one copy when the program starts twice on one day', async () => {
    hojeE('2024-04-02');
    expect(await fazerBackupAutomatico()).toBe(join(pasta, automatico('2024-04-02')));
    expect(await fazerBackupAutomatico()).toBeUndefined();
    hojeE('2024-04-08');
    expect(await fazerBackupAutomatico()).toBeUndefined();
    expect(await readdir(pasta)).toEqual([automatico('2024-04-02')]);
  });

  it('writes a copy with the data, readable by sqlite3', async () => {
    await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Cliente da cópia automática']);
    hojeE('2024-04-02');
    const caminho = (await fazerBackupAutomatico())!;
    expect(sqlite3(caminho, "SELECT nome FROM clientes WHERE nome LIKE '%automática'")).toBe(
      'Cliente da cópia automática',
    );
    expect(sqlite3(caminho, 'PRAGMA integrity_check')).toBe('ok');
  });

  it('uses Backups in the documents area while no folder was chosen', async () => {
    await configurar({ backup_pasta: '' });
    hojeE('2024-04-03');
    expect(await fazerBackupAutomatico()).toBe(join(padrao, automatico('2024-04-03')));
    expect(existsSync(join(padrao, automatico('2024-04-03')))).toBe(true);
  });

  it('backs up into a newly chosen folder at the next start, on the day a copy went to the old one', async () => {
    hojeE('2024-04-05');
    expect(await fazerBackupAutomatico()).toBe(join(pasta, automatico('2024-04-05')));

    const outra = await pastaNova();
    await servidor.responderDialogo(outra);
    expect(await escolherPastaBackup(servicos())).toBe(true);
    expect(await fazerBackupAutomatico()).toBe(join(outra, automatico('2024-04-05')));
    expect(await readdir(outra)).toEqual([automatico('2024-04-05')]);
  });

  it('keeps the eight newest automatic backups and nothing else is touched', async () => {
    const antigos = ['2024-01-01', '2024-01-08', '2024-01-15', '2024-01-22', '2024-01-29', '2024-02-05', '2024-02-12', '2024-02-19'];
    const outros = ['quintabel_backup_2023-12-01.db', 'Quintabel_auto_2023-01-01.db', 'notas.txt'];
    for (const nome of [...antigos.map(automatico), ...outros]) await writeFile(join(pasta, nome), 'x');
    hojeE('2024-02-26');
    await fazerBackupAutomatico();
    const ficaram = (await readdir(pasta)).sort();
    expect(ficaram).toEqual([...outros, ...[...antigos.slice(1), '2024-02-26'].map(automatico)].sort());
    expect(ficaram.filter((nome) => nome.startsWith('quintabel_auto_'))).toHaveLength(BACKUPS_MANTIDOS);
  });

  it('counts a copy that failed as made, silently, and logs what SQLite refused', async () => {
    // VACUUM INTO cannot create a file in a folder that does not exist.
    const sumida = join(pasta, 'sumida');
    await configurar({ backup_pasta: sumida });
    hojeE('2024-04-09');
    expect(await fazerBackupAutomatico()).toBe(join(sumida, automatico('2024-04-09')));
    expect((await lerConfig()).backup_ultimo).toBe('2024-04-09');
    await esperarLinha(servidor, /^ERRO na gravação \(VACUUM INTO \$1\): /);
    expect(existsSync(sumida)).toBe(false);
  });

  it('goes on after a destination that cannot be freed, and a week without a copy prunes none of the eight kept', async () => {
    const bons = ['2024-02-14', '2024-02-21', '2024-02-28', '2024-03-06', '2024-03-13', '2024-03-20', '2024-03-27', '2024-04-03'];
    for (const dia of bons) await writeFile(join(pasta, automatico(dia)), 'x');
    const ocupado = join(pasta, automatico('2024-04-10'));
    await mkdir(ocupado);
    await writeFile(join(ocupado, 'dentro'), 'x');
    hojeE('2024-04-10');
    expect(await fazerBackupAutomatico()).toBe(ocupado);
    expect((await lerConfig()).backup_ultimo).toBe('2024-04-10');
    expect((await readdir(pasta)).sort()).toEqual([...bons, '2024-04-10'].map(automatico).sort());
  });

  it('keeps a copy that does not read back whole under a name that says so, and prunes none of the eight kept', async () => {
    const bons = ['2024-02-14', '2024-02-21', '2024-02-28', '2024-03-06', '2024-03-13', '2024-03-20', '2024-03-27', '2024-04-03'];
    for (const dia of bons) await writeFile(join(pasta, automatico(dia)), 'x');
    for (let i = 0; i < 200; i++) await executar('INSERT INTO clientes (nome, rua) VALUES ($1, $2)', [`Cliente ${i}`, 'Rua '.repeat(40)]);
    // The disk spoils the copy as it is written: every page after the header overwritten.
    const pedirAoServidor = globalThis.fetch;
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (...pedido) => {
      const resposta = await pedirAoServidor(...pedido);
      if (String(pedido[1]?.body).includes('VACUUM INTO')) {
        const copia = join(pasta, automatico('2024-04-10'));
        const tamanho = statSync(copia).size;
        const descritor = openSync(copia, 'r+');
        writeSync(descritor, Buffer.alloc(tamanho - 4096, 0xa5), 0, tamanho - 4096, 4096);
        closeSync(descritor);
      }
      return resposta;
    });
    hojeE('2024-04-10');
    try {
      await fazerBackupAutomatico();
    } finally {
      vi.mocked(globalThis.fetch).mockRestore();
    }
    expect((await readdir(pasta)).sort()).toEqual([...bons.map(automatico), nomeDaCopiaDanificada('2024-04-10')].sort());
    await esperarLinha(servidor, /^backup automático danificado, guardado como danificado_quintabel_auto_2024-04-10\.db: Não foi possível ler o backup: /);
  });
});

describe('fazerBackupManual', () => {
  it('writes a copy where the user saved it, replacing a file there', async () => {
    await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Cliente do backup manual']);
    const destino = join(await pastaNova(), 'meu backup.db');
    await writeFile(destino, 'conteúdo antigo que não é um banco');
    await servidor.responderDialogo(destino);
    const { avisar, tentar } = servicos();
    await fazerBackupManual({ tentar });
    expect(avisar).toHaveBeenCalledWith('Backup salvo com sucesso.');
    expect(sqlite3(destino, "SELECT count(*) FROM clientes WHERE nome = 'Cliente do backup manual'")).toBe('1');
  });

  it('shows why a destination that cannot be removed is not replaced, and logs it', async () => {
    const ocupado = join(await pastaNova(), 'backup.db');
    await mkdir(ocupado);
    await writeFile(join(ocupado, 'dentro'), 'x');
    await servidor.responderDialogo(ocupado);
    const { avisar, tentar } = servicos();
    await fazerBackupManual({ tentar });
    expect(avisar).toHaveBeenCalledTimes(1);
    const [texto, tipo] = avisar.mock.calls[0];
    expect(tipo).toBe('erro');
    expect(texto).toMatch(/^Não foi possível substituir o arquivo: .+ \(os error \d+\)$/);
    await esperarLinha(servidor, `erro mostrado ao usuário: ${texto}`);
    expect(existsSync(join(ocupado, 'dentro'))).toBe(true);
  });

  it('does nothing when the save dialog is cancelled', async () => {
    const { avisar, tentar } = servicos();
    await servidor.responderDialogo(null);
    await fazerBackupManual({ tentar });
    expect(avisar).not.toHaveBeenCalled();
  });
});

describe('escolherPastaBackup', () => {
  it('stores the folder and forgets the last run, so the next start backs up there', async () => {
    await configurar({ backup_pasta: '/antes', backup_ultimo: '2024-04-01' });
    const pasta = await pastaNova();
    await servidor.responderDialogo(pasta);
    const { avisar } = servicos();
    expect(await escolherPastaBackup({ avisar })).toBe(true);
    expect(await lerConfig()).toMatchObject({ backup_pasta: pasta, backup_ultimo: '' });
    expect(avisar).toHaveBeenCalledWith(
      'Pasta de backup automático definida. O próximo backup será feito ao abrir o programa.',
    );
  });

  it('changes nothing and says nothing when cancelled', async () => {
    await configurar({ backup_pasta: '/antes', backup_ultimo: '2024-04-01' });
    await servidor.responderDialogo(null);
    const { avisar } = servicos();
    expect(await escolherPastaBackup({ avisar })).toBe(false);
    expect(await lerConfig()).toMatchObject({ backup_pasta: '/antes', backup_ultimo: '2024-04-01' });
    expect(avisar).not.toHaveBeenCalled();
  });
});

describe('pedirRestauracao', () => {
  async function nomes(): Promise<string[]> {
    return (await consulta<{ nome: string }>('SELECT nome FROM clientes ORDER BY id')).map((l) => l.nome);
  }

  async function backupCom(clientes: string[]): Promise<string> {
    await executar('DELETE FROM clientes');
    for (const nome of clientes) await executar('INSERT INTO clientes (nome) VALUES ($1)', [nome]);
    const destino = join(await pastaNova(), 'restaurar este.db');
    await servidor.responderDialogo(destino);
    await fazerBackupManual(servicos());
    return destino;
  }

  it('asks first and then brings the backup back, keeping the replaced data aside; the page is told to load again', async () => {
    const backup = await backupCom(['Ana do backup', 'Bia do backup']);
    await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Caio depois do backup']);

    await servidor.responderDialogo(backup);
    const { avisar, tentar, confirmar } = servicos();
    // The loopback server starts again in its own process and answers.
    expect(await pedirRestauracao({ confirmar, tentar })).toBe(true);
    expect(confirmar).toHaveBeenCalledWith({
      titulo: 'Restaurar backup',
      texto:
        'Todos os dados atuais serão substituídos pelos do backup escolhido (uma cópia de segurança dos dados atuais é guardada). O Quintabel será reiniciado.',
      acao: 'Restaurar e reiniciar',
      perigo: true,
    });
    expect(avisar).not.toHaveBeenCalled();
    expect(await nomes()).toEqual(['Ana do backup', 'Bia do backup']);
    const guardado = join(servidor.dados, 'antes_da_restauracao.db');
    expect(sqlite3(guardado, 'SELECT group_concat(nome, \'|\') FROM clientes')).toBe(
      'Ana do backup|Bia do backup|Caio depois do backup',
    );
  });

  it.each([
    ['the file dialog is cancelled', null, false],
    ['the confirmation is refused', 'backup', false],
  ])('changes nothing and says nothing when %s', async (_, escolha, confirma) => {
    const backup = await backupCom(['Do backup']);
    await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Atual']);
    await servidor.responderDialogo(escolha === null ? null : backup);
    const { avisar, tentar } = servicos();
    const confirmar = vi.fn(async () => confirma);
    expect(await pedirRestauracao({ confirmar, tentar })).toBe(false);
    expect(confirmar).toHaveBeenCalledTimes(escolha === null ? 0 : 1);
    expect(avisar).not.toHaveBeenCalled();
    expect(await nomes()).toEqual(['Do backup', 'Atual']);
  });

  it('shows the refusal of a file that is not a backup and changes nothing', async () => {
    await backupCom(['Fica']);
    const falso = join(await pastaNova(), 'fotos.db');
    await writeFile(falso, 'isto não é um banco de dados');
    await servidor.responderDialogo(falso);
    const { avisar, tentar, confirmar } = servicos();
    expect(await pedirRestauracao({ confirmar, tentar })).toBe(false);
    expect(avisar).toHaveBeenCalledWith(expect.stringMatching(/^Não foi possível ler o backup: /), 'erro');
    expect(await nomes()).toEqual(['Fica']);
    expect(existsSync(join(servidor.dados, 'restaurar.db'))).toBe(false);
    const linhas = await linhasAte(servidor, 'fim da restauração recusada');
    expect(linhas.some((l) => l.startsWith('erro mostrado ao usuário: Não foi possível ler o backup: '))).toBe(true);
    expect(await readFile(falso, 'utf8')).toBe('isto não é um banco de dados');
  });
});
