import { createHash } from 'node:crypto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ALFABETO_CODIGO, gerarCodigoRecuperacao } from './codigoRecuperacao';
import {
  conferirCodigo,
  conferirSenha,
  definirSenha,
  hashCodigo,
  hashSenha,
  novoCodigoRecuperacao,
  recuperarAcesso,
  removerSenha,
  renovarSenhaAntiga,
} from './senha';

const config = new Map<string, string>();
vi.mock('../data/banco', () => ({
  lerConfig: async () => Object.fromEntries(config),
  salvarConfig: async (chave: string, valor: string) => void config.set(chave, valor),
}));

beforeEach(() => config.clear());

const NOVA_FORMA = /^pbkdf2-sha256\$600000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$/;
const hexAntigo = (texto: string) => createHash('sha256').update(texto, 'utf8').digest('hex');

// The settings page runs the store inside tentar; these stand in for the frame's services.
function servicos() {
  const avisar = vi.fn();
  const tentar = vi.fn(async (acao: () => Promise<unknown>) => {
    await acao();
    return true;
  });
  return { avisar, tentar };
}

describe('password digests', () => {
  it('are salted PBKDF2 texts that accept exactly the password', async () => {
    const [a, b] = await Promise.all([hashSenha('Pão de Açúcar'), hashSenha('Pão de Açúcar')]);
    expect(a).toMatch(NOVA_FORMA);
    expect(b).not.toBe(a);
    expect(await conferirSenha('Pão de Açúcar', a)).toBe(true);
    for (const errada of ['pão de açúcar', 'Pão de Açúcar ', 'Pao de Acucar', '']) {
      expect(await conferirSenha(errada, a)).toBe(false);
    }
  });

  it('accept the old unsalted hex form and store it again in the new form', async () => {
    const antigo = hexAntigo('lamparina-zeta-q7x:senha1');
    expect(await conferirSenha('senha2', antigo)).toBe(false);
    expect(await conferirSenha('senha1', antigo)).toBe(true);

    await renovarSenhaAntiga('senha1', antigo);
    const renovado = config.get('senha_hash') ?? '';
    expect(renovado).toMatch(NOVA_FORMA);
    expect(await conferirSenha('senha1', renovado)).toBe(true);

    config.clear();
    await renovarSenhaAntiga('senha1', renovado);
    expect(config.has('senha_hash')).toBe(false);
  });

  it('refuse damaged or foreign stored texts', async () => {
    const bom = await hashSenha('abcd');
    const [esquema, iteracoes, sal, digesto] = bom.split('$');
    for (const guardado of [
      '',
      `${esquema}$${iteracoes}$${sal}`,
      `${esquema}$0$${sal}$${digesto}`,
      `${esquema}$${iteracoes}$%%%$${digesto}`,
      `pbkdf2-sha1$${iteracoes}$${sal}$${digesto}`,
      hexAntigo('lamparina-zeta-q7x:abcd').toUpperCase(),
    ]) {
      expect(await conferirSenha('abcd', guardado)).toBe(false);
    }
  });
});

describe('definirSenha', () => {
  it.each([
    ['abc', 'abc', 'A senha precisa ter pelo menos 4 caracteres.'],
    ['abcd', 'abce', 'As senhas não conferem.'],
  ])('refuses %j / %j', async (nova, repetir, aviso) => {
    const { avisar, tentar } = servicos();
    expect(await definirSenha(nova, repetir, { avisar, tentar })).toBeUndefined();
    expect(avisar).toHaveBeenCalledWith(aviso, 'erro');
    expect(tentar).not.toHaveBeenCalled();
    expect(config.size).toBe(0);
  });

  it('stores the password and a recovery code that removes it, typed loosely', async () => {
    const codigo = await definirSenha('abcd', 'abcd', servicos());
    expect(codigo).toMatch(/^[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    expect(config.get('senha_hash')).toMatch(NOVA_FORMA);
    expect(config.get('senha_recuperacao_hash')).toMatch(NOVA_FORMA);
    expect(await conferirSenha('abcd', config.get('senha_hash') ?? '')).toBe(true);

    const alterado = codigo!.slice(0, -1) + (codigo!.endsWith('A') ? 'B' : 'A');
    expect(await recuperarAcesso(alterado)).toBe(false);
    expect(config.get('senha_hash')).not.toBe('');

    const solto = codigo!.toLowerCase().replace(/-/g, ' ');
    expect(await recuperarAcesso(solto)).toBe(true);
    expect(Object.fromEntries(config)).toEqual({ senha_hash: '', senha_recuperacao_hash: '' });
  });
});

describe('recovery codes', () => {
  it('a new code stops the previous one', async () => {
    const antigo = await novoCodigoRecuperacao();
    const novo = await novoCodigoRecuperacao();
    const guardado = config.get('senha_recuperacao_hash') ?? '';
    expect(await conferirCodigo(antigo, guardado)).toBe(false);
    expect(await conferirCodigo(novo, guardado)).toBe(true);
  });

  it('none is accepted while no code is stored', async () => {
    config.set('senha_hash', await hashSenha('abcd'));
    expect(await recuperarAcesso('AAAA-AAAA-AAAA')).toBe(false);
    expect(config.get('senha_hash')).not.toBe('');
  });

  it('the old hex form of a code digest is still accepted', async () => {
    const guardado = hexAntigo('orvalho-tintura-bexq-k9w:ABCD2345WXYZ');
    expect(await conferirCodigo('abcd-2345 wxyz', guardado)).toBe(true);
    expect(await conferirCodigo('abcd-2345-wxyy', guardado)).toBe(false);
    expect(await hashCodigo('abcd-2345 wxyz')).toMatch(NOVA_FORMA);
  });

  it('are made of three groups of four characters of the alphabet', () => {
    const formato = new RegExp(`^[${ALFABETO_CODIGO}]{4}-[${ALFABETO_CODIGO}]{4}-[${ALFABETO_CODIGO}]{4}$`);
    for (let i = 0; i < 200; i++) expect(gerarCodigoRecuperacao()).toMatch(formato);
  });

  it('removerSenha clears both keys', async () => {
    config.set('senha_hash', 'x');
    config.set('senha_recuperacao_hash', 'y');
    await removerSenha();
    expect(Object.fromEntries(config)).toEqual({ senha_hash: '', senha_recuperacao_hash: '' });
  });
});
