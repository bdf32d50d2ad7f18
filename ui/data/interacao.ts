// What a rule may ask of the interface: tell the user, ask for a confirmation, run an action
// that reports its own outcome. The screens' services provide them.

export type TipoAviso = 'ok' | 'erro';

export interface Aviso {
  id: number;
  texto: string;
  tipo: TipoAviso;
}

export interface PedidoConfirmacao {
  titulo: string;
  texto: string;
  /** Label of the confirming button. */
  acao: string;
  /** The action destroys data. */
  perigo?: boolean;
}

export type Avisar = (texto: string, tipo?: TipoAviso) => void;
export type Confirmar = (pedido: PedidoConfirmacao) => Promise<boolean>;
/** Runs an action and reports its outcome; resolves false on failure and never rejects. */
export type Tentar = (acao: () => Promise<unknown>, textoSucesso?: string) => Promise<boolean>;
