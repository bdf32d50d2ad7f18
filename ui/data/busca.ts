// The trigram indexes (busca_clientes, busca_itens_venda) and the searches that use them.
//
// A search holds the rows whose text contains what was typed, by LIKE: A to Z in either case,
// every other letter as typed, % and _ as wildcards. The indexes fold the case of every letter,
// so what they find is never less than LIKE would: they pick the candidates and LIKE decides.
// They cannot answer for fewer than three letters, nor for wildcards: those searches read the
// table through.

/** The index query for the rows holding `texto`, or null when the search must read the table through. */
export function fraseDeBusca(texto: string): string | null {
  if ([...texto].length < 3 || /[%_]/.test(texto)) return null;
  return `"${texto.replaceAll('"', '""')}"`;
}
