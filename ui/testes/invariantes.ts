import type { Valor } from '../data/tipos';
import { sqlEmAberto } from '../sales/devido';

/** Any way to read rows: the data layer's `consulta`, an executor's, or the host link pointed at a server. */
export type Consulta = <T>(sql: string, valores?: Valor[]) => Promise<T[]>;

const TOLERANCIA = 0.005;

// Each key of the totals kept per due date whose row differs from a grouping of the installments
// in whole centavos, once as kept and once as grouped; a key on one side only shows up once.
const TOTAIS_DIVERGENTES = `WITH agrupados AS (SELECT data_vencimento, status, ${sqlEmAberto()} AS devida, recebido > ${TOLERANCIA} AS recebeu, CASE WHEN status = 'pago' THEN 1 ELSE valor - recebido <= ${TOLERANCIA} END AS nada_falta, COUNT(*) AS quantidade, SUM(CASE WHEN status = 'pago' THEN 0 ELSE CAST(ROUND((valor - recebido) * 100) AS INTEGER) END) AS falta_centavos, SUM(CAST(ROUND(recebido * 100) AS INTEGER)) AS recebido_centavos FROM parcelas GROUP BY 1, 2, 3, 4, 5)
  SELECT 'guardado' AS lado, * FROM (SELECT * FROM totais_por_vencimento EXCEPT SELECT * FROM agrupados)
  UNION ALL SELECT 'agrupado', * FROM (SELECT * FROM agrupados EXCEPT SELECT * FROM totais_por_vencimento)`;

/**
 * Checks the receivables bookkeeping of a database and returns one line per violation
 * (empty when all hold):
 * - every receipt's amount equals the sum of its allocations;
 * - every installment keeps as received the sum of its allocations;
 * - every sale keeps what its installments received, what those still owed miss, and the
 *   earliest due date among those still owed;
 * - every installment is `pago` exactly when its allocations cover its value, with the latest
 *   receipt date as payment date, and `pendente` without a payment date otherwise (an
 *   installment of nothing, never credited, may be either, always without a date);
 * - no allocation points to a missing installment or receipt;
 * - the queries' "still owed" picks exactly the installments whose allocations leave more than
 *   half a centavo of their value;
 * - the totals kept per due date are a grouping of the installments, row for row.
 */
