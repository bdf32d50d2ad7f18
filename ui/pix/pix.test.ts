import { hasError, isStaticPix, parsePix } from 'pix-utils';
import { describe, expect, it } from 'vitest';
import { ajustarParaPix, chaveNormalizada, codigoPix, validarPix, type ConfigPix, type TipoChavePix } from './pix';

const BASE: ConfigPix = { tipo: 'cpf_cnpj', chave: '529.982.247-25', nome: 'Oficina Sao Joao', cidade: 'Sao Paulo' };

describe('chaveNormalizada', () => {
  it.each<[TipoChavePix, string, string | null]>([
    ['cpf_cnpj', '529.982.247-25', '52998224725'],
    ['cpf_cnpj', '52998224725', '52998224725'],
    ['cpf_cnpj', '529.982.247-26', null],
    ['cpf_cnpj', '111.111.111-11', null],
    ['cpf_cnpj', '11.222.333/0001-81', '11222333000181'],
    ['cpf_cnpj', '11.222.333/0001-82', null],
    ['cpf_cnpj', '5299822472', null],
    ['cpf_cnpj', 'abc52998224725', null],
    ['telefone', '(11) 98765-4321', '+5511987654321'],
    ['telefone', '+55 11 98765-4321', '+5511987654321'],
    ['telefone', '(47) 3456-7890', '+554734567890'],
    ['telefone', '(11) 8765-432', null],
    ['telefone', '(01) 98765-4321', null],
    ['telefone', '+1 415 555 0100', null],
    ['telefone', 'fulano@exemplo.com', null],
    ['email', ' Loja@Exemplo.com.br ', 'loja@exemplo.com.br'],
    ['email', 'loja@exemplo', null],
    ['email', 'loja exemplo@x.com', null],
    ['email', `${'a'.repeat(70)}@exemplo.com`, null],
    ['aleatoria', '123E4567-E89B-12D3-A456-426614174000', '123e4567-e89b-12d3-a456-426614174000'],
    ['aleatoria', '123e4567e89b12d3a456426614174000', null],
    ['aleatoria', '123e4567-e89b-12d3-a456-42661417400g', null],
  ])('%s %j → %j', (tipo, texto, esperado) => {
    expect(chaveNormalizada(tipo, texto)).toBe(esperado);
  });
});

describe('validarPix names the field that cannot go into the code', () => {
  it.each<[string, Partial<ConfigPix>, RegExp | null]>([
    ['good settings', {}, null],
    ['no key turns Pix off whatever the rest holds', { chave: '', nome: '', cidade: '' }, null],
    ['a key of the wrong type', { tipo: 'email', chave: '529.982.247-25' }, /^Chave Pix inválida: confira o E-mail/],
    ['a CPF with wrong check digits', { chave: '529.982.247-24' }, /^Chave Pix inválida: confira o CPF\/CNPJ/],
    ['an empty name', { nome: '  ' }, /^Nome do recebedor/],
    ['a name longer than 25', { nome: 'A'.repeat(26) }, /^Nome do recebedor/],
    ['a name with accents only is fine', { nome: 'Padaria Conceição' }, null],
    ['a name with letters outside the alphabet', { nome: 'Loja 😀' }, /^Nome do recebedor/],
    ['an empty city', { cidade: '' }, /^Cidade do recebedor/],
    ['a city longer than 15', { cidade: 'Sao Jose dos Campos' }, /^Cidade do recebedor/],
  ])('%s', (_caso, mudanca, aviso) => {
    const resultado = validarPix({ ...BASE, ...mudanca });
    if (aviso === null) expect(resultado).toBeNull();
    else expect(resultado).toMatch(aviso);
  });
});

describe('ajustarParaPix prefills from the company', () => {
  it.each([
    ['Padaria Conceição & Filhos Ltda ME', 25, 'Padaria Conceicao & Filho'],
    ['São José dos Campos', 15, 'Sao Jose dos Ca'],
    ['  Itu  ', 15, 'Itu'],
    ['Ribeirão  Preto', 15, 'Ribeirao Preto'],
  ])('%j cut to %i → %j', (texto, limite, esperado) => {
    expect(ajustarParaPix(texto, limite)).toBe(esperado);
  });
});

describe('codigoPix read back by the library parser', () => {
  it.each<[Partial<ConfigPix>, number, string, string, string, number]>([
    [{}, 150.5, '52998224725', 'OFICINA SAO JOAO', 'SAO PAULO', 150.5],
    [{ tipo: 'cpf_cnpj', chave: '11.222.333/0001-81' }, 0.01, '11222333000181', 'OFICINA SAO JOAO', 'SAO PAULO', 0.01],
    [{ tipo: 'telefone', chave: '(11) 98765-4321' }, 1234567.891, '+5511987654321', 'OFICINA SAO JOAO', 'SAO PAULO', 1234567.89],
    [{ tipo: 'email', chave: 'Caixa@Padaria.com.br', nome: 'Padaria Conceição', cidade: 'Ribeirão Preto' }, 99.999, 'caixa@padaria.com.br', 'PADARIA CONCEICAO', 'RIBEIRAO PRETO', 100],
    [{ tipo: 'aleatoria', chave: '123e4567-e89b-12d3-a456-426614174000', nome: 'A'.repeat(25), cidade: 'B'.repeat(15) }, 0.1 + 0.2, '123e4567-e89b-12d3-a456-426614174000', 'A'.repeat(25), 'B'.repeat(15), 0.3],
  ])('%j, %f', (mudanca, valor, chave, nome, cidade, quantia) => {
    const codigo = codigoPix({ ...BASE, ...mudanca }, valor);
    expect(codigo).not.toBeNull();
    const lido = parsePix(codigo!);
    expect(hasError(lido)).toBe(false);
    if (hasError(lido) || !isStaticPix(lido)) throw new Error('not a static code');
    expect(lido).toMatchObject({ pixKey: chave, merchantName: nome, merchantCity: cidade, transactionAmount: quantia });
    expect(codigo).toMatch(/^000201/);
  });

  it.each<[string | undefined, string]>([
    [undefined, '***'],
    ['V000123P02', 'V000123P02'],
    ['A'.repeat(25), 'A'.repeat(25)],
  ])('transaction id %j is carried as %j', (identificador, lido) => {
    const codigo = parsePix(codigoPix(BASE, 10, identificador)!);
    if (hasError(codigo) || !isStaticPix(codigo)) throw new Error('not a static code');
    expect(codigo.txid).toBe(lido);
  });

  it.each(['', 'A'.repeat(26), 'V000123-P02', 'Parcela 2'])('no code for the transaction id %j', (identificador) => {
    expect(codigoPix(BASE, 10, identificador)).toBeNull();
  });

  it('the parser rejects the code once one character of it changes, so the CRC is checked', () => {
    const codigo = codigoPix(BASE, 10)!;
    const adulterado = codigo.replace('5303986', '5303987');
    expect(hasError(parsePix(adulterado))).toBe(true);
  });

  it.each<[string, Partial<ConfigPix>, number]>([
    ['zero amount', {}, 0],
    ['less than half a cent', {}, 0.004],
    ['negative amount', {}, -5],
    ['not a number', {}, Number.NaN],
    ['no key', { chave: '' }, 10],
    ['an invalid key', { chave: '123' }, 10],
    ['a city too long', { cidade: 'Sao Jose dos Campos' }, 10],
  ])('no code for %s', (_caso, mudanca, valor) => {
    expect(codigoPix({ ...BASE, ...mudanca }, valor)).toBeNull();
  });
});
