// The 27 printable characters that WinAnsi places at 0x80-0x9F; the rest of the set is
// printable ASCII and Latin-1 from 0xA0.
const FAIXA_WINDOWS = new Set('€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ');

function temEmWinAnsi(caractere: string): boolean {
  const codigo = caractere.codePointAt(0) ?? 0;
  return (codigo >= 0x20 && codigo <= 0x7e) || (codigo >= 0xa0 && codigo <= 0xff) || FAIXA_WINDOWS.has(caractere);
}

/**
 * Text that Helvetica's WinAnsi encoding can print whole. The PDF writer encodes a string that
 * holds a single character outside WinAnsi as UTF-16, which the standard fonts show as garbage,
 * so every string goes through here before it is drawn: an accented letter outside the set
 * keeps its base letter, anything else missing becomes "?", line breaks stay.
 */
export function paraWinAnsi(texto: string): string {
  let saida = '';
  // NFC first, so that a letter typed as base + combining mark is judged as the one letter.
  for (const caractere of texto.normalize('NFC')) {
    if (caractere === '\n' || caractere === '\r' || temEmWinAnsi(caractere)) {
      saida += caractere;
      continue;
    }
    const base = caractere.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
    if (base === '') continue;
    saida += base !== caractere && [...base].every(temEmWinAnsi) ? base : '?';
  }
  return saida;
}
