// Places the program writes to that cannot be written: the user sees one error notice, what
// was already stored stays, and once the fault is gone the same action works.

import { chmod, mkdir, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { consulta, nativo, salvarEmpresa } from '../data/banco';
import { abrirDocumento } from '../documents/entrega';
import { exportarCsv } from '../documents/exportarCsv';
import { gerarRecibo } from '../documents/recibo';
import { empresaDeTeste } from './dados';
import { criarTentar } from '../screens/comum/tentar';
import { salvarVenda, type PedidoVenda } from '../sales/salvarVenda';
import { fazerBackupManual } from '../settings/backup';
import { CONTRA_O_WINDOWS, iniciarServidor, type ServidorDeTeste } from './servidor';
import { novoCliente } from './vendas';

let servidor: ServidorDeTeste;
let clienteId: number;
let vendaId: number;

function pedido(observacao: string): PedidoVenda {
  return {
    clienteId,
    dataVenda: '2024-03-05',
    itens: [{ quantidade: 2, descricao: 'Troca de óleo', valor_unitario: 150, subtotal: 300 }],
    forma: 'parcelado',
    meio: 'Pix',
    observacao,
    entrada: 0,
    parcelas: 12,
    primeiroVencimento: '2024-04-05',
    recalcular: true,
  };
}

/** Runs an action as a screen does; the notices the user saw. */
async function comoATela(acao: () => Promise<unknown>, sucesso?: string): Promise<unknown[][]> {
  const avisar = vi.fn();
  await criarTentar(avisar)(acao, sucesso);
  return avisar.mock.calls as unknown[][];
}

/** What is stored, in a form two readings can be compared by. */
async function guardado(): Promise<string> {
  const [{ integrity_check }] = await consulta<{ integrity_check: string }>('PRAGMA integrity_check');
  const linhas = await consulta(
    'SELECT (SELECT COUNT(*) FROM clientes) AS clientes, (SELECT COUNT(*) FROM vendas) AS vendas, (SELECT COUNT(*) FROM parcelas) AS parcelas, (SELECT COALESCE(SUM(valor), 0) FROM parcelas) AS soma, (SELECT COUNT(*) FROM recebimentos) AS recebimentos',
  );
  return JSON.stringify({ integrity_check, ...linhas[0] });
}

beforeAll(async () => {
  servidor = await iniciarServidor({ comoUsuario: true });
  await salvarEmpresa(empresaDeTeste());
  clienteId = await novoCliente('Oficina Três Irmãos');
  vendaId = await salvarVenda(pedido('primeira'));
});

afterAll(async () => {
  await servidor?.parar();
});

type Defeito = 'sob um arquivo' | 'pasta somente leitura' | 'pasta que sumiu';

/** Makes `pasta` the fault; returns how to take the fault away. */
async function causar(defeito: Defeito, pasta: string): Promise<() => Promise<void>> {
  await rm(pasta, { recursive: true, force: true });
  if (defeito === 'sob um arquivo') {
    await mkdir(dirname(pasta), { recursive: true });
    await writeFile(pasta, 'um arquivo comum onde devia haver uma pasta');
    return async () => {
      await rm(pasta);
      await mkdir(pasta, { recursive: true });
    };
  }
  await mkdir(pasta, { recursive: true });
  if (defeito === 'pasta somente leitura') {
    await chmod(pasta, 0o555);
    return () => chmod(pasta, 0o755);
  }
  await rm(pasta, { recursive: true });
  return () => mkdir(pasta, { recursive: true }).then(() => undefined);
}

async function arquivos(pasta: string): Promise<string[]> {
  return readdir(pasta).catch(() => []);
}

// The system's own message (in its language) ends with the error's number.
const sistema = (prefixo: string, codigo: number) => new RegExp(`^${prefixo}[^:]+ \\(os error ${codigo}\\)$`);
const NAO_ABRE_BACKUP = /^Não foi possível gravar o backup: unable to open database: .+[\\/]quintabel_backup\.db$/;

interface Destino {
  nome: string;
  /** The folder the action writes into, under the test's documents folder. */
  pasta: () => string;
  /** Asks for the action the way the user does (dialog answered, button pressed). */
  fazer: (pasta: string) => Promise<unknown[][]>;
  /** The notice of a successful run, when the action shows one. */
  sucesso: unknown[][];
  esperado: Record<Defeito, RegExp | 'grava'>;
}

const DESTINOS: Destino[] = [
  {
    nome: 'CSV export',
    pasta: () => join(servidor.documentos, 'Planilhas'),
    fazer: async (pasta) => {
      await servidor.responderDialogo(join(pasta, 'faturamento.csv'));
      return comoATela(() => exportarCsv('faturamento.csv', [['Cliente', 'Total'], ['Oficina', 300]]));
    },
    sucesso: [],
    // The host makes the folders a chosen file needs.
    esperado: { 'sob um arquivo': sistema('', 20), 'pasta somente leitura': sistema('', 13), 'pasta que sumiu': 'grava' },
  },
  {
    nome: 'receipt in the documents folder',
    pasta: () => join(servidor.documentos, 'Quintabel', 'Recibos'),
    fazer: (pasta) => comoATela(async () => {
      expect(pasta).toBe(await nativo.pastaDocumentos('Recibos'));
      await abrirDocumento(gerarRecibo(vendaId));
    }),
    sucesso: [],
    esperado: { 'sob um arquivo': sistema('', 20), 'pasta somente leitura': sistema('', 13), 'pasta que sumiu': 'grava' },
  },
  {
    nome: 'manual backup',
    pasta: () => join(servidor.documentos, 'Backups manuais'),
    fazer: async (pasta) => {
      await servidor.responderDialogo(join(pasta, 'quintabel_backup.db'));
      const avisar = vi.fn();
      await fazerBackupManual({ tentar: criarTentar(avisar) });
      return avisar.mock.calls as unknown[][];
    },
    sucesso: [['Backup salvo com sucesso.']],
    // SQLite writes the copy; it cannot make the folder.
    esperado: {
      // Windows finds no file to set aside under a file, so SQLite is the first to fail there.
      'sob um arquivo': CONTRA_O_WINDOWS ? NAO_ABRE_BACKUP : sistema('Não foi possível substituir o arquivo: ', 20),
      'pasta somente leitura': NAO_ABRE_BACKUP,
      'pasta que sumiu': NAO_ABRE_BACKUP,
    },
  },
];

// Under Wine the Wine server opens the files, with the test's root rights, so a folder's
// permissions cannot be taken away from the Windows program.
const DEFEITOS: readonly Defeito[] = CONTRA_O_WINDOWS
  ? ['sob um arquivo', 'pasta que sumiu']
  : ['sob um arquivo', 'pasta somente leitura', 'pasta que sumiu'];

describe('a destination that cannot be written', () => {
  const casos = DESTINOS.flatMap((destino) =>
    DEFEITOS.map((defeito) => [destino.nome, defeito, destino] as const),
  );
  it.each(casos)('%s, %s: one notice, nothing lost, works once the fault is gone', async (_nome, defeito, destino) => {
    const antes = await guardado();
    const pasta = destino.pasta();
    const consertar = await causar(defeito, pasta);
    const avisos = await destino.fazer(pasta);
    const esperado = destino.esperado[defeito];
    if (esperado === 'grava') {
      expect(avisos).toEqual(destino.sucesso);
      expect(await arquivos(pasta)).toHaveLength(1);
    } else {
      expect(avisos).toHaveLength(1);
      expect(avisos[0][1]).toBe('erro');
      expect(avisos[0][0]).toMatch(esperado);
      if (defeito !== 'sob um arquivo') expect(await arquivos(pasta)).toEqual([]);
    }
    expect(await guardado()).toBe(antes);

    await consertar();
    expect(await destino.fazer(pasta)).toEqual(destino.sucesso);
    expect(await arquivos(pasta)).toHaveLength(1);
    expect((await stat(join(pasta, (await arquivos(pasta))[0]))).size).toBeGreaterThan(0);
    await rm(pasta, { recursive: true, force: true });
  });
});

describe('a database folder that is full', () => {
  it('a sale that does not fit is not saved, with one notice; what was stored stays; it saves once there is room', async () => {
    const antes = await guardado();
    const banco = join(servidor.dados, 'quintabel.db');
    const maior = Math.max(...(await Promise.all([banco, `${banco}-wal`].map((f) => stat(f).then((s) => s.size, () => 0)))));
    servidor.limitarArquivos(maior);
    try {
      const avisos = await comoATela(() => salvarVenda(pedido('sem espaço')));
      expect(avisos).toHaveLength(1);
      expect(avisos[0]).toEqual([
        expect.stringMatching(/^O disco (está cheio e os dados não puderam ser gravados \(database or disk is full\)|recusou a gravação dos dados \(disk I\/O error\))\.$/),
        'erro',
      ]);
      expect(await guardado()).toBe(antes);
    } finally {
      servidor.limitarArquivos(null);
    }
    expect(await comoATela(() => salvarVenda(pedido('com espaço')))).toEqual([]);
    expect(await consulta('SELECT observacao FROM vendas ORDER BY id')).toEqual(
      expect.arrayContaining([{ observacao: 'primeira' }, { observacao: 'com espaço' }]),
    );
    expect(await consulta("SELECT COUNT(*) AS n FROM vendas WHERE observacao = 'sem espaço'")).toEqual([{ n: 0 }]);
  });
});
