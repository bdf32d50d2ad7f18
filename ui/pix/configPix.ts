import { lerConfig, salvarConfig, transacao } from '../data/banco';
import { PIX_DESLIGADO, TIPOS_CHAVE_PIX, validarPix, type ConfigPix, type TipoChavePix } from './pix';

/** Where each setting lives in `configuracoes`. */
const CHAVES = { tipo: 'pix_tipo', chave: 'pix_chave', nome: 'pix_nome', cidade: 'pix_cidade' } as const;

function tipoConhecido(valor: string | undefined): TipoChavePix {
  return TIPOS_CHAVE_PIX.find((tipo) => tipo.valor === valor)?.valor ?? PIX_DESLIGADO.tipo;
}

/** The stored Pix settings; none stored reads as Pix off. */
export async function lerPix(): Promise<ConfigPix> {
  const config = await lerConfig();
  return {
    tipo: tipoConhecido(config[CHAVES.tipo]),
    chave: config[CHAVES.chave] ?? '',
    nome: config[CHAVES.nome] ?? '',
    cidade: config[CHAVES.cidade] ?? '',
  };
}

/** Stores the settings when they hold; otherwise stores nothing and answers the notice. */
export async function salvarPix(config: ConfigPix): Promise<string | null> {
  const limpa: ConfigPix = {
    tipo: config.tipo,
    chave: config.chave.trim(),
    nome: config.nome.trim(),
    cidade: config.cidade.trim(),
  };
  const aviso = validarPix(limpa);
  if (aviso !== null) return aviso;
  await transacao(async (ex) => {
    for (const campo of ['tipo', 'chave', 'nome', 'cidade'] as const) await salvarConfig(CHAVES[campo], limpa[campo], ex);
  });
  return null;
}
