import { lerConfig, salvarConfig } from '../data/banco';
import type { Avisar, Tentar } from '../data/interacao';
import { gerarCodigoRecuperacao, normalizarCodigo } from './codigoRecuperacao';
import { conferirDigesto, digerir, digestoAntigo } from './digesto';

// Hashed in front of the secret, so a password and a code never share a digest.
const PREFIXO_SENHA = 'lamparina-zeta-q7x:';
const PREFIXO_CODIGO = 'orvalho-tintura-bexq-k9w:';

export function hashSenha(senha: string): Promise<string> {
  return digerir(PREFIXO_SENHA + senha);
}

export function hashCodigo(codigo: string): Promise<string> {
  return digerir(PREFIXO_CODIGO + normalizarCodigo(codigo));
}

/** The password is compared exactly: case, blanks and accents count. */
export function conferirSenha(senha: string, hash: string): Promise<boolean> {
  return hash === '' ? Promise.resolve(false) : conferirDigesto(PREFIXO_SENHA + senha, hash);
}

export function conferirCodigo(codigo: string, hash: string): Promise<boolean> {
  return hash === '' ? Promise.resolve(false) : conferirDigesto(PREFIXO_CODIGO + normalizarCodigo(codigo), hash);
}

/** After a correct password, replaces a digest of the old unsalted form. */
export async function renovarSenhaAntiga(senha: string, hash: string): Promise<void> {
  if (digestoAntigo(hash)) await salvarConfig('senha_hash', await hashSenha(senha));
}

/** Stores a new recovery code's digest, which stops the previous code, and returns the code to show once. */
export async function novoCodigoRecuperacao(): Promise<string> {
  const codigo = gerarCodigoRecuperacao();
  await salvarConfig('senha_recuperacao_hash', await hashCodigo(codigo));
  return codigo;
}

/**
 * Sets the password typed twice on the settings page, with a fresh recovery
 * code. Resolves with the code to show, or undefined when nothing was set.
 */
export async function definirSenha(
  nova: string,
  repetir: string,
  { avisar, tentar }: { avisar: Avisar; tentar: Tentar },
): Promise<string | undefined> {
  if (nova.length < 4) {
    avisar('A senha precisa ter pelo menos 4 caracteres.', 'erro');
    return undefined;
  }
  if (nova !== repetir) {
    avisar('As senhas não conferem.', 'erro');
    return undefined;
  }
  let codigo: string | undefined;
  const certo = await tentar(async () => {
    await salvarConfig('senha_hash', await hashSenha(nova));
    codigo = await novoCodigoRecuperacao();
  });
  return certo ? codigo : undefined;
}

export async function removerSenha(): Promise<void> {
  await salvarConfig('senha_hash', '');
  await salvarConfig('senha_recuperacao_hash', '');
}

/** Removes the password when the typed recovery code matches the stored one. */
export async function recuperarAcesso(codigo: string): Promise<boolean> {
  const config = await lerConfig();
  if (!(await conferirCodigo(codigo, config.senha_recuperacao_hash ?? ''))) return false;
  await removerSenha();
  return true;
}
