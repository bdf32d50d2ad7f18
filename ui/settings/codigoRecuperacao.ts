/** Capital letters without I, L and O, then the digits 2 to 9: nothing that reads as another character. */
export const ALFABETO_CODIGO = 'ABCDEFGHJKMNPQRSTUVWXYZ23456789';

/** Twelve random characters as XXXX-XXXX-XXXX. */
export function gerarCodigoRecuperacao(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(12));
  const letras = Array.from(bytes, (b) => ALFABETO_CODIGO[b % ALFABETO_CODIGO.length]).join('');
  return `${letras.slice(0, 4)}-${letras.slice(4, 8)}-${letras.slice(8)}`;
}

/** The code as it is hashed: upper case, letters and digits only, so hyphens, blanks and case do not matter. */
export function normalizarCodigo(texto: string): string {
  return texto.toUpperCase().replace(/[^A-Z0-9]/g, '');
}
