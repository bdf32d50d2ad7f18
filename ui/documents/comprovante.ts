import type { jsPDF } from 'jspdf';
import { consulta, lerCliente, lerEmpresa, primeiro } from '../data/banco';
import { arredondar, formatarData, formatarMoeda } from '../data/formatos';
import type { Recebimento } from '../data/tipos';
import { EPSILON } from '../sales/parcelas';
import type { Documento } from './documento';
import { nomeDeArquivo, primeiroNome } from './entrega';
import {
  blocoObservacoes,
  blocoPessoa,
  cabecalhoDocumento,
  COR_MARCA,
  COR_SUAVE,
  COR_TEXTO,
  desenharTabela,
  DIREITA,
  escrever,
  fonte,
  fraseDeFecho,
  LARGURA_UTIL,
  linhaAssinatura,
  linhasDoCliente,
  linhaTotal,
  MARGEM,
  novoDocumento,
  numeroDocumento,
  rodapeDocumento,
} from './kit';
import { sqlEmAberto, sqlTotalDeParcelas } from '../sales/devido';

interface RecebimentoComCliente extends Recebimento {
  cliente: string;
}

/** One installment that the receipt paid, with what is still missing on it now. */
interface Abatimento {
  venda_id: number;
  numero: number;
  data_vencimento: string;
  valor_parcela: number;
  abatido: number;
  falta: number;
  /** Installments of its sale. */
  total: number;
}

const COR_CAIXA: [number, number, number] = [238, 243, 253];

function caixaDoValor(doc: jsPDF, y: number, recebimento: Recebimento): void {
  doc.setFillColor(COR_CAIXA[0], COR_CAIXA[1], COR_CAIXA[2]);
  doc.roundedRect(MARGEM, y + 1, LARGURA_UTIL, 18, 2, 2, 'F');
  fonte(doc, 'normal', 8.5, COR_SUAVE);
  escrever(doc, 'VALOR RECEBIDO', MARGEM + 5, y + 8);
  fonte(doc, 'bold', 16, COR_MARCA);
  escrever(doc, formatarMoeda(recebimento.valor), MARGEM + 5, y + 15.5);
  fonte(doc, 'normal', 9, COR_TEXTO);
  const linhas = [`Data: ${formatarData(recebimento.data)}`];
  if (recebimento.meio !== '') linhas.push(`Meio: ${recebimento.meio}`);
  escrever(doc, linhas, DIREITA - 5, y + 9, { alinhar: 'right' });
}

function tabelaAbatimentos(doc: jsPDF, y: number, abatimentos: Abatimento[]): number {
  return desenharTabela(doc, y, {
    cabecalho: ['Referente a', 'Vencimento', 'Valor da parcela', 'Abatido', 'Ainda falta'],
    linhas: abatimentos.map((abatimento) => [
      `Venda nº ${abatimento.venda_id} · parcela ${abatimento.numero}/${abatimento.total}`,
      formatarData(abatimento.data_vencimento),
      formatarMoeda(abatimento.valor_parcela),
      formatarMoeda(abatimento.abatido),
      abatimento.falta > EPSILON ? formatarMoeda(abatimento.falta) : 'Quitada',
    ]),
    celulas: { fontSize: 9, cellPadding: 2.2 },
    tamanhoCabecalho: 8,
    colunas: {
      0: { halign: 'left' },
      1: { halign: 'center' },
      2: { halign: 'right' },
      3: { halign: 'right' },
      4: { halign: 'right' },
    },
  });
}

/** The payment voucher of one receipt, with the installments it paid and the balance still open. */
export async function gerarComprovante(recebimentoId: number): Promise<Documento> {
  const empresa = await lerEmpresa();
  const recebimento = await primeiro<RecebimentoComCliente>(
    'SELECT r.*, c.nome AS cliente FROM recebimentos r JOIN clientes c ON c.id = r.cliente_id WHERE r.id = $1',
    [recebimentoId],
  );
  if (!empresa || !recebimento) throw new Error('Recebimento não encontrado.');
  const cliente = await lerCliente(recebimento.cliente_id);
  const abatimentos = await consulta<Abatimento>(
    'SELECT ps.venda_id, ps.numero, ps.data_vencimento, ps.valor AS valor_parcela, rp.valor AS abatido, ' +
      `ps.valor - ps.pago AS falta, ${sqlTotalDeParcelas('ps.venda_id')} AS total ` +
      'FROM recebimento_parcelas rp JOIN parcelas_saldo ps ON ps.id = rp.parcela_id WHERE rp.recebimento_id = $1 ' +
      'ORDER BY ps.data_vencimento, ps.venda_id, ps.numero',
    [recebimento.id],
  );
  const saldo = await primeiro<{ devido: number }>(
    `SELECT COALESCE(SUM(ps.valor - ps.pago), 0) AS devido FROM parcelas_saldo ps JOIN vendas v ON v.id = ps.venda_id WHERE v.cliente_id = $1 AND ${sqlEmAberto('ps')}`,
    [recebimento.cliente_id],
  );
  // Rounded so that float noise in the sum never prints as "-R$ 0,00".
  const devido = arredondar(saldo?.devido ?? 0);
  const valor = formatarMoeda(recebimento.valor);

  const doc = await novoDocumento();
  let y = cabecalhoDocumento(doc, empresa, 'COMPROVANTE', recebimento.id, recebimento.data);
  y = blocoPessoa(doc, y, 'Cliente', recebimento.cliente, linhasDoCliente(cliente));
  caixaDoValor(doc, y, recebimento);
  y += 26;
  y = tabelaAbatimentos(doc, y, abatimentos) + 8;
  y = linhaTotal(doc, y, 'Saldo devedor restante', formatarMoeda(devido), true);
  y = blocoObservacoes(doc, y + 4, recebimento.observacao);

  const declaracao = `Recebemos de ${recebimento.cliente} a importância de ${valor}, abatida conforme descrito acima.`;
  linhaAssinatura(doc, fraseDeFecho(doc, y + 6, declaracao), empresa.nome);
  rodapeDocumento(doc, empresa);

  const situacao = devido > EPSILON ? ` Saldo restante: ${formatarMoeda(devido)}.` : ' Tudo quitado, obrigado!';
  return {
    doc,
    arquivo: `Comprovante_${numeroDocumento(recebimento.id)}_${nomeDeArquivo(recebimento.cliente)}.pdf`,
    pasta: 'Comprovantes',
    cliente,
    resumo:
      `Olá ${primeiroNome(recebimento.cliente)}! Confirmamos o recebimento de ${valor} em ${formatarData(recebimento.data)}.` +
      `${situacao}\n— ${empresa.nome}`,
  };
}
