import { describe, expect, it } from 'vitest';
import { calcularRecebimentoDeCliente, calcularRecebimentoDeParcela } from './calculoRecebimento';
import { AVISO_VALOR_INVALIDO, formatarMoeda } from '../data/formatos';
import type { ParcelaAberta } from './recebimentos';

describe('calcularRecebimentoDeParcela (installment of 300.00 with 120.00 paid)', () => {
  const parcela = { valor: 300, pago: 120 };
  it.each([
    // amount, over the maximum, still owed after it, can confirm
    [180, false, undefined, true],
    [100, false, 80, true],
    [180.004, false, undefined, true],
    [179.996, false, undefined, true],
    [179.99, false, 0.01, true],
    [180.01, true, undefined, false],
    [0, false, undefined, false],
    [-5, false, undefined, false],
  ])('%s → red line %s, still owed %s, confirm %s', (valor, acima, restante, pode) => {
    const r = calcularRecebimentoDeParcela(parcela, valor);
    expect(r).toEqual({ falta: 180, acimaDoDevido: acima, restante, podeConfirmar: pode });
  });

  it.each([180.001, 100, 0])('a text that is no amount (read as %s) is refused with its sentence and shows no partial payment', (valor) => {
    expect(calcularRecebimentoDeParcela(parcela, valor, false)).toEqual({
      falta: 180,
      acimaDoDevido: false,
      restante: undefined,
      podeConfirmar: false,
      recusa: AVISO_VALOR_INVALIDO,
    });
    expect(calcularRecebimentoDeParcela(parcela, valor, true).recusa).toBeUndefined();
  });

  it('rounds what is owed to cents and a zero-valued installment can never be confirmed', () => {
    expect(calcularRecebimentoDeParcela({ valor: 0.1 + 0.2, pago: 0.1 }, 0.2).falta).toBe(0.2);
    expect(calcularRecebimentoDeParcela({ valor: 0, pago: 0 }, 0).podeConfirmar).toBe(false);
  });
});

const HOJE = '2024-03-15';
let proximoId = 1;
const aberta = (venda_id: number, numero: number, valor: number, pago: number, data_vencimento: string): ParcelaAberta => ({
  id: proximoId++,
  venda_id,
  numero,
  valor,
  pago,
  data_vencimento,
  total_parcelas: 3,
});

// The worked example of receiving from a client: 50.00, 70.00 (100.00 with 30.00
// paid) and 50.00, the first two overdue.
const EXEMPLO = [
  aberta(3, 1, 50, 0, '2024-01-10'),
  aberta(5, 2, 100, 30, '2024-01-10'),
  aberta(3, 2, 50, 0, '2024-04-10'),
];

describe('calcularRecebimentoDeCliente', () => {
  it.each([60.001, 500, 0])('a text that is no amount (read as %s) previews nothing and is refused with its sentence', (valor) => {
    const r = calcularRecebimentoDeCliente(EXEMPLO, valor, HOJE, false);
    expect([r.saldo, r.vencido, r.partes.size, r.erro, r.saldoApos, r.podeConfirmar, r.recusa]).toEqual([
      170,
      120,
      0,
      undefined,
      undefined,
      false,
      AVISO_VALOR_INVALIDO,
    ]);
  });

  it('balance, overdue strictly before today and nothing to confirm at 0', () => {
    const r = calcularRecebimentoDeCliente(EXEMPLO, 0, HOJE);
    expect([r.saldo, r.vencido, r.partes.size, r.erro, r.saldoApos, r.podeConfirmar]).toEqual([
      170,
      120,
      0,
      undefined,
      undefined,
      false,
    ]);
    const venceHoje = [aberta(1, 1, 10, 0, HOJE)];
    expect(calcularRecebimentoDeCliente(venceHoje, 0, HOJE).vencido).toBe(0);
  });

  it.each([
    // amount, parts by position, error, balance after, can confirm
    [100, [50, 50, 0], undefined, 'R$ 70,00', true],
    [120, [50, 70, 0], undefined, 'R$ 50,00', true],
    [170, [50, 70, 50], undefined, 'R$ 0,00', true],
    // Half a cent above the balance is taken as the balance, never shown as "-R$ 0,00".
    [170.004, [50, 70, 50], undefined, 'R$ 0,00', true],
    [170.01, [50, 70, 50], 'O valor é maior que o saldo devedor (R$ 170,00).', undefined, false],
    // Rounds to nothing: confirmable, and recording refuses it with its own message.
    [0.004, [0, 0, 0], undefined, 'R$ 170,00', true],
    [-1, [0, 0, 0], undefined, undefined, false],
  ])('%s → parts %j, error %s, balance after %s', (valor, partes, erro, apos, pode) => {
    const r = calcularRecebimentoDeCliente(EXEMPLO, valor, HOJE);
    expect(EXEMPLO.map((p) => r.partes.get(p.id) ?? 0)).toEqual(partes);
    expect(r.erro?.replace(/\u00a0/g, ' ')).toBe(erro);
    expect(r.saldoApos === undefined ? undefined : formatarMoeda(r.saldoApos).replace(/\u00a0/g, ' ')).toBe(apos);
    expect(r.podeConfirmar).toBe(pode);
  });

  it('a client owing nothing has balance 0 and an amount is refused as above it', () => {
    const r = calcularRecebimentoDeCliente([], 10, HOJE);
    expect([r.saldo, r.vencido, r.podeConfirmar]).toEqual([0, 0, false]);
    expect(r.erro).toBe('O valor é maior que o saldo devedor (R$\u00a00,00).');
  });
});
