// Reads and writes of the client register, shared by the clients page, the
// client dialog and the client picker.

import { consulta, executar, primeiro } from '../data/banco';
import type { Cliente } from '../data/tipos';
import type { Faixa } from '../data/fontePaginada';
import { fraseDeBusca } from '../data/busca';
import { EPSILON } from '../sales/parcelas';
import { sqlEmAberto } from '../sales/devido';

const CAMPOS_BUSCADOS =
  'c.nome LIKE $1 OR c.cpf_cnpj LIKE $1 OR c.telefone LIKE $1 OR c.whatsapp LIKE $1 OR c.email LIKE $1 OR c.cidade LIKE $1';

// The client `c` holds the search `$1`; with `indexada`, the candidates come from the index by `$4`.
function clienteBuscado(indexada: boolean): string {
  return indexada
    ? `c.id IN (SELECT rowid FROM busca_clientes WHERE busca_clientes MATCH $4) AND (${CAMPOS_BUSCADOS})`
    : CAMPOS_BUSCADOS;
}

/** The eleven fields the client dialog edits, all text and never null. */
export type CamposCliente = Pick<
  Cliente,
  | 'nome'
  | 'cpf_cnpj'
  | 'rua'
  | 'numero'
  | 'bairro'
  | 'cidade'
  | 'estado'
  | 'telefone'
  | 'whatsapp'
  | 'email'
  | 'observacao'
>;

export const CLIENTE_VAZIO: CamposCliente = {
  nome: '',
  cpf_cnpj: '',
  rua: '',
  numero: '',
  bairro: '',
  cidade: '',
  estado: '',
  telefone: '',
  whatsapp: '',
  email: '',
  observacao: '',
};

/** A client as the clients page lists it, with what it has and owes. */
export interface LinhaCliente extends Cliente {
  vendas: number;
  orcamentos: number;
  /** Still open over the client's unpaid installments. */
  devido: number;
  /** The part of `devido` due before today. */
  vencido: number;
}

export interface OpcaoCliente {
  id: number;
  nome: string;
}

export function camposDe(cliente: CamposCliente): CamposCliente {
  return {
    nome: cliente.nome,
    cpf_cnpj: cliente.cpf_cnpj,
    rua: cliente.rua,
    numero: cliente.numero,
    bairro: cliente.bairro,
    cidade: cliente.cidade,
    estado: cliente.estado,
    telefone: cliente.telefone,
    whatsapp: cliente.whatsapp,
    email: cliente.email,
    observacao: cliente.observacao,
  };
}

/**
 * Stores a new client (no `id`) or the edited one; returns its id. Only the name
 * is trimmed: the other fields are kept exactly as shown, masks included.
 */
export async function salvarCliente(campos: CamposCliente, id?: number): Promise<number> {
  const nome = campos.nome.trim();
  if (nome === '') throw new Error('Informe o nome do cliente.');
  const valores = [
    nome,
    campos.cpf_cnpj,
    campos.rua,
    campos.numero,
    campos.bairro,
    campos.cidade,
    campos.estado,
    campos.telefone,
    campos.whatsapp,
    campos.email,
    campos.observacao,
  ];
  if (id !== undefined) {
    await executar(
      'UPDATE clientes SET nome=$1, cpf_cnpj=$2, rua=$3, numero=$4, bairro=$5, cidade=$6, estado=$7, telefone=$8, whatsapp=$9, email=$10, observacao=$11 WHERE id=$12',
      [...valores, id],
    );
    return id;
  }
  const { lastInsertId } = await executar(
    'INSERT INTO clientes (nome, cpf_cnpj, rua, numero, bairro, cidade, estado, telefone, whatsapp, email, observacao) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11)',
    valores,
  );
  return Number(lastInsertId);
}

export function opcoesDeCliente(): Promise<OpcaoCliente[]> {
  return consulta<OpcaoCliente>('SELECT id, nome FROM clientes ORDER BY nome COLLATE NOCASE');
}

