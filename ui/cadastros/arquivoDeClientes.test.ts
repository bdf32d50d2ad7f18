import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { decodificar, detectarSeparador, lerArquivoDeClientes, type Contatos, type Planilha } from './arquivoDeClientes';

const PASTA = join(import.meta.dirname, '../testes/arquivos-de-clientes');
const amostra = (nome: string) => new Uint8Array(readFileSync(join(PASTA, nome)));
const bytes = (texto: string) => new TextEncoder().encode(texto);

function planilha(nome: string): Planilha {
  const lido = lerArquivoDeClientes(amostra(nome));
  if (lido.tipo !== 'planilha') throw new Error(`${nome} não foi lido como planilha`);
  return lido;
}

function contatos(conteudo: Uint8Array): Contatos {
  const lido = lerArquivoDeClientes(conteudo);
  if (lido.tipo !== 'contatos') throw new Error('não foi lido como contatos');
  return lido;
}

describe('the text of a file', () => {
  it.each([
    ['UTF-8 with a byte-order mark, the mark dropped', [0xef, 0xbb, 0xbf, 0x4a, 0x6f, 0xc3, 0xa3, 0x6f], 'João', 'UTF-8'],
    ['UTF-8 without a mark', [0x4a, 0x6f, 0xc3, 0xa3, 0x6f], 'João', 'UTF-8'],
    ['Windows-1252, not valid UTF-8', [0x4a, 0x6f, 0xe3, 0x6f, 0x20, 0x80], 'João €', 'Windows-1252'],
    ['Windows-1252 punctuation of 0x80 to 0x9F', [0x80, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8e, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0x9b, 0x9c, 0x9e, 0x9f], '€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ', 'Windows-1252'],
    ['UTF-16 little-endian with its mark', [0xff, 0xfe, 0x4a, 0x00, 0xe3, 0x00], 'Jã', 'UTF-16'],
  ])('%s', (_, entrada, texto, codificacao) => {
    expect(decodificar(Uint8Array.from(entrada))).toEqual({ texto, codificacao });
  });
});

describe('the separator of a spreadsheet', () => {
  it.each([
    ['Nome;Telefone;Cidade\n', ';'],
    ['nome,email\n', ','],
    ['nome\ttelefone\n', '\t'],
    ['\n\n  \nNome;"Cidade, UF"\n', ';'],
    ['"Nome; apelido",Cidade,UF\n', ','],
    ['Nome\nMaria\n', ';'],
  ])('%j uses %j', (texto, separador) => {
    expect(detectarSeparador(texto)).toBe(separador);
  });
});

describe('spreadsheets as people save them', () => {
  it('reads an Excel export: Windows-1252, ";" , doubled quotes and a line break inside quotes, rows numbered as Excel shows them', () => {
    const lida = planilha('planilha-excel-windows1252.csv');
    expect(lida).toMatchObject({ codificacao: 'Windows-1252', separador: ';' });
    expect(lida.colunas).toEqual(['Nome', 'CPF/CNPJ', 'Telefone', 'Celular', 'E-mail', 'Endereço', 'Bairro', 'Cidade', 'UF', 'Observações']);
    // Row 4 is blank and is not a client at all; row 3 spans two lines of the file.
    expect(lida.linhas.map((l) => l.numero)).toEqual([2, 3, 5, 6, 7, 8, 9, 10]);
    expect(lida.linhas[0].valores[9]).toBe('Prefere "Pix"; paga em dia');
    expect(lida.linhas[1].valores[0]).toBe('Ana Lúcia Peçanha');
    expect(lida.linhas[1].valores[9]).toBe('Entregar à tarde\r\nportão azul');
    expect(lida.linhas.filter((l) => l.ilegivel)).toEqual([
      expect.objectContaining({ numero: 10, ilegivel: '11 colunas, mas o cabeçalho tem 10' }),
    ]);
  });

  it.each([
    ['planilha-utf8-bom.csv', 'UTF-8', ';', ['Nome completo', 'WhatsApp', 'Cidade', 'Estado'], 'Beatriz Conceição'],
    ['planilha-virgula.csv', 'UTF-8', ',', ['nome', 'email', 'telefone', 'endereco', 'numero', 'cidade', 'uf'], 'Débora Souza'],
    ['planilha-sem-nome.csv', 'UTF-8', ';', ['Telefone', 'Cidade'], '1134567890'],
  ])('reads %s', (nome, codificacao, separador, colunas, primeiro) => {
    const lida = planilha(nome);
    expect(lida).toMatchObject({ codificacao, separador, colunas });
    expect(lida.linhas[0].valores[0]).toBe(primeiro);
  });

  it('takes the separator from Excel\'s "sep=" line, which is not a row', () => {
    const lida = lerArquivoDeClientes(bytes('sep=,\r\nNome;apelido,Cidade\r\nAna;Aninha,Recife\r\n')) as Planilha;
    expect(lida).toMatchObject({ separador: ',', colunas: ['Nome;apelido', 'Cidade'] });
    expect(lida.linhas).toEqual([{ numero: 2, valores: ['Ana;Aninha', 'Recife'] }]);
  });

  it('marks a row whose quotes never close as unreadable instead of failing the file', () => {
    const lida = lerArquivoDeClientes(bytes('Nome;Cidade\nAna;Recife\n"Bia;Olinda\nCaio;Natal\n')) as Planilha;
    expect(lida.linhas.map((l) => [l.numero, l.ilegivel])).toEqual([
      [2, undefined],
      [3, 'aspas abertas e não fechadas: o arquivo não pôde ser lido a partir desta linha'],
    ]);
  });
});

