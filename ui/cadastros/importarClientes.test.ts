import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { lerArquivoDeClientes, type Planilha } from './arquivoDeClientes';
import {
  corresponderColunas,
  normalizarCliente,
  normalizarCpfCnpj,
  normalizarTelefone,
  normalizarUf,
  preverImportacao,
  problemaDaCorrespondencia,
  type ChaveCliente,
} from './importarClientes';

const PASTA = join(import.meta.dirname, '../testes/arquivos-de-clientes');
const ler = (nome: string) => lerArquivoDeClientes(new Uint8Array(readFileSync(join(PASTA, nome))));
const planilha = (texto: string) => lerArquivoDeClientes(new TextEncoder().encode(texto)) as Planilha;

describe('which column fills which field', () => {
  it.each([
    [['Nome', 'CPF/CNPJ', 'Telefone', 'Celular', 'E-mail'], ['nome', 'cpf_cnpj', 'telefone', 'whatsapp', 'email']],
    // A WhatsApp column takes that field before a cell-phone column, which then becomes the phone.
    [['Celular', 'WhatsApp', 'NOME COMPLETO'], ['telefone', 'whatsapp', 'nome']],
    [['Cliente', 'Fone', 'Endereço', 'Nº', 'Município', 'Estado', 'Obs.'], ['nome', 'telefone', 'rua', 'numero', 'cidade', 'estado', 'observacao']],
    [['Razão social', 'Nome fantasia', 'CNPJ'], ['nome', null, 'cpf_cnpj']],
    [['Nome', 'Nome', 'Data de nascimento', ''], ['nome', null, null, null]],
    [['Telefone', 'Tel', 'Fone'], ['telefone', 'whatsapp', null]],
  ])('%j', (colunas, esperado) => {
    expect(corresponderColunas(colunas)).toEqual(esperado);
  });

  it('asks for a name column only when none is matched', () => {
    expect(problemaDaCorrespondencia(['telefone', null])).toBe(
      'A planilha não tem uma coluna de nome: escolha abaixo qual coluna traz o nome dos clientes.',
    );
    expect(problemaDaCorrespondencia(['telefone', 'nome'])).toBeNull();
  });
});

describe('values made as the client dialog stores them', () => {
  it.each([
    ['(11) 98765-4321', '(11) 98765-4321'],
    ['11987654321', '(11) 98765-4321'],
    ['+55 11 98765-4321', '(11) 98765-4321'],
    ['0055 11 3456-7890', '(11) 3456-7890'],
    ['011 98765-4321', '(11) 98765-4321'],
    ['0 21 11 98765-4321', '(11) 98765-4321'],
    // Without an area code, or from abroad, the number is masked as the dialog masks what is typed.
    ['98765-4321', '(98) 7654-321'],
    ['+351 912 345 678', '(35) 19123-4567'],
    ['', ''],
    ['sem telefone', ''],
  ])('phone %j is %j', (texto, esperado) => {
    expect(normalizarTelefone(texto)).toBe(esperado);
  });

  it.each([
    ['123.456.789-01', '123.456.789-01'],
    ['12345678901', '123.456.789-01'],
    // Kept as numbers, a CPF and a CNPJ that began with zeros lost them.
    ['1234567890', '012.345.678-90'],
    ['123456789', '001.234.567-89'],
    ['1234567000190', '01.234.567/0001-90'],
    ['123.456.789', '123.456.789'],
    ['12.345.678/0001-90', '12.345.678/0001-90'],
    ['isento', ''],
  ])('CPF or CNPJ %j is %j', (texto, esperado) => {
    expect(normalizarCpfCnpj(texto)).toBe(esperado);
  });

  it.each([
    ['sp', 'SP'],
    [' RJ ', 'RJ'],
    ['São Paulo', 'SP'],
    ['PARANÁ', 'PR'],
    ['rio grande do sul', 'RS'],
    ['Lisboa', ''],
    ['', ''],
  ])('state %j is %j', (texto, esperado) => {
    expect(normalizarUf(texto)).toBe(esperado);
  });

  it('trims and joins blanks, keeps one valid e-mail in lower case and splits the number off the street', () => {
    expect(
      normalizarCliente({
        nome: '  Maria \r\n da  Silva ',
        email: ' MARIA@Exemplo.com; outra@exemplo.com',
        rua: 'Rua das Flores,  120-A',
        bairro: ' Centro ',
        observacao: ' linha 1\r\nlinha 2 ',
      }),
    ).toEqual({
      nome: 'Maria da Silva',
      cpf_cnpj: '',
      rua: 'Rua das Flores',
      numero: '120-A',
      bairro: 'Centro',
      cidade: '',
      estado: '',
      telefone: '',
      whatsapp: '',
      email: 'maria@exemplo.com',
      observacao: 'linha 1\nlinha 2',
    });
    expect(normalizarCliente({ nome: 'A', email: 'sem-arroba.com', rua: 'Rua 7 de Setembro, 12', numero: '30' })).toMatchObject({
      email: '',
      rua: 'Rua 7 de Setembro, 12',
      numero: '30',
    });
  });
});

