import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { executar } from '../data/banco';
import { iniciarServidor } from '../testes/servidor';
import { listarClientes, resumirClientes, salvarCliente } from './clientes';

// SQLite's LIKE as the searches use it: A to Z in either case, every other letter as it is,
// % any run of characters and _ any one.
function contemPorLike(texto: string, busca: string): boolean {
  const padrao = [...busca]
    .map((ch) => (ch === '%' ? '.*' : ch === '_' ? '.' : /[a-z]/i.test(ch) ? `[${ch.toLowerCase()}${ch.toUpperCase()}]` : ch.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')))
    .join('');
  return new RegExp(padrao, 'u').test(texto);
}

describe('clients search', () => {
  let servidor: Awaited<ReturnType<typeof iniciarServidor>>;
  const fichas = [
    { nome: 'José da Silva', cidade: 'São Paulo', email: 'jose@exemplo.com', telefone: '(11) 98765-4321' },
    { nome: 'JOSÉ Lima', cidade: 'Niterói', cpf_cnpj: '123.456.789-00' },
    { nome: 'Zé Ramos', cidade: 'SÃO GONÇALO', whatsapp: '21 99999-0000' },
    { nome: 'Ana "Aninha" Dias', cidade: 'Recife', email: 'ana_dias@exemplo.com' },
    { nome: 'ana paula', cidade: 'Olinda' },
  ];
  const ids: number[] = [];

  beforeAll(async () => {
    servidor = await iniciarServidor();
    for (const [i, ficha] of fichas.entries()) {
      ids.push(
        await salvarCliente({
          nome: i === 3 ? 'Xavier Antigo' : ficha.nome,
          cpf_cnpj: ficha.cpf_cnpj ?? '',
          rua: '',
          numero: '',
          bairro: '',
          cidade: ficha.cidade,
          estado: '',
          telefone: ficha.telefone ?? '',
          whatsapp: ficha.whatsapp ?? '',
          email: ficha.email ?? '',
          observacao: 'texto que a busca não lê',
        }),
      );
    }
    // A rename reaches the index: the old name is found no more, the new one is.
    await executar("UPDATE clientes SET nome = 'Ana \"Aninha\" Dias' WHERE id = $1", [ids[3]]);
  });

  afterAll(async () => {
    await servidor?.parar();
  });

  it.each([
    'jos',
    'josé',
    'JOSÉ',
    'Zé',
    'zÉ',
    'são',
    'SÃO',
    'ão',
    '98765',
    '456.789',
    'exemplo.com',
    '"Aninha"',
    'a_d',
    'an%ia',
    '%',
    'ana',
    'não lê',
    'ninguém',
    'xavier',
  ])('"%s": the clients LIKE finds in the searched fields, and the heading counts them', async (busca) => {
    const esperados = fichas
      .map((f, i) => ({ id: ids[i], campos: [f.nome, f.cpf_cnpj, f.telefone, f.whatsapp, f.email, f.cidade] }))
      .filter((f) => f.campos.some((c) => c !== undefined && contemPorLike(c, busca)))
      .map((f) => f.id);
    const linhas = await listarClientes(busca, '2024-03-15');
    expect(linhas.map((l) => l.id).sort()).toEqual(esperados.sort());
    expect((await resumirClientes(busca, '2024-03-15')).quantidade).toBe(esperados.length);
  });
});