describe('contacts files', () => {
  it('reads vCard 2.1: quoted-printable in UTF-8 and in ISO-8859-1, soft line breaks, bare types, a photo skipped', () => {
    const lidos = contatos(amostra('contatos-vcard21.vcf'));
    expect(lidos.cartoes).toEqual([
      {
        numero: 1,
        campos: {
          nome: 'Maria da Conceição Araújo',
          whatsapp: '+55 11 98765-0001',
          telefone: '(11) 3456-0002',
          email: 'maria@exemplo.com',
          bairro: 'Jardim América',
          rua: 'Rua São Bento, 45',
          cidade: 'São Paulo',
          estado: 'SP',
        },
      },
      { numero: 2, campos: { nome: 'José Gonçalves', whatsapp: '', telefone: '0xx21 2222-3333' } },
      { numero: 3, campos: { nome: '', whatsapp: '11911112222', telefone: '' } },
    ]);
  });

  it('reads vCard 3.0: groups, several phones and e-mails, escaped commas and line breaks, a name made of N', () => {
    const lidos = contatos(amostra('contatos-vcard30.vcf'));
    expect(lidos.cartoes).toEqual([
      {
        numero: 1,
        campos: {
          nome: 'Fernanda Ribeiro',
          email: 'fernanda@exemplo.com',
          whatsapp: '+55 (85) 98888-1111',
          telefone: '+55 85 3222-1111',
          bairro: 'Aldeota',
          rua: 'Av. Santos Dumont, 1500',
          cidade: 'Fortaleza',
          estado: 'Ceará',
          observacao: 'Cliente desde 2019\nCompra à vista',
        },
      },
      { numero: 2, campos: { nome: 'Gustavo Henrique Tavares', whatsapp: '', telefone: '(62) 3333-0000' } },
    ]);
  });

  it('reads vCard 4.0: tel: addresses, quoted types, and a card left open is unreadable while the next one is read', () => {
    const lidos = contatos(amostra('contatos-vcard40.vcf'));
    expect(lidos.cartoes).toEqual([
      {
        numero: 1,
        campos: {
          nome: 'Helena Vasconcelos',
          whatsapp: '+55-31-98888-4444',
          telefone: '+55-31-3222-5555',
          email: 'helena@exemplo.com',
          bairro: 'Centro',
          rua: 'Rua da Bahia, 900',
          cidade: 'Belo Horizonte',
          estado: 'MG',
        },
      },
      { numero: 2, campos: {}, ilegivel: 'o contato não termina com END:VCARD' },
      { numero: 3, campos: { nome: 'Joana Prado', whatsapp: '', telefone: '' } },
    ]);
  });

  it('reads a 2.1 card written in Windows-1252 without quoted-printable', () => {
    const cartao = 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Simões;Luís\r\nTEL;CELL:11 90000-1111\r\nEND:VCARD\r\n';
    const lidos = contatos(Uint8Array.from([...cartao].map((c) => c.charCodeAt(0))));
    expect(lidos.codificacao).toBe('Windows-1252');
    expect(lidos.cartoes[0].campos.nome).toBe('Luís Simões');
  });
});

describe('files that hold no clients', () => {
  it.each([
    ['an empty file', amostra('vazio.csv'), 'O arquivo está vazio.'],
    ['blank lines only', bytes('\r\n  \r\n'), 'O arquivo está vazio.'],
    ['an image', amostra('foto.png'), 'O arquivo escolhido não é uma planilha CSV nem um arquivo de contatos (vCard).'],
    ['a binary file of no known kind', Uint8Array.from([0x01, 0x00, 0x02, 0x00]), 'O arquivo escolhido não é uma planilha CSV nem um arquivo de contatos (vCard).'],
    [
      'an Excel workbook',
      Uint8Array.from([0x50, 0x4b, 0x03, 0x04, 0x14, 0x00]),
      'Planilhas do Excel precisam ser salvas antes como CSV (Arquivo → Salvar como → CSV).',
    ],
    ['a header and nothing below it', bytes('Nome;Telefone\r\n;\r\n'), 'A planilha não tem nenhuma linha de clientes abaixo do cabeçalho.'],
  ])('%s', (_, conteudo, frase) => {
    expect(() => lerArquivoDeClientes(conteudo)).toThrow(new Error(frase));
  });
});
