import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  MESES,
  arredondar,
  diasEntre,
  enderecoEmLinha,
  formatarData,
  formatarDataHora,
  formatarMoeda,
  formatarNumero,
  formatarNumeroPlanilha,
  formatarQuantidade,
  formatarTamanho,
  hoje,
  lerNumero,
  mascaraCep,
  mascaraCpfCnpj,
  mascaraTelefone,
  soDigitos,
  somarDias,
  somarMeses,
  telefoneWhatsApp,
  valorEmReaisValido,
} from './formatos';

const NBSP = '\u00a0';

describe('formatarMoeda', () => {
  it.each([
    [0, 'R$ 0,00'],
    [undefined, 'R$ 0,00'],
    [null, 'R$ 0,00'],
    [Number.NaN, 'R$ 0,00'],
    [-0, 'R$ 0,00'],
    [1234.5, 'R$ 1.234,50'],
    [1000000, 'R$ 1.000.000,00'],
    [-10, '-R$ 10,00'],
    [1.005, 'R$ 1,01'],
    [2.675, 'R$ 2,68'],
    [-2.675, '-R$ 2,68'],
    [99.999, 'R$ 100,00'],
    [-0.001, '-R$ 0,00'],
    [0.004, 'R$ 0,00'],
    [999.995, 'R$ 1.000,00'],
    [1e21, 'R$ 1.000.000.000.000.000.000.000,00'],
    [1e-7, 'R$ 0,00'],
  ])('%s → %s', (valor, texto) => {
    expect(formatarMoeda(valor)).toBe(texto.replace(' ', NBSP));
  });

  it('agrees with the pt-BR currency format of the runtime', () => {
    const referencia = new Intl.NumberFormat('pt-BR', { style: 'currency', currency: 'BRL' });
    let semente = 7;
    const aleatorio = () => (semente = (semente * 16807) % 2147483647) / 2147483647;
    for (let i = 0; i < 2000; i++) {
      const valor = Math.round((aleatorio() - 0.3) * 10 ** (1 + (i % 9)) * 1000) / 1000;
      if (valor === 0) continue;
      expect(formatarMoeda(valor)).toBe(referencia.format(valor));
    }
  });
});

describe('formatarNumero', () => {
  it.each([
    [undefined, '0,00'],
    [Number.NaN, '0,00'],
    [1234.5, '1.234,50'],
    [-10, '-10,00'],
    [1000000, '1.000.000,00'],
    [1.005, '1,01'],
  ])('%s → %s', (valor, texto) => {
    expect(formatarNumero(valor)).toBe(texto);
  });
});

describe('formatarNumeroPlanilha', () => {
  it.each([
    [1234.5, '1234,50'],
    [-80.5, '-80,50'],
    [17, '17,00'],
    [1000000, '1000000,00'],
    [999.995, '1000,00'],
    [2.675, '2,68'],
    [0, '0,00'],
    [Number.NaN, '0,00'],
    [Number.POSITIVE_INFINITY, '0,00'],
    [1e21, '1000000000000000000000,00'],
  ])('%s → %s', (valor, texto) => {
    expect(formatarNumeroPlanilha(valor)).toBe(texto);
  });
});

describe('formatarQuantidade', () => {
  it.each([
    [2, '2'],
    [1000, '1000'],
    [-3, '-3'],
    [1.5, '1,5'],
    [1000.5, '1.000,5'],
    [0.33333, '0,333'],
    [1234.5678, '1.234,568'],
    [1.0005, '1,001'],
    [2.0004, '2'],
    [-0.5, '-0,5'],
  ])('%s → %s', (valor, texto) => {
    expect(formatarQuantidade(valor)).toBe(texto);
  });
});

describe('lerNumero', () => {
  it.each([
    ['1.234,56', 1234.56],
    ['R$ 1.234,56', 1234.56],
    [`R$${NBSP}1.234,56`, 1234.56],
    ['12,5', 12.5],
    [',5', 0.5],
    ['1.234', 1.234],
    ['1.000.000', 0],
    ['1.000.000,00', 1000000],
    ['1,2,3', 1.23],
    ['-1.234,5', -1234.5],
    ['R$ -3,50', -3.5],
    ['5-', 0],
    ['--5', 0],
    ['-', 0],
    ['.', 0],
    ['5.', 5],
    ['abc', 0],
    ['', 0],
    ['   ', 0],
    ['9'.repeat(400), 0],
  ])('%j → %s', (texto, numero) => {
    expect(lerNumero(texto)).toBe(numero);
  });

  it('returns a number untouched', () => {
    expect(lerNumero(1.23456)).toBe(1.23456);
  });
});

