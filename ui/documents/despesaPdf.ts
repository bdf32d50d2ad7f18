import { lerDespesa, lerEmpresa, lerItens } from '../data/banco';
import { formatarMoeda } from '../data/formatos';
import type { Documento } from './documento';
import { nomeDeArquivo } from './entrega';
import {
  blocoObservacoes,
  blocoPessoa,
  cabecalhoDocumento,
  linhaTotal,
  novoDocumento,
  numeroDocumento,
  rodapeDocumento,
  tabelaItens,
} from './kit';

/** The sheet of an expense, kept by the business itself: no signature and no message. */
export async function gerarDespesaPdf(despesaId: number): Promise<Documento> {
  const [empresa, despesa, itens] = await Promise.all([lerEmpresa(), lerDespesa(despesaId), lerItens('itens_despesa', despesaId)]);
  if (!empresa || !despesa) throw new Error('Despesa não encontrada.');

  const doc = await novoDocumento();
  let y = cabecalhoDocumento(doc, empresa, 'DESPESA', despesa.id, despesa.data);
  y = blocoPessoa(doc, y, 'Fornecedor', despesa.fornecedor, []);
  y = tabelaItens(doc, y + 2, itens) + 7;
  y = linhaTotal(doc, y, 'Total', formatarMoeda(despesa.total), true);
  blocoObservacoes(doc, y + 6, despesa.observacao);
  rodapeDocumento(doc, empresa);

  return {
    doc,
    arquivo: `Despesa_${numeroDocumento(despesa.id)}_${nomeDeArquivo(despesa.fornecedor)}.pdf`,
    pasta: 'Despesas',
    resumo: '',
  };
}
