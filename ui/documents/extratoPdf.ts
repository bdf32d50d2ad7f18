import type { jsPDF } from 'jspdf';
import { lerEmpresa } from '../data/banco';
import { formatarData, formatarMoeda, hoje } from '../data/formatos';
import { lerPix } from '../pix/configPix';
import { codigoPix } from '../pix/pix';
import { EPSILON, situacaoParcela } from '../sales/parcelas';
import { caixaPix } from './caixaPix';
import { falta, ROTULOS_SITUACAO, type ParcelaRelatorio } from './contasAReceber';
import type { Documento } from './documento';
import { nomeDeArquivo, primeiroNome } from './entrega';
import { lerExtrato, type RecebimentoExtrato } from './extrato';
import {
  blocoPessoa,
  caberNaPagina,
  cabecalhoDocumento,
  COR_SUAVE,
  desenharTabela,
  escrever,
  fonte,
  linhasDoCliente,
  linhaTotal,
  MARGEM,
  novoDocumento,
  rodapeDocumento,
} from './kit';

function titulo(doc: jsPDF, y: number, texto: string): number {
  const inicio = caberNaPagina(doc, y, 12);
  fonte(doc, 'bold', 7.5, COR_SUAVE);
  escrever(doc, texto.toUpperCase(), MARGEM, inicio);
  return inicio + 2.5;
}

function nada(doc: jsPDF, y: number, texto: string): number {
  fonte(doc, 'normal', 9, COR_SUAVE);
  escrever(doc, texto, MARGEM, y + 4.5);
  return y + 8;
}

function tabelaAbertas(doc: jsPDF, y: number, parcelas: ParcelaRelatorio[], dia: string): number {
  return desenharTabela(doc, y, {
    cabecalho: ['Venda', 'Parcela', 'Vencimento', 'Valor', 'Pago', 'Falta', 'Situação'],
    linhas: parcelas.map((p) => [
      `Nº ${p.venda_id}`,
      `${p.numero}/${p.total}`,
      formatarData(p.data_vencimento),
      formatarMoeda(p.valor),
      p.pago > EPSILON ? formatarMoeda(p.pago) : '—',
      formatarMoeda(falta(p)),
      ROTULOS_SITUACAO[situacaoParcela(p, dia)],
    ]),
    celulas: { fontSize: 8.5, cellPadding: 1.8 },
    tamanhoCabecalho: 7.5,
    colunas: {
      0: { halign: 'left' },
      1: { halign: 'center' },
      2: { halign: 'center' },
      3: { halign: 'right' },
      4: { halign: 'right' },
      5: { halign: 'right' },
      6: { halign: 'center' },
    },
  });
}

function tabelaRecebimentos(doc: jsPDF, y: number, recebimentos: RecebimentoExtrato[]): number {
  return desenharTabela(doc, y, {
    cabecalho: ['Data', 'Meio', 'Valor'],
    linhas: recebimentos.map((r) => [formatarData(r.data), r.meio || '—', formatarMoeda(r.valor)]),
    celulas: { fontSize: 8.5, cellPadding: 1.8 },
    tamanhoCabecalho: 7.5,
    colunas: { 0: { halign: 'left', cellWidth: 30 }, 1: { halign: 'left' }, 2: { halign: 'right', cellWidth: 40 } },
  });
}

/** What a client owes as of the day, what they paid last, and the Pix code for all that is open. */
export async function gerarExtrato(clienteId: number, dia: string = hoje()): Promise<Documento> {
  const [empresa, extrato, pix] = await Promise.all([lerEmpresa(), lerExtrato(clienteId, dia), lerPix()]);
  if (!empresa) throw new Error('Empresa não encontrada.');
  const { cliente } = extrato;

  const doc = await novoDocumento();
  let y = cabecalhoDocumento(doc, empresa, 'EXTRATO', null, dia);
  y = blocoPessoa(doc, y, 'Cliente', cliente.nome, linhasDoCliente(cliente));

  y = titulo(doc, y, 'Parcelas em aberto');
  y = extrato.abertas.length > 0 ? tabelaAbertas(doc, y, extrato.abertas, dia) + 7 : nada(doc, y, 'Nenhuma parcela em aberto.') + 4;

  const codigo = codigoPix(pix, extrato.totalAberto);
  const caixa = codigo ? caixaPix(doc, y, codigo, extrato.totalAberto) : null;
  if (caixa) y = caixa.inicio;
  y = linhaTotal(doc, y, 'Vencido', formatarMoeda(extrato.vencido));
  y = linhaTotal(doc, y, 'A vencer', formatarMoeda(extrato.aVencer));
  y = linhaTotal(doc, y, 'Total em aberto', formatarMoeda(extrato.totalAberto), true);
  if (caixa) y = Math.max(y, caixa.fim + 6);

  y = titulo(doc, y + 4, 'Últimos recebimentos');
  if (extrato.recebimentos.length > 0) tabelaRecebimentos(doc, y, extrato.recebimentos);
  else nada(doc, y, 'Nenhum recebimento registrado.');
  rodapeDocumento(doc, empresa);

  const resumo =
    extrato.totalAberto > EPSILON
      ? `Olá ${primeiroNome(cliente.nome)}! Segue o seu extrato: ${formatarMoeda(extrato.totalAberto)} em aberto, ` +
        `dos quais ${formatarMoeda(extrato.vencido)} vencidos.`
      : `Olá ${primeiroNome(cliente.nome)}! Segue o seu extrato: não há valores em aberto.`;
  return {
    doc,
    arquivo: `Extrato_${nomeDeArquivo(cliente.nome)}_${dia}.pdf`,
    pasta: 'Extratos',
    cliente,
    resumo: `${resumo} Obrigado pela preferência!\n— ${empresa.nome}`,
  };
}
