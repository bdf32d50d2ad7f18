// Clients and sales written straight through the data layer, for tests of the
// screens that read them back.

import { consulta, executar, salvarEmpresa } from '../data/banco';
import type { EntradaPlano } from '../data/tipos';
import { gravarParcelas } from '../sales/recebimentos';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';

export async function novoCliente(nome: string, campos: Record<string, string> = {}): Promise<number> {
  const colunas = ['nome', ...Object.keys(campos)];
  const marcas = colunas.map((_, i) => `$${i + 1}`);
  const { lastInsertId } = await executar(
    `INSERT INTO clientes (${colunas.join(', ')}) VALUES (${marcas.join(', ')})`,
    [nome, ...Object.values(campos)],
  );
  return Number(lastInsertId);
}

/**
 * A sale paid in installments given as [value, due date], all unpaid; returns
 * the sale's id and its installments' ids by number.
 */
export async function novaVenda(
  clienteId: number,
  parcelas: [number, string][],
  dataVenda = '2024-01-02',
): Promise<{ vendaId: number; parcelas: number[] }> {
  const total = parcelas.reduce((soma, [valor]) => soma + valor, 0);
  const { lastInsertId } = await executar(
    "INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, $3, 'parcelado')",
    [clienteId, dataVenda, total],
  );
  const vendaId = Number(lastInsertId);
  const plano: EntradaPlano[] = parcelas.map(([valor, data_vencimento], i) => ({
    numero: i + 1,
    valor,
    data_vencimento,
    data_pagamento: null,
    status: 'pendente',
  }));
  await gravarParcelas(vendaId, plano, { clienteId, meio: '' });
  const ids = await consulta<{ id: number }>('SELECT id FROM parcelas WHERE venda_id = $1 ORDER BY numero', [vendaId]);
  return { vendaId, parcelas: ids.map((linha) => linha.id) };
}

/** The company every document is printed for; documents are refused without it. */
export function novaEmpresa(nome = 'Oficina Teste'): Promise<void> {
  return salvarEmpresa({ ...EMPRESA_VAZIA, nome });
}
