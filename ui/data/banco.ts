// The one way into the database and the host commands. It keeps the shared
// connection, logs every write and every failed statement, and holds the
// record readers and writers that several screens share.

import { avisoDeInicio, invocar, sql } from './ponte';
import { textoDoErro } from './textoDoErro';
import type {
  Cliente,
  Despesa,
  Empresa,
  Item,
  ItemGravado,
  Linha,
  Orcamento,
  Parcela,
  TabelaItens,
  Valor,
  Venda,
} from './tipos';


const CONEXAO = 'sqlite:quintabel.db';

export interface Gravacao {
  lastInsertId: number | null;
  rowsAffected: number;
}

/** The shared connection: the identifier the bridge gave it and its operations. */
export interface Conexao {
  id: string;
  executar(query: string, valores?: readonly Valor[], tx?: string): Promise<Gravacao>;
  selecionar<T = Linha>(query: string, valores?: readonly Valor[], tx?: string): Promise<T[]>;
  fechar(): Promise<void>;
}

/** Queries bound either to the shared connection or to one open transaction. */
export interface Executor {
  consulta<T = Linha>(sql: string, valores?: readonly Valor[]): Promise<T[]>;
  primeiro<T = Linha>(sql: string, valores?: readonly Valor[]): Promise<T | undefined>;
  executar(sql: string, valores?: readonly Valor[]): Promise<Gravacao>;
}

// One event, one short line: SQL written over several indented lines reads as
// its first 60 characters.
function espremer(texto: string): string {
  return texto.replace(/\s+/g, ' ').trim().slice(0, 60);
}

/** Sends one line to the diagnostics log; never waits and never fails. */
export function registrarLog(texto: string): void {
  invocar<null>('registrar_log', { texto }).catch(() => undefined);
}

function conexaoPara(id: string): Conexao {
  return {
    id,
    executar: async (query, valores = [], tx) => {
      const [rowsAffected, lastInsertId] = await sql.executar(id, query, valores, tx);
      return { lastInsertId: lastInsertId ?? null, rowsAffected };
    },
    selecionar: (query, valores = [], tx) => sql.selecionar(id, query, valores, tx),
    fechar: () => sql.fechar(id),
  };
}

async function abrir(): Promise<Conexao> {
  const conexao = conexaoPara(await sql.carregar(CONEXAO));
  await conexao.executar('PRAGMA foreign_keys = ON');
  const [linha] = await conexao.selecionar<{ clientes: number; versao: number }>(
    'SELECT (SELECT COUNT(*) FROM clientes) AS clientes, (SELECT MAX(version) FROM _migrations) AS versao',
  );
  registrarLog(`banco aberto: migração ${linha.versao}, ${linha.clientes} clientes`);
  return conexao;
}

let abertura: Promise<Conexao> | undefined;

/** The shared connection, opened on first use; callers arriving meanwhile share the opening. */
export function db(): Promise<Conexao> {
  abertura ??= abrir().catch((erro: unknown) => {
    abertura = undefined;
    const texto = textoDoErro(erro);
    registrarLog(`ERRO ao abrir o banco: ${texto}`);
    throw new Error(`Não foi possível abrir o banco de dados: ${texto}`);
  });
  return abertura;
}

async function selecionarEm<T>(tx: string | undefined, texto: string, valores: readonly Valor[]): Promise<T[]> {
  const conexao = await db();
  try {
    return await conexao.selecionar<T>(texto, valores, tx);
  } catch (erro) {
    registrarLog(`ERRO na leitura (${espremer(texto)}): ${textoDoErro(erro)}`);
    throw erro;
  }
}

const GRAVACAO = /^\s*(insert|update|delete)\b/i;

async function executarEm(tx: string | undefined, texto: string, valores: readonly Valor[]): Promise<Gravacao> {
  const conexao = await db();
  let resultado: Gravacao;
  try {
    resultado = await conexao.executar(texto, valores, tx);
  } catch (erro) {
    registrarLog(`ERRO na gravação (${espremer(texto)}): ${textoDoErro(erro)}`);
    throw erro;
  }
  if (GRAVACAO.test(texto)) {
    const id = resultado.lastInsertId ?? '-';
    registrarLog(`gravou (${espremer(texto)}): ${resultado.rowsAffected} linha(s), id ${id}`);
  }
  return resultado;
}

