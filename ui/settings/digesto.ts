// Digests of short secrets (passwords, recovery codes). New ones are
// PBKDF2-HMAC-SHA-256 with a random salt, written as one self-describing text:
//   pbkdf2-sha256$<iterations>$<salt base64>$<digest base64>
// Older databases hold a bare SHA-256 in 64 hex digits; those are still
// accepted so a restored backup opens, and callers store them again anew.

const ESQUEMA = 'pbkdf2-sha256';
const ITERACOES = 600_000;
const BYTES_SAL = 16;
const BITS_DIGESTO = 256;
const HEX_ANTIGO = /^[0-9a-f]{64}$/;

const utf8 = (texto: string) => new TextEncoder().encode(texto);

function paraBase64(bytes: Uint8Array): string {
  return btoa(String.fromCharCode(...bytes));
}

function deBase64(texto: string): Uint8Array<ArrayBuffer> {
  return Uint8Array.from(atob(texto), (c) => c.charCodeAt(0));
}

async function derivar(texto: string, sal: Uint8Array<ArrayBuffer>, iteracoes: number): Promise<Uint8Array> {
  const chave = await crypto.subtle.importKey('raw', utf8(texto), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: sal, iterations: iteracoes }, chave, BITS_DIGESTO);
  return new Uint8Array(bits);
}

async function sha256Hex(texto: string): Promise<string> {
  const digesto = new Uint8Array(await crypto.subtle.digest('SHA-256', utf8(texto)));
  return Array.from(digesto, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Compares without stopping at the first difference, so the time taken says
// nothing about how much of a guess was right.
function iguais(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let diferenca = 0;
  for (let i = 0; i < a.length; i++) diferenca |= a[i] ^ b[i];
  return diferenca === 0;
}

export async function digerir(texto: string): Promise<string> {
  const sal = crypto.getRandomValues(new Uint8Array(BYTES_SAL));
  const digesto = await derivar(texto, sal, ITERACOES);
  return `${ESQUEMA}$${ITERACOES}$${paraBase64(sal)}$${paraBase64(digesto)}`;
}

/** The stored digest is of the old unsalted form and should be replaced. */
export function digestoAntigo(guardado: string): boolean {
  return HEX_ANTIGO.test(guardado);
}

export async function conferirDigesto(texto: string, guardado: string): Promise<boolean> {
  if (digestoAntigo(guardado)) return iguais(utf8(await sha256Hex(texto)), utf8(guardado));
  const partes = guardado.split('$');
  if (partes.length !== 4 || partes[0] !== ESQUEMA || !/^[1-9]\d*$/.test(partes[1])) return false;
  let sal: Uint8Array<ArrayBuffer>;
  let esperado: Uint8Array;
  try {
    sal = deBase64(partes[2]);
    esperado = deBase64(partes[3]);
  } catch {
    return false;
  }
  return iguais(await derivar(texto, sal, Number(partes[1])), esperado);
}
