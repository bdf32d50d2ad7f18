import { lerCliente, lerEmpresa, lerItens, lerOrcamento } from '../data/banco';
import { formatarData, formatarMoeda, hoje, somarDias } from '../data/formatos';
import { situacaoOrcamento } from '../cadastros/orcamentos';
import { lerPix } from '../pix/configPix';
import { codigoPix } from '../pix/pix';
import { caixaPix } from './caixaPix';
import type { Documento } from './documento';
import { nomeDeArquivo, primeiroNome } from './entrega';
import {
  blocoObservacoes,
  blocoPessoa,
  cabecalhoDocumento,
  linhaAssinatura,
  linhasDoCliente,
  linhaTotal,
  novoDocumento,
  numeroDocumento,
  rodapeDocumento,
  tabelaItens,
} from './kit';

/** The quote handed to the client, with its validity date and a signature line. */
export async function gerarOrcamentoPdf(orcamentoId: number): Promise<Documento> {
  const [empresa, orcamento, itens, pix] = await Promise.all([
    lerEmpresa(),
    lerOrcamento(orcamentoId),
    lerItens('itens_orcamento', orcamentoId),
    lerPix(),
  ]);
  if (!empresa || !orcamento) throw new Error('Orçamento não encontrado.');
  const cliente = await lerCliente(orcamento.cliente_id);
  const validade = formatarData(somarDias(orcamento.data_orcamento, orcamento.validade_dias));

  const doc = await novoDocumento();
  let y = cabecalhoDocumento(doc, empresa, 'ORÇAMENTO', orcamento.id, orcamento.data_orcamento);
  y = blocoPessoa(doc, y, 'Cliente', orcamento.cliente, linhasDoCliente(cliente));
  y = tabelaItens(doc, y + 2, itens) + 7;
  // Money is asked for only while the quote can still be accepted.
  const codigo = situacaoOrcamento(orcamento, hoje()) === 'aberto' ? codigoPix(pix, orcamento.total) : null;
  const caixa = codigo ? caixaPix(doc, y, codigo, orcamento.total) : null;
  if (caixa) y = caixa.inicio;
  y = linhaTotal(doc, y, 'Total', formatarMoeda(orcamento.total), true);
  y = linhaTotal(doc, y, 'Válido até', validade);
  if (caixa) y = Math.max(y, caixa.fim);
  y = blocoObservacoes(doc, y + 6, orcamento.observacao);
  linhaAssinatura(doc, y, empresa.nome);
  rodapeDocumento(doc, empresa);

  return {
    doc,
    arquivo: `Orcamento_${numeroDocumento(orcamento.id)}_${nomeDeArquivo(orcamento.cliente)}.pdf`,
    pasta: 'Orcamentos',
    cliente,
    resumo:
      `Olá ${primeiroNome(orcamento.cliente)}! Segue o orçamento nº ${orcamento.id} no valor de ` +
      `${formatarMoeda(orcamento.total)}, válido até ${validade}. Fico à disposição!\n— ${empresa.nome}`,
  };
}