export async function violacoes(consulta: Consulta): Promise<string[]> {
  const erros: string[] = [];

  const [recebimentos, parcelas, orfas, devidoDivergente, vendas, totais] = await Promise.all([
    consulta<{ id: number; valor: number; alocado: number }>(
      'SELECT r.id, r.valor, COALESCE((SELECT SUM(rp.valor) FROM recebimento_parcelas rp WHERE rp.recebimento_id = r.id), 0) AS alocado FROM recebimentos r',
    ),
    consulta<{
      id: number;
      valor: number;
      status: string;
      data_pagamento: string | null;
      pago: number;
      recebido: number;
      ultima: string | null;
    }>(
      'SELECT p.id, p.valor, p.status, p.data_pagamento, COALESCE(SUM(rp.valor), 0) AS pago, p.recebido, MAX(r.data) AS ultima FROM parcelas p LEFT JOIN recebimento_parcelas rp ON rp.parcela_id = p.id LEFT JOIN recebimentos r ON r.id = rp.recebimento_id GROUP BY p.id',
    ),
    consulta<{ id: number; parcela_id: number; recebimento_id: number }>(
      'SELECT rp.id, rp.parcela_id, rp.recebimento_id FROM recebimento_parcelas rp LEFT JOIN parcelas p ON p.id = rp.parcela_id LEFT JOIN recebimentos r ON r.id = rp.recebimento_id WHERE p.id IS NULL OR r.id IS NULL',
    ),
    consulta<{ id: number; valor: number; pago: number; status: string }>(
      `SELECT id, valor, pago, status FROM parcelas_saldo p WHERE ${sqlEmAberto('p')} <> (p.valor - p.pago > ${TOLERANCIA})`,
    ),
    consulta<{
      id: number;
      recebido: number;
      devido: number;
      vencimento_aberto: string | null;
      soma_recebido: number;
      soma_devido: number;
      primeiro_vencimento: string | null;
    }>(
      `SELECT v.id, v.recebido, v.devido, v.vencimento_aberto, COALESCE(SUM(p.recebido), 0) AS soma_recebido, COALESCE(SUM(CASE WHEN ${sqlEmAberto('p')} THEN p.valor - p.recebido END), 0) AS soma_devido, MIN(CASE WHEN ${sqlEmAberto('p')} THEN p.data_vencimento END) AS primeiro_vencimento FROM vendas v LEFT JOIN parcelas p ON p.venda_id = v.id GROUP BY v.id`,
    ),
    consulta<{
      lado: string;
      data_vencimento: string;
      status: string;
      devida: number;
      recebeu: number;
      nada_falta: number;
      quantidade: number;
      falta_centavos: number;
      recebido_centavos: number;
    }>(TOTAIS_DIVERGENTES),
  ]);

  for (const r of recebimentos) {
    if (Math.abs(r.valor - r.alocado) > TOLERANCIA) {
      erros.push(`recebimento ${r.id}: valor ${r.valor}, alocado ${r.alocado}`);
    }
  }
  for (const p of parcelas) {
    // Both are the same sum read in the same order; the margin only absorbs a last binary digit.
    if (Math.abs(p.recebido - p.pago) > 1e-9) {
      erros.push(`parcela ${p.id}: guarda ${p.recebido} recebido, mas alocações somam ${p.pago}`);
    }
    const quitada = p.pago >= p.valor - TOLERANCIA;
    const esperado = quitada ? { status: 'pago', data: p.ultima } : { status: 'pendente', data: null };
    // A plan stores a zero installment as pending with no receipt, while synchronising it
    // marks it paid without a date: both are sound for an installment nobody can pay.
    const nadaADever = p.valor <= TOLERANCIA && p.ultima === null && p.data_pagamento === null;
    if (!nadaADever && (p.status !== esperado.status || (p.data_pagamento ?? null) !== esperado.data)) {
      erros.push(
        `parcela ${p.id}: ${p.status} em ${p.data_pagamento}, mas alocações somam ${p.pago} de ${p.valor} (última ${p.ultima})`,
      );
    }
  }
  for (const v of vendas) {
    // The kept sums and these may add the same amounts in another order: a centavo's hundred-millionth apart at most.
    if (Math.abs(v.recebido - v.soma_recebido) > 1e-6 || Math.abs(v.devido - v.soma_devido) > 1e-6 || v.vencimento_aberto !== v.primeiro_vencimento) {
      erros.push(
        `venda ${v.id}: guarda ${v.recebido} recebido, ${v.devido} devido e vencimento ${v.vencimento_aberto}, mas as parcelas dão ${v.soma_recebido}, ${v.soma_devido} e ${v.primeiro_vencimento}`,
      );
    }
  }
  for (const p of devidoDivergente) {
    erros.push(`parcela ${p.id}: ${p.status}, ${p.pago} recebido de ${p.valor}, e as consultas discordam sobre o que falta`);
  }
  for (const t of totais) {
    erros.push(
      `totais de ${t.data_vencimento} (${t.status}, devida ${t.devida}, recebeu ${t.recebeu}, nada falta ${t.nada_falta}): ${t.lado === 'guardado' ? 'guardados' : 'as parcelas dão'} ${t.quantidade} parcelas, ${t.falta_centavos} centavos faltando e ${t.recebido_centavos} recebidos`,
    );
  }
  for (const a of orfas) {
    erros.push(`alocação ${a.id}: parcela ${a.parcela_id} ou recebimento ${a.recebimento_id} não existe`);
  }
  return erros;
}