describe('the preview', () => {
  const existentes: ChaveCliente[] = [{ nome: 'José Existente', telefone: '', whatsapp: '(31) 99999-0000' }];

  it('of the Excel export: who goes in, who is left out and why', () => {
    const arquivo = ler('planilha-excel-windows1252.csv') as Planilha;
    const previa = preverImportacao(arquivo, corresponderColunas(arquivo.colunas), existentes);
    expect(previa.incluidos.map((i) => [i.origem, i.campos.nome])).toEqual([
      ['Linha 2', 'João da Conceição'],
      ['Linha 3', 'Ana Lúcia Peçanha'],
      ['Linha 6', 'Márcia Gonçalves'],
      ['Linha 8', 'Pedro Álvares'],
    ]);
    expect(previa.incluidos[1].campos).toEqual({
      nome: 'Ana Lúcia Peçanha',
      cpf_cnpj: '012.345.678-90',
      rua: 'Av. Brasil',
      numero: '45',
      bairro: 'Centro',
      cidade: 'Curitiba',
      estado: 'PR',
      telefone: '',
      whatsapp: '(11) 99876-5432',
      email: 'ana@exemplo.com',
      observacao: 'Entregar à tarde\nportão azul',
    });
    expect(previa.deixados).toEqual([
      { origem: 'Linha 5', nome: '', motivo: 'sem nome' },
      { origem: 'Linha 7', nome: 'JOÃO DA CONCEIÇÃO', motivo: 'repetido no arquivo (igual à linha 2)' },
      { origem: 'Linha 9', nome: 'José Existente', motivo: 'já cadastrado com o mesmo nome e telefone' },
      { origem: 'Linha 10', nome: '', motivo: 'ilegível: 11 colunas, mas o cabeçalho tem 10' },
    ]);
  });

  it('follows the match the user changed', () => {
    const arquivo = ler('planilha-sem-nome.csv') as Planilha;
    expect(preverImportacao(arquivo, corresponderColunas(arquivo.colunas), []).incluidos).toEqual([]);
    const previa = preverImportacao(arquivo, ['whatsapp', 'nome'], []);
    expect(previa.incluidos.map((i) => [i.campos.nome, i.campos.whatsapp])).toEqual([['Santos', '(11) 3456-7890']]);
  });

  it.each([
    ['the same name with another phone goes in', 'Ana;1199990000\nAna;1188880000\n', [], 2],
    ['the same name, neither with a phone, is repeated', 'Ana;\nana;\n', [], 1],
    ['a phone shared between the two phone columns is repeated', 'Ana;11999990000;\nAna;;(11) 99999-0000\n', [], 1],
    ['another name with the same phone goes in', 'Ana;1199990000\nBia;1199990000\n', [], 2],
    ['a client registered without a phone and a row without one', 'Ana;\n', [{ nome: 'ANA', telefone: '', whatsapp: '' }], 0],
    ['a client registered with a phone and a row without one', 'Ana;\n', [{ nome: 'Ana', telefone: '(11) 3333-4444', whatsapp: '' }], 1],
    ['accents aside, the same name', 'Joao;1133334444\n', [{ nome: 'João', telefone: '(11) 3333-4444', whatsapp: '' }], 0],
  ])('%s', (_, linhas, registrados: ChaveCliente[], incluidos) => {
    const arquivo = planilha(`Nome;Telefone;WhatsApp\n${linhas}`);
    expect(preverImportacao(arquivo, corresponderColunas(arquivo.colunas), registrados).incluidos).toHaveLength(incluidos);
  });

  it('of contacts files, card by card', () => {
    const previa = preverImportacao(ler('contatos-vcard21.vcf'), [], []);
    expect(previa.incluidos.map((i) => [i.origem, i.campos.nome, i.campos.whatsapp, i.campos.telefone])).toEqual([
      ['Contato 1', 'Maria da Conceição Araújo', '(11) 98765-0001', '(11) 3456-0002'],
      ['Contato 2', 'José Gonçalves', '', '(21) 2222-3333'],
    ]);
    expect(previa.deixados).toEqual([{ origem: 'Contato 3', nome: '', motivo: 'sem nome' }]);
    expect(preverImportacao(ler('contatos-vcard40.vcf'), [], []).deixados).toEqual([
      { origem: 'Contato 2', nome: '', motivo: 'ilegível: o contato não termina com END:VCARD' },
    ]);
    expect(preverImportacao(ler('contatos-vcard30.vcf'), [], []).incluidos[0].campos).toMatchObject({
      whatsapp: '(85) 98888-1111',
      telefone: '(85) 3222-1111',
      estado: 'CE',
      rua: 'Av. Santos Dumont',
      numero: '1500',
    });
  });
});
