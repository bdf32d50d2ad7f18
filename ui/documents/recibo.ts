import type { jsPDF } from 'jspdf';
import { lerCliente, lerEmpresa, lerItens, lerParcelas, lerVenda } from '../data/banco';
import { arredondar, formatarData, formatarMoeda, hoje } from '../data/formatos';
import type { Parcela } from '../data/tipos';
import { lerPix } from '../pix/configPix';
import { codigoPix } from '../pix/pix';
import { faltaEmAberto } from '../sales/devido';
import { EPSILON, SITUACOES, situacaoParcela } from '../sales/parcelas';
import { caixaPix } from './caixaPix';
import type { Documento } from './documento';
import { nomeDeArquivo, primeiroNome } from './entrega';
import {
  blocoObservacoes,
  blocoPessoa,
  cabecalhoDocumento,
  desenharTabela,
  fraseDeFecho,
  linhaAssinatura,
  linhasDoCliente,
  linhaTotal,
  novoDocumento,
  numeroDocumento,
  rodapeDocumento,
  tabelaItens,
} from './kit';

function tabelaParcelas(doc: jsPDF, y: number, parcelas: Parcela[], dia: string): number {
  const quantas = parcelas.length;
  return desenharTabela(doc, y, {
    cabecalho: ['Parcela', 'Vencimento', 'Valor', 'Pago', 'Falta', 'Situação'],
    linhas: parcelas.map((parcela) => {
      const falta = parcela.valor - parcela.pago;
      return [
        `${parcela.numero}/${quantas}`,
        formatarData(parcela.data_vencimento),
        formatarMoeda(parcela.valor),
        parcela.pago > EPSILON ? formatarMoeda(parcela.pago) : '—',
        falta > EPSILON ? formatarMoeda(falta) : '—',
        SITUACOES[situacaoParcela(parcela, dia)],
      ];
    }),
    celulas: { fontSize: 8.5, cellPadding: 1.8 },
    tamanhoCabecalho: 7.5,
    colunas: {
      0: { halign: 'center' },
      1: { halign: 'center' },
      2: { halign: 'right' },
      3: { halign: 'right' },
      4: { halign: 'right' },
      5: { halign: 'center' },
    },
  });
}

/** The receipt of a sale as it stands now: items, payment terms, installments and what was received. */
export async function gerarRecibo(vendaId: number): Promise<Documento> {
  const [empresa, venda, itens, parcelas, pix] = await Promise.all([
    lerEmpresa(),
    lerVenda(vendaId),
    lerItens('itens_venda', vendaId),
    lerParcelas(vendaId),
    lerPix(),
  ]);
  if (!empresa || !venda) throw new Error('Venda não encontrada.');
  const cliente = await lerCliente(venda.cliente_id);

  // Rounded so that float noise in the sum never prints as "-R$ 0,00".
  const recebido = arredondar(parcelas.reduce((soma, parcela) => soma + parcela.pago, 0));
  const parcelado = venda.forma_pagamento === 'parcelado';
  const forma = parcelado ? `Parcelado (${parcelas.length}x)` : 'À vista';
  // What the open installments miss, not the total less what came in: the two part ways once an
  // installment's value was edited.
  const aReceber = faltaEmAberto(parcelas);
  const codigo = codigoPix(pix, aReceber);

  const doc = await novoDocumento();
  let y = cabecalhoDocumento(doc, empresa, 'RECIBO', venda.id, venda.data_venda);
  y = blocoPessoa(doc, y, 'Cliente', venda.cliente, linhasDoCliente(cliente));
  y = tabelaItens(doc, y + 2, itens) + 7;
  const caixa = codigo ? caixaPix(doc, y, codigo, aReceber) : null;
  if (caixa) y = caixa.inicio;
  y = linhaTotal(doc, y, 'Total', formatarMoeda(venda.total), true);
  y = linhaTotal(doc, y, 'Pagamento', [forma, venda.meio_pagamento].filter((parte) => parte !== '').join(' · '));
  if (parcelado) {
    y = linhaTotal(doc, y, 'Pago', formatarMoeda(recebido));
    y = linhaTotal(doc, y, 'A receber', formatarMoeda(aReceber));
  }
  if (caixa) y = Math.max(y, caixa.fim + 4);
  if (parcelado) {
    y = tabelaParcelas(doc, y + 3, parcelas, hoje()) + 6;
  }
  y = blocoObservacoes(doc, y + 4, venda.observacao);

  const declaracao = `Recebemos de ${venda.cliente} a importância de ${formatarMoeda(recebido)} referente aos itens acima descritos.`;
  linhaAssinatura(doc, fraseDeFecho(doc, y + 6, declaracao), empresa.nome);
  rodapeDocumento(doc, empresa);

  return {
    doc,
    arquivo: `Recibo_${numeroDocumento(venda.id)}_${nomeDeArquivo(venda.cliente)}.pdf`,
    pasta: 'Recibos',
    cliente,
    resumo:
      `Olá ${primeiroNome(venda.cliente)}! Segue o recibo nº ${venda.id} no valor de ${formatarMoeda(venda.total)}. ` +
      `Obrigado pela preferência!\n— ${empresa.nome}`,
  };
}