function executorEm(tx: string | undefined): Executor {
  return {
    consulta: <T = Linha>(texto: string, valores: readonly Valor[] = []) => selecionarEm<T>(tx, texto, valores),
    primeiro: async <T = Linha>(texto: string, valores: readonly Valor[] = []) =>
      (await selecionarEm<T>(tx, texto, valores))[0],
    executar: (texto: string, valores: readonly Valor[] = []) => executarEm(tx, texto, valores),
  };
}

export function consulta<T = Linha>(texto: string, valores: readonly Valor[] = []): Promise<T[]> {
  return selecionarEm<T>(undefined, texto, valores);
}

export async function primeiro<T = Linha>(texto: string, valores: readonly Valor[] = []): Promise<T | undefined> {
  return (await selecionarEm<T>(undefined, texto, valores))[0];
}

export function executar(texto: string, valores: readonly Valor[] = []): Promise<Gravacao> {
  return executarEm(undefined, texto, valores);
}

// Begin and commit are statements too: a failure of either is logged like one.
async function passoDaTransacao<T>(nome: string, passo: () => Promise<T>): Promise<T> {
  try {
    return await passo();
  } catch (erro) {
    registrarLog(`ERRO na gravação (${nome}): ${textoDoErro(erro)}`);
    throw erro;
  }
}

/**
 * Runs `fn` whole or not at all. Given the caller's executor it joins the
 * caller's transaction; otherwise it opens one, commits when `fn` settles and
 * rolls back on any failure, which it logs once and rethrows unchanged.
 */
export async function transacao<T>(fn: (ex: Executor) => Promise<T>, ex?: Executor): Promise<T> {
  if (ex) return fn(ex);
  const conexao = await db();
  const tx = await passoDaTransacao('BEGIN', () => sql.iniciar(conexao.id));
  try {
    const resultado = await fn(executorEm(tx));
    await passoDaTransacao('COMMIT', () => sql.confirmar(conexao.id, tx));
    return resultado;
  } catch (erro) {
    await sql.reverter(conexao.id, tx).catch(() => undefined);
    registrarLog(`operação desfeita: ${textoDoErro(erro)}`);
    throw erro;
  }
}

/** A file found by `listarBackups`: `modificado` in milliseconds since 1970. */
export interface ArquivoDeBackup {
  caminho: string;
  nome: string;
  tamanho: number;
  modificado: number;
}

/**
 * One configuration value read straight through the bridge, without the shared connection's
 * opening: a data file damaged elsewhere may still hold it. Undefined when it cannot be read.
 */
export async function lerConfigAvulsa(chave: string): Promise<string | undefined> {
  try {
    const id = await sql.carregar(CONEXAO);
    const [linha] = await sql.selecionar<{ valor: string }>(id, 'SELECT valor FROM configuracoes WHERE chave = $1', [chave]);
    return linha?.valor;
  } catch (erro) {
    registrarLog(`ERRO na leitura (configuração ${chave}): ${textoDoErro(erro)}`);
    return undefined;
  }
}

/** Host commands of files, backups, restore and the log. */
export const nativo = {
  /** With `guardarComo`, the current data file is first kept as it is under that name in the data folder. */
  restaurar: (origem: string, guardarComo?: string) =>
    invocar<null>('restaurar_backup', guardarComo === undefined ? { origem } : { origem, guardar_como: guardarComo }).then(
      () => undefined,
    ),
  /** The `.db` files of a folder (a folder that does not exist has none), in no particular order. */
  listarBackups: (pasta: string) => invocar<ArquivoDeBackup[]>('listar_backups', { pasta }),
  salvarBinario: (caminho: string, dados: ArrayLike<number>) =>
    invocar<null>('salvar_binario', { caminho, dados: Array.from(dados) }).then(() => undefined),
  /** The bytes of a file the user picked; one larger than `maximo` bytes is refused unread. */
  lerArquivo: async (caminho: string, maximo: number) =>
    Uint8Array.from(await invocar<number[]>('ler_arquivo', { caminho, maximo })),
  pastaDocumentos: (sub: string) => invocar<string>('pasta_documentos', { sub }),
  limparBackups: (pasta: string, manter: number) =>
    invocar<null>('limpar_backups', { pasta, manter }).then(() => undefined),
  /**
   * Reads a backup just written back in full; a damaged one is renamed to `danificadaComo` in its
   * folder. SQLite's reason when it is damaged, else null.
   */
  conferirCopia: (caminho: string, danificadaComo: string) =>
    invocar<string | null>('conferir_copia', { caminho, danificada_como: danificadaComo }),
  liberarDestino: (destino: string) => invocar<null>('liberar_destino', { destino }).then(() => undefined),
  arquivoLog: () => invocar<string>('arquivo_log'),
  /**
   * The notice of a restore the host could not complete at start ("A restauração do backup não foi
   * concluída: …"), given to the first caller of the run; null otherwise.
   */
  avisoDeInicio: () => avisoDeInicio(),
};