// The clients whose name, document, phones, e-mail or city hold the text `$1` (already wrapped
// in %), each with its counts and what it owes in all and overdue on the day `$2`; with `$3` set,
// only those that owe something. What a client owes is what its sales keep as still owed, read
// from the sales that owe anything; only the sales with an installment late on the day have
// their installments summed for the overdue part.
const DEVIDO = `(SELECT COALESCE(SUM(v.devido), 0) FROM vendas v WHERE v.cliente_id = c.id AND v.devido <> 0)`;
const sqlLista = (indexada: boolean) =>
  `SELECT * FROM (SELECT c.*, (SELECT COUNT(*) FROM vendas v WHERE v.cliente_id = c.id) AS vendas, (SELECT COUNT(*) FROM orcamentos o WHERE o.cliente_id = c.id) AS orcamentos, ${DEVIDO} AS devido, (SELECT COALESCE(SUM(ps.valor - ps.pago), 0) FROM vendas v JOIN parcelas_saldo ps ON ps.venda_id = v.id WHERE v.cliente_id = c.id AND v.vencimento_aberto < $2 AND ${sqlEmAberto('ps')} AND ps.data_vencimento < $2) AS vencido FROM clientes c WHERE ${clienteBuscado(indexada)}) WHERE $3 = 0 OR devido > ${EPSILON}`;

// The heading sums what the matching clients' sales still owe, over the sales that owe anything;
// only when the owing-only filter is on are those sales grouped by client to count who owes.
const sqlResumo = (indexada: boolean) =>
  `SELECT quantidade, devido, CASE WHEN $3 = 0 THEN quantidade ELSE (SELECT COUNT(*) FROM (SELECT 1 FROM vendas v JOIN clientes c ON c.id = v.cliente_id WHERE v.devido <> 0 AND (${clienteBuscado(indexada)}) GROUP BY v.cliente_id HAVING SUM(v.devido) > ${EPSILON})) END AS mostrados FROM (SELECT (SELECT COUNT(*) FROM clientes c WHERE ${clienteBuscado(indexada)}) AS quantidade, (SELECT COALESCE(SUM(v.devido), 0) FROM vendas v JOIN clientes c ON c.id = v.cliente_id WHERE v.devido <> 0 AND (${clienteBuscado(indexada)})) AS devido)`;

/** The clients page's heading: how many clients match, what they owe, and how many rows are shown. */
export interface ResumoClientes {
  quantidade: number;
  devido: number;
  /** Fewer than `quantidade` when only clients who owe are shown. */
  mostrados: number;
}

function consultaDeClientes(busca: string, hoje: string, soEmAberto: boolean) {
  const frase = fraseDeBusca(busca.trim());
  return { indexada: frase !== null, valores: [`%${busca.trim()}%`, hoje, soEmAberto ? 1 : 0, frase ?? ''] };
}

/**
 * Clients whose name, document, phones, e-mail or city contain `busca` (LIKE: case ignored
 * for A to Z only, % and _ act as wildcards), by name; only those who owe when `soEmAberto`.
 * A run of them when `faixa` is given, else all.
 */
export function listarClientes(busca: string, hoje: string, soEmAberto = false, faixa?: Faixa): Promise<LinhaCliente[]> {
  // Clients of one name follow their register number, so pages never overlap.
  const { indexada, valores } = consultaDeClientes(busca, hoje, soEmAberto);
  const ordem = `${sqlLista(indexada)} ORDER BY nome COLLATE NOCASE, id`;
  if (!faixa) return consulta<LinhaCliente>(ordem, valores);
  return consulta<LinhaCliente>(`${ordem} LIMIT $5 OFFSET $6`, [...valores, faixa.fim - faixa.inicio, faixa.inicio]);
}

export async function resumirClientes(busca: string, hoje: string, soEmAberto = false): Promise<ResumoClientes> {
  const { indexada, valores } = consultaDeClientes(busca, hoje, soEmAberto);
  const linha = await primeiro<ResumoClientes>(sqlResumo(indexada), valores);
  return linha ?? { quantidade: 0, devido: 0, mostrados: 0 };
}

/** How many sales and quotes still point at the client; a client with any cannot be deleted. */
export async function documentosDoCliente(id: number): Promise<number> {
  const linha = await primeiro<{ n: number }>(
    'SELECT (SELECT COUNT(*) FROM vendas WHERE cliente_id = $1) + (SELECT COUNT(*) FROM orcamentos WHERE cliente_id = $1) AS n',
    [id],
  );
  return linha?.n ?? 0;
}

export async function excluirCliente(id: number): Promise<void> {
  await executar('DELETE FROM clientes WHERE id = $1', [id]);
}
