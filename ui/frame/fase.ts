import { lerConfig, lerEmpresa } from '../data/banco';

export type Fase =
  | { fase: 'carregando' }
  | { fase: 'primeiro' }
  | { fase: 'senha'; hash: string }
  | { fase: 'liberado' };

/** Which start phase to show. After a correct password or the first run, `pularSenha` keeps it from being asked twice. */
export async function avaliarFase(pularSenha: boolean): Promise<Fase> {
  const [empresa, config] = await Promise.all([lerEmpresa(), lerConfig()]);
  if (!empresa) return { fase: 'primeiro' };
  const hash = config.senha_hash ?? '';
  if (hash !== '' && !pularSenha) return { fase: 'senha', hash };
  return { fase: 'liberado' };
}