export function lerEmpresa(): Promise<Empresa | undefined> {
  return primeiro<Empresa>('SELECT * FROM empresa WHERE id = 1');
}

export async function salvarEmpresa(e: Empresa): Promise<void> {
  await executar(
    'INSERT INTO empresa (id, nome, cpf_cnpj, rua, numero, bairro, cidade, estado, cep, telefone, email, logo, rodape) VALUES (1, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) ON CONFLICT(id) DO UPDATE SET nome=$1, cpf_cnpj=$2, rua=$3, numero=$4, bairro=$5, cidade=$6, estado=$7, cep=$8, telefone=$9, email=$10, logo=$11, rodape=$12',
    [e.nome, e.cpf_cnpj, e.rua, e.numero, e.bairro, e.cidade, e.estado, e.cep, e.telefone, e.email, e.logo, e.rodape],
  );
}

/** Every setting by key; a missing key and an empty value mean the same. */
export async function lerConfig(): Promise<Record<string, string>> {
  const linhas = await consulta<{ chave: string; valor: string }>('SELECT * FROM configuracoes');
  return Object.fromEntries(linhas.map((l) => [l.chave, l.valor]));
}

export async function salvarConfig(chave: string, valor: string, ex?: Executor): Promise<void> {
  await (ex ?? executorEm(undefined)).executar(
    'INSERT INTO configuracoes (chave, valor) VALUES ($1, $2) ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor',
    [chave, valor],
  );
}

const DONO_DOS_ITENS: Record<TabelaItens, string> = {
  itens_venda: 'venda_id',
  itens_orcamento: 'orcamento_id',
  itens_despesa: 'despesa_id',
};

// The table name goes into the SQL text, so only the three item tables pass.
function donoDe(tabela: TabelaItens): string {
  if (!Object.hasOwn(DONO_DOS_ITENS, tabela)) throw new Error(`Tabela de itens desconhecida: ${String(tabela)}`);
  return DONO_DOS_ITENS[tabela];
}

export function lerItens(tabela: TabelaItens, id: number): Promise<ItemGravado[]> {
  return consulta<ItemGravado>(`SELECT * FROM ${tabela} WHERE ${donoDe(tabela)} = $1 ORDER BY id`, [id]);
}

/** Replaces an owner's item list whole; the rows get new ids in list order. */
export async function gravarItens(
  tabela: TabelaItens,
  id: number,
  itens: readonly Item[],
  ex?: Executor,
): Promise<void> {
  const dono = donoDe(tabela);
  await transacao(async (t) => {
    await t.executar(`DELETE FROM ${tabela} WHERE ${dono} = $1`, [id]);
    for (const item of itens) {
      await t.executar(
        `INSERT INTO ${tabela} (${dono}, quantidade, descricao, valor_unitario, subtotal) VALUES ($1, $2, $3, $4, $5)`,
        [id, item.quantidade, item.descricao, item.valor_unitario, item.subtotal],
      );
    }
  }, ex);
}

export function lerParcelas(vendaId: number): Promise<Parcela[]> {
  return consulta<Parcela>('SELECT * FROM parcelas_saldo WHERE venda_id = $1 ORDER BY numero', [vendaId]);
}

export function lerVenda(id: number): Promise<Venda | undefined> {
  return primeiro<Venda>(
    'SELECT v.*, c.nome AS cliente FROM vendas v JOIN clientes c ON c.id = v.cliente_id WHERE v.id = $1',
    [id],
  );
}

export function lerOrcamento(id: number): Promise<Orcamento | undefined> {
  return primeiro<Orcamento>(
    'SELECT o.*, c.nome AS cliente FROM orcamentos o JOIN clientes c ON c.id = o.cliente_id WHERE o.id = $1',
    [id],
  );
}

export function lerCliente(id: number): Promise<Cliente | undefined> {
  return primeiro<Cliente>('SELECT * FROM clientes WHERE id = $1', [id]);
}

export function lerDespesa(id: number): Promise<Despesa | undefined> {
  return primeiro<Despesa>('SELECT * FROM despesas WHERE id = $1', [id]);
}
