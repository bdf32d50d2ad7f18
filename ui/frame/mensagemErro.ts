/** The text shown for a failure: an error's message, or the rejected value itself (the host rejects with plain text). */
export function mensagemErro(erro: unknown): string {
  return erro instanceof Error ? erro.message : String(erro);
}
