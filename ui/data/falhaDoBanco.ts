// SQLite's texts for a disk or folder that refuses a write, or for a damaged
// data file, mean nothing to a shop owner; they get a Portuguese sentence,
// SQLite's text kept after it for the log and for support.
const EXPLICACOES: Record<string, string> = {
  'database or disk is full': 'O disco está cheio e os dados não puderam ser gravados',
  'disk I/O error': 'O disco recusou a gravação dos dados',
  'attempt to write a readonly database': 'A pasta dos dados do Quintabel não permite gravação',
  'database is locked': 'Os dados estão ocupados por outro programa; tente de novo em instantes',
  'database disk image is malformed':
    'O arquivo de dados do Quintabel está danificado; restaure o backup mais recente em Configurações → Backup',
  'file is not a database':
    'O arquivo de dados do Quintabel está danificado; restaure o backup mais recente em Configurações → Backup',
};

// SQLite's own words for a data file it cannot trust (SQLITE_CORRUPT, SQLITE_NOTADB), wherever
// they appear in a failure: alone, explained, or inside an opening's or a migration's text.
const DANO = ['database disk image is malformed', 'file is not a database'];

/** SQLite's words in a failure's text that say the data file is damaged; undefined when it does not say so. */
export function danoDoBanco(texto: string): string | undefined {
  return DANO.find((d) => texto.includes(d));
}

export function explicarFalhaDoBanco(texto: string): string {
  const explicacao = EXPLICACOES[texto];
  return explicacao === undefined ? texto : `${explicacao} (${texto}).`;
}