describe('valorEmReaisValido', () => {
  // Valid texts are read by lerNumero as the amount the user meant.
  it.each([
    ['', 0],
    ['  ', 0],
    ['300,00', 300],
    ['1.234,56', 1234.56],
    ['1234,5', 1234.5],
    [`R$${NBSP}1.234,56`, 1234.56],
    ['R$ 10', 10],
    [',5', 0.5],
    ['10,', 10],
    ['10.5', 10.5],
    ['5.', 5],
    ['-3,50', -3.5],
    ['1.000.000,00', 1000000],
    ['9999999999999,99', 9999999999999.99],
  ])('accepts %j as %s', (texto, numero) => {
    expect(valorEmReaisValido(texto)).toBe(true);
    expect(lerNumero(texto)).toBe(numero);
  });

  it.each([
    ['300,00100', 'more than two decimals after a comma'],
    ['180,004', 'a third decimal'],
    ['0,333', 'a third decimal below one real'],
    ['1.234', 'three decimals after a point'],
    ['1.000.000', 'groups without a comma'],
    ['12.34,56', 'a group of two digits'],
    ['1,2,3', 'two commas'],
    ['abc', 'letters'],
    ['12a', 'a letter after the digits'],
    ['R$', 'no digit'],
    [',', 'no digit'],
    ['-', 'no digit'],
    ['5-', 'a sign after the digits'],
    ['--5', 'two signs'],
    ['1 234,56', 'a blank between the digits'],
    ['9'.repeat(16), 'more digits than a double keeps to the cent'],
  ])('refuses %j (%s)', (texto) => {
    expect(valorEmReaisValido(texto)).toBe(false);
  });
});

describe('arredondar', () => {
  it.each([
    [1.005, 1.01],
    [2.675, 2.68],
    [8.345, 8.35],
    [0.1 + 0.2, 0.3],
    [1000 / 3, 333.33],
    [0.125, 0.13],
    [-0.125, -0.12],
    [-2.675, -2.67],
    [10, 10],
  ])('%s → %s', (valor, resultado) => {
    expect(arredondar(valor)).toBe(resultado);
  });
});

describe('datas', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('hoje gives the local date, zero-padded', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 2, 5, 23, 59, 30));
    expect(hoje()).toBe('2024-03-05');
    vi.setSystemTime(new Date(2024, 11, 31, 0, 0, 1));
    expect(hoje()).toBe('2024-12-31');
  });

  it.each([
    ['2024-03-05', '05/03/2024'],
    ['2024-03-05 14:22:01', '05/03/2024'],
    ['', '—'],
    [null, '—'],
    [undefined, '—'],
  ])('formatarData(%j) → %s', (data, texto) => {
    expect(formatarData(data)).toBe(texto);
  });

  it.each([
    ['2024-01-31', 1, '2024-02-29'],
    ['2023-01-31', 1, '2023-02-28'],
    ['2024-01-31', 2, '2024-03-31'],
    ['2024-01-31', 3, '2024-04-30'],
    ['2024-12-15', 1, '2025-01-15'],
    ['2024-03-31', -1, '2024-02-29'],
    ['2024-05-10', 0, '2024-05-10'],
    ['2024-01-15', -13, '2022-12-15'],
    ['1900-01-29', 1, '1900-02-28'],
    ['2000-01-29', 1, '2000-02-29'],
  ])('somarMeses(%s, %i) → %s', (data, meses, resultado) => {
    expect(somarMeses(data, meses)).toBe(resultado);
  });

  it('clamps from the given day, so chaining months differs from adding them at once', () => {
    expect(somarMeses(somarMeses('2024-01-31', 1), 1)).toBe('2024-03-29');
    expect(somarMeses('2024-01-31', 2)).toBe('2024-03-31');
  });

  it.each([
    ['2024-02-25', 7, '2024-03-03'],
    ['2024-12-25', 15, '2025-01-09'],
    ['2024-03-01', -1, '2024-02-29'],
    ['2024-10-20', 1, '2024-10-21'],
    ['2024-03-31', 365, '2025-03-31'],
  ])('somarDias(%s, %i) → %s', (data, dias, resultado) => {
    expect(somarDias(data, dias)).toBe(resultado);
  });

  it.each([
    ['2024-03-14', '2024-03-14', 0],
    ['2024-03-14', '2024-03-13', -1],
    ['2024-02-28', '2024-03-01', 2],
    ['2023-02-28', '2023-03-01', 1],
    // Across the change to and from daylight-saving time in places that keep it.
    ['2024-03-30', '2024-04-01', 2],
    ['2024-10-26', '2024-10-28', 2],
    ['2024-12-31', '2025-12-31', 365],
    ['0099-12-31', '0100-01-01', 1],
  ])('diasEntre(%s, %s) → %i', (de, ate, dias) => {
    expect(diasEntre(de, ate)).toBe(dias);
    expect(somarDias(de, dias)).toBe(ate);
  });

  it('names the months from January', () => {
    expect(MESES).toHaveLength(12);
    expect([MESES[0], MESES[2], MESES[11]]).toEqual(['Janeiro', 'Março', 'Dezembro']);
  });
});

