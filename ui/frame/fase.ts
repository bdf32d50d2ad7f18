import { lerConfig, lerEmpresa } from '../data/banco';
import { hoje } from '../data/formatos';
import { anteciparPainel } from '../sales/leiturasDoPainel';
import { danoDoBanco } from '../data/falhaDoBanco';
import { textoDoErro } from '../data/textoDoErro';

export type Fase =
  | { fase: 'carregando' }
  | { fase: 'primeiro' }
  | { fase: 'senha'; hash: string }
  | { fase: 'liberado' }
  | { fase: 'danificado'; /** SQLite's own words, for support. */ motivo: string };

/**
 * Which start phase to show. After a correct password or the first run, `pularSenha` keeps it from
 * being asked twice. A data file SQLite reports as damaged leads to the way out through a backup,
 * since no retry can open it; any other failure is thrown. When the dashboard comes next, its reads
 * start here.
 */
export async function avaliarFase(pularSenha: boolean): Promise<Fase> {
  let empresa, config;
  try {
    [empresa, config] = await Promise.all([lerEmpresa(), lerConfig()]);
  } catch (erro) {
    const motivo = danoDoBanco(textoDoErro(erro));
    if (motivo !== undefined) return { fase: 'danificado', motivo };
    throw erro;
  }
  if (!empresa) return { fase: 'primeiro' };
  const hash = config.senha_hash ?? '';
  if (hash !== '' && !pularSenha) return { fase: 'senha', hash };
  // The dashboard comes next: its reads run while the frame is drawn.
  anteciparPainel(hoje());
  return { fase: 'liberado' };
}
