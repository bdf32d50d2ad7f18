// Bringing clients in against the real bridge: the file read by the host, the preview against
// the clients already there, and the write that stores all or nothing.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar, nativo } from '../data/banco';
import { comoOProgramaNomeia, iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { lerArquivoDeClientes, type Planilha } from './arquivoDeClientes';
import { CLIENTE_VAZIO, salvarCliente } from './clientes';
import { corresponderColunas, importarClientes, lerChavesDosClientes, preverImportacao, TAMANHO_MAXIMO } from './importarClientes';

const PLANILHA = comoOProgramaNomeia(join(import.meta.dirname, '../testes/arquivos-de-clientes/planilha-excel-windows1252.csv'));

let servidor: ServidorDeTeste;

beforeAll(async () => {
  servidor = await iniciarServidor();
});

afterAll(async () => {
  await servidor?.parar();
});

const quantos = async () => (await consulta<{ n: number }>('SELECT COUNT(*) AS n FROM clientes'))[0].n;

describe('importing clients', () => {
  it('reads the picked file through the host, leaves out a client already registered and stores the rest', async () => {
    await salvarCliente({ ...CLIENTE_VAZIO, nome: 'José Existente', whatsapp: '(31) 99999-0000' });
    const bytes = await nativo.lerArquivo(PLANILHA, TAMANHO_MAXIMO);
    expect(bytes).toEqual(new Uint8Array(readFileSync(PLANILHA)));
    const arquivo = lerArquivoDeClientes(bytes) as Planilha;
    const previa = preverImportacao(arquivo, corresponderColunas(arquivo.colunas), await lerChavesDosClientes());
    expect(previa.deixados.map((d) => d.motivo)).toContain('já cadastrado com o mesmo nome e telefone');

    expect(await importarClientes(previa.incluidos.map((i) => i.campos))).toBe(4);
    expect(
      await consulta('SELECT nome, cpf_cnpj, telefone, whatsapp, email, rua, numero, estado FROM clientes ORDER BY id'),
    ).toEqual([
      { nome: 'José Existente', cpf_cnpj: '', telefone: '', whatsapp: '(31) 99999-0000', email: '', rua: '', numero: '', estado: '' },
      {
        nome: 'João da Conceição',
        cpf_cnpj: '123.456.789-01',
        telefone: '(11) 3456-7890',
        whatsapp: '(11) 98765-4321',
        email: 'joao@exemplo.com.br',
        rua: 'Rua das Acácias',
        numero: '120',
        estado: 'SP',
      },
      {
        nome: 'Ana Lúcia Peçanha',
        cpf_cnpj: '012.345.678-90',
        telefone: '',
        whatsapp: '(11) 99876-5432',
        email: 'ana@exemplo.com',
        rua: 'Av. Brasil',
        numero: '45',
        estado: 'PR',
      },
      { nome: 'Márcia Gonçalves', cpf_cnpj: '', telefone: '(21) 3333-4444', whatsapp: '', email: '', rua: '', numero: '', estado: 'RJ' },
      { nome: 'Pedro Álvares', cpf_cnpj: '12.345.678/0001-90', telefone: '', whatsapp: '', email: '', rua: '', numero: '', estado: '' },
    ]);

    // Read again, the same file has nothing left to bring in.
    const deNovo = preverImportacao(arquivo, corresponderColunas(arquivo.colunas), await lerChavesDosClientes());
    expect(deNovo.incluidos).toEqual([]);
  });

  it('writes nothing when a write fails midway, and says so in one sentence', async () => {
    const antes = await quantos();
    // The database refuses one client in the eighth statement of the import, after seven were written.
    await executar(
      "CREATE TRIGGER recusar_um BEFORE INSERT ON clientes WHEN NEW.nome = 'Cliente 0700' BEGIN SELECT RAISE(ABORT, 'cliente recusado'); END",
    );
    try {
      const clientes = Array.from({ length: 1200 }, (_, i) => ({ ...CLIENTE_VAZIO, nome: `Cliente ${String(i).padStart(4, '0')}` }));
      await expect(importarClientes(clientes)).rejects.toThrow(
        new Error('Nenhum cliente foi importado, porque a gravação falhou: cliente recusado'),
      );
      expect(await quantos()).toBe(antes);
      expect(await servidor.lerLog()).toContain('operação desfeita: cliente recusado');
    } finally {
      await executar('DROP TRIGGER recusar_um');
    }
  });

  it('refuses a file over the size limit unread and names a file that cannot be read', async () => {
    await expect(nativo.lerArquivo(PLANILHA, 100)).rejects.toBe('O arquivo passa de 100 bytes e não pode ser lido.');
    // The system's own words differ between Linux and Windows; its code does not.
    await expect(nativo.lerArquivo(join(servidor.dados, 'nao_existe.csv'), TAMANHO_MAXIMO)).rejects.toMatch(/^\S.* \(os error 2\)$/);
  });
});
