import { lerEmpresa } from '../data/banco';
import { hoje } from '../data/formatos';
import { abrirEndereco } from '../data/ponte';
import { falta } from './contasAReceber';
import { enderecoWhatsApp } from './entrega';
import { lerExtrato } from './extrato';
import { lerPix } from '../pix/configPix';
import { codigoPix } from '../pix/pix';
import { mensagemCobranca, totalCobrado, type ParcelaCobrada } from '../sales/cobranca';
import { situacaoParcela } from '../sales/parcelas';

/** The reminder of everything the client has overdue on the day, ready to send. */
export async function textoCobranca(clienteId: number, dia: string = hoje()): Promise<{ endereco: string; mensagem: string }> {
  const [empresa, extrato, pix] = await Promise.all([lerEmpresa(), lerExtrato(clienteId, dia), lerPix()]);
  const vencidas: ParcelaCobrada[] = extrato.abertas
    .filter((p) => situacaoParcela(p, dia) === 'vencida')
    .map((p) => ({ venda_id: p.venda_id, numero: p.numero, total: p.total, data_vencimento: p.data_vencimento, falta: falta(p) }));
  if (vencidas.length === 0) throw new Error(`${extrato.cliente.nome} não tem parcelas vencidas.`);
  const mensagem = mensagemCobranca({
    cliente: extrato.cliente.nome,
    empresa: empresa?.nome ?? '',
    parcelas: vencidas,
    pix: codigoPix(pix, totalCobrado(vencidas)),
  });
  return { endereco: enderecoWhatsApp(extrato.cliente, mensagem), mensagem };
}

/** Opens WhatsApp on the client's number with the reminder of what is overdue. */
export async function cobrarPeloWhatsApp(clienteId: number): Promise<void> {
  const { endereco } = await textoCobranca(clienteId);
  await abrirEndereco(endereco);
}