describe('formatarTamanho', () => {
  it.each([
    [0, '0 bytes'],
    [1, '1 byte'],
    [1023, '1023 bytes'],
    [1024, '1 KB'],
    [139264, '136 KB'],
    [1536000, '1,5 MB'],
    [5 * 1024 ** 3, '5 GB'],
  ])('%d → %s', (bytes, texto) => {
    expect(formatarTamanho(bytes)).toBe(texto);
  });
});

describe('formatarDataHora', () => {
  it.each([
    [new Date(2026, 0, 10, 18, 45, 59), '10/01/2026 18:45'],
    [new Date(2024, 1, 29, 0, 5), '29/02/2024 00:05'],
  ])('%s → %s', (instante, texto) => {
    expect(formatarDataHora(instante.getTime())).toBe(texto);
  });
});

describe('enderecoEmLinha', () => {
  it.each([
    [
      { rua: 'Rua das Flores', numero: '120', bairro: 'Centro', cidade: 'São Paulo', estado: 'SP', cep: '01000-000' },
      'Rua das Flores, 120 · Centro · São Paulo/SP · CEP 01000-000',
    ],
    [{ rua: '', numero: '', bairro: '', cidade: 'São Paulo', estado: 'SP' }, 'São Paulo/SP'],
    [{ rua: '', numero: '12', bairro: 'Centro', cidade: 'Recife', estado: '' }, '12 · Centro · Recife'],
    [{ rua: '', numero: '', bairro: '', cidade: '', estado: '', cep: '' }, ''],
  ])('%j → %s', (registro, linha) => {
    expect(enderecoEmLinha(registro)).toBe(linha);
  });
});

describe('telefones e documentos', () => {
  it.each([
    ['(11) 98765-4321', '11987654321', '5511987654321'],
    ['(11) 3456-7890', '1134567890', '551134567890'],
    ['+55 11 98765-4321', '5511987654321', '5511987654321'],
    ['98765-4321', '987654321', '987654321'],
    ['sem número', '', ''],
  ])('%s: digits %s, WhatsApp %s', (texto, digitos, whatsapp) => {
    expect(soDigitos(texto)).toBe(digitos);
    expect(telefoneWhatsApp(texto)).toBe(whatsapp);
  });

  it.each([
    ['', ''],
    ['11', '11'],
    ['11987', '(11) 987'],
    ['119876', '(11) 9876'],
    ['1198765', '(11) 9876-5'],
    ['1134567890', '(11) 3456-7890'],
    ['11987654321', '(11) 98765-4321'],
    ['1198765432199', '(11) 98765-4321'],
  ])('mascaraTelefone(%s) → %s', (texto, mascarado) => {
    expect(mascaraTelefone(texto)).toBe(mascarado);
  });

  it.each([
    ['123', '123'],
    ['1234', '123.4'],
    ['123456', '123.456'],
    ['1234567', '123.456.7'],
    ['123456789', '123.456.789'],
    ['1234567890', '123.456.789-0'],
    ['12345678901', '123.456.789-01'],
    ['123456789012', '12.345.678/9012'],
    ['1234567890123', '12.345.678/9012-3'],
    ['12345678000190', '12.345.678/0001-90'],
    ['1234567800019099', '12.345.678/0001-90'],
  ])('mascaraCpfCnpj(%s) → %s', (texto, mascarado) => {
    expect(mascaraCpfCnpj(texto)).toBe(mascarado);
  });

  it.each([
    ['01000', '01000'],
    ['010000', '01000-0'],
    ['01000000', '01000-000'],
    ['0100000099', '01000-000'],
  ])('mascaraCep(%s) → %s', (texto, mascarado) => {
    expect(mascaraCep(texto)).toBe(mascarado);
  });

  it.each([
    ['mascaraTelefone', mascaraTelefone, 11],
    ['mascaraCpfCnpj', mascaraCpfCnpj, 14],
    ['mascaraCep', mascaraCep, 8],
  ] as const)('%s accepts its own output, digit by digit as the user types', (_, mascara, limite) => {
    let campo = '';
    let digitado = '';
    for (const digito of '98765432101234567') {
      digitado += digito;
      campo = mascara(campo + digito);
      expect(mascara(campo)).toBe(campo);
      expect(soDigitos(campo)).toBe(digitado.slice(0, limite));
    }
  });
});
