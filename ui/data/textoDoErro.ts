/** The text of a failure: the bridge and the host commands fail with plain texts, our own code with Errors. */
export function textoDoErro(erro: unknown): string {
  return erro instanceof Error ? erro.message : String(erro);
}
